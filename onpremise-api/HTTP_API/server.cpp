#include "onpremise-api/HTTP_API/server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/url/parse.hpp>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <exception>
#include <optional>
#include <stdexcept>

#include "libs/platform/sentry/capture.h"
#include "onpremise-api/HTTP_API/access_log.h"
#include "onpremise-api/HTTP_API/hijacked_stream.h"
#include "onpremise-api/foundation/Allocator/allocator.h"

namespace HTTP_API {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

namespace {

std::string clientAddress(const tcp::socket& socket) {
  boost::system::error_code ec;
  auto endpoint = socket.remote_endpoint(ec);
  if (ec) return {};
  auto address = endpoint.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).to_string();
  }
  return address.to_string();
}

}  // namespace

platform::Result<tcp::endpoint> ParseListenAddress(std::string_view address) {
  auto fail = [&](std::string_view why) {
    return platform::Fail("listen tcp " + std::string(address) + ": " + std::string(why));
  };
  if (address.empty()) return tcp::endpoint(net::ip::address_v6::any(), 80);
  const auto colon = address.rfind(':');
  if (colon == std::string_view::npos) return fail("missing port in address");
  std::string_view host = address.substr(0, colon);
  std::string_view portText = address.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

  unsigned port = 0;
  if (!portText.empty()) {
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (ec != std::errc() || end != portText.data() + portText.size() || port > 65535) return fail("invalid port");
  }
  if (host.empty()) return tcp::endpoint(net::ip::address_v6::any(), static_cast<std::uint16_t>(port));

  boost::system::error_code ec;
  auto ip = net::ip::make_address(host, ec);
  if (!ec) return tcp::endpoint(ip, static_cast<std::uint16_t>(port));
  net::io_context resolving;
  tcp::resolver resolver(resolving);
  auto found = resolver.resolve(host, "", ec);
  if (ec || found.empty()) return fail("lookup " + std::string(host) + ": " + (ec ? ec.message() : "no address"));
  return tcp::endpoint(found.begin()->endpoint().address(), static_cast<std::uint16_t>(port));
}

// ---- one connection ----

namespace {

// The connection's socket as Beast's synchronous stream, in non-blocking mode: a read or write that can't
// go on waits for the socket in poll(2), at most until the deadline, and then fails with a time-out.
class DeadlineStream {
 public:
  explicit DeadlineStream(tcp::socket& socket) : socket_(socket) {}

  void ExpiresAt(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }
  void ExpiresAfter(std::chrono::steady_clock::duration timeout) {
    ExpiresAt(std::chrono::steady_clock::now() + timeout);
  }

  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers, beast::error_code& ec) {
    return whenReady(POLLIN, ec, [&] { return socket_.read_some(buffers, ec); });
  }

  template <class ConstBuffers>
  std::size_t write_some(const ConstBuffers& buffers, beast::error_code& ec) {
    return whenReady(POLLOUT, ec, [&] { return socket_.write_some(buffers, ec); });
  }

