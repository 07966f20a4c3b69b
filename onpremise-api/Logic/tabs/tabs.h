// Tabs: open bills and tables. It owns the operations that open a bill, add items, choose options, edit
// lines (names, notes, courses, quantities, discounts), remove lines and bills, move bills between tables,
// split and merge them, order and print tickets and the order-number slip, print a bill's details, keep
// packaging lines and put buyers on open bills; and the floor reads of open tables.
//
// Locks: the HTTP layer holds the core's sync lock around every route that changes open bills or tables
// (the floor reads take none); code that runs inside such a route must not take it again. Journal
// events and pushes run afterwards as background tasks and take no lock.
//
// It calls what TabsUses lists and no other area. Built once by the root after the core; lives until the
// process ends. Its background tasks (tickets, notices, removals) hold references to what it uses, owned
// by the root's collaborators and core, which outlive every area.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/tabs/tab_journal.h"
#include "onpremise-api/Logic/tabs/tab_records.h"
#include "onpremise-api/Logic/tabs/tickets.h"

namespace DB {
class Schema;
class Configuration;
class Catalogue;
class OpenBills;
class IssuedBills;
class Payments;
}

namespace MutexLock {
class SharedStatus;
}

namespace Seams {
class CatalogueRefresh;
class FrontEndNotices;
class Localization;
class PrintDispatcher;
}

namespace PrintService {
class PrintedOrder;
class PrintedOrderProduct;
}

namespace Logic {

namespace edits {
struct Steps;
}

class Clock;
class SyncLock;
class CatalogueSet;
class Staff;
class Permissions;
class RegisterSettings;
class Counters;
class BillPricing;
class OneWrite;
class Journal;
class TabPushes;
class ArchivedBills;

// What Tabs uses; every reference outlives the area (the root builds the area after them).
struct TabsUses {
  DB::Schema& schema;
  DB::Configuration& configuration;
  DB::Catalogue& catalogue;
  DB::OpenBills& openBills;
  DB::IssuedBills& issuedBills;
  DB::Payments& paymentRecords;
  Seams::CatalogueRefresh& catalogueRefresh;
  Seams::FrontEndNotices& frontEndNotices;
  Seams::PrintDispatcher& printer;
  Seams::Localization& localization;
  MutexLock::SharedStatus& status;
  const Clock& clock;
  SyncLock& syncLock;
  CatalogueSet& catalogueSet;
  Staff& staff;
  Permissions& permissions;
  RegisterSettings& registerSettings;
  Counters& counters;
  BillPricing& billPricing;
  OneWrite& oneWrite;
  Journal& journal;
  TabPushes& tabPushes;
  ArchivedBills& archivedBills;
};

class Tabs : private TabsUses {
 public:
  explicit Tabs(const TabsUses& uses);
  Tabs(const Tabs&) = delete;
  Tabs& operator=(const Tabs&) = delete;

  // ---- opening bills (open_bills.cpp) ----

  // Opens an empty bill on the table (the nil id: a bill without a table), opening the table when it
  // holds no bill yet, with the business day's order number when the unit numbers orders. Answers every
  // open table (null for the nil id) and the table's bills, oldest first. Refusals: ErrNoPermissionEditTable
  // before anything is read; ErrTableNotFound for a table the floor plan lacks. Nothing is undone on a
  // later failure.
  platform::Result<OpenedBill> CreateBill(const platform::Context& ctx, const platform::ObjectId& tableId);

  // ---- adding items (add_item.cpp) ----
  // Puts a catalogue product on an open bill, raising the quantity of an equal unprinted line instead of
  // adding one, then prices, stores, pushes and journals. A bill from an external source is left alone
  // (success, empty answer).

  platform::Result<AddedItem> AddItemToBill(const platform::Context& ctx, const std::string& billUuid,
                                            const platform::ObjectId& itemId,
                                            DataStructures::OptionsWithAdditionalOptions body);
  // Merges equal lines of the list (nothing stored, nothing repriced); while the time-limited-permission
  // flag is set every line stays apart. Holds the shared status object's time-limited-permission lock.
  platform::Result<platform::List<DataStructures::OrderProducts>> JoinSameOrderBillProducts(
      const platform::Context& ctx, platform::List<DataStructures::OrderProducts> lines);

