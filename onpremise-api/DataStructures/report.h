// Every report, printing and WebSocket record, for the few units that use most of them. A unit that uses
// one family includes that family's header instead:
//   report_turnovers.h    turnover figures of the report scans
//   report_period.h       the period a printed report covers
//   report_stock.h        stock and the ingredients of a bill
//   order_tickets.h       the lines of kitchen and bar tickets
//   report_types.h        the local report types and the print request
//   websocket_messages.h  the two messages of the WebSocket channel
#pragma once

#include "onpremise-api/DataStructures/order_tickets.h"
#include "onpremise-api/DataStructures/report_period.h"
#include "onpremise-api/DataStructures/report_stock.h"
#include "onpremise-api/DataStructures/report_turnovers.h"
#include "onpremise-api/DataStructures/report_types.h"
#include "onpremise-api/DataStructures/websocket_messages.h"
