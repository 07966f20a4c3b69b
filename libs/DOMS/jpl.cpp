/*
 * Carries JSON requests, replies and events over one TCP or TLS connection. One thread runs io_,
 * where the socket is read and written and received bytes are cut into frames; a second decodes
 * the queued frames and either fills the slot of a waiting Request or calls the event callback.
 * Callers post their writes to io_ and wait on pendingCv_. Connect works once: it dials, does the
 * TLS handshake if configured, starts the reading task and logs on. A read failure, a failed
 * heartbeat, a receive time-out or Close leads to shutdown, which fails the waiters and reports
 * the disconnect.
 */
#include "libs/DOMS/jpl.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include "libs/DOMS/guard.h"

namespace DOMS {
namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using platform::Error;
using platform::Fail;
using platform::Result;
using Clock = std::chrono::steady_clock;

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
// How often a waiting caller looks at its context for a cancellation (deadlines are waited for exactly).
constexpr auto kCancelPoll = std::chrono::milliseconds(5);

const Error errTransportUsed = Error::New("doms: transport already used");
const Error errFrameTooLarge = Error::New("doms: frame exceeds the size limit");
const Error errTooManyFrames = Error::New("doms: frames waiting for dispatch exceed the limit");
const Error errReceiveTimeout = Error::New("doms: read: no frame within the receive time-out");

Error ioError(std::string_view what, const boost::system::error_code& ec) {
  return Error::New("doms: " + std::string(what) + ": " + ec.message());
}

// The earlier of `limit` and the context's deadline.
Clock::time_point boundBy(const platform::Context& ctx, Clock::time_point limit) {
  if (auto d = ctx.Deadline(); d && *d < limit) return *d;
  return limit;
}

struct logonBody {
  std::string CountryCode;
  std::string FcAccessCode;
  std::string PosVersionId;
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&logonBody::CountryCode>("CountryCode"), Field<&logonBody::FcAccessCode>("FcAccessCode"),
                  Field<&logonBody::PosVersionId>("PosVersionId"));
  }
};

// Body of the message named "jpl", from which dispatch takes version_.
struct versionBody {
  std::string version;
  static constexpr auto JsonFields() { return platform::json::Fields(platform::json::Field<&versionBody::version>("version")); }
};

// Several messages wrapped in one; dispatchMulti passes them on one at a time.
struct multiMessageBody {
  platform::List<message> messages;
  static constexpr auto JsonFields() { return platform::json::Fields(platform::json::Field<&multiMessageBody::messages>("messages")); }
};

// Each mutex guards its own group of fields. The only place that holds two is the end of Connect,
// which takes stateMu_ and then pendingMu_; code that nests them the other way round could
// deadlock. The event and disconnect callbacks are called with none of these mutexes held.
class jplTransport final : public transport, public std::enable_shared_from_this<jplTransport> {
 public:
  jplTransport(const Config& cfg, std::shared_ptr<Logger> log, EventCallback onEvent, DisconnectCallback onDisconnect)
      : cfg_(cfg), log_(std::move(log)), onEvent_(std::move(onEvent)), onDisconnect_(std::move(onDisconnect)) {}
  // The tasks hold the transport while they run: the last holder is one of them, ending (it cannot join
  // itself), or another thread after both let go, which joins threads that have nothing left to do.
  ~jplTransport() override { joinTasks(); }

  Result<void> Close() override {
    // The shutdown must come first: it gives both tasks their reason to end, and joining before it
    // would wait on loops that are still running.
    shutdown(Error());
    joinTasks();
    return {};
  }

  Result<void> Connect(const platform::Context& ctx) override;

  ::DOMS::FcInfo FcInfo() const override {
    std::shared_lock lock(stateMu_);
    return fcInfo_;
  }
  bool IsConnected() const override {
    std::shared_lock lock(stateMu_);
    return connected_;
  }
  std::string Version() const override {
    std::shared_lock lock(stateMu_);
    return version_;
  }

  Result<message> Request(const platform::Context& ctx, std::string_view name, std::string_view subCode,
                          std::string_view data) override;

 private:
  // The reply slot of one waiting request.
  struct waiter {
    // Compared with the name of a reply that carries no correlation ID.
    std::string name;
    std::optional<message> reply;
    // Set by shutdown when it empties the table; Request still holds the slot by its own pointer
    // and sees it there.
    bool closed = false;
  };
  // One frame queued for the socket; `done`/`err` guarded by pendingMu_.
  struct writeOp {
    std::string frame;
    bool done = false;
    Error err;
    bool heartbeat = false;  // nobody waits for it; its failure ends the connection
  };

