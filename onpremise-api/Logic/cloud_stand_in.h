// ScriptedCloud: a cloud link for the business logic's tests that answers the probe and the register
// status as the test says and counts the starts and stops the business logic asks of it; everything else
// is absent.
//
// Thread safety: the counters may be read while background tasks add to them; set the answers before
// the operations under test run.
#pragma once

#include <atomic>
#include <string>

#include "onpremise-api/pkg/Seams/seams.h"

namespace Logic {

class ScriptedCloud final : public Seams::AbsentCloud {
 public:
  platform::Result<std::string> SayHelloWorld(const platform::Context&) override { return hello; }
  platform::Result<DataStructures::CashRegisterStatus> GetCashRegisterStatus(const platform::Context&) override {
    ++statusCalls;
    return status;
  }
  platform::Result<void> EstablishConnection(const platform::Context&) override {
    ++dials;
    return {};
  }
  void ConnectGrpcStream() override { ++streamStarts; }
  void DisableSyncing() override { ++streamStops; }
  void DisableIntervalSyncing() override { ++schedulerStops; }
  void ClearSyncingEnabled() override { ++syncingCleared; }

  platform::Result<std::string> hello = std::string("World");
  platform::Result<DataStructures::CashRegisterStatus> status = DataStructures::CashRegisterStatus{};
  std::atomic<int> statusCalls{0}, dials{0}, streamStarts{0}, streamStops{0}, schedulerStops{0}, syncingCleared{0};
};

}  // namespace Logic
