/*
 * Converts the register's configuration messages: printers, cash-up settings, counters, logos and
 * tips. Converters that read a required id return a Result and stop at the first bad one, while
 * those that only copy values return the record directly. List converters call the single-record
 * ones, and a failing element ends its list. Some functions open no span of their own, so their
 * failures are reported on the caller's context.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/register_configuration.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/message_helpers.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/tax_groups.h"

namespace TarnoGrpcToStruct {

namespace msg = TarnoEndpointAPI_gRPC;
namespace ds = DataStructures;
using DataConversion::IdFromGrpc;
using DataConversion::IdsFromGrpc;
using DataConversion::SpanTypeGrpcToStruct;

namespace {

// Shared by the single payment type and the listed ones in ConvertDepositSpecificationConfig, so
// both treat a bad id alike. The report goes to the span of that caller.
platform::Result<ds::DepositSpecificationPaymentType> convertDepositSpecificationPaymentType(
    const platform::Context& ctx, const msg::DepositSpecificationPaymentType& type) {
  auto id = ReportedWithBreadcrumbs(ctx, IdFromGrpc(type.payment_type_id()));
  if (!id) return platform::Fail(id.error());
  return ds::DepositSpecificationPaymentType{*id, type.show_difference()};
}

}  // namespace

// The four ids are checked one after another, and the first bad one ends the conversion: a printer
// with a malformed logo id and a malformed register id yields just the logo error. Nothing is
// copied before all four have passed.
platform::Result<ds::PrinterConfig> ConvertPrinterConfig(const platform::Context& ctx, const msg::PrinterConfig& printer) {
  auto id = ReportedWithBreadcrumbs(ctx, IdFromGrpc(printer.id()));
  if (!id) return platform::Fail(id.error());
  auto logoId = ReportedWithBreadcrumbs(ctx, DataConversion::OptionalIdFromGrpc(printer.logo_id()));
  if (!logoId) return platform::Fail(logoId.error());
  auto businessUnitId = ReportedWithBreadcrumbs(ctx, IdFromGrpc(printer.business_unit_id()));
  if (!businessUnitId) return platform::Fail(businessUnitId.error());
  auto cashRegisterId = ReportedWithBreadcrumbs(ctx, IdFromGrpc(printer.cash_register()));
  if (!cashRegisterId) return platform::Fail(cashRegisterId.error());

  ds::PrinterConfig out;
  out.Id = *id;
  out.Name = printer.name();
  out.PaperWidthType = printer.paper_width_type();
  out.Interface = printer.interface();
  out.BusinessUnit = *businessUnitId;
  out.Subcategories = IdsFromGrpc(printer.subcategories());
  out.InterfaceType = printer.interface_type();
  out.PrinterFooter = printer.printer_footer();
  out.PrinterHeader = printer.printer_header();
  out.PrintQrCodeNative = printer.print_qr_code_native();
  out.CashRegister = *cashRegisterId;
  out.MaximumLogoSize = printer.maximum_logo_size();
  out.PrintedOrderConfig = ConvertPrintedOrderConfig(printer.printed_order_config());
  out.LogoId = *logoId;
  // The printer's own font settings. The order-ticket layout converted above has a separate
  // FontSize, so the two must not be merged.
  out.Font = printer.font();
  out.FontSize = printer.font_size();
  out.LineSpacing = printer.line_spacing();
  out.AllowedWorkPremises = IdsFromGrpc(printer.allowed_work_premises());
  out.AllowedCashRegisters = IdsFromGrpc(printer.allowed_cash_registers());
  out.HasAutomaticCutter = printer.has_automatic_cutter();
  out.AdditionalEmptyLines = printer.additional_empty_lines();
  return out;
}

DataConversion::Partial<platform::List<ds::PrinterConfig>> ConvertPrinterConfigs(
    const platform::Context& ctx, const DataConversion::Repeated<msg::PrinterConfig>& printers) {
  return DataConversion::ConvertEach<ds::PrinterConfig>(
      printers, [&](const msg::PrinterConfig& printer) { return ConvertPrinterConfig(ctx, printer); });
}

ds::PrintedOrderConfig ConvertPrintedOrderConfig(const msg::PrintedOrderConfig& layout) {
  ds::PrintedOrderConfig out;
  out.FontSize = layout.font_size();
  out.CompanyInfo = layout.company_info();
  out.Timestamp = layout.timestamp();
  out.Employee = layout.employee();
  out.Table = layout.table();
  out.PricePerItem = layout.price_per_item();
  out.TotalPrice = layout.total_price();
  out.TypeOfOrderEnabled = layout.type_of_order_enabled();
  out.TypeOfOrder = layout.type_of_order();
  out.BiggerFontForPrintedOrder = layout.bigger_font_for_printed_order();
  out.SeperateItem = layout.seperate_item();
  out.BeepSound = layout.beep_sound();
  out.BeepNumber = layout.beep_number();
  out.PrinterType = layout.printer_type();
  out.Pin = layout.pin();
  out.BeepDuration = layout.beep_duration();
  return out;
}

platform::Result<ds::DepositSpecificationConfig> ConvertDepositSpecificationConfig(
    const platform::Context& ctx, const msg::DepositSpecificationConfig& config) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertDepositSpecificationConfig", SpanTypeGrpcToStruct);
  ds::DepositSpecificationConfig out;
  // The presence test is needed because an unset message reads as a default one, whose empty id
  // would fail the required-id check and with it the whole configuration.
  if (config.has_deposit_specification_payment_type()) {
    auto type = convertDepositSpecificationPaymentType(span.Ctx(), config.deposit_specification_payment_type());
    if (!type) return platform::Fail(type.error());
    out.DepositSpecificationPaymentType = std::move(*type);
  }
  // Marks the list as present even if the loop below adds nothing, so that no listed types reads
  // as an empty list and not as a missing one.
  out.PaymentTypesToShowAtClosing.MarkFilled();
  for (const auto& listed : config.payment_types_to_show_at_closing()) {
    auto type = convertDepositSpecificationPaymentType(span.Ctx(), listed);
    // Unlike the Partial-returning list converters, this drops what was gathered: if the second of
    // three listed types has a bad id, the first is lost along with the whole record.
    if (!type) return platform::Fail(type.error());
    out.PaymentTypesToShowAtClosing.push_back(std::move(*type));
  }
  out.Enabled = config.enabled();
  out.DisableEditingSubmittedDepositSpecification = config.disable_editing_submitted_deposit_specification();
  return out;
}

// Converting the same message twice gives two records with different ids, so the id cannot be used
// to recognise a counter across conversions. The values after it are matched to the record's
// fields by position.
ds::Counter ConvertCounter(const platform::Context& ctx, const msg::Counter& counter) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertCounter", SpanTypeGrpcToStruct);
  return {platform::ObjectId::New(), counter.value(), counter.type(), counter.key(), counter.year()};
}

// Returns a plain list instead of a Partial because converting a single counter has no failure
// path.
platform::List<ds::Counter> ConvertCounters(const platform::Context& ctx,
                                            const DataConversion::Repeated<msg::Counter>& counters) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertCounters", SpanTypeGrpcToStruct);
  return ConvertAllPresent<ds::Counter>(counters,
                                        [&](const msg::Counter& counter) { return ConvertCounter(span.Ctx(), counter); });
}

platform::Result<ds::Logo> ConvertLogo(const platform::Context& ctx, const msg::Logo& logo) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertLogo", SpanTypeGrpcToStruct);
  auto logoId = ReportedWithBreadcrumbs(span.Ctx(), IdFromGrpc(logo.logo_id()));
  if (!logoId) return platform::Fail(logoId.error());
  // The message carries two ids that are handled differently: id goes through as text, while
  // logo_id has been parsed into an object id.
  return ds::Logo{logo.id(), *logoId, logo.image_base64(), logo.size(), logo.name()};
}

DataConversion::Partial<platform::List<ds::Logo>> ConvertLogos(const platform::Context& ctx,
                                                               const DataConversion::Repeated<msg::Logo>& logos) {
  return DataConversion::ConvertEach<ds::Logo>(logos, [&](const msg::Logo& logo) { return ConvertLogo(ctx, logo); });
}

// The payment type id is checked before enabled is looked at, so a message with tips switched off
// still fails if that id is missing or malformed. With no context here, an id error is returned
// unreported, and the caller has to report it if it should be seen.
platform::Result<ds::TipsConfiguration> ConvertTipConfiguration(const msg::Tip& tip) {
  auto paymentTypeId = IdFromGrpc(tip.automatic_payment_type_id());
  if (!paymentTypeId) return platform::Fail(paymentTypeId.error());
  auto group = ConvertVatGroup(PresentOrNull(tip.has_vat_group(), tip.vat_group()));
  if (!group) return platform::Fail(group.error());

  ds::TipsConfiguration out;
  out.Enabled = tip.enabled();
  out.ManualInput = tip.manual_input();
  out.AdvanceInput = tip.advance_input();
  out.TipsArray = ConvertAllPresent<ds::IntervalConfig>(tip.tips_array(), ConvertIntervalConfig);
  out.AutomaticTips = tip.automatic_tips();
  out.TipIncludedAsProduct = tip.tip_included_as_product();
  // The tax group stays optional, so an absent one remains absent instead of becoming a zero group
  // as it does for products.
  out.VATGroup = std::move(*group);
  out.AutomaticPaymentTypeId = *paymentTypeId;
  out.Name = tip.name();
  return out;
}

// Fields are filled by position, so this order must follow the declaration of IntervalConfig. The
// from and to bounds are copied as they come, with no check that they are in order.
ds::IntervalConfig ConvertIntervalConfig(const msg::IntervalConfig& interval) {
  return {interval.from(), interval.to(), interval.input_type(), interval.display_both_types(),
          DataConversion::CopyListFromGrpcPresent<std::int64_t>(interval.tips())};
}

}  // namespace TarnoGrpcToStruct
