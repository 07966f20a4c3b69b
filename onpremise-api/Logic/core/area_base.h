// AreaBase: the protected base of every area of the business logic. It keeps, under the names the
// operations use, what the core shares: the store (db), the cloud link (grpc), the print dispatcher
// (printRequest), the localisation bundle, the shared status object (mutexLock), the sync lock, the
// clock (now), the frame of an operation on the catalogue set in use (inCatalogue), the journal and push
// starters and the permission checks. Everything else of the core is reached as `core.X`.
//
// An area is built after the core and destroyed before it; the references below stay valid for the
// area's whole life. The base adds no state and no lock of its own.
//
// Thread safety: as the core's.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "onpremise-api/Logic/core/core.h"

namespace Logic {

class AreaBase {
 protected:
  explicit AreaBase(Core& core)
      : core(core),
        db(core.db),
        grpc(core.grpc),
        printRequest(core.printRequest),
        localization(core.localization),
        mutexLock(core.mutexLock),
        syncMutex(core.syncMutex),
        registrationConnector(core.registrationConnector),
        registrationJWT(core.registrationJWT),
        schedulerRuns(core.schedulerRuns) {}
  AreaBase(const AreaBase&) = delete;
  AreaBase& operator=(const AreaBase&) = delete;
  ~AreaBase() = default;

  static constexpr std::string_view kSpanType = Core::kSpanType;
  using JournalWriter = Core::JournalWriter;
  using SchedulerHold = Core::SchedulerHold;
  using SchedulerRuns = Core::SchedulerRuns;

  platform::Time now() const { return core.now(); }

  template <class Body>
  auto inCatalogue(const platform::Context& ctx, std::string_view operation, Body body)
      -> decltype(body(ctx, std::string())) {
    return core.inCatalogue(ctx, operation, std::move(body));
  }

  void startJournalWriter(const platform::Context& ctx, JournalWriter writer) {
    core.startJournalWriter(ctx, std::move(writer));
  }
  void startTabPush(TabPushPayload payload, std::string_view editType) {
    core.startTabPush(std::move(payload), editType);
  }
  SchedulerHold holdScheduler() { return core.holdScheduler(); }

  bool canEdit(const platform::Context& ctx, const platform::ObjectId& tableId) { return core.canEdit(ctx, tableId); }
  bool canEditPrintedItems(const platform::Context& ctx, const std::string& billUuid, const std::string& lineUuid) {
    return core.canEditPrintedItems(ctx, billUuid, lineUuid);
  }
  bool canDeleteBill(const platform::Context& ctx, const std::string& billUuid) {
    return core.canDeleteBill(ctx, billUuid);
  }
  bool canAddDiscount(const platform::Context& ctx) { return core.canAddDiscount(ctx); }
  bool canViewHistory(const platform::Context& ctx) { return core.canViewHistory(ctx); }
  bool canViewAllCategories(const platform::Context& ctx) { return core.canViewAllCategories(ctx); }
  platform::Result<platform::ObjectId> canViewAllBills(const platform::Context& ctx) {
    return core.canViewAllBills(ctx);
  }

  Core& core;
  const std::shared_ptr<DB::DB>& db;
  const std::shared_ptr<Seams::CloudLink>& grpc;
  const std::shared_ptr<Seams::PrintDispatcher>& printRequest;
  const std::shared_ptr<Seams::Localization>& localization;
  const std::shared_ptr<MutexLock::Controller>& mutexLock;
  SyncLock& syncMutex;
  const std::string& registrationConnector;
  const std::string& registrationJWT;
  const std::shared_ptr<SchedulerRuns>& schedulerRuns;
};

}  // namespace Logic
