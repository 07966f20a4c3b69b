// UnfakedJournals: DB::Journals (the register's journal and the fuel-station journal) with every operation
// answering "fake store: <operation>: not faked" (unfaked.h). Tests derive from it and override what the
// code under test may call.
//
// Thread safety: as the overrides a test adds; the unfaked operations keep no state.
#pragma once

#include <string>
#include <vector>

#include "onpremise-api/DB/journals.h"
#include "testing/fake_store/unfaked.h"

namespace fake_store {

class UnfakedJournals : public DB::Journals {
 public:
  platform::Result<void> CreateCashRegisterJournalEvent(const platform::Context&,
                                                        const CommonLib::DataStructures::JournalEvent&) override {
    return unfaked("CreateCashRegisterJournalEvent");
  }
  platform::Result<void> CreateCashRegisterJournalEvents(
      const platform::Context&, const platform::List<CommonLib::DataStructures::JournalEvent>&) override {
    return unfaked("CreateCashRegisterJournalEvents");
  }
  platform::Result<DB::JournalRead<CommonLib::DataStructures::JournalEvent>> GetJournalEvents(
      const platform::Context&) override {
    return unfaked("GetJournalEvents");
  }
  platform::Result<void> DeleteJournalEvents(const platform::Context&,
                                             const platform::List<CommonLib::DataStructures::JournalEvent>&) override {
    return unfaked("DeleteJournalEvents");
  }
  platform::Result<std::vector<std::string>> QuarantineJournalEvents(const platform::Context&,
                                                                     const std::vector<std::string>&) override {
    return unfaked("QuarantineJournalEvents");
  }

  platform::Result<void> CreateGasStationJournalEvent(
      const platform::Context&, const CommonLib::DataStructures::GasStationJournalEvent&) override {
    return unfaked("CreateGasStationJournalEvent");
  }
  platform::Result<DB::JournalRead<CommonLib::DataStructures::GasStationJournalEvent>> GetGasStationJournalEvents(
      const platform::Context&) override {
    return unfaked("GetGasStationJournalEvents");
  }
  platform::Result<void> DeleteGasStationJournalEvents(
      const platform::Context&, const platform::List<CommonLib::DataStructures::GasStationJournalEvent>&) override {
    return unfaked("DeleteGasStationJournalEvents");
  }
  platform::Result<std::vector<std::string>> QuarantineGasStationJournalEvents(
      const platform::Context&, const std::vector<std::string>&) override {
    return unfaked("QuarantineGasStationJournalEvents");
  }
};

}  // namespace fake_store