  // ---- line options, courses, names and notes (line_edits.cpp) ----
  // One family: checks, the bill read, one store change, pricing where it changes prices, then the journal
  // and push tasks (never awaited). A line uuid the bill lacks changes no line but the bill is still
  // re-stamped, written and pushed.

  platform::Result<DataStructures::OrderBill> UpdateOrderOptionsOnItemBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      DataStructures::OptionsWithAdditionalOptions body);
  platform::Result<DataStructures::OrderBill> UpdateCourseMenuOnItemBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      std::optional<DataStructures::CourseMenu> courseMenu);
  platform::Result<DataStructures::OrderBill> UpdateProductNameOnBillItem(const platform::Context& ctx,
                                                                          const std::string& billUuid,
                                                                          const std::string& itemUuid,
                                                                          DataStructures::ProductName name);
  platform::Result<DataStructures::OrderBill> AddNoteToBillItem(const platform::Context& ctx,
                                                                const std::string& billUuid,
                                                                const std::string& itemUuid,
                                                                DataStructures::Note note);
  platform::Result<DataStructures::OrderBill> DeleteNoteBillItem(const platform::Context& ctx,
                                                                 const std::string& billUuid,
                                                                 const std::string& itemUuid);
  platform::Result<DataStructures::OrderBill> AddNoteToBill(const platform::Context& ctx, const std::string& billUuid,
                                                            DataStructures::BillNote note);
  // Clears the titled note and the free note.
  platform::Result<DataStructures::OrderBill> DeleteNoteFromBill(const platform::Context& ctx,
                                                                 const std::string& billUuid);
  platform::Result<DataStructures::OrderBill> AddInvoiceNoteToBill(const platform::Context& ctx,
                                                                   const std::string& billUuid,
                                                                   const std::string& invoiceNote);
  // Replaces the line's options by the given ones, priced, neither de-duplicated nor checked.
  platform::Result<DataStructures::OrderBill> AddOptionToBillItem(const platform::Context& ctx,
                                                                  const std::string& billUuid,
                                                                  const std::string& itemUuid,
                                                                  DataStructures::Options options);
  // Removes every option of the line with that id.
  platform::Result<DataStructures::OrderBill> DeleteOptionBillItem(const platform::Context& ctx,
                                                                   const std::string& billUuid,
                                                                   const std::string& itemUuid,
                                                                   const platform::ObjectId& optionId);

  // ---- line quantities (quantities.cpp) ----
  // Checks, the bill read, one store change, pricing, then the journal and push tasks (never awaited).
  // A printed line keeps a change record of its net change since it was printed.

  // Sets the line's quantity (hundredths) as given, without bounds.
  platform::Result<DataStructures::OrderBill> UpdateQtyOnBillItem(const platform::Context& ctx,
                                                                  const std::string& billUuid,
                                                                  const std::string& productItemUUID,
                                                                  std::int64_t newQuantity);
  // One piece up or down ("increment", "decrement", exactly); a step down on a line of one piece or less
  // removes it for `employeeId`, and when that empties the bill the bill is ordered at once so the
  // kitchen hears of it (that print's error is the answer; the change stays).
  platform::Result<DataStructures::OrderBill> SumQtyBillItem(const platform::Context& ctx, const std::string& billUuid,
                                                             const std::string& productItemUUID,
                                                             const std::string& qtyType,
                                                             const platform::ObjectId& employeeId);
  // Sets every option of the line with that id to `qty`. No journal event, no change record.
  platform::Result<DataStructures::OrderBill> UpdateOptionQtyOnBillItem(const platform::Context& ctx,
                                                                        const std::string& billUuid,
                                                                        const std::string& itemUuid,
                                                                        const platform::ObjectId& optionId,
                                                                        std::int64_t qty);
  // One up or down on the first option with that id above the floor. No journal event, no change record.
  platform::Result<DataStructures::OrderBill> SumOptionQtyBillItem(const platform::Context& ctx,
                                                                   const std::string& billUuid,
                                                                   const std::string& itemUuid,
                                                                   const std::string& qtyType,
                                                                   const platform::ObjectId& optionId);

  // ---- discounts (discounts.cpp) ----
  // Always one of the catalogue's predefined discounts; adding and removing both need the discount
  // permission.

  // The value and type a line records for predefined discount `predefined` and automatic discount
  // `automatic`: the product's cap when enabled and either exceeds it ("max_discount"), else the larger
  // ("predefined").
  using ChosenDiscount = ChosenLineDiscount;
  static ChosenDiscount chooseLineDiscount(std::int64_t predefined, std::int64_t automatic,
                                           const std::optional<DataStructures::AdditionalProductOptions>& productOptions);
  platform::Result<DataStructures::OrderBill> AddDiscountToBillItem(const platform::Context& ctx,
                                                                    const std::string& billUuid,
                                                                    const std::string& productItemUUID,
                                                                    const platform::ObjectId& discountId);
  // Refused, changing nothing, when the bill's buyer has a larger predefined discount.
  platform::Result<DataStructures::OrderBill> AddDiscountToBill(const platform::Context& ctx,
                                                                const std::string& billUuid,
                                                                const platform::ObjectId& discountId);
  // The product's automatic discount, if any, comes back ("modificator", not transferable). The removal
  // stays written when a later read fails.
  platform::Result<DataStructures::OrderBill> DeleteDiscountBillItem(const platform::Context& ctx,
                                                                     const std::string& billUUID,
                                                                     const std::string& productItemUUID);
  // Line discounts and the buyer stay.
  platform::Result<DataStructures::OrderBill> DeleteDiscountBill(const platform::Context& ctx,
                                                                 const std::string& billUuid);

  // ---- removing lines and bills, closing (removal.cpp) ----
  // The permission checks judge the acting employee of the context; `employeeId` only names who is
  // recorded. With the nil id a removal makes no change records and prints no change ticket. Nothing is
  // undone after a later step fails.

  // Removes an open bill: archives it with `removeType` (without this removal's change records),
  // records and prints the cancellations of its printed lines (not for a bill from an external source),
  // deletes it, journals "order_deleted" unless skipped, pushes "deleteTab"; the table's last bill closes
  // the table ("deleteTable", "table_closed" even when journals are skipped); the last bill without a
  // table is replaced by a new empty one.
  platform::Result<void> deleteOpenTabBillWithRemoveType(const platform::Context& ctx, const std::string& billUUID,
                                                         const platform::ObjectId& employeeId,
                                                         bool skipPermissionCheck, bool skipJournalEvent,
                                                         std::string_view removeType);
  // The same for a caller that read the bill already and acts for no employee (an issue closing the bill
  // it issued): `bill` as stored, `database` the catalogue set in use.
  platform::Result<void> deleteOpenTabBillWithRemoveType(const platform::Context& ctx,
                                                         const DataStructures::OrderBill& bill,
                                                         const std::string& database, bool skipJournalEvent,
                                                         std::string_view removeType);
  platform::Result<void> DeleteOpenTabBill(const platform::Context& ctx, const std::string& billUUID,
                                           const platform::ObjectId& employeeId, bool skipPermissionCheck,
                                           bool skipJournalEvent);
  // The removal as "closed_by_employee".
  platform::Result<void> CloseOpenTabBill(const platform::Context& ctx, const std::string& uuid,
                                          const platform::ObjectId& employeeId, bool skipPermissionCheck,
                                          bool skipJournalEvent);
  // Deletes one line for `employeeId` (required), keeping a deleted-product record and, for a printed
  // line, its cancellation; the bill stays open without lines.
  platform::Result<DataStructures::OrderBill> DeleteItemFromBill(const platform::Context& ctx,
                                                                 const std::string& billUUID,
                                                                 const std::string& productUUID,
                                                                 const platform::ObjectId& employeeId);
  platform::Result<DataStructures::OrderBill> DeleteUnprintedItems(const platform::Context& ctx,
                                                                   const std::string& billUuid,
                                                                   const platform::ObjectId& employeeId);
  // Every bill of the table, oldest first; a bill left without lines is removed ("removed_by_employee").
  platform::Result<void> DeleteUnprintedItemsFromTable(const platform::Context& ctx, const platform::ObjectId& tableId,
                                                       const platform::ObjectId& employeeId);
  // The bill's deleted-line records ([] when none); they outlive the bill.
  platform::Result<platform::List<DataStructures::DeletedProduct>> GetDeletedProductsByBillUuid(
      const platform::Context& ctx, const std::string& billUUid);
  // Removes the open bills and open tables whose table is no longer on the floor plan (nothing when the
  // plan is empty; bills and tables without a table stay). The first failure ends it.
  platform::Result<void> DeleteOrphanedBillsAndTables(const platform::Context& ctx);

  // ---- order and change tickets, ordering (order_tickets.cpp, ordering.cpp) ----
  // One ticket per printer the lines' products name; a printer whose cash-register or work-premise
  // filter excludes this register or room gets none. Tickets for a printer of interface type 0 are
  // handed over in line, others in a background task; the dispatcher's answer is never examined.
  PrintService::PrintedOrderProduct ConvertPrintedOrderProduct(const platform::Context& ctx,
                                                               const DataStructures::PrintedOrderProduct& line);
  // The order action on every bill of the table (only `billId` with `printOnDecrement`; never a bill from
  // an external source): tickets, then the printed marks, change tickets, merged lines, price, push.
  // Answers `billId` as stored, or an empty bill when it was not handled.
  platform::Result<DataStructures::OrderBill> PrintBill(const platform::Context& ctx, const std::string& billId,
                                                        bool printOnDecrement, const platform::ObjectId& tableId);
  // Every line and positive change record printed again; nothing marked. The table id is not used.
  platform::Result<void> PrintBillAgain(const platform::Context& ctx, const platform::ObjectId& tableId,
                                        const std::string& billId);
  // Marks the new lines printed (skipped by the user) without printing them.
  platform::Result<DataStructures::OrderBill> PrintDeclinedBill(const platform::Context& ctx,
                                                                const std::string& billUuid);

  // ---- the order-number slip (order_number_slip.cpp) ----
  // A side effect of ordering and paying: none of these fails its caller. Store and encoding failures are
  // reported; the slip goes to this register's printer as report type 39, dated when it prints.

  // Occasions of the slip.
  static constexpr std::int64_t kPrintOnOrder = 0;
  static constexpr std::int64_t kPrintOnPayment = 1;
  // Prints the slip; nothing for an empty number or a register without a printer.
  void PrintOrderNumberSlip(const platform::Context& ctx, const std::string& orderNumber);
  // Prints the slip when the business unit numbers orders and asks for the slip on `occasion`.
  void printOrderNumberSlipIfConfigured(const platform::Context& ctx, const std::string& orderNumber,
                                        std::int64_t occasion);
  // The packaging types of the catalogue set in use, as the store answers (its not-found when the unit
  // has no packaging configuration).
  platform::Result<platform::List<DataStructures::ReturnablePackagingType>> GetReturnablePackagingTypes(
      const platform::Context& ctx);
  // The packaging configuration; none stored reads as disabled with no types.
  platform::Result<DataStructures::ReturnablePackagingConfiguration> GetReturnablePackagingConfiguration(
      const platform::Context& ctx);

  // ---- buyers on open bills (bill_buyers.cpp) ----
  // A bill carries a copy of its buyer (BuyerOnBill) with the buyer's predefined discount as it stood in
  // the catalogue set in use when the buyer was put on it (0 when that discount is gone); pricing then
  // takes it as a candidate of every line. Each change of an open bill is priced, stored, journalled and
  // pushed as "updateTab"; the journal and push tasks are never awaited and are left out when pricing
  // fails (the buyer change itself stays stored).

  // Puts the stored buyer on the open bill. With `skipEditCheck` the table's editor is not checked (the
  // refresh after a buyer record changed). A missing bill or buyer is the store's not-found.
  platform::Result<DataStructures::OrderBill> AddBuyerToBill(const platform::Context& ctx, const std::string& billUuid,
                                                             const platform::ObjectId& buyerId, bool skipEditCheck);
  // Takes the buyer off the open bill; ErrBuyerMissing when it has none.
  platform::Result<DataStructures::OrderBill> DeleteBuyerFromBill(const platform::Context& ctx,
                                                                  const std::string& billUuid);
  // Once `buyer` is stored anew: every open bill naming it gets the stored data again (AddBuyerToBill
  // without the edit check). Every such bill is tried; the first failure is answered. Then the front ends
  // are told to reload with one "refreshAll" notice (a background task), also when no bill named the
  // buyer; a failure to read the open bills answers before anything is changed or told.
  platform::Result<void> UpdateBuyerOnOpenBills(const platform::Context& ctx, const DataStructures::Buyer& buyer);
  // The bill's copy of the stored buyer `buyerId`, with the discount of its predefined discount as the set
  // holds it now (0 when the set no longer has it).
  static platform::Result<DataStructures::BuyerOnBill> buyerOnBill(DB::Configuration& configuration,
                                                                   DB::Catalogue& catalogue,
                                                                   const platform::Context& ctx,
                                                                   const std::string& database,
                                                                   const platform::ObjectId& buyerId);

  // ---- returnable packaging lines on bills (packaging_lines.cpp) ----
  // Packaging handed back is credited on an open bill as packaging lines (ReturnablePackagingItems), one
  // per packaging type, each carrying minus the deposit per piece as its price. Each change is priced,
  // stored and pushed as "updateTab"; no journal event.

  // Adds the record's items to the bill's packaging lines: items of a type the packaging configuration
  // does not know are dropped; a type the bill already holds merges into its line.
  platform::Result<DataStructures::OrderBill> UpdateReturnablePackagingItemsOnBill(
      const platform::Context& ctx, const std::string& billUuid, DataStructures::ReturnablePackagingOnBill packaging);
  // One piece up ("increment": a line at 0 or below stays) or down ("decrement": a line of one piece or
  // less goes); any other text is ErrWrongTypeOfIncrement.
  platform::Result<DataStructures::OrderBill> SumQtyBillReturnablePackagingItem(const platform::Context& ctx,
                                                                                const std::string& billUuid,
                                                                                const std::string& itemUuid,
                                                                                const std::string& qtyType);
  // Sets the line's quantity (hundredths) as given, without bounds; a line the bill lacks changes nothing.
  platform::Result<DataStructures::OrderBill> UpdateQtyOnBillReturnablePackagingItem(const platform::Context& ctx,
                                                                                    const std::string& billUuid,
                                                                                    const std::string& itemUuid,
                                                                                    std::int64_t qty);
  // The packaging lines of the items whose type is among `types`, in order, each with a new uuid.
  static platform::Result<platform::List<DataStructures::OrderProducts>> convertReturnablePackagingToOrderProducts(
      const platform::List<DataStructures::ReturnablePackagingItem>& items,
      const std::map<platform::ObjectId, DataStructures::ReturnablePackagingType>& types);
  // One line per packaging type, in the order the types first appear: the type's first line with the
  // quantities and totals of all its lines summed (its uuid and prices kept).
  static platform::List<DataStructures::OrderProducts> groupPackagingProducts(
      const platform::List<DataStructures::OrderProducts>& lines);

  // ---- moving bills between tables (moves.cpp) ----
  // A bill that changes table gets a new uuid: the old uuid leaves like a removed bill (archived as
  // "removed_by_system", pushed "deleteTab") and the new one arrives ("updateTab"), so other registers and
  // the cloud never see a bill change table. Nothing is undone after a later step fails.

  // Moves the listed open bills, in order, to the table (opened first when it holds no bill, then pushed
  // "updateTable"); an empty list changes nothing. Every table a bill left is refreshed ("updateTable")
  // or, with no bill left, closed ("deleteTable", "table_closed"); bills without a table are never
  // refreshed or closed, but one is opened when the move took the last. No permission check of its own.
  platform::Result<void> UpdateTableIdOnBillByUuid(const platform::Context& ctx,
                                                   const DataStructures::MoveTablesRequest& moveTables,
                                                   const platform::ObjectId& tableId);
  // May the acting employee move these bills to the table: canEdit on the target and on the table of
  // every listed bill that is open (a missing bill is left to the move, which answers "not found").
  bool canMoveBills(const platform::Context& ctx, const DataStructures::MoveTablesRequest& moveTables,
                    const platform::ObjectId& tableId);
  // Opens again, on the table and under a new uuid, the open bill the issued bill `billUuid` was made
  // from (as archived when issued), then removes the table's bills without lines, each in a task of its
  // own that takes the sync lock (so it waits for the calling route). The reason is not read.
  platform::Result<void> UpdateTableIdOnBillByUuidReversal(const platform::Context& ctx,
                                                           const DataStructures::MoveTablesReversal& moveTables,
                                                           const platform::ObjectId& tableId,
                                                           const std::string& billUuid);

  // ---- splitting and merging bills (split_merge.cpp) ----
  // The front end composes a split: it asks for new empty bills and merged bills, which are never stored,
  // and finally sends the table's whole new set of bills, which replaces the stored set at once.

  // A new empty bill for the table with a fresh uuid, never stored; the table is opened (no employee, no
  // push) when it holds no bill. ErrSplitTableNotFound when no room holds the table.
  platform::Result<DataStructures::OrderBill> CreateBillWithoutSaving(const platform::Context& ctx,
                                                                      const platform::ObjectId& tableId);
  // One new bill with the lines of all given bills in order, equal lines joined, and the first order
  // number found (also as its note's title). Neither priced nor stored.
  platform::Result<DataStructures::OrderBill> MergeBillsToOne(const platform::Context& ctx,
                                                              platform::List<DataStructures::OrderBill> bills,
                                                              const platform::ObjectId& tableId);
  // Replaces the table's open bills by `bills`, each put on the table, its packaging lines sorted out
  // of its lines and priced; a bill equal in every field to a stored one keeps its uuid, any other bill
  // with lines gets a new one, and bills without lines are dropped. The store write is all or nothing.
  // Every replaced bill is archived emptied ("removed_by_system") and pushed "deleteTab" (before its
  // successor's "updateTab", in one task, when its uuid is kept); a set left empty closes the table as
  // a removal does.
  platform::Result<void> UpdateBillsAfterSplitting(const platform::Context& ctx,
                                                   platform::List<DataStructures::OrderBill> bills,
                                                   const platform::ObjectId& tableId);

  // ---- open tables (open_tables.cpp) ----

  // The floor plan: the rooms of the catalogue set in use with their tables.
  platform::Result<platform::List<DataStructures::Room>> GetWorkPremises(const platform::Context& ctx);

  // The open tables that the acting employee must close before ending work: empty when the register's
  // working-time settings ask no closure; failures of the reads are returned.
  platform::Result<platform::List<DataStructures::OpenTable>> GetOpenTablesRequiringClosure(
      const platform::Context& ctx);

  // The reads below serve the floor: they take no lock and, but for the record of the nil table, write
  // nothing. An employee without PermissionEditAllTables sees the tables of other employees (user_id
  // neither theirs nor nil) with total 0, and their bills with total 0, no lines, no buyer, discount 0.
  // An acting employee the store lacks fails them with the store's not-found. Empty results are [].

  // Every open table in the store's order, each with the colours of the employees who opened its bills.
  // The colours are looked up on a few threads at once; the first failure fails the listing.
  platform::Result<platform::List<DataStructures::OpenTable>> GetOpenTables(const platform::Context& ctx);
  // One open table (none for the nil id, whose bills are the bills without a table) and its bills.
  using OpenTableWithBills = Logic::OpenTableWithBills;
  platform::Result<OpenTableWithBills> GetOpenTableById(const platform::Context& ctx,
                                                        const platform::ObjectId& tableId);
  // The bills of the table, each marked whether split payments are recorded on it (false when they can't
  // be read); [] for a table that is not open. The nil table's record is created when missing.
  platform::Result<platform::List<DataStructures::OrderBillWithPaymentStatus>> GetBillsForOpenTable(
      const platform::Context& ctx, const platform::ObjectId& tableId);
  // The stored colouring rule; "no_color" when none is stored.
  platform::Result<DataStructures::TableColorConfig> GetTableColorConfiguration(const platform::Context& ctx);
  // The order-number slip of a freshly paid bill (none for a reversal); never fails its caller
  // (order_number_slip.cpp).
  void PrintOrderNumberSlipForPaidBill(const platform::Context& ctx, const std::string& issuedBillUuid);
  // The same for the issued bill as its caller holds it.
  void PrintOrderNumberSlipForPaidBill(const platform::Context& ctx, const DataStructures::IssuedBill& bill);

  // The details of the open bill `billUuid` (its header, lines, deleted lines and ingredient totals) as
  // one printer-service message, printed on the register's printer as the full details (report type 35)
  // or as header and ingredients (36). Once the message is built a journal event of the bill is queued
  // ("order_details_printed" / "order_details_ingredients_printed"), whether or not printing then
  // succeeds; a failure before that prints nothing and writes no event.
  platform::Result<void> PrintBillDetails(const platform::Context& ctx, const std::string& billUuid);
  platform::Result<void> PrintBillDetailsHeaderAndIngredients(const platform::Context& ctx,
                                                              const std::string& billUuid);

  // The encoded message of the bill details and the printer to print it on. Every read but the open
  // table's is fatal and returned as it came; a table that cannot be read leaves the table name and its
  // opener empty and the opening time 0. An encoding failure is reported.
  using BillDetailsPrintData = Logic::BillDetailsPrintData;

  // The ingredients of the bill's lines and their selected options, summed per ingredient, in no fixed
  // order. A line counts its whole pieces (at least 1); an option counts its whole pieces (at least 1)
  // times its line's; a negative amount adds nothing; the texts of a total are those of the first entry
  // met in line order. Products are read concurrently (one task per distinct product, all joined before
  // it returns); a product that cannot be read adds nothing, its line's options included. Never fails.
  platform::List<DataStructures::BillDetailsIngredient> aggregateOrderIngredients(
      const platform::Context& ctx, const std::string& database, const DataStructures::OrderBill& bill);

 private:
  // The steps of deleteOpenTabBillWithRemoveType after the bill was read and judged: `bill` as stored,
  // `employee` the one the removal acts for (none: no cancellations recorded or printed).
  platform::Result<void> closeReadOpenBill(const platform::Context& ctx, DataStructures::OrderBill bill,
                                           const std::string& database,
                                           std::optional<DataStructures::Employee> employee, bool skipJournalEvent,
                                           std::string_view removeType);
  // The journal events of its changes, written in the tasks the operations start.
  TabJournal tabJournal;

  // The pieces of the core the edit sequence calls (bill_edit.h).
  edits::Steps editSteps();

  // ---- option rules (options.cpp) ----

  // Prices the options chosen for one line of `productId` and checks them against the rules of the
  // product's option groups (groups checked in the display group's order, so a request breaking two
  // rules always gets the same refusal). Refusals are plain errors with fixed texts.
  platform::Result<platform::List<DataStructures::ProductOrderOptionBill>> CheckSelectedOptions(
      const platform::Context& ctx, const std::string& database, const platform::List<DataStructures::Option>& options,
      const platform::ObjectId& productId, const platform::List<DataStructures::AdditionalOrderOption>& additional);

  // ---- adding items, its steps (add_item.cpp) ----

  struct TakenItem;  // what AddItemToBill's change took (add_item.cpp)
  // AddItemToBill's change inside the edit sequence: its reads, the store change and its pricing.
  platform::Result<AddedItem> addItem(const platform::Context& ctx, const std::string& billUuid,
                                      const platform::ObjectId& itemId,
                                      const DataStructures::OptionsWithAdditionalOptions& body, TakenItem& taken);

  platform::Result<AddedItem> ItemHasNoOptions(const platform::Context& ctx, const std::string& database,
                                               const std::string& billUuid, bool found, std::int64_t price,
                                               const DataStructures::OrderProducts& equal, std::int64_t modificator,
                                               bool requiredQuantityInput, std::int64_t quantity,
                                               const DataStructures::FreeJSONObject& customData,
                                               const std::string& customName, DataStructures::Product product);
  platform::Result<AddedItem> ItemHasOptions(const platform::Context& ctx, const std::string& database,
                                             const std::string& billUuid, bool found, std::int64_t price,
                                             const platform::List<DataStructures::OrderProducts>& candidates,
                                             const DataStructures::OptionsWithAdditionalOptions& body,
                                             std::int64_t modificator, bool requiredQuantityInput,
                                             std::int64_t quantity, const std::string& customName,
                                             const platform::ObjectId& productId, DataStructures::Product product);
  platform::Result<AddedItem> AddNewItemToBillWithoutOptions(const platform::Context& ctx, const std::string& database,
                                                             const std::string& billUuid, std::int64_t price,
                                                             std::int64_t modificator,
                                                             const DataStructures::Product& product,
                                                             std::int64_t quantity,
                                                             const DataStructures::FreeJSONObject& customData);
  platform::Result<AddedItem> AddNewItemToBillWithOptions(
      const platform::Context& ctx, const std::string& database, const std::string& billUuid, std::int64_t price,
      std::int64_t modificator, const DataStructures::Product& product,
      const platform::List<DataStructures::Option>& options, const platform::ObjectId& productId,
      const platform::List<DataStructures::AdditionalOrderOption>& additional, std::int64_t quantity);

  // ---- tickets, their steps (order_tickets.cpp, ordering.cpp) ----

  // The order ticket of the bill's change records with a positive quantity, then of its unprinted lines
  // (every line when `printFirstTime` is clear). Marks nothing, stores nothing.
  platform::Result<void> PrintMidOrderOnPrinter(const platform::Context& ctx, const std::string& database,
                                                const DataStructures::OrderBill& orderBill, bool printFirstTime);
  // The change ticket of the records with a negative quantity; then every record is cleared ([]) and
  // the bill stored and returned. A failure before that keeps the records for the next ticket.
  platform::Result<DataStructures::OrderBill> PrintChangesOnPrintedItems(const platform::Context& ctx,
                                                                         const std::string& database,
                                                                         DataStructures::OrderBill orderBill);
  PrintService::PrintedOrder ConvertPrintedOrder(const platform::Context& ctx, const PrintedOrder& ticket);

  // ---- tables opened and closed by bills (open_tables.cpp) ----

  // The open-table record for a table that holds no bill yet, from the first room of the floor plan that
  // holds it, stored and returned; none when the table is open already. ErrTableNotFound when no room
  // holds it. Nothing is pushed.
  platform::Result<std::optional<DataStructures::OpenTable>> openTableForBills(const platform::Context& ctx,
                                                                              const platform::ObjectId& tableId,
                                                                              const platform::ObjectId& userId);
  // Deletes the open-table record, pushes "deleteTable" and journals "table_closed" for `billUuid`.
  platform::Result<void> closeTable(const platform::Context& ctx, const platform::ObjectId& tableId,
                                    const std::string& billUuid);

  // ---- open tables, their steps (open_tables.cpp) ----

  // The colours of the distinct employees (among `employees`) who opened the table's bills, in byte order.
  platform::Result<platform::List<std::string>> getTableColorsByTableId(
      const platform::Context& ctx, const platform::List<DataStructures::Employee>& employees,
      const DataStructures::OpenTable& table);
  // The employee opened the table or one of its bills.
  platform::Result<bool> isEmployeeResponsibleForOpenTable(const platform::Context& ctx,
                                                           const DataStructures::OpenTable& table,
                                                           const platform::ObjectId& employeeId);

  // ---- bill details, their steps (bill_details.cpp) ----

  // Either of the two: the span `operation`, the report type and the journal action.
  platform::Result<void> printBillDetailsAs(const platform::Context& ctx, const std::string& billUuid,
                                            std::string_view operation, std::int64_t reportType,
                                            std::string_view action);
  platform::Result<BillDetailsPrintData> prepareBillDetailsPrintData(const platform::Context& ctx,
                                                                    const std::string& billUuid);

  // ---- other steps ----

  // The unprinted lines of `bill` deleted one by one (removal.cpp); the bill as the last deletion left it.
  platform::Result<DataStructures::OrderBill> deleteUnprintedLines(const platform::Context& ctx,
                                                                   const DataStructures::OrderBill& bill,
                                                                   const platform::ObjectId& employeeId);
  // Ticket helpers (order_tickets.cpp): the acting employee from the set; a line's option texts, left-out
  // options first, then by name; one printer's ticket completed, filtered and handed over.
  platform::Result<DataStructures::Employee> actingEmployeeIn(const platform::Context& ctx, const std::string& database);
  platform::List<std::string> orderOptionTexts(
      const platform::Context& ctx, const platform::List<DataStructures::DeletedProductOrderOption>& options,
      const platform::List<DataStructures::AdditionalOrderOption>& additional);
  platform::Result<void> sendTicket(const platform::Context& ctx, const std::string& database,
                                    const DataStructures::OrderBill& bill, const platform::ObjectId& printerId,
                                    PrintedOrder ticket, const DataStructures::Employee& employee,
                                    std::int64_t reportType);
};

}  // namespace Logic
