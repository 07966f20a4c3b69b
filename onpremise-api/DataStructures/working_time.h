// Working time: time events and the state each begins, the PIN time clock's logs and its state, the
// per-day summaries of an employee's work and lunch time, and the money counted at the end of work.
//
// Keys are those the stored files, the cloud and the front ends use; `TotalDuration` is written under its
// field names ("Work", "Lunch", "Total") as nanosecond counts, and the two amounts of `CountedMoney` are
// JSON numbers in whole currency units, not 6-decimal integers.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/duration.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/employees.h"

namespace DataStructures {

// The state that a time event begins.
inline constexpr std::uint64_t TimeEventEndWork = 1;
inline constexpr std::uint64_t TimeEventWork = 2;
inline constexpr std::uint64_t TimeEventLunchBreak = 3;

struct TimeEvent {
  std::string Uuid;
  platform::Time Timestamp;
  std::uint64_t EventType = 0;
  platform::ObjectId EmployeeId;
  platform::Time LastEditTimestamp;
  bool Deleted = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TimeEvent;
    return Fields(Field<&T::Uuid>("uuid"), Field<&T::Timestamp>("timestamp"), Field<&T::EventType>("event_type"),
                  Field<&T::EmployeeId>("employee_id"), Field<&T::LastEditTimestamp>("last_edit_timestamp"),
                  Field<&T::Deleted>("deleted"));
  }
  friend bool operator==(const TimeEvent&, const TimeEvent&) = default;
};

struct EmployeeTimeStatus {
  TimeEvent LastEvent;
  platform::List<std::uint64_t> AvailableEvents;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = EmployeeTimeStatus;
    return Fields(Field<&T::LastEvent>("last_event"), Field<&T::AvailableEvents>("available_events"));
  }
  friend bool operator==(const EmployeeTimeStatus&, const EmployeeTimeStatus&) = default;
};

struct EmployeeTimeStruct {
  platform::List<TimeEvent> Events;
  DataStructures::Employee Employee;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = EmployeeTimeStruct;
    return Fields(Field<&T::Events>("events"), Field<&T::Employee>("employee"));
  }
  friend bool operator==(const EmployeeTimeStruct&, const EmployeeTimeStruct&) = default;
};

struct TotalDuration {
  platform::Duration Work{};
  platform::Duration Lunch{};
  platform::Duration Total{};

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TotalDuration;
    return Fields(Field<&T::Work>("Work", NoTag), Field<&T::Lunch>("Lunch", NoTag), Field<&T::Total>("Total", NoTag));
  }
  friend bool operator==(const TotalDuration&, const TotalDuration&) = default;
};

struct EmployeeTimeForDay {
  platform::List<TimeEvent> Events;
  TotalDuration Duration;
  platform::Time Date;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = EmployeeTimeForDay;
    return Fields(Field<&T::Events>("events"), Field<&T::Duration>("duration"), Field<&T::Date>("date"));
  }
  friend bool operator==(const EmployeeTimeForDay&, const EmployeeTimeForDay&) = default;
};

struct EmployeeTimePerDay {
  platform::List<EmployeeTimeForDay> Days;
  TotalDuration Total;
  DataStructures::Employee Employee;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = EmployeeTimePerDay;
    return Fields(Field<&T::Days>("days"), Field<&T::Total>("total"), Field<&T::Employee>("employee"));
  }
  friend bool operator==(const EmployeeTimePerDay&, const EmployeeTimePerDay&) = default;
};

struct TimeLog {
  platform::ObjectId Id;
  platform::ObjectId EmployeeId;
  platform::Time Timestamp;
  std::string LogType;  // "StartWork", "EndWork", "StartLunchBreak" or "EndLunchBreak"

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TimeLog;
    return Fields(Field<&T::Id>("id"), Field<&T::EmployeeId>("employee_id"), Field<&T::Timestamp>("timestamp"),
                  Field<&T::LogType>("log_type"));
  }
  friend bool operator==(const TimeLog&, const TimeLog&) = default;
};

struct TimeLogData {
  bool TimeLoggingInProgress = false;
  platform::Time StartTime;
  bool LunchInProgress = false;
  platform::Time StartLunchTime;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TimeLogData;
    return Fields(Field<&T::TimeLoggingInProgress>("time_logging_in_progress"), Field<&T::StartTime>("start_time"),
                  Field<&T::LunchInProgress>("lunch_in_progress"), Field<&T::StartLunchTime>("start_lunch_time"));
  }
  friend bool operator==(const TimeLogData&, const TimeLogData&) = default;
};

// Money counted and expected for one payment type, in currency units (not 6-decimal integers).
struct CountedMoney {
  std::string PaymentType;
  double Counted = 0;
  double Expected = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CountedMoney;
    return Fields(Field<&T::PaymentType>("payment_type"), Field<&T::Counted>("counted"),
                  Field<&T::Expected>("expected"));
  }
  friend bool operator==(const CountedMoney&, const CountedMoney&) = default;
};

struct EndWork {
  std::string Name;
  platform::Time ArrivalTime;
  platform::Time EndTime;
  platform::List<CountedMoney> PaymentType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::EndWork;
    return Fields(Field<&T::Name>("name"), Field<&T::ArrivalTime>("arrival_time"), Field<&T::EndTime>("end_time"),
                  Field<&T::PaymentType>("payment_type"));
  }
  friend bool operator==(const EndWork&, const EndWork&) = default;
};

}  // namespace DataStructures
