// Records of the venue's people and side businesses: employees with their rights and time-limited
// rights, working time (time events, the PIN time clock, per-day summaries), buyers and buyer
// replacements, the daily cash-up and its settings, returnable packaging (types,
// items, movements and the cloud's statistics), and the fuel pumps' state shown to the front ends.
//
// Keys are those the stored files, the cloud and the front ends use; `TotalDuration` is written under its
// field names ("Work", "Lunch", "Total") as nanosecond counts, and the two amounts of `CountedMoney` are
// JSON numbers in whole currency units, not 6-decimal integers.
//
// Credentials: `Employee::AccessPIN` is compared, never logged, reported or printed.
//
// `FuelPump::ToFuelPump` and `FuelPumpTransaction::ToFuelPumpTransaction` read the forecourt controller's
// raw values; a value that is no number is reported to the error tracker and counts as 0, and the
// conversion still returns its record.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "libs/DOMS/decimals.h"
#include "libs/DOMS/replies.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/duration.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace DataStructures {

// ---- employees ----

struct TimeLimitedPermission {
  // "disabled" (never), "enabled" (always) or "enabled_for_limited_time" (while fewer than TimeLimit
  // seconds have passed; any other text counts the same way).
  std::string Type;
  std::int64_t TimeLimit = 0;  // seconds

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TimeLimitedPermission;
    return Fields(Field<&T::Type>("type"), Field<&T::TimeLimit>("time_limit"));
  }
  friend bool operator==(const TimeLimitedPermission&, const TimeLimitedPermission&) = default;
};

struct TimeLimitedPermissions {
  TimeLimitedPermission ReversalBills;
  TimeLimitedPermission DeleteOrder;
  TimeLimitedPermission EditOrderedProducts;
  TimeLimitedPermission ChangeBuyer;
  TimeLimitedPermission ChangePaymentType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TimeLimitedPermissions;
    return Fields(Field<&T::ReversalBills>("reversal_bills"), Field<&T::DeleteOrder>("delete_order"),
                  Field<&T::EditOrderedProducts>("edit_ordered_products"), Field<&T::ChangeBuyer>("change_buyer"),
                  Field<&T::ChangePaymentType>("change_payment_type"));
  }
  friend bool operator==(const TimeLimitedPermissions&, const TimeLimitedPermissions&) = default;
};

struct EmployeePermissionGroup {
  platform::ObjectId Id;
  std::string Name;
  platform::List<std::int64_t> Permissions;  // permission codes
  platform::List<platform::ObjectId> EnabledCategories;
  platform::List<platform::ObjectId> EnabledPaymentTypes;
  DataStructures::TimeLimitedPermissions TimeLimitedPermissions;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = EmployeePermissionGroup;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Permissions>("permissions"),
                  Field<&T::EnabledCategories>("enabled_categories"),
                  Field<&T::EnabledPaymentTypes>("enabled_payment_types"),
                  Field<&T::TimeLimitedPermissions>("time_limited_permissions"));
  }
  friend bool operator==(const EmployeePermissionGroup&, const EmployeePermissionGroup&) = default;
};

struct Employee {
  platform::ObjectId Id;
  std::string Name;
  std::string AccessPIN;  // a credential
  std::string PrintName;
  std::string TaxNumber;
  bool IsEmployeeForeign = false;
  DataStructures::EmployeePermissionGroup EmployeePermissionGroup;
  std::string Language;
  std::string Color;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Employee;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::AccessPIN>("access_pin"),
                  Field<&T::PrintName>("print_name"), Field<&T::TaxNumber>("tax_number"),
                  Field<&T::IsEmployeeForeign>("is_employee_foreign"),
                  Field<&T::EmployeePermissionGroup>("employee_permission_group"), Field<&T::Language>("language"),
                  Field<&T::Color>("color"));
  }
  friend bool operator==(const Employee&, const Employee&) = default;
};

// ---- working time ----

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

// ---- buyers ----

