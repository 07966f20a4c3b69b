// Core: the pieces of the business logic that every area shares, built once over the collaborators and
// owned for the life of the root. Each piece is a small object with its own header and contract, built
// with exactly what it uses:
//
//   clock.h               Clock             the present moment (a test may fix it)
//   sync_lock.h           SyncLock          the lock around changes of open bills and the cloud merge
//   scheduler_runs.h      SchedulerRuns     the holds of the scheduler's runs and tasks, closed at the end
//   catalogue_set.h       CatalogueSet      the catalogue set in use and the frame of an operation on it
//   staff.h               Staff             employees by id
//   permissions.h         Permissions       what the acting employee may do
//   register_settings.h   RegisterSettings  the register's settings, drawer, test page and reset
//   counters.h            Counters          numbering counters and which counter numbers a bill
//   business_day.h        BusinessDay       business days and report periods
//   bill_pricing.h        BillPricing       a bill priced, stored or not
//   one_write.h           OneWrite          an edit as one write, its effects held, the lock handed over
//   journal.h             Journal           the cash-register journal
//   tab_pushes.h          TabPushes         the pushes of tab changes to the cloud
//   archived_bills.h      ArchivedBills     the open bill behind an issued bill
//   price_timing.h        PriceTiming       when prices change next
//   report_print_frame.h  ReportPrintFrame  the frame every report printout runs
//   report_columns.h      ReportColumns     the column headers report tables share
//
// The collaborators (the store, the cloud link, the print dispatcher, the localisation bundle, the shared
// status object) each sit behind their seam (Seams): a collaborator that is not built yet is held in its
// absent form, which answers "not available", so no slot is ever empty. The core declares no operation of
// its own and calls no area.
//
// Thread safety: Piece and collaborators may be called from any number of threads at once; the pieces
// state their own.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "onpremise-api/Logic/core/archived_bills.h"
#include "onpremise-api/Logic/core/bill_pricing.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/one_write.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/price_timing.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/report_columns.h"
#include "onpremise-api/Logic/core/report_print_frame.h"
#include "onpremise-api/Logic/core/scheduler_runs.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/Logic/core/sync_lock.h"
#include "onpremise-api/Logic/core/tab_pushes.h"

namespace DB {
class DB;
}
namespace MutexLock {
class SharedStatus;
}
namespace Seams {
class CloudLink;
class Localization;
class PrintDispatcher;
}  // namespace Seams

namespace Logic {

// The business logic's collaborators, all shared, none owned alone. A seam left empty is filled with its
// absent form by NewController; the store has no absent form and must be given.
struct Collaborators {
  std::shared_ptr<DB::DB> db;
  std::string RegistrationConnector;  // base address of the registration service
  std::string RegistrationJWT;        // bearer token of the registration service; a secret, never logged
  std::shared_ptr<Seams::CloudLink> grpc;
  std::shared_ptr<Seams::PrintDispatcher> printRequest;
  std::shared_ptr<MutexLock::SharedStatus> mutexLock;
  std::shared_ptr<Seams::Localization> localization;
};

// Fills each empty seam with its absent form; returns the names of those it filled, each followed by ", ".
std::string FillAbsentSeams(Collaborators& with);

class Core {
 public:
  // Empty seams get their absent forms. REQUIRES: `with.db` is set.
  explicit Core(Collaborators with);
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // One piece; the reference lives as long as the core.
  template <class P>
  P& Piece() {
    return piece(std::type_identity<P>());
  }

  // The collaborators, every seam filled.
  const Collaborators& collaborators() const { return with; }

 private:
  Core(Collaborators complete, int);

  Clock& piece(std::type_identity<Clock>) { return clock; }
  SyncLock& piece(std::type_identity<SyncLock>) { return syncLock; }
  SchedulerRuns& piece(std::type_identity<SchedulerRuns>) { return schedulerRuns; }
  CatalogueSet& piece(std::type_identity<CatalogueSet>) { return catalogueSet; }
  Staff& piece(std::type_identity<Staff>) { return staff; }
  Permissions& piece(std::type_identity<Permissions>) { return permissions; }
  RegisterSettings& piece(std::type_identity<RegisterSettings>) { return registerSettings; }
  Counters& piece(std::type_identity<Counters>) { return counters; }
  BusinessDay& piece(std::type_identity<BusinessDay>) { return businessDay; }
  BillPricing& piece(std::type_identity<BillPricing>) { return billPricing; }
  OneWrite& piece(std::type_identity<OneWrite>) { return oneWrite; }
  Journal& piece(std::type_identity<Journal>) { return journal; }
  TabPushes& piece(std::type_identity<TabPushes>) { return tabPushes; }
  ArchivedBills& piece(std::type_identity<ArchivedBills>) { return archivedBills; }
  PriceTiming& piece(std::type_identity<PriceTiming>) { return priceTiming; }
  ReportPrintFrame& piece(std::type_identity<ReportPrintFrame>) { return reportPrintFrame; }
  ReportColumns& piece(std::type_identity<ReportColumns>) { return reportColumns; }

  // First: every piece below holds references into it. Then the pieces in the order they are built,
  // each after the pieces it calls.
  Collaborators with;
  Clock clock;
  SyncLock syncLock;
  SchedulerRuns schedulerRuns;
  CatalogueSet catalogueSet;
  Staff staff;
  Permissions permissions;
  RegisterSettings registerSettings;
  Counters counters;
  BusinessDay businessDay;
  BillPricing billPricing;
  OneWrite oneWrite;
  Journal journal;
  TabPushes tabPushes;
  ArchivedBills archivedBills;
  PriceTiming priceTiming;
  ReportPrintFrame reportPrintFrame;
  ReportColumns reportColumns;
};

}  // namespace Logic
