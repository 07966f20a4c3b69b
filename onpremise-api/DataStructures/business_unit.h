// The cash register with its client and business unit: address, fiscal data, closing time, receipt and
// turnover settings, the forecourt controller's mappings, order numbering, the register's own settings and
// currency.
//
// Keys are those the cloud, the stored files and the front ends use.
//
// Business day: it begins at the business unit's closing hour and minute (of `ClosingTime` read in UTC),
// applied as wall-clock time in the register's zone. A `Timezone` that is empty or that the time-zone
// database does not know is no error: the zone the given time already carries is used instead.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace DataStructures {

// BusinessUnit holds this as an optional, so a unit without work-time settings stays distinct from
// one whose settings are all at their defaults.
struct EmployeeWorkTimeConfig {
  bool RequireTableClosureBeforeEndWork = false;
  platform::List<platform::ObjectId> TableClosureExceptionIds;

  // Being a template, the body is instantiated, and its return type deduced, at the first use,
  // when the struct is complete. The other records here follow the same pattern.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = EmployeeWorkTimeConfig;
    // Ties each member to its key in the stored and exchanged data. Renaming a member leaves the
    // data as it is, whereas changing a key string cuts the member off from data already written
    // under the old one.
    return Fields(Field<&T::RequireTableClosureBeforeEndWork>("require_table_closure_before_end_work"),
                  Field<&T::TableClosureExceptionIds>("table_closure_exception_ids"));
  }
  // The defaulted comparison takes in a new member by itself; JsonFields does not, so a member
  // added without a Field entry would count for equality yet be lost in the JSON.
  friend bool operator==(const EmployeeWorkTimeConfig&, const EmployeeWorkTimeConfig&) = default;
};

// The two flags are independent: MerchantCopyEnabled keeps its value while Enabled is false, so
// code that reads it alone does not learn whether slips are on.
struct SlipPrintingSettings {
  bool Enabled = false;
  bool MerchantCopyEnabled = false;
  std::string CustomerCopyOption;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = SlipPrintingSettings;
    return Fields(Field<&T::Enabled>("enabled"), Field<&T::MerchantCopyEnabled>("merchant_copy_enabled"),
                  Field<&T::CustomerCopyOption>("customer_copy_option"));
  }
  friend bool operator==(const SlipPrintingSettings&, const SlipPrintingSettings&) = default;
};

struct CashRegisterSettings {
  std::string StayLoggedIn;
  // Separate from WorkWithTablesOption, which has its own key. Nothing here derives one from the
  // other, so code that sets one has to settle the other itself.
  bool WorkWithTables = false;
  std::string OrderOptionSettings;
  bool ProductDisplayGroupsMaxLinesEnabled = false;
  // Kept apart from its switch, ProductDisplayGroupsMaxLinesEnabled: a limit can be stored while
  // the switch is off. The type sets no lower bound, so 0 and negative values are held as they
  // come.
  std::int64_t ProductDisplayGroupsMaxLines = 0;
  // The type is written with its namespace because the member has the same name and hides it
  // inside the struct. Its data can hold the terminal's password. BlankSecrets reaches it through
  // CashRegisterWithBusinessUnit, so an answer built from these settings alone has to blank this
  // member itself.
  DataStructures::PosIntegrationConfiguration PosIntegrationConfiguration;
  bool TimeTrackingDevice = false;
  DataStructures::SlipPrintingSettings SlipPrintingSettings;
  std::string WorkWithTablesOption;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashRegisterSettings;
    return Fields(Field<&T::StayLoggedIn>("stay_logged_in"), Field<&T::WorkWithTables>("work_with_tables"),
                  Field<&T::OrderOptionSettings>("order_option_settings"),
                  Field<&T::ProductDisplayGroupsMaxLinesEnabled>("product_display_groups_max_lines_enabled"),
                  Field<&T::ProductDisplayGroupsMaxLines>("product_display_groups_max_lines"),
                  Field<&T::PosIntegrationConfiguration>("pos_integration_configuration"),
                  Field<&T::TimeTrackingDevice>("time_tracking_device"),
                  Field<&T::SlipPrintingSettings>("slip_printing_settings"),
                  Field<&T::WorkWithTablesOption>("work_with_tables_option"));
  }
  friend bool operator==(const CashRegisterSettings&, const CashRegisterSettings&) = default;
};

