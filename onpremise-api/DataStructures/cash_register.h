// Records of where the system runs: the cash register with its client and business unit (address,
// fiscal data, closing time, receipt settings, forecourt controller, order numbering), the register's
// status marks and notices, register and front-end settings, printers, logos, tips, table colours,
// integration switches, rooms of the premises and of a hotel, and this installation's identity.
//
// The keys are those the cloud, the stored files and the front ends use, including the odd ones:
// "status" for `CashRegisterStatus::Disabled`, "quick_payment_types" for `QuickPaymentTypesConfig`, and
// "employee.name" and "payment_types" in `Filter`.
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
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace DataStructures {

struct EmployeeWorkTimeConfig {
  bool RequireTableClosureBeforeEndWork = false;
  platform::List<platform::ObjectId> TableClosureExceptionIds;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = EmployeeWorkTimeConfig;
    return Fields(Field<&T::RequireTableClosureBeforeEndWork>("require_table_closure_before_end_work"),
                  Field<&T::TableClosureExceptionIds>("table_closure_exception_ids"));
  }
  friend bool operator==(const EmployeeWorkTimeConfig&, const EmployeeWorkTimeConfig&) = default;
};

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
  bool WorkWithTables = false;
  std::string OrderOptionSettings;
  bool ProductDisplayGroupsMaxLinesEnabled = false;
  std::int64_t ProductDisplayGroupsMaxLines = 0;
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
  std::string Protocol;
  bool PriceUpdatingEnabled = false;
  platform::List<DomsProductMapping> ProductMappings;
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
  std::int64_t CadastralNumber = 0;
  std::int64_t BuildingNumber = 0;
  std::int64_t BuildingSectionNumber = 0;
  std::string Street;
  std::string HouseNumber;
  std::string HouseNumberAdditional;
  std::string Community;
  std::string City;
  std::string PostalCode;
  std::string BusinessUnitCode;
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

struct CashRegisterWithBusinessUnit {
  platform::ObjectId Id;
  platform::Time CreatedAt;
  platform::ObjectId ClientId;
  std::string CashRegisterId;  // the register's own label
  std::int64_t ClientTaxNumber = 0;
  DataStructures::BusinessUnit BusinessUnit;
  std::string ClientName;
  bool IsTaxPayer = false;
  bool Disabled = false;
  std::string Timezone;  // IANA name; empty means the zone of the time at hand
  bool ReturnablePackagingEnabled = false;
  platform::ObjectId PrinterId;
  bool LocalNetwork = false;
  bool EnableSync = false;
  std::string Language;
  DataStructures::CashRegisterSettings CashRegisterSettings;
  std::int64_t Country = 0;
  DataStructures::CurrencyConfig CurrencyConfig;
  std::string ClientAddress;
  bool AllowNegativeBillAmount = false;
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
  friend bool operator==(const CashRegisterWithBusinessUnit&, const CashRegisterWithBusinessUnit&) = default;
};

struct CashRegisterStatus {
  bool Disabled = false;
  platform::Time Timestamp;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashRegisterStatus;
    return Fields(Field<&T::Disabled>("status"), Field<&T::Timestamp>("timestamp"));
  }
  friend bool operator==(const CashRegisterStatus&, const CashRegisterStatus&) = default;
};

struct CashRegisterDeleted {
  bool Deleted = false;
  platform::Time Timestamp;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashRegisterDeleted;
    return Fields(Field<&T::Deleted>("deleted"), Field<&T::Timestamp>("timestamp"));
  }
  friend bool operator==(const CashRegisterDeleted&, const CashRegisterDeleted&) = default;
};

struct NoticeTag {
  std::string Id;
  std::string Text;
  std::string Color;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = NoticeTag;
    return Fields(Field<&T::Id>("id"), Field<&T::Text>("text"), Field<&T::Color>("color"));
  }
  friend bool operator==(const NoticeTag&, const NoticeTag&) = default;
};

