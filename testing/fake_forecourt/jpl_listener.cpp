/*
 * Accepts TCP connections, with or without TLS, cuts the incoming bytes into JSON frames ended by
 * 03, passes requests to the station and writes back its replies, altered by the faults the test
 * has set. Two threads run one io_context: accepting and stalling are confined to acceptStrand,
 * and a connection's state to its own strand, so other threads post work there instead of touching
 * it. Faults, the request log and the connection list are shared under one mutex. Replies, station
 * messages and test sends all pass through a per-connection outbox. Stop joins the threads before
 * the Impl goes, because handlers hold raw pointers to it.
 */
#include "testing/fake_forecourt/jpl_listener.h"

#include <sys/socket.h>

#include <array>
#include <atomic>
#include <deque>
#include <future>
#include <iostream>
#include <thread>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

namespace fake_forecourt {
namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
namespace json = boost::json;
using tcp = asio::ip::tcp;
using strandType = asio::strand<asio::io_context::executor_type>;

// The pause between the two halves of a split frame, so that they arrive as two reads.
constexpr auto kSplitPause = std::chrono::milliseconds(2);
// Connection attempts made by the listener itself to fill its own queue while the dial stalls.
constexpr int kStallFillers = 2;

}  // namespace

struct JPLListener::Impl {
  // One accepted connection. Every member but `open` is touched only on `strand`.
  struct connection : std::enable_shared_from_this<connection> {
    struct chunk {
      std::string bytes;
      bool pauseBefore = false;
    };

    Impl& owner;
    strandType strand;
    tcp::socket socket;
    // Null on a plain connection. It refers to `socket`, so it must stay declared after it and be
    // destroyed first.
    std::unique_ptr<ssl::stream<tcp::socket&>> tls;
    asio::steady_timer heartbeat;
    asio::steady_timer pause;
    // Timers of delayed replies still waiting, held here so that close can cancel them.
    std::set<std::shared_ptr<asio::steady_timer>> late;
    std::deque<chunk> outbox;
    // True from the moment pump takes up the front chunk, through any pause, until its write
    // completes. It keeps two writes from overlapping on the stream.
    bool writing = false;
    bool closed = false;
    bool loggedOn = false;
    // Atomic because openConnections and admit read it from outside this strand.
    std::atomic<bool> open{true};
    std::array<char, 4096> buf{};
    // Bytes received but not yet ended by 03; a partial frame waits here for the next read.
    std::string inbox;

    explicit connection(Impl& o)
        : owner(o), strand(asio::make_strand(o.io)), socket(strand), heartbeat(strand), pause(strand) {}

    template <class F>
    void withStream(F&& fn) {
      if (tls) fn(*tls);
      else fn(socket);
    }

    void start(bool neverRead) {
      // No handler holds the connection after this return, so the owner's `conns` list is what
      // keeps it alive.
      if (neverRead) return;  // the peer's bytes pile up unread; nothing is ever written
      if (!owner.sslContext) return begin();
      tls = std::make_unique<ssl::stream<tcp::socket&>>(socket, *owner.sslContext);
      tls->async_handshake(ssl::stream_base::server, [self = shared_from_this()](const boost::system::error_code& ec) {
        if (self->closed) return;
        if (ec) return self->close();
        self->begin();
      });
    }

    // The version frame and the heartbeat period are settled here, once per connection, so
    // changing those faults later affects only connections that begin afterwards.
    void begin() {
      const JPLFaults f = owner.currentFaults();
      if (f.SendVersion) queue(Frame({"jpl", "00H", json::object{{"version", "1.0"}}}, "", false));
      if (f.Heartbeat.count() > 0) beat(f.Heartbeat);
      read();
    }

    void beat(std::chrono::milliseconds period) {
      heartbeat.expires_after(period);
      heartbeat.async_wait([self = shared_from_this(), period](const boost::system::error_code& ec) {
        if (ec || self->closed) return;
        // Bypasses junk and split, so heartbeats arrive whole even while those faults are on.
        self->queue(Frame({"heartbeat", "00H", json::object{}}, "", false), false);
        self->beat(period);
      });
    }

