// The names of the business logic's root, core and areas, and the root's hand-out of one of them, for
// code that binds operations without seeing how the root is built (the route tables). A unit that calls
// an area includes that area's header; only start-up and the tests include the root's (controller.h).
//
// Thread safety: AreaOf may be called from any number of threads at once.
#pragma once

namespace Logic {

class Controller;
class Core;
class Reports;
class Forecourt;
class Tabs;
class Backoffice;
class Issuing;
class Payments;
class Delivery;
class Link;

// Controller::Area<A>(), defined for the core and each area; the reference lives as long as the root.
template <class A>
A& AreaOf(Controller& root);

}  // namespace Logic
