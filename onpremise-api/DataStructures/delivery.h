// Every delivery-platform and table-reservation record, for the few units that use most of them. A unit
// that uses one family includes that family's header instead:
//   delivery_config.h      the installation's delivery-platform settings
//   delivery_venue.h       the venue as the platform reports it, and the opening-status request
//   delivery_orders.h      orders as the platform describes them
//   delivery_order_bill.h  the local delivery-order bill
//   delivery_requests.h    the front ends' order and menu-switch requests
//   delivery_menu.h        the menu as shown to the front ends, and its mapping to local products
//   table_reservations.h   the reservation configuration and the reserved tables
#pragma once

#include "onpremise-api/DataStructures/delivery_config.h"
#include "onpremise-api/DataStructures/delivery_menu.h"
#include "onpremise-api/DataStructures/delivery_order_bill.h"
#include "onpremise-api/DataStructures/delivery_orders.h"
#include "onpremise-api/DataStructures/delivery_requests.h"
#include "onpremise-api/DataStructures/delivery_venue.h"
#include "onpremise-api/DataStructures/table_reservations.h"
