// Kitchen and bar tickets: the order ticket of a bill's new (or, on a reprint, all) lines and the change
// ticket of its reductions and removals, one ticket per printer the lines' products name. Both share the
// option texts, the per-printer filters and the conversion to the printer service's message.
#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/context/background.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/Logic/tabs/tickets.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::CourseMenuPrintout;
using DataStructures::OrderBill;
using DataStructures::PrintedOrderProduct;
using platform::Context;
using platform::Fail;
using platform::Result;

constexpr std::string_view kConversionSpanType = "DataConversionPrinterService";
// A ticket for a printer reached over the network goes out on its own; it gets this long.
constexpr auto kBackgroundPrintDeadline = std::chrono::seconds(60);

// Used for comparing names, not for printing. It works byte by byte, so letters that take several
// bytes in UTF-8 are not folded as letters. The cast to unsigned char is needed because
// std::tolower is undefined for negative values.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A line's Price is taken as the amount for the whole line, so the quantity is not multiplied in
// here.
std::int64_t sumOfPrices(const platform::List<PrintedOrderProduct>& lines) {
  std::int64_t total = 0;
  for (const auto& line : lines) total += line.Price;
  return total;
}

}  // namespace

// Turns chosen and additional options into one sorted list of ticket texts. Since the order does
// not depend on how the options were entered, PrintChangesOnPrintedItems can compare the texts to
// recognise equal lines.
platform::List<std::string> Tabs::orderOptionTexts(
    const Context& ctx, const platform::List<DataStructures::DeletedProductOrderOption>& options,
    const platform::List<DataStructures::AdditionalOrderOption>& additional) {
  // One option with a quantity above 1 gives every option of the line a count: quantities 2 and 1
  // print as "2x Cheese" and "1x Onion", while two options of quantity 1 print as plain names.
  bool counted = false;
  for (const auto& o : options) counted = counted || o.Quantity > 1;
  for (const auto& o : additional) counted = counted || o.Quantity > 1;
  const std::string without = localization.GetLocale(usercontext::GetLocaleCode(ctx), "orders.without");
  std::vector<DataStructures::OrderOption> built;
  auto add = [&](std::int64_t quantity, const std::string& name) {
    std::string text;
    if (counted) {
      // A negative quantity prints as the localized word for "without" followed by the positive
      // count, so the minus sign never reaches the ticket.
      text = quantity < 0 ? without + " " + std::to_string(-quantity) + "x " + name
                          : std::to_string(quantity) + "x " + name;
    } else {
      text = quantity < 0 ? without + " " + name : name;
    }
    built.push_back({std::move(text), quantity, name});
  };
  for (const auto& o : options) add(o.Quantity, o.Name);
  for (const auto& o : additional) add(o.Quantity, o.Name);
  // Left-out options come first, then the names alphabetically without regard to case. The sort
  // uses the bare name, as the printed text may start with a count or the "without" word.
  std::stable_sort(built.begin(), built.end(), [](const auto& a, const auto& b) {
    const bool aLeftOut = a.Quantity < 0;
    const bool bLeftOut = b.Quantity < 0;
    if (aLeftOut != bLeftOut) return aLeftOut;
    return lowered(a.Name) < lowered(b.Name);
  });
  auto texts = platform::List<std::string>::Empty();
  for (auto& o : built) texts.push_back(std::move(o.PrintedString));
  return texts;
}

