#include "onpremise-api/WebSocket/hub.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <vector>

#include "libs/platform/json/base64.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/log/log.h"
#include "libs/platform/sentry/capture.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/websocket_messages.h"
#include "onpremise-api/WebSocket/serve_ws.h"

namespace WebSocket {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

void report(const std::string& what) { platform::sentry::CaptureException(platform::Error::New(what)); }

}  // namespace

// The clients told to go away by the stop, and how many of them still hold a connection.
struct Hub::Departure {
  std::mutex mu;
  std::condition_variable gone;
  bool told = false;  // every client registered at the stop has been told
  std::size_t open = 0;
  std::vector<std::weak_ptr<Client>> clients;

  void Add(const std::shared_ptr<Client>& client) {
    std::lock_guard lock(mu);
    ++open;
    clients.push_back(client);
  }
  void Gone() {
    std::lock_guard lock(mu);
    --open;
    gone.notify_all();
  }
};

void LogLine(const std::string& what) {
  char when[32];
  platform::Time::Now().Strftime(when, sizeof when, "%Y/%m/%d %H:%M:%S");
  platform::log::Console().Printf(platform::log::Stream::Err, "%s %s", when, what.c_str());
}

// One front end's connection. Everything below runs on the connection's strand (the executor of its
// stream), except Offer and CloseQueue, which the hub calls on its own strand.
class Client : public std::enable_shared_from_this<Client> {
 public:
  Client(std::shared_ptr<Hub> hub, beast::tcp_stream stream)
      : hub_(std::move(hub)),
        options_(hub_->Options()),
        ws_(std::move(stream)),
        pingTimer_(ws_.get_executor()),
        pongTimer_(ws_.get_executor()),
        writeTimer_(ws_.get_executor()) {}

  void Accept(beast::http::request<beast::http::string_body> request) {
    request_ = std::move(request);
    // Our own pings and deadlines below; the layer's own time-outs stay off (no handshake time-out).
    ws_.set_option(websocket::stream_base::timeout{websocket::stream_base::none(), websocket::stream_base::none(),
                                                   false});
    ws_.read_message_max(options_.maxMessageSize);
    std::weak_ptr<Client> weak = shared_from_this();
    ws_.control_callback([weak](websocket::frame_type kind, beast::string_view) {
      auto self = weak.lock();
      if (!self) return;
      if (kind == websocket::frame_type::pong) self->armPongDeadline();
      // Called by the reader once the peer's close message is read whole and well formed.
      if (kind == websocket::frame_type::close) self->peerClosed_ = true;
    });
    ws_.async_accept(request_, [self = shared_from_this()](beast::error_code ec) { self->onAccept(ec); });
  }

  // ---- called by the hub on its strand ----

  // False when the queue is full: the hub drops the client.
  bool Offer(const std::shared_ptr<const std::string>& text) {
    if (pending_.load() >= options_.sendQueue) return false;
    ++pending_;
    net::post(ws_.get_executor(), [self = shared_from_this(), text] { self->push(Item{Item::Notice, text}); });
    return true;
  }

  void CloseQueue(bool dropped) {
    net::post(ws_.get_executor(), [self = shared_from_this(), dropped] { self->closeQueue(dropped); });
  }

  // The service stops: the close message says so, and `departure` hears when the connection is closed.
  void GoAway(std::shared_ptr<Hub::Departure> departure) {
    net::post(ws_.get_executor(), [self = shared_from_this(), departure = std::move(departure)]() mutable {
      self->goAway(std::move(departure));
    });
  }

  // The stop's deadline passed: the connection goes now, close message written or not.
  void Cut() {
    net::post(ws_.get_executor(), [self = shared_from_this()] { self->end(); });
  }

  // For the end of tests: the connection is gone with its I/O threads.
  void Forget() { ended_ = true; }

 private:
  struct Item {
    enum Kind { Notice, Ping, Close } kind;
    std::shared_ptr<const std::string> text;
    websocket::close_code code = websocket::close_code::none;  // of a close message; none: an empty body
  };

