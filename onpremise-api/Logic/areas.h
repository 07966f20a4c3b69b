// The names of the business logic's root, areas and the core's pieces that the routes call, and the root's
// hand-out of one of them, for code that binds operations without seeing how the root is built (the route
// tables). A unit that calls an area or a piece includes its header; only start-up and the tests include
// the root's (root.h).
//
// Thread safety: AreaOf may be called from any number of threads at once.
#pragma once

namespace Logic {

class Root;
class ArchivedBills;
class Journal;
class OneWrite;
class Permissions;
class PriceTiming;
class RegisterSettings;
class Staff;
class SyncLock;
class Reports;
class Forecourt;
class Tabs;
class Backoffice;
class Issuing;
class Payments;
class Delivery;
class Link;

// Root::Area<A>(), defined for each area and each piece named above; the reference lives as long as
// the root.
template <class A>
A& AreaOf(Root& root);

}  // namespace Logic
