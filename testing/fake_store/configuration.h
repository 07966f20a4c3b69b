// UnfakedConfiguration: DB::Configuration (the installation, counters, the register, staff, premises, buyers) with
// every operation answering "fake store: <operation>: not faked" (unfaked.h). Tests derive from it and override what
// the code under test may call.
//
// Thread safety: as the overrides a test adds; the unfaked operations keep no state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "onpremise-api/DB/configuration.h"
#include "testing/fake_store/unfaked.h"

namespace fake_store {

// Makes a configuration call that a test did not plan for fail under its own name instead of
// returning invented data. Each method drops its arguments and hands its name to unfaked, whose
// result converts to whichever platform::Result the signature asks for, void included. A subclass
// replaces chosen methods, and virtual dispatch sends the remaining calls here. No method calls
// another, so faking a writer leaves its reader failing until that is overridden too. The compiler
// rejects an override whose base signature changed, but it does not compare the name literals with
// the methods, so a rename has to update both.
class UnfakedConfiguration : public DB::Configuration {
 public:
  // The result has the same type that CreateCashRegister accepts, so a stateful fake can keep the
  // record given there and return it here unchanged.
  platform::Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegister(const platform::Context&,
                                                                                 const std::string&) override {
    return unfaked("GetCashRegister");
  }
  // The string comes before the record here, while CreateEmployees and CreateCashRegisterConfig
  // put it last. An override copied from one of those does not match this signature and fails to
  // compile.
  platform::Result<void> CreateCashRegister(const platform::Context&, const std::string&,
                                            const DataStructures::CashRegisterWithBusinessUnit&) override {
    return unfaked("CreateCashRegister");
  }
  // The context is the sole argument, so there is no string to choose a register by. A fake can
  // hold one status value instead of a map.
  platform::Result<DataStructures::CashRegisterStatus> GetCashRegisterStatus(const platform::Context&) override {
    return unfaked("GetCashRegisterStatus");
  }
  platform::Result<void> UpdateCashRegisterStatus(const platform::Context&,
                                                  const DataStructures::CashRegisterStatus&) override {
    return unfaked("UpdateCashRegisterStatus");
  }
  platform::Result<DataStructures::CashRegisterDeleted> GetCashRegisterDeleted(const platform::Context&) override {
    return unfaked("GetCashRegisterDeleted");
  }
  platform::Result<void> UpdateCashRegisterDeleted(const platform::Context&,
                                                   const DataStructures::CashRegisterDeleted&) override {
    return unfaked("UpdateCashRegisterDeleted");
  }
  // The unfaked answer is a failure, which is not the same as a successful false. A test of the
  // "not sent yet" branch has to override this and return false, otherwise the code under test
  // sees an error.
  platform::Result<bool> GetCashRegisterSettingsSent(const platform::Context&) override {
    return unfaked("GetCashRegisterSettingsSent");
  }
  // The flag is passed in, not implied by the call, so a stateful fake should store the argument:
  // a call with false has to be able to undo an earlier true.
  platform::Result<void> SetCashRegisterSettingsSent(const platform::Context&, bool) override {
    return unfaked("SetCashRegisterSettingsSent");
  }
  platform::Result<platform::List<DataStructures::CashRegisterNotice>> GetCashRegisterNotices(
      const platform::Context&, const std::string&) override {
    return unfaked("GetCashRegisterNotices");
  }
  platform::Result<DataStructures::CashRegisterNotice> GetCashRegisterNoticeById(const platform::Context&,
                                                                                 const std::string&,
                                                                                 const platform::ObjectId&) override {
    return unfaked("GetCashRegisterNoticeById");
  }
  // The list precedes the string, the reverse of ReplaceResvoReservedTables further down. Keep the
  // order of the signature being overridden when writing one fake from the other.
  platform::Result<void> ReplaceCashRegisterNotices(const platform::Context&,
                                                    const platform::List<DataStructures::CashRegisterNotice>&,
                                                    const std::string&) override {
    return unfaked("ReplaceCashRegisterNotices");
  }
  platform::Result<void> CreateEmployees(const platform::Context&, const platform::List<DataStructures::Employee>&,
                                         const std::string&) override {
    return unfaked("CreateEmployees");
  }
  // An empty list would be a success that says there are no employees. To test that case, override
  // this and return an empty list, because the answer given here is an error.
  platform::Result<platform::List<DataStructures::Employee>> GetEmployees(const platform::Context&,
                                                                          const std::string&) override {
    return unfaked("GetEmployees");
  }
  platform::Result<DataStructures::Employee> GetEmployeeById(const platform::Context&, const std::string&,
                                                             const platform::ObjectId&) override {
    return unfaked("GetEmployeeById");
  }
  // Two strings stand side by side, so an override that names them in the wrong order still
  // compiles and then searches by the wrong value. Take the names from the declaration in
  // DB::Configuration.
  platform::Result<DataStructures::Employee> GetEmployeeFromPin(const platform::Context&, const std::string&,
                                                                const std::string&) override {
    return unfaked("GetEmployeeFromPin");
  }
  platform::Result<DataStructures::OnPremiseData> GetOnPremiseData(const platform::Context&) override {
    return unfaked("GetOnPremiseData");
  }
  platform::Result<void> CreateOnPremiseData(const platform::Context&, const DataStructures::OnPremiseData&) override {
    return unfaked("CreateOnPremiseData");
  }
  // Reading, creating and deleting this record involve no key. One optional slot in a fake is
  // enough: CreateOnPremiseData fills it, this call empties it and GetOnPremiseData reads it.
  platform::Result<void> DeleteOnPremiseData(const platform::Context&) override {
    return unfaked("DeleteOnPremiseData");
  }
  // This update and the ones that follow receive separate values, not a whole OnPremiseData. A
  // fake whose GetOnPremiseData should show the change has to apply the value to its stored record
  // itself.
  platform::Result<void> UpdateOnpremiseName(const platform::Context&, const std::string&) override {
    return unfaked("UpdateOnpremiseName");
  }
  platform::Result<void> UpdateOnpremiseErrors(const platform::Context&, const platform::List<std::string>&) override {
    return unfaked("UpdateOnpremiseErrors");
  }
  platform::Result<void> UpdateOnpremiseFirstDownload(const platform::Context&,
                                                      const platform::List<std::string>&) override {
    return unfaked("UpdateOnpremiseFirstDownload");
  }
  // Unlike UpdateOnpremiseFirstDownload, this takes no list, so an override has nothing to record
  // beyond the fact that it was called.
  platform::Result<void> UpdateOnpremiseReassignedFirstDownload(const platform::Context&) override {
    return unfaked("UpdateOnpremiseReassignedFirstDownload");
  }
  platform::Result<void> UpdateOnpremiseJwtToken(const platform::Context&, const std::string&, bool) override {
    return unfaked("UpdateOnpremiseJwtToken");
  }
  // The sync position is split between a time here and an ObjectId in GetCashRegisterLastSyncId,
  // each with its own setter. Code that reads both needs both overridden; with the time alone
  // faked, it still fails on the id.
  platform::Result<platform::Time> GetCashRegisterLastSyncTime(const platform::Context&) override {
    return unfaked("GetCashRegisterLastSyncTime");
  }
  platform::Result<void> UpdateCashRegisterLastSyncTime(const platform::Context&, const platform::Time&) override {
    return unfaked("UpdateCashRegisterLastSyncTime");
  }
  platform::Result<platform::ObjectId> GetCashRegisterLastSyncId(const platform::Context&) override {
    return unfaked("GetCashRegisterLastSyncId");
  }
  platform::Result<void> UpdateCashRegisterLastSyncId(const platform::Context&, const platform::ObjectId&) override {
    return unfaked("UpdateCashRegisterLastSyncId");
  }
  // The reader returns a plain integer while SetServerTime accepts a ServerTime, so a fake cannot
  // simply echo what was stored. It has to work out the number or be given one, and 0 counts as a
  // successful answer.
  platform::Result<std::int64_t> GetServerTimeDiff(const platform::Context&) override {
    return unfaked("GetServerTimeDiff");
  }
  platform::Result<void> SetServerTime(const platform::Context&, const DataStructures::ServerTime&) override {
    return unfaked("SetServerTime");
  }
  platform::Result<DataStructures::FURSCertificate> GetCertificate(const platform::Context&,
                                                                   const std::string&) override {
    return unfaked("GetCertificate");
  }
  platform::Result<void> CreateCertificate(const platform::Context&, const std::string&,
                                           const DataStructures::FURSCertificate&) override {
    return unfaked("CreateCertificate");
  }
  // Takes the same string, integer and string as GetCounter but returns a bare number. An override
  // that returns a constant, say 7, gives 7 on the second call as well, so a test that draws two
  // numbers needs state that advances between calls.
  platform::Result<std::int64_t> NextCounterValue(const platform::Context&, const std::string&, std::int64_t,
                                                  const std::string&) override {
    return unfaked("NextCounterValue");
  }
  platform::Result<DataStructures::Counter> GetCounter(const platform::Context&, const std::string&, std::int64_t,
                                                       const std::string&) override {
    return unfaked("GetCounter");
  }
  // The counter is picked by ObjectId here, but by string, integer and string in GetCounter. A
  // fake that supports both has to find the same counter either way, or an increment will not show
  // in later reads.
  platform::Result<void> IncrementCounter(const platform::Context&, const platform::ObjectId&) override {
    return unfaked("IncrementCounter");
  }
  platform::Result<void> CreateCounter(const platform::Context&, const DataStructures::Counter&) override {
    return unfaked("CreateCounter");
  }
  platform::Result<void> CreateCounters(const platform::Context&,
                                        const platform::List<DataStructures::Counter>&) override {
    return unfaked("CreateCounters");
  }
  // The signature equals that of CreateCounters, so the compiler cannot tell a mix-up of the two.
  // The failure text can: a call that lands here reports "fake store: MergeCounters: not faked".
  platform::Result<void> MergeCounters(const platform::Context&,
                                       const platform::List<DataStructures::Counter>&) override {
    return unfaked("MergeCounters");
  }
  platform::Result<platform::List<DataStructures::Buyer>> GetBuyers(const platform::Context&) override {
    return unfaked("GetBuyers");
  }
  // Nothing links this list to SetBuyerSynced. If a test expects a buyer to disappear from it
  // after being marked, the subclass has to override both methods over shared state.
  platform::Result<platform::List<DataStructures::Buyer>> GetUnsyncedBuyers(const platform::Context&) override {
    return unfaked("GetUnsyncedBuyers");
  }
  platform::Result<DataStructures::Buyer> GetBuyerById(const platform::Context&, const platform::ObjectId&) override {
    return unfaked("GetBuyerById");
  }
  // Two adjacent strings again: swapped parameter names in an override compile without complaint
  // and make the lookup miss.
  platform::Result<DataStructures::Buyer> GetBuyerDataFromTaxNumber(const platform::Context&, const std::string&,
                                                                    const std::string&) override {
    return unfaked("GetBuyerDataFromTaxNumber");
  }
  platform::Result<void> CreateBuyer(const platform::Context&, const DataStructures::Buyer&) override {
    return unfaked("CreateBuyer");
  }
  // The batch form does not loop over CreateBuyer. A test that overrides the single form to
  // capture buyers sees none of those passed here.
  platform::Result<void> CreateBuyers(const platform::Context&, const platform::List<DataStructures::Buyer>&) override {
    return unfaked("CreateBuyers");
  }
  platform::Result<void> DeleteBuyer(const platform::Context&, const platform::ObjectId&) override {
    return unfaked("DeleteBuyer");
  }
  platform::Result<void> SetBuyerSynced(const platform::Context&, const platform::ObjectId&) override {
    return unfaked("SetBuyerSynced");
  }
  // Accepts a BuyerMigration, not a Buyer, and does not pass through CreateBuyer, so it needs an
  // override of its own even when CreateBuyer is faked.
  platform::Result<void> CreateMigrationBuyer(const platform::Context&,
                                              const DataStructures::BuyerMigration&) override {
    return unfaked("CreateMigrationBuyer");
  }
  // The watermark is an integer, unlike the register's platform::Time and ObjectId sync position.
  // Starting from 0 has to be faked explicitly, since the answer here is an error and not a zero.
  platform::Result<std::int64_t> GetBuyersSyncWatermark(const platform::Context&) override {
    return unfaked("GetBuyersSyncWatermark");
  }
  platform::Result<void> SetBuyersSyncWatermark(const platform::Context&, std::int64_t) override {
    return unfaked("SetBuyersSyncWatermark");
  }
  // From this pair down to the printer configuration, getters take one string, and creators take
  // the record followed by the string. A map from string to record therefore serves as a stateful
  // fake for one such pair.
  platform::Result<DataStructures::CashRegisterConfig> GetCashRegisterConfig(const platform::Context&,
                                                                             const std::string&) override {
    return unfaked("GetCashRegisterConfig");
  }
  platform::Result<void> CreateCashRegisterConfig(const platform::Context&, const DataStructures::CashRegisterConfig&,
                                                  const std::string&) override {
    return unfaked("CreateCashRegisterConfig");
  }
  platform::Result<DataStructures::CourseMenuConfiguration> GetCourseMenuConfiguration(const platform::Context&,
                                                                                       const std::string&) override {
    return unfaked("GetCourseMenuConfiguration");
  }
  platform::Result<void> CreateCourseMenuConfiguration(const platform::Context&,
                                                       const DataStructures::CourseMenuConfiguration&,
                                                       const std::string&) override {
    return unfaked("CreateCourseMenuConfiguration");
  }
  platform::Result<DataStructures::DepositSpecificationConfig> GetDepositSpecificationConfiguration(
      const platform::Context&, const std::string&) override {
    return unfaked("GetDepositSpecificationConfiguration");
  }
  // This stores settings. The DepositSpecification records themselves go through
  // DB::DepositSpecifications, so code that uses both needs a fake of each interface.
  platform::Result<void> CreateDepositSpecificationConfiguration(const platform::Context&,
                                                                 const DataStructures::DepositSpecificationConfig&,
                                                                 const std::string&) override {
    return unfaked("CreateDepositSpecificationConfiguration");
  }
  platform::Result<DataStructures::IntegrationsConfig> GetIntegrationsConfig(const platform::Context&,
                                                                             const std::string&) override {
    return unfaked("GetIntegrationsConfig");
  }
  platform::Result<void> CreateIntegrationsConfig(const platform::Context&, const DataStructures::IntegrationsConfig&,
                                                  const std::string&) override {
    return unfaked("CreateIntegrationsConfig");
  }
  platform::Result<DataStructures::TableColorConfig> GetTableColorConfiguration(const platform::Context&,
                                                                                const std::string&) override {
    return unfaked("GetTableColorConfiguration");
  }
  platform::Result<void> CreateTableColorConfiguration(const platform::Context&,
                                                       const DataStructures::TableColorConfig&,
                                                       const std::string&) override {
    return unfaked("CreateTableColorConfiguration");
  }
  platform::Result<DataStructures::TipsConfiguration> GetTipConfiguration(const platform::Context&,
                                                                          const std::string&) override {
    return unfaked("GetTipConfiguration");
  }
  platform::Result<void> CreateTipConfiguration(const platform::Context&, const DataStructures::TipsConfiguration&,
                                                const std::string&) override {
    return unfaked("CreateTipConfiguration");
  }
  platform::Result<DataStructures::WoltConfig> GetWoltConfiguration(const platform::Context&,
                                                                    const std::string&) override {
    return unfaked("GetWoltConfiguration");
  }
  platform::Result<void> CreateWoltConfiguration(const platform::Context&, const DataStructures::WoltConfig&,
                                                 const std::string&) override {
    return unfaked("CreateWoltConfiguration");
  }
  platform::Result<DataStructures::ResvoConfiguration> GetResvoConfiguration(const platform::Context&,
                                                                             const std::string&) override {
    return unfaked("GetResvoConfiguration");
  }
  platform::Result<void> CreateResvoConfiguration(const platform::Context&, const DataStructures::ResvoConfiguration&,
                                                  const std::string&) override {
    return unfaked("CreateResvoConfiguration");
  }
  platform::Result<void> CreateWebConfig(const platform::Context&, const DataStructures::WebConfig&,
                                         const std::string&) override {
    return unfaked("CreateWebConfig");
  }
  platform::Result<DataStructures::WebConfig> GetWebConfig(const platform::Context&, const std::string&) override {
    return unfaked("GetWebConfig");
  }
  platform::Result<void> CreatePrinterConfig(const platform::Context&, const DataStructures::PrinterConfig&,
                                             const std::string&) override {
    return unfaked("CreatePrinterConfig");
  }
  // One string covers the whole list, so several printers can share it. A fake that keeps a single
  // record per string would lose all but one of them, and GetPrinterConfigById could not find the
  // rest.
  platform::Result<void> CreatePrinterConfigs(const platform::Context&,
                                              const platform::List<DataStructures::PrinterConfig>&,
                                              const std::string&) override {
    return unfaked("CreatePrinterConfigs");
  }
  platform::Result<DataStructures::PrinterConfig> GetPrinterConfig(const platform::Context&,
                                                                   const std::string&) override {
    return unfaked("GetPrinterConfig");
  }
  // The string still has to be supplied along with the ObjectId. An override that ignores it can
  // return a printer stored under another string and hide a wrong argument in the code under test.
  platform::Result<DataStructures::PrinterConfig> GetPrinterConfigById(const platform::Context&, const std::string&,
                                                                       const platform::ObjectId&) override {
    return unfaked("GetPrinterConfigById");
  }
  // Logos go in as a list under one string but come out singly through GetLogoByIdAndSize, which
  // also takes an ObjectId and an integer. A fake has to match on all three, or it may return the
  // right logo in the wrong size.
  platform::Result<void> CreateLogos(const platform::Context&, const std::string&,
                                     const platform::List<DataStructures::Logo>&) override {
    return unfaked("CreateLogos");
  }
  platform::Result<DataStructures::Logo> GetLogoByIdAndSize(const platform::Context&, const std::string&,
                                                            const platform::ObjectId&, std::int64_t) override {
    return unfaked("GetLogoByIdAndSize");
  }
  platform::Result<platform::List<DataStructures::ResvoReservedTable>> GetResvoReservedTables(
      const platform::Context&, const std::string&) override {
    return unfaked("GetResvoReservedTables");
  }
  // The string comes before the list here. The whole list is handed over in one call, so a fake
  // should overwrite what it held and not append; an empty list then leaves nothing reserved.
  platform::Result<void> ReplaceResvoReservedTables(
      const platform::Context&, const std::string&,
      const platform::List<DataStructures::ResvoReservedTable>&) override {
    return unfaked("ReplaceResvoReservedTables");
  }
  platform::Result<void> CreateWorkPremises(const platform::Context&, const platform::List<DataStructures::Room>&,
                                            const std::string&) override {
    return unfaked("CreateWorkPremises");
  }
  platform::Result<platform::List<DataStructures::Room>> GetWorkPremises(const platform::Context&,
                                                                         const std::string&) override {
    return unfaked("GetWorkPremises");
  }
  // Despite the name, the result is a list of Room, the same type GetWorkPremises returns. An
  // override has to wrap the table it wants to expose in a room.
  platform::Result<platform::List<DataStructures::Room>> GetTableData(const platform::Context&, const std::string&,
                                                                      const platform::ObjectId&) override {
    return unfaked("GetTableData");
  }
  platform::Result<void> CreateHotelRooms(const platform::Context&, const platform::List<DataStructures::HotelRoom>&,
                                          const std::string&) override {
    return unfaked("CreateHotelRooms");
  }
  // The element type is HotelRooms, while CreateHotelRooms accepts HotelRoom. A fake cannot return
  // the stored list as it is and has to build the other type from it.
  platform::Result<platform::List<DataStructures::HotelRooms>> GetHotelRooms(const platform::Context&,
                                                                             const std::string&) override {
    return unfaked("GetHotelRooms");
  }
};

}  // namespace fake_store
