/*
 * Turns the messages about a cash register and its setup into records.
 * ConvertCashRegisterWithBusinessUnit reads its own ids, hands the nested unit to
 * ConvertBusinessUnit, and that one passes the optional parts on to the work-time and Doms
 * converters. Ids are parsed before a record is filled, so a failure returns an error and no
 * half-filled record. Parts of a message that are absent mostly need no check, because protobuf
 * getters then return a default instance; where absence has to stay visible, PresentOrNull passes
 * a pointer that is null instead. No state is shared between calls.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/register_settings.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/message_helpers.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/payment_types.h"

namespace TarnoGrpcToStruct {

namespace msg = TarnoEndpointAPI_gRPC;
namespace ds = DataStructures;
using DataConversion::IdFromGrpc;
using DataConversion::SpanTypeGrpcToStruct;
using DataConversion::TimeFromSeconds;

namespace {

// Has no way to fail: settings that are absent read as a default instance and give false, 0 and
// empty texts.
ds::CashRegisterSettings convertCashRegisterSettings(const msg::CashRegisterSettings& settings) {
  ds::CashRegisterSettings out;
  out.StayLoggedIn = settings.stay_logged_in();
  out.WorkWithTables = settings.work_with_tables();
  out.OrderOptionSettings = settings.order_option_settings();
  out.ProductDisplayGroupsMaxLinesEnabled = settings.product_display_groups_max_lines_enabled();
  out.ProductDisplayGroupsMaxLines = settings.product_display_groups_max_lines();
  // No usable terminal data leaves the defaults: not integrated, no provider, no data.
  if (auto terminal = ds::FromProto(
          PresentOrNull(settings.has_pos_integration_configuration(), settings.pos_integration_configuration()))) {
    // The configuration is replaced as a whole or not at all. A message that names a provider but
    // brings no terminal data leaves even the provider and the integration flag at their defaults.
    out.PosIntegrationConfiguration = std::move(*terminal);
  }
  out.TimeTrackingDevice = settings.time_tracking_device();
  const auto& slips = settings.slip_printing_settings();
  // Filled by position, so the order must match the members of the record. The first two are both
  // flags, and swapping them would still compile.
  out.SlipPrintingSettings = {slips.enabled(), slips.merchant_copy_enabled(), slips.customer_copy_option()};
  out.WorkWithTablesOption = settings.work_with_tables_option();
  return out;
}

// The transfer table arrives as a parsed id because parsing can fail and this function returns a
// plain record. ConvertBusinessUnit parses it beforehand, together with the other ids.
ds::ReceiptConfig convertReceiptConfig(const msg::ReceiptConfig& config, const platform::ObjectId& transferTable) {
  ds::ReceiptConfig out;
  out.TableAndRoom = config.table_and_room();
  out.PaymentTypeTable = config.payment_type_table();
  out.PaymentTypeTableHeader = config.payment_type_table_header();
  out.AdditionalSpaces = config.additional_spaces();
  out.PrintHeaderLinesTable = config.print_header_lines_table();
  out.LineSpacing = config.line_spacing();
  out.InformativeInvoiceType = config.informative_invoice_type();
  out.InformativeInvoiceTransferTable = transferTable;
  return out;
}

// Seven flags by position: the compiler cannot notice two of them trading places, so a new flag
// has to go in at the place it has in the record. With only the VAT statement and the reversal
// count set, the result is false, false, false, true, false, false, true.
ds::TurnoverConfig convertTurnoverConfig(const msg::TurnoverConfig& config) {
  return {config.issued_bills_counters(),
          config.turnover_payment_types(),
          config.turnover_display_groups(),
          config.vat_statement(),
          config.employee_payment_type_turnover(),
          config.open_tables(),
          config.receipt_reversal_count_per_payment_type()};
}

// Two groups of four by position, first the company and then the issuer, each as name, address,
// tax number and taxpayer flag. The groups have the same shape, so exchanging them would compile
// and put one party's data under the other.
ds::ForeignCompanyInvoiceConfig convertRegisterForeignCompanyInvoiceConfig(const msg::ForeignCompanyInvoiceConfig& config) {
  return {config.enabled(),
          config.company_name(),
          config.company_address(),
          config.tax_number(),
          config.is_tax_payer(),
          config.issuer_company_name(),
          config.issuer_company_address(),
          config.issuer_tax_number(),
          config.issuer_is_tax_payer()};
}

}  // namespace

// Each id is checked before the next is parsed, so the caller gets the error of the first bad one
// and the later ones stay unread. A bad digit in the printer id together with a missing business
// unit gives the printer's error.
platform::Result<ds::CashRegisterWithBusinessUnit> ConvertCashRegisterWithBusinessUnit(
    const platform::Context& ctx, const msg::CashRegisterWithBusinessUnit& cashRegister) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertCashRegisterWithBusinessUnit", SpanTypeGrpcToStruct);
  auto id = IdFromGrpc(cashRegister.id());
  if (!id) return platform::Fail(id.error());
  auto clientId = IdFromGrpc(cashRegister.client_id());
  if (!clientId) return platform::Fail(clientId.error());
  auto printerId = IdFromGrpc(cashRegister.printer_id());
  if (!printerId) return platform::Fail(printerId.error());
  // Gets the context of this span and not ctx, so that the unit's own span belongs under this one.
  auto unit = ConvertBusinessUnit(span.Ctx(), cashRegister.business_unit());
  if (!unit) return platform::Fail(unit.error());

  // From here on nothing can fail, and the dereferences below rely on the checks above.
  ds::CashRegisterWithBusinessUnit out;
  out.Id = *id;
  out.CreatedAt = TimeFromSeconds(cashRegister.created_at());
  out.ClientId = *clientId;
  out.CashRegisterId = cashRegister.cash_register_id();
  out.ClientTaxNumber = cashRegister.client_tax_number();
  // Moved, since the unit is not needed after this line.
  out.BusinessUnit = std::move(*unit);
  out.ClientName = cashRegister.client_name();
  out.PrinterId = *printerId;
  out.IsTaxPayer = cashRegister.is_tax_payer();
  out.LocalNetwork = cashRegister.local_network();
  out.EnableSync = cashRegister.enable_sync();
  out.Language = cashRegister.language();
  out.Timezone = cashRegister.timezone();
  out.ReturnablePackagingEnabled = cashRegister.returnable_packaging_enabled();
  out.Country = cashRegister.country();
  const auto& currency = cashRegister.currency_config();
  // Positional again: full name, print string, its text form and its position, for example "Euro",
  // "€", "EUR", "right".
  out.CurrencyConfig = {currency.full_name(), currency.print_string(), currency.print_string_text(),
                        currency.print_text_position()};
  out.ClientAddress = cashRegister.client_address();
  out.CashRegisterSettings = convertCashRegisterSettings(cashRegister.cash_register_settings());
  out.AllowNegativeBillAmount = cashRegister.allow_negative_bill_amount();
  // Only the alias is taken over from the client message.
  out.Client.Alias = cashRegister.client().alias();
  out.OrderPrefix = cashRegister.order_prefix();
  return out;
}

// Used for the unit nested in a cash register and also callable alone. Errors go back to the
// caller without a report from here, which keeps a bad unit inside a register as silent as a bad
// register id.
platform::Result<ds::BusinessUnit> ConvertBusinessUnit(const platform::Context& ctx, const msg::BusinessUnit& unit) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertBusinessUnit", SpanTypeGrpcToStruct);
  auto id = IdFromGrpc(unit.id());
  if (!id) return platform::Fail(id.error());
  auto warehouseId = IdFromGrpc(unit.warehouse_id());
  if (!warehouseId) return platform::Fail(warehouseId.error());
  // Cannot fail: a text such as "abc" gives the zero id, so an unreadable logo does not cost the
  // whole unit. Its place between the required ids has no effect on which error is returned.
  const platform::ObjectId logoId = DataConversion::LenientIdFromGrpc(unit.logo_id());
  // Parsed here and not in convertReceiptConfig, so that a bad id is found before the record is
  // begun.
  auto transferTable = IdFromGrpc(unit.receipt_config().informative_invoice_transfer_table());
  if (!transferTable) return platform::Fail(transferTable.error());

  ds::BusinessUnit out;
  out.Id = *id;
  out.Name = unit.name();
  out.BusinessUnitCode = unit.business_unit_code();
  out.CadastralNumber = unit.cadastral_number();
  out.BuildingNumber = unit.building_number();
  out.BuildingSectionNumber = unit.building_section_number();
  out.Street = unit.street();
  out.HouseNumber = unit.house_number();
  out.HouseNumberAdditional = unit.house_number_additional();
  out.Community = unit.community();
  out.City = unit.city();
  out.PostalCode = unit.postal_code();
  // A closing time that was not sent reads as 0 and becomes the epoch. IsZero() is false for that
  // value, so it does not tell whether a closing time was set.
  out.ClosingTime = TimeFromSeconds(unit.closing_time());
  out.WarehouseId = *warehouseId;
  out.ConfirmedWithFURS = unit.confirmed_with_furs();
  out.LogoId = logoId;
  out.ReceiptConfig = convertReceiptConfig(unit.receipt_config(), *transferTable);
  out.TurnoverConfig = convertTurnoverConfig(unit.turnover_config());
  out.SkipPrintOrderModal = unit.skip_print_order_modal();
  out.ForeignCompanyInvoiceConfig = convertRegisterForeignCompanyInvoiceConfig(unit.foreign_company_invoice_config());
  out.ShowLogTimeHelpModal = unit.show_log_time_help_modal();
  out.SupergroupsEnabled = unit.supergroups_enabled();
  out.SupergroupsPosition = unit.supergroups_position();
  out.PrinterFooter = unit.printer_footer();
  out.PrinterHeader = unit.printer_header();
  out.ShowProductPrice = unit.show_product_price();
  // The getter alone returns a default instance for an absent message, which looks the same as a
  // present but empty one. Passing a null pointer keeps the two apart, here and for the Doms
  // configuration below.
  out.EmployeeWorkTimeConfig =
      ConvertEmployeeWorkTimeConfig(PresentOrNull(unit.has_employee_work_time_config(), unit.employee_work_time_config()));
  out.DomsConfig = ConvertDomsConfig(PresentOrNull(unit.has_doms_config(), unit.doms_config()));
  out.ShowPinpadCashChange = unit.show_pinpad_cash_change();
  const auto& numbering = unit.order_numbering_config();
  // Four flags by position: enabled, on the order, on the payment, on the bill.
  out.OrderNumberingConfig = {numbering.enabled(), numbering.print_on_order(), numbering.print_on_payment(),
                              numbering.print_on_bill()};
  return out;
}

// The optional lets callers distinguish "not configured" from "configured with the flag off".
// Unreadable exception ids do not fail the conversion, they keep their place as zero ids.
std::optional<ds::EmployeeWorkTimeConfig> ConvertEmployeeWorkTimeConfig(const msg::EmployeeWorkTimeConfig* config) {
  if (config == nullptr) return std::nullopt;
  return ds::EmployeeWorkTimeConfig{config->require_table_closure_before_end_work(),
                                    DataConversion::IdsFromGrpc(config->table_closure_exception_ids())};
}

ds::DomsConfig ConvertDomsConfig(const msg::DomsConfig* config) {
  ds::DomsConfig out;
  // Returns before the lists are touched, so they stay null. That is how a caller can tell an
  // absent configuration from one without mappings.
  if (config == nullptr) return out;
  out.Ip = config->ip();
  out.Protocol = config->protocol();
  // Assigns a list even when there are no mappings, so a present configuration has no null list.
  // An entry with an unreadable product id stays in: "3" mapped to "diesel" becomes "3" with the
  // zero id, without a report.
  out.ProductMappings = ConvertAllPresent<ds::DomsProductMapping>(
      config->product_mappings(), [](const msg::DomsProductMapping& mapping) {
        return ds::DomsProductMapping{mapping.doms_product_id(), DataConversion::LenientIdFromGrpc(mapping.product_id())};
      });
  // The same rule for register ids: the position id is kept as text, and only the register id is
  // parsed.
  out.PosIdMappings = ConvertAllPresent<ds::DomsPosIdMapping>(config->pos_id_mappings(), [](const msg::DomsPosIdMapping& mapping) {
    return ds::DomsPosIdMapping{mapping.pos_id(), DataConversion::LenientIdFromGrpc(mapping.cash_register_id())};
  });
  out.Enabled = config->enabled();
  out.PriceUpdatingEnabled = config->price_updating_enabled();
  return out;
}

// A plain record and not a Result, since neither the flag nor the time can be refused.
ds::CashRegisterStatus ConvertCashRegisterStatus(const platform::Context& ctx, const msg::cashRegisterStatus& status) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertCashRegisterStatus", SpanTypeGrpcToStruct);
  return {status.disabled(), TimeFromSeconds(status.timestamp())};
}

// The error is returned without a report from here, unlike in the two converters that follow, so a
// caller that wants it recorded has to do so itself.
platform::Result<ds::FURSCertificate> ConvertFursCertificate(const platform::Context& ctx,
                                                             const msg::Certificate& certificate) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertFursCertificate", SpanTypeGrpcToStruct);
  auto id = IdFromGrpc(certificate.id());
  if (!id) return platform::Fail(id.error());
  return ds::FURSCertificate{*id, certificate.private_key_pkcs8(), TimeFromSeconds(certificate.valid_until())};
}

platform::Result<ds::WebConfig> ConvertWebConfig(const platform::Context& ctx, const msg::WebConfig& config) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertWebConfig", SpanTypeGrpcToStruct);
  // The parse result passes through the reporting call and is then checked as usual, so a bad id
  // is reported once here and also returned. A caller that reports the error again would record it
  // twice.
  auto id = ReportedWithBreadcrumbs(span.Ctx(), IdFromGrpc(config.id()));
  if (!id) return platform::Fail(id.error());
  ds::WebConfig out;
  out.Id = *id;
  // Assigned by name, because the record lists the symbol position before the number input type,
  // the reverse of the order here.
  out.Currency = config.currency();
  out.NumberInputType = config.number_input_type();
  out.CurrencySymbolPosition = config.currency_symbol_position();
  out.AllowedToEnterCustomDiscount = config.allowed_to_enter_custom_discount();
  out.DecimalSeparator = config.decimal_separator();
  out.Theme = config.theme();
  return out;
}

// Handles its id as ConvertWebConfig does: required, and reported once when it cannot be read.
platform::Result<ds::CashRegisterConfig> ConvertCashRegisterConfig(const platform::Context& ctx,
                                                                   const msg::cashRegisterConfiguration& config) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertCashRegisterConfig", SpanTypeGrpcToStruct);
  auto id = ReportedWithBreadcrumbs(span.Ctx(), IdFromGrpc(config.id()));
  if (!id) return platform::Fail(id.error());
  ds::CashRegisterConfig out;
  out.Id = *id;
  // Copied as texts, so an entry such as "not-an-id" comes through unchanged and neither fails nor
  // causes a report.
  out.ProductCategoriesToNotJoin = DataConversion::CopyListFromGrpc<std::string>(config.product_categories_to_not_join());
  return out;
}

// Returns a Result although the body has no failing step, so callers unwrap it like the other
// configurations.
platform::Result<ds::IntegrationsConfig> ConvertIntegrationsConfig(const platform::Context& ctx,
                                                                   const msg::IntegrationsConfig& config) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertIntegrationsConfig", SpanTypeGrpcToStruct);
  return ds::IntegrationsConfig{config.korvalis_integration_enabled()};
}

}  // namespace TarnoGrpcToStruct
