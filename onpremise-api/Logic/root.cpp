/*
 * Wires the business logic together and hands its parts out. The constructor moves the
 * collaborators into the core, reads them back from there and builds eight areas; each gets the
 * one store under several interface names, the seams and core pieces it needs, and the areas built
 * before it. The pieces and areas are shared, so a state kept in one, such as the sync lock given
 * to tabs, issuing and link, is the same for each holder. NewController wraps this for start-up:
 * it fills the empty seams, builds the root and chooses the payment provider. Stop and the
 * destructor both end in the scheduler's closeScheduler.
 */
#include "onpremise-api/Logic/root.h"

#include <string>
#include <utility>

#include "libs/platform/log/log.h"
#include "onpremise-api/DB/db.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {

// The areas are built in the order of their members, each from exactly what it uses: its store interfaces
// (all served by the one store), its seams and the core's pieces.
Root::Root(Collaborators with) : core(std::make_unique<Core>(std::move(with))) {
  // `with` was moved into the core by the initializer above and must not be read any more, so the
  // collaborators come back through the core. The reference stays good for the whole body because
  // the core owns them.
  const Collaborators& c = core->collaborators();
  DB::DB& db = *c.db;

  // Tabs needs no other area, so it comes first; forecourt, backoffice, issuing and delivery are
  // each given `*tabs` below. The designated initializers here and below must follow the order in
  // which the uses struct declares its fields, or the code does not compile.
  tabs = std::make_unique<Tabs>(TabsUses{
      .schema = db,
      .configuration = db,
      .catalogue = db,
      .openBills = db,
      .issuedBills = db,
      .paymentRecords = db,
      .catalogueRefresh = *c.grpc,
      .frontEndNotices = *c.grpc,
      .printer = *c.printRequest,
      .localization = *c.localization,
      .status = *c.mutexLock,
      .clock = core->Piece<Clock>(),
      .syncLock = core->Piece<SyncLock>(),
      .catalogueSet = core->Piece<CatalogueSet>(),
      .staff = core->Piece<Staff>(),
      .permissions = core->Piece<Permissions>(),
      .registerSettings = core->Piece<RegisterSettings>(),
      .counters = core->Piece<Counters>(),
      .billPricing = core->Piece<BillPricing>(),
      .oneWrite = core->Piece<OneWrite>(),
      .journal = core->Piece<Journal>(),
      .tabPushes = core->Piece<TabPushes>(),
      .archivedBills = core->Piece<ArchivedBills>()});
  // Must precede issuing and link, which both dereference `forecourt`. Of the areas it is given
  // only tabs.
  forecourt = std::make_unique<Forecourt>(ForecourtUses{
      .schema = db,
      .configuration = db,
      .catalogue = db,
      .openBills = db,
      .issuedBills = db,
      .journals = db,
      .fuelSettlements = db,
      .forecourtCloud = *c.grpc,
      .clock = core->Piece<Clock>(),
      .registerSettings = core->Piece<RegisterSettings>(),
      .journal = core->Piece<Journal>(),
      .tabs = *tabs});
  // The one cloud object fills three separate cloud seams here; each field names the part of it
  // this area may call. Reports and link take this area later.
  backoffice = std::make_unique<Backoffice>(BackofficeUses{
      .schema = db,
      .configuration = db,
      .catalogue = db,
      .openBills = db,
      .issuedBills = db,
      .journals = db,
      .reportScans = db,
      .staffTime = db,
      .depositSpecifications = db,
      .tabPushesCloud = *c.grpc,
      .buyersCloud = *c.grpc,
      .backofficeCloud = *c.grpc,
      .status = *c.mutexLock,
      .clock = core->Piece<Clock>(),
      .catalogueSet = core->Piece<CatalogueSet>(),
      .staff = core->Piece<Staff>(),
      .businessDay = core->Piece<BusinessDay>(),
      .journal = core->Piece<Journal>(),
      .tabPushes = core->Piece<TabPushes>(),
      .tabs = *tabs});
  // Takes both tabs and forecourt. Built any earlier, `*forecourt` would dereference a pointer
  // that is still null, and the compiler would not object.
  issuing = std::make_unique<Issuing>(IssuingUses{
      .schema = db,
      .configuration = db,
      .catalogue = db,
      .openBills = db,
      .issuedBills = db,
      .paymentRecords = db,
      .reportScans = db,
      .issuedBillsCloud = *c.grpc,
      .packagingCloud = *c.grpc,
      .printer = *c.printRequest,
      .localization = *c.localization,
      .status = *c.mutexLock,
      .clock = core->Piece<Clock>(),
      .syncLock = core->Piece<SyncLock>(),
      .catalogueSet = core->Piece<CatalogueSet>(),
      .staff = core->Piece<Staff>(),
      .permissions = core->Piece<Permissions>(),
      .registerSettings = core->Piece<RegisterSettings>(),
      .counters = core->Piece<Counters>(),
      .businessDay = core->Piece<BusinessDay>(),
      .oneWrite = core->Piece<OneWrite>(),
      .journal = core->Piece<Journal>(),
      .tabPushes = core->Piece<TabPushes>(),
      .tabs = *tabs,
      .forecourt = *forecourt});
  // Depends on issuing but not on tabs directly. Reports and link are given payments, so it has to
  // stand before them.
  payments = std::make_unique<Payments>(PaymentsUses{
      .schema = db,
      .configuration = db,
      .catalogue = db,
      .issuedBills = db,
      .paymentRecords = db,
      .terminalsCloud = *c.grpc,
      .status = *c.mutexLock,
      .clock = core->Piece<Clock>(),
      .catalogueSet = core->Piece<CatalogueSet>(),
      .registerSettings = core->Piece<RegisterSettings>(),
      .counters = core->Piece<Counters>(),
      .journal = core->Piece<Journal>(),
      .tabPushes = core->Piece<TabPushes>(),
      .issuing = *issuing,});
  // Sits after backoffice and payments, the two areas it is given, and before delivery, which
  // takes it.
  reports = std::make_unique<Reports>(ReportsUses{
      .schema = db,
      .configuration = db,
      .openBills = db,
      .reportScans = db,
      .staffTime = db,
      .reportsCloud = *c.grpc,
      .packagingCloud = *c.grpc,
      .printer = *c.printRequest,
      .localization = *c.localization,
      .clock = core->Piece<Clock>(),
      .catalogueSet = core->Piece<CatalogueSet>(),
      .staff = core->Piece<Staff>(),
      .permissions = core->Piece<Permissions>(),
      .counters = core->Piece<Counters>(),
      .businessDay = core->Piece<BusinessDay>(),
      .reportPrintFrame = core->Piece<ReportPrintFrame>(),
      .reportColumns = core->Piece<ReportColumns>(),
      .backoffice = *backoffice,
      .payments = *payments});
  // Besides link, this is the only area that is handed the scheduler's runs.
  delivery = std::make_unique<Delivery>(DeliveryUses{
      .schema = db,
      .configuration = db,
      .catalogue = db,
      .openBills = db,
      .issuedBills = db,
      .paymentRecords = db,
      .deliveryCloud = *c.grpc,
      .packagingCloud = *c.grpc,
      .printer = *c.printRequest,
      .localization = *c.localization,
      .clock = core->Piece<Clock>(),
      .schedulerRuns = core->Piece<SchedulerRuns>(),
      .catalogueSet = core->Piece<CatalogueSet>(),
      .staff = core->Piece<Staff>(),
      .registerSettings = core->Piece<RegisterSettings>(),
      .counters = core->Piece<Counters>(),
      .businessDay = core->Piece<BusinessDay>(),
      .journal = core->Piece<Journal>(),
      .tabs = *tabs,
      .issuing = *issuing,
      .reports = *reports});
  // Last, because it takes four areas and no other area takes it. The two registration values come
  // straight from the collaborators, not through a dereferenced seam like the fields above them.
  link = std::make_unique<Link>(LinkUses{
      .schema = db,
      .configuration = db,
      .openBills = db,
      .paymentRecords = db,
      .cloudLinkState = *c.grpc,
      .catalogueRefresh = *c.grpc,
      .syncRoundCloud = *c.grpc,
      .frontEndNotices = *c.grpc,
      .deliveryCloud = *c.grpc,
      .packagingCloud = *c.grpc,
      .status = *c.mutexLock,
      .registrationConnector = c.RegistrationConnector,
      .registrationJWT = c.RegistrationJWT,
      .clock = core->Piece<Clock>(),
      .syncLock = core->Piece<SyncLock>(),
      .schedulerRuns = core->Piece<SchedulerRuns>(),
      .registerSettings = core->Piece<RegisterSettings>(),
      .journal = core->Piece<Journal>(),
      .backoffice = *backoffice,
      .issuing = *issuing,
      .payments = *payments,
      .forecourt = *forecourt});
}