  void onAccept(beast::error_code ec) {
    if (ec) {
      LogLine("websocket upgrade: " + ec.message());
      return;
    }
    hub_->registerClient(shared_from_this());
    armPing();
    armPongDeadline();
    read();
  }

  // ---- writer ----

  void push(Item item) {
    if (ended_ || queueClosed_) {
      if (item.kind == Item::Notice) --pending_;
      return;
    }
    outbox_.push_back(std::move(item));
    pump();
  }

  void closeQueue(bool dropped, websocket::close_code code = websocket::close_code::none) {
    if (queueClosed_ || ended_) return;
    queueClosed_ = true;
    // A dropped client is stuck on a write: nothing more will get through, so the connection goes now.
    if (dropped && writing_) return end();
    outbox_.push_back(Item{Item::Close, nullptr, code});
    pump();
  }

  void goAway(std::shared_ptr<Hub::Departure> departure) {
    departure_ = std::move(departure);
    goingAway_ = true;
    if (ended_) return leaveDeparture();
    closeQueue(false, websocket::close_code::going_away);
  }

  void leaveDeparture() {
    if (auto departure = std::exchange(departure_, nullptr)) departure->Gone();
  }

  void pump() {
    if (writing_ || ended_ || outbox_.empty()) return;
    Item item = std::move(outbox_.front());
    outbox_.pop_front();
    writing_ = true;
    armWriteDeadline();
    auto done = [self = shared_from_this(), item](beast::error_code ec, std::size_t = 0) {
      self->onWritten(item, ec);
    };
    switch (item.kind) {
      case Item::Notice:
        ws_.text(true);
        ws_.async_write(net::buffer(*item.text), done);
        break;
      case Item::Ping:
        ws_.async_ping({}, done);
        break;
      case Item::Close:
        ws_.async_close(item.code == websocket::close_code::none ? websocket::close_reason{}
                                                                  : websocket::close_reason{item.code},
                        done);
        break;
    }
  }

  void onWritten(const Item& item, beast::error_code ec) {
    writing_ = false;
    ++writeSeq_;
    writeTimer_.cancel();
    if (item.kind == Item::Notice) --pending_;
    if (ended_) return;
    if (item.kind == Item::Close) return end();
    if (ec) {
      // After the peer's close message a write can only find the connection closing or gone: its end.
      // A write that finds the peer's end reset or shut is a peer that left, maybe with its close message
      // still unread: the writer's failure hides it from the reader, so it is no failure either.
      writeFoundPeerGone_ = ec == net::error::connection_reset || ec == net::error::broken_pipe ||
                            ec == net::error::not_connected;
      if (!peerClosed_ && !writeFoundPeerGone_) {
        report("websocket write: " + (writeTimedOut_ ? std::string("write deadline passed") : ec.message()));
      }
      if (item.kind == Item::Notice) return end();
    }
    pump();
  }

  void armWriteDeadline() {
    writeTimer_.expires_after(options_.writeWait);
    writeTimer_.async_wait([self = shared_from_this(), seq = writeSeq_](beast::error_code ec) {
      if (ec || seq != self->writeSeq_ || !self->writing_ || self->ended_) return;
      self->writeTimedOut_ = true;
      self->closeSocket();
    });
  }

