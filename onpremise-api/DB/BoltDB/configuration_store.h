// BoltDB::ConfigurationStore: the store area DB::Configuration (DB/configuration.h) on the shared store
// (store.h): the installation's identity and link state, the counters, the cash register with its marks and
// notices, the configuration records of a catalogue set, employees, premises and buyers. Its operations are in
// identity.cpp, counters.cpp, cash_register.cpp, configuration.cpp, employees.cpp, premises.cpp, buyers.cpp.
//
// Each operation does what DB/configuration.h says, in the shape of operation.h; the class holds only the Store.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "onpremise-api/DB/BoltDB/store.h"
#include "onpremise-api/DB/configuration.h"

namespace BoltDB {

// Virtual inheritance lets a class that joins several store areas hold a single DB::Configuration,
// provided the other paths to it are virtual as well. StoreArea is a protected base, so its view
// and update helpers serve the operations here without becoming part of what callers see.
class ConfigurationStore : public virtual ::DB::Configuration, protected StoreArea {
 public:
  // Names StoreArea alone: a virtual base is built by the most derived class, so an initialiser
  // for DB::Configuration here would be ignored whenever this class is itself a base. A class
  // deriving from this one has to pass the Store on.
  explicit ConfigurationStore(Store& store) : StoreArea(store) {}

