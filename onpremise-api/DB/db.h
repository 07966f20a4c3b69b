// DB: the one door to the local store. Controllers, the cloud link, the print dispatcher and the
// error-report tags hold a DB and nothing else of the store; BoltDB is its implementation.
//
// Conventions of every operation: the request context comes first (it carries the trace and the
// endpoint and payload texts of error reports); the error comes last and is empty on success. Each
// operation is one transaction with its own trace span, so it is atomic by itself; callers that need
// several operations to act as one hold their own lock. Records cross by value: reads return fresh
// copies decoded from the store, writes store a copy. An absent record is InternalErrors::ErrNotFound;
// listings answer an empty or missing bucket with an empty list. Catalogue operations take the name of
// a catalogue set, which readers get from GetDatabaseConfig.
//
// Operations are added here as their store code is built; every declared operation is implemented.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <map>
#include <string>
#include <utility>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/delivery.h"
#include "onpremise-api/DataStructures/card_terminal.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/wallet.h"
#include "onpremise-api/DataStructures/staff.h"

namespace DB {

class DB {
 public:
  virtual ~DB() = default;

  // Closes the store file; every later operation fails. Errors are returned, not reported.
  virtual platform::Result<void> CloseBolt(const platform::Context& ctx) = 0;

  // Root buckets open_tabs and open_tables, created when missing; nothing calls it.
  virtual platform::Result<void> CreateSyncDatabase(const platform::Context& ctx) = 0;
  // Deletes the root bucket `name` with everything in it; a missing bucket is no error.
  virtual platform::Result<void> DropDatabase(const platform::Context& ctx, const std::string& name) = 0;
  // The names of the current and the spare catalogue set.
  virtual platform::Result<DataStructures::CurrentDatabaseConfig> GetDatabaseConfig(const platform::Context& ctx) = 0;
  // Creates the catalogue set `database` with its sub-buckets and every root bucket, each when missing.
  virtual platform::Result<void> SetUpSchema(const platform::Context& ctx, const std::string& database) = 0;
  // Root buckets open_tabs and open_tables, created when missing.
  virtual platform::Result<void> SetUpSchemaOpenTabs(const platform::Context& ctx) = 0;
  // The swap of the catalogue sets: one write naming the new current and spare set.
  virtual platform::Result<void> UpdateDatabaseConfig(const platform::Context& ctx, const std::string& current,
                                                      const std::string& backup) = 0;

  // ---- installation identity, counters, buyers, cash register, configuration, employees, premises ----

