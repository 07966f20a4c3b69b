// The delivery-order ticket: a Wolt order printed either per printer of its lines' products or whole on
// this register's printer, as the Wolt configuration's printing location says.
#include <map>
#include <string>
#include <utility>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/context/background.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/scheduler_runs.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/delivery/delivery.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::PrintedOrderProduct;
using platform::Context;
using platform::Fail;
using platform::Result;

constexpr std::string_view kConversionSpanType = "DataConversionPrinterService";
// The two printing locations the ticket code knows. Other values in the configuration end in
// ErrNoneExistentPrintingLocation.
constexpr std::string_view kGlobalLocation = "global_configuration";
constexpr std::string_view kRegisterLocation = "cash_register_accepting_order";
// A ticket for a printer reached over the network goes out on its own; it gets this long.
constexpr auto kBackgroundPrintDeadline = std::chrono::seconds(60);

// Quantities are kept in hundredths and the division drops the rest: 300 gives "3x" and 250 gives
// "2x".
std::string counted(std::int64_t quantity, const std::string& name) {
  return std::to_string(quantity / 100) + "x " + name;
}

}  // namespace

// Works in two passes: first it turns the order's lines into ticket lines and sorts them by
// printer or into one list, then it looks up the printers and sends one ticket for each. An
// unknown product or location therefore fails before anything is printed. With printFirstTime only
// lines not yet marked as printed are taken; the marks are read here but not set.
Result<void> Delivery::PrintWoltOrderOnPrinter(const Context& outer, const std::string& database,
                                                 const DataStructures::WoltOrderBill& orderBill, bool printFirstTime) {
  auto span = platform::tracing::StartSpan(outer, "PrintWoltOrderOnPrinter", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = configuration.GetWoltConfiguration(ctx, database);
  if (!config) return Fail(config.error());
  // The cloud link prints confirmed pre-orders on its own, with no employee behind the request.
  std::string employeeName;
  // A zero id means no user and leaves the name empty. A user id that cannot be looked up fails
  // the whole print.
  if (const auto employeeId = usercontext::GetUserId(ctx); !employeeId.IsZero()) {
    auto employee = configuration.GetEmployeeById(ctx, database, employeeId);
    if (!employee) return Fail(employee.error());
    employeeName = employee->PrintName;
  }
  const std::string& location = config->PrintingLocationConfiguration;
  const std::string without = localization.GetLocale(usercontext::GetLocaleCode(ctx), "orders.without");

  // Keyed by printer id, so the tickets go out in id order. A product with two printers lands in
  // both groups, and one with no printers in neither.
  std::map<platform::ObjectId, platform::List<PrintedOrderProduct>> groups;
  auto single = platform::List<PrintedOrderProduct>::Empty();
  for (const auto& line : orderBill.Products) {
    if (printFirstTime && line.Printed) continue;
    auto options = platform::List<std::string>::Empty();
    for (const auto& option : line.SelectedOptions) {
      // A negative quantity means the option is left out: the line shows the localized "without"
      // and the name, with no number.
      if (option.Quantity < 0) {
        options.push_back(without + " " + option.Name);
      } else if (option.Quantity > 1) {
        options.push_back(counted(option.Quantity, option.Name));
      } else {
        options.push_back(option.Name);
      }
    }
    // Additional options follow the selected ones and always show their count, so 100 prints as
    // "1x".
    for (const auto& option : line.AdditionalOrderOptions) options.push_back(counted(option.Quantity, option.Name));
    PrintedOrderProduct ticketLine{line.Product.Name, line.Quantity, line.TotalPrice, std::move(options), line.Notes,
                                   std::nullopt};
    // The catalogue supplies only the printers; name, price and notes come from the order. The
    // lookup runs for both locations, so an unknown product also stops a register ticket.
    auto product = catalogue.GetProductById(ctx, database, line.Product.Id);
    if (!product) return Fail(product.error());
    if (location == kGlobalLocation) {
      // Copied, because several printers may need the same line. The register branch uses it once
      // and can move it.
      for (const auto& printerId : product->PrinterIds) groups[printerId].push_back(ticketLine);
    } else if (location == kRegisterLocation) {
      single.push_back(std::move(ticketLine));
    } else {
      return Fail(InternalErrors::ErrNoneExistentPrintingLocation);
    }
  }
  // Tells each ticket that other printers have a part of this order. It stays false for the
  // register, where groups is empty.
  const bool moreToOrder = groups.size() > 1;

  const auto& platformOrder = orderBill.WoltMetadataOrderBill;
  auto ticketOf = [&](platform::List<PrintedOrderProduct> lines, const DataStructures::PrintedOrderConfig& layout) {
    WoltPrintedOrder ticket;
    ticket.OrderId = orderBill.Uuid;
    ticket.Date = clock.now();
    // Has to run before the lines are moved away below, or the total would be zero. It covers this
    // ticket's lines only, so a line printed on two printers counts in both totals.
    for (const auto& line : lines) ticket.TotalPrice += line.Price;
    ticket.Products = std::move(lines);
    ticket.MoreToOrder = moreToOrder;
    ticket.PrintedOrderConfig = layout;
    ticket.ConsumerName = platformOrder.ConsumerName;
    ticket.PickupTime = platformOrder.PickupEta;
    ticket.Employee = employeeName;
    ticket.OrderNumber = platformOrder.OrderNumber;
    ticket.DeliveryType = platformOrder.Delivery.Type;
    ticket.Note = platformOrder.ConsumerComment.value_or("");
    return ticket;
  };
  // A string of its own, which the background task copies, since that task can run on after this
  // call has returned.
  const std::string language = usercontext::GetLocaleCode(ctx);
  // Uses the dispatcher member printer; the printer variables in the branches below are
  // configurations and reach it as target.
  auto send = [&](const WoltPrintedOrder& ticket, const DataStructures::PrinterConfig& target) -> Result<void> {
    auto payload = PrinterService_gRPC::Encode(ConvertWoltPrintedOrder(ctx, ticket));
    if (!payload) {
      CustomSentry::CaptureError(ctx, payload.error());
      return Fail(payload.error());
    }
    // What the dispatcher answers is its own business: it reports its failures itself. A ticket that
    // goes out on its own holds the scheduler's bookkeeping, so that the dispatcher outlives it; once
    // closing has begun it goes out before the call returns instead.
    auto hold = target.InterfaceType == 0 ? SchedulerRuns::Hold() : schedulerRuns.holdScheduler();
    // Refused (reported), the ticket goes out before the call returns, as once closing has begun.
    if (!hold || !platform::RunInBackground(ctx, "print delivery order", kBackgroundPrintDeadline,
                                            [&dispatcher = printer, hold, payload = *payload, language,
                                             printerId = target.Id](const Context& task) {
                                              (void)dispatcher.Print(task, payload, DataStructures::WoltPrintOrder,
                                                                     language, printerId);
                                            })) {
      (void)printer.Print(ctx, *payload, DataStructures::WoltPrintOrder, language, target.Id);
    }
    // Success means that the ticket was encoded and handed over, not that paper came out.
    return {};
  };

  if (location == kGlobalLocation) {
    for (auto& [printerId, lines] : groups) {
      // Looked up one at a time, so a failure here stops the remaining tickets while those already
      // handed over stay so.
      auto printer = configuration.GetPrinterConfigById(ctx, database, printerId);
      if (!printer) return Fail(printer.error());
      // Each ticket takes the layout of its own printer; the register's ticket below takes it from
      // the Wolt configuration. Each group is sent once, so its lines can be moved out.
      if (auto sent = send(ticketOf(std::move(lines), printer->PrintedOrderConfig), *printer); !sent) return sent;
    }
    return {};
  }
  if (location == kRegisterLocation) {
    auto cashRegister = configuration.GetCashRegister(ctx, database);
    if (!cashRegister) return Fail(cashRegister.error());
    auto printer = configuration.GetPrinterConfigById(ctx, database, cashRegister->PrinterId);
    if (!printer) return Fail(printer.error());
    return send(ticketOf(std::move(single), config->PrintedOrderConfig), *printer);
  }
  // Reached with an unknown location when the loop had no line to check, for example with an order
  // without products.
  return Fail(InternalErrors::ErrNoneExistentPrintingLocation);
}

// Copies the ticket into the message the printer service reads, with times as Unix seconds.
// Product lines go through the tabs' converter, so a delivery ticket encodes them as that code
// does.
PrintService::WoltPrintedOrder Delivery::ConvertWoltPrintedOrder(const Context& ctx, const WoltPrintedOrder& ticket) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertWoltPrintedOrder", kConversionSpanType);
  PrintService::WoltPrintedOrder out;
  out.set_order_id(ticket.OrderId);
  out.set_date(ticket.Date.Unix());
  for (const auto& line : ticket.Products) *out.add_products() = tabs.ConvertPrintedOrderProduct(span.Ctx(), line);
  out.set_more_to_order(ticket.MoreToOrder);
  const auto& c = ticket.PrintedOrderConfig;
  auto* config = out.mutable_printed_order_config();
  config->set_company_info(c.CompanyInfo);
  config->set_timestamp(c.Timestamp);
  config->set_employee(c.Employee);
  config->set_table(c.Table);
  config->set_price_per_item(c.PricePerItem);
  config->set_total_price(c.TotalPrice);
  config->set_type_of_order(c.TypeOfOrder);
  config->set_type_of_order_enabled(c.TypeOfOrderEnabled);
  config->set_seperate_item(c.SeperateItem);
  config->set_bigger_font_for_printed_order(c.BiggerFontForPrintedOrder);
  config->set_beep_sound(c.BeepSound);
  config->set_beep_number(c.BeepNumber);
  config->set_printer_type(c.PrinterType);
  config->set_pin(c.Pin);
  config->set_beep_duration(c.BeepDuration);
  config->set_font_size(c.FontSize);
  // Rounded only here, after the lines have been summed, so rounding errors do not add up line by
  // line.
  out.set_total_price(NumberRounding::Round(ticket.TotalPrice));
  out.set_consumer_name(ticket.ConsumerName);
  out.set_pickup_time(ticket.PickupTime.Unix());
  out.set_order_number(ticket.OrderNumber);
  out.set_employee(ticket.Employee);
  out.set_delivery_type(ticket.DeliveryType);
  // The font comes from the layout too, but the message holds it on the ticket itself and not in
  // its layout part.
  out.set_font(c.Font);
  out.set_note(ticket.Note);
  return out;
}

}  // namespace Logic