struct BuyerPaymentData {
  std::string BIC;
  std::string TRR;
  bool IsPublicFundsUser = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = BuyerPaymentData;
    return Fields(Field<&T::BIC>("bic"), Field<&T::TRR>("trr"), Field<&T::IsPublicFundsUser>("is_public_funds_user"));
  }
  friend bool operator==(const BuyerPaymentData&, const BuyerPaymentData&) = default;
};

struct Buyer {
  platform::ObjectId Id;
  std::string Name;
  std::string Address;
  std::string Country;
  std::int64_t Type = 0;
  std::string TaxNumber;
  platform::ObjectId PredefinedDiscountId;
  std::string AdditionalInfo;
  bool SendToCloud = false;
  bool Edited = false;
  std::int64_t LastEditTimestamp = 0;  // as the cloud sends it
  bool Deleted = false;
  BuyerPaymentData PaymentData;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Buyer;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Address>("address"),
                  Field<&T::Country>("country"), Field<&T::Type>("type"), Field<&T::TaxNumber>("tax_number"),
                  Field<&T::PredefinedDiscountId>("predefined_discount_id"),
                  Field<&T::AdditionalInfo>("additional_info"), Field<&T::SendToCloud>("send_to_cloud"),
                  Field<&T::Edited>("edited"), Field<&T::LastEditTimestamp>("last_edit_timestamp"),
                  Field<&T::Deleted>("deleted", OmitEmpty), Field<&T::PaymentData>("payment_data"));
  }
  friend bool operator==(const Buyer&, const Buyer&) = default;
};

struct BuyerSearch {
  std::string SearchString;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = BuyerSearch;
    return Fields(Field<&T::SearchString>("search_string"));
  }
  friend bool operator==(const BuyerSearch&, const BuyerSearch&) = default;
};

struct BuyerMigration {
  platform::ObjectId Id;
  Buyer OldBuyer;
  Buyer NewBuyer;
  platform::List<std::string> SwapIssuedBillUUIDs;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = BuyerMigration;
    return Fields(Field<&T::Id>("id"), Field<&T::OldBuyer>("old_buyer"), Field<&T::NewBuyer>("new_buyer"),
                  Field<&T::SwapIssuedBillUUIDs>("swap_issued_bill_uuids"));
  }
  friend bool operator==(const BuyerMigration&, const BuyerMigration&) = default;
};

// ---- the daily cash-up ----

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

// ---- returnable packaging ----

struct ReturnablePackagingType {
  platform::ObjectId Id;
  std::string PackagingTypeCode;
  std::string ReturnablePackagingName;
  std::int64_t Price = 0;  // deposit per unit
  std::string Color;
  std::optional<VATGroup> VatGroup;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingType;
    return Fields(Field<&T::Id>("id"), Field<&T::PackagingTypeCode>("packaging_type_code"),
                  Field<&T::ReturnablePackagingName>("returnable_packaging_name"), Field<&T::Price>("price"),
                  Field<&T::Color>("color"), Field<&T::VatGroup>("vat_group"));
  }
  friend bool operator==(const ReturnablePackagingType&, const ReturnablePackagingType&) = default;
};

struct ReturnablePackagingConfiguration {
  bool ReturnablePackagingEnabled = false;
  platform::List<ReturnablePackagingType> ReturnablePackagings;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingConfiguration;
    return Fields(Field<&T::ReturnablePackagingEnabled>("returnable_packaging_enabled"),
                  Field<&T::ReturnablePackagings>("returnable_packagings"));
  }
  friend bool operator==(const ReturnablePackagingConfiguration&, const ReturnablePackagingConfiguration&) = default;
};

struct ReturnablePackagingItem {
  std::string UUId;
  platform::ObjectId ReturnablePackagingId;
  std::string ReturnablePackagingName;
  std::int64_t Quantity = 0;  // hundredths
  std::int64_t PricePerUnit = 0;
  std::int64_t TotalPrice = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingItem;
    return Fields(Field<&T::UUId>("uuid"), Field<&T::ReturnablePackagingId>("returnable_packaging_id"),
                  Field<&T::ReturnablePackagingName>("returnable_packaging_name"), Field<&T::Quantity>("quantity"),
                  Field<&T::PricePerUnit>("price_per_unit"), Field<&T::TotalPrice>("total_price"));
  }
  friend bool operator==(const ReturnablePackagingItem&, const ReturnablePackagingItem&) = default;
};

