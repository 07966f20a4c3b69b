/*
 * Keeps a pair of TCP connections to one host, logs on over both, and exchanges DPL-framed
 * messages on them. dialBinary() dials and logs on in the caller's thread, then start() runs one
 * reader thread per connection and one heartbeat thread. A request goes out on apc1_ and sleeps
 * until a reader hands its answer over through reply_, while messages from a connection that is
 * not solicited go to the event callback. replyMu_ guards closed_ and the reply slot, and stateMu_
 * guards what the accessors return. An error in any of the three threads ends the whole pair
 * through closeWithCause().
 */
#include "libs/DOMS/binaryconns.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "libs/DOMS/binmessages.h"
#include "libs/DOMS/dpl.h"
#include "libs/DOMS/guard.h"
#include "libs/DOMS/jpl.h"

namespace DOMS {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using platform::Error;
using platform::Fail;
using platform::Result;

namespace {

// How often a wait looks at its context for a cancellation; deadlines themselves are waited for exactly.
constexpr auto kBinaryCancelPoll = std::chrono::milliseconds(10);

// Returns the earlier of the two times, so a context without a deadline leaves the limit as it is.
Clock::time_point binaryBoundBy(const platform::Context& ctx, Clock::time_point limit) {
  if (auto d = ctx.Deadline(); d && *d < limit) return *d;
  return limit;
}

std::string apcName(int apc) { return "APC " + std::to_string(apc); }

Error osError(int apc, std::string_view op, int err) {
  return Error::New("doms: " + std::string(op) + " " + apcName(apc) + ": " +
                    std::error_code(err, std::system_category()).message());
}

// Milliseconds from now until `until`, rounded up, at least 0, for poll().
int pollMillis(Clock::time_point until) {
  // Rounding up matters: 0.4 ms left becomes 1, where rounding down would give 0 and make the
  // caller spin. The upper clamp keeps a very long wait within int, and the caller polls again if
  // time is left.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

}  // namespace

// Runs the asynchronous resolve and connect on this thread in short slices, so that cancellation
// and the deadline are noticed between them. The port follows from the connection's number: with
// cfg.Port 8000, apc 1 dials 8000 and apc 2 dials 8001.
Result<void> binaryConn::dial(const platform::Context& ctx, const Config& cfg) {
  const int port = cfg.Port + apc - 1;
  const std::string addr = dialAddress(cfg.Host, port);
  const auto deadline = binaryBoundBy(ctx, Clock::now() + cfg.DialTimeout);

  tcp::resolver resolver(io_);
  bool done = false;
  boost::system::error_code result;
  resolver.async_resolve(cfg.Host, std::to_string(port),
                         [&](const boost::system::error_code& ec, const tcp::resolver::results_type& endpoints) {
                           if (ec) {
                             result = ec;
                             done = true;
                             return;
                           }
                           asio::async_connect(socket_, endpoints,
                                               [&](const boost::system::error_code& cec, const tcp::endpoint&) {
                                                 result = cec;
                                                 done = true;
                                               });
                         });
  Error stop;
  while (!done) {
    stop = ctx.Err();
    if (stop.Empty() && Clock::now() >= deadline) stop = platform::ErrDeadlineExceeded;
    if (!stop.Empty()) break;
    io_.run_one_for(std::min<Clock::duration>(deadline - Clock::now(), kBinaryCancelPoll));
  }
  if (!stop.Empty()) {
    // Let the cancelled operations finish here: their handlers refer to this frame.
    resolver.cancel();
    boost::system::error_code ignored;
    socket_.close(ignored);
    // run() returns at once on a stopped context, so restart() has to come first. run() then
    // returns when no handler is left that could touch the locals captured by reference.
    io_.restart();
    io_.run();
  }
  const std::string prefix = "doms: dial " + addr + " (" + apcName(apc) + ")";
  if (!stop.Empty()) return Fail(Error::Wrap(stop, prefix));
  if (result) return Fail(prefix + ": " + result.message());

  boost::system::error_code ec;
  socket_.set_option(tcp::no_delay(true), ec);
  // Asio's asynchronous connect can leave the descriptor in non-blocking mode, while the methods
  // below use it with plain send(), poll() and recv().
  socket_.native_non_blocking(false, ec);
  fd_ = socket_.native_handle();
  return {};
}

Result<void> binaryConn::write(std::string_view frame) {
  // Requests and heartbeats are written from different threads. Holding the lock for the whole
  // frame keeps the pieces of a partly sent frame from mixing with another frame.
  std::lock_guard lock(writeMu_);
  std::size_t off = 0;
  while (off < frame.size()) {
    // send() may take only part of the data: if 60 of 100 octets go out, off becomes 60 and the
    // next round sends the other 40. MSG_NOSIGNAL turns a write to a closed peer into an error
    // instead of a SIGPIPE that would end the process.
    const auto n = ::send(fd_, frame.data() + off, frame.size() - off, MSG_NOSIGNAL);
    if (n >= 0) {
      off += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    return Fail(osError(apc, "write", errno));
  }
  return {};
}

// Shuts the socket down without closing the descriptor. Threads blocked on it wake up, and its
// number cannot be reused while they still hold it.
void binaryConn::shutdown() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// Returns the octets up to and including the next ETX. The deadline covers the whole frame,
// however many reads it takes.
Result<std::string> binaryConn::readFrameOctets(platform::Duration deadline) {
  const auto until = Clock::now() + deadline;
  for (;;) {
    // Buffered octets are looked at before the socket, because one recv() can bring several
    // frames. If inbox_ holds two, the first is cut off and returned, and the next call returns
    // the second without waiting.
    if (auto etx = inbox_.find(static_cast<char>(dplETX)); etx != std::string::npos) {
      if (etx + 1 > dplFrameCapOctets) break;
      std::string frame = inbox_.substr(0, etx + 1);
      inbox_.erase(0, etx + 1);
      return frame;
    }
    if (inbox_.size() > dplFrameCapOctets) break;
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, pollMillis(until));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Fail(osError(apc, "read", errno));
    }
    if (ready == 0) {
      // poll() can return 0 before the deadline when the wait was clamped, so the clock decides
      // whether this is a timeout.
      if (Clock::now() < until) continue;
      return Fail("doms: read " + apcName(apc) + ": i/o timeout");
    }
    char chunk[4096];
    const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n == 0) return Fail("doms: read " + apcName(apc) + ": connection closed");
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return Fail(osError(apc, "read", errno));
    }
    inbox_.append(chunk, static_cast<std::size_t>(n));
  }
  // The frame's start is given up here, so the rest of the buffer has no known frame boundary and
  // is dropped too.
  inbox_.clear();
  return Fail("doms: read " + apcName(apc) + ": DPL frame longer than " + std::to_string(dplFrameCapOctets) +
              " octets");
}