struct CashRegisterNoticeFile {
  platform::ObjectId Id;
  std::string DisplayName;
  std::string MinioObject;
  std::string Extension;
  std::string ContentType;
  std::int64_t FileSize = 0;
  DataStructures::ModificationInfo ModificationInfo;

  // A stamp of a file attached now by `userId`.
  static DataStructures::ModificationInfo GetNew(const platform::ObjectId& userId);

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashRegisterNoticeFile;
    return Fields(Field<&T::Id>("id"), Field<&T::DisplayName>("display_name"),
                  Field<&T::MinioObject>("minio_object"), Field<&T::Extension>("extension"),
                  Field<&T::ContentType>("content_type"), Field<&T::FileSize>("file_size"),
                  Inline<&T::ModificationInfo>());
  }
  friend bool operator==(const CashRegisterNoticeFile&, const CashRegisterNoticeFile&) = default;
};

struct CashRegisterNotice {
  platform::ObjectId Id;
  platform::ObjectId ClientId;
  std::string CreatedByName;
  std::string Title;
  platform::List<platform::ObjectId> TagIds;
  platform::List<NoticeTag> Tags;
  platform::List<platform::ObjectId> BusinessUnitIds;
  platform::List<platform::ObjectId> PermissionIds;
  platform::Time VisibleFrom;  // zero: no start
  platform::Time VisibleTo;    // zero: no end
  bool Visible = false;
  platform::List<platform::ObjectId> AttachmentIds;
  std::string Content;
  platform::List<CashRegisterNoticeFile> Files;
  DataStructures::ModificationInfo ModificationInfo;

  // Shown at `t`: switched on and t within the bounds that are set, both bounds inclusive.
  bool IsVisible(const platform::Time& t) const;
  // A stamp of a notice made now by `userId`.
  static DataStructures::ModificationInfo GetNew(const platform::ObjectId& userId);

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashRegisterNotice;
    return Fields(Field<&T::Id>("id"), Field<&T::ClientId>("client_id"),
                  Field<&T::CreatedByName>("created_by_name", OmitEmpty), Field<&T::Title>("title"),
                  Field<&T::TagIds>("tag_ids"), Field<&T::Tags>("tags", OmitEmpty),
                  Field<&T::BusinessUnitIds>("business_unit_ids"), Field<&T::PermissionIds>("permission_ids"),
                  Field<&T::VisibleFrom>("visible_from", OmitEmpty), Field<&T::VisibleTo>("visible_to", OmitEmpty),
                  Field<&T::Visible>("visible"), Field<&T::AttachmentIds>("attachment_ids"),
                  Field<&T::Content>("content"), Field<&T::Files>("files", OmitEmpty),
                  Inline<&T::ModificationInfo>());
  }
  friend bool operator==(const CashRegisterNotice&, const CashRegisterNotice&) = default;
};

struct CashRegisterConfig {
  platform::ObjectId Id;
  platform::List<std::string> ProductCategoriesToNotJoin;  // category ids as hex text
  bool BiggerFontForMidOrderPrint = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = CashRegisterConfig;
    return Fields(Field<&T::Id>("id"), Field<&T::ProductCategoriesToNotJoin>("product_categories_to_not_join"),
                  Field<&T::BiggerFontForMidOrderPrint>("bigger_font_for_mid_order_print"));
  }
  friend bool operator==(const CashRegisterConfig&, const CashRegisterConfig&) = default;
};

struct WebConfig {
  platform::ObjectId Id;
  std::string Currency;
  std::string CurrencySymbolPosition;
  std::int64_t NumberInputType = 0;
  bool AllowedToEnterCustomDiscount = false;
  std::string DecimalSeparator;
  std::string Theme;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = WebConfig;
    return Fields(Field<&T::Id>("id"), Field<&T::Currency>("currency"),
                  Field<&T::CurrencySymbolPosition>("currency_symbol_position"),
                  Field<&T::NumberInputType>("number_input_type"),
                  Field<&T::AllowedToEnterCustomDiscount>("allowed_to_enter_custom_discount"),
                  Field<&T::DecimalSeparator>("decimal_separator"), Field<&T::Theme>("theme"));
  }
  friend bool operator==(const WebConfig&, const WebConfig&) = default;
};

