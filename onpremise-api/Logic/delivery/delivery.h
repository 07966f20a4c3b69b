// Delivery: the delivery-platform orders with their tickets and their issued bills, and returnable
// packaging (returns without a bill, the cloud's packaging reports and the packaging bill).
//
// Locks: none of these holds the sync lock; the background tasks they start work on copies and outlive the
// request. The task that prints an accepted order holds the scheduler's bookkeeping so that it never
// outlives the business logic.
//
// It uses what DeliveryUses lists: the store areas it reads and writes, the cloud link, the print
// dispatcher and the message bundle (tickets), the core's pieces it calls, tabs (tickets), issuing (issued
// bills, fiscal codes, printouts) and reports (the packaging-state printout). Built once by the root after
// them; lives until the process ends.
//
// Thread safety: every operation may be called from any number of threads at once; different orders run
// at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/delivery.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/order_tickets.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/staff.h"

namespace DB {
class Schema;
class Configuration;
class Catalogue;
class OpenBills;
class IssuedBills;
class Payments;
}  // namespace DB
namespace PrintService {
class WoltPrintedOrder;
}
namespace Seams {
class DeliveryCloud;
class Localization;
class PackagingCloud;
class PrintDispatcher;
}  // namespace Seams

namespace Logic {

class BusinessDay;
class CatalogueSet;
class Clock;
class Counters;
struct CreatedIssuedProduct;
class Issuing;
class Journal;
class RegisterSettings;
class Reports;
class SchedulerRuns;
class Staff;
class Tabs;

// What Delivery uses; every reference outlives the area (the root builds the area after them).
struct DeliveryUses {
  DB::Schema& schema;
  DB::Configuration& configuration;
  DB::Catalogue& catalogue;
  DB::OpenBills& openBills;
  DB::IssuedBills& issuedBills;
  DB::Payments& paymentRecords;
  Seams::DeliveryCloud& deliveryCloud;
  Seams::PackagingCloud& packagingCloud;
  Seams::PrintDispatcher& printer;
  Seams::Localization& localization;
  const Clock& clock;
  SchedulerRuns& schedulerRuns;
  CatalogueSet& catalogueSet;
  Staff& staff;
  RegisterSettings& registerSettings;
  Counters& counters;
  BusinessDay& businessDay;
  Journal& journal;
  Tabs& tabs;
  Issuing& issuing;
  Reports& reports;
};

class Delivery : private DeliveryUses {
 public:
  explicit Delivery(const DeliveryUses& uses);

  // ---- Wolt delivery orders (wolt_orders.cpp) and their tickets (wolt_ticket.cpp) ----

  // The stored delivery orders, never the cloud's: one by its Wolt id (ErrNotFound when absent), or all of
  // them in the byte order of their Wolt ids.
  platform::Result<DataStructures::WoltOrderBill> GetWoltOrderBillByWoltId(const platform::Context& ctx,
                                                                           const std::string& woltId);
  platform::Result<platform::List<DataStructures::WoltOrderBill>> GetWoltOrderBills(const platform::Context& ctx);
  // Accepts the stored order `accept.WoltId` in the cloud (with the adjusted pickup time; self delivery:
  // with the total delivery time) and answers the order as it was stored before the call. Then a
  // background task polls the store and prints the order's ticket once the cloud's copy shows
  // "updated_after_accept" (see SetWoltAcceptancePrintPeriods); it never prints when the flag does not
  // come within its deadline, and its outcome never reaches the caller.
  platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrder(const platform::Context& ctx,
                                                                  const DataStructures::WoltAcceptOrder& accept);
  platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrderSelfDelivery(
      const platform::Context& ctx, const DataStructures::WoltAcceptOrder& accept);
  // Rejects the stored order. The reasons "closing-soon", "missing-items", "too-busy" and "other" send the
  // platform's codes "VENUE_CLOSING_SOON", "ITEMS_UNAVAILABLE", "GENERIC" and "GENERIC"; any other reason
  // sends `code` as given. The cloud link chooses the wording the platform sees.
  platform::Result<DataStructures::WoltOrderBill> RejectWoltOrder(const platform::Context& ctx,
                                                                  const std::string& woltId,
                                                                  const std::string& reason,
                                                                  const std::string& code);
  // Confirms the stored pre-order with a preparation time, sent unchanged.
  platform::Result<DataStructures::WoltOrderBill> ConfirmWoltPreorder(const platform::Context& ctx,
                                                                      const std::string& woltId,
                                                                      platform::Duration duration);
  platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsDelivered(const platform::Context& ctx,
                                                                           const std::string& woltId);
  // The cloud's orders since the start of this register's current business day; nothing is stored.
  platform::Result<platform::List<DataStructures::WoltOrderBill>> GetFinishedWoltOrders(const platform::Context& ctx);
  // Prints the ticket of the stored order's lines not printed yet.
  platform::Result<void> PrintWoltOrder(const platform::Context& ctx, const std::string& woltId);
  // The Wolt configuration of the catalogue set in use, its two platform credentials blanked (the store
  // keeps them); ErrNotFound when none is stored.
  platform::Result<DataStructures::WoltConfig> GetWoltConfiguration(const platform::Context& ctx);
  // The platform's menu, and its availability switches, through the cloud.
  platform::Result<DataStructures::WoltMenuFrontend> GetWoltMenu(const platform::Context& ctx);
  platform::Result<void> UpdateWoltMenuItems(const platform::Context& ctx,
                                             const platform::List<DataStructures::WoltMenuChangeItem>& items);
  platform::Result<void> UpdateWoltMenuOptions(const platform::Context& ctx,
                                               const platform::List<DataStructures::WoltMenuChangeOption>& options);
  // The venue as the platform reports it; nothing is stored.
  platform::Result<DataStructures::WoltVenueData> GetWoltVenueData(const platform::Context& ctx);
  // Sets the venue's opening status until a time; on success answers the status and time that were set
  // (the cloud's reply carries nothing the front ends could rely on).
  platform::Result<DataStructures::WoltVenueOpeningStatus> UpdateWoltVenueOpeningStatus(const platform::Context& ctx,
                                                                                        const std::string& status,
                                                                                        platform::Time until);