// Returns the next message that decodes, skipping heartbeats and bad frames. Every frame read
// starts a new deadline, so a peer that sends nothing but heartbeats still keeps this call from
// timing out.
Result<message> binaryConn::readOneFrame(platform::Duration deadline, Logger& log) {
  for (;;) {
    auto octets = readFrameOctets(deadline);
    if (!octets) return Fail(octets.error());
    auto frame = decodeDPLFrame(*octets);
    if (!frame) {
      log.Warn("doms: bad DPL frame", {{"err", frame.error().Message()}});
      continue;
    }
    if (const auto sum = checksum(frame->appMsg); sum != frame->checksum) {
      log.Warn("doms: bad DPL frame", {{"err", "doms: DPL checksum " + hexCode(frame->checksum) +
                                                   " does not match the message's " + hexCode(sum)}});
      continue;
    }
    if (frame->isHeartbeat) continue;
    auto msg = decodeAppMessage(frame->appMsg);
    if (!msg) {
      log.Info("doms: skipping undecodable message", {{"err", msg.error().Message()}});
      continue;
    }
    return msg;
  }
}

binaryConns::binaryConns(const Config& cfg, std::shared_ptr<Logger> log, EventCallback onEvent,
                         DisconnectCallback onDisconnect)
    : cfg_(cfg), log_(std::move(log)), onEvent_(std::move(onEvent)), onDisconnect_(std::move(onDisconnect)) {}