struct ReturnablePackagingOnBill {
  platform::List<ReturnablePackagingItem> ReturnablePackaging;
  platform::List<PaymentTypeOnBill> PaymentType;
  std::int64_t TotalPrice = 0;
  std::string UUId;
  std::string BillUUId;
  std::string Type;  // "issued_returnable_packaging" or "returned_returnable_packaging"
  DataStructures::Employee Employee;
  platform::Time Timestamp;
  platform::Time LastEditTimestamp;
  bool SentToCloud = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingOnBill;
    return Fields(Field<&T::ReturnablePackaging>("returnable_packaging"), Field<&T::PaymentType>("payment_type"),
                  Field<&T::TotalPrice>("total_price"), Field<&T::UUId>("uuid"), Field<&T::BillUUId>("bill_uuid"),
                  Field<&T::Type>("type"), Field<&T::Employee>("employee"), Field<&T::Timestamp>("timestamp"),
                  Field<&T::LastEditTimestamp>("last_edit_timestamp"), Field<&T::SentToCloud>("sent_to_cloud"));
  }
  friend bool operator==(const ReturnablePackagingOnBill&, const ReturnablePackagingOnBill&) = default;
};

struct ReturnablePackagingForBill {
  std::string PackagingTypeCode;
  std::string Name;
  std::int64_t PricePerItem = 0;
  platform::ObjectId ReturnablePackagingId;
  std::int64_t TotalNumberOfIssuedReturnablePackaging = 0;
  std::int64_t TotalNumberOfReturnedReturnablePackaging = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingForBill;
    return Fields(Field<&T::PackagingTypeCode>("packaging_type_code"), Field<&T::Name>("name"),
                  Field<&T::PricePerItem>("price_per_item"),
                  Field<&T::ReturnablePackagingId>("returnable_packaging_id"),
                  Field<&T::TotalNumberOfIssuedReturnablePackaging>("total_number_of_issued_returnable_packaging"),
                  Field<&T::TotalNumberOfReturnedReturnablePackaging>("total_number_of_returned_returnable_packaging"));
  }
  friend bool operator==(const ReturnablePackagingForBill&, const ReturnablePackagingForBill&) = default;
};

struct ReturnablePackagingStatus {
  platform::ObjectId Id;
  std::string CashRegister;
  bool CashRegisterStatus = false;
  std::int64_t Issued = 0;
  std::int64_t Returned = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingStatus;
    return Fields(Field<&T::Id>("id"), Field<&T::CashRegister>("cash_register"),
                  Field<&T::CashRegisterStatus>("cash_register_status"), Field<&T::Issued>("issued"),
                  Field<&T::Returned>("returned"));
  }
  friend bool operator==(const ReturnablePackagingStatus&, const ReturnablePackagingStatus&) = default;
};

struct ReturnablePackagingStatistics {
  platform::ObjectId ProductId;
  std::string PackagingTypeCode;
  std::string Name;
  std::int64_t TotalNumberOfReturnablePackaging = 0;
  std::int64_t TotalNumberOfIssuedReturnablePackaging = 0;
  std::int64_t TotalNumberOfReturnedReturnablePackaging = 0;
  double AvailableReturnablePackaging = 0;
  std::int64_t ReturnablePackagingToClean = 0;
  std::int64_t PricePerItem = 0;
  VATGroup VatGroup;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingStatistics;
    return Fields(Field<&T::ProductId>("product_id"), Field<&T::PackagingTypeCode>("packaging_type_code"),
                  Field<&T::Name>("name"),
                  Field<&T::TotalNumberOfReturnablePackaging>("total_number_of_returnable_packaging"),
                  Field<&T::TotalNumberOfIssuedReturnablePackaging>("total_number_of_issued_returnable_packaging"),
                  Field<&T::TotalNumberOfReturnedReturnablePackaging>("total_number_of_returned_returnable_packaging"),
                  Field<&T::AvailableReturnablePackaging>("available_returnable_packaging"),
                  Field<&T::ReturnablePackagingToClean>("returnable_packaging_to_clean"),
                  Field<&T::PricePerItem>("price_per_item"), Field<&T::VatGroup>("vat_group"));
  }
  friend bool operator==(const ReturnablePackagingStatistics&, const ReturnablePackagingStatistics&) = default;
};