    // Queues one frame, with the junk and split faults applied unless `raw`.
    void queue(std::string frame, bool withFaults = true) {
      if (closed) return;
      const JPLFaults f = owner.currentFaults();
      if (withFaults && f.JunkBeforeFrames) frame = "junk" + frame;
      // Junk is added first and counts towards the halves: a 20-byte frame with "junk" in front is
      // 24 bytes and goes out as 12 and 12. Only the second half carries the pause.
      if (withFaults && f.SplitFrames && frame.size() > 2) {
        const std::size_t half = frame.size() / 2;
        outbox.push_back({frame.substr(0, half), false});
        outbox.push_back({frame.substr(half), true});
      } else {
        outbox.push_back({std::move(frame), false});
      }
      pump();
    }

    void pump() {
      if (writing || closed || outbox.empty()) return;
      writing = true;
      if (!outbox.front().pauseBefore) return write();
      pause.expires_after(kSplitPause);
      // The error code can be ignored: while `writing` is set nothing else re-arms this timer, so
      // only close cancels it, and `closed` tells that.
      pause.async_wait([self = shared_from_this()](const boost::system::error_code&) {
        if (self->closed) return;
        self->write();
      });
    }

    void write() {
      // The queue is not cleared by close, so the front chunk outlives the write that uses it.
      withStream([&](auto& stream) {
        asio::async_write(stream, asio::buffer(outbox.front().bytes),
                          [self = shared_from_this()](const boost::system::error_code& ec, std::size_t) {
                            // Must be cleared before pump is called below, which otherwise returns
                            // at once and leaves the rest of the outbox unsent.
                            self->writing = false;
                            if (self->closed) return;
                            if (ec) return self->close();
                            self->outbox.pop_front();
                            self->pump();
                          });
      });
    }

    void read() {
      withStream([&](auto& stream) {
        stream.async_read_some(asio::buffer(buf), [self = shared_from_this()](const boost::system::error_code& ec,
                                                                              std::size_t n) {
          if (self->closed) return;
          if (ec) return self->close();
          self->inbox.append(self->buf.data(), n);
          // One read may hold several frames or part of one. With "{a}", 03, "{b" in the inbox,
          // "{a}" is handled and "{b" stays for the next read. `closed` is tested each round
          // because handle may close the connection.
          for (std::size_t end; !self->closed && (end = self->inbox.find('\x03')) != std::string::npos;) {
            std::string frame = self->inbox.substr(0, end);
            self->inbox.erase(0, end + 1);
            // Drops everything up to the first 02, so stray bytes before a frame are ignored. Text
            // without an 02 is still handed on as a frame.
            if (auto s = frame.find('\x02'); s != std::string::npos) frame.erase(0, s + 1);
            self->handle(frame);
          }
          if (!self->closed) self->read();
        });
      });
    }

    // Applies the faults in a fixed order: drop, silence, rename, truncate, delay. Rename looks up
    // the reply's name, the others the request's name.
    void handle(const std::string& frame) {
      json::value v;
      try {
        v = json::parse(frame);
      } catch (const std::exception&) {
        std::cerr << "fake_forecourt: undecodable frame: " << frame << "\n";
        return;
      }
      if (!v.is_object()) return;
      const json::object& env = v.as_object();
      auto field = [&](std::string_view k) -> std::string {
        const auto* x = env.if_contains(k);
        return x && x->is_string() ? std::string(x->as_string()) : std::string();
      };
      // An envelope field that is absent or not a string becomes empty, and data that is not an
      // object is logged as "{}" and reaches the station as an empty object.
      Received r{field("name"), field("subCode"), field("correlationId"), "{}", frame};
      json::object body;
      if (const auto* d = env.if_contains("data"); d && d->is_object()) {
        body = d->as_object();
        r.Data = json::serialize(*d);
      }
      // Logged ahead of the faults, so a request that is dropped or left unanswered still shows in
      // Requests.
      owner.record(r);
      if (r.Name == "heartbeat") return;
      const JPLFaults f = owner.currentFaults();
      if (f.DropOn.contains(r.Name)) return close();
      if (f.Silent.contains(r.Name)) return;
      Message reply = r.Name == "FcLogon_req" || loggedOn
                          ? owner.station->Handle(r.Name, r.SubCode, body)
                          : Station::Reject("03H", r.Name, "Not logged on");
      // Judged before the rename below, so renaming the logon reply does not change whether the
      // connection counts as logged on. A later logon that is refused clears the flag again.
      if (r.Name == "FcLogon_req") loggedOn = reply.Name == "FcLogon_resp";
      if (auto it = f.Rename.find(reply.Name); it != f.Rename.end()) reply.Name = it->second;
      std::string out = Frame(reply, f.EchoCorrelation ? r.CorrelationID : "", f.MarkSolicited);
      // The end mark is put back so that the peer sees a complete frame with cut JSON: 40 bytes
      // become the first 20 plus 03, 21 in all.
      if (f.Truncate.contains(r.Name)) {
        out.resize(out.size() / 2);
        out.push_back('\x03');
      }
      auto delay = f.Delay.find(r.Name);
      // Reading goes on while a reply is delayed, so replies to later requests can overtake it.
      if (delay == f.Delay.end()) return queue(std::move(out));
      auto timer = std::make_shared<asio::steady_timer>(strand, delay->second);
      late.insert(timer);
      timer->async_wait([self = shared_from_this(), timer, out = std::move(out)](const boost::system::error_code&) {
        self->late.erase(timer);
        if (!self->closed) self->queue(out);
      });
    }

