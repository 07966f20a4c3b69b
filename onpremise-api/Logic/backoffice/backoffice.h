// Backoffice: the register's reference and staff services. It owns working time and the PIN time log,
// buyers and their exchange with the cloud, cash-register notices, table reservations, the daily
// cash-up, tax-number look-ups, the catalogue listings with current prices and
// the reference data of the catalogue set in use.
//
// Locks: the HTTP layer holds the core's sync lock around the buyer changes and the hand-over of tables;
// the reads take none. Code that runs inside such a route must not take it again.
//
// It is built with exactly what it uses (BackofficeUses): the store areas it reads and writes, the cloud
// link and the link's connected flag, the core's clock, catalogue set, staff, business day, journal and
// push starters, and tabs (open tables to close before the end of work, buyers on open bills). Built
// once by the root after them; lives until the process ends.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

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
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/DataStructures/table_reservations.h"

namespace DB {
class Schema;
class Configuration;
class Catalogue;
class OpenBills;
class IssuedBills;
class Journals;
class ReportScans;
class StaffTime;
class DepositSpecifications;
}  // namespace DB
namespace MutexLock {
class SharedStatus;
}
namespace Seams {
class BackofficeCloud;
class BuyersCloud;
class TabPushesCloud;
}

namespace Logic {

class BusinessDay;
class CatalogueSet;
class Clock;
class Journal;
class Staff;
class TabPushes;
class Tabs;

// A unit of stock as the stock reports show it: `Factor` stored units make one unit of this name.
struct StockType {
  std::string Type;
  std::string Format;
  std::int64_t Factor = 0;
  friend bool operator==(const StockType&, const StockType&) = default;
};

// What Backoffice uses; every reference outlives the area (the root builds the area after them).
struct BackofficeUses {
  DB::Schema& schema;
  DB::Configuration& configuration;
  DB::Catalogue& catalogue;
  DB::OpenBills& openBills;
  DB::IssuedBills& issuedBills;
  DB::Journals& journals;
  DB::ReportScans& reportScans;
  DB::StaffTime& staffTime;
  DB::DepositSpecifications& depositSpecifications;
  Seams::TabPushesCloud& tabPushesCloud;
  Seams::BuyersCloud& buyersCloud;
  Seams::BackofficeCloud& backofficeCloud;
  MutexLock::SharedStatus& status;
  const Clock& clock;
  CatalogueSet& catalogueSet;
  Staff& staff;
  const BusinessDay& businessDay;
  Journal& journal;
  TabPushes& tabPushes;
  Tabs& tabs;
};

class Backoffice : private BackofficeUses {
 public:
  explicit Backoffice(const BackofficeUses& uses);
  Backoffice(const Backoffice&) = delete;
  Backoffice& operator=(const Backoffice&) = delete;

  // ---- reference data (reference_data.cpp) ----