  // Runs `fn` with the byte stream: the TLS stream when there is one, else the socket.
  template <class F>
  void withStream(F&& fn) {
    if (tls_) fn(*tls_);
    else fn(socket_);
  }

  void startIO();
  Result<void> dial(const platform::Context& ctx, const std::string& addr);
  Result<void> handshake(const platform::Context& ctx);
  Result<void> logon(const platform::Context& ctx);
  Result<void> send(std::string_view name, std::string_view subCode, std::string_view id, std::string_view data,
                    Clock::time_point deadline);
  void enqueueWrite(std::shared_ptr<writeOp> op);  // on the I/O task
  void writeNext();                                // on the I/O task
  void finishWrite(const std::shared_ptr<writeOp>& op, Error err);
  void readMore();     // on the I/O task
  void armReceive();   // on the I/O task
  void armHeartbeat(); // on the I/O task
  void readLoop();     // the reading task
  void dispatch(const message& msg);
  void dispatchMulti(const message& msg);
  bool deliver(const std::string& id, const message& msg);
  void removePending(const std::string& id);
  void shutdown(const Error& cause);
  void closeIO();  // on the I/O task
  // Starts a task on a thread of its own that holds the transport; Close and the destructor join it.
  void spawn(const char* name, std::function<void()> body);
  // Waits for the tasks to end, but for the one it runs on. They end once the shutdown has run.
  void joinTasks();

  const Config cfg_;
  const std::shared_ptr<Logger> log_;
  const EventCallback onEvent_;
  const DisconnectCallback onDisconnect_;

  // Declared before the socket and the timers because members are destroyed in reverse order, and
  // those must be gone before the io_context they use.
  asio::io_context io_;
  // Keeps io_.run() from returning while nothing is pending. Resetting it is what lets the I/O
  // task end.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  tcp::socket socket_{io_};
  std::unique_ptr<ssl::context> sslContext_;
  // Wraps a reference to socket_, so closing socket_ also ends the TLS stream.
  std::unique_ptr<ssl::stream<tcp::socket&>> tls_;
  asio::steady_timer receiveTimer_{io_};
  asio::steady_timer heartbeatTimer_{io_};
  std::array<char, 4096> chunk_{};
  std::string inbox_;  // bytes received and not yet framed; I/O task only
  std::deque<std::shared_ptr<writeOp>> writes_;  // I/O task only
  bool writing_ = false;                         // I/O task only
  bool ioClosed_ = false;                        // I/O task only

  std::atomic<bool> used_{false};
  std::atomic<std::uint64_t> corr_{0};

  // Guards the pending table, the write results and `closed_`; pendingCv_ wakes every waiter.
  std::mutex pendingMu_;
  std::condition_variable pendingCv_;
  std::map<std::string, std::shared_ptr<waiter>> pending_;
  // IDs in the order the requests were registered, oldest first. It must hold the same IDs as
  // pending_, since dispatch looks up the front one with at(), which throws when the ID is
  // missing.
  std::deque<std::string> pendingOrder_;
  // Goes from false to true once and is never reset; a new connection needs a new transport.
  bool closed_ = false;

  mutable std::shared_mutex stateMu_;
  bool connected_ = false;
  std::string version_;
  ::DOMS::FcInfo fcInfo_;

  // The shutdown runs once. A later call from another thread waits until it has finished; one from the
  // thread running it (a disconnect or state callback that closes the client) returns at once.
  std::mutex shutdownMu_;
  std::condition_variable shutdownCv_;
  bool shutdownStarted_ = false;
  bool shutdownDone_ = false;
  std::thread::id shutdownThread_;

  // The I/O task and the reading task, started at most once each.
  std::mutex tasksMu_;
  std::vector<std::thread> tasks_;  // GUARDED_BY(tasksMu_)

  // Frames handed from the I/O task to the reading task, in arrival order.
  std::mutex framesMu_;
  std::condition_variable framesCv_;
  std::deque<std::string> frames_;
  bool framesClosed_ = false;
};