struct CurrencyConfig {
  std::string FullName;
  std::string PrintString;
  std::string PrintStringText;
  std::string PrintTextPosition;  // "left" or "right"; anything else leaves amounts bare

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CurrencyConfig;
    return Fields(Field<&T::FullName>("full_name"), Field<&T::PrintString>("print_string"),
                  Field<&T::PrintStringText>("print_string_text"),
                  Field<&T::PrintTextPosition>("print_text_position"));
  }
  friend bool operator==(const CurrencyConfig&, const CurrencyConfig&) = default;
};

struct ReceiptConfig {
  bool TableAndRoom = false;
  bool PaymentTypeTable = false;
  bool PaymentTypeTableHeader = false;
  bool AdditionalSpaces = false;
  bool PrintHeaderLinesTable = false;
  std::int64_t LineSpacing = 0;
  std::string InformativeInvoiceType;
  platform::ObjectId InformativeInvoiceTransferTable;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ReceiptConfig;
    return Fields(Field<&T::TableAndRoom>("table_and_room"), Field<&T::PaymentTypeTable>("payment_type_table"),
                  Field<&T::PaymentTypeTableHeader>("payment_type_table_header"),
                  Field<&T::AdditionalSpaces>("additional_spaces"),
                  Field<&T::PrintHeaderLinesTable>("print_header_lines_table"),
                  Field<&T::LineSpacing>("line_spacing"), Field<&T::InformativeInvoiceType>("informative_invoice_type"),
                  Field<&T::InformativeInvoiceTransferTable>("informative_invoice_transfer_table"));
  }
  friend bool operator==(const ReceiptConfig&, const ReceiptConfig&) = default;
};

// A default-built config has each of these flags off, so a section must be switched on explicitly.
struct TurnoverConfig {
  bool IssuedBillsCounters = false;
  bool TurnoverPaymentTypes = false;
  bool TurnoverDisplayGroups = false;
  bool VATStatement = false;
  bool EmployeePaymentTypeTurnover = false;
  bool OpenTables = false;
  bool ReceiptReversalCountPerPaymentType = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TurnoverConfig;
    return Fields(Field<&T::IssuedBillsCounters>("issued_bills_counters"),
                  Field<&T::TurnoverPaymentTypes>("turnover_payment_types"),
                  Field<&T::TurnoverDisplayGroups>("turnover_display_groups"),
                  Field<&T::VATStatement>("vat_statement"),
                  Field<&T::EmployeePaymentTypeTurnover>("employee_payment_type_turnover"),
                  Field<&T::OpenTables>("open_tables"),
                  Field<&T::ReceiptReversalCountPerPaymentType>("receipt_reversal_count_per_payment_type"));
  }
  friend bool operator==(const TurnoverConfig&, const TurnoverConfig&) = default;
};

// Enabled does not clear or mask the three print flags. With Enabled false and PrintOnBill true, a
// reader of PrintOnBill still gets true and has to check Enabled as well.
struct OrderNumberingConfig {
  bool Enabled = false;
  bool PrintOnOrder = false;
  bool PrintOnPayment = false;
  bool PrintOnBill = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OrderNumberingConfig;
    return Fields(Field<&T::Enabled>("enabled"), Field<&T::PrintOnOrder>("print_on_order"),
                  Field<&T::PrintOnPayment>("print_on_payment"), Field<&T::PrintOnBill>("print_on_bill"));
  }
  friend bool operator==(const OrderNumberingConfig&, const OrderNumberingConfig&) = default;
};

struct DomsProductMapping {
  // Held as text and compared as text, so "02" and "2" are two different grades.
  std::string DomsProductId;  // the controller's grade id
  platform::ObjectId ProductId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DomsProductMapping;
    return Fields(Field<&T::DomsProductId>("doms_product_id"), Field<&T::ProductId>("product_id"));
  }
  friend bool operator==(const DomsProductMapping&, const DomsProductMapping&) = default;
};

struct DomsPosIdMapping {
  std::string PosId;
  // The register's ObjectId, which GetPOSIDForCashRegister compares, and not the text label that
  // CashRegisterWithBusinessUnit keeps under the same member name.
  platform::ObjectId CashRegisterId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DomsPosIdMapping;
    return Fields(Field<&T::PosId>("pos_id"), Field<&T::CashRegisterId>("cash_register_id"));
  }
  friend bool operator==(const DomsPosIdMapping&, const DomsPosIdMapping&) = default;
};

