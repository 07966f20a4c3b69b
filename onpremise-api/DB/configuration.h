// DB::Configuration: what the installation is and who works at it. The installation's identity and
// link state, the marks of the issued-bill download and the cloud's time, the numbering counters, the
// cash register of a catalogue set with its status marks and notices, the set's configuration records
// (settings held once per set, web and printer configuration, logos, reserved tables), its employees,
// its floor plan and hotel rooms, and the buyers named on bills.
//
// Records of a catalogue set are replaced by the next catalogue download into the spare set; the
// identity, the marks, the counters and the buyers live in root buckets and survive every swap.
//
// Callers may assume: every change of the identity is one read-modify-write, so concurrent changes never
// lose each other's fields; NextCounterValue never hands out a number twice; a record held once per set
// answers ErrNotFound when none is stored. Secrets held here (the link token, the certificate's private
// key, delivery-platform credentials, access PINs) are stored as given and never put into a message of
// the store's own.
//
// Every operation follows the store's conventions (db.h): the request context first, the answer in a
// Result, one transaction each, failures reported unless its comment says otherwise.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/buyers.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/delivery_config.h"
#include "onpremise-api/DataStructures/deposit_specification.h"
#include "onpremise-api/DataStructures/employees.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/table_reservations.h"

namespace DB {

class Configuration {
 public:
  virtual ~Configuration() = default;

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

  // The fiscal signing certificate of a set. ErrNotFound unreported.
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
  // Counters pulled from the cloud, all or nothing: each updates the stored counter of its type, key and
  // year to the higher of the two values (numbers already handed out here are never handed out again), or
  // is stored under its own id when there is none.
  virtual platform::Result<void> MergeCounters(const platform::Context& ctx,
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
  // Each room holding the table, with only that table; ErrNotFound when none does. ErrNotFound unreported.
  virtual platform::Result<platform::List<DataStructures::Room>> GetTableData(const platform::Context& ctx,
                                                                              const std::string& database,
                                                                              const platform::ObjectId& tableId) = 0;
  virtual platform::Result<void> CreateHotelRooms(const platform::Context& ctx,
                                                  const platform::List<DataStructures::HotelRoom>& hotelRooms,
                                                  const std::string& database) = 0;
  // Grouped by premise name, groups and rooms in byte order of their names.
  virtual platform::Result<platform::List<DataStructures::HotelRooms>> GetHotelRooms(const platform::Context& ctx,
                                                                                     const std::string& database) = 0;
};

}  // namespace DB