  // The forms without an error code that Beast's stream concepts ask for.
  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers) {
    return orThrow([&](beast::error_code& ec) { return read_some(buffers, ec); });
  }
  template <class ConstBuffers>
  std::size_t write_some(const ConstBuffers& buffers) {
    return orThrow([&](beast::error_code& ec) { return write_some(buffers, ec); });
  }

 private:
  // Tries `transfer` and, each time the socket is not ready for it, waits for `events` and tries again.
  template <class Transfer>
  std::size_t whenReady(short events, beast::error_code& ec, Transfer transfer) {
    for (;;) {
      const std::size_t n = transfer();
      if (ec != net::error::would_block) return n;
      if (!wait(events, ec)) return 0;
    }
  }

  bool wait(short events, beast::error_code& ec) {
    pollfd ready{socket_.native_handle(), events, 0};
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        ec = beast::error::timeout;
        return false;
      }
      const int n = ::poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX)));
      if (n > 0) {
        ec.clear();
        return true;
      }
      if (n < 0 && errno != EINTR) {
        ec.assign(errno, boost::system::system_category());
        return false;
      }
    }
  }

  template <class Op>
  static std::size_t orThrow(Op op) {
    beast::error_code ec;
    const std::size_t n = op(ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

  tcp::socket& socket_;
  std::chrono::steady_clock::time_point deadline_;
};

constexpr std::size_t kReadChunk = 64 * 1024;
// A read buffer that grew beyond this for one request is given back before the connection waits for
// the next, so that idle connections stay small.
constexpr std::size_t kKeptBuffer = 16 * 1024;
// An answer this large was made from many records (a day of bills, a catalogue), all freed by the time
// it is written; glibc keeps the pages they leave among live blocks unless it is asked to give them back.
constexpr std::size_t kLargeAnswer = 1024 * 1024;
// How long the rest of a refused request is read and dropped before the connection closes: closing
// with unread data would reset the connection and could cost the client the answer, so a client gets
// this long to read it before a reset ends what it is still sending.
constexpr auto kLingerTime = std::chrono::seconds(1);
// How often the deadlines of connections waiting on the I/O threads are checked.
constexpr auto kSweepInterval = std::chrono::milliseconds(250);

using RequestParser = http::request_parser<http::string_body>;

// The interim answer to a client that waits for leave before it sends its body.
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// An HTTP/1.0 client knows no interim answers, so its expectation is ignored.
bool expectsContinue(const http::request_header<>& head) {
  return head.version() >= 11 && beast::iequals(head[http::field::expect], "100-continue");
}

// Hands the buffered bytes to the parser. Beast's field table throws on a header field it can't hold
// (over 64 KiB) instead of failing; that is refused like any head over the limit.
beast::error_code feed(RequestParser& parser, beast::flat_buffer& buffer) {
  beast::error_code ec;
  try {
    buffer.consume(parser.put(buffer.data(), ec));
  } catch (const std::length_error&) {
    ec = http::error::header_limit;
  } catch (const std::exception&) {
    ec = http::error::bad_value;
  }
  if (ec == http::error::need_more) ec.clear();
  return ec;
}

// A Host value is a host with an optional port, as in an authority without user information; empty is
// allowed (a target without authority).
bool validHost(std::string_view value) {
  auto authority = boost::urls::parse_authority(value);
  return authority && !authority->has_userinfo();
}

// A head that parsed but is not taken. The one transfer coding understood is "chunked", named once, from
// an HTTP/1.1 client: under any other the parser would read the body as no body at all, and it would then
// be taken for the next request on the connection (a hidden request). The parser itself refuses chunked
// beside a Content-Length. Host: at most one field, with a valid value, and an HTTP/1.1 request must
// have it.
beast::error_code checkHead(const http::request_header<>& head) {
  const auto [coding, codingsEnd] = head.equal_range(http::field::transfer_encoding);
  if (coding != codingsEnd &&
      (std::next(coding) != codingsEnd || !beast::iequals(coding->value(), "chunked") || head.version() < 11)) {
    return http::error::bad_transfer_encoding;
  }
  const auto [host, hostsEnd] = head.equal_range(http::field::host);
  if (host == hostsEnd) return head.version() >= 11 ? http::error::bad_value : beast::error_code();
  if (std::next(host) != hostsEnd || !validHost(host->value())) return http::error::bad_value;
  return {};
}

// The status a request that could not be read is refused with; 0 when nothing is answered (the client
// left or went silent, the socket failed).
unsigned refusalStatus(const beast::error_code& ec) {
  if (ec == http::error::header_limit) return 431;
  if (ec == http::error::body_limit || ec == http::error::buffer_overflow) return 413;
  if (ec == http::error::end_of_stream || ec == http::error::partial_message) return 0;
  return ec.category() == http::make_error_code(http::error::bad_target).category() ? 400 : 0;
}

}  // namespace