  // One delivery-order ticket before it becomes the printer service's message.
  struct WoltPrintedOrder {
    std::string OrderId;
    platform::Time Date;
    platform::List<DataStructures::PrintedOrderProduct> Products;
    bool MoreToOrder = false;
    DataStructures::PrintedOrderConfig PrintedOrderConfig;
    std::int64_t TotalPrice = 0;
    std::string ConsumerName;
    platform::Time PickupTime;
    std::string Employee;
    std::string OrderNumber;
    std::string DeliveryType;
    std::string Note;
  };
  // Prints `orderBill` (with `printFirstTime`, only its lines not printed yet) as the Wolt configuration
  // of `database` says: "global_configuration" one ticket per printer of the lines' products (none when
  // no line is left), "cash_register_accepting_order" one ticket with every line on this register's
  // printer (also when empty); any other location fails with ErrNoneExistentPrintingLocation. A ticket
  // for a printer of interface type 0 is printed before the call returns, any other in the background;
  // what the dispatcher answers is not examined. A failed look-up ends the call, tickets handed over
  // before it stay handed over. Nothing is stored.
  platform::Result<void> PrintWoltOrderOnPrinter(const platform::Context& ctx, const std::string& database,
                                                 const DataStructures::WoltOrderBill& orderBill, bool printFirstTime);
  // For tests: how often the acceptance print task reads the stored order, and how long it waits in all
  // (1 s and 30 s). Set before any acceptance.
  void SetWoltAcceptancePrintPeriods(platform::Duration poll, platform::Duration deadline) {
    woltAcceptancePoll = poll;
    woltAcceptanceDeadline = deadline;
  }


 private:
  PrintService::WoltPrintedOrder ConvertWoltPrintedOrder(const platform::Context& ctx, const WoltPrintedOrder& ticket);

  void startWoltAcceptancePrint(const platform::Context& ctx, std::string woltId, std::string database);
  // Both acceptances: the cloud call differs (with the pickup time, or self-delivered with the total time).
  platform::Result<DataStructures::WoltOrderBill> acceptWoltOrder(const platform::Context& ctx,
                                                                  const DataStructures::WoltAcceptOrder& accept,
                                                                  bool selfDelivery);
  platform::Duration woltAcceptancePoll = std::chrono::seconds(1);
  platform::Duration woltAcceptanceDeadline = std::chrono::seconds(30);

 public:
  // ---- issuing delivery-platform orders (wolt_issued_bill.cpp) ----

