// BoltDB::JournalsStore: the store area DB::Journals (DB/journals.h) on the shared store (store.h): the
// cash-register and fuel-station journals waiting for the cloud. Its operations are in journals.cpp.
//
// Each operation does what DB/journals.h says, in the shape of operation.h; the class holds only the Store.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "onpremise-api/DB/BoltDB/store.h"
#include "onpremise-api/DB/journals.h"

namespace BoltDB {

class JournalsStore : public virtual ::DB::Journals, protected StoreArea {
 public:
  explicit JournalsStore(Store& store) : StoreArea(store) {}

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
};

}  // namespace BoltDB
