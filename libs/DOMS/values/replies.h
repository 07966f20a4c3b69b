// Records the forecourt controller's replies are read into: the status of a pump (fuelling point) with
// its sub-state flags and running fuelling, and the finished transactions waiting in a pump's buffer.
//
// Raw values (`VolumeRaw`, `MoneyRaw`, `MoneyDueRaw`) stay the controller's unscaled digit texts; they
// are scaled with `Decimals` and `Format` (decimals.h). Ids are texts as the controller writes them.
//
// Thread safety: plain values.
#pragma once

#include <optional>
#include <string>

namespace DOMS {

// The pump's sub-state value, one flag per bit from bit 0 up.
struct FpSubStates {
  bool LockedByPos = false;      // bit 0
  bool Supervised = false;       // bit 1
  bool Online = false;           // bit 2
  bool Estopped = false;         // bit 3
  bool HasFreeBuffer = false;    // bit 4
  bool InError = false;          // bit 5
  bool HasActiveGrades = false;  // bit 6
  bool Preset = false;           // bit 7

  friend bool operator==(const FpSubStates&, const FpSubStates&) = default;
};

// A fuelling in progress.
struct FuellingData {
  std::string VolumeRaw;
  std::string MoneyRaw;
  std::string FlowRate;
  std::string GradeID;

  friend bool operator==(const FuellingData&, const FuellingData&) = default;
};

// The status of one pump.
struct FpStatus {
  std::string FpID;           // "01"
  std::string ServiceModeID;
  std::string MainState;      // the controller's code, "02H"
  std::string MainStateName;  // its name, or the code when the name is unknown
  std::string LockID;
  FpSubStates SubStates;
  std::string GradeID;                  // the selected grade
  std::optional<FuellingData> Fuelling;  // present while a fuelling runs

  friend bool operator==(const FpStatus&, const FpStatus&) = default;
};

// A finished supervised transaction waiting in a pump's buffer.
struct TransactionBufferEntry {
  std::string FpID;
  std::string TransSeqNo;
  std::string ServiceModeID;
  std::string LockID;
  std::string MoneyDueRaw;
  std::string VolumeRaw;
  std::string GradeID;
  bool IsError = false;

  friend bool operator==(const TransactionBufferEntry&, const TransactionBufferEntry&) = default;
};

}  // namespace DOMS