Result<std::shared_ptr<binaryConns>> binaryConns::dialBinary(const platform::Context& ctx, const Config& cfg,
                                                             std::shared_ptr<Logger> log, EventCallback onEvent,
                                                             DisconnectCallback onDisconnect) {
  // The pair must be owned by a shared_ptr before start(), since spawn() calls shared_from_this().
  // Failures up to that point are only returned to the caller; the disconnect callback is not run
  // for them.
  auto pair = std::make_shared<binaryConns>(cfg, std::move(log), std::move(onEvent), std::move(onDisconnect));
  if (auto r = pair->apc1_.dial(ctx, cfg); !r) return Fail(r.error());
  if (auto r = pair->apc2_.dial(ctx, cfg); !r) {
    pair->closeConns();
    return Fail(r.error());
  }
  auto fc = pair->doLogon(pair->apc1_);
  if (!fc) {
    pair->closeConns();
    return Fail(Error::Wrap(fc.error(), "doms: binary logon (APC 1)"));
  }
  if (auto fc2 = pair->doLogon(pair->apc2_); !fc2) {
    pair->closeConns();
    return Fail(Error::Wrap(fc2.error(), "doms: binary logon (APC 2)"));
  }
  {
    // This has to happen before start(): a reader that fails at once sets connected_ to false, and
    // a later assignment here would overwrite that.
    std::unique_lock lock(pair->stateMu_);
    pair->connected_ = true;
    pair->fc_ = *fc;
    pair->ver_ = fc->FcSwVersionNo;
  }
  pair->start();
  pair->log_->Info("doms: connected (binary)", {{"host", cfg.Host}, {"fcSwVersion", fc->FcSwVersionNo}});
  return pair;
}

// Reads the answer straight from the connection, so it must run before the reader threads exist;
// inbox_ has no lock, and a reader would compete for the same frame.
Result<FcInfo> binaryConns::doLogon(binaryConn& conn) {
  const boost::json::object body{{"FcAccessCode", buildAccessCode(cfg_)},
                                 {"CountryCode", cfg_.CountryCode},
                                 {"PosVersionId", cfg_.PosVersionID}};
  auto req = encodeBinaryRequest("FcLogon_req", "00H", boost::json::serialize(body));
  if (!req) return Fail(req.error());
  if (auto w = conn.write(encodeDPLFrame(req->appMsg)); !w) return Fail(w.error());
  auto msg = conn.readOneFrame(cfg_.RequestTimeout, *log_);
  if (!msg) return Fail(msg.error());
  if (msg->Name == "RejectMessage_resp") return Fail(rejectFromData(msg->Data.text).ToError());
  if (msg->Name != "FcLogon_resp") return Fail("doms: expected FcLogon_resp, got " + msg->Name);
  ::DOMS::FcInfo info;
  (void)platform::json::DecodeInto(msg->Data.text, info);  // what does not decode stays empty
  return info;
}

namespace {
// The pair whose task runs on this thread, if any.
thread_local const binaryConns* runningPair = nullptr;
}  // namespace

void binaryConns::start() {
  spawn(&binaryConns::readLoop, &apc1_);
  spawn(&binaryConns::readLoop, &apc2_);
  spawn(&binaryConns::heartbeatLoop, nullptr);
}

