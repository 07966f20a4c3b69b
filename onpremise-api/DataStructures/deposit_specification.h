// The daily cash-up: its status, start amount, expenses and final amounts per payment type with the
// history of its versions, and the cash-up settings of the installation.
//
// Keys are those the stored files, the cloud and the front ends use; each version's stamp
// (`ModificationInfo`) is written at the record's own level.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/catalogue.h"

namespace DataStructures {

using DepositSpecificationStatus = std::string;
inline constexpr std::string_view DepositSpecificationStatusOpen = "open";
inline constexpr std::string_view DepositSpecificationStatusClosed = "closed";

struct DepositSpecificationExpense {
  std::string Name;
  std::int64_t Amount = 0;
  platform::Time Timestamp;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DepositSpecificationExpense;
    return Fields(Field<&T::Name>("name"), Field<&T::Amount>("amount"), Field<&T::Timestamp>("timestamp"));
  }
  friend bool operator==(const DepositSpecificationExpense&, const DepositSpecificationExpense&) = default;
};

struct DepositSpecificationFinalAmount {
  platform::ObjectId PaymentTypeId;
  std::string PaymentTypeName;
  std::int64_t Amount = 0;
  std::int64_t CurrentActualAmount = 0;
  platform::Time Timestamp;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DepositSpecificationFinalAmount;
    return Fields(Field<&T::PaymentTypeId>("payment_type_id"), Field<&T::PaymentTypeName>("payment_type_name"),
                  Field<&T::Amount>("amount"), Field<&T::CurrentActualAmount>("current_actual_amount"),
                  Field<&T::Timestamp>("timestamp"));
  }
  friend bool operator==(const DepositSpecificationFinalAmount&, const DepositSpecificationFinalAmount&) = default;
};

struct DepositSpecificationData {
  std::int64_t StartAmount = 0;
  bool StartAmountEntered = false;
  platform::List<DepositSpecificationExpense> Expenses;
  platform::List<DepositSpecificationFinalAmount> FinalAmounts;
  std::int64_t ChangedIndex = 0;
  std::int64_t FinalizationIndex = 0;
  DataStructures::ModificationInfo ModificationInfo;

  // A stamp of a version made now by `userId`.
  static DataStructures::ModificationInfo GetNew(const platform::ObjectId& userId);

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DepositSpecificationData;
    return Fields(Field<&T::StartAmount>("start_amount"), Field<&T::StartAmountEntered>("start_amount_entered"),
                  Field<&T::Expenses>("expenses"), Field<&T::FinalAmounts>("final_amounts"),
                  Field<&T::ChangedIndex>("changed_index"), Field<&T::FinalizationIndex>("finalization_index"),
                  Inline<&T::ModificationInfo>());
  }
  friend bool operator==(const DepositSpecificationData&, const DepositSpecificationData&) = default;
};

struct DepositSpecification {
  platform::ObjectId Id;
  platform::ObjectId BusinessUnitId;
  DepositSpecificationStatus Status;
  DepositSpecificationData Data;
  platform::List<DepositSpecificationData> DataHistory;
  DataStructures::ModificationInfo ModificationInfo;

  // A fresh cash-up made now by `employeeId`: status "open", empty expense, amount and history lists
  // (written as []), both stamps (its own and that of Data) the same instant and employee.
  static DepositSpecification GetNew(const platform::ObjectId& employeeId);

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DepositSpecification;
    return Fields(Field<&T::Id>("id"), Field<&T::BusinessUnitId>("business_unit_id"), Field<&T::Status>("status"),
                  Field<&T::Data>("data"), Field<&T::DataHistory>("data_history"), Inline<&T::ModificationInfo>());
  }
  friend bool operator==(const DepositSpecification&, const DepositSpecification&) = default;
};

struct DepositSpecificationPaymentType {
  platform::ObjectId PaymentTypeId;
  std::string ShowDifference;  // "never" by default

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DepositSpecificationPaymentType;
    return Fields(Field<&T::PaymentTypeId>("payment_type_id"), Field<&T::ShowDifference>("show_difference"));
  }
  friend bool operator==(const DepositSpecificationPaymentType&, const DepositSpecificationPaymentType&) = default;
};

struct DepositSpecificationConfig {
  bool Enabled = false;
  DataStructures::DepositSpecificationPaymentType DepositSpecificationPaymentType;
  platform::List<DataStructures::DepositSpecificationPaymentType> PaymentTypesToShowAtClosing;
  bool DisableEditingSubmittedDepositSpecification = false;

  // The settings that apply when the store holds none: off, difference shown "never", no further types.
  static DepositSpecificationConfig GetEmpty();

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DepositSpecificationConfig;
    return Fields(Field<&T::Enabled>("enabled"),
                  Field<&T::DepositSpecificationPaymentType>("deposit_specification_payment_type"),
                  Field<&T::PaymentTypesToShowAtClosing>("payment_types_to_show_at_closing"),
                  Field<&T::DisableEditingSubmittedDepositSpecification>(
                      "disable_editing_submitted_deposit_specification"));
  }
  friend bool operator==(const DepositSpecificationConfig&, const DepositSpecificationConfig&) = default;
};

}  // namespace DataStructures