// One connection. Its parts run one after the other, never at once: the wait for a request's head on
// the I/O threads (the connection's strand), serving the request on a worker thread, then either the
// next wait or the end. Refusals and the lingering close run on the strand too. The stop and the time-
// outs reach a connection from other threads only through shutdown(2) of its socket, under `mu_`.
class Server::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Server& server, tcp::socket socket)
      : server_(server),
        registry_(server.registry_),
        clientIP_(clientAddress(socket)),
        socket_(std::move(socket)),
        stream_(socket_),
        buffer_(server.options_.headerLimit) {
    // Small answers and notices go out at once rather than wait for the peer's delayed acknowledgement.
    beast::error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
    socket_.non_blocking(true, ignored);
    std::lock_guard lock(registry_->mu);
    registry_->sessions.insert(this);
  }

  // Whatever ended the connection, it leaves the registry here, before any of its parts is destroyed.
  ~Session() {
    std::lock_guard lock(registry_->mu);
    registry_->sessions.erase(this);
  }

  // Waits for the next request's head without a thread of its own; called after accept and after each
  // answer on a kept-alive connection.
  void ReadHead() {
    bool stop = false;
    {
      std::lock_guard lock(mu_);
      if (closed_) return;
      stop = server_.stopping_;
      waiting_ = !stop;
    }
    if (stop) return close();
    parser_.emplace();
    parser_->header_limit(server_.options_.headerLimit);
    // No body limit yet: the route decides whether the body is read at all (serve).
    parser_->body_limit(boost::none);
    readStarted_ = std::chrono::steady_clock::now();
    arm(server_.options_.readTimeout);
    headStep();
  }

  // At shutdown: a connection that waits for a request is closed; one in the middle of a request ends
  // after answering it.
  void CloseIfWaiting() {
    std::lock_guard lock(mu_);
    if (waiting_ && !closed_) ::shutdown(socket_.native_handle(), SHUT_RD);
  }

  // Ends the connection whatever it is doing; its pending read or write fails and the connection closes.
  void Cut() {
    std::lock_guard lock(mu_);
    if (!closed_) ::shutdown(socket_.native_handle(), SHUT_RDWR);
  }

 private:
  // Parses what has arrived and reads more until the head is complete.
  void headStep() {
    if (buffer_.size() > 0) {
      if (auto ec = feed(*parser_, buffer_)) return refuseOrClose(ec);
      if (parser_->is_header_done()) {
        if (auto ec = checkHead(parser_->get())) return refuseOrClose(ec);
        return headDone();
      }
    }
    const std::size_t size = beast::read_size(buffer_, kReadChunk);
    if (size == 0) return refuseOrClose(http::error::buffer_overflow);
    socket_.async_read_some(buffer_.prepare(size),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->buffer_.commit(n);
                              if (ec) return self->close();
                              self->headStep();
                            });
  }

  // The head is complete: the request goes to a worker thread.
  void headDone() {
    disarm();
    {
      std::lock_guard lock(mu_);
      waiting_ = false;
    }
    server_.begin();
    server_.pool_.Submit([self = shared_from_this()] { self->serve(); });
  }

  // On a worker thread: the route decides about the body, the chain runs, the answer is written.
  void serve() {
    // The money calls the request makes stay out until its answer is written (or it is handed over), so
    // that a stop waiting for them waits for the answer too.
    const auto work = std::make_shared<platform::MoneyWork>();
    struct Ending {
      Server& server;
      platform::MoneyWork& work;
      ~Ending() {
        work.End();
        server.end();
      }
    } ending{server_, *work};

    RequestParser& parser = *parser_;
    bool unread = !parser.is_done();  // a body was announced and has not been read
    Request request(unread ? BeastRequest(parser.get().base()) : parser.release(), clientIP_,
                    platform::WithMoneyWork(server_.base_, work));
    if (unread) {
      const auto match = server_.router_.Find(request.Method(), request.Path(), request.Target());
      if (match.outcome == Router::Outcome::Found) {
        if (auto ec = readBody(parser)) return refuseOrClose(ec);
        request.request_.body() = std::move(parser.get().body());
        unread = false;
      } else if (match.outcome == Router::Outcome::NotFound) {
        unread = !dropBody(parser);
      }
    }

    stream_.ExpiresAfter(server_.options_.writeTimeout);
    server_.handle(request);
    if (request.hijacker_) return handOver(request);
    BeastResponse& response = request.response_;
    response.keep_alive(!request.closeAfter_ && request.request_.keep_alive() && !server_.stopping_ && !unread);
    response.prepare_payload();
    beast::error_code ec;
    http::write(stream_, response, ec);
    // After the write, so that the client does not wait for it.
    if (response.body().size() >= kLargeAnswer) Allocator::ReturnFreeMemory();
    if (ec) return close();
    if (!response.keep_alive()) return unread ? linger() : close();
    if (buffer_.size() == 0 && buffer_.capacity() > kKeptBuffer) buffer_.shrink_to_fit();
    ReadHead();
  }

  // The body of a request to a path no route has: a 404 is no fault of the framing, so a body that can be
  // read within the limits is read and dropped and the connection goes on. One whose length is over the
  // limit is not read at all, nor one whose client waits for "100 Continue" (it may never send the body);
  // false then, or when the body could not be read whole, and the connection ends after the 404.
  bool dropBody(RequestParser& parser) {
    if (expectsContinue(parser.get())) return false;
    return !readBody(parser);
  }

  // Reads the body with blocking calls, within the request's read time-out.
  beast::error_code readBody(RequestParser& parser) {
    const std::uint64_t limit = server_.options_.bodyLimit;
    if (auto length = parser.content_length(); length && *length > limit) return http::error::body_limit;
    parser.body_limit(limit);
    parser.eager(true);
    stream_.ExpiresAt(readStarted_ + server_.options_.readTimeout);
    if (expectsContinue(parser.get())) {
      beast::error_code ec;
      net::write(stream_, net::buffer(kContinue), ec);
      if (ec) return ec;
    }
    for (;;) {
      if (buffer_.size() > 0) {
        if (auto ec = feed(parser, buffer_)) return ec;
        if (parser.is_done()) return {};
      }
      const std::size_t size = beast::read_size(buffer_, kReadChunk);
      if (size == 0) return http::error::buffer_overflow;
      beast::error_code ec;
      buffer_.commit(stream_.read_some(buffer_.prepare(size), ec));
      if (ec == net::error::eof) return http::error::partial_message;
      if (ec) return ec;
    }
  }

  // The WebSocket upgrade: the socket goes to the hijacker on the connection's strand, nothing is answered.
  void handOver(Request& request) {
    std::unique_lock lock(mu_);
    closed_ = true;
    beast::error_code ignored;
    socket_.non_blocking(false, ignored);
    beast::tcp_stream stream(std::move(socket_));
    lock.unlock();
    auto executor = stream.get_executor();
    net::post(executor, [hijacker = std::move(request.hijacker_), connection = HijackedStream{std::move(stream)},
                         raw = std::move(request.request_)]() mutable {
      hijacker(std::move(connection), std::move(raw));
    });
  }

  // A request that can't be read: refused with its status when it has one, and the connection ends.
  void refuseOrClose(const beast::error_code& ec) {
    // A head over the limit whose request line has not ended is a request target too long.
    const unsigned status = ec == http::error::header_limit && !requestLineEnded() ? 414 : refusalStatus(ec);
    if (status == 0) return close();
    refusal_ = BeastResponse(static_cast<http::status>(status), 11);
    refusal_.set(http::field::content_type, kPlainTextContentType);
    refusal_.body() = std::to_string(status) + " " + std::string(http::obsolete_reason(refusal_.result()));
    refusal_.keep_alive(false);
    refusal_.prepare_payload();
    arm(server_.options_.writeTimeout);
    const auto refused = std::chrono::steady_clock::now();
    http::async_write(socket_, refusal_, [self = shared_from_this(), refused](beast::error_code ec, std::size_t) {
      // No route ran, so no access line was written for the request: the refusal writes its own, once its
      // answer is out or has failed.
      const auto& head = self->parser_->get();
      LogAccess(self->refusal_.result_int(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - refused),
                self->clientIP_, head.method_string(), head.target());
      if (ec) return self->close();
      self->linger();
    });
  }

  // The parser takes the request line as soon as it has come whole, or else, once it has waited for more,
  // only with the whole head; until then it is still in the buffer.
  bool requestLineEnded() const {
    if (!parser_->get().target().empty()) return true;
    const std::string_view held(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    return held.find('\n') != std::string_view::npos;
  }

  // The answer is out and the client may still be sending: no more is sent, what arrives is dropped until
  // the client ends too or kLingerTime has passed, then the connection closes.
  void linger() {
    {
      std::lock_guard lock(mu_);
      if (closed_) return;
      ::shutdown(socket_.native_handle(), SHUT_WR);
    }
    arm(kLingerTime);
    drain();
  }

  // Reads in whole chunks: sized by the buffer's capacity alone, a read would take only what the head
  // needed (512 bytes) and a fast client would outrun the drain.
  void drain() {
    buffer_.clear();
    socket_.async_read_some(buffer_.prepare(std::min(kReadChunk, buffer_.max_size())),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->close();
                              if (self->late(std::chrono::steady_clock::now())) return self->close(Closing::reset);
                              self->drain();
                            });
  }

  // The deadline of what runs on the I/O threads (the head, a refusal, the lingering close); the server's
  // sweep shuts the socket down once it has passed (Expire), and the pending read or write fails.
  void arm(std::chrono::steady_clock::duration timeout) {
    deadline_.store((std::chrono::steady_clock::now() + timeout).time_since_epoch().count());
  }
  void disarm() { deadline_.store(0); }
  bool late(std::chrono::steady_clock::time_point now) const {
    const auto deadline = deadline_.load();
    return deadline != 0 && deadline <= now.time_since_epoch().count();
  }

 public:
  // Called by the sweep on every session.
  void ExpireIfLate(std::chrono::steady_clock::time_point now) {
    if (!late(now)) return;
    std::lock_guard lock(mu_);
    if (late(now) && !closed_) ::shutdown(socket_.native_handle(), SHUT_RDWR);
  }

 private:
  // A reset ends a lingering connection whose client is still sending. An orderly close would not
  // reach it: once the sweep's shutdown has stopped the receiving side, the kernel no longer opens the
  // window for what the drain reads, the closed socket waits out its FIN-WAIT-2 time with the window
  // shut, and the client stays blocked in its write for a minute or more. Its answer went out a second
  // before and is already in its receive buffer.
  enum class Closing { orderly, reset };

  void close(Closing how = Closing::orderly) {
    disarm();
    std::lock_guard lock(mu_);
    if (closed_) return;
    closed_ = true;
    waiting_ = false;
    beast::error_code ignored;
    if (how == Closing::reset) {
      socket_.set_option(net::socket_base::linger(true, 0), ignored);
    } else {
      socket_.shutdown(tcp::socket::shutdown_send, ignored);
    }
    socket_.close(ignored);
  }

  Server& server_;
  const std::shared_ptr<Registry> registry_;
  const std::string clientIP_;
  tcp::socket socket_;
  DeadlineStream stream_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::chrono::steady_clock::time_point readStarted_;
  BeastResponse refusal_;

  // Guards the socket's descriptor against the stop and the time-outs, which come from other threads.
  std::mutex mu_;
  bool waiting_ = false;  // for a request's head
  bool closed_ = false;
  // steady_clock ticks; 0: none (while a worker thread serves the request, its stream has the deadline).
  std::atomic<std::chrono::steady_clock::rep> deadline_{0};
};

