/*
 * Turns a payload into a print job and sends it one of two ways: straight to the printer service,
 * or through the relay. PrintKnowing first settles which database is in use, then gathers
 * employee, cash register and printer, each from the caller's facts where they fit and from the
 * database otherwise. From these it builds the envelope, whose interface type also takes part in
 * choosing the route. Only the direct route sends the envelope; the relay gets a small job with
 * the printer's id and the untranslated report type. One deadline, detached from the caller's,
 * spans all reads and the sending.
 */
#include "onpremise-api/services/PrintRequest/print_dispatcher.h"

#include <utility>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/log/log.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/db.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/DataStructures/report_types.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/print_relay.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"
#include "onpremise-api/services/PrintRequest/PrintRequestReportType/report_type.h"

namespace PrintRequest {
namespace {

std::string trimmed(const std::string& text) {
  constexpr std::string_view blanks = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  // Once a first non-blank exists there is also a last one, so the second search cannot fail. For
  // " ab " they are at 1 and 2, which gives the length 2 - 1 + 1 = 2.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Joins two levels of data: name, address and the receipt and turnover settings come from the
// business unit, while tax number, country, currency and client data come from the cash register.
PrintService::BusinessUnit venueBlock(const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
  const auto& unit = cashRegister.BusinessUnit;
  PrintService::BusinessUnit venue;
  venue.set_name(unit.Name);
  venue.set_tax_number(std::to_string(cashRegister.ClientTaxNumber));
  venue.set_address(formatBusinessUnitAddress(unit));
  venue.set_business(cashRegister.ClientName);
  venue.set_is_tax_payer(cashRegister.IsTaxPayer);
  // mutable_ creates the sub-message inside venue, so it is present even when every setting has
  // its default value. The reference points into venue and is valid only as long as venue is.
  auto& receipt = *venue.mutable_receipt_config();
  receipt.set_table_and_room(unit.ReceiptConfig.TableAndRoom);
  receipt.set_payment_type_table(unit.ReceiptConfig.PaymentTypeTable);
  receipt.set_payment_type_table_header(unit.ReceiptConfig.PaymentTypeTableHeader);
  receipt.set_additional_spaces(unit.ReceiptConfig.AdditionalSpaces);
  receipt.set_print_header_lines_table(unit.ReceiptConfig.PrintHeaderLinesTable);
  receipt.set_line_spacing(unit.ReceiptConfig.LineSpacing);
  auto& turnover = *venue.mutable_turnover_config();
  turnover.set_issued_bills_counters(unit.TurnoverConfig.IssuedBillsCounters);
  turnover.set_turnover_payment_types(unit.TurnoverConfig.TurnoverPaymentTypes);
  turnover.set_turnover_display_groups(unit.TurnoverConfig.TurnoverDisplayGroups);
  turnover.set_vat_statement(unit.TurnoverConfig.VATStatement);
  turnover.set_employee_payment_type_turnover(unit.TurnoverConfig.EmployeePaymentTypeTurnover);
  turnover.set_open_tables(unit.TurnoverConfig.OpenTables);
  turnover.set_receipt_reversal_count_per_payment_type(unit.TurnoverConfig.ReceiptReversalCountPerPaymentType);
  venue.set_country(cashRegister.Country);
  auto& currency = *venue.mutable_currency_config();
  currency.set_full_name(cashRegister.CurrencyConfig.FullName);
  currency.set_print_string(cashRegister.CurrencyConfig.PrintString);
  currency.set_print_string_text(cashRegister.CurrencyConfig.PrintStringText);
  currency.set_print_text_position(cashRegister.CurrencyConfig.PrintTextPosition);
  venue.set_client_address(cashRegister.ClientAddress);
  return venue;
}

// The base64 image of the logo `logoId` in `size`; "" when it is not stored.
std::string logoImage(DB::Configuration& db, const platform::Context& ctx, const std::string& database,
                      const platform::ObjectId& logoId, std::int64_t size) {
  // An error of the lookup also ends as "", so a logo that cannot be read does not stop the print;
  // printLogo then goes on to its next choice.
  auto logo = db.GetLogoByIdAndSize(ctx, database, logoId, size);
  return logo ? std::move(logo->ImageBase64) : std::string();
}

// The logo of the print: a receipt's own before the printer's; "" for none. Fails only on a receipt
// payload that does not decode.
platform::Result<std::string> printLogo(DB::Configuration& db, const platform::Context& ctx, const std::string& database,
                                        const DataStructures::PrinterConfig& printer, std::int64_t reportType,
                                        const std::string& payload) {
  std::string image;
  // Only an invoice's payload is decoded, since only there is it taken to be a receipt message;
  // other payloads pass through unread.
  if (reportType == DataStructures::InvoiceConst) {
    PrintService::Receipt receipt;
    if (!receipt.ParseFromString(payload)) {
      return platform::Fail("reading the receipt to print: the payload is not a receipt message");
    }
    // An id that is not valid hex or is all zeros counts as no logo of its own, not as an error.
    if (auto logoId = platform::ObjectId::FromHex(receipt.logo_id()); logoId && !logoId->IsZero()) {
      image = logoImage(db, ctx, database, *logoId, printer.MaximumLogoSize);
    }
  }
  // Tests the image and not the id, so the printer's logo also steps in when the receipt names a
  // logo that was not found in this size.
  if (image.empty() && !printer.LogoId.IsZero()) {
    image = logoImage(db, ctx, database, printer.LogoId, printer.MaximumLogoSize);
  }
  return image;
}

// The printer block; a printer of no business unit prints the business unit's header and footer, even
// empty ones.
PrintService::PrinterConfig printerBlock(const DataStructures::PrinterConfig& printer,
                                         const DataStructures::BusinessUnit& businessUnit, std::string image) {
  // Header and footer are switched together: a printer with its own business unit uses both of its
  // own texts, even if one is empty.
  const bool ownTexts = !printer.BusinessUnit.IsZero();
  PrintService::PrinterConfig block;
  block.set_width(static_cast<std::uint32_t>(printer.PaperWidthType));
  // PrintKnowing reads this value back from the finished envelope to choose the route, so it does
  // more than describe the printer.
  block.set_interfacetype(static_cast<std::uint32_t>(printer.InterfaceType));
  block.set_connectioninterface(printer.Interface);
  block.set_printer_footer(ownTexts ? printer.PrinterFooter : businessUnit.PrinterFooter);
  block.set_printer_header(ownTexts ? printer.PrinterHeader : businessUnit.PrinterHeader);
  block.set_print_qr_code_native(printer.PrintQrCodeNative);
  block.set_image_base64(std::move(image));
  block.set_font(static_cast<std::uint32_t>(printer.Font));
  block.set_font_size(static_cast<std::uint32_t>(printer.PrintedOrderConfig.FontSize));
  block.set_line_spacing(printer.LineSpacing);
  block.set_additional_empty_lines(printer.AdditionalEmptyLines);
  return block;
}

}  // namespace

// Joins the parts that are present with ", ", postal code and city counting as one part. Street
// "Main", number "5", code "1000" and city "Town" give "Main, 5, 1000 Town"; without the street it
// begins with "5".
std::string formatBusinessUnitAddress(const DataStructures::BusinessUnit& businessUnit) {
  std::string address;
  auto add = [&address](const std::string& part) {
    // The separator goes before a part and only if something is already there, so the first part
    // present, whichever it is, has none in front.
    if (!address.empty()) address += ", ";
    address += part;
  };
  if (!businessUnit.Street.empty()) add(businessUnit.Street);
  if (!businessUnit.HouseNumber.empty()) add(businessUnit.HouseNumber);
  if (!businessUnit.PostalCode.empty() || !businessUnit.City.empty()) {
    // With only one of the two set, the joining blank would stay at an edge: an empty code and
    // "Town" make " Town", which is trimmed to "Town".
    add(trimmed(businessUnit.PostalCode + " " + businessUnit.City));
  }
  return address;
}

// The parameters have the names of the members; in the initializer list the name outside the
// parentheses is the member and the one inside is the parameter.
PrintDispatcher::PrintDispatcher(std::shared_ptr<const gRPCLogicPrinterService::PrinterServiceClient> grpcPrintService,
                       std::shared_ptr<Seams::PrintRelay> relay, std::shared_ptr<DB::DB> db, platform::Duration deadline)
    : grpcPrintService(std::move(grpcPrintService)), relay(std::move(relay)), db(std::move(db)), deadline(deadline) {}

platform::Result<void> PrintDispatcher::Print(const platform::Context& ctx, const std::string& payload,
                                         std::int64_t reportType, const std::string& locale,
                                         const platform::ObjectId& printerId) {
  // Empty facts hold no database name, so PrintKnowing reads everything from the database.
  return PrintKnowing(ctx, payload, reportType, locale, printerId, {});
}

// Facts are only a way to save reads: one that is absent or belongs to another user or printer is
// replaced by a database read. Errors met before the routing are returned as they are; those of
// the routing go through `failed`.
platform::Result<void> PrintDispatcher::PrintKnowing(const platform::Context& callerCtx, const std::string& payload,
                                                std::int64_t reportType, const std::string& locale,
                                                const platform::ObjectId& printerId,
                                                const Seams::PrintFacts& known) {
  const platform::ObjectId userId = usercontext::GetUserId(callerCtx);
  // The caller's values (trace, error-report texts) stay; its deadline and cancellation do not. The
  // deadline needs no release: nothing waits on it.
  auto [printCtx, unused] = callerCtx.Detached().WithTimeout(deadline);
  // The calls below take the span's context, which builds on printCtx, so they are traced under
  // this span and share its deadline.
  auto span = platform::tracing::StartSpan(printCtx, "Print", "PrintRequest");
  const platform::Context& ctx = span.Ctx();

  // What the caller read belongs to the set it read it from: without that set's name nothing of it is used.
  std::string database;
  if (known.database != nullptr) {
    database = *known.database;
  } else {
    auto config = db->GetDatabaseConfig(ctx);
    if (!config) return platform::Fail(config.error());
    database = std::move(config->CurrentlyUsedDatabase);
  }
  // Every later use of a fact asks for this first, so that data from one database is never printed
  // with data from another.
  const bool fromCaller = known.database != nullptr;

  std::string employeeText;
  // Delivery-order tickets are printed by background work that acts for no employee.
  if (reportType != DataStructures::WoltPrintOrder) {
    // The id must match as well, or the print could carry the name of somebody other than the
    // acting user.
    const bool held = fromCaller && known.employee != nullptr && known.employee->Id == userId;
    auto employee = held ? platform::Result<DataStructures::Employee>(*known.employee)
                         : db->GetEmployeeById(ctx, database, userId);
    if (!employee) return platform::Fail(employee.error());
    // Staff who see every bill print without their name.
    if (!DataStructures::HoldsPermission(employee->EmployeePermissionGroup, DataStructures::PermissionViewAllBills)) {
      employeeText = employee->Name;
    }
  }

  // There is no id to compare here: the register is looked up by database alone, so a matching
  // database is enough.
  auto cashRegister = fromCaller && known.cashRegister != nullptr
                          ? platform::Result<DataStructures::CashRegisterWithBusinessUnit>(*known.cashRegister)
                          : db->GetCashRegister(ctx, database);
  if (!cashRegister) return platform::Fail(cashRegister.error());

  // A fact about a different printer is passed over; using it would send the job to the wrong
  // device.
  auto printer = fromCaller && known.printer != nullptr && known.printer->Id == printerId
                     ? platform::Result<DataStructures::PrinterConfig>(*known.printer)
                     : db->GetPrinterConfigById(ctx, database, printerId);
  if (!printer) return platform::Fail(printer.error());

  // Comes after the printer is known, since its maximum logo size selects the image, and before
  // any sending, so a receipt that does not decode fails with nothing printed.
  auto image = printLogo(*db, ctx, database, *printer, reportType, payload);
  if (!image) return platform::Fail(image.error());

  PrintService::PrintRequest envelope;
  *envelope.mutable_printer_config() = printerBlock(*printer, cashRegister->BusinessUnit, std::move(*image));
  *envelope.mutable_business_unit() = venueBlock(*cashRegister);
  // Translated for the envelope only. The relay job further down carries reportType itself, and
  // translating it there too would shift types such as the inventory sheet, 17 here and 19 on the
  // wire.
  envelope.set_report_type(PrintRequestReportType::FromLocal(reportType));
  envelope.set_data(payload);
  envelope.set_locale(locale);
  envelope.set_employee(employeeText);

  // A failed route is reported here, where it arose, and answered with the print failure the front ends
  // know; one the stop caused (a wait on the cloud that it ended) is neither reported here nor, through
  // the answer's mark, above.
  auto failed = [&ctx](const platform::Error& err) {
    CustomSentry::CaptureError(ctx, err);
    return platform::Fail(Seams::PrintFailure(ctx, err, InternalErrors::ErrPrintingFailed));
  };
  // A printer with a zero register id is tied to no register and counts as this one's.
  const bool printerOfThisRegister = printer->CashRegister == cashRegister->Id || printer->CashRegister.IsZero();
  // With a non-zero interface type the printer's register decides; with type 0 it is the
  // register's LocalNetwork setting. So a type 1 printer of another register goes to the relay
  // even if LocalNetwork is set, and a type 0 printer goes direct only if it is set.
  const bool local =
      envelope.printer_config().interfacetype() != 0 ? printerOfThisRegister : cashRegister->LocalNetwork;
  if (local) {
    platform::log::Out("Printing on local network");
    // The direct route ends here either way: a failure is answered as one and is not tried again
    // through the relay.
    if (auto printed = grpcPrintService->Print(ctx, envelope); !printed) return failed(printed.error());
    platform::log::Out("fmt done");
    return {};
  }

  // Only a relayed job needs an id, so none is made for direct prints; failing to make one counts
  // as a print failure like any other.
  auto uuid = platform::NewUUID();
  if (!uuid) return failed(uuid.error());
  // Fields are filled by position, so their order must follow the struct. The payload is copied
  // into the job as bytes.
  DataStructures::PrintRequest job{printer->Id, reportType, std::move(*uuid), platform::Bytes(payload)};
  if (auto sent = relay->SendPrintRequest(ctx, job); !sent) return failed(sent.error());
  return {};
}

}  // namespace PrintRequest