void binaryConns::spawn(void (binaryConns::*task)(binaryConn*), binaryConn* conn) {
  {
    // Counted before the thread exists, so waitTasks() cannot miss a task that has been spawned
    // but has not yet run.
    std::lock_guard lock(tasksMu_);
    ++tasks_;
  }
  // The captured self keeps the pair alive for as long as the task runs. The lock taken at the end
  // is a local of the lambda's body, so it is released before self can drop the last reference and
  // destroy the mutex.
  std::thread([self = shared_from_this(), task, conn] {
    runningPair = self.get();
    ((*self).*task)(conn);
    runningPair = nullptr;
    std::lock_guard lock(self->tasksMu_);
    --self->tasks_;
    self->tasksCv_.notify_all();
  }).detach();
}

void binaryConns::waitTasks() {
  // A callback runs on one of the pair's own threads, and that task cannot finish while it waits
  // here. With three tasks running, such a caller waits until one is left, and any other thread
  // waits for zero.
  const int own = runningPair == this ? 1 : 0;
  std::unique_lock lock(tasksMu_);
  tasksCv_.wait(lock, [&] { return tasks_ <= own; });
}

void binaryConns::readLoop(binaryConn* connPtr) {
  binaryConn& conn = *connPtr;
  recoverShutdown(
      *log_, "binary.readLoop",
      [&] {
        for (;;) {
          {
            // Checked before each message, so frames still in inbox_ are not delivered once the
            // pair is closed.
            std::lock_guard lock(replyMu_);
            if (closed_) return;
          }
          auto msg = conn.readOneFrame(cfg_.ReceiveTimeout, *log_);
          if (!msg) {
            closeWithCause(msg.error());
            return;
          }
          if (conn.solicited) {
            deliverReply(*msg);
          } else {
            dispatchEvent(*msg);
          }
        }
      },
      [this](const Error& err) { closeWithCause(err); });
}

void binaryConns::deliverReply(const message& msg) {
  std::string waiting;
  {
    std::lock_guard lock(replyMu_);
    // Only the first matching answer is kept. A second one, or one that arrives after its request
    // has given up, is logged and dropped instead of replacing reply_.
    if (waitingFor_ && !reply_ && answersRequest(*waitingFor_, msg.Name)) {
      reply_ = msg;
      replyCv_.notify_all();
      return;
    }
    waiting = waitingFor_.value_or("");
  }
  log_->Warn("doms: dropping a message that answers no waiting request",
             {{"name", msg.Name}, {"subCode", msg.SubCode}, {"waiting", waiting}});
}

// Runs the callback on the reader's thread, so a slow callback delays further reading from that
// connection.
void binaryConns::dispatchEvent(const message& msg) {
  if (!onEvent_) return;
  if (msg.Name != "MultiMessage_resp") {
    onEvent_(msg);
    return;
  }
  boost::system::error_code ec;
  const auto body = boost::json::parse(msg.Data.text, ec);
  if (ec || !body.is_object()) return;
  const auto* list = body.as_object().if_contains("messages");
  if (list == nullptr || !list->is_array()) return;
  // Events are collected first and delivered afterwards, so one malformed entry means that none of
  // the batch is delivered. An entry with name "A", subCode "00H" and no data becomes a message
  // whose data is "{}".
  std::vector<message> events;
  for (const auto& e : list->get_array()) {
    if (!e.is_object()) return;
    const auto& o = e.get_object();
    const auto* name = o.if_contains("name");
    const auto* subCode = o.if_contains("subCode");
    const auto* data = o.if_contains("data");
    if (name == nullptr || !name->is_string() || subCode == nullptr || !subCode->is_string()) return;
    message m;
    m.Name = std::string(name->get_string());
    m.SubCode = std::string(subCode->get_string());
    m.Data = platform::RawJSON(data == nullptr ? std::string("{}") : boost::json::serialize(*data));
    events.push_back(std::move(m));
  }
  for (const auto& m : events) onEvent_(m);
}

