#include "onpremise-api/HTTP_API/api_server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "libs/platform/context/stop.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/log/log.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/HTTP_API/middleware.h"
#include "onpremise-api/HTTP_API/server.h"
#include "onpremise-api/HTTP_API/worker_pool.h"
#include "onpremise-api/Logic/core/one_write.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/Logic/core/sync_lock.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace HTTP_API {

std::string ListenAddressFromEnvironment() {
  const char* value = std::getenv("SERVER_PORT_TESTING");
  return value != nullptr ? value : ":8000";
}

struct ApiServer::Engine {
  // Destroyed last: everything below runs on it.
  boost::asio::io_context ioc;
  // Keeps the I/O threads up while no accept, WebSocket or timer is pending.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{ioc.get_executor()};
  std::unique_ptr<WorkerPool> pool;
  std::unique_ptr<Server> server;
  std::vector<std::thread> ioThreads;
};

ApiServer::ApiServer(std::shared_ptr<Logic::Root> c, Options options)
    : engine(std::make_unique<Engine>()), c(std::move(c)), options(std::move(options)) {}

ApiServer::~ApiServer() {
  Stop();
  engine->work.reset();
  engine->ioc.stop();
  for (auto& t : engine->ioThreads) t.join();
  if (engine->server) engine->server->CutConnections();
  engine->pool.reset();
  if (hub) hub->ForgetClients();
  hub.reset();
  engine->server.reset();
}

std::uint16_t ApiServer::Port() const { return engine->server ? engine->server->Port() : 0; }

platform::Result<void> ApiServer::Start(const platform::Context& startCtx) {
  ctx = startCtx;
  UseEngineMiddleware(router);
  Group api = router.Root().NewGroup(kAPIPath);
  RegisterIndex(api, routeIndex());
  if (options.ExtraRoutes) options.ExtraRoutes(api);

  const std::size_t processors = std::max<std::size_t>(2, std::thread::hardware_concurrency());
  engine->pool = std::make_unique<WorkerPool>(WorkerPool::Options{.minThreads = processors});
  engine->server = std::make_unique<Server>(
      engine->ioc, router, *engine->pool,
      platform::WithMoneyCalls(platform::WithStop(platform::Context::Background(), requestsStop.first), moneyCalls),
      options.Server);
  const std::string address = options.Address.value_or(ListenAddressFromEnvironment());
  // The line a supervisor or an installer waits for, with the address as configured; "listening on"
  // follows once the port is bound.
  platform::log::Out("Starting server on port " + address);

  hub = std::make_shared<WebSocket::Hub>(engine->ioc, options.Hub);

  if (auto listening = engine->server->Listen(address); !listening) {
    CustomSentry::CaptureError(ctx, listening.error());
    return listening;
  }
  engine->server->Serve();
  // The I/O threads only accept and read request heads; handlers run on the pool. More of them than a
  // quarter of the processors contend in the I/O scheduler more than they add (measured with the HTTP bench).
  const std::size_t threads =
      options.IOThreads != 0 ? options.IOThreads : std::max<std::size_t>(2, std::thread::hardware_concurrency() / 4);
  for (std::size_t i = 0; i < threads; ++i) engine->ioThreads.emplace_back([this] { engine->ioc.run(); });
  // Said once it is true, with the port the kernel handed out for ":0".
  platform::log::Out("listening on " + engine->server->ListeningOn());
  return {};
}

namespace {

// How long the stop waits, once the money calls it waited for are over, for their requests' last step.
constexpr auto kAnsweredGrace = std::chrono::milliseconds(200);

}  // namespace

StopOutcome ApiServer::Stop() { return Stop({options.ShutdownTimeout, options.ShutdownTimeout}); }

StopOutcome ApiServer::Stop(StopBudget budget) {
  StopOutcome outcome;
  std::call_once(stopOnce, [&] {
    if (!engine->server) return;
    const auto began = std::chrono::steady_clock::now();
    const auto deadline = began + budget.requests;
    // No money call starts from here on; those out are waited for below.
    moneyCalls->Close();
    // The requests stop waiting on peers, and finish with what they did.
    requestsStop.second();
    // Without I/O threads (the server never listened) no front end is connected.
    const bool frontEnds = hub && !engine->ioThreads.empty();
    // The front ends hear of the stop at once, while the requests in progress finish.
    if (frontEnds) hub->GoAway();
    auto stopped = engine->server->Shutdown(budget.requests);
    if (!stopped && moneyCalls->OutNow() != 0) {
      // A money call cut off here may have moved money that the register never records: its request is
      // waited for until its outcome is stored and answered, within the money calls' budget.
      const auto waitBegan = std::chrono::steady_clock::now();
      outcome.moneyCallsWaitedFor = moneyCalls->OutNow();
      outcome.moneyCallsLeft = moneyCalls->Await(began + std::max(budget.moneyCalls, budget.requests));
      outcome.waitedForMoneyCalls = std::chrono::steady_clock::now() - waitBegan;
      // A request's calls count as out until its answer is written, so those have answered but for the
      // moment between the two; what is still in progress then never held a money call, or holds one yet.
      if (engine->server->AwaitIdle(std::chrono::steady_clock::now() + kAnsweredGrace)) {
        stopped = {};
      } else {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        stopped = platform::Fail("server shutdown: " + std::to_string(engine->server->Active()) +
                                 " requests still in progress after " + std::to_string(waited.count()) + " ms");
      }
    }
    if (!stopped) CustomSentry::CaptureError(ctx, stopped.error());
    if (frontEnds) hub->AwaitGone(deadline);
    // The threads of the requests that were cut off stay with them (the shutdown's report names them).
    (void)engine->pool->Stop(deadline);
  });
  return outcome;
}

