// The order-number slip: the small printout of a bill's order number for a guest called by number. It is
// a side effect of ordering and paying, so nothing here fails its caller: store and encoding failures are
// reported, a printing failure is the dispatcher's to report.
#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using platform::Context;

// The register of the catalogue set in use; failures are reported and answer nothing.
std::optional<DataStructures::CashRegisterWithBusinessUnit> slipRegister(DB::Schema& schema, DB::Configuration& configuration, const Context& ctx) {
  // The configuration names the catalogue set in use, and the register is then read from that set,
  // so the order of the two reads is fixed.
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) {
    CustomSentry::CaptureError(ctx, config.error());
    return std::nullopt;
  }
  auto cashRegister = configuration.GetCashRegister(ctx, config->CurrentlyUsedDatabase);
  if (!cashRegister) {
    CustomSentry::CaptureError(ctx, cashRegister.error());
    return std::nullopt;
  }
  return std::move(*cashRegister);
}

}  // namespace

// Prints whether or not numbering is enabled: it asks just for a number and a printer. Callers
// that must respect the settings go through printOrderNumberSlipIfConfigured.
void Tabs::PrintOrderNumberSlip(const Context& outer, const std::string& orderNumber) {
  auto span = platform::tracing::StartSpan(outer, "PrintOrderNumberSlip", kSpanType);
  const Context& ctx = span.Ctx();
  if (orderNumber.empty()) return;
  auto cashRegister = slipRegister(schema, configuration, ctx);
  // A zero id means the register has no printer for the slip, which is a normal setup and not
  // reported.
  if (!cashRegister || cashRegister->PrinterId.IsZero()) return;
  PrintService::OrderNumberSlip slip;
  slip.set_date(clock.now().Unix());
  slip.set_order_number(orderNumber);
  auto payload = PrinterService_gRPC::Encode(slip);
  if (!payload) {
    CustomSentry::CaptureError(ctx, payload.error());
    return;
  }
  (void)printer.Print(ctx, *payload, DataStructures::OrderNumberSlipPrintout, usercontext::GetLocaleCode(ctx),
                            cashRegister->PrinterId);
}

// Applies the business unit's numbering settings and then hands over to PrintOrderNumberSlip,
// which reads the register again for its printer.
void Tabs::printOrderNumberSlipIfConfigured(const Context& ctx, const std::string& orderNumber,
                                                  std::int64_t occasion) {
  // Checked before the register is read, so a bill without a number costs no store access and
  // reports no errors.
  if (orderNumber.empty()) return;
  auto cashRegister = slipRegister(schema, configuration, ctx);
  if (!cashRegister) return;
  const auto& numbering = cashRegister->BusinessUnit.OrderNumberingConfig;
  if (!numbering.Enabled) return;
  // Each occasion has its own switch, and both depend on Enabled above. An occasion other than
  // these two prints nothing.
  const bool wanted = occasion == kPrintOnOrder     ? numbering.PrintOnOrder
                      : occasion == kPrintOnPayment ? numbering.PrintOnPayment
                                                    : false;
  if (wanted) PrintOrderNumberSlip(ctx, orderNumber);
}

// For callers that hold just the bill's id; the overload below decides whether a slip is due. A
// bill that cannot be read is reported and gets no slip.
void Tabs::PrintOrderNumberSlipForPaidBill(const Context& outer, const std::string& issuedBillUuid) {
  auto span = platform::tracing::StartSpan(outer, "PrintOrderNumberSlipForPaidBill", kSpanType);
  const Context& ctx = span.Ctx();
  auto bill = issuedBills.GetIssuedBillById(ctx, issuedBillUuid);
  if (!bill) {
    CustomSentry::CaptureError(ctx, bill.error());
    return;
  }
  PrintOrderNumberSlipForPaidBill(ctx, *bill);
}

void Tabs::PrintOrderNumberSlipForPaidBill(const Context& ctx, const DataStructures::IssuedBill& bill) {
  // A reversal takes back an earlier bill, so no guest is waiting to be called for it.
  if (bill.ReversalBill) return;
  printOrderNumberSlipIfConfigured(ctx, bill.OrderNumber, kPrintOnPayment);
}

}  // namespace Logic