// Expects a ticket with its lines, courses and total filled in, and adds what depends on the bill,
// the table and the printer. A printer whose filters exclude this register or room gets nothing,
// and that counts as success. Failed lookups and a failed encoding are returned to the caller;
// printing failures are not.
Result<void> Tabs::sendTicket(const Context& ctx, const std::string& database, const OrderBill& bill,
                                    const platform::ObjectId& printerId, PrintedOrder ticket,
                                    const DataStructures::Employee& employee, std::int64_t reportType) {
  auto printerConfig = configuration.GetPrinterConfigById(ctx, database, printerId);
  if (!printerConfig) return Fail(printerConfig.error());
  // A bill without a table has no open table to read; its ticket names no table and no room.
  DataStructures::OpenTable table;
  if (!bill.TableId.IsZero()) {
    auto open = openBills.GetOpenTableById(ctx, bill.TableId);
    if (!open) return Fail(open.error());
    table = std::move(*open);
  }
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());
  const auto& registers = printerConfig->AllowedCashRegisters;
  // An empty list places no limit on the registers.
  if (!registers.empty() && std::find(registers.begin(), registers.end(), cashRegister->Id) == registers.end()) {
    return {};
  }
  const auto& premises = printerConfig->AllowedWorkPremises;
  // The room filter works when it is switched on and also names at least one room. A bill without
  // a table is compared by the default RoomId of the empty table above.
  if (printerConfig->SelectWorkPremises && !premises.empty() &&
      std::find(premises.begin(), premises.end(), table.RoomId) == premises.end()) {
    return {};
  }
  ticket.OrderId = bill.UUId;
  ticket.Date = clock.now();
  // Both names are needed, giving for example "Terrace, 12"; with one missing the ticket's table
  // name is left as it was.
  if (!table.RoomName.empty() && !table.TableName.empty()) ticket.TableName = table.RoomName + ", " + table.TableName;
  ticket.PrintedOrderConfig = printerConfig->PrintedOrderConfig;
  ticket.Employee = employee.PrintName;
  if (bill.BillNote) ticket.NameOfOrder = bill.BillNote->Title;
  ticket.CashRegisterOrigin = cashRegister->Id;
  ticket.WorkPremiseOrigin = table.RoomId;
  ticket.OrderNumber = bill.OrderNumber;
  auto payload = PrinterService_gRPC::Encode(ConvertPrintedOrder(ctx, ticket));
  if (!payload) {
    CustomSentry::CaptureError(ctx, payload.error());
    return Fail(payload.error());
  }
  // Read here and captured by value, like the payload and the printer id, because the background
  // task can run after this call has returned. The dispatcher is captured by reference and must
  // therefore outlive the task.
  const std::string language = usercontext::GetLocaleCode(ctx);
  // What the dispatcher answers is its own business: it reports its failures itself.
  // Refused (reported), the ticket goes out before the call returns, as a ticket for interface 0 does.
  if (printerConfig->InterfaceType == 0 ||
      !platform::RunInBackground(ctx, "print ticket", kBackgroundPrintDeadline,
                                 [&dispatcher = printer, payload = *payload, reportType, language,
                                  printerId](const Context& task) {
                                   (void)dispatcher.Print(task, payload, reportType, language, printerId);
                                 })) {
    (void)printer.Print(ctx, *payload, reportType, language, printerId);
  }
  // Success means the ticket was handed over, not that it came out of the printer.
  return {};
}

// The employee is whoever the context names as user, looked up in the catalogue set given, so the
// choice of set is the caller's.
Result<DataStructures::Employee> Tabs::actingEmployeeIn(const Context& ctx, const std::string& database) {
  return configuration.GetEmployeeById(ctx, database, usercontext::GetUserId(ctx));
}