// ---- middleware ----

Handler ApiServer::setusercontext() {
  // The cash register as last read, under the catalogue version read before reading it: every write of
  // the record, of the set names and of the sets changes the version, so a request that reads the same
  // version may take the kept record instead of reading it again. A failed read is not kept.
  struct Kept {
    std::mutex mu;
    std::uint64_t version = 0;
    std::shared_ptr<const DataStructures::CashRegisterWithBusinessUnit> cashRegister;
  };
  return [c = c, kept = std::make_shared<Kept>()](Request& r) {
    platform::ObjectId userId;
    if (auto header = r.Header("User"); !header.empty()) {
      if (auto parsed = platform::ObjectId::FromHex(header)) userId = *parsed;
    }
    Logic::RegisterSettings& settings = Logic::AreaOf<Logic::RegisterSettings>(*c);
    const std::uint64_t version = settings.CatalogueVersion();
    std::shared_ptr<const DataStructures::CashRegisterWithBusinessUnit> cashRegister;
    {
      std::lock_guard lock(kept->mu);
      if (kept->cashRegister && kept->version == version) cashRegister = kept->cashRegister;
    }
    if (!cashRegister) {
      auto read = settings.GetCashRegister(r.Ctx());
      if (!read) return;  // the chain goes on without the register's values
      cashRegister = std::make_shared<const DataStructures::CashRegisterWithBusinessUnit>(std::move(*read));
      std::lock_guard lock(kept->mu);
      if (!kept->cashRegister || kept->version <= version) {
        kept->version = version;
        kept->cashRegister = cashRegister;
      }
    }
    // The record goes on too, under the version read before it was read (kept->version is that one).
    r.SetCtx(usercontext::WithRequestRegister(usercontext::SetContextValues(r.Ctx(), userId, *cashRegister),
                                              {version, cashRegister}));
    r.Next();
  };
}

namespace {

// The employee named by header "User"; nothing, with 500 answered, when the header is absent or malformed
// or the employee can't be read. The header is read here, not from the request context. The record goes
// on in the request's context (usercontext::GetActingEmployee) for the steps that need it again.
std::optional<DataStructures::Employee> requestingEmployee(Logic::Staff& staff, Request& r) {
  auto header = r.Header("User");
  std::optional<DataStructures::Employee> found;
  if (auto userId = platform::ObjectId::FromHex(header); !header.empty() && userId) {
    if (auto acting = staff.ReadActingEmployee(r.Ctx(), *userId)) {
      found = acting->employee;
      r.SetCtx(usercontext::WithActingEmployee(r.Ctx(), std::move(*acting)));
    }
  }
  if (!found) r.AbortWithError(500, kNoPermission);
  return found;
}

}  // namespace

Handler ApiServer::checkPermissions(std::int64_t code) {
  return [c = c, code](Request& r) {
    auto employee = requestingEmployee(Logic::AreaOf<Logic::Staff>(*c), r);
    if (!employee) return;
    if (!DataStructures::HoldsPermission(employee->EmployeePermissionGroup, code)) {
      return r.AbortWithError(403, kNoPermission);
    }
  };
}

Handler ApiServer::refusePermission(std::int64_t code) {
  return [c = c, code](Request& r) {
    auto employee = requestingEmployee(Logic::AreaOf<Logic::Staff>(*c), r);
    if (!employee) return;
    if (DataStructures::HoldsPermission(employee->EmployeePermissionGroup, code)) {
      return r.AbortWithError(403, kNoPermission);
    }
  };
}

Handler ApiServer::requireEmployee() {
  return [c = c](Request& r) { (void)requestingEmployee(Logic::AreaOf<Logic::Staff>(*c), r); };
}

Handler ApiServer::LockParallelExecutionHandingOver() {
  return [c = c](Request& r) {
    Logic::AreaOf<Logic::OneWrite>(*c).RunHandingOverSyncLock(r.Param("bill_uuid"), [&] { r.Next(); });
  };
}

Handler ApiServer::LockParallelExecution() {
  return [c = c](Request& r) {
    Logic::SyncLock& lock = Logic::AreaOf<Logic::SyncLock>(*c);
    lock.Lock();
    // Released on every way out of the chain, a fault included.
    struct Release {
      Logic::SyncLock& lock;
      ~Release() { lock.Unlock(); }
    } release{lock};
    r.Next();
  };
}

}  // namespace HTTP_API
