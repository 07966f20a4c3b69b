// ApiServer: the HTTP API of the service. Start builds the router with its middleware chain, registers
// the routes under "/api/onpremise/v1", creates the WebSocket hub and serves; Stop stops it gracefully.
//
// The chain of a request, in order: the engine-level middleware (request log line, trace transaction,
// fault catch, "endpoint" for error reports; middleware.h), then, for every route of the API but "/ping",
// the request-context middleware (setusercontext), then the route's permission checks (checkPermissions,
// one per code), the sync lock where the route takes it (LockParallelExecution), and the handler.
//
// Routes are data: each route group is a table in a file of its own (routes_<group>.cpp) and
// routeIndex (routes.cpp) lists the groups in their registration order; they are registered once, before
// serving starts (route_table.h). Errors are answered as the JSON error object {"error": message}.
//
// Stop: keep-alive off, no new connections, requests in progress finish within the requests' budget; a
// failure or the time-out is reported and the stop goes on. A request with a money call out (a card payment
// at the terminal, a room charge, a wallet's or a card scheme's charge: platform/context/money_calls.h) is
// waited for longer, within the money calls' budget, until its outcome is stored and answered; from the
// stop's beginning no request starts a new one (it is refused with "the service is stopping" and changes
// nothing). The stop says what it waited for and what it left (StopOutcome). What the requests wait on at the cloud ends at
// the start of the stop (but for the calls that move money; see CloudLink): the requests' contexts carry
// the server's stop (platform/context/stop.h), so a request that changed the store is answered with what it
// did (an issue whose send to the cloud hung answers the issued bill, which the resend round sends later)
// instead of being cut off; its store writes go on. Meanwhile every WebSocket front end gets a close message 1001
// (going away) and its connection is closed within the same `ShutdownTimeout`; one still open then (a
// stalled socket) is cut. Then the worker threads are joined, those still in a request at the time-out left
// to the process's end. Stop acts once; later calls return at once.
//
// Thread safety: Start and Stop are called once each, from any thread but an I/O thread of the server;
// Hub and Port may be read from any thread after Start. The destructor (for tests) stops the I/O threads
// and waits for running handlers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/context/money_calls.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/HTTP_API/endpoint.h"
#include "onpremise-api/HTTP_API/route_table.h"
#include "onpremise-api/HTTP_API/router.h"
#include "onpremise-api/HTTP_API/server_options.h"
#include "onpremise-api/Logic/areas.h"
#include "onpremise-api/WebSocket/hub.h"

namespace HTTP_API {

inline constexpr std::string_view kAPIPath = "/api/onpremise/v1";
inline constexpr std::string_view kNoPermission = "user does not have permission";

// What the stop gives the requests in progress, counted from its beginning: `requests` for every request,
// `moneyCalls` for one whose money call is out (at least `requests`).
struct StopBudget {
  std::chrono::milliseconds requests;
  std::chrono::milliseconds moneyCalls;
};

// What the stop did about money calls: how long it waited past the requests' budget for those out, how
// many it waited for, and those it left out at the money calls' budget.
struct StopOutcome {
  std::chrono::steady_clock::duration waitedForMoneyCalls{};
  std::size_t moneyCallsWaitedFor = 0;
  std::vector<platform::MoneyCalls::Out> moneyCallsLeft;
};

struct Options {
  // The listen address; the environment's (ListenAddressFromEnvironment) when not given.
  std::optional<std::string> Address;
  // Routes added to the API group after the API's own (tests and benchmarks add theirs here).
  std::function<void(Group& api)> ExtraRoutes;
  WebSocket::HubOptions Hub;
  std::chrono::milliseconds ShutdownTimeout = std::chrono::seconds(3);
  std::size_t IOThreads = 0;  // 0: a quarter of the processors, at least two
  ServerOptions Server;
};

// SERVER_PORT_TESTING when present (also when empty), else ":8000".
std::string ListenAddressFromEnvironment();

class ApiServer {
 public:
  explicit ApiServer(std::shared_ptr<Logic::Root> c, Options options = {});
  ~ApiServer();
  ApiServer(const ApiServer&) = delete;
  ApiServer& operator=(const ApiServer&) = delete;

  // Builds everything, listens and serves; returns once serving has begun. On the console it says the
  // address as configured before it binds ("Starting server on port :8000"), and the addresses bound once
  // serving has begun ("listening on 127.0.0.1:40123"). `ctx` is the context that server failures are
  // reported with. A failure to listen is reported and returned, and nothing is said of listening.
  platform::Result<void> Start(const platform::Context& ctx);
  // The stop request; returns when the server has stopped. Acts once; a later call returns at once with an
  // empty outcome. Stop() gives the money calls no more than the requests (ShutdownTimeout).
  StopOutcome Stop(StopBudget budget);
  StopOutcome Stop();

  const std::shared_ptr<WebSocket::Hub>& Hub() const { return hub; }
  std::uint16_t Port() const;
  const Router& Routes() const { return router; }