struct DomsConfig {
  bool Enabled = false;
  std::string Ip;
  // Kept exactly as received, so an unknown value survives being read and written again; the
  // filter applies only in GetProtocol. "JPL", for example, stays stored as it is while
  // GetProtocol returns "".
  std::string Protocol;
  bool PriceUpdatingEnabled = false;
  platform::List<DomsProductMapping> ProductMappings;
  // Order matters: the lookup stops at the first match, so a second mapping for the same register
  // is kept in the list but never returned. The lookup does not look at Enabled either, which
  // leaves that check to the caller.
  platform::List<DomsPosIdMapping> PosIdMappings;

  // The PosId of the first mapping of `cashRegisterId`; none when no mapping names it.
  std::optional<std::string> GetPOSIDForCashRegister(const platform::ObjectId& cashRegisterId) const;
  // "jpl" or "binary" when Protocol is exactly that text, "" otherwise (no trimming, no case folding).
  std::string GetProtocol() const;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DomsConfig;
    return Fields(Field<&T::Enabled>("enabled"), Field<&T::Ip>("ip"), Field<&T::Protocol>("protocol"),
                  Field<&T::PriceUpdatingEnabled>("price_updating_enabled"),
                  Field<&T::ProductMappings>("product_mappings"), Field<&T::PosIdMappings>("pos_id_mappings"));
  }
  friend bool operator==(const DomsConfig&, const DomsConfig&) = default;
};

struct BusinessUnit {
  platform::ObjectId Id;
  std::string Name;
  // This and the two numbers below start at 0, so a unit where they were never entered cannot be
  // told from one with a real 0.
  std::int64_t CadastralNumber = 0;
  std::int64_t BuildingNumber = 0;
  std::int64_t BuildingSectionNumber = 0;
  std::string Street;
  // Text, unlike BuildingNumber, so a value such as "12a" fits.
  std::string HouseNumber;
  std::string HouseNumberAdditional;
  std::string Community;
  std::string City;
  std::string PostalCode;
  std::string BusinessUnitCode;
  // The offset it was written with does not matter, only the instant: 03:00Z and 05:00+02:00 both
  // read as 03:00 in UTC. That 03:00 is then taken as local time in the register's zone and is not
  // converted to it, so the day begins at 03:00 on the clock there, in summer and in winter.
  platform::Time ClosingTime;  // only its hour and minute, read in UTC, count
  platform::ObjectId WarehouseId;
  bool ConfirmedWithFURS = false;
  platform::ObjectId LogoId;
  DataStructures::ReceiptConfig ReceiptConfig;
  DataStructures::TurnoverConfig TurnoverConfig;
  bool SkipPrintOrderModal = false;
  DataStructures::ForeignCompanyInvoiceConfig ForeignCompanyInvoiceConfig;
  bool ShowLogTimeHelpModal = false;
  bool SupergroupsEnabled = false;
  std::string SupergroupsPosition;
  std::string PrinterFooter;
  std::string PrinterHeader;
  bool ShowProductPrice = false;
  bool ShowPinpadCashChange = false;
  // Check that it is set before reading through it; it starts out unset, unlike the configs around
  // it, which always exist with default values.
  std::optional<DataStructures::EmployeeWorkTimeConfig> EmployeeWorkTimeConfig;
  DataStructures::DomsConfig DomsConfig;
  DataStructures::OrderNumberingConfig OrderNumberingConfig;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = BusinessUnit;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::CadastralNumber>("cadastral_number"),
                  Field<&T::BuildingNumber>("building_number"),
                  Field<&T::BuildingSectionNumber>("building_section_number"), Field<&T::Street>("street"),
                  Field<&T::HouseNumber>("house_number"), Field<&T::HouseNumberAdditional>("house_number_additional"),
                  Field<&T::Community>("community"), Field<&T::City>("city"), Field<&T::PostalCode>("postal_code"),
                  Field<&T::BusinessUnitCode>("business_unit_code"), Field<&T::ClosingTime>("closing_time"),
                  Field<&T::WarehouseId>("warehouse_id"), Field<&T::ConfirmedWithFURS>("confirmed_with_furs"),
                  Field<&T::LogoId>("logo_id"), Field<&T::ReceiptConfig>("receipt_config"),
                  Field<&T::TurnoverConfig>("turnover_config"),
                  Field<&T::SkipPrintOrderModal>("skip_print_order_modal"),
                  Field<&T::ForeignCompanyInvoiceConfig>("foreign_company_invoice_config"),
                  Field<&T::ShowLogTimeHelpModal>("show_log_time_help_modal"),
                  Field<&T::SupergroupsEnabled>("supergroups_enabled"),
                  Field<&T::SupergroupsPosition>("supergroups_position"), Field<&T::PrinterFooter>("printer_footer"),
                  Field<&T::PrinterHeader>("printer_header"), Field<&T::ShowProductPrice>("show_product_price"),
                  Field<&T::ShowPinpadCashChange>("show_pinpad_cash_change"),
                  Field<&T::EmployeeWorkTimeConfig>("employee_work_time_config"),
                  Field<&T::DomsConfig>("doms_config"), Field<&T::OrderNumberingConfig>("order_numbering_config"));
  }
  friend bool operator==(const BusinessUnit&, const BusinessUnit&) = default;
};

