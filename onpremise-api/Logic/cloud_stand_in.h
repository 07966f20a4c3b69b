// ScriptedCloud: a cloud link for the business logic's tests that answers the probe, the register status
// and the sync round's exchange as the test says, and records what the business logic asks of it: the
// starts and stops, the scheduler's stop signal, the calls of the periodic work in order (Calls) and the
// front-end notices. Everything else is absent.
//
// The scheduler's stop signal behaves as the real link's: each NewIntervalSyncingSignal replaces the last,
// and DisableIntervalSyncing closes the current one.
//
// Thread safety: the counters and readers may be used while other threads call in; set the answers and
// hooks before the operations under test run. Hooks run on the caller's thread, outside the stand-in's lock.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "onpremise-api/foundation/Seams/seams.h"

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
  void DisableIntervalSyncing() override {
    ++schedulerStops;
    std::lock_guard lock(mu_);
    if (closeSignal_) closeSignal_();
  }
  void ClearSyncingEnabled() override { ++syncingCleared; }

  platform::Context NewIntervalSyncingSignal() override {
    ++signals;
    auto [signal, close] = platform::Context::Background().WithCancel();
    std::lock_guard lock(mu_);
    closeSignal_ = std::move(close);
    return signal;
  }

  platform::Result<void> SyncJournalEvents(const platform::Context& ctx) override {
    record("SyncJournalEvents");
    return AbsentCloud::SyncJournalEvents(ctx);
  }
  platform::Result<void> SyncGasStationJournalEvents(const platform::Context& ctx) override {
    record("SyncGasStationJournalEvents");
    return AbsentCloud::SyncGasStationJournalEvents(ctx);
  }
  platform::Result<platform::List<DataStructures::CashRegisterNotice>> GetCashRegisterNoticesArrayGrpc(
      const platform::Context& ctx) override {
    record("GetCashRegisterNoticesArrayGrpc");
    if (duringNotices) duringNotices();
    return AbsentCloud::GetCashRegisterNoticesArrayGrpc(ctx);
  }
  Seams::CreatedBuyer CreateBuyerGrpc(const platform::Context& ctx, const DataStructures::Buyer& buyer) override {
    record("CreateBuyerGrpc");
    return AbsentCloud::CreateBuyerGrpc(ctx, buyer);
  }
  platform::Result<Seams::BuyersDeltaPage> GetBuyersDeltaPageGrpc(const platform::Context& ctx, std::int64_t since,
                                                                  const std::string& token) override {
    record("GetBuyersDeltaPageGrpc");
    return AbsentCloud::GetBuyersDeltaPageGrpc(ctx, since, token);
  }

  platform::Result<void> GetBillsFromOtherCashRegistersSync(const platform::Context&) override {
    record("GetBillsFromOtherCashRegistersSync");
    return {};
  }
  platform::Result<Seams::ReceivedOpenTabs> SyncWithCloud(const platform::Context& ctx, bool sendToAll) override {
    record(sendToAll ? "SyncWithCloud(all)" : "SyncWithCloud");
    const int inside = ++insideSyncWithCloud;
    {
      std::lock_guard lock(mu_);
      mostAtOnce_ = std::max(mostAtOnce_, inside);
    }
    if (duringSyncWithCloud) duringSyncWithCloud();
    if (waitingInSyncWithCloud) waitingInSyncWithCloud(ctx);
    --insideSyncWithCloud;
    return received;
  }
  platform::Result<void> JoinOpenTabsAndTablesLocalGrpc(
      const platform::Context&, const platform::List<DataStructures::OrderBill>& bills,
      const platform::List<DataStructures::OpenTable>& tables) override {
    record("JoinOpenTabsAndTablesLocalGrpc " + std::to_string(bills.size()) + " " + std::to_string(tables.size()));
    return {};
  }
  void NotifyFrontEnds(std::string_view type, std::string_view id) override {
    {
      std::lock_guard lock(mu_);
      notices_.emplace_back(type, id);
    }
    if (whenNotified) whenNotified();
  }

  // The calls recorded, in order; the count of one call.
  std::vector<std::string> Calls() const {
    std::lock_guard lock(mu_);
    return calls_;
  }
  int Count(std::string_view call) const {
    std::lock_guard lock(mu_);
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
  }
  // The front-end notices handed over, as (type, id).
  std::vector<std::pair<std::string, std::string>> FrontEndNotices() const {
    std::lock_guard lock(mu_);
    return notices_;
  }
  // The most SyncWithCloud calls that ran at once.
  int MostSyncsAtOnce() const {
    std::lock_guard lock(mu_);
    return mostAtOnce_;
  }

  platform::Result<std::string> hello = std::string("World");
  platform::Result<DataStructures::CashRegisterStatus> status = DataStructures::CashRegisterStatus{};
  // The answer of every SyncWithCloud: no open bills, tables or split payments unless set.
  platform::Result<Seams::ReceivedOpenTabs> received = Seams::ReceivedOpenTabs{};
  // Run inside SyncWithCloud and inside GetCashRegisterNoticesArrayGrpc (a one-minute step).
  std::function<void()> duringSyncWithCloud;
  std::function<void()> duringNotices;
  // Run inside NotifyFrontEnds, on the thread that notifies.
  std::function<void()> whenNotified;
  // Run inside SyncWithCloud with its context: a wait on the cloud as the test plays it.
  std::function<void(const platform::Context&)> waitingInSyncWithCloud;
  std::atomic<int> statusCalls{0}, dials{0}, streamStarts{0}, streamStops{0}, schedulerStops{0}, syncingCleared{0},
      signals{0}, insideSyncWithCloud{0};

 private:
  void record(std::string call) {
    std::lock_guard lock(mu_);
    calls_.push_back(std::move(call));
  }

  mutable std::mutex mu_;
  platform::CancelFunc closeSignal_;
  std::vector<std::string> calls_;
  std::vector<std::pair<std::string, std::string>> notices_;
  int mostAtOnce_ = 0;
};

}  // namespace Logic