  // ---- middleware of the API's routes ----
  // Fills the request context (employee id from header "User", this installation's cash register);
  // when the cash register can't be read the request goes on without those values.
  Handler setusercontext();
  // Runs the rest of the chain only for an employee whose permission group holds `code`.
  Handler checkPermissions(std::int64_t code);
  // Runs the rest of the chain only for a stored employee (500 otherwise) whose permission group lacks
  // `code` (403 when it holds it): for the codes that take a right away.
  Handler refusePermission(std::int64_t code);
  // Runs the rest of the chain only when header "User" names a stored employee (500 otherwise); for
  // routes that act on the whole installation.
  Handler requireEmployee();
  // Holds the business logic's sync lock for the rest of the chain.
  Handler LockParallelExecution();
  // The same lock, handed over as soon as the handler's one write of the store is queued
  // (OneWrite::RunHandingOverSyncLock), naming the bill of the path's ":bill_uuid" as changed: for the
  // edits of one open bill whose checks, reads and writes all happen inside that write, and for the
  // issue, whose reads outside it wait for the writes of its bill; so concurrent edits and issues share
  // disk syncs.
  Handler LockParallelExecutionHandingOver();

 private:
  // The API's route groups in registration order (routes.cpp).
  std::vector<IndexEntry> routeIndex();
  // One table per route group, each in its own file.
  RouteGroup roomsRoutes();
  RouteGroup configsRoutes();
  RouteGroup predefinedDiscountRoutes();
  RouteGroup vatGroupsRoutes();
  RouteGroup warehousesRoutes();
  RouteGroup webConfigRoutes();
  RouteGroup hotelRoomsRoutes();
  RouteGroup registrationRoutes();
  RouteGroup printoutRoutes();
  RouteGroup printoutPreviewRoutes();
  RouteGroup connectionStatusRoutes();
  RouteGroup cashRegisterRoutes();
  RouteGroup cashDrawerRoutes();
  RouteGroup serverTimeRoutes();
  RouteGroup websocketRoutes();
  RouteGroup billsRoutes();
  RouteGroup posRoutes();
  RouteGroup tablesRoutes();
  RouteGroup splitBillsRoutes();
  RouteGroup employeeTimeRoutes();

  RouteGroup productsRoutes();
  RouteGroup barcodeScannerRoutes();
  RouteGroup resvoRoutes();

  RouteGroup accountsRoutes();
  RouteGroup buyersRoutes();
  RouteGroup noticesRoutes();

  RouteGroup timeLogRoutes();
  RouteGroup employeesRoutes();

  RouteGroup depositSpecificationRoutes();
  RouteGroup finishOrdersRoutes();
  RouteGroup fursRoutes();
  // Runs of rows of "/finish_orders", each in the file of its work, spliced in the group's order.
  RouteRows futureBillsRows();       // routes_issued_bill_retention.cpp
  RouteRows reversalRows();          // routes_bill_reversal.cpp
  RouteRows issuedBillQueryRows();   // routes_issued_bill_queries.cpp
  RouteRows issuedBillChangeRows();  // routes_issued_bill_changes.cpp
  RouteGroup syncRoutes();           // routes_issued_bill_retention.cpp
  RouteGroup taxNumbersRoutes();     // routes_tax_numbers.cpp
  RouteGroup ujpRecipientsRoutes();  // routes_tax_numbers.cpp
  RouteGroup paymentTypesRoutes();         // routes_payment_types.cpp
  RouteGroup paymentIntegrationsRoutes();  // routes_payment_integrations.cpp
  RouteRows posIntegrationRows();          // routes_pos_payments.cpp
  RouteRows mojeKarteIntegrationRows();    // routes_moje_karte_payments.cpp
  RouteRows kastrelCashlessRows();         // routes_kastrel_cashless_payments.cpp
  RouteGroup returnablePackagingRoutes();  // routes_returnable_packaging.cpp
  RouteGroup woltRoutes();                 // routes_wolt.cpp
  RouteGroup gasStationRoutes();           // routes_gas_station.cpp
  // The one bill route whose path parameters are read out of the path's order (routes_bills.cpp).
  Endpoint updateOptionQuantity();

  // The endpoint that calls `op` of the business logic (endpoint.h).
  template <class Op, class... In>
  Endpoint call(Op op, Failures failures, In... inputs) {
    return Call(c, op, std::move(failures), std::move(inputs)...);
  }

  void GetWebsocketTest(Request& r);

  // The I/O engine (api_server.cpp): the io_context, the worker pool, the server and the I/O threads,
  // kept out of this header so that the route units do not parse the socket layer. Destroyed last: the
  // hub below runs on its io_context.
  struct Engine;
  std::unique_ptr<Engine> engine;
  std::shared_ptr<Logic::Root> c;
  Options options;
  platform::Context ctx;
  Router router;
  std::shared_ptr<WebSocket::Hub> hub;
  std::once_flag stopOnce;
  // The requests' stop, done at the start of Stop.
  const std::pair<platform::Context, platform::CancelFunc> requestsStop = platform::Context::Background().WithCancel();
  // The requests' money calls, closed at the start of Stop.
  const std::shared_ptr<platform::MoneyCalls> moneyCalls = std::make_shared<platform::MoneyCalls>();
};

}  // namespace HTTP_API