struct PrintedOrderConfig {
  std::int64_t FontSize = 0;
  std::int64_t Font = 0;
  bool CompanyInfo = false;
  bool Timestamp = false;
  bool Employee = false;
  bool Table = false;
  bool PricePerItem = false;
  bool TotalPrice = false;
  bool TypeOfOrderEnabled = false;
  std::string TypeOfOrder;
  bool BiggerFontForPrintedOrder = false;
  bool SeperateItem = false;
  bool BeepSound = false;
  std::int64_t BeepNumber = 0;
  std::int64_t PrinterType = 0;
  std::string Pin;
  std::int64_t BeepDuration = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PrintedOrderConfig;
    return Fields(Field<&T::FontSize>("font_size"), Field<&T::Font>("font"), Field<&T::CompanyInfo>("company_info"),
                  Field<&T::Timestamp>("timestamp"), Field<&T::Employee>("employee"), Field<&T::Table>("table"),
                  Field<&T::PricePerItem>("price_per_item"), Field<&T::TotalPrice>("total_price"),
                  Field<&T::TypeOfOrderEnabled>("type_of_order_enabled"), Field<&T::TypeOfOrder>("type_of_order"),
                  Field<&T::BiggerFontForPrintedOrder>("bigger_font_for_printed_order"),
                  Field<&T::SeperateItem>("seperate_item"), Field<&T::BeepSound>("beep_sound"),
                  Field<&T::BeepNumber>("beep_number"), Field<&T::PrinterType>("printer_type"),
                  Field<&T::Pin>("pin"), Field<&T::BeepDuration>("beep_duration"));
  }
  friend bool operator==(const PrintedOrderConfig&, const PrintedOrderConfig&) = default;
};

struct PrinterConfig {
  platform::ObjectId Id;
  std::string Name;
  std::int64_t PaperWidthType = 0;
  std::string Interface;
  std::int64_t InterfaceType = 0;
  platform::ObjectId BusinessUnit;
  platform::List<platform::ObjectId> Subcategories;
  std::string PrinterHeader;
  std::string PrinterFooter;
  bool PrintQrCodeNative = false;
  platform::ObjectId CashRegister;
  DataStructures::PrintedOrderConfig PrintedOrderConfig;
  std::int64_t MaximumLogoSize = 0;
  platform::ObjectId LogoId;
  std::int64_t Font = 0;
  std::int64_t FontSize = 0;
  platform::List<platform::ObjectId> AllowedWorkPremises;
  platform::List<platform::ObjectId> AllowedCashRegisters;
  std::int64_t LineSpacing = 0;
  bool SelectWorkPremises = false;
  bool HasAutomaticCutter = false;
  std::int64_t AdditionalEmptyLines = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PrinterConfig;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::PaperWidthType>("paper_width_type"),
                  Field<&T::Interface>("interface"), Field<&T::InterfaceType>("interface_type"),
                  Field<&T::BusinessUnit>("business_unit"), Field<&T::Subcategories>("subcategories"),
                  Field<&T::PrinterHeader>("printer_header"), Field<&T::PrinterFooter>("printer_footer"),
                  Field<&T::PrintQrCodeNative>("print_qr_code_native"), Field<&T::CashRegister>("cash_register"),
                  Field<&T::PrintedOrderConfig>("printed_order_config"),
                  Field<&T::MaximumLogoSize>("maximum_logo_size"), Field<&T::LogoId>("logo_id"),
                  Field<&T::Font>("font"), Field<&T::FontSize>("font_size"),
                  Field<&T::AllowedWorkPremises>("allowed_work_premises"),
                  Field<&T::AllowedCashRegisters>("allowed_cash_registers"), Field<&T::LineSpacing>("line_spacing"),
                  Field<&T::SelectWorkPremises>("select_work_premises"),
                  Field<&T::HasAutomaticCutter>("has_automatic_cutter"),
                  Field<&T::AdditionalEmptyLines>("additional_empty_lines"));
  }
  friend bool operator==(const PrinterConfig&, const PrinterConfig&) = default;
};

