/*
 * Builds the business logic's object graph and hands out its parts. NewController completes the
 * collaborators, constructs the Controller and then has the payment provider chosen, and only a
 * controller that passed all three steps reaches the caller. The areas share one Core, which holds
 * the collaborators and the common pieces, and take references to the areas they build on. AreaOf
 * gives access to a part by its type.
 */
#include "onpremise-api/Logic/controller.h"

#include <cstdio>
#include <string>
#include <utility>

namespace Logic {

// Each area dereferences those before it, and C++ initialises members in the order the class
// declares them, not the order written here. The declarations must therefore keep core first, then
// tabs, and each later area after the ones it is given.
Controller::Controller(Collaborators with)
    : core(std::make_unique<Core>(std::move(with))),
      tabs(std::make_unique<Tabs>(TabsUses{
          .schema = *core->collaborators().db,
          .configuration = *core->collaborators().db,
          .catalogue = *core->collaborators().db,
          .openBills = *core->collaborators().db,
          .issuedBills = *core->collaborators().db,
          .paymentRecords = *core->collaborators().db,
          .cloud = *core->collaborators().grpc,
          .printer = *core->collaborators().printRequest,
          .localization = *core->collaborators().localization,
          .status = *core->collaborators().mutexLock,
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
          .archivedBills = core->Piece<ArchivedBills>(),
      })),
      forecourt(std::make_unique<Forecourt>(*core, *tabs)),
      backoffice(std::make_unique<Backoffice>(*core, *tabs)),
      issuing(std::make_unique<Issuing>(*core, *tabs, *forecourt)),
      payments(std::make_unique<Payments>(*core, *tabs, *issuing)),
      reports(std::make_unique<Reports>(*core, *backoffice, *payments)),
      delivery(std::make_unique<Delivery>(*core, *tabs, *issuing, *reports)),
      link(std::make_unique<Link>(*core, *backoffice, *issuing, *payments, *forecourt)) {}

// The body runs before any member is destroyed, so the scheduler is closed while core and the
// areas still exist.
Controller::~Controller() { core->Piece<SchedulerRuns>().closeScheduler(); }

// The template's body is visible only here, so a type missing from the instantiations below fails
// at link time; add a line for each new one.
template <class A>
A& AreaOf(Controller& root) {
  return root.Area<A>();
}
template ArchivedBills& AreaOf<ArchivedBills>(Controller&);
template OneWrite& AreaOf<OneWrite>(Controller&);
template Permissions& AreaOf<Permissions>(Controller&);
template PriceTiming& AreaOf<PriceTiming>(Controller&);
template RegisterSettings& AreaOf<RegisterSettings>(Controller&);
template Staff& AreaOf<Staff>(Controller&);
template SyncLock& AreaOf<SyncLock>(Controller&);
template Reports& AreaOf<Reports>(Controller&);
template Forecourt& AreaOf<Forecourt>(Controller&);
template Tabs& AreaOf<Tabs>(Controller&);
template Backoffice& AreaOf<Backoffice>(Controller&);
template Issuing& AreaOf<Issuing>(Controller&);
template Payments& AreaOf<Payments>(Controller&);
template Delivery& AreaOf<Delivery>(Controller&);
template Link& AreaOf<Link>(Controller&);

platform::Result<std::shared_ptr<Controller>> NewController(const platform::Context& ctx, Collaborators with) {
  // Must precede the construction, whose initialisers dereference the collaborators.
  std::string absent = FillAbsentSeams(with);
  if (!absent.empty()) {
    // "a, b, " has 6 characters and is cut to 4, "a, b". On an empty string the subtraction would
    // wrap around, hence the test above.
    absent.resize(absent.size() - 2);  // the last ", "
    std::printf("Not available yet (their calls answer \"not available\"): %s\n", absent.c_str());
  }

  auto c = std::make_shared<Controller>(std::move(with));
  // Needs the finished graph, as it runs on the Payments area; on failure the caller gets the
  // error and no controller.
  auto chosen = c->Area<Payments>().InitPaymentProviderAtStartUp(ctx);
  if (!chosen) return platform::Fail(chosen.error());
  return c;
}

}  // namespace Logic