// A destructor's body runs before its members are destroyed, so the scheduler is closed while the
// areas its steps may call still exist. This call has no deadline, and it also happens after an
// earlier Stop, so closeScheduler has to accept being called twice.
Root::~Root() { core->Piece<SchedulerRuns>().closeScheduler(); }

bool Root::Stop(std::chrono::steady_clock::time_point deadline) {
  // A false result leaves the root and its areas whole; the destructor later closes the scheduler
  // again, then without a deadline.
  return core->Piece<SchedulerRuns>().closeScheduler(deadline);
}

// The body is defined only here, so code that sees just a declaration of this template links
// against the instantiations listed below. A type left out of the list shows up as an unresolved
// symbol at link time, not as a compile error.
template <class A>
A& AreaOf(Root& root) {
  return root.Area<A>();
}
// The entries from here to SyncLock are pieces and reach the core through the last branch of
// Root::Area.
template ArchivedBills& AreaOf<ArchivedBills>(Root&);
template Journal& AreaOf<Journal>(Root&);
template OneWrite& AreaOf<OneWrite>(Root&);
template Permissions& AreaOf<Permissions>(Root&);
template PriceTiming& AreaOf<PriceTiming>(Root&);
template RegisterSettings& AreaOf<RegisterSettings>(Root&);
template Staff& AreaOf<Staff>(Root&);
template SyncLock& AreaOf<SyncLock>(Root&);
// From here on the entries are areas, one for each branch of Root::Area that names a type.
template Reports& AreaOf<Reports>(Root&);
template Forecourt& AreaOf<Forecourt>(Root&);
template Tabs& AreaOf<Tabs>(Root&);
template Backoffice& AreaOf<Backoffice>(Root&);
template Issuing& AreaOf<Issuing>(Root&);
template Payments& AreaOf<Payments>(Root&);
template Delivery& AreaOf<Delivery>(Root&);
template Link& AreaOf<Link>(Root&);

platform::Result<std::shared_ptr<Root>> NewController(const platform::Context& ctx, Collaborators with) {
  // Has to run before the move into Root, because it fills `with` in place and reports which seams
  // were empty.
  std::string absent = FillAbsentSeams(with);
  if (!absent.empty()) {
    // Each name is followed by a comma and a space: "a, b, " has 6 characters and is cut to 4, "a,
    // b". The check for an empty text matters, since 0 - 2 would wrap to a huge unsigned size.
    absent.resize(absent.size() - 2);  // the last ", "
    platform::log::Out("Not available yet (their calls answer \"not available\"): " + absent);
  }

  auto c = std::make_shared<Root>(std::move(with));
  // On a failure the local pointer is dropped with the return, so the caller gets the error and no
  // half-started root.
  auto chosen = c->Area<Payments>().InitPaymentProviderAtStartUp(ctx);
  if (!chosen) return platform::Fail(chosen.error());
  return c;
}

}  // namespace Logic
