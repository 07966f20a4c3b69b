// Every record of where the system runs, for the few units that use most of them. A unit that uses one
// family includes that family's header instead:
//   business_unit.h      the cash register with its client and business unit, and the business day
//   register_notices.h   the register's status marks and the notices shown on it
//   register_settings.h  register and front-end settings, tips, table colours, integration switches
//   printers.h           printers and their logos
//   rooms.h              rooms of the premises and of a hotel
//   installation.h       this installation's identity, its store files, server time, connection status
//   request_bodies.h     token, login, tax number and the issued-bill search
#pragma once

#include "onpremise-api/DataStructures/business_unit.h"
#include "onpremise-api/DataStructures/installation.h"
#include "onpremise-api/DataStructures/printers.h"
#include "onpremise-api/DataStructures/register_notices.h"
#include "onpremise-api/DataStructures/register_settings.h"
#include "onpremise-api/DataStructures/request_bodies.h"
#include "onpremise-api/DataStructures/rooms.h"