  platform::Result<platform::List<DataStructures::HotelRooms>> GetHotelRooms(const platform::Context& ctx);
  // Nothing stored: every switch off, no error.
  platform::Result<DataStructures::IntegrationsConfig> GetIntegrationsConfig(const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::PredefinedDiscount>> GetPredefinedDiscounts(
      const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::VATGroup>> GetVATGroups(const platform::Context& ctx);
  platform::Result<platform::List<DataStructures::Warehouse>> GetWarehouses(const platform::Context& ctx);
  // Always an empty (unfilled) list: the front ends get null.
  platform::Result<platform::List<DataStructures::WebConfig>> GetWebConfigs(const platform::Context& ctx);
  // The units of stock by name, a fresh map on every call.
  std::map<std::string, StockType> GetStockTypes();

  // ---- catalogue with current prices (catalogue.cpp) ----
  //
  // The three listings of the catalogue set in use, each priced at the moment of the request in the
  // register's zone from records decoded once per version of the catalogue (a change to the set or a
  // swap of the sets is seen by the next listing): every listed product and option gets the price of
  // its highest-priority price list valid now (0 without one) and the discount of the highest-priority
  // modificator in force (ties: the first in the store's order). Options are sorted by name and option groups by name with the
  // required ones first, in Slovenian order, stable. A failed read of the listing, the prices, the
  // modificators or the options' product records fails the listing: it never answers wrong prices.

  // Every product, disabled ones too, in id order. An option's discount here comes from its own product
  // record and category only; its `discount` field keeps the stored value.
  platform::Result<platform::List<DataStructures::Product>> GetProducts(const platform::Context& ctx);
  // The display groups by order index without disabled products and options. An option's discount may
  // also come from its option group.
  platform::Result<platform::List<DataStructures::DisplayGroup>> GetProductDisplayGroups(const platform::Context& ctx);
  // The supergroups with their display groups, priced as GetProductDisplayGroups prices them.
  platform::Result<platform::List<DataStructures::SupergroupDisplayGroup>> GetSupergroupDisplayGroups(
      const platform::Context& ctx);
  // The same three listings encoded as JSON, byte for byte as the HTTP layer encodes them. An answer is
  // kept and given again for as long as nothing it shows can differ: the same set and catalogue version,
  // the same zone, and both clocks (the machine's for the price lists, the core's for the modificators)
  // before the next moment at which a window of a price list or modificator may open or close.
  platform::Result<std::shared_ptr<const std::string>> GetProductsEncoded(const platform::Context& ctx);
  platform::Result<std::shared_ptr<const std::string>> GetProductDisplayGroupsEncoded(const platform::Context& ctx);
  platform::Result<std::shared_ptr<const std::string>> GetSupergroupDisplayGroupsEncoded(
      const platform::Context& ctx);
  // The machine's clock as the listings read it for the price lists; for tests, before sharing.
  void SetStoreClockForTesting(std::function<platform::Time()> clock);
  // The product whose barcode is exactly `barcode` (the greatest id among several), base data unpriced.
  platform::Result<DataStructures::BarcodeProductCheckResult> CheckIfProductWithBarcodeExists(
      const platform::Context& ctx, const std::string& barcode);

  // ---- table reservations (reservations.cpp) ----

  // The tables reserved now or within the configured lead time: from the cloud (the filtered answer
  // replaces the set's cache), else from the cache filtered again; never null. Needs the stored
  // reservation configuration (its not-found is returned); with neither cloud nor cache, the cloud's
  // error.
  platform::Result<platform::List<DataStructures::ResvoReservedTable>> GetResvoReservedTables(
      const platform::Context& ctx);
  // The set's reservation configuration; none stored reads as inactive with lead time 0.
  platform::Result<DataStructures::ResvoConfiguration> GetResvoConfiguration(const platform::Context& ctx);

  // ---- buyers (buyers.cpp) ----
  //
  // Buyers are stored at once and synchronised with the cloud both ways: a buyer created or edited here
  // stays marked unsent (send_to_cloud false; edited when the cloud already has it) until the cloud has
  // taken it, and the cloud's changes arrive as pages of a delta since the stored watermark. A cloud
  // that can't be reached (Seams::CloudUnreachable) never fails a front end's change: it is sent later by
  // CheckForUnsentBuyers. When the cloud already knows a buyer created here, the cloud's record replaces
  // the local one (a BuyerMigration records the swap); the cloud's record is always stored before the
  // local one is deleted, so no failure in between loses the buyer. The HTTP layer holds the sync lock
  // around CreateBuyer and UpdateBuyer.

  // Every stored buyer, in id order.
  platform::Result<platform::List<DataStructures::Buyer>> GetBuyers(const platform::Context& ctx);
  // Stores the buyer under a new id as unsent, journals "buyer_created", then sends it. An unreachable
  // cloud is success; a cloud that already has the buyer ends with ErrBuyerUpdatedFromCloud after the
  // swap; any other failure is returned with the buyer left stored and unsent.
  platform::Result<void> CreateBuyer(const platform::Context& ctx, DataStructures::Buyer buyer);
  // Sends the edit; stores what the cloud returns, or, when the cloud can't take it, the name and address
  // of the edit on the stored record that has the buyer's id or identity (ErrNotFound when none) as an
  // unsent edit. Then the open bills carrying the buyer are refreshed and "buyer_updated" journalled.
  platform::Result<void> UpdateBuyer(const platform::Context& ctx, const DataStructures::Buyer& buyer);
  // The stored buyers whose tax number, or else name, contains the text without regard to letter case
  // (Unicode rules), in id order; null when none does. The cloud is not asked.
  platform::Result<platform::List<DataStructures::Buyer>> GetBuyerDataFromSearchString(const platform::Context& ctx,
                                                                                       const std::string& search);
  // Sends every unsent buyer in id order. A refused creation other than "the cloud has it" ends the run at
  // once (reported); otherwise every buyer is tried and the first failure is returned.
  platform::Result<void> CheckForUnsentBuyers(const platform::Context& ctx);
  // Applies the cloud's buyer changes since the stored watermark, refreshes the buyers on open bills and
  // moves the watermark last; a failure leaves the watermark where it was.
  platform::Result<void> SyncBuyers(const platform::Context& ctx);
  // Puts the cloud's buyer on every unsent issued bill whose buyer has its tax number; the uuids of the
  // bills switched. Every bill is tried; the first failure is returned, so a bill left on the old buyer
  // is never taken for a complete switch.
  platform::Result<platform::List<std::string>> GetIssuedBillsWithBuyerId(
      const platform::Context& ctx, const std::string& database,
      const platform::List<DataStructures::IssuedBill>& bills, const DataStructures::Buyer& cloudBuyer);
  // One delta since `watermark`, page by page: whether any page held a buyer, and the largest edit stamp
  // seen (at least `watermark`).
  struct AppliedBuyersDelta {
    bool Changed = false;
    std::int64_t Watermark = 0;
  };

  // ---- cash-register notices (notices.cpp) ----
  //
  // The cloud's notices mirrored in the catalogue set in use, shown to the acting employee while visible
  // now (bounds inclusive) and meant for the employee's permission group (or for everyone).

  // The notices the acting employee may see now, newest first; [] without an acting employee. The store's
  // error (not-found of the employee included) is returned.
  platform::Result<platform::List<DataStructures::CashRegisterNotice>> GetCashRegisterNotices(
      const platform::Context& ctx);
  // The length of that list; 0 with the error on failure.
  platform::Result<std::int64_t> GetCashRegisterNoticesCount(const platform::Context& ctx);
  // One notice; ErrNotFound also when the acting employee is missing or unreadable or may not see it now.
  platform::Result<DataStructures::CashRegisterNotice> GetCashRegisterNoticeById(const platform::Context& ctx,
                                                                                 const platform::ObjectId& noticeId);
  // Replaces the stored notices with the cloud's list in one write; a failed call keeps them.
  platform::Result<void> SyncCashRegisterNotices(const platform::Context& ctx);
  // The installation record as stored. It holds the cloud token: never log or answer it.
  platform::Result<DataStructures::OnPremiseData> GetOnPremiseData(const platform::Context& ctx);

  // ---- employees and working time (working_time.cpp, working_time_report.cpp) ----
  //
  // The acting employee is the one whose id the request context carries. Working time is a sequence of
  // time events (1 end of work, 2 work, 3 lunch break); the state is the type of the employee's latest
  // event, an employee without one counting as having ended work. Events logged here are stored, then
  // pushed at once while the cloud is connected; the cloud link's periodic exchange sends what a push
  // missed. Refusals are ErrNotAllowedEvent and ErrTablesRequireClosure; store failures come as they are.

  // The employees of the catalogue set in use, as the store lists them (access PINs included: the front
  // ends log staff in from them).
  platform::Result<platform::List<DataStructures::Employee>> GetEmployees(const platform::Context& ctx);
  // The acting employee's latest event and the types allowed next: [2] after 1 (and for an employee
  // without events, whose last event is an assumed end of work stamped now), [3, 1] after 2, [2, 1] after
  // 3, none after any other type.
  platform::Result<DataStructures::EmployeeTimeStatus> GetEmployeeTimeEventStatus(const platform::Context& ctx);
  // Stores an event of `eventType` for the acting employee when the status allows it and answers the new
  // status. The end of work is refused while GetOpenTablesRequiringClosure lists a table; a failure of
  // that look-up is reported and the end of work stored.
  platform::Result<DataStructures::EmployeeTimeStatus> LogEmployeeTimeEvent(const platform::Context& ctx,
                                                                            std::uint64_t eventType);
  // Hands the acting employee's open bills (by bill_created_by_employee) and open tables (by user_id) to
  // `employeeId`, pushing each change, and journals "employee_transfer" with the number of tables, also
  // when there were none. Refused with ErrNoSelfTransfer before anything is read, ErrEmployeeNotExist for
  // an employee the catalogue set lacks. Changes made before a failure stay. REQUIRES: the caller holds
  // the sync lock.
  platform::Result<void> SendTableTransferEmployeeId(const platform::Context& ctx, const platform::ObjectId& employeeId);

  // ---- PIN time log (time_log.cpp) ----
  //
  // The older working-time clock: an employee types an access PIN and logs "StartWork", "EndWork",
  // "StartLunchBreak" or "EndLunchBreak". It stands apart from the time events: never sent to the cloud,
  // never in the report. PINs never reach logs or error reports.

  // Appends an entry of `logType` when it follows from the employee's last one (none counts as "EndWork"):
  // refusals are the ErrTimeLog... errors, a PIN nobody has ErrTimeLogUnknownPin. The end of work answers
  // the employee's name, the last start of work and now; its counted-money rows carry 0 (nothing here
  // counts money). Other types answer an empty record.
  platform::Result<DataStructures::EndWork> LogTime(const platform::Context& ctx, const std::string& accessPin,
                                                    const std::string& logType);
  // Whether the employee is at work or at lunch and since when; an empty answer when not at work, also
  // for a PIN nobody has.
  platform::Result<DataStructures::TimeLogData> GetTimeLogData(const platform::Context& ctx,
                                                               const std::string& accessPin);

  // ---- daily cash-ups (deposit_specifications.cpp) ----
  //
  // The daily cash-up of an employee in the cash register's business unit: start amount, expenses and,
  // per shown payment type, the expected and the counted amount. One per employee, business unit and
  // business day in the store (DB::DepositSpecifications); the acting employee is the request context's.
  // Store, configuration and cash-register failures come back as the store gives them (it reports them).

  // The settings of the catalogue set in use; the defaults (DepositSpecificationConfig::GetEmpty) when
  // none are stored.
  platform::Result<DataStructures::DepositSpecificationConfig> GetDepositSpecificationConfiguration(
      const platform::Context& ctx);
  // The acting employee's cash-up of today with its expected amounts computed afresh, or a new "open"
  // one (not stored, amounts not computed) when there is none. The start amount counts as entered once
  // it is above 0.
  platform::Result<DataStructures::DepositSpecification> GetDepositSpecification(const platform::Context& ctx);
  // Any stored cash-up by id, of any day, as stored.
  platform::Result<DataStructures::DepositSpecification> GetDepositSpecificationById(const platform::Context& ctx,
                                                                                     const platform::ObjectId& id);
  // Saves `deposit` as the acting employee's cash-up of today: refused while the settings are missing
  // (ErrNotFound), for a negative start amount (ErrNegativeStartAmount) and over a submitted one when the
  // settings lock those (ErrDepositSpecificationEditingDisabled); nothing happens while cash-ups are
  // disabled. A save over an existing cash-up counts a version, keeps its data first in the history and
  // its creation; "closed" counts a submission. The expected amounts are computed, the cash-up stored,
  // then sent to the cloud and, only when the cloud took it, pushed to the other registers. Answers
  // whether sending failed ("sync_failed"); cloud failures are reported and never fail the save.
  platform::Result<bool> CreateOrUpdateDepositSpecification(const platform::Context& ctx,
                                                            DataStructures::DepositSpecification deposit);
  // The minute exchange: sends today's cash-ups and puts the cloud's list in their place in one store
  // write, keeping any cash-up saved while the cloud answered. A failed call keeps today's as they are.
  platform::Result<void> SyncDepositSpecifications(const platform::Context& ctx);
  // The expected amounts of `deposit` of `employeeId` in `database`, one per shown payment type (the
  // drawer's type first, then the settings' types without repeats): the employee's takings of the
  // business day in that type (bills of the register's business unit, or of every unit when the cash-up
  // names none), the drawer's type with the start amount added and the expenses taken off. Entries of
  // the cash-up keep their name, counted amount and time; types not shown are dropped. With cash-ups
  // disabled, the cash-up's own amounts. A missing configuration is ErrNotFound.
  platform::Result<platform::List<DataStructures::DepositSpecificationFinalAmount>> calculateExpectedAmounts(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& employeeId,
      const DataStructures::DepositSpecification& deposit);

  // ---- buyer and e-invoice recipient lookup by tax number (tax_number_lookup.cpp) ----
  //
  // Read-only; nothing found in the cloud is stored. Neither looks at the link's connected flag: with the
  // cloud unreachable, the cloud call fails and that failure is returned.

  // The first stored buyer whose tax number equals `taxNumber` byte for byte, else the cloud's buyer.
  // Neither knowing one: ErrBuyerNotFoundByTaxNumber. Store failures other than not-found, and a failed
  // cloud call, are returned.
  platform::Result<DataStructures::Buyer> GetBuyerDataFromTaxNumber(const platform::Context& ctx,
                                                                    const std::string& taxNumber);
  // The public-sector e-invoice recipients the cloud has for `taxNumber`, in the cloud's order (empty
  // when it has none); always asked of the cloud.
  platform::Result<platform::List<DataStructures::UjpRecipient>> GetUjpRecipientsByTaxNumber(
      const platform::Context& ctx, const std::string& taxNumber);

 private:
  platform::Result<AppliedBuyersDelta> applyBuyersDelta(const platform::Context& ctx, std::int64_t watermark);

  // ---- journal writers of buyers (journal_writers_buyers.cpp) ----
  //
  // They gather the common fields themselves (no table, no bill): a failed gathering writes nothing, and
  // neither it nor a failed store write is reported.

  // The store step of the writers that gather themselves: gathers for no table, sets the time, action
  // and payload and stores the event at once, dropping any failure.
  void storeUnreportedJournalEvent(const platform::Context& ctx, const platform::Time& at, std::string_view action,
                                   CommonLib::DataStructures::JournalEventData payload);
  void createJournalBuyerCreated(const platform::Context& ctx, const platform::Time& at,
                                 const DataStructures::Buyer& buyer);
  void createJournalBuyerUpdated(const platform::Context& ctx, const platform::Time& at,
                                 const DataStructures::Buyer& before, const DataStructures::Buyer& after);
  // The "employee_transfer" journal event (journal_writers_staff.cpp).
  void createJournalEmployeeTransfer(const platform::Context& ctx, const platform::Time& at,
                                     const DataStructures::Employee& before, const DataStructures::Employee& after,
                                     std::int64_t tablesCount);

  // What the catalogue listings decoded from the set in use, kept while the store's catalogue version
  // stays (catalogue.cpp).
  class CatalogueCache;
  static std::shared_ptr<CatalogueCache> newCatalogueCache();
  std::shared_ptr<CatalogueCache> catalogueCache = newCatalogueCache();
};

}  // namespace Logic