  // The cash register of the set; ErrNotFound when none is stored.
  virtual platform::Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegister(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<void> CreateCashRegister(
      const platform::Context& ctx, const std::string& database,
      const DataStructures::CashRegisterWithBusinessUnit& cashRegister) = 0;
  // The disabled status the cloud reported; the empty status (not disabled, zero time) when none is stored.
  virtual platform::Result<DataStructures::CashRegisterStatus> GetCashRegisterStatus(const platform::Context& ctx) = 0;
  virtual platform::Result<void> UpdateCashRegisterStatus(const platform::Context& ctx,
                                                          const DataStructures::CashRegisterStatus& status) = 0;
  // The deleted mark; the empty mark (not deleted, zero time) when none is stored.
  virtual platform::Result<DataStructures::CashRegisterDeleted> GetCashRegisterDeleted(
      const platform::Context& ctx) = 0;
  virtual platform::Result<void> UpdateCashRegisterDeleted(const platform::Context& ctx,
                                                           const DataStructures::CashRegisterDeleted& deleted) = 0;
  // Whether the register's settings were sent; false when never set.
  virtual platform::Result<bool> GetCashRegisterSettingsSent(const platform::Context& ctx) = 0;
  virtual platform::Result<void> SetCashRegisterSettingsSent(const platform::Context& ctx, bool settingsSent) = 0;
  // The set's notices, newest first; an entry that does not decode is left out.
  virtual platform::Result<platform::List<DataStructures::CashRegisterNotice>> GetCashRegisterNotices(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<DataStructures::CashRegisterNotice> GetCashRegisterNoticeById(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& noticeId) = 0;
  // Replaces all notices of the set at once; ErrNotFound when the set is missing.
  virtual platform::Result<void> ReplaceCashRegisterNotices(
      const platform::Context& ctx, const platform::List<DataStructures::CashRegisterNotice>& notices,
      const std::string& database) = 0;

  // Stores each employee under its id; others stay.
  virtual platform::Result<void> CreateEmployees(const platform::Context& ctx,
                                                 const platform::List<DataStructures::Employee>& employees,
                                                 const std::string& database) = 0;
  // All employees of the set in id order.
  virtual platform::Result<platform::List<DataStructures::Employee>> GetEmployees(const platform::Context& ctx,
                                                                                  const std::string& database) = 0;
  virtual platform::Result<DataStructures::Employee> GetEmployeeById(const platform::Context& ctx,
                                                                     const std::string& database,
                                                                     const platform::ObjectId& employeeId) = 0;
  // The first employee in id order whose PIN equals `accessPin` exactly; an empty PIN matches nobody.
  virtual platform::Result<DataStructures::Employee> GetEmployeeFromPin(const platform::Context& ctx,
                                                                        const std::string& database,
                                                                        const std::string& accessPin) = 0;

  // Installation identity (config/"on_premise_data") and its changes, each one read-modify-write.
  virtual platform::Result<DataStructures::OnPremiseData> GetOnPremiseData(const platform::Context& ctx) = 0;
  // Writes the whole record; nothing calls it.
  virtual platform::Result<void> CreateOnPremiseData(const platform::Context& ctx,
                                                     const DataStructures::OnPremiseData& data) = 0;
  // Nothing calls it.
  virtual platform::Result<void> DeleteOnPremiseData(const platform::Context& ctx) = 0;
  // Sets the name and Registered.
  virtual platform::Result<void> UpdateOnpremiseName(const platform::Context& ctx, const std::string& name) = 0;
  virtual platform::Result<void> UpdateOnpremiseErrors(const platform::Context& ctx,
                                                       const platform::List<std::string>& errors) = 0;
  // Sets SuccessfulFirstDownload and the errors.
  virtual platform::Result<void> UpdateOnpremiseFirstDownload(const platform::Context& ctx,
                                                              const platform::List<std::string>& errors) = 0;
  // Sets DownloadedReassignedData.
  virtual platform::Result<void> UpdateOnpremiseReassignedFirstDownload(const platform::Context& ctx) = 0;
  // Sets the token, Adopted and Reassigned.
  virtual platform::Result<void> UpdateOnpremiseJwtToken(const platform::Context& ctx, const std::string& token,
                                                         bool reassigned) = 0;

  // Marks of the download of other registers' issued bills, and the cloud's time; ErrNotFound when absent.
  virtual platform::Result<platform::Time> GetCashRegisterLastSyncTime(const platform::Context& ctx) = 0;
  virtual platform::Result<void> UpdateCashRegisterLastSyncTime(const platform::Context& ctx,
                                                                const platform::Time& time) = 0;
  virtual platform::Result<platform::ObjectId> GetCashRegisterLastSyncId(const platform::Context& ctx) = 0;
  virtual platform::Result<void> UpdateCashRegisterLastSyncId(const platform::Context& ctx,
                                                              const platform::ObjectId& id) = 0;
  // Difference of the stored server time.
  virtual platform::Result<std::int64_t> GetServerTimeDiff(const platform::Context& ctx) = 0;
  virtual platform::Result<void> SetServerTime(const platform::Context& ctx,
                                               const DataStructures::ServerTime& serverTime) = 0;

  // The fiscal signing certificate of a set.
  virtual platform::Result<DataStructures::FURSCertificate> GetCertificate(const platform::Context& ctx,
                                                                           const std::string& database) = 0;
  virtual platform::Result<void> CreateCertificate(const platform::Context& ctx, const std::string& database,
                                                   const DataStructures::FURSCertificate& certificate) = 0;

  // Numbering counters by (type, key, year); the first match in id order counts.
  // Hands out the counter's next number and advances it in one write (a missing counter starts at 1), so
  // concurrent callers never get the same number.
  virtual platform::Result<std::int64_t> NextCounterValue(const platform::Context& ctx, const std::string& year,
                                                          std::int64_t type, const std::string& key) = 0;
  virtual platform::Result<DataStructures::Counter> GetCounter(const platform::Context& ctx, const std::string& year,
                                                               std::int64_t type, const std::string& key) = 0;
  virtual platform::Result<void> IncrementCounter(const platform::Context& ctx,
                                                  const platform::ObjectId& counterId) = 0;
  virtual platform::Result<void> CreateCounter(const platform::Context& ctx,
                                               const DataStructures::Counter& counter) = 0;
  // All or nothing.
  virtual platform::Result<void> CreateCounters(const platform::Context& ctx,
                                                const platform::List<DataStructures::Counter>& counters) = 0;

  // Buyers (root bucket, kept across swaps) and the buyer sync position.
  virtual platform::Result<platform::List<DataStructures::Buyer>> GetBuyers(const platform::Context& ctx) = 0;
  // Those whose SendToCloud is false.
  virtual platform::Result<platform::List<DataStructures::Buyer>> GetUnsyncedBuyers(const platform::Context& ctx) = 0;
  virtual platform::Result<DataStructures::Buyer> GetBuyerById(const platform::Context& ctx,
                                                               const platform::ObjectId& buyerId) = 0;
  // The first buyer in id order with exactly that tax number; `database` is not used.
  virtual platform::Result<DataStructures::Buyer> GetBuyerDataFromTaxNumber(const platform::Context& ctx,
                                                                            const std::string& database,
                                                                            const std::string& taxNumber) = 0;
  virtual platform::Result<void> CreateBuyer(const platform::Context& ctx, const DataStructures::Buyer& buyer) = 0;
  // All or nothing.
  virtual platform::Result<void> CreateBuyers(const platform::Context& ctx,
                                              const platform::List<DataStructures::Buyer>& buyers) = 0;
  // An absent buyer is no error.
  virtual platform::Result<void> DeleteBuyer(const platform::Context& ctx, const platform::ObjectId& buyerId) = 0;
  virtual platform::Result<void> SetBuyerSynced(const platform::Context& ctx, const platform::ObjectId& buyerId) = 0;
  virtual platform::Result<void> CreateMigrationBuyer(const platform::Context& ctx,
                                                      const DataStructures::BuyerMigration& migration) = 0;
  // 0 when none is stored.
  virtual platform::Result<std::int64_t> GetBuyersSyncWatermark(const platform::Context& ctx) = 0;
  virtual platform::Result<void> SetBuyersSyncWatermark(const platform::Context& ctx, std::int64_t watermark) = 0;

  // Configuration records of a set. Readers of a record held once answer ErrNotFound when none is stored.
  virtual platform::Result<DataStructures::CashRegisterConfig> GetCashRegisterConfig(const platform::Context& ctx,
                                                                                     const std::string& database) = 0;
  virtual platform::Result<void> CreateCashRegisterConfig(const platform::Context& ctx,
                                                          const DataStructures::CashRegisterConfig& config,
                                                          const std::string& database) = 0;
  virtual platform::Result<DataStructures::CourseMenuConfiguration> GetCourseMenuConfiguration(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<void> CreateCourseMenuConfiguration(const platform::Context& ctx,
                                                               const DataStructures::CourseMenuConfiguration& config,
                                                               const std::string& database) = 0;
  virtual platform::Result<DataStructures::DepositSpecificationConfig> GetDepositSpecificationConfiguration(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<void> CreateDepositSpecificationConfiguration(
      const platform::Context& ctx, const DataStructures::DepositSpecificationConfig& config,
      const std::string& database) = 0;
  virtual platform::Result<DataStructures::IntegrationsConfig> GetIntegrationsConfig(const platform::Context& ctx,
                                                                                     const std::string& database) = 0;
  virtual platform::Result<void> CreateIntegrationsConfig(const platform::Context& ctx,
                                                          const DataStructures::IntegrationsConfig& config,
                                                          const std::string& database) = 0;
  virtual platform::Result<DataStructures::TableColorConfig> GetTableColorConfiguration(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<void> CreateTableColorConfiguration(const platform::Context& ctx,
                                                               const DataStructures::TableColorConfig& config,
                                                               const std::string& database) = 0;
  virtual platform::Result<DataStructures::TipsConfiguration> GetTipConfiguration(const platform::Context& ctx,
                                                                                  const std::string& database) = 0;
  virtual platform::Result<void> CreateTipConfiguration(const platform::Context& ctx,
                                                        const DataStructures::TipsConfiguration& config,
                                                        const std::string& database) = 0;
  virtual platform::Result<DataStructures::WoltConfig> GetWoltConfiguration(const platform::Context& ctx,
                                                                            const std::string& database) = 0;
  virtual platform::Result<void> CreateWoltConfiguration(const platform::Context& ctx,
                                                         const DataStructures::WoltConfig& config,
                                                         const std::string& database) = 0;
  virtual platform::Result<DataStructures::ResvoConfiguration> GetResvoConfiguration(const platform::Context& ctx,
                                                                                     const std::string& database) = 0;
  virtual platform::Result<void> CreateResvoConfiguration(const platform::Context& ctx,
                                                          const DataStructures::ResvoConfiguration& config,
                                                          const std::string& database) = 0;
  virtual platform::Result<void> CreateWebConfig(const platform::Context& ctx, const DataStructures::WebConfig& config,
                                                 const std::string& database) = 0;
  // The one with the lowest id.
  virtual platform::Result<DataStructures::WebConfig> GetWebConfig(const platform::Context& ctx,
                                                                   const std::string& database) = 0;
  virtual platform::Result<void> CreatePrinterConfig(const platform::Context& ctx,
                                                     const DataStructures::PrinterConfig& config,
                                                     const std::string& database) = 0;
  virtual platform::Result<void> CreatePrinterConfigs(
      const platform::Context& ctx, const platform::List<DataStructures::PrinterConfig>& printerConfigs,
      const std::string& database) = 0;
  // The one with the lowest id.
  virtual platform::Result<DataStructures::PrinterConfig> GetPrinterConfig(const platform::Context& ctx,
                                                                           const std::string& database) = 0;
  virtual platform::Result<DataStructures::PrinterConfig> GetPrinterConfigById(const platform::Context& ctx,
                                                                               const std::string& database,
                                                                               const platform::ObjectId& printerId) = 0;
  // Each under its id text; an empty id fails the whole call.
  virtual platform::Result<void> CreateLogos(const platform::Context& ctx, const std::string& database,
                                             const platform::List<DataStructures::Logo>& logos) = 0;
  // The first variant in key order with that logo id and size.
  virtual platform::Result<DataStructures::Logo> GetLogoByIdAndSize(const platform::Context& ctx,
                                                                    const std::string& database,
                                                                    const platform::ObjectId& logoId,
                                                                    std::int64_t size) = 0;
  // ErrNotFound when the set or its bucket is missing.
  virtual platform::Result<platform::List<DataStructures::ResvoReservedTable>> GetResvoReservedTables(
      const platform::Context& ctx, const std::string& database) = 0;
  // Replaces all of the set's reserved tables at once.
  virtual platform::Result<void> ReplaceResvoReservedTables(
      const platform::Context& ctx, const std::string& database,
      const platform::List<DataStructures::ResvoReservedTable>& tables) = 0;

  // Work premises with their tables, and hotel rooms, of a set.
  virtual platform::Result<void> CreateWorkPremises(const platform::Context& ctx,
                                                    const platform::List<DataStructures::Room>& workPremises,
                                                    const std::string& database) = 0;
  // Ascending by order index.
  virtual platform::Result<platform::List<DataStructures::Room>> GetWorkPremises(const platform::Context& ctx,
                                                                                 const std::string& database) = 0;
  // Each room holding the table, with only that table; ErrNotFound (not reported) when none does.
  virtual platform::Result<platform::List<DataStructures::Room>> GetTableData(const platform::Context& ctx,
                                                                              const std::string& database,
                                                                              const platform::ObjectId& tableId) = 0;
  virtual platform::Result<void> CreateHotelRooms(const platform::Context& ctx,
                                                  const platform::List<DataStructures::HotelRoom>& hotelRooms,
                                                  const std::string& database) = 0;
  // Grouped by premise name, groups and rooms in byte order of their names.
  virtual platform::Result<platform::List<DataStructures::HotelRooms>> GetHotelRooms(const platform::Context& ctx,
                                                                                     const std::string& database) = 0;

  // ---- products, display groups, price lists, modificators, payment types, VAT groups, warehouses ----

  // Catalogue writers (the full refresh): each record of the list is stored under its id in list order,
  // replacing what that key held, all or nothing; records under other ids stay. ErrNotFound when the set
  // is missing.
  virtual platform::Result<void> CreateSupergroupDisplayGroups(
      const platform::Context& ctx, const platform::List<DataStructures::SupergroupDisplayGroup>& supergroups,
      const std::string& database) = 0;
  virtual platform::Result<void> CreateProductDisplayGroups(const platform::Context& ctx,
                                                            const platform::List<DataStructures::DisplayGroup>& groups,
                                                            const std::string& database) = 0;
  virtual platform::Result<void> CreateProducts(const platform::Context& ctx,
                                                const platform::List<DataStructures::Product>& products,
                                                const std::string& database) = 0;
  // Display groups by order_index, each without its disabled entries and their entries without disabled
  // option items; entries keep their stored order.
  virtual platform::Result<platform::List<DataStructures::DisplayGroup>> GetProductDisplayGroups(
      const platform::Context& ctx, const std::string& database) = 0;
  // Supergroups by order_index, their display groups by order_index and filtered as above.
  virtual platform::Result<platform::List<DataStructures::SupergroupDisplayGroup>> GetSupergroupDisplayGroups(
      const platform::Context& ctx, const std::string& database) = 0;
  // Every product in id order, disabled ones too.
  virtual platform::Result<platform::List<DataStructures::Product>> GetProducts(const platform::Context& ctx,
                                                                                const std::string& database) = 0;
  virtual platform::Result<DataStructures::Product> GetProductById(const platform::Context& ctx,
                                                                   const std::string& database,
                                                                   const platform::ObjectId& productId) = 0;
  // The products among `productIds` that are stored; a missing set gives an empty map. Errors are
  // returned unreported.
  virtual platform::Result<std::map<platform::ObjectId, DataStructures::Product>> GetProductsByIds(
      const platform::Context& ctx, const std::string& database,
      const platform::List<platform::ObjectId>& productIds) = 0;
  // The first entry of that id in the display groups in id order, as stored (disabled parts included);
  // an entry with every field zero, and no error, when no group holds it.
  virtual platform::Result<DataStructures::ProductDisplayGroup> GetProductByIdFromDisplayGroup(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& productId) = 0;
  // The product whose barcode is exactly `barcode` (the greatest id among several); none for an empty text.
  virtual platform::Result<DataStructures::BarcodeProductCheckResult> CheckIfProductWithBarcodeExists(
      const platform::Context& ctx, const std::string& database, const std::string& barcode) = 0;

  // Price lists and modificators: the writers store only active records. Prices are money with 6 implied
  // decimals, discounts hundredths of a percent; both are the answer that holds now in the cash register's
  // zone (from the request context; the machine's zone when it holds none): the valid candidate of the
  // highest priority wins, the first in id order among equal priorities, and 0 when none is valid.
  virtual platform::Result<void> CreatePriceLists(const platform::Context& ctx,
                                                  const platform::List<DataStructures::PriceList>& priceLists,
                                                  const std::string& database) = 0;
  virtual platform::Result<platform::List<DataStructures::PriceList>> GetPriceLists(const platform::Context& ctx,
                                                                                    const std::string& database) = 0;
  // Items are kept per product (item_id), whatever their list.
  virtual platform::Result<void> CreatePriceListItems(const platform::Context& ctx,
                                                      const platform::List<DataStructures::PriceListItem>& items,
                                                      const std::string& database) = 0;
  virtual platform::Result<std::int64_t> GetPriceForProductFromPriceList(const platform::Context& ctx,
                                                                         const std::string& database,
                                                                         const platform::ObjectId& productId) = 0;
  // One transaction for all; a product without any price-list item has no entry, one whose lists are
  // not valid now has 0.
  virtual platform::Result<std::map<platform::ObjectId, std::int64_t>> GetPricesForProductsFromPriceList(
      const platform::Context& ctx, const std::string& database,
      const platform::List<platform::ObjectId>& productIds) = 0;
  virtual platform::Result<void> CreateModificators(const platform::Context& ctx,
                                                    const platform::List<DataStructures::Modificator>& modificators,
                                                    const std::string& database) = 0;
  virtual platform::Result<platform::List<DataStructures::Modificator>> GetModificators(
      const platform::Context& ctx, const std::string& database) = 0;
  // A modificator applies when it names the product or its category; ErrNotFound for an unknown product.
  virtual platform::Result<std::int64_t> GetDiscountForProductFromModificator(const platform::Context& ctx,
                                                                              const std::string& database,
                                                                              const platform::ObjectId& productId) = 0;
  // The same for an option (itself a product) chosen from group `optionGroupId`, which a modificator may
  // also name.
  virtual platform::Result<std::int64_t> GetDiscountForOrderOptionFromModificator(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& productId,
      const platform::ObjectId& optionGroupId) = 0;

  // Payment types, quick payment types, predefined discounts, VAT groups and warehouses. Listings are in
  // id order; by-id reads and an absent quick-payment configuration give ErrNotFound.
  virtual platform::Result<void> CreatePaymentTypes(const platform::Context& ctx,
                                                    const platform::List<DataStructures::PaymentType>& paymentTypes,
                                                    const std::string& database) = 0;
  virtual platform::Result<platform::List<DataStructures::PaymentType>> GetPaymentTypes(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<DataStructures::PaymentType> GetPaymentTypeById(const platform::Context& ctx,
                                                                           const std::string& database,
                                                                           const platform::ObjectId& paymentTypeId) = 0;
  // Replaces the one quick-payment configuration of the set.
  virtual platform::Result<void> CreateQuickPaymentTypes(const platform::Context& ctx,
                                                         const DataStructures::QuickPaymentTypesConfig& config,
                                                         const std::string& database) = 0;
  // Its payment types ordered by sort_index.
  virtual platform::Result<DataStructures::QuickPaymentTypesConfig> GetQuickPaymentTypes(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<void> CreatePredefinedDiscounts(
      const platform::Context& ctx, const platform::List<DataStructures::PredefinedDiscount>& discounts,
      const std::string& database) = 0;
  virtual platform::Result<platform::List<DataStructures::PredefinedDiscount>> GetPredefinedDiscounts(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<DataStructures::PredefinedDiscount> GetPredefinedDiscountById(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& discountId) = 0;
  virtual platform::Result<void> CreateVATGroups(const platform::Context& ctx,
                                                 const platform::List<DataStructures::VATGroup>& groups,
                                                 const std::string& database) = 0;
  virtual platform::Result<platform::List<DataStructures::VATGroup>> GetVATGroups(const platform::Context& ctx,
                                                                                  const std::string& database) = 0;
  virtual platform::Result<void> CreateWarehouses(const platform::Context& ctx,
                                                  const platform::List<DataStructures::Warehouse>& warehouses,
                                                  const std::string& database) = 0;
  virtual platform::Result<platform::List<DataStructures::Warehouse>> GetWarehouses(const platform::Context& ctx,
                                                                                    const std::string& database) = 0;

  // ---- open bills, tables, splitting and merge, archives, delivery bills, line edits, packaging lines ----
  //
  // Open bills live in open_tabs under their UUID; the table index finds the bills of a table, and a
  // bill belongs to a table only when the index names it, the bill is stored and its TableId is that
  // table (stale index entries are skipped). The single-bill edits below (those that return the edited
  // bill) read, change, stamp LastEditTimestamp (unless said otherwise) and write one bill in one write
  // transaction, never touching the index: ErrNotFound when the bill is absent, nothing written. None
  // of them recomputes prices or totals.

  // Stores the bill unchanged (nothing stamped) and indexes it on its table.
  virtual platform::Result<void> CreateBill(const platform::Context& ctx, const DataStructures::OrderBill& bill) = 0;
  // Stores every bill stamped with the current time, all or none.
  virtual platform::Result<void> CreateBills(const platform::Context& ctx,
                                             const platform::List<DataStructures::OrderBill>& bills) = 0;
  // ErrNotFound unreported.
  virtual platform::Result<DataStructures::OrderBill> GetBillById(const platform::Context& ctx,
                                                                  const std::string& uuid) = 0;
  // Every open bill in UUID order.
  virtual platform::Result<platform::List<DataStructures::OrderBill>> GetAllOpenBills(const platform::Context& ctx) = 0;
  // The first product line with `itemUuid` (packaging lines are not searched); ErrNotFound unreported.
  virtual platform::Result<DataStructures::OrderProducts> GetItemOnBillByUuid(const platform::Context& ctx,
                                                                              const std::string& uuid,
                                                                              const std::string& itemUuid) = 0;
  // Writes the whole bill stamped, creating it when absent, and moves its index entry when its table changed.
  virtual platform::Result<void> UpdateBill(const platform::Context& ctx, const DataStructures::OrderBill& bill) = 0;
  virtual platform::Result<DataStructures::OrderBill> UpdateBillCreatedByEmployee(
      const platform::Context& ctx, const std::string& uuid, const platform::ObjectId& employeeId) = 0;
  // Copies the bill onto `tableId` under `newUuid` (stamped) and moves its index entry; the record under
  // the old UUID stays until the caller deletes it. Returns the moved bill and its old table.
  virtual platform::Result<std::pair<DataStructures::OrderBill, platform::ObjectId>> UpdateTableIdOnBillByUuid(
      const platform::Context& ctx, const std::string& uuid, const std::string& newUuid,
      const platform::ObjectId& tableId) = 0;
  // The sum of the product lines' totals (no packaging, no bill discount).
  virtual platform::Result<DataStructures::Sum> CalculateBillTotalPrice(const platform::Context& ctx,
                                                                        const std::string& uuid) = 0;
  // Not stamped.
  virtual platform::Result<DataStructures::OrderBill> SetBillTotalPrice(const platform::Context& ctx,
                                                                        const std::string& uuid,
                                                                        const DataStructures::Sum& sum) = 0;
  // Clears NotIssued; not stamped.
  virtual platform::Result<DataStructures::OrderBill> SetNotIssuedFlag(const platform::Context& ctx,
                                                                       const std::string& uuid) = 0;
  // Marks every unprinted line (products and packaging) printed.
  virtual platform::Result<DataStructures::OrderBill> PrintBill(const platform::Context& ctx,
                                                                const std::string& uuid) = 0;
  // As PrintBill; the product lines so marked are also marked as skipped by the user.
  virtual platform::Result<DataStructures::OrderBill> PrintDeclinedBill(const platform::Context& ctx,
                                                                        const std::string& uuid) = 0;
  // Deletes the bill; when no bill is left on its table, also the open table and the bill's index entry.
  // An absent bill is no error.
  virtual platform::Result<void> DeleteOpenTabBill(const platform::Context& ctx, const std::string& uuid) = 0;

  virtual platform::Result<DataStructures::OrderBill> AddBuyerToBill(const platform::Context& ctx,
                                                                     const std::string& uuid,
                                                                     const DataStructures::BuyerOnBill& buyer) = 0;
  virtual platform::Result<DataStructures::OrderBill> DeleteBuyerFromBill(const platform::Context& ctx,
                                                                          const std::string& uuid) = 0;
  // Sets the titled note.
  virtual platform::Result<DataStructures::OrderBill> AddNoteToBill(const platform::Context& ctx,
                                                                    const std::string& uuid,
                                                                    const DataStructures::BillNote& note) = 0;
  // Empties the free note (Notes); the titled note stays.
  virtual platform::Result<DataStructures::OrderBill> DeleteNoteFromBill(const platform::Context& ctx,
                                                                         const std::string& uuid) = 0;
  virtual platform::Result<DataStructures::OrderBill> AddInvoiceNoteToBill(const platform::Context& ctx,
                                                                           const std::string& uuid,
                                                                           const std::string& note) = 0;
  virtual platform::Result<DataStructures::OrderBill> AddDiscountToBill(const platform::Context& ctx,
                                                                        const std::string& uuid,
                                                                        std::int64_t discount) = 0;
  virtual platform::Result<DataStructures::OrderBill> DeleteDiscountBill(const platform::Context& ctx,
                                                                         const std::string& uuid) = 0;
  // The buyer's name and address onto every open bill of that buyer (stamped); other bills are not written.
  virtual platform::Result<void> UpdateBuyerOnBills(const platform::Context& ctx,
                                                    const DataStructures::Buyer& buyer) = 0;
  // The stored buyer's name and address onto every open bill with a buyer; a buyer not stored leaves its bills.
  virtual platform::Result<void> UpdateBuyersOnBills(const platform::Context& ctx) = 0;

  // The bills of the table by the membership rule, earliest Timestamp first.
  virtual platform::Result<platform::List<DataStructures::OrderBill>> GetBillsForTableById(
      const platform::Context& ctx, const platform::ObjectId& tableId) = 0;
  // Every open table in id order with NumOfBills and TotalPrice computed from its bills (not one snapshot).
  virtual platform::Result<platform::List<DataStructures::OpenTable>> GetOpenTables(const platform::Context& ctx) = 0;
  // One open table with NumOfBills and TotalPrice computed; ErrNotFound unreported.
  virtual platform::Result<DataStructures::OpenTable> GetOpenTableById(const platform::Context& ctx,
                                                                       const platform::ObjectId& tableId) = 0;
  // The open tables the employee holds, with the stored (not computed) count and total.
  virtual platform::Result<platform::List<DataStructures::OpenTable>> GetOpenTablesByEmployeeId(
      const platform::Context& ctx, const platform::ObjectId& employeeId) = 0;
  // Stores or replaces the table under its TableId.
  virtual platform::Result<void> CreateTable(const platform::Context& ctx, const DataStructures::OpenTable& table) = 0;
  virtual platform::Result<void> CreateTables(const platform::Context& ctx,
                                              const platform::List<DataStructures::OpenTable>& tables) = 0;
  virtual platform::Result<void> UpdateTable(const platform::Context& ctx, const DataStructures::OpenTable& table) = 0;
  // No error when the table has a record; ErrNotFound otherwise. Nothing is reported.
  virtual platform::Result<void> IsTableOpen(const platform::Context& ctx, const platform::ObjectId& tableId) = 0;
  // An absent table is no error.
  virtual platform::Result<void> DeleteTable(const platform::Context& ctx, const platform::ObjectId& tableId) = 0;
  // Hands the table to the employee (stamped).
  virtual platform::Result<DataStructures::OpenTable> UpdateUserIdOnTable(const platform::Context& ctx,
                                                                          const platform::ObjectId& tableId,
                                                                          const platform::ObjectId& employeeId) = 0;

  // Replaces the table's bills by `bills` (stamped; a bill without any line is dropped) and its index
  // group by theirs; returns the bills stored.
  virtual platform::Result<platform::List<DataStructures::OrderBill>> UpdateBillsAfterSplitting(
      const platform::Context& ctx, const platform::List<DataStructures::OrderBill>& bills,
      const platform::ObjectId& tableId) = 0;
  // Deletes every open bill last edited at or before `time` (as instants) with its index entry; open
  // tables stay. Failures are returned, not reported.
  virtual platform::Result<void> DeleteAllOpenTabsBeforeDate(const platform::Context& ctx,
                                                             const platform::Time& time) = 0;
  // Replaces all open bills, open tables and the table index. Failures are returned, not reported.
  virtual platform::Result<void> ReplaceOpenTabsAndTables(const platform::Context& ctx,
                                                          const platform::List<DataStructures::OpenTable>& tables,
                                                          const platform::List<DataStructures::OrderBill>& bills) = 0;

  // What a time-range read found: the records in time-key order up to its first failure, and that
  // failure (Status holds no error when the read went through). The records read before a failure are
  // meaningful: the cloud sync round pushes them all the same.
  template <class T>
  struct TimeRangeRead {
    platform::List<T> Records = platform::List<T>::Empty();
    platform::Result<void> Status;
  };
  // Stores the archived bill stamped with the current local time and indexes it at that time.
  virtual platform::Result<void> CreateArchivedBill(const platform::Context& ctx,
                                                    const DataStructures::DeletedOrderBill& bill) = 0;
  // The archived bills indexed at or after the time key of `from` (in its own zone).
  virtual TimeRangeRead<DataStructures::DeletedOrderBill> GetArchivedBills(const platform::Context& ctx,
                                                                           const platform::Time& from) = 0;
  // ErrNotFound unreported.
  virtual platform::Result<DataStructures::DeletedOrderBill> GetArchivedBillByUuid(const platform::Context& ctx,
                                                                                   const std::string& uuid) = 0;
  // Stores the removed line under its ProductUUId and indexes it at its DeletedTime; nothing is stamped.
  virtual platform::Result<void> CreateDeletedProducts(const platform::Context& ctx,
                                                       const DataStructures::DeletedProduct& product) = 0;
  virtual TimeRangeRead<DataStructures::DeletedProduct> GetDeletedProducts(const platform::Context& ctx,
                                                                           const platform::Time& from) = 0;
  // ErrNotFound unreported.
  virtual platform::Result<DataStructures::DeletedProduct> GetDeletedProductByUuid(const platform::Context& ctx,
                                                                                   const std::string& uuid) = 0;
  // The removed lines of the bill in line-UUID order (a scan of all of them).
  virtual platform::Result<platform::List<DataStructures::DeletedProduct>> GetDeletedProductsByBillUUid(
      const platform::Context& ctx, const std::string& billUuid) = 0;

  // ErrNotFound reported.
  virtual platform::Result<DataStructures::WoltOrderBill> GetWoltOrderBillByWoltId(const platform::Context& ctx,
                                                                                   const std::string& woltId) = 0;
  // Every order in platform-id order.
  virtual platform::Result<platform::List<DataStructures::WoltOrderBill>> GetWoltOrderBills(
      const platform::Context& ctx) = 0;
  // Creates or replaces the order under its WoltId.
  virtual platform::Result<void> UpdateWoltOrderBill(const platform::Context& ctx,
                                                     const DataStructures::WoltOrderBill& order) = 0;
  // Replaces every stored order by `orders` (a later one of the same id wins).
  virtual platform::Result<void> ReplaceWoltOrderBills(const platform::Context& ctx,
                                                       const platform::List<DataStructures::WoltOrderBill>& orders) = 0;

  // Line edits: the first product line whose ProductUUId is `itemUuid` is changed and its
  // LastEditTimestamp set; when there is none, only the bill's stamp changes (no error).
  virtual platform::Result<DataStructures::OrderBill> UpdateQtyOnBillItem(const platform::Context& ctx,
                                                                          const std::string& billUuid,
                                                                          const std::string& itemUuid,
                                                                          std::int64_t qty) = 0;
  // Adds `qty` to the first line with the UUID whose Quantity is above `qtyType`.
  virtual platform::Result<DataStructures::OrderBill> SumQtyOnBillItem(const platform::Context& ctx,
                                                                       const std::string& billUuid,
                                                                       const std::string& itemUuid, std::int64_t qty,
                                                                       std::int64_t qtyType) = 0;
  // An absent course clears the line's course.
  virtual platform::Result<DataStructures::OrderBill> UpdateCourseMenuOnBillItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const std::optional<DataStructures::CourseMenu>& courseMenu) = 0;
  virtual platform::Result<DataStructures::OrderBill> UpdateOrderOptionsOnItemBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::List<DataStructures::ProductOrderOptionBill>& selectedOptions,
      const platform::List<DataStructures::AdditionalOrderOption>& additionalOrderOptions) = 0;
  virtual platform::Result<DataStructures::OrderBill> UpdateAdditionalOrderOptionsOnItemBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::List<DataStructures::AdditionalOrderOption>& additionalOrderOptions) = 0;
  // Replaces the line's priced options by the whole new list.
  virtual platform::Result<DataStructures::OrderBill> AddOptionToBillItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::List<DataStructures::ProductOrderOptionBill>& selectedOptions) = 0;
  // Sets the quantity of every option of the line with that product id.
  virtual platform::Result<DataStructures::OrderBill> UpdateOptionQtyOnBillItem(const platform::Context& ctx,
                                                                                const std::string& billUuid,
                                                                                const std::string& itemUuid,
                                                                                const platform::ObjectId& optionId,
                                                                                std::int64_t qty) = 0;
  // Adds `qty` to the first option with that id whose Quantity is above `qtyType`; the line is stamped
  // only when an option changed.
  virtual platform::Result<DataStructures::OrderBill> SumOptionQtyOnBillItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::ObjectId& optionId, std::int64_t qty, std::int64_t qtyType) = 0;
  // Removes every option of the line with that id (an emptied list is stored as []).
  virtual platform::Result<DataStructures::OrderBill> DeleteOptionBillItem(const platform::Context& ctx,
                                                                           const std::string& billUuid,
                                                                           const std::string& itemUuid,
                                                                           const platform::ObjectId& optionId) = 0;
  virtual platform::Result<DataStructures::OrderBill> UpdateProductNameOnBillItem(const platform::Context& ctx,
                                                                                  const std::string& billUuid,
                                                                                  const std::string& itemUuid,
                                                                                  const std::string& name) = 0;
  virtual platform::Result<DataStructures::OrderBill> AddNoteToBillItem(const platform::Context& ctx,
                                                                        const std::string& billUuid,
                                                                        const std::string& itemUuid,
                                                                        const std::string& note) = 0;
  virtual platform::Result<DataStructures::OrderBill> DeleteNoteBillItem(const platform::Context& ctx,
                                                                         const std::string& billUuid,
                                                                         const std::string& itemUuid) = 0;
  virtual platform::Result<DataStructures::OrderBill> AddDiscountToBillItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid, std::int64_t discount,
      bool canBeTransferred, const std::string& discountType) = 0;
  virtual platform::Result<DataStructures::OrderBill> DeleteDiscountBillItem(const platform::Context& ctx,
                                                                             const std::string& billUuid,
                                                                             const std::string& itemUuid) = 0;
  // Appends the line as given (no search for an equal line or UUID); only the bill is stamped.
  virtual platform::Result<DataStructures::OrderBill> AddItemToBill(const platform::Context& ctx,
                                                                    const std::string& uuid,
                                                                    const DataStructures::OrderProducts& product) = 0;
  // Removes the first line with the UUID; only the bill is stamped.
  virtual platform::Result<DataStructures::OrderBill> DeleteItemFromBill(const platform::Context& ctx,
                                                                         const std::string& billUuid,
                                                                         const std::string& itemUuid) = 0;
  // Keeps only the printed product lines; packaging lines stay.
  virtual platform::Result<DataStructures::OrderBill> DeleteUnprintedItems(const platform::Context& ctx,
                                                                           const std::string& billUuid) = 0;
  // The first unprinted line without options, without a transferable discount, of the product at that
  // original price and discount (and name, unless `originalProductName` is empty); nothing when none.
  virtual platform::Result<std::optional<DataStructures::OrderProducts>> CheckItemsOnBillByIdAndPrice(
      const platform::Context& ctx, const std::string& uuid, const platform::ObjectId& itemId, std::int64_t price,
      std::int64_t modificator, const std::string& originalProductName) = 0;
  // Every line that CheckItemsOnBillByIdAndPrice would take, options or not, in line order.
  virtual platform::Result<platform::List<DataStructures::OrderProducts>> CheckItemsOnBillByIdPriceAndOptions(
      const platform::Context& ctx, const std::string& uuid, const platform::ObjectId& itemId, std::int64_t price,
      std::int64_t modificator, const std::string& originalProductName) = 0;
  // Whether a line with the UUID carries the option at that current price.
  virtual platform::Result<bool> CheckOptionsOnBillByIdAndPrice(const platform::Context& ctx,
                                                                const std::string& billUuid,
                                                                const std::string& itemUuid,
                                                                const platform::ObjectId& optionId,
                                                                std::int64_t price) = 0;

  // Packaging lines: as the line edits, on ReturnablePackagingItems. Failures are returned, not
  // reported (except a bill that does not decode when a line is removed).
  // Replaces the whole packaging list as given; only the bill is stamped.
  virtual platform::Result<DataStructures::OrderBill> UpdateReturnablePackagingItemsOnBill(
      const platform::Context& ctx, const std::string& billUuid,
      const platform::List<DataStructures::OrderProducts>& returnablePackaging) = 0;
  // ErrNotFound when the bill or the line is absent.
  virtual platform::Result<DataStructures::OrderProducts> GetReturnablePackagingItemOnBillByUuid(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid) = 0;
  virtual platform::Result<DataStructures::OrderBill> SumQtyOnBillReturnablePackagingItem(const platform::Context& ctx,
                                                                                          const std::string& billUuid,
                                                                                          const std::string& itemUuid,
                                                                                          std::int64_t qty,
                                                                                          std::int64_t qtyType) = 0;
  virtual platform::Result<DataStructures::OrderBill> UpdateQtyOnBillReturnablePackagingItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid, std::int64_t qty) = 0;
  virtual platform::Result<DataStructures::OrderBill> DeleteReturnablePackagingItemFromBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid) = 0;