struct Logo {
  std::string Id;  // text id of this size variant
  platform::ObjectId LogoId;
  std::string ImageBase64;
  std::int64_t Size = 0;
  std::string Name;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Logo;
    return Fields(Field<&T::Id>("id", OmitEmpty), Field<&T::LogoId>("logo_id"),
                  Field<&T::ImageBase64>("image_base64"), Field<&T::Size>("size"), Field<&T::Name>("name"));
  }
  friend bool operator==(const Logo&, const Logo&) = default;
};

struct IntervalConfig {
  std::int64_t From = 0;
  std::int64_t To = 0;
  std::int64_t InputType = 0;
  bool DisplayBothTypes = false;
  platform::List<std::int64_t> Tips;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = IntervalConfig;
    return Fields(Field<&T::From>("from"), Field<&T::To>("to"), Field<&T::InputType>("input_type"),
                  Field<&T::DisplayBothTypes>("display_both_types"), Field<&T::Tips>("tips"));
  }
  friend bool operator==(const IntervalConfig&, const IntervalConfig&) = default;
};

struct TipsConfiguration {
  bool Enabled = false;
  bool ManualInput = false;
  bool AdvanceInput = false;
  platform::List<IntervalConfig> TipsArray;
  bool AutomaticTips = false;
  bool TipIncludedAsProduct = false;
  std::optional<DataStructures::VATGroup> VATGroup;
  platform::ObjectId AutomaticPaymentTypeId;
  std::string Name;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TipsConfiguration;
    return Fields(Field<&T::Enabled>("enabled"), Field<&T::ManualInput>("manual_input"),
                  Field<&T::AdvanceInput>("advance_input"), Field<&T::TipsArray>("tips_array"),
                  Field<&T::AutomaticTips>("automatic_tips"),
                  Field<&T::TipIncludedAsProduct>("tip_included_as_product"), Field<&T::VATGroup>("vat_group"),
                  Field<&T::AutomaticPaymentTypeId>("automatic_payment_type_id"), Field<&T::Name>("name"));
  }
  friend bool operator==(const TipsConfiguration&, const TipsConfiguration&) = default;
};

struct TableColorConfig {
  platform::ObjectId Id;
  std::string Type;
  std::string ColorType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = TableColorConfig;
    return Fields(Field<&T::Id>("id"), Field<&T::Type>("type"), Field<&T::ColorType>("color_type"));
  }
  friend bool operator==(const TableColorConfig&, const TableColorConfig&) = default;
};

struct IntegrationsConfig {
  bool KorvalisIntegrationEnabled = false;

  // Every switch off: what applies when the store holds none.
  static IntegrationsConfig GetDefault() { return IntegrationsConfig{}; }

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = IntegrationsConfig;
    return Fields(Field<&T::KorvalisIntegrationEnabled>("korvalis_integration_enabled"));
  }
  friend bool operator==(const IntegrationsConfig&, const IntegrationsConfig&) = default;
};

struct QuickPaymentTypesConfig {
  bool Enabled = false;
  platform::List<PaymentType> PaymentTypes;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = QuickPaymentTypesConfig;
    return Fields(Field<&T::Enabled>("enabled"), Field<&T::PaymentTypes>("quick_payment_types"));
  }
  friend bool operator==(const QuickPaymentTypesConfig&, const QuickPaymentTypesConfig&) = default;
};

struct Room {
  platform::ObjectId Id;
  std::string Name;
  platform::List<Table> Tables;
  std::int64_t OrderIndex = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Room;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Tables>("tables"),
                  Field<&T::OrderIndex>("order_index"));
  }
  friend bool operator==(const Room&, const Room&) = default;
};

struct HotelRoom {
  platform::ObjectId Id;
  std::string RoomId;
  std::string PremiseName;
  std::string RoomName;
  std::string AccountId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = HotelRoom;
    return Fields(Field<&T::Id>("id"), Field<&T::RoomId>("room_id"), Field<&T::PremiseName>("premise_name"),
                  Field<&T::RoomName>("room_name"), Field<&T::AccountId>("account_id"));
  }
  friend bool operator==(const HotelRoom&, const HotelRoom&) = default;
};