// The business-day methods depend on two settings, Timezone and the unit's ClosingTime. Changing
// either moves the border between days, so the key computed for a given time may differ from one
// computed, and perhaps stored, before the change.
struct CashRegisterWithBusinessUnit {
  platform::ObjectId Id;
  platform::Time CreatedAt;
  platform::ObjectId ClientId;
  std::string CashRegisterId;  // the register's own label
  // An integer, so leading zeros are not kept and letters do not fit; Buyer::TaxNumber is text and
  // holds both.
  std::int64_t ClientTaxNumber = 0;
  // Inside the methods the plain name BusinessUnit means this member, not the type, which needs
  // its namespace there.
  DataStructures::BusinessUnit BusinessUnit;
  std::string ClientName;
  bool IsTaxPayer = false;
  bool Disabled = false;
  // The choice can change the day. With closing at 03:00, 2024-07-10 01:30 UTC is 03:30 in
  // "Europe/Ljubljana" and belongs to 2024-07-10; with an empty name and the time given in UTC it
  // is 01:30 and belongs to 2024-07-09.
  std::string Timezone;  // IANA name; empty means the zone of the time at hand
  bool ReturnablePackagingEnabled = false;
  platform::ObjectId PrinterId;
  bool LocalNetwork = false;
  bool EnableSync = false;
  std::string Language;
  DataStructures::CashRegisterSettings CashRegisterSettings;
  // A number, whereas Buyer::Country is text, so the two cannot be compared directly.
  std::int64_t Country = 0;
  DataStructures::CurrencyConfig CurrencyConfig;
  std::string ClientAddress;
  bool AllowNegativeBillAmount = false;
  // A record of its own beside the flat ClientId, ClientName, ClientTaxNumber and ClientAddress.
  // Nothing here keeps the two in step, so an update of one leaves the other as it was.
  DataStructures::Client Client;
  std::string OrderPrefix;

  // The start of the business day that contains `t`, in the register's zone (or t's own zone when the
  // register names none the database knows). Seconds of `t` do not count: with a closing time of 03:00,
  // 02:59:59 still belongs to the day before.
  platform::Time StartOfBusinessDayAt(const platform::Time& t) const;
  // The business day of `t` as "YYYY-MM-DD": the date of StartOfBusinessDayAt(t) in its zone.
  std::string BusinessDayKey(const platform::Time& t) const;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashRegisterWithBusinessUnit;
    // "id" carries the ObjectId and "cash_register_id" the text label. Exchanging the two strings
    // would still compile, but each member would then be filled from the other's data.
    return Fields(Field<&T::Id>("id"), Field<&T::CreatedAt>("created_at"), Field<&T::ClientId>("client_id"),
                  Field<&T::CashRegisterId>("cash_register_id"), Field<&T::ClientTaxNumber>("client_tax_number"),
                  Field<&T::BusinessUnit>("business_unit"), Field<&T::ClientName>("client_name"),
                  Field<&T::IsTaxPayer>("is_tax_payer"), Field<&T::Disabled>("disabled"),
                  Field<&T::Timezone>("timezone"),
                  Field<&T::ReturnablePackagingEnabled>("returnable_packaging_enabled"),
                  Field<&T::PrinterId>("printer_id"), Field<&T::LocalNetwork>("local_network"),
                  Field<&T::EnableSync>("enable_sync"), Field<&T::Language>("language"),
                  Field<&T::CashRegisterSettings>("cash_register_settings"), Field<&T::Country>("country"),
                  Field<&T::CurrencyConfig>("currency_config"), Field<&T::ClientAddress>("client_address"),
                  Field<&T::AllowNegativeBillAmount>("allow_negative_bill_amount"), Field<&T::Client>("client"),
                  Field<&T::OrderPrefix>("order_prefix"));
  }
  // Goes into the nested records too: a single flag changed in the unit's TurnoverConfig makes two
  // registers unequal.
  friend bool operator==(const CashRegisterWithBusinessUnit&, const CashRegisterWithBusinessUnit&) = default;
};

}  // namespace DataStructures