// Gathers the lines to print in a common form, spreads them over the printers of their products
// and sends a ticket to each. With printFirstTime, lines already printed are left out; without it
// all current lines go out again. The bill is neither marked as printed nor stored here.
Result<void> Tabs::PrintMidOrderOnPrinter(const Context& outer, const std::string& database,
                                                const OrderBill& orderBill, bool printFirstTime) {
  auto span = platform::tracing::StartSpan(outer, "PrintMidOrderOnPrinter", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  // The employee comes from the set currently in use, whereas products, courses and printers are
  // read from the database passed in.
  auto employee = actingEmployeeIn(ctx, config->CurrentlyUsedDatabase);
  if (!employee) return Fail(employee.error());

  std::vector<DataStructures::ProductToBePrinted> lines;
  for (const auto& record : orderBill.DeletedOrderProducts) {
    // Records with a positive quantity are printed here as ordinary lines; the negative ones
    // belong to PrintChangesOnPrintedItems.
    if (record.Quantity <= 0) continue;
    lines.push_back({record.ProductId, record.Name, record.Quantity, record.Price, record.Notes,
                     record.AdditionalOrderOptions, record.OrderOptions, record.CourseMenu, false});
  }
  for (const auto& line : orderBill.Products) {
    if (printFirstTime && line.Printed) continue;
    // Converted to the option type of the deleted records, so that lines from both sources share
    // orderOptionTexts.
    auto options = platform::List<DataStructures::DeletedProductOrderOption>::Empty();
    for (const auto& o : line.SelectedOptions) options.push_back({o.ProductId, o.Name, o.Quantity, o.Price});
    lines.push_back({line.Product.Id, line.Product.Name, line.Quantity, line.TotalPrice, line.Notes,
                     line.AdditionalOrderOptions, std::move(options), line.CourseMenu, line.Printed});
  }

  std::map<platform::ObjectId, PrintedOrderProductsWithCourseMenu> groups;
  for (const auto& line : lines) {
    PrintedOrderProduct ticketLine{line.Name,  line.Quantity, line.Price,
                                   orderOptionTexts(ctx, line.OrderOptions, line.AdditionalOrderOptions),
                                   line.Notes, line.CourseMenu};
    auto product = catalogue.GetProductById(ctx, database, line.ProductId);
    if (!product) return Fail(product.error());
    // A line is copied to each printer its product names. A product with no printers appears on no
    // ticket.
    for (const auto& printerId : product->PrinterIds) {
      auto& group = groups[printerId];
      auto courses = configuration.GetCourseMenuConfiguration(ctx, database);
      if (!courses) return Fail(courses.error());
      // With courses switched off in the configuration, a line goes among the plain products even
      // if it carries a course.
      if (line.CourseMenu && courses->Enabled) {
        // The first line of a course sets the section's heading; later lines of the same course
        // are just added to it.
        auto [section, fresh] = group.CourseMenus.try_emplace(line.CourseMenu->Id);
        if (fresh) {
          section->second.CourseMenu = line.CourseMenu->Name;
          section->second.CourseMenuShort = line.CourseMenu->ShortLabel;
          section->second.CourseMenuIndex = line.CourseMenu->Index;
        }
        section->second.Products.push_back(ticketLine);
      } else {
        group.Products.push_back(ticketLine);
      }
    }
  }

  // Tells each ticket that other printers are involved too. It is decided before sendTicket
  // applies the printers' filters, so a printer that is then skipped still counts.
  const bool moreToOrder = groups.size() > 1;
  for (auto& [printerId, group] : groups) {
    PrintedOrder ticket;
    ticket.MoreToOrder = moreToOrder;
    // The total must be summed before the products are moved into the ticket, since the moved-from
    // list can no longer be relied on. The same holds for each course section below.
    ticket.TotalPrice = sumOfPrices(group.Products);
    ticket.Products = std::move(group.Products);
    ticket.CourseMenu = platform::List<CourseMenuPrintout>::Empty();
    for (auto& [id, section] : group.CourseMenus) {
      ticket.TotalPrice += sumOfPrices(section.Products);
      ticket.CourseMenu.push_back(std::move(section));
    }
    // The map yields the sections by course id, so the serving order has to be restored from the
    // index.
    std::stable_sort(ticket.CourseMenu.begin(), ticket.CourseMenu.end(),
                     [](const auto& a, const auto& b) { return a.CourseMenuIndex < b.CourseMenuIndex; });
    auto sent = sendTicket(ctx, database, orderBill, printerId, std::move(ticket), *employee,
                           DataStructures::PrintedOrderConst);
    // A failure stops the remaining printers, but tickets already handed over are not called back.
    if (!sent) return Fail(sent.error());
  }
  return {};
}

// Prints the reductions and removals recorded on the bill, then empties the records and stores the
// bill. The bill is taken by value, so callers must carry on with the returned one, in which the
// records are gone.
Result<OrderBill> Tabs::PrintChangesOnPrintedItems(const Context& outer, const std::string& database,
                                                         OrderBill orderBill) {
  auto span = platform::tracing::StartSpan(outer, "PrintChangesOnPrintedItems", kSpanType);
  const Context& ctx = span.Ctx();
  auto employee = actingEmployeeIn(ctx, database);
  if (!employee) return Fail(employee.error());
  auto packagingTypes = GetReturnablePackagingTypes(ctx);
  // A business unit that never set up packaging has no packaging types; that is no reason to keep the
  // kitchen from hearing of a cancellation.
  if (!packagingTypes && packagingTypes.error().Is(InternalErrors::ErrNotFound)) {
    packagingTypes = platform::List<DataStructures::ReturnablePackagingType>::Empty();
  }
  // Any other failure stops the call before a ticket is sent or the bill is changed.
  if (!packagingTypes) return Fail(packagingTypes.error());

  std::map<platform::ObjectId, platform::List<PrintedOrderProduct>> perPrinter;
  for (const auto& record : orderBill.DeletedOrderProducts) {
    // A negative quantity is a reduction or removal; the remaining records are no concern of the
    // change ticket.
    if (record.Quantity >= 0) continue;
    // Quantities here are in hundredths, so a record of -200 at a price of 350 gives 350 * -2 =
    // -700.
    PrintedOrderProduct line{record.Name, record.Quantity, record.Price * (record.Quantity / 100),
                             orderOptionTexts(ctx, record.OrderOptions, record.AdditionalOrderOptions), record.Notes,
                             record.CourseMenu};
    auto product = catalogue.GetProductById(ctx, database, record.ProductId);
    if (!product) return Fail(product.error());
    auto packaging = GetReturnablePackagingConfiguration(ctx);
    if (!packaging) return Fail(packaging.error());
    const auto& options = product->AdditionalProductOptions;
    // The deposit counts when both the product and the general configuration have returnable
    // packaging enabled.
    if (options && options->ReturnablePackagingEnabled && packaging->ReturnablePackagingEnabled) {
      for (const auto& type : *packagingTypes) {
        if (type.Id != options->ReturnablePackagingId) continue;
        // The deposit follows the sign of the quantity: a type priced 20 with a quantity of -200
        // adds -40, taking a line of -700 to -740. If no type has the product's packaging id, the
        // price stays as it is.
        line.Price += type.Price * record.Quantity / 100;
        break;
      }
    }
    for (const auto& printerId : product->PrinterIds) perPrinter[printerId].push_back(line);
  }

  for (auto& [printerId, lines] : perPrinter) {
    PrintedOrder ticket;
    // Summed first, because the loop below moves the lines out. It covers plain and course lines
    // alike, so merging them later does not alter the total.
    ticket.TotalPrice = sumOfPrices(lines);
    ticket.Products = platform::List<PrintedOrderProduct>::Empty();
    // Course sections merge equal lines (same text, same options); plain lines stay as they came.
    std::map<platform::ObjectId, CourseMenuPrintout> sections;
    // For each course, maps a line's key to its position in the section. Positions stay valid when
    // the list of products grows, which pointers or references might not.
    std::map<platform::ObjectId, std::map<std::string, std::size_t>> merged;
    for (auto& line : lines) {
      if (!line.CourseMenu) {
        ticket.Products.push_back(std::move(line));
        continue;
      }
      const auto id = line.CourseMenu->Id;
      auto [section, fresh] = sections.try_emplace(id);
      if (fresh) {
        section->second.CourseMenu = line.CourseMenu->Name;
        section->second.CourseMenuShort = line.CourseMenu->ShortLabel;
        section->second.CourseMenuIndex = line.CourseMenu->Index;
      }
      // The separator keeps the product name apart from the options, as in Burger, the separator,
      // then [without onion]. The options arrive sorted, so the order in which they were chosen
      // does not prevent a match.
      std::string key = line.Product + "\x1f[";
      for (std::size_t i = 0; i < line.Options.size(); ++i) key += (i ? " " : "") + line.Options[i];
      key += "]";
      auto& index = merged[id];
      if (auto found = index.find(key); found != index.end()) {
        // Two lines of -100 with the same key become one of -200.
        section->second.Products[found->second].Quantity += line.Quantity;
      } else {
        // The size before the push is the position the line is about to take, so the index entry
        // must be made first. The key is complete by now, which allows the line to be moved.
        index.emplace(std::move(key), section->second.Products.size());
        section->second.Products.push_back(std::move(line));
      }
    }
    ticket.CourseMenu = platform::List<CourseMenuPrintout>::Empty();
    for (auto& [id, section] : sections) ticket.CourseMenu.push_back(std::move(section));
    // Sections without a name go last; the others, and nameless ones among themselves, follow
    // their index.
    std::stable_sort(ticket.CourseMenu.begin(), ticket.CourseMenu.end(), [](const auto& a, const auto& b) {
      if (a.CourseMenu.empty() != b.CourseMenu.empty()) return b.CourseMenu.empty();
      return a.CourseMenuIndex < b.CourseMenuIndex;
    });
    auto sent = sendTicket(ctx, database, orderBill, printerId, std::move(ticket), *employee,
                           DataStructures::PrintChangedProducts);
    if (!sent) return Fail(sent.error());
  }
  // Reached once every ticket was accepted by sendTicket; an earlier failure leaves the records on
  // the stored bill. The whole list is emptied, including the positive records that
  // PrintMidOrderOnPrinter reads, so that method needs the bill as it was before this step.
  orderBill.DeletedOrderProducts = platform::List<DataStructures::DeletedOrderProduct>::Empty();
  if (auto stored = openBills.UpdateBill(ctx, orderBill); !stored) return Fail(stored.error());
  return orderBill;
}

PrintService::PrintedOrderProduct Tabs::ConvertPrintedOrderProduct(const Context& ctx,
                                                                         const PrintedOrderProduct& line) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPrintedOrderProduct", kConversionSpanType);
  PrintService::PrintedOrderProduct out;
  out.set_product(line.Product);
  out.set_quantity(line.Quantity);
  for (const auto& option : line.Options) out.add_options(option);
  out.set_notes(line.Notes);
  // Rounding is left to the conversion, so ticket totals are summed from the unrounded line
  // prices.
  out.set_price(NumberRounding::Round(line.Price));
  return out;
}