  // ---- issued bills, process payments, returnable-packaging records, slips ----

  // Issued bills are fiscal records: each is stored under its UUID with its timestamp, identifier,
  // reversal-parent and unsynced entries and counted once in "count", "reversal_count" and
  // "unsynced_count", all in the same transaction.

  // Stores a bill issued here; one not yet sent to the cloud is marked unsynced. A bill whose UUID is
  // stored already is written over (its entries and counters follow), never counted twice.
  virtual platform::Result<void> CreateIssuedBill(const platform::Context& ctx,
                                                  const DataStructures::IssuedBill& bill) = 0;
  // Merges the cloud's bills in one transaction: a new one is stored and counted (never unsynced); a
  // stored one takes the received changeable fields only when the received ChangeIndex is at least the
  // stored one, takes fiscal codes it lacks, and never loses its confirmation.
  virtual platform::Result<void> CreateIssuedBills(const platform::Context& ctx,
                                                   const platform::List<DataStructures::IssuedBill>& bills) = 0;
  // ErrNotFound, unreported, when absent.
  virtual platform::Result<DataStructures::IssuedBill> GetIssuedBillById(const platform::Context& ctx,
                                                                         const std::string& uuid) = 0;
  // The bills of one printed number (the group name, upper case, as the caller gives it) in UUID order.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByIdentifier(
      const platform::Context& ctx, const std::string& group) = 0;
  virtual platform::Result<std::int64_t> GetIssuedBillsCount(const platform::Context& ctx) = 0;
  virtual platform::Result<std::int64_t> GetReversalBillsCount(const platform::Context& ctx) = 0;
  virtual platform::Result<std::int64_t> GetUnsyncedBillsCount(const platform::Context& ctx) = 0;