    void close() {
      if (closed) return;
      closed = true;
      open = false;
      heartbeat.cancel();
      pause.cancel();
      // Cancelling only schedules the handlers, which run later on this strand, so none erases
      // from `late` during this loop.
      for (const auto& t : late) t->cancel();
      boost::system::error_code ignored;
      socket.shutdown(tcp::socket::shutdown_both, ignored);
      socket.close(ignored);
    }
  };

  std::shared_ptr<Station> station;
  JPLListenerOptions options;
  asio::io_context io;
  // Keeps io.run from returning while no operation is pending; Stop releases it.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{io.get_executor()};
  std::unique_ptr<ssl::context> sslContext;
  strandType acceptStrand{asio::make_strand(io)};
  tcp::acceptor acceptor{acceptStrand};
  int port = 0;
  int subscription = 0;
  std::atomic<bool> stopped{false};
  std::vector<std::thread> threads;

  // On acceptStrand only.
  bool accepting = false;
  // The state asked for; the stall itself takes hold once the queue is full.
  bool stalling = false;
  std::vector<std::shared_ptr<tcp::socket>> fillers;
  // Not cleared by endStall: a filler still in the queue is accepted only after the stall ends,
  // and admit must recognise it then.
  std::set<unsigned short> fillerPorts;
  std::shared_ptr<std::promise<void>> stallReady;  // kept until the queue is full

  mutable std::mutex mu;
  JPLFaults faults;
  std::vector<Received> requests;
  std::vector<std::shared_ptr<connection>> conns;
  int accepted = 0;

  // Returns a copy, so callers work on one consistent set without holding the lock.
  JPLFaults currentFaults() const {
    std::lock_guard lock(mu);
    return faults;
  }

  void record(const Received& r) {
    {
      std::lock_guard lock(mu);
      requests.push_back(r);
    }
    // Called outside the lock, so the callback may itself call Requests or Faults. It runs on one
    // of the two io threads and holds that thread up while it blocks.
    if (options.OnRequest) options.OnRequest(r);
  }

  // A snapshot: a connection may close right after it is taken, which is why queue checks `closed`
  // again on the strand.
  std::vector<std::shared_ptr<connection>> openConnections() const {
    std::lock_guard lock(mu);
    std::vector<std::shared_ptr<connection>> out;
    for (const auto& c : conns) {
      if (c->open) out.push_back(c);
    }
    return out;
  }

  // REQUIRES: on acceptStrand.
  void acceptNext() {
    // `accepting` ensures that at most one accept is pending.
    if (stopped || stalling || accepting || !acceptor.is_open()) return;
    accepting = true;
    auto c = std::make_shared<connection>(*this);
    acceptor.async_accept(c->socket, asio::bind_executor(acceptStrand, [this, c](const boost::system::error_code& ec) {
      accepting = false;
      if (stopped) return;
      // A connection that arrived just before the cancel is still admitted, and only then does the
      // stall begin.
      if (!ec) admit(c);
      if (stalling) return beginStall();
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      acceptNext();
    }));
  }

