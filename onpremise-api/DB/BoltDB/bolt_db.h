// BoltDB: the store interface DB, every area of it, over one store file of nested buckets.
//
// New finds the file (DB_PATH when set and not empty, else "bolt.db" beside the executable) and opens
// it, creating it readable and writable by its owner alone; a second process opening the same file
// waits until the first closes it. Init runs the first-run initialisation once in the life of a file
// (the installation's identity, the catalogue-set names and the base buckets, in one transaction) and
// then the pending migrations. Failures of New and Init are reported without a request context and
// returned; start-up stops on them.
//
// Every operation has the one shape of operation.h: a trace span named after the operation (type
// "BoltDB") under the request context, one read or write transaction whose body gives the answer, and,
// on failure, a report as the operation's Reports policy says (the policies match the reporting notes of
// the area headers). A write that fails leaves nothing behind. BoltDB holds no cache and no lock of its
// own. After Close or CloseBolt every operation fails with the store's closed-file error.
//
// BoltDB declares no operation of its own: it is the composition of one class per area, each over the
// shared Store (store.h) and each the final implementation of its area's interface:
//   SchemaStore (schema_store.h), ConfigurationStore (configuration_store.h), CatalogueStore
//   (catalogue_store.h), OpenBillsStore (open_bills_store.h), IssuedBillsStore (issued_bills_store.h),
//   PaymentsStore (payments_store.h), JournalsStore (journals_store.h), ReportScansStore
//   (report_scans_store.h), StaffTimeStore (staff_time_store.h), DepositSpecificationsStore
//   (deposit_specifications_store.h), FuelSettlementsStore (fuel_settlements_store.h).
// DB::DB inherits the area interfaces virtually, so each area class's overrides are the ones that the
// whole store answers with. An area that uses another area's operations is given that area's interface,
// bound to this store, so a call made there dispatches as a caller's call would.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <functional>
#include <memory>

#include "libs/platform/errors/error.h"
#include "libs/platform/kv/env.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DB/BoltDB/catalogue_store.h"
#include "onpremise-api/DB/BoltDB/configuration_store.h"
#include "onpremise-api/DB/BoltDB/deposit_specifications_store.h"
#include "onpremise-api/DB/BoltDB/fuel_settlements_store.h"
#include "onpremise-api/DB/BoltDB/issued_bills_store.h"
#include "onpremise-api/DB/BoltDB/journals_store.h"
#include "onpremise-api/DB/BoltDB/open_bills_store.h"
#include "onpremise-api/DB/BoltDB/payments_store.h"
#include "onpremise-api/DB/BoltDB/report_scans_store.h"
#include "onpremise-api/DB/BoltDB/schema_store.h"
#include "onpremise-api/DB/BoltDB/staff_time_store.h"
#include "onpremise-api/DB/BoltDB/store.h"
#include "onpremise-api/DB/db.h"

namespace BoltDB {

// The Store, held in the first base of BoltDB so that it is built before the area classes that hold it
// and outlives them.
struct OwnedStore {
  explicit OwnedStore(std::unique_ptr<platform::kv::Env> file) : store(std::move(file)) {}
  Store store;
};

// The areas come after the ones they are given (configuration, catalogue and open bills before the report
// scans, the staff time and the daily cash-ups), so each is built before another holds it.
class BoltDB : private OwnedStore,
               public DB::DB,
               public SchemaStore,
               public ConfigurationStore,
               public CatalogueStore,
               public OpenBillsStore,
               public IssuedBillsStore,
               public PaymentsStore,
               public JournalsStore,
               public ReportScansStore,
               public StaffTimeStore,
               public DepositSpecificationsStore,
               public FuelSettlementsStore {
 public:
  static platform::Result<std::shared_ptr<BoltDB>> New();

  explicit BoltDB(std::unique_ptr<platform::kv::Env> file);

  platform::Result<void> Init() { return store.Init(); }
  platform::Result<void> Close() { return store.Close(); }

  // The clock that the daily cash-ups take "today" and their edit stamps from (deposit_specifications.h);
  // the machine's unless a test sets another before the store is shared.
  void SetClockForTesting(std::function<platform::Time()> clock) { store.SetClock(std::move(clock)); }
};

}  // namespace BoltDB