Result<message> binaryConns::request(const platform::Context& ctx, std::string_view name, std::string_view subCode,
                                     std::string_view data) {
  // Held until the answer or an error, so one request is outstanding at a time; there is a single
  // reply slot.
  std::lock_guard serial(reqMu_);
  auto req = encodeBinaryRequest(name, subCode, data);
  if (!req) return Fail(req.error());
  {
    std::lock_guard lock(replyMu_);
    if (closed_) return Fail(ErrNotConnected);
    reply_.reset();
    // Set before the write, because the answer can reach the reader thread before write() returns,
    // and deliverReply() would drop it if nobody were waiting.
    waitingFor_ = std::string(name);
  }
  // Clears the slot on every way out. It is declared before the lock below and so destroyed after
  // it, which lets its destructor take replyMu_ without deadlocking.
  struct endWait {
    binaryConns& pair;
    ~endWait() {
      std::lock_guard lock(pair.replyMu_);
      pair.waitingFor_.reset();
      pair.reply_.reset();
    }
  } done{*this};

  if (auto w = apc1_.write(encodeDPLFrame(req->appMsg)); !w) return Fail(w.error());

  const auto timer = Clock::now() + cfg_.RequestTimeout;
  std::unique_lock lock(replyMu_);
  for (;;) {
    // The reply is looked at before closed_, so an answer that arrived just before the connection
    // ended is still returned.
    if (reply_) {
      message msg = std::move(*reply_);
      reply_.reset();
      if (msg.Name == "RejectMessage_resp") return Fail(rejectFromData(msg.Data.text).ToError());
      return msg;
    }
    if (closed_) return Fail(ErrNotConnected);
    if (auto err = ctx.Err(); !err.Empty()) return Fail(err);
    const auto now = Clock::now();
    if (now >= timer) return Fail("doms: timeout waiting for " + std::string(name) + " response");
    // Sleeps 10 ms at most, since a cancelled context does not signal replyCv_. A reply or a close
    // wakes it earlier.
    replyCv_.wait_until(lock, binaryBoundBy(ctx, std::min(timer, now + kBinaryCancelPoll)));
  }
}

void binaryConns::heartbeatLoop(binaryConn*) {
  recoverShutdown(
      *log_, "binary.heartbeatLoop",
      [&] {
        const std::string& frame = dplHeartbeatFrame();
        std::unique_lock lock(replyMu_);
        for (;;) {
          // Doubles as the interval timer and the stop signal: it returns true as soon as closed_
          // is set, and false when a heartbeat is due.
          if (replyCv_.wait_for(lock, cfg_.HeartbeatInterval, [&] { return closed_; })) return;
          // Released for the writes, which can block, and because closeWithCause() locks replyMu_
          // itself.
          lock.unlock();
          for (binaryConn* conn : {&apc1_, &apc2_}) {
            if (auto w = conn->write(frame); !w) {
              closeWithCause(w.error());
              return;
            }
          }
          lock.lock();
        }
      },
      [this](const Error& err) { closeWithCause(err); });
}

void binaryConns::closeConns() {
  apc1_.shutdown();
  apc2_.shutdown();
}

// The first cause wins: later calls return early, so the disconnect callback runs at most once.
// The shutdown wakes the other threads, whose own errors then end here without effect.
void binaryConns::closeWithCause(const Error& cause) {
  {
    std::lock_guard lock(replyMu_);
    if (closed_) return;
    closed_ = true;
  }
  replyCv_.notify_all();
  closeConns();
  {
    std::unique_lock lock(stateMu_);
    connected_ = false;
  }
  // Called with no lock held and after connected_ is false, so the callback can use the accessors
  // and sees the pair as disconnected.
  if (onDisconnect_) onDisconnect_(cause);
}

bool binaryConns::connected() const {
  std::shared_lock lock(stateMu_);
  return connected_;
}

// Still returns the version from the logon after a disconnect, as closeWithCause() resets only
// connected_.
std::string binaryConns::version() const {
  std::shared_lock lock(stateMu_);
  return ver_;
}

FcInfo binaryConns::fcInfo() const {
  std::shared_lock lock(stateMu_);
  return fc_;
}

}  // namespace DOMS