// ---- the server ----

namespace {

// The addresses a listening socket takes connections on, with its port: "127.0.0.1:40123", "[::1]:8000";
// every interface of an IPv6 socket that takes IPv4 too: "0.0.0.0:8000 and [::]:8000".
std::string boundAddresses(tcp::acceptor& acceptor, const tcp::endpoint& bound) {
  const std::string port = std::to_string(bound.port());
  const auto address = bound.address();
  if (address.is_v4()) return address.to_string() + ":" + port;
  const std::string v6 = "[" + address.to_string() + "]:" + port;
  if (!address.is_unspecified()) return v6;
  net::ip::v6_only v6Only;
  beast::error_code ec;
  acceptor.get_option(v6Only, ec);
  return ec || v6Only.value() ? v6 : "0.0.0.0:" + port + " and " + v6;
}

}  // namespace

Server::Server(net::io_context& ioc, const Router& router, WorkerPool& pool, platform::Context base,
               ServerOptions options)
    : ioc_(ioc),
      router_(router),
      pool_(pool),
      base_(std::move(base)),
      options_(options),
      acceptor_(net::make_strand(ioc)),
      sweeper_(acceptor_.get_executor()) {}

Server::~Server() = default;

platform::Result<void> Server::Listen(std::string_view address) {
  auto endpoint = ParseListenAddress(address);
  if (!endpoint) return platform::Fail(endpoint.error());
  auto fail = [&](std::string_view step, const beast::error_code& ec) {
    beast::error_code ignored;
    acceptor_.close(ignored);
    return platform::Fail("listen tcp " + std::string(address) + ": " + std::string(step) + ": " + ec.message());
  };
  beast::error_code ec;
  acceptor_.open(endpoint->protocol(), ec);
  if (ec && endpoint->address().is_v6() && endpoint->address().is_unspecified()) {
    // No IPv6 on this machine: every IPv4 interface instead.
    endpoint->address(net::ip::address_v4::any());
    ec.clear();
    acceptor_.open(endpoint->protocol(), ec);
  }
  if (ec) return fail("socket", ec);
  if (endpoint->address().is_v6()) acceptor_.set_option(net::ip::v6_only(false), ec);
  acceptor_.set_option(net::socket_base::reuse_address(true), ec);
  acceptor_.bind(*endpoint, ec);
  if (ec) return fail("bind", ec);
  acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return fail("listen", ec);
  const tcp::endpoint bound = acceptor_.local_endpoint();
  port_ = bound.port();
  listeningOn_ = boundAddresses(acceptor_, bound);
  return {};
}

