// The fuel station's state as the cloud is told it once a minute: configuration, connection, grades with
// their products and prices, pumps with their fuelling, unpaid transactions, error and meter totals.
//
// Volumes and amounts have 6 implied decimals; texts are as the forecourt controller writes them. An
// optional part is absent when the controller did not give it (no error, no fuelling, no totals read).
//
// Thread safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"

namespace CommonLib::DataStructures {

struct DomsGrade {
  std::string GradeId;
  std::string Name;
  platform::ObjectId ProductId;  // the nil id when the grade has no catalogue product
  std::string ProductName;
  std::int64_t Price = 0;  // the controller's current price; 0 when it has none

  bool IsMapped() const { return !ProductId.IsZero(); }
  friend bool operator==(const DomsGrade&, const DomsGrade&) = default;
};

struct DomsPumpError {
  std::string Code;
  std::string CodeName;
  std::string DateAndTime;
  std::string PumpErrorCode;
  friend bool operator==(const DomsPumpError&, const DomsPumpError&) = default;
};

struct DomsActiveFueling {
  std::string GradeId;
  std::int64_t Volume = 0;
  std::int64_t Amount = 0;
  std::string FlowRate;
  friend bool operator==(const DomsActiveFueling&, const DomsActiveFueling&) = default;
};

struct DomsTransaction {
  std::string TransactionId;
  std::string LockId;
  std::string GradeId;
  std::int64_t Volume = 0;
  std::int64_t Amount = 0;
  bool IsError = false;
  friend bool operator==(const DomsTransaction&, const DomsTransaction&) = default;
};

struct DomsGradeTotal {
  std::string GradeId;
  std::int64_t Volume = 0;
  std::int64_t Amount = 0;
  friend bool operator==(const DomsGradeTotal&, const DomsGradeTotal&) = default;
};

struct DomsPumpTotals {
  std::int64_t GrandVolume = 0;
  std::int64_t GrandAmount = 0;
  std::vector<DomsGradeTotal> Grades;
  friend bool operator==(const DomsPumpTotals&, const DomsPumpTotals&) = default;
};

struct DomsPump {
  std::string FuelPumpId;
  std::string StateName;
  std::string MainState;  // "02H"
  bool Online = false;
  bool InError = false;
  bool LockedByPos = false;
  std::string LockId;
  std::optional<DomsPumpError> Error;
  std::optional<DomsActiveFueling> ActiveFueling;
  std::vector<DomsTransaction> Transactions;
  std::optional<DomsPumpTotals> Totals;
  friend bool operator==(const DomsPump&, const DomsPump&) = default;
};

struct DomsGasStationState {
  platform::ObjectId BusinessUnitId;
  platform::ObjectId CashRegisterId;
  std::string CashRegisterName;  // the register's text id
  bool Enabled = false;
  bool Connected = false;
  std::string Host;
  std::string Protocol;  // as configured, not normalised
  std::string PosId;
  std::string Version;
  std::string Currency;
  std::string LastError;
  platform::Time LastErrorTimestamp;  // zero when no error is recorded
  std::vector<DomsGrade> Grades;
  std::vector<DomsPump> Pumps;
  platform::Time StateTimestamp;
  platform::Time SyncedAt;  // never set here
  friend bool operator==(const DomsGasStationState&, const DomsGasStationState&) = default;
};

}  // namespace CommonLib::DataStructures
