// Root: the composition root of the business logic. It builds the core (the composition of the
// pieces every area shares, core.h) and then the areas in the order they depend on each other, owns them
// for the life of the process and hands them out, areas and pieces alike (Area<A>()); it declares no
// operation of its own. New operations go into an area.
//
// Start-up creates it once with NewController, which names the collaborators that are not built yet
// and chooses the card-terminal provider. The service's stop stops the scheduler (Stop); the destructor
// stops a running scheduler loop and waits for every scheduler run and every task it started, whichever
// thread runs them, before any area goes.
//
// Thread safety: Area may be called from any number of threads at once; the areas state their own.
#pragma once

#include <chrono>
#include <memory>
#include <type_traits>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/Logic/areas.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/core.h"
#include "onpremise-api/Logic/delivery/delivery.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/link/link.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/Logic/tabs/tabs.h"

namespace Logic {

class Root {
 public:
  // Empty seams get their absent forms. REQUIRES: `with.db` is set.
  explicit Root(Collaborators with);
  Root(const Root&) = delete;
  Root& operator=(const Root&) = delete;
  // Stops a running scheduler loop and waits for the scheduler's runs and tasks.
  ~Root();

  // The scheduler's part of the service's stop: its loop ends at once, the steps under way end their waits
  // on peers (their context is cancelled, and carries that as their stop: nothing they fail from then on
  // is reported) and the scheduler's threads are joined. True when all of that ended by `deadline`; false
  // when a run or a task is still at work then. The scheduler does not start again.
  bool Stop(std::chrono::steady_clock::time_point deadline);

  // One area or one piece of the core; the reference lives as long as the root.
  template <class A>
  A& Area() {
    if constexpr (std::is_same_v<A, Reports>) {
      return *reports;
    } else if constexpr (std::is_same_v<A, Forecourt>) {
      return *forecourt;
    } else if constexpr (std::is_same_v<A, Tabs>) {
      return *tabs;
    } else if constexpr (std::is_same_v<A, Backoffice>) {
      return *backoffice;
    } else if constexpr (std::is_same_v<A, Issuing>) {
      return *issuing;
    } else if constexpr (std::is_same_v<A, Payments>) {
      return *payments;
    } else if constexpr (std::is_same_v<A, Delivery>) {
      return *delivery;
    } else if constexpr (std::is_same_v<A, Link>) {
      return *link;
    } else {
      return core->Piece<A>();  // a piece of the core, or not a part of the business logic
    }
  }

 private:
  // In the order they are built: each area after the areas it calls. They go in the reverse order.
  std::unique_ptr<Core> core;
  std::unique_ptr<Tabs> tabs;
  std::unique_ptr<Forecourt> forecourt;
  std::unique_ptr<Backoffice> backoffice;
  std::unique_ptr<Issuing> issuing;
  std::unique_ptr<Payments> payments;
  std::unique_ptr<Reports> reports;
  std::unique_ptr<Delivery> delivery;
  std::unique_ptr<Link> link;
};

// The root with its collaborators, empty seams filled with their absent forms (one console line names
// them). Then the card-terminal provider is chosen: a provider text that names no provider is reported
// and the register runs with the provider None; any other failure of the choice is reported and returned
// (start-up ends on it).
platform::Result<std::shared_ptr<Root>> NewController(const platform::Context& ctx, Collaborators with);

}  // namespace Logic
