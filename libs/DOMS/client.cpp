/*
 * Drives one controller connection through a replaceable transport: requests go out through the
 * current one, and its events and losses come back through two callbacks bound when it is made.
 * After a logon the decimals and the connection flag are published, then the cache may be filled
 * by reads, which later events and polls refresh. A loss only raises a flag and wakes the
 * supervisor thread, which does the redialling. Close marks the client closed, stops the
 * supervisor, cancels its context, closes the transport and joins, in that order.
 */
#include "libs/DOMS/client.h"

#include <thread>

#include "libs/DOMS/binary.h"
#include "libs/DOMS/guard.h"
#include "libs/DOMS/jpl.h"

namespace DOMS {

using platform::Error;
using platform::Fail;
using platform::Result;

std::shared_ptr<Client> New(::DOMS::Config cfg) {
  auto c = std::make_shared<Client>(Client::token{}, std::move(cfg));
  // Made after construction because makeTransport calls weak_from_this, which is empty until a
  // shared_ptr owns the object; callbacks bound in the constructor would drop their events.
  c->transport_ = c->makeTransport();
  return c;
}

Client::Client(token, ::DOMS::Config cfg)
    : cfg_(withDefaults(std::move(cfg))),
      log_(cfg_.Logger),
      store_([] { return platform::Time::Now(); }, [this] { fireStateChange(); }) {}

Client::~Client() {
  // The supervisor holds the client while it runs: the last holder is either the supervisor, ending (its
  // thread cannot join itself), or another thread after the supervisor let go, which joins a thread that
  // has nothing left to do.
  joinUnlessSelf(supervisor_);
  // A client dropped without Close still ends its connection.
  if (transport_) (void)transport_->Close();
}

std::shared_ptr<transport> Client::makeTransport() {
  // The client owns the transport, so strong pointers in its callbacks would form a cycle and the
  // destructor would never run. A message that comes after the client is gone finds lock() empty
  // and is dropped.
  std::weak_ptr<Client> weak = weak_from_this();
  EventCallback onEvent = [weak](const message& m) {
    if (auto self = weak.lock()) self->dispatchEvent(m);
  };
  DisconnectCallback onDisconnect = [weak](const Error& cause) {
    if (auto self = weak.lock()) self->handleDisconnect(cause);
  };
  if (cfg_.Protocol == ProtocolBinary) return newBinaryTransport(cfg_, log_, std::move(onEvent), std::move(onDisconnect));
  return newJPLTransport(cfg_, log_, std::move(onEvent), std::move(onDisconnect));
}

// The returned copy keeps the transport alive for its caller even if reconnectLoop replaces it
// meanwhile.
std::shared_ptr<transport> Client::current() const {
  std::shared_lock lock(transportMu_);
  return transport_;
}

Decimals Client::Decimals() const {
  std::lock_guard lock(decMu_);
  return decimals_;
}

void Client::OnDisconnect(DisconnectHandler cb) {
  std::lock_guard lock(discMu_);
  onDisconnect_ = std::move(cb);
}

void Client::OnStateChange(StateHandler cb) {
  std::lock_guard lock(stateHandlerMu_);
  stateHandler_ = std::move(cb);
}

void Client::OnEvent(EventHandler handler) {
  std::lock_guard lock(eventMu_);
  eventHandler_ = std::move(handler);
}

Result<message> Client::request(const platform::Context& ctx, std::string_view name, std::string_view subCode,
                                std::string_view data) {
  return current()->Request(ctx, name, subCode, data);
}

Result<void> Client::connectTransport(const platform::Context& ctx) {
  auto t = current();
  if (auto r = t->Connect(ctx); !r) return r;
  auto status = ReadFcStatus(ctx);
  ::DOMS::Decimals d = status ? status->Decimals : ::DOMS::Decimals{};
  // A failed status read does not fail the connection: it leaves 0/0/0, and a controller that
  // reports 0/0/0 is treated the same way.
  if (d == ::DOMS::Decimals{}) {
    d = cfg_.DefaultDecimals;
    std::vector<LogAttr> attrs{{"decimals", std::to_string(d.Price) + "/" + std::to_string(d.Volume) + "/" +
                                                std::to_string(d.Money)}};
    if (!status) attrs.push_back({"readErr", status.error().Message()});
    log_->Info("doms: controller did not report decimals, using defaults", attrs);
  }
  {
    std::lock_guard lock(decMu_);
    decimals_ = d;
  }
  // Comes after decimals_ is set, so a state handler that learns of the connection here already
  // reads the new decimals.
  store_.setConnected(true, d, t->FcInfo());
  return {};
}

Result<void> Client::Connect(const platform::Context& ctx) {
  if (auto r = connectTransport(ctx); !r) return r;
  // Seeding reports no error, so Connect succeeds with a partly filled cache. A loss during
  // seeding is not missed: reconnectSignal_ stays set until the supervisor starts and looks.
  if (cfg_.MaintainState) seedState(ctx, true);
  startSupervisor();
  return {};
}

Result<void> Client::Close() {
  {
    // Only the first caller goes on; a later or concurrent one returns success at once, without
    // waiting for the first to finish.
    std::lock_guard lock(closedMu_);
    if (closed_) return {};
    closed_ = true;
  }
  std::thread supervisor;
  {
    std::lock_guard lock(superMu_);
    superStop_ = true;
    // Moved out so that the join happens without superMu_, which superLoop needs in order to see
    // the stop.
    supervisor = std::move(supervisor_);
  }
  superCv_.notify_all();
  superCtx_.second();
  auto closed = current()->Close();
  // Called back from the supervisor itself, it ends once the callback returns.
  joinUnlessSelf(supervisor);
  return closed;
}

bool Client::isClosed() const {
  std::lock_guard lock(closedMu_);
  return closed_;
}

void Client::handleDisconnect(const Error& cause) {
  // Comes first, so that a disconnect handler asking for a snapshot already sees the loss.
  store_.setDisconnected();
  DisconnectHandler cb;
  {
    std::lock_guard lock(discMu_);
    cb = onDisconnect_;
  }
  if (cb) guard(*log_, "onDisconnect", [&] { cb(cause); });
  // Tested after the handler has run, because the handler may itself close the client; then no
  // reconnection is asked for.
  if (cfg_.AutoReconnect && !isClosed()) {
    {
      std::lock_guard lock(superMu_);
      reconnectSignal_ = true;  // a signal already queued absorbs this one
    }
    superCv_.notify_all();
  }
}

void Client::fireStateChange() {
  StateHandler cb;
  {
    std::lock_guard lock(stateHandlerMu_);
    cb = stateHandler_;
  }
  if (!cb) return;
  guard(*log_, "onStateChange", [&] { cb(store_.snapshot()); });
}

void Client::dispatchEvent(const message& msg) {
  guard(*log_, "dispatchEvent", [&] {
    applyToStore(msg);
    EventHandler handler;
    {
      std::lock_guard lock(eventMu_);
      handler = eventHandler_;
    }
    if (handler) handler(Event{msg.Name, msg.SubCode, msg.Data.text});
  });
}

void Client::applyToStore(const message& msg) {
  if (!cfg_.MaintainState) return;
  if (msg.Name == "FpStatus_resp") {
    if (auto s = parseFpStatus(msg.Data.text)) store_.setPump(*s);
    return;
  }
  if (msg.Name == "FpSupTransBufStatus_resp") {
    auto entries = parseTransBuffer(msg.Data.text);
    if (!entries) return;
    // The id is taken before the entries are moved away, since it is worked out from them too.
    const std::string id = transBufFpID(msg.Data.text, *entries);
    if (!id.empty()) store_.setTransactions(id, std::move(*entries));
  }
}

std::vector<TransactionBufferEntry> Client::Transactions(const std::string& fpID) const {
  State s = Snapshot();
  auto it = s.Transactions.find(fpID);
  return it == s.Transactions.end() ? std::vector<TransactionBufferEntry>{} : it->second;
}

// The reads stand alone: one that fails leaves its part of the cache as it was. If the pump read
// fails, the list stays empty and no transaction buffer is read.
void Client::seedState(const platform::Context& ctx, bool withGrades) {
  if (withGrades) {
    if (auto g = ReadGrades(ctx)) store_.setGrades(std::move(*g));
  }
  std::vector<FpStatus> pumps;
  if (auto p = ReadAllFpStatus(ctx)) {
    pumps = std::move(*p);
    store_.setPumps(pumps);
  }
  if (auto prices = ReadPriceSet(ctx)) store_.setPrices(std::move(*prices));
  for (const auto& pump : pumps) {
    if (auto entries = ReadTransactionBuffer(ctx, pump.FpID)) store_.setTransactions(pump.FpID, std::move(*entries));
  }
}

void Client::startSupervisor() {
  if (!cfg_.AutoReconnect && cfg_.PollInterval <= Duration::zero()) return;
  std::lock_guard lock(superMu_);
  // Started already, or closed: Close sets the stop as it takes the thread, so a stop means no start.
  if (supervisor_.joinable() || superStop_) return;
  // The thread holds a strong pointer and ends only on superStop_, so a client with a supervisor
  // has to be closed; dropping the outside pointers does not end it.
  supervisor_ = std::thread([self = shared_from_this()] { self->superLoop(); });
}

// handleDisconnect notifies the same condition variable, but the predicate looks only at the stop,
// so a new loss does not cut the back-off short.
bool Client::waitStop(Duration d) {
  std::unique_lock lock(superMu_);
  return superCv_.wait_for(lock, d, [&] { return superStop_; });
}

void Client::superLoop() {
  using SteadyClock = std::chrono::steady_clock;
  const bool polling = cfg_.PollInterval > Duration::zero();
  auto nextTick = SteadyClock::now() + cfg_.PollInterval;
  for (;;) {
    bool tick = false;
    bool reconnect = false;
    {
      std::unique_lock lock(superMu_);
      auto ready = [&] { return superStop_ || reconnectSignal_ || (polling && SteadyClock::now() >= nextTick); };
      if (polling) superCv_.wait_until(lock, nextTick, ready);
      else superCv_.wait(lock, ready);
      if (superStop_) return;
      // Reconnection goes before polling. A tick due at the same moment keeps its nextTick and is
      // taken on the following pass.
      if (reconnectSignal_) {
        reconnectSignal_ = false;
        reconnect = true;
      } else if (polling && SteadyClock::now() >= nextTick) {
        tick = true;
        // Ticks missed while work ran are not caught up: the next one is a period from now.
        nextTick = SteadyClock::now() + cfg_.PollInterval;
      }
    }
    if (reconnect) guard(*log_, "reconnectLoop", [&] { reconnectLoop(); });
    if (tick && IsConnected()) guard(*log_, "reconcile", [&] { reconcile(); });
  }
}

void Client::reconnectLoop() {
  Duration wait = cfg_.ReconnectBackoff;
  for (;;) {
    if (isClosed() || IsConnected()) return;
    {
      std::lock_guard lock(superMu_);
      if (superStop_) return;
    }
    {
      std::unique_lock lock(transportMu_);
      // Each attempt gets a new transport; requests still waiting on the old one hold their own
      // pointer to it.
      transport_ = makeTransport();
    }
    // One budget covers dial, logon and seeding: with timeouts of 1 s and 2 s, the three share 3
    // s.
    auto [ctx, cancel] = superCtx_.first.WithTimeout(cfg_.DialTimeout + cfg_.RequestTimeout);
    auto r = connectTransport(ctx);
    if (r) {
      if (cfg_.MaintainState) seedState(ctx, true);
      cancel();
      // Close may have closed the previous transport just before the swap above, so the new
      // connection has to be ended here.
      if (isClosed()) {
        (void)current()->Close();
      } else {
        log_->Info("doms: reconnected");
      }
      return;
    }
    cancel();
    log_->Warn("doms: reconnect failed", {{"err", r.error().Message()}, {"retryIn", platform::FormatDuration(wait)}});
    if (waitStop(wait)) return;
    // The first attempt is made without waiting; with 10 ms and a maximum of 40 ms, the waits
    // after failures are 10, 20, 40, 40.
    wait = std::min(wait * 2, cfg_.ReconnectMaxBackoff);
  }
}

void Client::reconcile() {
  if (!cfg_.MaintainState) return;
  auto [ctx, cancel] = superCtx_.first.WithTimeout(cfg_.RequestTimeout * 2);
  seedState(ctx, false);
  cancel();
}

}  // namespace DOMS
