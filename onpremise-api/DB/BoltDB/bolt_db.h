// BoltDB: the store interface DB, every area of it, over one store file of nested buckets.
//
// New finds the file (DB_PATH when set and not empty, else "bolt.db" beside the executable) and opens
// it, creating it readable and writable by its owner alone; a second process opening the same file
// waits until the first closes it. Init runs the first-run initialisation once in the life of a file
// (the installation's identity, the catalogue-set names and the base buckets, in one transaction) and
// then the pending migrations. Failures of New and Init are reported without a request context and
// returned; start-up stops on them.
//
// Every operation has the one shape of operation.h: a trace span named after the operation (type
// "BoltDB") under the request context, one read or write transaction whose body gives the answer, and,
// on failure, a report as the operation's Reports policy says (the policies match the reporting notes of
// the area headers). A write that fails leaves nothing behind. BoltDB holds no cache and no lock of its
// own. After Close or CloseBolt every operation fails with the store's closed-file error.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/kv/env.h"
#include "libs/platform/time/time.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/BoltDB/operation.h"
#include "onpremise-api/DB/db.h"

namespace BoltDB {

class BoltDB : public DB::DB {
 public:
  static platform::Result<std::shared_ptr<BoltDB>> New();
  platform::Result<void> Init();
  platform::Result<void> Close();

  // ---- Schema (schema.h) ----

  platform::Result<void> CloseBolt(const platform::Context& ctx) override;
  platform::Result<void> CreateSyncDatabase(const platform::Context& ctx) override;
  platform::Result<void> DropDatabase(const platform::Context& ctx, const std::string& name) override;
  platform::Result<DataStructures::CurrentDatabaseConfig> GetDatabaseConfig(const platform::Context& ctx) override;
  platform::Result<void> SetUpSchema(const platform::Context& ctx, const std::string& database) override;
  platform::Result<void> SetUpSchemaOpenTabs(const platform::Context& ctx) override;
  platform::Result<void> UpdateDatabaseConfig(const platform::Context& ctx, const std::string& current,
                                              const std::string& backup) override;

  // ---- Configuration (configuration.h) ----