  // REQUIRES: on acceptStrand.
  void admit(const std::shared_ptr<connection>& c) {
    boost::system::error_code ec;
    const auto remote = c->socket.remote_endpoint(ec);
    // The listener's own queue fillers are closed here, before they are counted or listed.
    if (!ec && fillerPorts.contains(remote.port())) {
      c->socket.close(ec);
      return;
    }
    bool neverRead = false;
    {
      std::lock_guard lock(mu);
      ++accepted;
      // Closed connections are pruned only here, so they linger in the list until the next accept.
      std::erase_if(conns, [](const auto& old) { return !old->open; });
      conns.push_back(c);
      neverRead = faults.NeverRead;
    }
    asio::post(c->strand, [c, neverRead] { c->start(neverRead); });
  }

  // Lets the listen queue fill with the listener's own attempts; the kernel then drops every further
  // connection request unanswered. REQUIRES: on acceptStrand, no accept pending.
  void beginStall() {
    // Fillers present mean that the stall has already been set up. Calling listen again on a
    // listening socket just changes its backlog; on Linux a backlog of 0 still leaves room for one
    // completed connection, which a filler takes.
    if (!fillers.empty() || !acceptor.is_open()) return;
    ::listen(acceptor.native_handle(), 0);
    const tcp::endpoint target = acceptor.local_endpoint();
    for (int i = 0; i < kStallFillers; ++i) {
      auto s = std::make_shared<tcp::socket>(acceptStrand);
      boost::system::error_code ec;
      s->open(target.protocol(), ec);
      // Binding before connecting makes the local port known, so it is in fillerPorts before admit
      // can meet the connection.
      if (!ec) s->bind(tcp::endpoint(target.address(), 0), ec);
      if (ec) continue;
      fillerPorts.insert(s->local_endpoint(ec).port());
      // The first attempt to complete fills the queue; from then on the dial stalls.
      s->async_connect(target, [this](const boost::system::error_code& e) {
        if (!e) readyNow();
      });
      fillers.push_back(s);
    }
  }

  // REQUIRES: on acceptStrand.
  void endStall() {
    boost::system::error_code ignored;
    for (auto& s : fillers) s->close(ignored);
    fillers.clear();
    if (acceptor.is_open()) ::listen(acceptor.native_handle(), SOMAXCONN);
  }

  // REQUIRES: on acceptStrand.
  void readyNow() {
    // A promise can be set only once, so it is dropped straight after; with none kept this does
    // nothing.
    if (stallReady) stallReady->set_value();
    stallReady.reset();
  }

  // `ready` is kept once the change is in force. REQUIRES: on acceptStrand.
  void applyStall(bool on, std::shared_ptr<std::promise<void>> ready) {
    // Releases a caller still waiting on an earlier change, which this one replaces.
    readyNow();
    stallReady = std::move(ready);
    if (stopped || on == stalling) return readyNow();
    stalling = on;
    if (on) {
      boost::system::error_code ignored;
      // A pending accept would take a filler off the queue again, so it has to end before the
      // queue is filled.
      if (accepting) acceptor.cancel(ignored);  // the accept's handler begins the stall
      else beginStall();
      return;
    }
    endStall();
    acceptNext();
    readyNow();
  }
};