  platform::Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegister(const platform::Context& ctx,
                                                                                 const std::string& database) override;
  platform::Result<void> CreateCashRegister(const platform::Context& ctx, const std::string& database,
                                            const DataStructures::CashRegisterWithBusinessUnit& cashRegister) override;
  // Takes no set name, unlike GetCashRegister, so the caller asks for the status without choosing
  // a catalogue set.
  platform::Result<DataStructures::CashRegisterStatus> GetCashRegisterStatus(const platform::Context& ctx) override;
  platform::Result<void> UpdateCashRegisterStatus(const platform::Context& ctx,
                                                  const DataStructures::CashRegisterStatus& status) override;
  platform::Result<DataStructures::CashRegisterDeleted> GetCashRegisterDeleted(const platform::Context& ctx) override;
  platform::Result<void> UpdateCashRegisterDeleted(const platform::Context& ctx,
                                                   const DataStructures::CashRegisterDeleted& deleted) override;
  // Two truths are nested here: the Result tells whether the read worked, the bool inside is the
  // stored flag. Testing the Result alone takes a successfully read false for true.
  platform::Result<bool> GetCashRegisterSettingsSent(const platform::Context& ctx) override;
  platform::Result<void> SetCashRegisterSettingsSent(const platform::Context& ctx, bool settingsSent) override;
  platform::Result<platform::List<DataStructures::CashRegisterNotice>> GetCashRegisterNotices(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<DataStructures::CashRegisterNotice> GetCashRegisterNoticeById(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& noticeId) override;
  // The list comes before the set name here, while ReplaceResvoReservedTables has them the other
  // way round. The types differ, so a mix-up does not compile.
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
  // The set name and the pin are both plain strings, so swapping them compiles without a word;
  // keep to the order set, then pin.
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
  // Has the same parameters as UpdateOnpremiseErrors, so calling one in place of the other goes
  // unnoticed by the compiler.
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
  // The answer is a bare integer although SetServerTime takes a ServerTime record, so a caller
  // does not get back what was handed in. Test the Result before using the number, since zero is
  // an ordinary integer and no sign of failure.
  platform::Result<std::int64_t> GetServerTimeDiff(const platform::Context& ctx) override;
  platform::Result<void> SetServerTime(const platform::Context& ctx,
                                       const DataStructures::ServerTime& serverTime) override;

  platform::Result<DataStructures::FURSCertificate> GetCertificate(const platform::Context& ctx,
                                                                   const std::string& database) override;
  platform::Result<void> CreateCertificate(const platform::Context& ctx, const std::string& database,
                                           const DataStructures::FURSCertificate& certificate) override;

  // Gives the number out and moves the counter past it in one write transaction, so two callers do
  // not receive the same number. When the year has no such counter the answer is 1, which means
  // that the same type and key start again at 1 in a new year. The work is shared with
  // takeCounterValue, for operations that need a number inside their own transaction.
  platform::Result<std::int64_t> NextCounterValue(const platform::Context& ctx, const std::string& year,
                                                  std::int64_t type, const std::string& key) override;
  // Looks the counter up by the same three parts as NextCounterValue. Year and key are both
  // strings, so a swapped pair compiles and names another counter.
  platform::Result<DataStructures::Counter> GetCounter(const platform::Context& ctx, const std::string& year,
                                                       std::int64_t type, const std::string& key) override;
  // Addresses the counter by its object id instead of year, type and key, so the caller needs the
  // Counter record, or at least its id, first.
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
  // The one buyer operation here that takes a set name. It stands before the tax number and has
  // the same type, so the compiler does not notice a swap.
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
  // The watermark is a plain integer inside a Result; a failed read has to be told from a
  // watermark of zero by testing the Result first.
  platform::Result<std::int64_t> GetBuyersSyncWatermark(const platform::Context& ctx) override;
  platform::Result<void> SetBuyersSyncWatermark(const platform::Context& ctx, std::int64_t watermark) override;

  // Read from the set's own bucket, not from a sub-bucket as the other single records are.
  platform::Result<DataStructures::CashRegisterConfig> GetCashRegisterConfig(const platform::Context& ctx,
                                                                             const std::string& database) override;
  // Replaces the stored configuration as a whole; fields are not merged, so a caller changing one
  // setting reads the record, alters it and writes all of it back.
  platform::Result<void> CreateCashRegisterConfig(const platform::Context& ctx,
                                                  const DataStructures::CashRegisterConfig& config,
                                                  const std::string& database) override;
  // From here to CreateResvoConfiguration the operations come in pairs, each pair sharing one
  // sub-bucket and one key. A getter and its writer run in separate transactions, so another
  // thread may write between reading a record and storing the altered one.
  platform::Result<DataStructures::CourseMenuConfiguration> GetCourseMenuConfiguration(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<void> CreateCourseMenuConfiguration(const platform::Context& ctx,
                                                       const DataStructures::CourseMenuConfiguration& config,
                                                       const std::string& database) override;
  platform::Result<DataStructures::DepositSpecificationConfig> GetDepositSpecificationConfiguration(
      const platform::Context& ctx, const std::string& database) override;
  // Fails with ErrNotFound when the set or the sub-bucket for this record is missing; setting up
  // the set has to come first.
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
  // The answer carries the delivery platform's credentials along with its settings.
  platform::Result<DataStructures::WoltConfig> GetWoltConfiguration(const platform::Context& ctx,
                                                                    const std::string& database) override;
  platform::Result<void> CreateWoltConfiguration(const platform::Context& ctx, const DataStructures::WoltConfig& config,
                                                 const std::string& database) override;
  platform::Result<DataStructures::ResvoConfiguration> GetResvoConfiguration(const platform::Context& ctx,
                                                                             const std::string& database) override;
  platform::Result<void> CreateResvoConfiguration(const platform::Context& ctx,
                                                  const DataStructures::ResvoConfiguration& config,
                                                  const std::string& database) override;
  // Stores under the configuration's id, so a set can hold more than one of these; the same id
  // overwrites, a new id adds.
  platform::Result<void> CreateWebConfig(const platform::Context& ctx, const DataStructures::WebConfig& config,
                                         const std::string& database) override;
  // Takes no id and answers with the record of the lowest id, or ErrNotFound when the set holds
  // none.
  platform::Result<DataStructures::WebConfig> GetWebConfig(const platform::Context& ctx,
                                                           const std::string& database) override;
  platform::Result<void> CreatePrinterConfig(const platform::Context& ctx, const DataStructures::PrinterConfig& config,
                                             const std::string& database) override;
  // All or nothing: one printer that cannot be stored leaves none of the list behind. Printers
  // already stored under other ids are kept, so this does not remove any.
  platform::Result<void> CreatePrinterConfigs(const platform::Context& ctx,
                                              const platform::List<DataStructures::PrinterConfig>& printerConfigs,
                                              const std::string& database) override;
  // Answers with the printer of the lowest id, which need not be the one stored last; use
  // GetPrinterConfigById when a certain printer is meant.
  platform::Result<DataStructures::PrinterConfig> GetPrinterConfig(const platform::Context& ctx,
                                                                   const std::string& database) override;
  platform::Result<DataStructures::PrinterConfig> GetPrinterConfigById(const platform::Context& ctx,
                                                                       const std::string& database,
                                                                       const platform::ObjectId& printerId) override;
  // Adds or overwrites by each logo's Id and keeps the others. The set name comes before the list
  // here, unlike in CreatePrinterConfigs.
  platform::Result<void> CreateLogos(const platform::Context& ctx, const std::string& database,
                                     const platform::List<DataStructures::Logo>& logos) override;
  // `logoId` is matched against LogoId, not against the Id that the records are stored under, and
  // `size` has to be equal. Each call reads through the logos up to the match, so repeated lookups
  // are worth keeping.
  platform::Result<DataStructures::Logo> GetLogoByIdAndSize(const platform::Context& ctx, const std::string& database,
                                                            const platform::ObjectId& logoId,
                                                            std::int64_t size) override;
  // Callers have to treat ErrNotFound and an empty list as different answers: the first means that
  // the bucket does not exist, the second that it exists and holds no table.
  platform::Result<platform::List<DataStructures::ResvoReservedTable>> GetResvoReservedTables(
      const platform::Context& ctx, const std::string& database) override;
  // The given list becomes the whole content, so an empty list clears the reservations. Readers
  // see the old tables or the new ones, not a mixture, because emptying and filling share one
  // transaction.
  platform::Result<void> ReplaceResvoReservedTables(
      const platform::Context& ctx, const std::string& database,
      const platform::List<DataStructures::ResvoReservedTable>& tables) override;

  platform::Result<void> CreateWorkPremises(const platform::Context& ctx,
                                            const platform::List<DataStructures::Room>& workPremises,
                                            const std::string& database) override;
  platform::Result<platform::List<DataStructures::Room>> GetWorkPremises(const platform::Context& ctx,
                                                                         const std::string& database) override;
  // The answer is a list of rooms although one table id is asked for, so the caller has to expect
  // the Room type here as in GetWorkPremises.
  platform::Result<platform::List<DataStructures::Room>> GetTableData(const platform::Context& ctx,
                                                                      const std::string& database,
                                                                      const platform::ObjectId& tableId) override;
  platform::Result<void> CreateHotelRooms(const platform::Context& ctx,
                                          const platform::List<DataStructures::HotelRoom>& hotelRooms,
                                          const std::string& database) override;
  // The element type is HotelRooms, while CreateHotelRooms takes a list of HotelRoom, so the
  // result cannot be passed back to the writer as it is.
  platform::Result<platform::List<DataStructures::HotelRooms>> GetHotelRooms(const platform::Context& ctx,
                                                                             const std::string& database) override;
};

}  // namespace BoltDB