void jplTransport::spawn(const char* name, std::function<void()> body) {
  std::lock_guard lock(tasksMu_);
  // Capturing self keeps the transport alive for as long as the thread runs, which the raw this
  // inside the bodies relies on. shared_from_this requires that a shared_ptr already owns the
  // object.
  tasks_.emplace_back([self = shared_from_this(), name, body = std::move(body)] {
    recoverShutdown(*self->log_, name, body, [&](const Error& err) { self->shutdown(err); });
  });
}

void jplTransport::joinTasks() {
  std::vector<std::thread> tasks;
  {
    std::lock_guard lock(tasksMu_);
    // The threads are taken out under the lock and joined without it. A callback on one of these
    // tasks may itself call Close and need tasksMu_; holding it while joining that task would
    // deadlock.
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) joinUnlessSelf(task);
}

void jplTransport::startIO() {
  // Must precede run(), which would otherwise return at once if it started before dial had posted
  // any work.
  work_.emplace(io_.get_executor());
  spawn("jpl.readLoop", [this] { io_.run(); });
}

Result<void> jplTransport::dial(const platform::Context& ctx, const std::string& addr) {
  struct dialState {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    boost::system::error_code ec;
  };
  // Shared with the handlers because the caller may give up and return while they are still
  // outstanding; locals of this function would be gone by then.
  auto state = std::make_shared<dialState>();
  auto resolver = std::make_shared<tcp::resolver>(io_);
  asio::post(io_, [this, state, resolver] {
    resolver->async_resolve(cfg_.Host, std::to_string(cfg_.Port),
                            [this, state, resolver](const boost::system::error_code& ec, tcp::resolver::results_type results) {
                              auto finish = [state](const boost::system::error_code& e) {
                                {
                                  std::lock_guard lock(state->mu);
                                  state->done = true;
                                  state->ec = e;
                                }
                                state->cv.notify_all();
                              };
                              if (ec) return finish(ec);
                              // Tries the resolved endpoints in turn until one accepts, so finish
                              // reports the outcome of the whole list.
                              asio::async_connect(socket_, results,
                                                  [finish](const boost::system::error_code& e, const tcp::endpoint&) { finish(e); });
                            });
  });
  const auto deadline = boundBy(ctx, Clock::now() + cfg_.DialTimeout);
  std::unique_lock lock(state->mu);
  while (!state->done) {
    // The context is asked first, so a cancellation is reported as such even when the dial time
    // has run out too.
    Error stop = ctx.Err();
    if (stop.Empty() && Clock::now() >= deadline) stop = platform::ErrDeadlineExceeded;
    if (!stop.Empty()) {
      lock.unlock();
      asio::post(io_, [resolver, this] {
        // Either step may be under way, so the lookup is cancelled and the socket closed. Both
        // happen on the I/O task, which owns them.
        resolver->cancel();
        boost::system::error_code ignored;
        socket_.close(ignored);
      });
      return Fail(Error::Wrap(stop, "doms: dial " + addr));
    }
    // Sleeps for the shorter of the time left and one poll step: with 3 ms left it waits 3 ms,
    // otherwise 5 ms.
    state->cv.wait_until(lock, std::min(deadline, Clock::now() + kCancelPoll));
  }
  if (state->ec) return Fail(Error::Wrap(Error::New(state->ec.message()), "doms: dial " + addr));
  return {};
}

Result<void> jplTransport::handshake(const platform::Context& ctx) {
  const TLSConfig& tlsCfg = *cfg_.TLS;
  try {
    sslContext_ = std::make_unique<ssl::context>(ssl::context::tls_client);
    sslContext_->set_verify_mode(ssl::verify_peer);
    if (!tlsCfg.CAPem.empty()) sslContext_->add_certificate_authority(asio::buffer(tlsCfg.CAPem));
    if (!tlsCfg.CAFile.empty()) sslContext_->load_verify_file(tlsCfg.CAFile);
    // The system's trust store is used only when the config names no authority of its own. CAPem
    // and CAFile add up when both are given.
    if (tlsCfg.CAPem.empty() && tlsCfg.CAFile.empty()) sslContext_->set_default_verify_paths();
    // One name serves both the certificate check and the name sent to the server. Setting
    // ServerName helps when Host is an address the certificate does not list.
    const std::string serverName = tlsCfg.ServerName.empty() ? cfg_.Host : tlsCfg.ServerName;
    tls_ = std::make_unique<ssl::stream<tcp::socket&>>(socket_, *sslContext_);
    tls_->set_verify_callback(ssl::host_name_verification(serverName));
    SSL_set_tlsext_host_name(tls_->native_handle(), serverName.c_str());
  } catch (const boost::system::system_error& e) {
    return Fail(Error::Wrap(Error::New(e.code().message()), "doms: tls handshake"));
  }
  struct hsState {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    boost::system::error_code ec;
  };
  auto state = std::make_shared<hsState>();
  asio::post(io_, [this, state] {
    tls_->async_handshake(ssl::stream_base::client, [state](const boost::system::error_code& ec) {
      {
        std::lock_guard lock(state->mu);
        state->done = true;
        state->ec = ec;
      }
      state->cv.notify_all();
    });
  });
  std::unique_lock lock(state->mu);
  while (!state->done) {
    // Only the context bounds this wait; DialTimeout covers dial alone.
    if (Error stop = ctx.Err(); !stop.Empty()) {
      lock.unlock();
      asio::post(io_, [this] {
        boost::system::error_code ignored;
        socket_.close(ignored);
      });
      return Fail(Error::Wrap(stop, "doms: tls handshake"));
    }
    state->cv.wait_until(lock, boundBy(ctx, Clock::now() + kCancelPoll));
  }
  if (state->ec) return Fail(Error::Wrap(Error::New(state->ec.message()), "doms: tls handshake"));
  return {};
}