JPLListener::JPLListener(std::shared_ptr<Station> station, JPLListenerOptions options)
    : impl_(std::make_shared<Impl>()) {
  impl_->station = std::move(station);
  impl_->options = std::move(options);
  if (impl_->options.TLS) {
    impl_->sslContext = std::make_unique<ssl::context>(ssl::context::tls_server);
    impl_->sslContext->use_certificate_chain(asio::buffer(impl_->options.TLS->CertPem));
    impl_->sslContext->use_private_key(asio::buffer(impl_->options.TLS->KeyPem), ssl::context::pem);
  }
  tcp::endpoint ep(asio::ip::make_address(impl_->options.Address),
                   static_cast<unsigned short>(impl_->options.Port));
  // A bad address or a taken port throws here, before there is a subscription or a thread to undo.
  impl_->acceptor.open(ep.protocol());
  impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
  impl_->acceptor.bind(ep);
  impl_->acceptor.listen();
  // Read back from the socket because with port 0 the kernel chooses the number.
  impl_->port = impl_->acceptor.local_endpoint().port();
  // Weak because the Impl owns the station: a strong pointer kept in the callback would tie the
  // two in a cycle.
  std::weak_ptr<Impl> weak = impl_;
  impl_->subscription = impl_->station->Subscribe([weak](const Message& m) {
    auto self = weak.lock();
    if (!self) return;
    const std::string frame = Frame(m, "", false);
    for (auto& c : self->openConnections()) asio::post(c->strand, [c, frame] { c->queue(frame); });
  });
  asio::post(impl_->acceptStrand, [impl = impl_.get()] { impl->acceptNext(); });
  for (int i = 0; i < 2; ++i) impl_->threads.emplace_back([impl = impl_.get()] { impl->io.run(); });
}

JPLListener::~JPLListener() { Stop(); }

// The first call does the work and later ones return at once. It joins the io threads, so it must
// not be called on one of them, for instance from OnRequest.
void JPLListener::Stop() {
  if (impl_->stopped.exchange(true)) return;
  impl_->station->Unsubscribe(impl_->subscription);
  // On the accepting strand, so that no connection is admitted after the others were closed.
  asio::post(impl_->acceptStrand, [this] {
    boost::system::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->endStall();
    DropAll();
  });
  // With the guard gone, run returns once the remaining handlers, including the closes posted by
  // DropAll, are done.
  impl_->work.reset();
  for (auto& t : impl_->threads) t.join();
  impl_->threads.clear();
}

int JPLListener::Port() const { return impl_->port; }

void JPLListener::SetFaults(JPLFaults faults) {
  // Read before `faults` is moved from below.
  const bool stall = faults.StallDial;
  {
    std::lock_guard lock(impl_->mu);
    impl_->faults = std::move(faults);
  }
  // Waits until a change of the stall is in force, so that the next dial meets it; bounded, because a
  // stopped listener never answers.
  auto ready = std::make_shared<std::promise<void>>();
  auto done = ready->get_future();
  asio::post(impl_->acceptStrand, [impl = impl_.get(), stall, ready] { impl->applyStall(stall, ready); });
  done.wait_for(std::chrono::seconds(5));
}

JPLFaults JPLListener::Faults() const { return impl_->currentFaults(); }

std::vector<Received> JPLListener::Requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->requests;
}

// Counts connections ever admitted, closed ones included, not those open now.
int JPLListener::Connections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->accepted;
}

// Skips junk and split, so the bytes go out exactly as given.
void JPLListener::SendRaw(const std::string& bytes) {
  for (auto& c : impl_->openConnections()) asio::post(c->strand, [c, bytes] { c->queue(bytes, false); });
}

void JPLListener::Send(const Message& m, const std::string& correlationID, bool solicited) {
  const std::string frame = Frame(m, correlationID, solicited);
  for (auto& c : impl_->openConnections()) asio::post(c->strand, [c, frame] { c->queue(frame); });
}

// Returns before the connections are closed, as each closes on its own strand; those already
// closed ignore it.
void JPLListener::DropAll() {
  std::vector<std::shared_ptr<Impl::connection>> all;
  {
    std::lock_guard lock(impl_->mu);
    all = impl_->conns;
  }
  for (auto& c : all) asio::post(c->strand, [c] { c->close(); });
}

// Wraps the JSON in 02 and 03; JSON escapes control characters, so 03 cannot occur inside.
// `solicited` and `correlationId` are left out when false or empty: the version message becomes
// {"name":"jpl","subCode":"00H","data":{"version":"1.0"}} between the marks.
std::string JPLListener::Frame(const Message& m, const std::string& correlationID, bool solicited) {
  json::object env;
  env["name"] = m.Name;
  env["subCode"] = m.SubCode;
  if (solicited) env["solicited"] = true;
  if (!correlationID.empty()) env["correlationId"] = correlationID;
  env["data"] = m.Data;
  std::string frame(1, '\x02');
  frame += json::serialize(env);
  frame.push_back('\x03');
  return frame;
}

}  // namespace fake_forecourt