  platform::Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegister(const platform::Context& ctx,
                                                                                 const std::string& database) override;
  platform::Result<void> CreateCashRegister(const platform::Context& ctx, const std::string& database,
                                            const DataStructures::CashRegisterWithBusinessUnit& cashRegister) override;
  platform::Result<DataStructures::CashRegisterStatus> GetCashRegisterStatus(const platform::Context& ctx) override;
  platform::Result<void> UpdateCashRegisterStatus(const platform::Context& ctx,
                                                  const DataStructures::CashRegisterStatus& status) override;
  platform::Result<DataStructures::CashRegisterDeleted> GetCashRegisterDeleted(const platform::Context& ctx) override;
  platform::Result<void> UpdateCashRegisterDeleted(const platform::Context& ctx,
                                                   const DataStructures::CashRegisterDeleted& deleted) override;
  platform::Result<bool> GetCashRegisterSettingsSent(const platform::Context& ctx) override;
  platform::Result<void> SetCashRegisterSettingsSent(const platform::Context& ctx, bool settingsSent) override;
  platform::Result<platform::List<DataStructures::CashRegisterNotice>> GetCashRegisterNotices(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<DataStructures::CashRegisterNotice> GetCashRegisterNoticeById(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& noticeId) override;
  platform::Result<void> ReplaceCashRegisterNotices(const platform::Context& ctx,
                                                    const platform::List<DataStructures::CashRegisterNotice>& notices,
                                                    const std::string& database) override;

  platform::Result<void> CreateEmployees(const platform::Context& ctx,
                                         const platform::List<DataStructures::Employee>& employees,
                                         const std::string& database) override;
  platform::Result<platform::List<DataStructures::Employee>> GetEmployees(const platform::Context& ctx,
                                                                          const std::string& database) override;
  platform::Result<DataStructures::Employee> GetEmployeeById(const platform::Context& ctx, const std::string& database,
                                                             const platform::ObjectId& employeeId) override;
  platform::Result<DataStructures::Employee> GetEmployeeFromPin(const platform::Context& ctx,
                                                                const std::string& database,
                                                                const std::string& accessPin) override;

  platform::Result<DataStructures::OnPremiseData> GetOnPremiseData(const platform::Context& ctx) override;
  platform::Result<void> CreateOnPremiseData(const platform::Context& ctx,
                                             const DataStructures::OnPremiseData& data) override;
  platform::Result<void> DeleteOnPremiseData(const platform::Context& ctx) override;
  platform::Result<void> UpdateOnpremiseName(const platform::Context& ctx, const std::string& name) override;
  platform::Result<void> UpdateOnpremiseErrors(const platform::Context& ctx,
                                               const platform::List<std::string>& errors) override;
  platform::Result<void> UpdateOnpremiseFirstDownload(const platform::Context& ctx,
                                                      const platform::List<std::string>& errors) override;
  platform::Result<void> UpdateOnpremiseReassignedFirstDownload(const platform::Context& ctx) override;
  platform::Result<void> UpdateOnpremiseJwtToken(const platform::Context& ctx, const std::string& token,
                                                 bool reassigned) override;

  platform::Result<platform::Time> GetCashRegisterLastSyncTime(const platform::Context& ctx) override;
  platform::Result<void> UpdateCashRegisterLastSyncTime(const platform::Context& ctx,
                                                        const platform::Time& time) override;
  platform::Result<platform::ObjectId> GetCashRegisterLastSyncId(const platform::Context& ctx) override;
  platform::Result<void> UpdateCashRegisterLastSyncId(const platform::Context& ctx,
                                                      const platform::ObjectId& id) override;
  platform::Result<std::int64_t> GetServerTimeDiff(const platform::Context& ctx) override;
  platform::Result<void> SetServerTime(const platform::Context& ctx,
                                       const DataStructures::ServerTime& serverTime) override;

  platform::Result<DataStructures::FURSCertificate> GetCertificate(const platform::Context& ctx,
                                                                   const std::string& database) override;
  platform::Result<void> CreateCertificate(const platform::Context& ctx, const std::string& database,
                                           const DataStructures::FURSCertificate& certificate) override;

  platform::Result<std::int64_t> NextCounterValue(const platform::Context& ctx, const std::string& year,
                                                  std::int64_t type, const std::string& key) override;
  platform::Result<DataStructures::Counter> GetCounter(const platform::Context& ctx, const std::string& year,
                                                       std::int64_t type, const std::string& key) override;
  platform::Result<void> IncrementCounter(const platform::Context& ctx, const platform::ObjectId& counterId) override;
  platform::Result<void> CreateCounter(const platform::Context& ctx, const DataStructures::Counter& counter) override;
  platform::Result<void> CreateCounters(const platform::Context& ctx,
                                        const platform::List<DataStructures::Counter>& counters) override;
  platform::Result<void> MergeCounters(const platform::Context& ctx,
                                       const platform::List<DataStructures::Counter>& counters) override;

  platform::Result<platform::List<DataStructures::Buyer>> GetBuyers(const platform::Context& ctx) override;
  platform::Result<platform::List<DataStructures::Buyer>> GetUnsyncedBuyers(const platform::Context& ctx) override;
  platform::Result<DataStructures::Buyer> GetBuyerById(const platform::Context& ctx,
                                                       const platform::ObjectId& buyerId) override;
  platform::Result<DataStructures::Buyer> GetBuyerDataFromTaxNumber(const platform::Context& ctx,
                                                                    const std::string& database,
                                                                    const std::string& taxNumber) override;
  platform::Result<void> CreateBuyer(const platform::Context& ctx, const DataStructures::Buyer& buyer) override;
  platform::Result<void> CreateBuyers(const platform::Context& ctx,
                                      const platform::List<DataStructures::Buyer>& buyers) override;
  platform::Result<void> DeleteBuyer(const platform::Context& ctx, const platform::ObjectId& buyerId) override;
  platform::Result<void> SetBuyerSynced(const platform::Context& ctx, const platform::ObjectId& buyerId) override;
  platform::Result<void> CreateMigrationBuyer(const platform::Context& ctx,
                                              const DataStructures::BuyerMigration& migration) override;
  platform::Result<std::int64_t> GetBuyersSyncWatermark(const platform::Context& ctx) override;
  platform::Result<void> SetBuyersSyncWatermark(const platform::Context& ctx, std::int64_t watermark) override;

  platform::Result<DataStructures::CashRegisterConfig> GetCashRegisterConfig(const platform::Context& ctx,
                                                                             const std::string& database) override;
  platform::Result<void> CreateCashRegisterConfig(const platform::Context& ctx,
                                                  const DataStructures::CashRegisterConfig& config,
                                                  const std::string& database) override;
  platform::Result<DataStructures::CourseMenuConfiguration> GetCourseMenuConfiguration(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<void> CreateCourseMenuConfiguration(const platform::Context& ctx,
                                                       const DataStructures::CourseMenuConfiguration& config,
                                                       const std::string& database) override;
  platform::Result<DataStructures::DepositSpecificationConfig> GetDepositSpecificationConfiguration(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<void> CreateDepositSpecificationConfiguration(
      const platform::Context& ctx, const DataStructures::DepositSpecificationConfig& config,
      const std::string& database) override;
  platform::Result<DataStructures::IntegrationsConfig> GetIntegrationsConfig(const platform::Context& ctx,
                                                                             const std::string& database) override;
  platform::Result<void> CreateIntegrationsConfig(const platform::Context& ctx,
                                                  const DataStructures::IntegrationsConfig& config,
                                                  const std::string& database) override;
  platform::Result<DataStructures::TableColorConfig> GetTableColorConfiguration(const platform::Context& ctx,
                                                                                const std::string& database) override;
  platform::Result<void> CreateTableColorConfiguration(const platform::Context& ctx,
                                                       const DataStructures::TableColorConfig& config,
                                                       const std::string& database) override;
  platform::Result<DataStructures::TipsConfiguration> GetTipConfiguration(const platform::Context& ctx,
                                                                          const std::string& database) override;
  platform::Result<void> CreateTipConfiguration(const platform::Context& ctx,
                                                const DataStructures::TipsConfiguration& config,
                                                const std::string& database) override;
  platform::Result<DataStructures::WoltConfig> GetWoltConfiguration(const platform::Context& ctx,
                                                                    const std::string& database) override;
  platform::Result<void> CreateWoltConfiguration(const platform::Context& ctx, const DataStructures::WoltConfig& config,
                                                 const std::string& database) override;
  platform::Result<DataStructures::ResvoConfiguration> GetResvoConfiguration(const platform::Context& ctx,
                                                                             const std::string& database) override;
  platform::Result<void> CreateResvoConfiguration(const platform::Context& ctx,
                                                  const DataStructures::ResvoConfiguration& config,
                                                  const std::string& database) override;
  platform::Result<void> CreateWebConfig(const platform::Context& ctx, const DataStructures::WebConfig& config,
                                         const std::string& database) override;
  platform::Result<DataStructures::WebConfig> GetWebConfig(const platform::Context& ctx,
                                                           const std::string& database) override;
  platform::Result<void> CreatePrinterConfig(const platform::Context& ctx, const DataStructures::PrinterConfig& config,
                                             const std::string& database) override;
  platform::Result<void> CreatePrinterConfigs(const platform::Context& ctx,
                                              const platform::List<DataStructures::PrinterConfig>& printerConfigs,
                                              const std::string& database) override;
  platform::Result<DataStructures::PrinterConfig> GetPrinterConfig(const platform::Context& ctx,
                                                                   const std::string& database) override;
  platform::Result<DataStructures::PrinterConfig> GetPrinterConfigById(const platform::Context& ctx,
                                                                       const std::string& database,
                                                                       const platform::ObjectId& printerId) override;
  platform::Result<void> CreateLogos(const platform::Context& ctx, const std::string& database,
                                     const platform::List<DataStructures::Logo>& logos) override;
  platform::Result<DataStructures::Logo> GetLogoByIdAndSize(const platform::Context& ctx, const std::string& database,
                                                            const platform::ObjectId& logoId,
                                                            std::int64_t size) override;
  platform::Result<platform::List<DataStructures::ResvoReservedTable>> GetResvoReservedTables(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<void> ReplaceResvoReservedTables(
      const platform::Context& ctx, const std::string& database,
      const platform::List<DataStructures::ResvoReservedTable>& tables) override;

  platform::Result<void> CreateWorkPremises(const platform::Context& ctx,
                                            const platform::List<DataStructures::Room>& workPremises,
                                            const std::string& database) override;
  platform::Result<platform::List<DataStructures::Room>> GetWorkPremises(const platform::Context& ctx,
                                                                         const std::string& database) override;
  platform::Result<platform::List<DataStructures::Room>> GetTableData(const platform::Context& ctx,
                                                                      const std::string& database,
                                                                      const platform::ObjectId& tableId) override;
  platform::Result<void> CreateHotelRooms(const platform::Context& ctx,
                                          const platform::List<DataStructures::HotelRoom>& hotelRooms,
                                          const std::string& database) override;
  platform::Result<platform::List<DataStructures::HotelRooms>> GetHotelRooms(const platform::Context& ctx,
                                                                             const std::string& database) override;

  // ---- Catalogue (catalogue.h) ----

  platform::Result<void> CreateSupergroupDisplayGroups(
      const platform::Context& ctx, const platform::List<DataStructures::SupergroupDisplayGroup>& supergroups,
      const std::string& database) override;
  platform::Result<void> CreateProductDisplayGroups(const platform::Context& ctx,
                                                    const platform::List<DataStructures::DisplayGroup>& groups,
                                                    const std::string& database) override;
  platform::Result<void> CreateProducts(const platform::Context& ctx,
                                        const platform::List<DataStructures::Product>& products,
                                        const std::string& database) override;
  platform::Result<platform::List<DataStructures::DisplayGroup>> GetProductDisplayGroups(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<platform::List<DataStructures::SupergroupDisplayGroup>> GetSupergroupDisplayGroups(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<platform::List<DataStructures::Product>> GetProducts(const platform::Context& ctx,
                                                                        const std::string& database) override;
  platform::Result<DataStructures::Product> GetProductById(const platform::Context& ctx, const std::string& database,
                                                           const platform::ObjectId& productId) override;
  platform::Result<std::map<platform::ObjectId, DataStructures::Product>> GetProductsByIds(
      const platform::Context& ctx, const std::string& database,
      const platform::List<platform::ObjectId>& productIds) override;
  platform::Result<DataStructures::ProductDisplayGroup> GetProductByIdFromDisplayGroup(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& productId) override;
  platform::Result<DataStructures::BarcodeProductCheckResult> CheckIfProductWithBarcodeExists(
      const platform::Context& ctx, const std::string& database, const std::string& barcode) override;
  platform::Result<void> CreatePriceLists(const platform::Context& ctx,
                                          const platform::List<DataStructures::PriceList>& priceLists,
                                          const std::string& database) override;
  platform::Result<platform::List<DataStructures::PriceList>> GetPriceLists(const platform::Context& ctx,
                                                                            const std::string& database) override;
  platform::Result<void> CreatePriceListItems(const platform::Context& ctx,
                                              const platform::List<DataStructures::PriceListItem>& items,
                                              const std::string& database) override;
  platform::Result<std::int64_t> GetPriceForProductFromPriceList(const platform::Context& ctx,
                                                                 const std::string& database,
                                                                 const platform::ObjectId& productId) override;
  platform::Result<std::map<platform::ObjectId, std::int64_t>> GetPricesForProductsFromPriceList(
      const platform::Context& ctx, const std::string& database,
      const platform::List<platform::ObjectId>& productIds) override;
  platform::Result<::DB::PriceCandidates> GetPriceCandidates(
      const platform::Context& ctx, const std::string& database,
      const platform::List<platform::ObjectId>& productIds) override;
  platform::Result<void> CreateModificators(const platform::Context& ctx,
                                            const platform::List<DataStructures::Modificator>& modificators,
                                            const std::string& database) override;
  platform::Result<platform::List<DataStructures::Modificator>> GetModificators(const platform::Context& ctx,
                                                                                const std::string& database) override;
  platform::Result<std::int64_t> GetDiscountForProductFromModificator(const platform::Context& ctx,
                                                                      const std::string& database,
                                                                      const platform::ObjectId& productId) override;
  platform::Result<std::int64_t> GetDiscountForOrderOptionFromModificator(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& productId,
      const platform::ObjectId& optionGroupId) override;
  platform::Result<void> CreatePaymentTypes(const platform::Context& ctx,
                                            const platform::List<DataStructures::PaymentType>& paymentTypes,
                                            const std::string& database) override;
  platform::Result<platform::List<DataStructures::PaymentType>> GetPaymentTypes(const platform::Context& ctx,
                                                                                const std::string& database) override;
  platform::Result<DataStructures::PaymentType> GetPaymentTypeById(const platform::Context& ctx,
                                                                   const std::string& database,
                                                                   const platform::ObjectId& paymentTypeId) override;
  platform::Result<void> CreateQuickPaymentTypes(const platform::Context& ctx,
                                                 const DataStructures::QuickPaymentTypesConfig& config,
                                                 const std::string& database) override;
  platform::Result<DataStructures::QuickPaymentTypesConfig> GetQuickPaymentTypes(const platform::Context& ctx,
                                                                                 const std::string& database) override;
  platform::Result<void> CreatePredefinedDiscounts(const platform::Context& ctx,
                                                   const platform::List<DataStructures::PredefinedDiscount>& discounts,
                                                   const std::string& database) override;
  platform::Result<platform::List<DataStructures::PredefinedDiscount>> GetPredefinedDiscounts(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<DataStructures::PredefinedDiscount> GetPredefinedDiscountById(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& discountId) override;
  platform::Result<void> CreateVATGroups(const platform::Context& ctx,
                                         const platform::List<DataStructures::VATGroup>& groups,
                                         const std::string& database) override;
  platform::Result<platform::List<DataStructures::VATGroup>> GetVATGroups(const platform::Context& ctx,
                                                                          const std::string& database) override;
  platform::Result<void> CreateWarehouses(const platform::Context& ctx,
                                          const platform::List<DataStructures::Warehouse>& warehouses,
                                          const std::string& database) override;
  platform::Result<platform::List<DataStructures::Warehouse>> GetWarehouses(const platform::Context& ctx,
                                                                            const std::string& database) override;
  std::uint64_t GetCatalogueVersion() override;

  // ---- OpenBills (open_bills.h) ----

  platform::Result<void> InOneWrite(const platform::Context& ctx,
                                    const std::function<platform::Result<void>(const platform::Context&)>& work,
                                    const std::function<void()>& queued = {}) override;
  platform::Result<void> CreateBill(const platform::Context& ctx, const DataStructures::OrderBill& bill) override;
  platform::Result<void> CreateBills(const platform::Context& ctx,
                                     const platform::List<DataStructures::OrderBill>& bills) override;
  platform::Result<DataStructures::OrderBill> GetBillById(const platform::Context& ctx,
                                                          const std::string& uuid) override;
  platform::Result<platform::List<DataStructures::OrderBill>> GetAllOpenBills(const platform::Context& ctx) override;
  platform::Result<DataStructures::OrderProducts> GetItemOnBillByUuid(const platform::Context& ctx,
                                                                      const std::string& uuid,
                                                                      const std::string& itemUuid) override;
  platform::Result<void> UpdateBill(const platform::Context& ctx, const DataStructures::OrderBill& bill) override;
  platform::Result<DataStructures::OrderBill> UpdateBillCreatedByEmployee(
      const platform::Context& ctx, const std::string& uuid, const platform::ObjectId& employeeId) override;
  platform::Result<std::pair<DataStructures::OrderBill, platform::ObjectId>> UpdateTableIdOnBillByUuid(
      const platform::Context& ctx, const std::string& uuid, const std::string& newUuid,
      const platform::ObjectId& tableId) override;
  platform::Result<DataStructures::Sum> CalculateBillTotalPrice(const platform::Context& ctx,
                                                                const std::string& uuid) override;
  platform::Result<DataStructures::OrderBill> SetBillTotalPrice(const platform::Context& ctx, const std::string& uuid,
                                                                const DataStructures::Sum& sum) override;
  platform::Result<DataStructures::OrderBill> SetNotIssuedFlag(const platform::Context& ctx,
                                                               const std::string& uuid) override;
  platform::Result<DataStructures::OrderBill> PrintBill(const platform::Context& ctx, const std::string& uuid) override;
  platform::Result<DataStructures::OrderBill> PrintDeclinedBill(const platform::Context& ctx,
                                                                const std::string& uuid) override;
  platform::Result<void> DeleteOpenTabBill(const platform::Context& ctx, const std::string& uuid) override;
  platform::Result<void> ReKeyOpenBills(const platform::Context& ctx, const platform::Time& now) override;
  platform::Result<DataStructures::OrderBill> AddBuyerToBill(const platform::Context& ctx, const std::string& uuid,
                                                             const DataStructures::BuyerOnBill& buyer) override;
  platform::Result<DataStructures::OrderBill> DeleteBuyerFromBill(const platform::Context& ctx,
                                                                  const std::string& uuid) override;
  platform::Result<DataStructures::OrderBill> AddNoteToBill(const platform::Context& ctx, const std::string& uuid,
                                                            const DataStructures::BillNote& note) override;
  platform::Result<DataStructures::OrderBill> DeleteNoteFromBill(const platform::Context& ctx,
                                                                 const std::string& uuid) override;
  platform::Result<DataStructures::OrderBill> AddInvoiceNoteToBill(const platform::Context& ctx,
                                                                   const std::string& uuid,
                                                                   const std::string& note) override;
  platform::Result<DataStructures::OrderBill> AddDiscountToBill(const platform::Context& ctx, const std::string& uuid,
                                                                std::int64_t discount) override;
  platform::Result<DataStructures::OrderBill> DeleteDiscountBill(const platform::Context& ctx,
                                                                 const std::string& uuid) override;
  platform::Result<void> UpdateBuyerOnBills(const platform::Context& ctx, const DataStructures::Buyer& buyer) override;
  platform::Result<void> UpdateBuyersOnBills(const platform::Context& ctx) override;
  platform::Result<platform::List<DataStructures::OrderBill>> GetBillsForTableById(
      const platform::Context& ctx, const platform::ObjectId& tableId) override;
  platform::Result<platform::List<DataStructures::OpenTable>> GetOpenTables(const platform::Context& ctx) override;
  platform::Result<DataStructures::OpenTable> GetOpenTableById(const platform::Context& ctx,
                                                               const platform::ObjectId& tableId) override;
  platform::Result<bool> HasBillsOnTable(const platform::Context& ctx, const platform::ObjectId& tableId) override;
  platform::Result<DataStructures::OpenTable> GetStoredOpenTableById(const platform::Context& ctx,
                                                                     const platform::ObjectId& tableId) override;
  platform::Result<platform::List<DataStructures::OpenTable>> GetOpenTablesByEmployeeId(
      const platform::Context& ctx, const platform::ObjectId& employeeId) override;
  platform::Result<void> CreateTable(const platform::Context& ctx, const DataStructures::OpenTable& table) override;
  platform::Result<void> CreateTables(const platform::Context& ctx,
                                      const platform::List<DataStructures::OpenTable>& tables) override;
  platform::Result<void> UpdateTable(const platform::Context& ctx, const DataStructures::OpenTable& table) override;
  platform::Result<void> IsTableOpen(const platform::Context& ctx, const platform::ObjectId& tableId) override;
  platform::Result<void> DeleteTable(const platform::Context& ctx, const platform::ObjectId& tableId) override;
  platform::Result<DataStructures::OpenTable> UpdateUserIdOnTable(const platform::Context& ctx,
                                                                  const platform::ObjectId& tableId,
                                                                  const platform::ObjectId& employeeId) override;
  platform::Result<platform::List<DataStructures::OrderBill>> UpdateBillsAfterSplitting(
      const platform::Context& ctx, const platform::List<DataStructures::OrderBill>& bills,
      const platform::ObjectId& tableId) override;
  platform::Result<void> DeleteAllOpenTabsBeforeDate(const platform::Context& ctx, const platform::Time& time,
                                                     const platform::List<std::string>& spared) override;
  platform::Result<void> ReplaceOpenTabsAndTables(const platform::Context& ctx,
                                                  const platform::List<DataStructures::OpenTable>& tables,
                                                  const platform::List<DataStructures::OrderBill>& bills) override;
  platform::Result<void> CreateArchivedBill(const platform::Context& ctx,
                                            const DataStructures::DeletedOrderBill& bill) override;
  ::DB::Partial<DataStructures::DeletedOrderBill> GetArchivedBills(const platform::Context& ctx,
                                                                   const platform::Time& from) override;
  platform::Result<DataStructures::DeletedOrderBill> GetArchivedBillByUuid(const platform::Context& ctx,
                                                                           const std::string& uuid) override;
  platform::Result<void> CreateDeletedProducts(const platform::Context& ctx,
                                               const DataStructures::DeletedProduct& product) override;
  ::DB::Partial<DataStructures::DeletedProduct> GetDeletedProducts(const platform::Context& ctx,
                                                                   const platform::Time& from) override;
  platform::Result<DataStructures::DeletedProduct> GetDeletedProductByUuid(const platform::Context& ctx,
                                                                           const std::string& uuid) override;
  platform::Result<platform::List<DataStructures::DeletedProduct>> GetDeletedProductsByBillUUid(
      const platform::Context& ctx, const std::string& billUuid) override;
  platform::Result<DataStructures::WoltOrderBill> GetWoltOrderBillByWoltId(const platform::Context& ctx,
                                                                           const std::string& woltId) override;
  platform::Result<platform::List<DataStructures::WoltOrderBill>> GetWoltOrderBills(
      const platform::Context& ctx) override;
  platform::Result<void> UpdateWoltOrderBill(const platform::Context& ctx,
                                             const DataStructures::WoltOrderBill& order) override;
  platform::Result<void> ReplaceWoltOrderBills(const platform::Context& ctx,
                                               const platform::List<DataStructures::WoltOrderBill>& orders) override;
  platform::Result<DataStructures::OrderBill> UpdateQtyOnBillItem(const platform::Context& ctx,
                                                                  const std::string& billUuid,
                                                                  const std::string& itemUuid,
                                                                  std::int64_t qty,
                                                                  const ::DB::BillFinish& finish = {}) override;
  platform::Result<DataStructures::OrderBill> SumQtyOnBillItem(const platform::Context& ctx,
                                                               const std::string& billUuid, const std::string& itemUuid,
                                                               std::int64_t qty, std::int64_t qtyType) override;
  platform::Result<DataStructures::OrderBill> UpdateCourseMenuOnBillItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const std::optional<DataStructures::CourseMenu>& courseMenu) override;
  platform::Result<DataStructures::OrderBill> UpdateOrderOptionsOnItemBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::List<DataStructures::ProductOrderOptionBill>& selectedOptions,
      const platform::List<DataStructures::AdditionalOrderOption>& additionalOrderOptions) override;
  platform::Result<DataStructures::OrderBill> UpdateAdditionalOrderOptionsOnItemBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::List<DataStructures::AdditionalOrderOption>& additionalOrderOptions) override;
  platform::Result<DataStructures::OrderBill> AddOptionToBillItem(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid,
      const platform::List<DataStructures::ProductOrderOptionBill>& selectedOptions) override;
  platform::Result<DataStructures::OrderBill> UpdateOptionQtyOnBillItem(const platform::Context& ctx,
                                                                        const std::string& billUuid,
                                                                        const std::string& itemUuid,
                                                                        const platform::ObjectId& optionId,
                                                                        std::int64_t qty) override;
  platform::Result<DataStructures::OrderBill> SumOptionQtyOnBillItem(const platform::Context& ctx,
                                                                     const std::string& billUuid,
                                                                     const std::string& itemUuid,
                                                                     const platform::ObjectId& optionId,
                                                                     std::int64_t qty, std::int64_t qtyType) override;
  platform::Result<DataStructures::OrderBill> DeleteOptionBillItem(const platform::Context& ctx,
                                                                   const std::string& billUuid,
                                                                   const std::string& itemUuid,
                                                                   const platform::ObjectId& optionId) override;
  platform::Result<DataStructures::OrderBill> UpdateProductNameOnBillItem(const platform::Context& ctx,
                                                                          const std::string& billUuid,
                                                                          const std::string& itemUuid,
                                                                          const std::string& name) override;
  platform::Result<DataStructures::OrderBill> AddNoteToBillItem(const platform::Context& ctx,
                                                                const std::string& billUuid,
                                                                const std::string& itemUuid,
                                                                const std::string& note) override;
  platform::Result<DataStructures::OrderBill> DeleteNoteBillItem(const platform::Context& ctx,
                                                                 const std::string& billUuid,
                                                                 const std::string& itemUuid) override;
  platform::Result<DataStructures::OrderBill> AddDiscountToBillItem(const platform::Context& ctx,
                                                                    const std::string& billUuid,
                                                                    const std::string& itemUuid, std::int64_t discount,
                                                                    bool canBeTransferred,
                                                                    const std::string& discountType) override;
  platform::Result<DataStructures::OrderBill> DeleteDiscountBillItem(const platform::Context& ctx,
                                                                     const std::string& billUuid,
                                                                     const std::string& itemUuid) override;
  platform::Result<DataStructures::OrderBill> AddItemToBill(const platform::Context& ctx, const std::string& uuid,
                                                            const DataStructures::OrderProducts& product,
                                                            const ::DB::BillFinish& finish = {}) override;
  platform::Result<DataStructures::OrderBill> DeleteItemFromBill(const platform::Context& ctx,
                                                                 const std::string& billUuid,
                                                                 const std::string& itemUuid) override;
  platform::Result<DataStructures::OrderBill> DeleteUnprintedItems(const platform::Context& ctx,
                                                                   const std::string& billUuid) override;
  platform::Result<std::optional<DataStructures::OrderProducts>> CheckItemsOnBillByIdAndPrice(
      const platform::Context& ctx, const std::string& uuid, const platform::ObjectId& itemId, std::int64_t price,
      std::int64_t modificator, const std::string& originalProductName) override;
  platform::Result<platform::List<DataStructures::OrderProducts>> CheckItemsOnBillByIdPriceAndOptions(
      const platform::Context& ctx, const std::string& uuid, const platform::ObjectId& itemId, std::int64_t price,
      std::int64_t modificator, const std::string& originalProductName) override;
  platform::Result<bool> CheckOptionsOnBillByIdAndPrice(const platform::Context& ctx, const std::string& billUuid,
                                                        const std::string& itemUuid, const platform::ObjectId& optionId,
                                                        std::int64_t price) override;
  platform::Result<DataStructures::OrderBill> UpdateReturnablePackagingItemsOnBill(
      const platform::Context& ctx, const std::string& billUuid,
      const platform::List<DataStructures::OrderProducts>& returnablePackaging) override;
  platform::Result<DataStructures::OrderProducts> GetReturnablePackagingItemOnBillByUuid(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid) override;
  platform::Result<DataStructures::OrderBill> SumQtyOnBillReturnablePackagingItem(const platform::Context& ctx,
                                                                                  const std::string& billUuid,
                                                                                  const std::string& itemUuid,
                                                                                  std::int64_t qty,
                                                                                  std::int64_t qtyType) override;
  platform::Result<DataStructures::OrderBill> UpdateQtyOnBillReturnablePackagingItem(const platform::Context& ctx,
                                                                                     const std::string& billUuid,
                                                                                     const std::string& itemUuid,
                                                                                     std::int64_t qty) override;
  platform::Result<DataStructures::OrderBill> DeleteReturnablePackagingItemFromBill(
      const platform::Context& ctx, const std::string& billUuid, const std::string& itemUuid) override;

  // ---- IssuedBills (issued_bills.h) ----

  platform::Result<void> CreateIssuedBill(const platform::Context& ctx,
                                          const DataStructures::IssuedBill& bill) override;
  platform::Result<DataStructures::IssuedBill> CreateNumberedIssuedBill(const platform::Context& ctx,
                                                                        const std::string& year, std::int64_t type,
                                                                        const std::string& key,
                                                                        const NumberedBill& complete) override;
  platform::Result<void> CreateIssuedBills(const platform::Context& ctx,
                                           const platform::List<DataStructures::IssuedBill>& bills) override;
  platform::Result<DataStructures::IssuedBill> GetIssuedBillById(const platform::Context& ctx,
                                                                 const std::string& uuid) override;
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByIdentifier(
      const platform::Context& ctx, const std::string& group) override;
  platform::Result<std::int64_t> GetIssuedBillsCount(const platform::Context& ctx) override;
  platform::Result<std::int64_t> GetReversalBillsCount(const platform::Context& ctx) override;
  platform::Result<std::int64_t> GetUnsyncedBillsCount(const platform::Context& ctx) override;

  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsInRange(
      const platform::Context& ctx, const platform::Time& start, const platform::Time& end) override;
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsSortedInRange(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& start,
      const platform::Time& end) override;
  platform::Result<platform::List<DataStructures::IssuedBill>> GetReversalBillByParentId(
      const platform::Context& ctx, const std::string& parentUuid) override;
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByOriginalUuid(
      const platform::Context& ctx, const std::string& originalUuid) override;
  platform::Result<platform::List<DataStructures::IssuedBill>> GetUnsentIssuedBillsForFURS(
      const platform::Context& ctx, platform::Duration olderThan) override;
  platform::Result<platform::List<DataStructures::Tax>> GetTax(const platform::Context& ctx,
                                                               const std::string& uuid) override;
  platform::Result<platform::List<DataStructures::Tax>> GetConsumptionTax(const platform::Context& ctx,
                                                                          const std::string& uuid) override;
  platform::Result<DataStructures::IssuedBill> SetFiscalizationConfirmation(
      const platform::Context& ctx, const std::string& uuid, const platform::Map<std::string>& data) override;
  platform::Result<void> SetSubsequentSendOnIssuedBill(const platform::Context& ctx, const std::string& uuid) override;
  platform::Result<void> MarkIssuedBillConfirmation(const platform::Context& ctx, const std::string& uuid,
                                                    bool subsequent, bool sent,
                                                    const std::optional<platform::Map<std::string>>& fiscal) override;
  platform::Result<DataStructures::IssuedBill> SetSendToCloud(const platform::Context& ctx,
                                                              const std::string& uuid) override;
  platform::Result<void> UpdateCopyNumber(const platform::Context& ctx, const std::string& uuid) override;
  platform::Result<void> UpdateIssuedBillPayments(const platform::Context& ctx,
                                                  const platform::List<DataStructures::PaymentTypeOnBill>& payments,
                                                  const std::string& uuid) override;
  platform::Result<void> UpdateIssuedBillBuyer(const platform::Context& ctx, const std::string& uuid,
                                               const DataStructures::BuyerOnBill& buyer) override;
  platform::Result<void> UpdateIssuedBillInvoiceNote(const platform::Context& ctx, const std::string& uuid,
                                                     const std::string& note, const platform::Time& editedAt) override;
  platform::Result<void> DeleteAllFutureBills(const platform::Context& ctx, const platform::Time& cutOff) override;
  platform::Result<std::int64_t> DeleteSyncedBillsOlderThan(const platform::Context& ctx,
                                                            const platform::Time& threshold,
                                                            std::int64_t limit) override;

  // ---- Payments (payments.h) ----

  platform::Result<void> CreateProcessPayment(const platform::Context& ctx,
                                              const DataStructures::ProcessPayments& payment) override;
  platform::Result<void> CreateProcessPayments(
      const platform::Context& ctx, const platform::List<DataStructures::ProcessPayments>& payments) override;
  platform::Result<void> DeleteProcessPayment(const platform::Context& ctx, const platform::ObjectId& paymentTypeId,
                                              const std::string& billUuid) override;
  platform::Result<void> DeleteAllProcessPayments(const platform::Context& ctx, const std::string& billUuid) override;
  platform::Result<DataStructures::ProcessPayments> AddToAmountProcessPayment(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      std::int64_t amount, const std::optional<platform::Map<std::string>>& customData) override;
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentAmount(const platform::Context& ctx,
                                                                               const platform::ObjectId& paymentTypeId,
                                                                               const std::string& billUuid,
                                                                               std::int64_t amount) override;
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentProcessedStatus(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::string& paymentUuid) override;
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentCustomData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const platform::Map<std::string>& customData) override;
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentPosData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::string& paymentUuid, const std::optional<DataStructures::PosPaymentData>& posData) override;
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentIntegrationData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::optional<DataStructures::PaymentIntegrationData>& integrationData) override;
  platform::Result<DataStructures::ProcessPayments> GetProcessPaymentByPaymentTypeId(
      const platform::Context& ctx, const std::string& billUuid, const platform::ObjectId& paymentTypeId) override;
  platform::Result<platform::List<DataStructures::ProcessPayments>> GetProcessPaymentsByUuid(
      const platform::Context& ctx, const std::string& billUuid) override;
  platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> GetProcessPaymentsFrontend(
      const platform::Context& ctx, const std::string& database, const std::string& billUuid) override;
  platform::Result<platform::List<DataStructures::ProcessPayments>> GetProcessPaymentsByCashRegisterId(
      const platform::Context& ctx, const platform::ObjectId& cashRegisterId) override;
  platform::Result<void> DeleteAllProcessPaymentsBeforeDate(const platform::Context& ctx,
                                                            const platform::Time& before) override;

  platform::Result<void> CreateReturnablePackagingConfiguration(
      const platform::Context& ctx, const DataStructures::ReturnablePackagingConfiguration& configuration,
      const std::string& database) override;
  platform::Result<DataStructures::ReturnablePackagingConfiguration> GetReturnablePackagingConfiguration(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingType>> GetReturnablePackagingTypes(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<void> AddReturnablePackaging(const platform::Context& ctx,
                                                const DataStructures::ReturnablePackagingOnBill& packaging) override;
  platform::Result<DataStructures::ReturnablePackagingOnBill> UpdateReturnablePackagingSendToCloud(
      const platform::Context& ctx, const std::string& packagingUuid) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingOnBill>> GetAllReturnablePackagings(
      const platform::Context& ctx) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingOnBill>> GetReturnablePackagingByBillUuid(
      const platform::Context& ctx, const std::string& billUuid) override;
  platform::Result<void> UpdateReturnablePackagingByBillUUID(
      const platform::Context& ctx, const std::string& packagingType, const std::string& billUuid,
      const platform::List<DataStructures::PaymentTypeOnBill>& paymentTypes) override;
  platform::Result<void> AddReturnablePackagingIssuedBill(const platform::Context& ctx,
                                                          const DataStructures::IssuedBill& bill) override;
  platform::Result<DataStructures::IssuedBill> UpdateReturnablePackagingIssuedBillSendToCloud(
      const platform::Context& ctx, const std::string& billUuid) override;
  platform::Result<platform::List<DataStructures::IssuedBill>> GetAllReturnablePackagingIssuedBills(
      const platform::Context& ctx) override;

  platform::Result<void> CreatePosSlip(const platform::Context& ctx, const DataStructures::PosSlip& slip) override;
  platform::Result<DataStructures::PosSlip> GetPosSlipById(const platform::Context& ctx,
                                                           const std::string& slipId) override;
  platform::Result<void> CreateMojeKarteSlip(const platform::Context& ctx,
                                             const DataStructures::MojeKarteSlip& slip) override;
  platform::Result<DataStructures::MojeKarteSlip> GetMojeKarteSlipById(const platform::Context& ctx,
                                                                       const std::string& slipId) override;

  // ---- Journals (journals.h) ----

  platform::Result<void> CreateCashRegisterJournalEvent(const platform::Context& ctx,
                                                        const CommonLib::DataStructures::JournalEvent& event) override;
  platform::Result<void> CreateCashRegisterJournalEvents(
      const platform::Context& ctx, const platform::List<CommonLib::DataStructures::JournalEvent>& events) override;
  platform::Result<::DB::JournalRead<CommonLib::DataStructures::JournalEvent>> GetJournalEvents(
      const platform::Context& ctx) override;
  platform::Result<void> DeleteJournalEvents(
      const platform::Context& ctx, const platform::List<CommonLib::DataStructures::JournalEvent>& events) override;
  platform::Result<std::vector<std::string>> QuarantineJournalEvents(const platform::Context& ctx,
                                                                     const std::vector<std::string>& keys) override;
  platform::Result<void> CreateGasStationJournalEvent(
      const platform::Context& ctx, const CommonLib::DataStructures::GasStationJournalEvent& event) override;
  platform::Result<::DB::JournalRead<CommonLib::DataStructures::GasStationJournalEvent>> GetGasStationJournalEvents(
      const platform::Context& ctx) override;
  platform::Result<void> DeleteGasStationJournalEvents(
      const platform::Context& ctx,
      const platform::List<CommonLib::DataStructures::GasStationJournalEvent>& events) override;
  platform::Result<std::vector<std::string>> QuarantineGasStationJournalEvents(
      const platform::Context& ctx, const std::vector<std::string>& keys) override;

  // ---- FuelSettlements (fuel_settlements.h) ----

  platform::Result<void> CreateFuelSettlements(const platform::Context& ctx,
                                               const platform::List<::DB::FuelSettlement>& records) override;
  platform::Result<platform::List<::DB::FuelSettlement>> GetFuelSettlements(const platform::Context& ctx) override;
  platform::Result<void> DeleteFuelSettlement(const platform::Context& ctx, const ::DB::FuelSettlement& record) override;

  // ---- ReportScans (report_scans.h) ----

  platform::Result<::DB::CashRegisterTurnoverScan> GetCashRegisterTurnover(const platform::Context& ctx,
                                                                           const platform::ObjectId& employeeId,
                                                                           const platform::Time& startTime,
                                                                           const platform::Time& endTime,
                                                                           const std::string& cashRegisterId) override;
  platform::Result<platform::List<DataStructures::PaymentTypesGroupTurnover>> GetPaymentTypesTurnover(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime, const std::string& onpremiseId) override;
  platform::Result<platform::List<DataStructures::PaymentTypesGroupTurnover>> GetPaymentTypesEmployeeTurnover(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime, const std::string& onPremiseId) override;
  platform::Result<platform::List<DataStructures::PaymentTypesGroupTurnover>> GetPaymentTypesTogether(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) override;
  platform::Result<platform::List<DataStructures::CategoriesTurnover>> GetCategoriesTurnover(
      const platform::Context& ctx, const platform::ObjectId& employeeId,
      const platform::List<platform::ObjectId>& allowedCategories, bool canViewAllCategories,
      const platform::Time& startTime, const platform::Time& endTime) override;
  ::DB::EndOfDayScan GetEndOfDayTurnover(const platform::Context& ctx, const platform::ObjectId& employeeId,
                                         const platform::Time& startTime, const platform::Time& endTime,
                                         const std::string& onpremiseId, const std::string& taxCertified) override;
  platform::Result<platform::List<DataStructures::ReversalBillsTurnover>> GetReversalBillsTurnover(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) override;
  platform::Result<platform::List<DataStructures::IssuedBillsWithNotes>> GetIssuedBillsWithNotes(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) override;
  platform::Result<platform::List<DataStructures::IssuedBillsWithNotes>> GetIssuedBillsWithInvoiceNotes(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) override;
  platform::Result<platform::List<DataStructures::BillsWithDiscounts>> GetBillsWithDiscounts(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) override;
  platform::Result<platform::List<DataStructures::BillsWithTips>> GetBillsWithTips(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) override;
  platform::Result<void> VisitIssuedBills(const platform::Context& ctx, const platform::ObjectId& employeeId,
                                          const platform::Time& startTime, const platform::Time& endTime,
                                          const std::function<void(DataStructures::IssuedBill&&)>& visit) override;
  platform::Result<void> VisitIssuedBillsBackward(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime, const std::function<void(std::size_t)>& reserve,
      const std::function<void(DataStructures::IssuedBill&&)>& visit) override;
  platform::Result<platform::List<DataStructures::TipPrintouts>> GetTipAmountTurnover(
      const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime,
      const platform::ObjectId& employeeId, const std::string& onpremiseId) override;
  platform::Result<platform::List<DataStructures::TipCashRegisterPrintouts>> GetTipAmountByCashRegistersTurnover(
      const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime,
      const platform::ObjectId& employeeId, const std::string& onpremiseId) override;
  platform::Result<platform::List<DataStructures::MostSoldProductByEmployee>> GetMostSoldProductByEmployee(
      const platform::Context& ctx, const std::string& database, const platform::Time& startTime,
      const platform::Time& endTime) override;

  // ---- StaffTime (staff_time.h) ----

  platform::Result<void> LogEmployeeTimeEvent(const platform::Context& ctx,
                                              const DataStructures::TimeEvent& event) override;
  platform::Result<void> UpdateEmployeeTimeEvent(const platform::Context& ctx,
                                                 const DataStructures::TimeEvent& event) override;
  platform::Result<void> CreateEmployeeTimeEvents(const platform::Context& ctx,
                                                  const platform::List<DataStructures::TimeEvent>& events) override;
  platform::Result<void> DeleteEmployeeTimeEvent(const platform::Context& ctx, const std::string& uuid,
                                                 const platform::ObjectId& employeeId) override;
  platform::Result<DataStructures::TimeEvent> GetEmployeeTimeEventByUuid(const platform::Context& ctx,
                                                                         const std::string& uuid) override;
  platform::Result<DataStructures::TimeEvent> GetLastEmployeeTimeEventByEmployeeId(
      const platform::Context& ctx, const platform::ObjectId& employeeId) override;
  platform::Result<DataStructures::TimeEvent> GetEmployeeTimeEventBefore(const platform::Context& ctx,
                                                                         const platform::ObjectId& employeeId,
                                                                         const platform::Time& before) override;
  platform::Result<platform::List<DataStructures::TimeEvent>> GetEmployeeTimeEventsForSync(
      const platform::Context& ctx, const platform::Time& from) override;
  platform::Result<platform::List<DataStructures::EmployeeTimeStruct>> GetEmployeeTimesInTimeframe(
      const platform::Context& ctx, const std::string& database, const platform::Time& start,
      const platform::Time& end, const platform::ObjectId& employeeId) override;
  platform::Result<platform::Time> GetEmployeeTimeEventLastSyncTime(const platform::Context& ctx) override;
  platform::Result<void> UpdateEmployeeTimeEventLastSyncTime(const platform::Context& ctx,
                                                             const platform::Time& time) override;
  platform::Result<void> CreateTimeLog(const platform::Context& ctx, const std::string& database,
                                       const DataStructures::TimeLog& entry) override;
  platform::Result<DataStructures::TimeLog> GetLastLogForEmployee(const platform::Context& ctx,
                                                                  const std::string& database,
                                                                  const std::string& accessPin) override;
  platform::Result<DataStructures::TimeLog> GetStartWorkForEmployee(const platform::Context& ctx,
                                                                    const std::string& database,
                                                                    const std::string& accessPin) override;
  platform::Result<DataStructures::TimeLog> GetStartLunchBreakForEmployee(const platform::Context& ctx,
                                                                          const std::string& database,
                                                                          const std::string& accessPin) override;

  // ---- DepositSpecifications (deposit_specifications.h) ----

  platform::Result<void> CreateOrUpdateDepositSpecification(
      const platform::Context& ctx, const std::string& database,
      const DataStructures::DepositSpecification& record) override;
  platform::Result<void> CreateDepositSpecifications(
      const platform::Context& ctx, const platform::List<DataStructures::DepositSpecification>& records,
      const std::string& database) override;
  platform::Result<DataStructures::DepositSpecification> GetDepositSpecificationByEmployeeId(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& employeeId,
      const platform::ObjectId& businessUnitId) override;
  platform::Result<DataStructures::DepositSpecification> GetDepositSpecificationById(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& id) override;
  platform::Result<platform::List<DataStructures::DepositSpecification>> GetDepositSpecificationsForToday(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<void> DeleteDepositSpecification(const platform::Context& ctx, const std::string& database,
                                                    const platform::ObjectId& employeeId,
                                                    const platform::ObjectId& businessUnitId) override;
  platform::Result<void> DeleteDepositSpecificationsForToday(const platform::Context& ctx,
                                                             const std::string& database) override;
  platform::Result<platform::List<DataStructures::DepositSpecification>> GetAndDeleteDepositSpecificationsForToday(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<void> ReplaceDepositSpecificationsForToday(
      const platform::Context& ctx, const std::string& database,
      const platform::List<DataStructures::DepositSpecification>& sent,
      const platform::List<DataStructures::DepositSpecification>& received) override;

  explicit BoltDB(std::unique_ptr<platform::kv::Env> db) : db_(std::move(db)) {}

  // The clock that the daily cash-ups take "today" and their edit stamps from (deposit_specifications.h);
  // the machine's unless a test sets another before the store is shared.
  void SetClockForTesting(std::function<platform::Time()> clock) { clock_ = std::move(clock); }

 private:
  // The operation shape (operation.h) on this store's file.
  template <class Body>
  auto view(const platform::Context& ctx, std::string_view operation, Body&& body, Reports reports = Reports::All) {
    return run(*db_, ctx, operation, Access::Read, body, reports);
  }
  template <class Body>
  auto update(const platform::Context& ctx, std::string_view operation, Body&& body, Reports reports = Reports::All) {
    return run(*db_, ctx, operation, Access::Write, body, reports);
  }

  // The shape of every report scan: span, fold of the period's bills, finish (report_scan.h, which
  // defines it).
  template <class Tables, class Finish>
  auto scanIssuedBills(const platform::Context& ctx, std::string_view operation, const platform::Time& start,
                       const platform::Time& end, const Tables& tables, Finish&& finish);
  // Both visits of the period's bills (report_scan_visit.cpp): `backward` walks from the last key, and
  // `reserve`, when given, is told the period's stored size first.
  platform::Result<void> visitIssuedBills(const platform::Context& ctx, std::string_view operation,
                                          const platform::ObjectId& employeeId, const platform::Time& startTime,
                                          const platform::Time& endTime, bool backward,
                                          const std::function<void(std::size_t)>* reserve,
                                          const std::function<void(DataStructures::IssuedBill&&)>& visit);

  platform::Result<void> setUpOpenTabs(const platform::Context& ctx, std::string_view operation);
  // The time-log entry that the pointer bucket `pointers` names for the employee with `accessPin`
  // (time_log.cpp).
  platform::Result<DataStructures::TimeLog> timeLogEntryFor(const platform::Context& ctx, std::string_view operation,
                                                            const std::string& database, const std::string& accessPin,
                                                            std::string_view pointers);

  // The open store file; kept (closed) after Close so that late calls fail cleanly.
  std::unique_ptr<platform::kv::Env> db_;
  std::function<platform::Time()> clock_ = [] { return platform::Time::Now(); };
};

}  // namespace BoltDB
