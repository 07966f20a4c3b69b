// Records the forecourt client's requests return, besides the pump status and buffer entries of
// replies.h. Raw values stay the controller's unscaled digit texts; ids are texts as it writes them.
//
// Thread safety: plain values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libs/DOMS/values/decimals.h"

namespace DOMS {

// A transaction read in full when it is collected (locked).
struct CollectedTransaction {
  std::string FpID;
  std::string TransSeqNo;
  std::string VolumeRaw;
  std::string MoneyRaw;
  std::string PriceRaw;
  std::string GradeID;
  std::string FinishDate;
  std::string FinishTime;
  ::DOMS::Decimals Decimals;
  bool IsError = false;
  std::string ErrorCode;
  friend bool operator==(const CollectedTransaction&, const CollectedTransaction&) = default;
};

struct Grade {
  std::string ID;
  std::string Name;
  friend bool operator==(const Grade&, const Grade&) = default;
};

// Prices holds one list per price group (order of PriceGroupIDs), each one price per grade (order of
// GradeIDs).
struct PriceSet {
  std::string PriceSetID;
  std::string DateAndTime;
  std::vector<std::string> PriceGroupIDs;
  std::vector<std::string> GradeIDs;
  std::vector<std::vector<std::string>> Prices;
  std::string UserID;
  friend bool operator==(const PriceSet&, const PriceSet&) = default;
};

struct PriceStatus {
  std::string PriceSetID;
  std::string DateAndTime;
  friend bool operator==(const PriceStatus&, const PriceStatus&) = default;
};

struct FpGradeTotal {
  std::int64_t GradeOptionNo = 0;
  std::string GradeID;
  std::string VolumeRaw;
  std::string MoneyRaw;
  friend bool operator==(const FpGradeTotal&, const FpGradeTotal&) = default;
};

struct FpGradeTotals {
  std::string FpID;
  std::string GrandVolumeRaw;
  std::string GrandMoneyRaw;
  std::vector<FpGradeTotal> Grades;
  friend bool operator==(const FpGradeTotals&, const FpGradeTotals&) = default;
};

struct FpError {
  std::string FpID;
  std::string Code;
  std::string CodeName;
  std::string DateAndTime;
  std::string PumpProtocolID;
  std::string PumpErrorCode;
  friend bool operator==(const FpError&, const FpError&) = default;
};

struct TgError {
  std::string TgID;
  std::string Code;
  std::string CodeName;
  std::string DateAndTime;
  std::string MessageText;
  friend bool operator==(const TgError&, const TgError&) = default;
};

struct FcStatusFlags {
  bool PumpTotalsReady = false;
  bool InstallationDataReceived = false;
  bool FallbackMode = false;
  bool CurrencyIsEuro = false;
  bool BackOfficeRecordExists = false;
  friend bool operator==(const FcStatusFlags&, const FcStatusFlags&) = default;
};

struct FcStatus {
  std::string CurrencyCode;
  ::DOMS::Decimals Decimals;
  FcStatusFlags Flags;
  friend bool operator==(const FcStatus&, const FcStatus&) = default;
};

// Presets of an authorisation; empty texts when not given.
struct AuthorizeParams {
  std::string MoneyPreset;
  std::string VolumePreset;
};

}  // namespace DOMS