Result<void> jplTransport::Connect(const platform::Context& ctx) {
  // The exchange tests and sets in one step, so of two concurrent calls just one goes on. A failed
  // Connect uses the transport up as well.
  if (used_.exchange(true)) return Fail(errTransportUsed);
  {
    // Shut down before it ever connected (a Close came first): it stays shut, and no connection is opened
    // that no shutdown would close again.
    std::lock_guard lock(pendingMu_);
    if (closed_) return Fail(ErrNotConnected);
  }
  const std::string addr = dialAddress(cfg_.Host, cfg_.Port);
  startIO();
  // A failed dial or handshake ends the I/O task without a shutdown: nothing was connected.
  auto abandon = [this] {
    asio::post(io_, [this] {
      boost::system::error_code ignored;
      socket_.close(ignored);
      // With the work guard gone, run() returns once the aborted handlers have been called.
      work_.reset();
    });
  };
  if (auto r = dial(ctx, addr); !r) {
    abandon();
    return r;
  }
  if (cfg_.TLS) {
    if (auto r = handshake(ctx); !r) {
      abandon();
      return r;
    }
  }
  // Has to run before the logon, because the reply to the logon is delivered by this task.
  spawn("jpl.readLoop", [this] { readLoop(); });
  // The timer and inbox_ belong to the I/O task, so the first read is started there and not from
  // the caller's thread.
  asio::post(io_, [this] {
    armReceive();
    readMore();
  });
  if (auto r = logon(ctx); !r) {
    // Both tasks are running by now, so this failure needs the full shutdown. The disconnect
    // callback gets an empty cause, while the caller gets the logon error.
    shutdown(Error());
    return r;
  }
  {
    // Both locks are held across the test and the assignment. shutdown sets closed_ before it
    // clears connected_, so either closed_ is seen here or the later clearing undoes this true.
    std::unique_lock lock(stateMu_);
    // The reading task may have shut the transport down meanwhile; a shut transport stays disconnected.
    std::lock_guard pendingLock(pendingMu_);
    if (closed_) return Fail(ErrNotConnected);
    connected_ = true;
  }
  // Heartbeats start only after a successful logon.
  asio::post(io_, [this] { armHeartbeat(); });
  log_->Info("doms: connected (jpl)", {{"addr", addr}, {"jplVersion", Version()}});
  return {};
}

Result<void> jplTransport::logon(const platform::Context& ctx) {
  auto body = platform::json::Encode(logonBody{cfg_.CountryCode, buildAccessCode(cfg_), cfg_.PosVersionID});
  if (!body) return Fail(body.error());
  auto reply = Request(ctx, "FcLogon_req", "00H", *body);
  if (!reply) return Fail(reply.error());
  ::DOMS::FcInfo info;
  // The details in the reply are optional: a body that cannot be decoded does not fail the logon.
  if (!reply->Data.text.empty()) (void)platform::json::DecodeInto(reply->Data.text, info);
  {
    std::unique_lock lock(stateMu_);
    fcInfo_ = info;
  }
  log_->Info("doms: logged on (jpl)", {{"fcSwVersion", info.FcSwVersionNo}, {"fcSwDate", info.FcSwDate}});
  return {};
}