void Server::Serve() {
  net::dispatch(acceptor_.get_executor(), [this] {
    accept();
    sweep();
  });
}

// The time-outs of connections waiting on the I/O threads, checked a few times a second rather than with a
// timer each: arming and cancelling a timer for every request would cost more than the request.
void Server::sweep() {
  sweeper_.expires_after(kSweepInterval);
  sweeper_.async_wait([this](beast::error_code ec) {
    if (ec) return;
    const auto now = std::chrono::steady_clock::now();
    forEachSession([&](Session& session) { session.ExpireIfLate(now); });
    sweep();
  });
}

void Server::accept() {
  acceptor_.async_accept(net::make_strand(ioc_), [this](beast::error_code ec, tcp::socket socket) {
    if (!acceptor_.is_open() || ec == net::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors or a connection that died in the queue: try again a little later.
      auto timer = std::make_shared<net::steady_timer>(acceptor_.get_executor(), std::chrono::milliseconds(50));
      timer->async_wait([this, timer](beast::error_code) {
        if (acceptor_.is_open()) accept();
      });
      return;
    }
    std::make_shared<Session>(*this, std::move(socket))->ReadHead();
    accept();
  });
}

void Server::handle(Request& request) const {
  // The engine's fault catch answers faults of the chain; this only guards the engine's own handlers.
  try {
    router_.Serve(request);
  } catch (const std::exception& e) {
    platform::sentry::CaptureException(platform::Error::New(std::string("request fault: ") + e.what()));
    if (!request.Written()) request.AbortWithError(500, e.what());
  } catch (...) {
    platform::sentry::CaptureException(platform::Error::New("request fault"));
    if (!request.Written()) request.AbortWithError(500, "internal server error");
  }
}