  // Bills whose timestamp key lies between the keys of `start` and `end` (each in its own zone, both
  // included, compared as text), in key order. An index entry whose bill is missing is skipped and
  // reported.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsInRange(
      const platform::Context& ctx, const platform::Time& start, const platform::Time& end) = 0;
  // The same range, only the bills of `employeeId` (the zero id: every employee), newest first; errors
  // are returned unreported.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsSortedInRange(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& start,
      const platform::Time& end) = 0;
  // The reversal of the bill `parentUuid` as a list of one; an empty list when there is none.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetReversalBillByParentId(
      const platform::Context& ctx, const std::string& parentUuid) = 0;
  // Unsynced bills older than `olderThan` (now minus their Timestamp), in UUID order.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetUnsentIssuedBillsForFURS(
      const platform::Context& ctx, platform::Duration olderThan) = 0;
  // The bill's lines summed per VAT group, in no particular order.
  virtual platform::Result<platform::List<DataStructures::Tax>> GetTax(const platform::Context& ctx,
                                                                       const std::string& uuid) = 0;
  // The bill's lines summed per VAT rate and consumption-tax rate, in no particular order.
  virtual platform::Result<platform::List<DataStructures::Tax>> GetConsumptionTax(const platform::Context& ctx,
                                                                                  const std::string& uuid) = 0;
  // Writes the codes into the bill's fiscal data (when it has some) and confirms the bill.
  virtual platform::Result<DataStructures::IssuedBill> SetFiscalizationConfirmation(
      const platform::Context& ctx, const std::string& uuid, const platform::Map<std::string>& data) = 0;
  virtual platform::Result<void> SetSubsequentSendOnIssuedBill(const platform::Context& ctx,
                                                               const std::string& uuid) = 0;
  // Marks the bill sent and takes it off the unsynced list; a bill already sent is returned unchanged.
  virtual platform::Result<DataStructures::IssuedBill> SetSendToCloud(const platform::Context& ctx,
                                                                      const std::string& uuid) = 0;
  virtual platform::Result<void> UpdateCopyNumber(const platform::Context& ctx, const std::string& uuid) = 0;
  virtual platform::Result<void> UpdateIssuedBillPayments(
      const platform::Context& ctx, const platform::List<DataStructures::PaymentTypeOnBill>& payments,
      const std::string& uuid) = 0;
  virtual platform::Result<void> UpdateIssuedBillBuyer(const platform::Context& ctx, const std::string& uuid,
                                                       const DataStructures::BuyerOnBill& buyer) = 0;
  // ErrNotFound, unreported, when absent.
  virtual platform::Result<void> UpdateIssuedBillInvoiceNote(const platform::Context& ctx, const std::string& uuid,
                                                             const std::string& note,
                                                             const platform::Time& editedAt) = 0;
  // Removes every bill whose timestamp key is not below the key of `cutOff`, with its entries.
  virtual platform::Result<void> DeleteAllFutureBills(const platform::Context& ctx, const platform::Time& cutOff) = 0;
  // The retention purge: removes, oldest key first, at most `limit` bills whose timestamp key is below
  // the key of `threshold`, keeping unsynced ones; returns the number removed.
  virtual platform::Result<std::int64_t> DeleteSyncedBillsOlderThan(const platform::Context& ctx,
                                                                    const platform::Time& threshold,
                                                                    std::int64_t limit) = 0;

  // Process payments: one record per payment type in the bill's sub-bucket of process_payments.
  virtual platform::Result<void> CreateProcessPayment(const platform::Context& ctx,
                                                      const DataStructures::ProcessPayments& payment) = 0;
  virtual platform::Result<void> CreateProcessPayments(
      const platform::Context& ctx, const platform::List<DataStructures::ProcessPayments>& payments) = 0;
  // An absent record is no error.
  virtual platform::Result<void> DeleteProcessPayment(const platform::Context& ctx,
                                                      const platform::ObjectId& paymentTypeId,
                                                      const std::string& billUuid) = 0;
  // The bill's records at once; a bill without any fails with the engine's bucket-not-found error.
  virtual platform::Result<void> DeleteAllProcessPayments(const platform::Context& ctx,
                                                          const std::string& billUuid) = 0;
  // The read-modify-writes of one record return it as changed, and ErrNotFound, unreported, when the
  // bill has no record of that payment type. `customData`, when given, replaces CustomData.
  virtual platform::Result<DataStructures::ProcessPayments> AddToAmountProcessPayment(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      std::int64_t amount, const std::optional<platform::Map<std::string>>& customData) = 0;
  virtual platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentAmount(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      std::int64_t amount) = 0;
  virtual platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentProcessedStatus(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::string& paymentUuid) = 0;
  // Merges the entries into CustomData; Timestamp stays.
  virtual platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentCustomData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const platform::Map<std::string>& customData) = 0;
  // Terminal data becomes "pos" integration data; none clears the integration data.
  virtual platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentPosData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::string& paymentUuid, const std::optional<DataStructures::PosPaymentData>& posData) = 0;
  virtual platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentIntegrationData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::optional<DataStructures::PaymentIntegrationData>& integrationData) = 0;
  virtual platform::Result<DataStructures::ProcessPayments> GetProcessPaymentByPaymentTypeId(
      const platform::Context& ctx, const std::string& billUuid, const platform::ObjectId& paymentTypeId) = 0;
  virtual platform::Result<platform::List<DataStructures::ProcessPayments>> GetProcessPaymentsByUuid(
      const platform::Context& ctx, const std::string& billUuid) = 0;
  // The bill's records with their payment types from the set `database`; ErrNotFound when a type is
  // missing there.
  virtual platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> GetProcessPaymentsFrontend(
      const platform::Context& ctx, const std::string& database, const std::string& billUuid) = 0;
  // The records of every bill taken on this cash register; unreadable records are left out.
  virtual platform::Result<platform::List<DataStructures::ProcessPayments>> GetProcessPaymentsByCashRegisterId(
      const platform::Context& ctx, const platform::ObjectId& cashRegisterId) = 0;
  // Removes the records whose Timestamp is before `before`, in every bill.
  virtual platform::Result<void> DeleteAllProcessPaymentsBeforeDate(const platform::Context& ctx,
                                                                    const platform::Time& before) = 0;

  // Returnable packaging: the configuration of a catalogue set, the movements and the packaging bills.
  virtual platform::Result<void> CreateReturnablePackagingConfiguration(
      const platform::Context& ctx, const DataStructures::ReturnablePackagingConfiguration& configuration,
      const std::string& database) = 0;
  // ErrNotFound, unreported, when the set has none.
  virtual platform::Result<DataStructures::ReturnablePackagingConfiguration> GetReturnablePackagingConfiguration(
      const platform::Context& ctx, const std::string& database) = 0;
  // The configured types, enabled or not.
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingType>> GetReturnablePackagingTypes(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<void> AddReturnablePackaging(const platform::Context& ctx,
                                                        const DataStructures::ReturnablePackagingOnBill& packaging) = 0;
  virtual platform::Result<DataStructures::ReturnablePackagingOnBill> UpdateReturnablePackagingSendToCloud(
      const platform::Context& ctx, const std::string& packagingUuid) = 0;
  // The unsent movements in UUID order.
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingOnBill>> GetAllReturnablePackagings(
      const platform::Context& ctx) = 0;
  // Every movement of the bill, sent or not, in UUID order.
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingOnBill>> GetReturnablePackagingByBillUuid(
      const platform::Context& ctx, const std::string& billUuid) = 0;
  // Gives the bill's movements of that type the payments and marks them unsent.
  virtual platform::Result<void> UpdateReturnablePackagingByBillUUID(
      const platform::Context& ctx, const std::string& packagingType, const std::string& billUuid,
      const platform::List<DataStructures::PaymentTypeOnBill>& paymentTypes) = 0;
  // Packaging bills live apart from the issued bills, without their indexes and counters.
  virtual platform::Result<void> AddReturnablePackagingIssuedBill(const platform::Context& ctx,
                                                                  const DataStructures::IssuedBill& bill) = 0;
  virtual platform::Result<DataStructures::IssuedBill> UpdateReturnablePackagingIssuedBillSendToCloud(
      const platform::Context& ctx, const std::string& billUuid) = 0;
  // The unsent packaging bills in UUID order.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetAllReturnablePackagingIssuedBills(
      const platform::Context& ctx) = 0;

  // Slips, stored under the UUID they carry (a terminal slip under its outcome's UUID).
  virtual platform::Result<void> CreatePosSlip(const platform::Context& ctx, const DataStructures::PosSlip& slip) = 0;
  virtual platform::Result<DataStructures::PosSlip> GetPosSlipById(const platform::Context& ctx,
                                                                   const std::string& slipId) = 0;
  virtual platform::Result<void> CreateMojeKarteSlip(const platform::Context& ctx,
                                                     const DataStructures::MojeKarteSlip& slip) = 0;
  virtual platform::Result<DataStructures::MojeKarteSlip> GetMojeKarteSlipById(const platform::Context& ctx,
                                                                               const std::string& slipId) = 0;
};

}  // namespace DB
