// AreaBase: the protected base of every area of the business logic, until each area takes in its
// constructor exactly the pieces and collaborators it uses. It keeps, under the names the operations use,
// the core's pieces (each a small object of its own: core.h lists them) and the collaborators: the store
// (db), the cloud link (grpc), the print dispatcher (printRequest), the localisation bundle, the shared
// status object (mutexLock), the sync lock (syncMutex) and the registration service's address and token.
// It also forwards the calls most areas make: the clock (now), the frame of an operation on the catalogue
// set in use (inCatalogue), the journal and push starters, the scheduler's holds and the permission
// checks.
//
// An area is built after the core and destroyed before it; the references below stay valid for the
// area's whole life. The base adds no state and no lock of its own. A unit that calls the store includes
// the store's header itself.
//
// Thread safety: as the pieces'.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "onpremise-api/Logic/core/core.h"
#include "onpremise-api/pkg/MutexLock/mutex_lock.h"
#include "onpremise-api/pkg/Seams/seams.h"

namespace DB {
class DB;
}

namespace Logic {

class AreaBase {
 protected:
  explicit AreaBase(Core& core)
      : clock(core.Piece<Clock>()),
        catalogueSet(core.Piece<CatalogueSet>()),
        staff(core.Piece<Staff>()),
        permissions(core.Piece<Permissions>()),
        registerSettings(core.Piece<RegisterSettings>()),
        counters(core.Piece<Counters>()),
        businessDay(core.Piece<BusinessDay>()),
        billPricing(core.Piece<BillPricing>()),
        oneWrite(core.Piece<OneWrite>()),
        journal(core.Piece<Journal>()),
        tabPushes(core.Piece<TabPushes>()),
        archivedBills(core.Piece<ArchivedBills>()),
        priceTiming(core.Piece<PriceTiming>()),
        reportPrintFrame(core.Piece<ReportPrintFrame>()),
        reportColumns(core.Piece<ReportColumns>()),
        schedulerRuns(core.Piece<SchedulerRuns>()),
        db(core.collaborators().db),
        grpc(core.collaborators().grpc),
        printRequest(core.collaborators().printRequest),
        localization(core.collaborators().localization),
        mutexLock(core.collaborators().mutexLock),
        syncMutex(core.Piece<SyncLock>()),
        registrationConnector(core.collaborators().RegistrationConnector),
        registrationJWT(core.collaborators().RegistrationJWT) {}
  AreaBase(const AreaBase&) = delete;
  AreaBase& operator=(const AreaBase&) = delete;
  ~AreaBase() = default;

  using SchedulerHold = SchedulerRuns::Hold;

  platform::Time now() const { return clock.now(); }

  template <class Body>
  auto inCatalogue(const platform::Context& ctx, std::string_view operation, Body body)
      -> decltype(body(ctx, std::string())) {
    return catalogueSet.inCatalogue(ctx, operation, std::move(body));
  }

  void startJournalWriter(const platform::Context& ctx, JournalWriter writer) {
    journal.startJournalWriter(ctx, std::move(writer));
  }
  void startTabPush(TabPushPayload payload, std::string_view editType) {
    tabPushes.startTabPush(std::move(payload), editType);
  }
  SchedulerHold holdScheduler() { return schedulerRuns.holdScheduler(); }

  bool canEdit(const platform::Context& ctx, const platform::ObjectId& tableId) {
    return permissions.canEdit(ctx, tableId);
  }
  bool canEditPrintedItems(const platform::Context& ctx, const std::string& billUuid, const std::string& lineUuid) {
    return permissions.canEditPrintedItems(ctx, billUuid, lineUuid);
  }
  bool canDeleteBill(const platform::Context& ctx, const std::string& billUuid) {
    return permissions.canDeleteBill(ctx, billUuid);
  }
  bool canAddDiscount(const platform::Context& ctx) { return permissions.canAddDiscount(ctx); }
  bool canViewHistory(const platform::Context& ctx) { return permissions.canViewHistory(ctx); }
  bool canViewAllCategories(const platform::Context& ctx) { return permissions.canViewAllCategories(ctx); }
  platform::Result<platform::ObjectId> canViewAllBills(const platform::Context& ctx) {
    return permissions.canViewAllBills(ctx);
  }

  Clock& clock;
  CatalogueSet& catalogueSet;
  Staff& staff;
  Permissions& permissions;
  RegisterSettings& registerSettings;
  Counters& counters;
  BusinessDay& businessDay;
  BillPricing& billPricing;
  OneWrite& oneWrite;
  Journal& journal;
  TabPushes& tabPushes;
  ArchivedBills& archivedBills;
  PriceTiming& priceTiming;
  ReportPrintFrame& reportPrintFrame;
  ReportColumns& reportColumns;
  SchedulerRuns& schedulerRuns;

  const std::shared_ptr<DB::DB>& db;
  const std::shared_ptr<Seams::CloudLink>& grpc;
  const std::shared_ptr<Seams::PrintDispatcher>& printRequest;
  const std::shared_ptr<Seams::Localization>& localization;
  const std::shared_ptr<MutexLock::Controller>& mutexLock;
  SyncLock& syncMutex;
  const std::string& registrationConnector;
  const std::string& registrationJWT;
};

}  // namespace Logic