// A session can't be destroyed while the registry's lock is held: its destructor leaves the registry
// first.
template <class Act>
void Server::forEachSession(Act act) {
  std::lock_guard lock(registry_->mu);
  for (Session* session : registry_->sessions) act(*session);
}

void Server::begin() { ++active_; }

void Server::end() {
  // Only a stop waits for the count to reach 0 (Shutdown sets stopping_ before it looks at the count).
  if (--active_ == 0 && stopping_) {
    std::lock_guard lock(mu_);
    idle_.notify_all();
  }
}

std::size_t Server::Active() { return active_; }

void Server::CutConnections() {
  forEachSession([](Session& session) { session.Cut(); });
}

bool Server::AwaitIdle(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mu_);
  return idle_.wait_until(lock, deadline, [&] { return active_ == 0; });
}

platform::Result<void> Server::Shutdown(std::chrono::milliseconds timeout) {
  stopping_ = true;
  net::post(acceptor_.get_executor(), [this] {
    beast::error_code ignored;
    acceptor_.close(ignored);
  });
  forEachSession([](Session& session) { session.CloseIfWaiting(); });
  std::unique_lock lock(mu_);
  if (!idle_.wait_for(lock, timeout, [&] { return active_ == 0; })) {
    return platform::Fail("server shutdown: " + std::to_string(active_.load()) + " requests still in progress after " +
                          std::to_string(timeout.count()) + " ms");
  }
  return {};
}

}  // namespace HTTP_API