// Copies the finished ticket into the message without sorting or filtering anything, so the order
// of lines and sections must be settled beforehand. The line conversions receive this span's
// context and are traced beneath it.
PrintService::PrintedOrder Tabs::ConvertPrintedOrder(const Context& ctx, const PrintedOrder& ticket) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertPrintedOrder", kConversionSpanType);
  PrintService::PrintedOrder out;
  out.set_order_id(ticket.OrderId);
  out.set_date(ticket.Date.Unix());
  for (const auto& line : ticket.Products) *out.add_products() = ConvertPrintedOrderProduct(span.Ctx(), line);
  out.set_table_name(ticket.TableName);
  out.set_more_to_order(ticket.MoreToOrder);
  const auto& c = ticket.PrintedOrderConfig;
  // The message owns this nested object and the pointer merely fills it in place.
  auto* config = out.mutable_printed_order_config();
  config->set_company_info(c.CompanyInfo);
  config->set_timestamp(c.Timestamp);
  config->set_employee(c.Employee);
  config->set_table(c.Table);
  config->set_price_per_item(c.PricePerItem);
  config->set_total_price(c.TotalPrice);
  config->set_type_of_order_enabled(c.TypeOfOrderEnabled);
  config->set_type_of_order(c.TypeOfOrder);
  config->set_bigger_font_for_printed_order(c.BiggerFontForPrintedOrder);
  config->set_seperate_item(c.SeperateItem);
  config->set_beep_sound(c.BeepSound);
  config->set_beep_number(c.BeepNumber);
  config->set_printer_type(c.PrinterType);
  config->set_pin(c.Pin);
  config->set_beep_duration(c.BeepDuration);
  out.set_total_price(NumberRounding::Round(ticket.TotalPrice));
  out.set_employee(ticket.Employee);
  out.set_name_of_order(ticket.NameOfOrder);
  // The course index is not passed on; the printer service learns the order of courses from their
  // sequence alone.
  for (const auto& section : ticket.CourseMenu) {
    auto* printed = out.add_course_menu();
    printed->set_course_menu(section.CourseMenu);
    printed->set_course_menu_short(section.CourseMenuShort);
    for (const auto& line : section.Products) {
      *printed->add_printed_order_product() = ConvertPrintedOrderProduct(span.Ctx(), line);
    }
  }
  // Ids travel as hexadecimal text. For a bill without a table the room is the default id, not a
  // missing value.
  out.set_cash_register_origin(ticket.CashRegisterOrigin.Hex());
  out.set_work_premise_origin(ticket.WorkPremiseOrigin.Hex());
  out.set_order_number(ticket.OrderNumber);
  return out;
}

}  // namespace Logic