Result<message> jplTransport::Request(const platform::Context& ctx, std::string_view name, std::string_view subCode,
                                      std::string_view data) {
  // The logon is let through because connected_ becomes true only after it has succeeded.
  if (!IsConnected() && name != "FcLogon_req") return Fail(ErrNotConnected);
  const std::string id = "c" + std::to_string(++corr_);
  auto w = std::make_shared<waiter>();
  w->name = std::string(name);
  {
    // The slot is registered before the frame is sent, since the reply may arrive before send
    // returns. Testing closed_ under the same lock means that a slot is either refused here or
    // found and failed by shutdown.
    std::lock_guard lock(pendingMu_);
    if (closed_) return Fail(ErrNotConnected);
    pending_[id] = w;
    pendingOrder_.push_back(id);
  }
  // One limit covers sending and waiting together: with a time-out of 10 s, a send that takes 3 s
  // leaves 7 s for the reply.
  const auto timer = Clock::now() + cfg_.RequestTimeout;
  const std::string timeoutText = "doms: timeout waiting for " + std::string(name) + " response";
  if (auto sent = send(name, subCode, id, data, boundBy(ctx, timer)); !sent) {
    removePending(id);
    return Fail(sent.error());
  }
  const auto deadline = boundBy(ctx, timer);
  std::unique_lock lock(pendingMu_);
  for (;;) {
    // Looked at before the closing, cancellation and time-out tests, so a reply that has already
    // arrived is returned even if one of those happened meanwhile.
    if (w->reply) {
      message reply = std::move(*w->reply);
      lock.unlock();
      // A rejection arrives as an ordinary reply and is turned into an error here, so callers see
      // a message only when the request was accepted.
      if (reply.Name == "RejectMessage_resp") return Fail(rejectFromData(reply.Data.text).ToError());
      return reply;
    }
    if (w->closed || closed_) return Fail(ErrNotConnected);
    if (Error stop = ctx.Err(); !stop.Empty()) {
      lock.unlock();
      removePending(id);
      return Fail(stop);
    }
    // Compares with the request's own limit, not with deadline: an earlier context deadline is
    // left to ctx.Err() above and keeps its own error.
    if (Clock::now() >= timer) {
      lock.unlock();
      removePending(id);
      return Fail(Error::New(timeoutText));
    }
    pendingCv_.wait_until(lock, std::min(deadline, Clock::now() + kCancelPoll));
  }
}

Result<void> jplTransport::send(std::string_view name, std::string_view subCode, std::string_view id,
                                std::string_view data, Clock::time_point deadline) {
  auto frame = encodeJPLFrame(name, subCode, id, data);
  if (!frame) return Fail(frame.error());
  auto op = std::make_shared<writeOp>();
  op->frame = std::move(*frame);
  // The operation is shared because this call may time out while the write is still in progress,
  // and the frame's bytes must outlive that write.
  asio::post(io_, [this, op] { enqueueWrite(op); });
  std::unique_lock lock(pendingMu_);
  for (;;) {
    if (op->done) return op->err.Empty() ? Result<void>() : Fail(op->err);
    if (closed_) return Fail(ErrNotConnected);
    // Giving up does not take the frame out of the queue, so it may still be sent. Request then
    // removes its slot, and a late solicited reply is logged and dropped.
    if (Clock::now() >= deadline) return Fail(Error::New("doms: timeout waiting for " + std::string(name) + " response"));
    pendingCv_.wait_until(lock, std::min(deadline, Clock::now() + kCancelPoll));
  }
}

void jplTransport::enqueueWrite(std::shared_ptr<writeOp> op) {
  if (ioClosed_) return finishWrite(op, ErrNotConnected);
  writes_.push_back(std::move(op));
  // At most one write is in progress, as asio requires for a stream; overlapping writes could mix
  // the bytes of two frames. Later frames wait in writes_ until the handler calls writeNext.
  if (!writing_) writeNext();
}

void jplTransport::writeNext() {
  if (writes_.empty() || ioClosed_) {
    writing_ = false;
    return;
  }
  writing_ = true;
  // Stays at the front of the queue until its write completes, so closeIO still finds it there and
  // can fail it.
  auto op = writes_.front();
  withStream([&](auto& stream) {
    asio::async_write(stream, asio::buffer(op->frame), [this, op](const boost::system::error_code& ec, std::size_t) {
      // closeIO may have emptied the queue (and failed this write) already.
      if (ioClosed_) return;
      writes_.pop_front();
      // An ordinary write failure goes to the sender waiting for it and does not end the
      // connection by itself.
      finishWrite(op, ec ? ioError("write", ec) : Error());
      if (ec && op->heartbeat) shutdown(ioError("write", ec));
      writeNext();
    });
  });
}