struct HotelRooms {
  std::string Hotel;
  platform::List<HotelRoom> Rooms;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = HotelRooms;
    return Fields(Field<&T::Hotel>("hotel"), Field<&T::Rooms>("rooms"));
  }
  friend bool operator==(const HotelRooms&, const HotelRooms&) = default;
};

// This installation's identity and link state. OnPremiseToken is a credential: it goes to the cloud and
// the store only, never to a log, an error report or an HTTP answer (answer OnPremiseDataFrontend).
struct OnPremiseData {
  platform::ObjectId Id;
  std::string OnPremiseUUID;
  std::string OnPremiseToken;
  std::string OnPremiseName;
  platform::ObjectId CashRegisterId;
  bool Registered = false;
  bool Adopted = false;
  platform::List<std::string> Errors;
  bool SuccessfulFirstDownload = false;
  bool Reassigned = false;
  bool DownloadedReassignedData = false;
  std::int64_t MandatoryFieldsCount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OnPremiseData;
    return Fields(Field<&T::Id>("id"), Field<&T::OnPremiseUUID>("on_premise_uuid"),
                  Field<&T::OnPremiseToken>("on_premise_token"), Field<&T::OnPremiseName>("on_premise_name"),
                  Field<&T::CashRegisterId>("cash_register_id"), Field<&T::Registered>("registered"),
                  Field<&T::Adopted>("adopted"), Field<&T::Errors>("errors"),
                  Field<&T::SuccessfulFirstDownload>("successful_first_download"),
                  Field<&T::Reassigned>("reassigned"), Field<&T::DownloadedReassignedData>("downloaded_reassigned_data"),
                  Field<&T::MandatoryFieldsCount>("mandatory_fields_count"));
  }
  friend bool operator==(const OnPremiseData&, const OnPremiseData&) = default;
};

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
  platform::Time ServerTime;
  platform::Time OnPremiseTime;
  std::int64_t Difference = 0;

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
  platform::Time LastSuccessfulConnection;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ConnectionStatus;
    return Fields(Field<&T::Status>("status"), Field<&T::LastSuccessfulConnection>("last_successful_connection"));
  }
  friend bool operator==(const ConnectionStatus&, const ConnectionStatus&) = default;
};

struct Token {
  std::string Token;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::Token;
    return Fields(Field<&T::Token>("token"));
  }
  friend bool operator==(const DataStructures::Token&, const DataStructures::Token&) = default;
};

struct Login {
  std::string AccessPin;  // a credential: compared, never logged

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Login;
    return Fields(Field<&T::AccessPin>("access_pin"));
  }
  friend bool operator==(const Login&, const Login&) = default;
};

struct TaxNumber {
  std::string TaxNumber;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::TaxNumber;
    return Fields(Field<&T::TaxNumber>("tax_number"));
  }
  friend bool operator==(const DataStructures::TaxNumber&, const DataStructures::TaxNumber&) = default;
};

struct Dates {
  platform::Time Start;
  platform::Time End;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Dates;
    return Fields(Field<&T::Start>("start"), Field<&T::End>("end"));
  }
  friend bool operator==(const Dates&, const Dates&) = default;
};

// The body of the issued-bill search.
struct Filter {
  Dates Timestamp;
  platform::ObjectId Employee;
  std::optional<platform::ObjectId> Table;
  std::int64_t ReversalBill = 0;
  platform::ObjectId PaymentType;
  std::string TotalPrice;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Filter;
    return Fields(Field<&T::Timestamp>("timestamp"), Field<&T::Employee>("employee.name"),
                  Field<&T::Table>("table"), Field<&T::ReversalBill>("reversal_bill"),
                  Field<&T::PaymentType>("payment_types"), Field<&T::TotalPrice>("total_price"));
  }
  friend bool operator==(const Filter&, const Filter&) = default;
};

}  // namespace DataStructures
