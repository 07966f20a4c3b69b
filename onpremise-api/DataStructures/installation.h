// This installation's identity and link state, the store files it keeps, and what the front ends are told
// about its clock and its connection to the cloud.
//
// Keys are those the cloud, the stored files and the front ends use.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"

namespace DataStructures {

// This installation's identity and link state. OnPremiseToken is a credential: it goes to the cloud and
// the store only, never to a log, an error report or an HTTP answer (answer OnPremiseDataFrontend).
struct OnPremiseData {
  // All members start at a zero, empty or false value, so a default record describes an
  // installation that is neither registered nor adopted.
  platform::ObjectId Id;
  std::string OnPremiseUUID;
  std::string OnPremiseToken;
  std::string OnPremiseName;
  platform::ObjectId CashRegisterId;
  bool Registered = false;
  bool Adopted = false;
  // A list that was never assigned is written as null, not as []; assign the list type's Empty()
  // where the reader needs an empty array.
  platform::List<std::string> Errors;
  bool SuccessfulFirstDownload = false;
  bool Reassigned = false;
  bool DownloadedReassignedData = false;
  std::int64_t MandatoryFieldsCount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OnPremiseData;
    // Keys are written in the order of this table, whatever the order of the members. A member
    // that is added to the struct but not listed here is neither written nor read, so it is back
    // at its default after a reload.
    return Fields(Field<&T::Id>("id"), Field<&T::OnPremiseUUID>("on_premise_uuid"),
                  Field<&T::OnPremiseToken>("on_premise_token"), Field<&T::OnPremiseName>("on_premise_name"),
                  Field<&T::CashRegisterId>("cash_register_id"), Field<&T::Registered>("registered"),
                  Field<&T::Adopted>("adopted"), Field<&T::Errors>("errors"),
                  Field<&T::SuccessfulFirstDownload>("successful_first_download"),
                  Field<&T::Reassigned>("reassigned"), Field<&T::DownloadedReassignedData>("downloaded_reassigned_data"),
                  Field<&T::MandatoryFieldsCount>("mandatory_fields_count"));
  }
  // Compares the members themselves, listed in the key table or not, so a forgotten Field entry
  // shows as an inequality after a round trip once that member holds a non-default value.
  friend bool operator==(const OnPremiseData&, const OnPremiseData&) = default;
};

// The part of OnPremiseData that may go into an HTTP answer. It has no member for the token, the
// ids or the two reassignment flags, so encoding it cannot write them. No conversion is defined
// here: a new member of OnPremiseData reaches the front ends only when it is also added to this
// struct and its table, and filled by the caller.
struct OnPremiseDataFrontend {
  std::string OnPremiseName;
  bool Registered = false;
  bool Adopted = false;
  platform::List<std::string> Errors;
  bool SuccessfulFirstDownload = false;
  std::int64_t MandatoryFieldsCount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OnPremiseDataFrontend;
    return Fields(Field<&T::OnPremiseName>("on_premise_name"), Field<&T::Registered>("registered"),
                  Field<&T::Adopted>("adopted"), Field<&T::Errors>("errors"),
                  Field<&T::SuccessfulFirstDownload>("successful_first_download"),
                  Field<&T::MandatoryFieldsCount>("mandatory_fields_count"));
  }
  friend bool operator==(const OnPremiseDataFrontend&, const OnPremiseDataFrontend&) = default;
};

// All three keys are written even when nothing is set: the names as empty strings, the Id as 24
// zeros.
struct CurrentDatabaseConfig {
  platform::ObjectId Id;
  std::string BackupDatabase;
  std::string CurrentlyUsedDatabase;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CurrentDatabaseConfig;
    return Fields(Field<&T::Id>("id"), Field<&T::BackupDatabase>("backup_database"),
                  Field<&T::CurrentlyUsedDatabase>("currently_used_database"));
  }
  friend bool operator==(const CurrentDatabaseConfig&, const CurrentDatabaseConfig&) = default;
};

struct DBInfo {
  std::string Client;
  std::string CashRegisterName;
  std::string BusinessUnitName;
  std::string BusinessUnitCode;
  std::string DBName;
  bool Active = false;
  // A plain integer, unlike the ObjectId ids of the records above, so it is written as a JSON
  // number.
  std::int64_t Id = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DBInfo;
    return Fields(Field<&T::Client>("client"), Field<&T::CashRegisterName>("cash_register_name"),
                  Field<&T::BusinessUnitName>("business_unit_name"),
                  Field<&T::BusinessUnitCode>("business_unit_code"), Field<&T::DBName>("db_name"),
                  Field<&T::Active>("active"), Field<&T::Id>("id"));
  }
  friend bool operator==(const DBInfo&, const DBInfo&) = default;
};

struct ServerTime {
  // The member has the struct's own name, which C++ allows only while the struct declares no
  // constructor.
  platform::Time ServerTime;
  platform::Time OnPremiseTime;
  std::int64_t Difference = 0;

  // Inside the struct the bare name ServerTime finds the member, so the alias and the comparison
  // below spell the type with its namespace.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::ServerTime;
    return Fields(Field<&T::ServerTime>("server_time"), Field<&T::OnPremiseTime>("on_premise_time"),
                  Field<&T::Difference>("difference"));
  }
  friend bool operator==(const DataStructures::ServerTime&, const DataStructures::ServerTime&) = default;
};

struct ConnectionStatus {
  bool Status = false;
  // A time never set is written as 0001-01-01T00:00:00Z, not as null.
  platform::Time LastSuccessfulConnection;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ConnectionStatus;
    return Fields(Field<&T::Status>("status"), Field<&T::LastSuccessfulConnection>("last_successful_connection"));
  }
  friend bool operator==(const ConnectionStatus&, const ConnectionStatus&) = default;
};

}  // namespace DataStructures