void jplTransport::finishWrite(const std::shared_ptr<writeOp>& op, Error err) {
  {
    std::lock_guard lock(pendingMu_);
    op->done = true;
    op->err = std::move(err);
  }
  // Requests waiting for replies and senders waiting for writes share this condition variable.
  // Waking just one could pick a thread whose condition has not changed.
  pendingCv_.notify_all();
}

void jplTransport::armReceive() {
  // Setting a new expiry cancels the wait already pending; its handler then gets an error code and
  // does nothing, so only the latest wait can end the connection.
  receiveTimer_.expires_after(cfg_.ReceiveTimeout);
  receiveTimer_.async_wait([this](const boost::system::error_code& ec) {
    if (!ec && !ioClosed_) shutdown(errReceiveTimeout);
  });
}

void jplTransport::readMore() {
  withStream([&](auto& stream) {
    stream.async_read_some(asio::buffer(chunk_), [this](const boost::system::error_code& ec, std::size_t n) {
      if (ioClosed_) return;
      if (ec) return shutdown(ioError("read", ec));
      inbox_.append(chunk_.data(), n);
      std::vector<std::string> complete;
      // Cuts the buffer at each ETX. If it holds STX A ETX STX B, then STX A becomes a frame
      // without its ETX, and STX B stays until more bytes arrive.
      for (std::size_t end; (end = inbox_.find(ETX)) != std::string::npos;) {
        complete.emplace_back(inbox_, 0, end);
        inbox_.erase(0, end + 1);
      }
      // Tested after the complete frames are cut out, so the limit applies to the unfinished rest
      // and not to a burst of small frames.
      if (inbox_.size() > kMaxJPLFrame) return shutdown(errFrameTooLarge);
      if (!complete.empty()) {
        // Only a complete frame restarts the receive time-out. A peer that sends bytes but never
        // an ETX still runs into it.
        armReceive();
        bool overflow = false;
        {
          std::lock_guard lock(framesMu_);
          for (auto& f : complete) frames_.push_back(std::move(f));
          overflow = frames_.size() > kMaxQueuedJPLFrames;
        }
        if (overflow) return shutdown(errTooManyFrames);
        // One wake-up is enough, as the reading task is the only waiter and empties the queue
        // before it sleeps again.
        framesCv_.notify_one();
      }
      // The next read starts after chunk_ has been copied to inbox_, so the buffer is never
      // overwritten while in use.
      readMore();
    });
  });
}

void jplTransport::armHeartbeat() {
  if (ioClosed_) return;
  heartbeatTimer_.expires_after(cfg_.HeartbeatInterval);
  heartbeatTimer_.async_wait([this](const boost::system::error_code& ec) {
    if (ec || ioClosed_) return;
    recoverShutdown(
        *log_, "jpl.heartbeatLoop",
        [&] {
          auto op = std::make_shared<writeOp>();
          op->frame = encodeJPLFrame("heartbeat", "00H", "", "{}").value();
          op->heartbeat = true;
          enqueueWrite(op);
          // Re-arms after the heartbeat is queued. A fault on the way skips this line, and the
          // handler below shuts the connection down.
          armHeartbeat();
        },
        [this](const Error& err) { shutdown(err); });
  });
}

void jplTransport::readLoop() {
  for (;;) {
    std::string frame;
    {
      std::unique_lock lock(framesMu_);
      framesCv_.wait(lock, [&] { return framesClosed_ || !frames_.empty(); });
      // Tested before the queue, so frames still waiting when the shutdown begins are not
      // dispatched.
      if (framesClosed_) return;
      frame = std::move(frames_.front());
      frames_.pop_front();
    }
    // A view into frame, valid for this turn of the loop only. Blank frames are skipped without a
    // log entry.
    const std::string_view text = jplFrameText(frame);
    if (text.empty()) continue;
    auto msg = platform::json::Decode<message>(text);
    if (!msg) {
      log_->Warn("doms: failed to decode message", {{"err", msg.error().Message()}, {"raw", std::string(text)}});
      // One undecodable message costs only itself; the connection stays up.
      continue;
    }
    dispatch(*msg);
  }
}