struct ReturnablePackagingDetails {
  std::string Name;
  std::int64_t Price = 0;
  platform::List<PaymentTypeDetails> PaymentTypes;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingDetails;
    return Fields(Field<&T::Name>("name"), Field<&T::Price>("price"), Field<&T::PaymentTypes>("payment_types"));
  }
  friend bool operator==(const ReturnablePackagingDetails&, const ReturnablePackagingDetails&) = default;
};

struct ReturnablePackagingByPaymentType {
  std::string Name;
  std::int64_t Price = 0;
  std::int64_t TotalIssuedPrice = 0;
  std::int64_t IssuedQty = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingByPaymentType;
    return Fields(Field<&T::Name>("name"), Field<&T::Price>("price"), Field<&T::TotalIssuedPrice>("total_issued_price"),
                  Field<&T::IssuedQty>("issued_qty"));
  }
  friend bool operator==(const ReturnablePackagingByPaymentType&, const ReturnablePackagingByPaymentType&) = default;
};

struct ReturnablePackagingTurnover {
  std::string Name;
  std::int64_t Price = 0;
  platform::List<ReturnablePackagingByPaymentType> Packaging;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReturnablePackagingTurnover;
    return Fields(Field<&T::Name>("name"), Field<&T::Price>("price"), Field<&T::Packaging>("packaging"));
  }
  friend bool operator==(const ReturnablePackagingTurnover&, const ReturnablePackagingTurnover&) = default;
};

// ---- fuel pumps ----

struct ActiveFueling {
  std::optional<Product> ActiveFuelProduct;
  std::int64_t Volume = 0;  // 6 implied decimals
  std::int64_t Amount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ActiveFueling;
    return Fields(Field<&T::ActiveFuelProduct>("active_fuel_product"), Field<&T::Volume>("volume"),
                  Field<&T::Amount>("amount"));
  }
  friend bool operator==(const ActiveFueling&, const ActiveFueling&) = default;
};

struct FuelPumpTransaction {
  std::string TransactionID;
  std::string LockID;
  std::int64_t Amount = 0;
  std::int64_t Volume = 0;  // 6 implied decimals
  std::optional<DataStructures::Product> Product;
  bool IsError = false;

  // The buffered transaction `entry` with its raw money due and volume scaled by `decimals`.
  static FuelPumpTransaction ToFuelPumpTransaction(const std::optional<DataStructures::Product>& product,
                                                   const DOMS::Decimals& decimals,
                                                   const DOMS::TransactionBufferEntry& entry);

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = FuelPumpTransaction;
    return Fields(Field<&T::TransactionID>("transaction_id"), Field<&T::LockID>("lock_id"),
                  Field<&T::Amount>("amount"), Field<&T::Volume>("volume"), Field<&T::Product>("product"),
                  Field<&T::IsError>("is_error"));
  }
  friend bool operator==(const FuelPumpTransaction&, const FuelPumpTransaction&) = default;
};

struct FuelPump {
  std::string FuelPumpID;
  std::string StateName;  // "Offline", "Error" or the controller's state name
  std::optional<DataStructures::ActiveFueling> ActiveFueling;
  platform::List<FuelPumpTransaction> Transactions;  // left null here; the station logic adds them

  // The pump `status` for the front ends: its state name, and the running fuelling (with `product`)
  // scaled by `decimals` when there is one.
  static FuelPump ToFuelPump(const std::optional<Product>& product, const DOMS::Decimals& decimals,
                             const DOMS::FpStatus& status);

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = FuelPump;
    return Fields(Field<&T::FuelPumpID>("fuel_pump_id"), Field<&T::StateName>("state_name"),
                  Field<&T::ActiveFueling>("active_fueling"), Field<&T::Transactions>("transactions"));
  }
  friend bool operator==(const FuelPump&, const FuelPump&) = default;
};

}  // namespace DataStructures
