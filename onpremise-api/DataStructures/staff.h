// Every record of the venue's people and side businesses, for the few units that use most of them. A unit
// that uses one family includes that family's header instead:
//   employees.h              employees, their permission groups and time-limited rights
//   working_time.h           time events, the PIN time clock, per-day summaries, the end-of-work count
//   buyers.h                 buyers and buyer replacements
//   deposit_specification.h  the daily cash-up and its settings
//   returnable_packaging.h   returnable packaging: types, items, movements, the cloud's statistics
//   fuel_pumps.h             the fuel pumps' state shown to the front ends (reads the forecourt values, libs/DOMS/values)
#pragma once

#include "onpremise-api/DataStructures/buyers.h"
#include "onpremise-api/DataStructures/deposit_specification.h"
#include "onpremise-api/DataStructures/employees.h"
#include "onpremise-api/DataStructures/fuel_pumps.h"
#include "onpremise-api/DataStructures/returnable_packaging.h"
#include "onpremise-api/DataStructures/working_time.h"