// Routes one message, and the order matters. Version and heartbeat messages end here, a
// correlation ID is matched next, then a solicited reply without an ID is tried on the oldest
// request, and what is left goes out as an event.
void jplTransport::dispatch(const message& msg) {
  if (msg.Name == "jpl") {
    versionBody body;
    if (!msg.Data.text.empty()) (void)platform::json::DecodeInto(msg.Data.text, body);
    std::unique_lock lock(stateMu_);
    version_ = body.version;
    return;
  }
  if (msg.Name == "heartbeat") return;
  const bool solicited = msg.Solicited.value_or(false);
  if (!msg.CorrelationID.empty()) {
    // A matching ID is enough, whatever the solicited flag says. An unsolicited message whose ID
    // matches nothing falls through and is treated as an event.
    if (deliver(msg.CorrelationID, msg)) return;
    if (solicited) {
      log_->Warn("doms: dropped reply of a request no longer waiting",
                 {{"name", msg.Name}, {"correlationId", msg.CorrelationID}});
      return;
    }
  } else if (solicited) {
    std::string oldest;
    std::string oldestName;
    {
      // The ID and name are copied so the lock can be released before deliver, which takes the
      // same non-recursive mutex.
      std::lock_guard lock(pendingMu_);
      if (!pendingOrder_.empty()) {
        oldest = pendingOrder_.front();
        oldestName = pending_.at(oldest)->name;
      }
    }
    if (!oldest.empty()) {
      // deliver can still return false when the request gave up after the copy was made; the reply
      // is then dropped. A reply with the wrong name leaves the oldest request waiting.
      if (answersRequest(oldestName, msg.Name) && deliver(oldest, msg)) return;
      log_->Warn("doms: dropped reply that answers no waiting request", {{"name", msg.Name}, {"waiting", oldestName}});
      return;
    }
  }
  if (msg.Name == "MultiMessage_resp") return dispatchMulti(msg);
  // Runs on the reading task, so no further frame is dispatched until it returns. A Request made
  // inside it would wait for a reply that this same task has to deliver.
  if (onEvent_) onEvent_(msg);
}

void jplTransport::dispatchMulti(const message& msg) {
  auto body = platform::json::Decode<multiMessageBody>(msg.Data.text.empty() ? std::string_view("{}") : msg.Data.text);
  if (!body) {
    log_->Warn("doms: failed to decode MultiMessage", {{"err", body.error().Message()}});
    return;
  }
  // The inner messages go straight to the callback; they are not matched against waiting requests.
  for (const message& inner : body->messages) {
    if (onEvent_) onEvent_(inner);
  }
}

bool jplTransport::deliver(const std::string& id, const message& msg) {
  std::shared_ptr<waiter> w;
  {
    std::lock_guard lock(pendingMu_);
    auto it = pending_.find(id);
    if (it == pending_.end()) return false;
    w = it->second;
    // Leaving the table and receiving the reply happen under one lock, so a second reply with the
    // same ID finds nothing and gets false.
    pending_.erase(it);
    std::erase(pendingOrder_, id);
    w->reply = msg;
  }
  pendingCv_.notify_all();
  return true;
}

// Erasing an ID that is already gone does nothing, so this may follow a deliver or a shutdown that
// got there first.
void jplTransport::removePending(const std::string& id) {
  std::lock_guard lock(pendingMu_);
  pending_.erase(id);
  std::erase(pendingOrder_, id);
}

void jplTransport::closeIO() {
  if (ioClosed_) return;
  // Set before anything is cancelled, because the aborted handlers run later and rely on this flag
  // to return without touching the queue or starting another shutdown.
  ioClosed_ = true;
  boost::system::error_code ignored;
  receiveTimer_.cancel();
  heartbeatTimer_.cancel();
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  // Wakes the senders of queued frames, the one being written included, with an error.
  for (auto& op : writes_) finishWrite(op, ErrNotConnected);
  writes_.clear();
  work_.reset();
}