  // Issues the fiscal bill of the stored order `woltId` for `employeeId` and marks the order ready in the
  // cloud; answers the order as the cloud returned it. The bill is numbered, fiscalised and stored before
  // the cloud is told, then sent (without the push to the other registers) and printed; a failure before
  // the store leaves nothing issued and the order not marked, a failure of the mark leaves the stored bill
  // unsent. An order that already has its bill (found by its uuid as the bill's original_uuid) gets no
  // second one: it is only marked ready, and its bill sent when the cloud does not hold it yet.
  // Refusals: ErrUnmappedProducts for an order that is not valid, ErrCantIssueBill for an employee barred
  // from issuing (code 122); ErrPrintingFailed when only the receipt failed.
  // Thread safety: issues of one order run one at a time (across every root of the process);
  // different orders run at once.
  platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsReady(const platform::Context& ctx,
                                                                       const std::string& woltId,
                                                                       const platform::ObjectId& employeeId);
  platform::Result<DataStructures::WoltOrderBill> CreateWoltIssuedBill(const platform::Context& ctx,
                                                                       const std::string& woltId,
                                                                       const platform::ObjectId& employeeId);
  // The issued lines of an order from catalogue set `database`: equal items joined, each chosen option a
  // line of its own (the same option again adds its quantity), free items and options kept only when
  // their product has ingredients, all priced and taxed; then one fee line per VAT rate (the product
  // `delivery_product_id` of `settings`), less the delivery discounts of its rate. A priced item's or
  // option's product that cannot be read fails the join.
  platform::Result<platform::List<DataStructures::IssuedProduct>> JoinWoltProducts(
      const platform::Context& ctx, const std::string& database, const DataStructures::WoltOrderBill& order,
      const DataStructures::WoltConfig& settings);
  // The catalogue's first VAT group of `rate` (hundredths of a percent); without one, the fallback's id
  // under the rate's decimal text. The tax amount is 0.
  static DataStructures::VATGroupWithTaxAmount resolveWoltVatGroup(
      const platform::List<DataStructures::VATGroup>& groups, std::int64_t rate,
      const DataStructures::VATGroupWithTaxAmount& fallback);
  // The issued line of one order item with its join key; none for an item left off the bill (unmapped
  // and free, or free without ingredients, or free with its product gone).
  platform::Result<std::optional<CreatedIssuedProduct>> woltItemLine(
      const platform::Context& ctx, const std::string& database, const DataStructures::WoltOrderProducts& item,
      const platform::List<DataStructures::VATGroup>& vatGroups);

  // ---- returnable packaging returns and the packaging bill (returnable_packaging.cpp) ----
  //
  // Packaging given back without a bill, the cloud's packaging reports relayed, and the packaging bill: one
  // issued bill for the pieces issued and not returned across the business unit. None holds a lock; the
  // background tasks they start work on copies and outlive the request. Store and cloud failures come back
  // unchanged (the cloud link has reported its own).

  // Records packaging handed back: refused without a payment type (ErrReturnablePackagingNoPaymentType,
  // nothing stored); the items' totals summed into the record's total and its first payment's, a new uuid,
  // the acting employee (without PIN), type "returned_returnable_packaging", now, never marked sent. Once
  // stored, the journal event and the push to the cloud start as tasks, then the deposit receipt prints; a
  // receipt that fails answers ErrPrintingFailed with the return kept.
  platform::Result<void> ReturnReturnablePackaging(const platform::Context& ctx,
                                                   DataStructures::ReturnablePackagingOnBill packaging);
  // The cloud's reports of this register's business unit ...
  platform::Result<platform::List<DataStructures::ReturnablePackagingStatus>> GetReturnablePackagingStatuses(
      const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::ReturnablePackagingStatistics>> GetReturnablePackagingStatistics(
      const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::ReturnablePackagingForBill>> GetReturnablePackagingsForBill(
      const platform::Context& ctx);
  // ... and of the cash register given.
  platform::Result<platform::List<DataStructures::ReturnablePackagingDetails>>
  GetReturnablePackagingDetailsByCashRegisterId(const platform::Context& ctx, const platform::ObjectId& cashRegisterId);
  platform::Result<platform::List<DataStructures::ReturnablePackagingTurnover>>
  GetReturnablePackagingByPaymentTypesTurnover(const platform::Context& ctx, const platform::ObjectId& cashRegisterId);
  // True when nothing is outstanding (the sum of (issued - returned) x price per item is at most 0) or
  // every cash register's packaging status is active (none counts as all).
  platform::Result<bool> CheckifReturnablePackagingBillCanBeIssued(const platform::Context& ctx);
  // Issues the packaging bill: a line per cloud entry with a local type (whole pieces, valued at the local
  // price; net amounts cut to whole cents; a type without a tax group counts 0 %, one at -100 % or below
  // refuses the bill with ErrReturnablePackagingInvalidTaxRate before anything is numbered or stored).
  // A positive total is numbered, fiscalised when the first packaging payment type is tax-certified,
  // stored among the issued bills (zero-quantity lines dropped), confirmed with the cloud and printed; any
  // total is kept in the packaging-bill store, sent, and marked sent. The packaging-state printout runs as
  // a task whatever happens after it starts. Code 122 on the employee refuses with ErrCantIssueBill.
  platform::Result<void> IssueReturnablePackagingBill(const platform::Context& ctx);

  // -- its journal writers (journal_writers_packaging.cpp) --

  // "returnable_packaging_returned" for a stored return, gathered for no table and no bill.
  void createJournalReturnablePackagingReturned(const platform::Context& ctx, const platform::Time& at,
                                                const DataStructures::ReturnablePackagingOnBill& packaging);
  // The event's payload: the record's uuid and type, a payment reference per payment line (its total and
  // tip) and an item per packaging item (its id as 24 hexadecimal digits), both in order.
  static CommonLib::DataStructures::JournalReturnablePackagingReturnedData returnablePackagingOnBillToJournalData(
      const DataStructures::ReturnablePackagingOnBill& packaging);
};

}  // namespace Logic
