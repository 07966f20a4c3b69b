/*
 * Completes the collaborators, then builds the pieces over them. The public constructor sends what
 * it was given through withAbsentSeams and delegates to the private one, whose initialiser list
 * dereferences the seams, so they must be filled before it runs.
 */
#include "onpremise-api/Logic/core/core.h"

#include <utility>

#include "onpremise-api/DB/db.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {

std::string FillAbsentSeams(Collaborators& with) {
  std::string absent;
  // Leaves a filled slot alone and calls the maker only for an empty one. With only the print
  // dispatcher given, the answer is "cloud link, localisation, ".
  auto fill = [&absent](auto& slot, auto make, std::string_view name) {
    if (slot) return;
    slot = make();
    absent.append(name).append(", ");
  };
  fill(with.grpc, Seams::AbsentCloudLink, "cloud link");
  fill(with.printRequest, Seams::AbsentPrintDispatcher, "print dispatcher");
  fill(with.localization, Seams::AbsentLocalization, "localisation");
  // Gets a working object rather than an absent form, so its name is not added to the answer.
  if (!with.mutexLock) with.mutexLock = std::make_shared<MutexLock::SharedStatus>();
  return absent;
}

namespace {

Collaborators withAbsentSeams(Collaborators with) {
  FillAbsentSeams(with);
  return with;
}

}  // namespace

Core::Core(Collaborators given) : Core(withAbsentSeams(std::move(given)), 0) {}

// The int carries no value; it only tells this constructor from the public one. The pieces bind to
// the member `with`, since `complete` has been moved from.
Core::Core(Collaborators complete, int)
    : with(std::move(complete)),
      catalogueSet(*with.db),
      staff(catalogueSet, *with.db),
      permissions(staff, *with.db, clock),
      registerSettings(catalogueSet, *with.db, *with.db, *with.db, *with.grpc, *with.printRequest, *with.mutexLock,
                       clock),
      counters(*with.db, *with.db, clock),
      businessDay(clock),
      billPricing(*with.db),
      oneWrite(*with.db, syncLock),
      journal(clock, *with.db, *with.db, *with.db, *with.db, *with.db, *with.grpc),
      tabPushes(*with.db, *with.db, *with.mutexLock, *with.grpc),
      archivedBills(permissions, *with.db, *with.db, *with.mutexLock, *with.grpc),
      priceTiming(catalogueSet, *with.db, clock),
      reportPrintFrame(*with.db, *with.db, businessDay, *with.printRequest),
      reportColumns(*with.localization) {}

}  // namespace Logic