void jplTransport::shutdown(const Error& cause) {
  {
    std::unique_lock lock(shutdownMu_);
    if (shutdownStarted_) {
      // The thread that runs the shutdown must not wait for itself, or a Close from the disconnect
      // callback would never return.
      if (shutdownThread_ != std::this_thread::get_id()) shutdownCv_.wait(lock, [&] { return shutdownDone_; });
      return;
    }
    shutdownStarted_ = true;
    shutdownThread_ = std::this_thread::get_id();
  }
  // Marks the shutdown finished on every way out, a fault in the callback included.
  struct finished {
    jplTransport& t;
    ~finished() {
      {
        std::lock_guard lock(t.shutdownMu_);
        t.shutdownDone_ = true;
      }
      t.shutdownCv_.notify_all();
    }
  } finish{*this};
  {
    {
      // Comes first so that Request registers no new slot from here on, which makes the clearing
      // of the table further down complete.
      std::lock_guard lock(pendingMu_);
      closed_ = true;
    }
    {
      std::lock_guard lock(framesMu_);
      framesClosed_ = true;
    }
    framesCv_.notify_all();
    // Connect sets used_ before it reads closed_, and here closed_ was set before used_ is read,
    // so when the two race at least one side notices the other.
    if (used_) {
      // The I/O task holds the transport while it runs; a task already gone leaves this undone and the
      // socket closes with the transport.
      asio::post(io_, [this] { closeIO(); });
    }
    {
      std::unique_lock lock(stateMu_);
      connected_ = false;
    }
    {
      std::lock_guard lock(pendingMu_);
      // The slots are marked one by one because the waiting callers hold them by pointer and no
      // longer look at the table.
      for (auto& [id, w] : pending_) w->closed = true;
      pending_.clear();
      pendingOrder_.clear();
    }
    pendingCv_.notify_all();
    // Called last, when the transport already reads as disconnected. shutdownDone_ follows only
    // after it returns, so a Close on another thread also waits for this callback.
    if (onDisconnect_) onDisconnect_(cause);
  }
}

}  // namespace

std::shared_ptr<transport> newJPLTransport(const Config& cfg, std::shared_ptr<Logger> log, EventCallback onEvent,
                                           DisconnectCallback onDisconnect) {
  // The object must be owned by a shared_ptr from the start, since spawn calls shared_from_this.
  // No thread runs and nothing is dialled until Connect.
  return std::make_shared<jplTransport>(cfg, std::move(log), std::move(onEvent), std::move(onDisconnect));
}

Result<std::string> encodeJPLFrame(std::string_view name, std::string_view subCode, std::string_view correlationID,
                                   std::string_view data) {
  // Missing data and a literal null both become an empty object, so the body is never sent as
  // null. The solicited flag is left unset.
  message envelope{std::string(name), std::string(subCode), std::nullopt, std::string(correlationID),
                   platform::RawJSON(data.empty() || data == "null" ? std::string("{}") : std::string(data))};
  std::string frame(1, STX);
  if (auto r = platform::json::EncodeTo(envelope, frame); !r) return Fail(r.error());
  frame.push_back(ETX);
  return frame;
}

// Expects a frame whose ETX is already cut off, as readMore leaves it. Text up to the first STX is
// dropped, and without an STX the whole input is used. The result is a view into the argument: xx,
// STX, a blank, {} and a line end give {}.
std::string_view jplFrameText(std::string_view frame) {
  if (auto start = frame.find(STX); start != std::string_view::npos) frame.remove_prefix(start + 1);
  constexpr std::string_view space = " \t\n\r\v\f";
  const auto first = frame.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  frame.remove_prefix(first);
  // A character other than a space is known to exist here, so the search cannot fail and the sum
  // cannot wrap.
  return frame.substr(0, frame.find_last_not_of(space) + 1);
}

std::string dialAddress(const std::string& host, int port) {
  // A colon in the host marks an IPv6 address, whose own colons must be kept apart from the
  // port's: ::1 with port 80 gives [::1]:80.
  if (host.find(':') != std::string::npos) return "[" + host + "]:" + std::to_string(port);
  return host + ":" + std::to_string(port);
}

// Decides by name alone whether a reply without an ID may answer a request. A rejection fits any
// request.
bool answersRequest(std::string_view request, std::string_view reply) {
  if (reply == "RejectMessage_resp") return true;
  if (request == "FpStatus_req" && reply == "MultiMessage_resp") return true;
  if (!request.ends_with("_req")) return false;
  request.remove_suffix(4);
  // The length test makes stem and suffix meet exactly. FcStatus_req leaves a stem of 8
  // characters, so FcStatus_resp with 13 fits, while FcStatusX_resp with 14 is refused despite the
  // right start and end.
  return reply.size() == request.size() + 5 && reply.starts_with(request) && reply.ends_with("_resp");
}

}  // namespace DOMS
