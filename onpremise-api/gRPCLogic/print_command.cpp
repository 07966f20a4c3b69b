// The print command: a job that another cash register relayed through the cloud for a printer of this
// installation. The cloud may deliver a job more than once, also on two streams at once; the process-wide
// print-request cache lets one delivery print it and answers the others that it was printed.
#include <chrono>
#include <string>
#include <utility>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/ids/object_id.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/PrintRequestCache/print_request_cache.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"
#include "onpremise-api/services/PrintRequest/PrintRequestReportType/report_type.h"

namespace gRPCLogic {
namespace {

using namespace std::chrono_literals;

constexpr auto kPrintRequestLockTimeout = 3s;

// The report type of a customer receipt in this system's own numbering.
constexpr std::int64_t kLocalReceiptType = 0;

// Street, house number, postal code and city as the relayed job's printout shows them: every separator
// stays, also around empty parts.
std::string printedAddress(const std::string& street, const std::string& houseNumber, const std::string& postalCode,
                           const std::string& city) {
  return street + ", " + houseNumber + ", " + postalCode + " " + city;
}

// Releases the cache entry on every way out of the command, before its answer goes out.
class HeldEntry {
 public:
  explicit HeldEntry(std::shared_ptr<PrintRequestCache::RequestCache> entry) : entry_(std::move(entry)) {}
  ~HeldEntry() { entry_->Unlock(); }
  HeldEntry(const HeldEntry&) = delete;
  HeldEntry& operator=(const HeldEntry&) = delete;
  void Confirm() { entry_->Confirm(); }

 private:
  std::shared_ptr<PrintRequestCache::RequestCache> entry_;
};

}  // namespace

platform::Result<CloudLink::CommandResult> CloudLink::printCommand(const platform::Context& ctx,
                                                                     const std::string& payload) {
  pb::PrintRequest request;
  if (!request.ParseFromString(payload)) {
    auto err = platform::Error::New("Print: the payload is no PrintRequest message");
    CustomSentry::CaptureError(ctx, err);
    return platform::Fail(err);
  }
  auto printerId = platform::ObjectId::FromHex(request.printer_id());
  if (!printerId) {
    CustomSentry::CaptureError(ctx, printerId.error());
    return platform::Fail(printerId.error());
  }

  auto lock = PrintRequestCache::LockPrintRequest(request.uuid(), kPrintRequestLockTimeout);
  if (!lock) return platform::Fail(lock.error());
  if (lock->confirmed) return CommandResult{"\"OK\"", {}, {}};
  HeldEntry entry(std::move(lock->entry));

  auto config = db_->GetDatabaseConfig(ctx);
  if (!config) return platform::Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  auto cashRegister = db_->GetCashRegister(ctx, database);
  if (!cashRegister) return platform::Fail(cashRegister.error());
  auto printer = db_->GetPrinterConfigById(ctx, database, *printerId);
  if (!printer) return platform::Fail(printer.error());

  const auto& unit = cashRegister->BusinessUnit;
  PrintService::BusinessUnit venue;
  venue.set_name(unit.Name);
  venue.set_tax_number(std::to_string(cashRegister->ClientTaxNumber));
  venue.set_address(printedAddress(unit.Street, unit.HouseNumber, unit.PostalCode, unit.City));
  venue.set_business(cashRegister->ClientName);
  venue.set_is_tax_payer(cashRegister->IsTaxPayer);

  // A printer shared by the venue's business units prints a receipt as the unit that issued it, which
  // the relaying register sent along.
  const auto& sender = request.business_unit();
  if (printer->BusinessUnit.IsZero() && request.type() == kLocalReceiptType) {
    auto logoId = platform::ObjectId::FromHex(sender.logo_id());
    if (!logoId) return platform::Fail(logoId.error());
    venue.set_name(sender.name());
    venue.set_address(printedAddress(sender.street(), sender.house_number(), sender.postal_code(), sender.city()));
    printer->PrinterHeader = sender.printer_header();
    printer->PrinterFooter = sender.printer_footer();
    printer->LogoId = *logoId;
  }
  auto& currency = *venue.mutable_currency_config();
  currency.set_full_name(sender.currency_config().full_name());
  currency.set_print_string(sender.currency_config().print_string());
  currency.set_print_string_text(sender.currency_config().print_string_text());
  currency.set_print_text_position(sender.currency_config().print_text_position());

  std::string image;
  if (!printer->LogoId.IsZero()) {
    if (auto logo = db_->GetLogoByIdAndSize(ctx, database, printer->LogoId, printer->MaximumLogoSize)) {
      image = std::move(logo->ImageBase64);
    }
  }

  PrintService::PrintRequest envelope;
  auto& block = *envelope.mutable_printer_config();
  block.set_width(static_cast<std::uint32_t>(printer->PaperWidthType));
  block.set_interfacetype(static_cast<std::uint32_t>(printer->InterfaceType));
  block.set_connectioninterface(printer->Interface);
  block.set_printer_footer(printer->PrinterFooter);
  block.set_printer_header(printer->PrinterHeader);
  block.set_print_qr_code_native(printer->PrintQrCodeNative);
  block.set_image_base64(std::move(image));
  block.set_font(static_cast<std::uint32_t>(printer->Font));
  block.set_font_size(static_cast<std::uint32_t>(printer->PrintedOrderConfig.FontSize));
  block.set_line_spacing(printer->LineSpacing);
  *envelope.mutable_business_unit() = std::move(venue);
  envelope.set_report_type(PrintRequestReportType::FromLocal(request.type()));
  envelope.set_data(request.data());

  if (auto printed = gRPCLogicPrinterService::PrinterServiceClient().Print(ctx, envelope); !printed) {
    return platform::Fail(printed.error());
  }
  entry.Confirm();
  return CommandResult{"OK", {}, {}};
}

}  // namespace gRPCLogic