  void armPing() {
    pingTimer_.expires_after(options_.pingPeriod);
    pingTimer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || self->ended_ || self->queueClosed_) return;
      self->outbox_.push_back(Item{Item::Ping, nullptr});
      self->pump();
      self->armPing();
    });
  }

  // ---- reader ----

  void armPongDeadline() {
    if (ended_ || pongMissed_) return;
    pongTimer_.expires_after(options_.pongWait);
    pongTimer_.async_wait([self = shared_from_this(), seq = ++pongSeq_](beast::error_code ec) {
      if (ec || seq != self->pongSeq_ || self->ended_) return;
      self->onPongMissed();
    });
  }

  // The reader's end without a failed read: the client leaves the hub, which closes its queue, and the
  // writer says goodbye with a close message before the connection goes. The read still pending picks
  // up the peer's answer to it.
  void onPongMissed() {
    pongMissed_ = true;
    const std::string why = "read deadline passed without a pong";
    std::printf("%s\n", why.c_str());
    report("websocket read: " + why);
    finish();
  }

  void read() {
    ws_.async_read(readBuffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (!ec) {
      std::string text = beast::buffers_to_string(readBuffer_.data());
      readBuffer_.consume(readBuffer_.size());
      // What a front end sends matters to nobody; only a message that is not of the agreed form is news.
      // Past the pong deadline reading goes on only for the answer to the close message.
      if (auto message = platform::json::Decode<DataStructures::WebSocketMessage>(text); !message && !pongMissed_) {
        std::printf("%s\n", message.error().Message().c_str());
        report("websocket message: " + message.error().Message());
      }
      return read();
    }
    // Ended at the pong deadline already; the writer ends the connection.
    if (pongMissed_) return;
    if (ended_ && !writeTimedOut_ && (ec == net::error::operation_aborted || writeFoundPeerGone_)) {
      // Cut by our own side (writer ended, shutdown): reported where it was decided. A write that found
      // the peer gone may have taken the socket's error, so that this read met a bare end of stream.
      return finish();
    }
    const std::string why = ec.message();
    std::printf("%s\n", why.c_str());
    // Once the peer's close message is read the connection ends normally, however its socket ends: a peer
    // that closes its socket right after it leaves the answering close unwritable (broken pipe, reset) or
    // the socket no longer connected. A reset is a peer that left too, and while the service stops the
    // end is the one it asked for.
    const bool normalEnd = peerClosed_ || goingAway_ || ec == websocket::error::closed ||
                           ec == net::error::connection_reset || (ec == net::error::eof && resetByPeer());
    if (!normalEnd) report("websocket read: " + why);
    finish();
  }

  // The reader's end. Past the pong deadline the connection stays for the writer's close message.
  void finish() {
    std::printf("Connection closing\n");
    hub_->unregisterClient(shared_from_this());
    if (!pongMissed_) end();
  }

  // ---- both ----

  // The peer's reset goes to whichever of the reader and the writer meets it first; the other finds a
  // bare end of stream, on a connection that the reset has closed already (a peer that only ended its
  // stream leaves it half open).
  bool resetByPeer() {
    tcp_info info{};
    socklen_t size = sizeof info;
    return ::getsockopt(beast::get_lowest_layer(ws_).socket().native_handle(), IPPROTO_TCP, TCP_INFO, &info,
                        &size) == 0 &&
           info.tcpi_state == TCP_CLOSE;
  }

  void closeSocket() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(net::socket_base::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  void end() {
    if (ended_) return;
    ended_ = true;
    pingTimer_.cancel();
    pongTimer_.cancel();
    writeTimer_.cancel();
    closeSocket();
    leaveDeparture();
  }

  const std::shared_ptr<Hub> hub_;
  const HubOptions options_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::http::request<beast::http::string_body> request_;
  beast::flat_buffer readBuffer_;
  net::steady_timer pingTimer_;
  net::steady_timer pongTimer_;
  net::steady_timer writeTimer_;
  std::deque<Item> outbox_;
  std::shared_ptr<Hub::Departure> departure_;  // set while the stop waits for this connection
  std::atomic<std::size_t> pending_{0};  // notices offered and not yet written
  std::uint64_t writeSeq_ = 0;
  std::uint64_t pongSeq_ = 0;
  bool writing_ = false;
  bool queueClosed_ = false;
  bool ended_ = false;
  bool pongMissed_ = false;
  bool writeTimedOut_ = false;
  bool peerClosed_ = false;  // the peer's close message was read
  bool writeFoundPeerGone_ = false;
  bool goingAway_ = false;   // told to go away by the stop
};

// ---- hub ----

struct Hub::Loop {
  net::strand<net::any_io_executor> strand;
  std::unordered_set<std::shared_ptr<Client>> clients;  // only on strand
  bool stopping = false;                                 // only on strand
};

Hub::Hub(net::io_context& ioc, HubOptions options)
    : options_(options),
      loop_(std::make_unique<Loop>(Loop{net::make_strand(net::any_io_executor(ioc.get_executor())), {}})),
      departure_(std::make_shared<Departure>()) {}

Hub::~Hub() = default;

void Hub::BroadcastMessage(std::string type, std::string id) {
  auto encoded = platform::json::Encode(DataStructures::MessageFrontEnd{std::move(type), std::move(id)});
  if (!encoded) return report("notice: " + encoded.error().Message());
  auto text = std::make_shared<const std::string>(std::move(*encoded));
  net::post(loop_->strand, [self = shared_from_this(), text] {
    for (auto it = self->loop_->clients.begin(); it != self->loop_->clients.end();) {
      if ((*it)->Offer(text)) {
        ++it;
        continue;
      }
      auto dropped = *it;
      it = self->loop_->clients.erase(it);
      dropped->CloseQueue(true);
    }
  });
}

void Hub::registerClient(std::shared_ptr<Client> client) {
  net::post(loop_->strand, [self = shared_from_this(), client = std::move(client)] {
    if (!self->loop_->stopping) {
      self->loop_->clients.insert(client);
      return;
    }
    self->departure_->Add(client);
    client->GoAway(self->departure_);
  });
}

void Hub::unregisterClient(std::shared_ptr<Client> client) {
  net::post(loop_->strand, [self = shared_from_this(), client = std::move(client)] {
    if (self->loop_->clients.erase(client) > 0) client->CloseQueue(false);
  });
}

std::size_t Hub::ClientCount() {
  std::promise<std::size_t> count;
  auto answer = count.get_future();
  net::post(loop_->strand, [self = shared_from_this(), &count] { count.set_value(self->loop_->clients.size()); });
  return answer.get();
}

void Hub::GoAway() {
  net::post(loop_->strand, [self = shared_from_this()] {
    Loop& loop = *self->loop_;
    if (loop.stopping) return;
    loop.stopping = true;
    for (const auto& client : loop.clients) {
      self->departure_->Add(client);
      client->GoAway(self->departure_);
    }
    loop.clients.clear();
    std::lock_guard lock(self->departure_->mu);
    self->departure_->told = true;
    self->departure_->gone.notify_all();
  });
}

void Hub::AwaitGone(std::chrono::steady_clock::time_point deadline) {
  Departure& departure = *departure_;
  std::vector<std::weak_ptr<Client>> clients;
  {
    std::unique_lock lock(departure.mu);
    departure.gone.wait_until(lock, deadline, [&] { return departure.told && departure.open == 0; });
    clients = departure.clients;
  }
  // A client that ended already ignores the cut.
  for (const auto& weak : clients) {
    if (auto client = weak.lock()) client->Cut();
  }
}

void Hub::ForgetClients() {
  for (const auto& client : loop_->clients) client->Forget();
  loop_->clients.clear();
}

std::optional<HandshakeRefusal> CheckHandshake(const beast::http::request<beast::http::string_body>& request) {
  namespace http = beast::http;
  if (!websocket::is_upgrade(request)) {
    return HandshakeRefusal{400, "websocket: the request is not a WebSocket handshake"};
  }
  const auto key = request.find(http::field::sec_websocket_key);
  if (key == request.end()) return HandshakeRefusal{400, "websocket: the handshake has no Sec-WebSocket-Key"};
  if (auto nonce = platform::Base64Decode(key->value()); !nonce || nonce->size() != 16) {
    return HandshakeRefusal{400, "websocket: Sec-WebSocket-Key is not 16 bytes in base64"};
  }
  const auto version = request.find(http::field::sec_websocket_version);
  if (version == request.end()) return HandshakeRefusal{400, "websocket: the handshake has no Sec-WebSocket-Version"};
  if (version->value() != kVersion) {
    return HandshakeRefusal{426, "websocket: Sec-WebSocket-Version is not " + std::string(kVersion)};
  }
  return std::nullopt;
}

void ServeWs(const std::shared_ptr<Hub>& hub, beast::tcp_stream stream,
             beast::http::request<beast::http::string_body> request) {
  auto client = std::make_shared<Client>(hub, std::move(stream));
  client->Accept(std::move(request));
}

}  // namespace WebSocket
