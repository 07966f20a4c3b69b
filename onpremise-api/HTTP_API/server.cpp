#include "onpremise-api/HTTP_API/server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>

#include "libs/platform/sentry/capture.h"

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

  void ExpiresAfter(std::chrono::steady_clock::duration timeout) {
    deadline_ = std::chrono::steady_clock::now() + timeout;
  }

  // Waits until the socket has something to read (data, the peer's end, an error).
  bool WaitReadable(beast::error_code& ec) { return wait(POLLIN, ec); }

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

}  // namespace

// Served on a worker thread of its own from the first request to the end of the connection: the request
// is read, handled and answered on that thread, without a hand-off between threads.
class Server::Session {
 public:
  Session(Server& server, tcp::socket socket)
      : server_(server), clientIP_(clientAddress(socket)), socket_(std::move(socket)), stream_(socket_) {
    // Small answers and notices go out at once rather than wait for the peer's delayed acknowledgement.
    beast::error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
    socket_.non_blocking(true, ignored);
  }

  void Run() {
    while (serveOne()) {
    }
    close();
  }

  // At shutdown: a connection that waits for its next request is closed; one in the middle of a request
  // ends after answering it.
  void CloseIfWaiting() {
    std::lock_guard lock(mu_);
    if (waiting_ && !closed_) ::shutdown(socket_.native_handle(), SHUT_RD);
  }

  // Ends the connection whatever it is doing; its thread then fails its read or write and returns.
  void Cut() {
    std::lock_guard lock(mu_);
    if (!closed_) ::shutdown(socket_.native_handle(), SHUT_RDWR);
  }

 private:
  // One request and its answer; false when the connection ends or was handed over.
  bool serveOne() {
    stream_.ExpiresAfter(server_.options_.readTimeout);
    if (!awaitRequest()) return false;
    http::request_parser<http::string_body> parser;
    parser.header_limit(server_.options_.headerLimit);
    parser.body_limit(server_.options_.bodyLimit);
    beast::error_code ec;
    http::read(stream_, buffer_, parser, ec);
    if (ec) {
      if (ec.category() == beast::http::make_error_code(http::error::bad_target).category() &&
          ec != http::error::end_of_stream && ec != http::error::partial_message) {
        refuse(ec == http::error::body_limit ? 413 : ec == http::error::header_limit ? 431 : 400);
      }
      return false;
    }

    stream_.ExpiresAfter(server_.options_.writeTimeout);
    server_.begin();
    Request request(parser.release(), clientIP_, server_.base_);
    server_.handle(request);
    if (request.hijacker_) {
      handOver(request);
      return false;
    }
    BeastResponse& response = request.response_;
    response.keep_alive(request.request_.keep_alive() && !server_.stopping_);
    response.prepare_payload();
    http::write(stream_, response, ec);
    server_.end();
    return !ec && response.keep_alive();
  }

  // Waits for the first byte of the next request, unless it is buffered already; a connection that waits
  // here when the server stops is closed (CloseIfWaiting).
  bool awaitRequest() {
    {
      std::lock_guard lock(mu_);
      if (server_.stopping_) return false;
      waiting_ = true;
    }
    beast::error_code ec;
    const bool ready = buffer_.size() > 0 || stream_.WaitReadable(ec);
    std::lock_guard lock(mu_);
    waiting_ = false;
    return ready;
  }

  // The WebSocket upgrade: the socket goes to the hijacker on the connection's strand, nothing is answered.
  void handOver(Request& request) {
    server_.end();
    server_.forget(this);
    std::unique_lock lock(mu_);
    closed_ = true;
    beast::error_code ignored;
    socket_.non_blocking(false, ignored);
    beast::tcp_stream stream(std::move(socket_));
    lock.unlock();
    auto executor = stream.get_executor();
    net::post(executor, [hijacker = std::move(request.hijacker_), stream = std::move(stream),
                         raw = std::move(request.request_)]() mutable {
      hijacker(std::move(stream), std::move(raw));
    });
  }

  // A request that does not parse: the answer names the status, and the connection ends.
  void refuse(unsigned status) {
    BeastResponse response(static_cast<http::status>(status), 11);
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = std::to_string(status) + " " + std::string(http::obsolete_reason(response.result()));
    response.keep_alive(false);
    response.prepare_payload();
    stream_.ExpiresAfter(server_.options_.writeTimeout);
    beast::error_code ignored;
    http::write(stream_, response, ignored);
  }

  void close() {
    {
      std::lock_guard lock(mu_);
      if (closed_) return;
      closed_ = true;
      beast::error_code ignored;
      socket_.shutdown(tcp::socket::shutdown_send, ignored);
      socket_.close(ignored);
    }
    server_.forget(this);
  }

  Server& server_;
  const std::string clientIP_;
  tcp::socket socket_;
  DeadlineStream stream_;
  beast::flat_buffer buffer_;

  // Guards the socket's descriptor against the stop, which comes from another thread.
  std::mutex mu_;
  bool waiting_ = false;
  bool closed_ = false;
};

// ---- the server ----

Server::Server(net::io_context& ioc, const Router& router, WorkerPool& pool, platform::Context base,
               ServerOptions options)
    : ioc_(ioc),
      router_(router),
      pool_(pool),
      base_(std::move(base)),
      options_(options),
      acceptor_(net::make_strand(ioc)) {}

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
  port_ = acceptor_.local_endpoint().port();
  return {};
}

void Server::Serve() {
  net::dispatch(acceptor_.get_executor(), [this] { accept(); });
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
    auto session = std::make_shared<Session>(*this, std::move(socket));
    track(session);
    pool_.Submit([session] { session->Run(); });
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

void Server::track(const std::shared_ptr<Session>& session) {
  std::lock_guard lock(mu_);
  sessions_.emplace(session.get(), session);
}

void Server::forget(Session* session) {
  std::lock_guard lock(mu_);
  sessions_.erase(session);
}

void Server::begin() {
  std::lock_guard lock(mu_);
  ++active_;
}

void Server::end() {
  std::lock_guard lock(mu_);
  --active_;
  if (active_ == 0) idle_.notify_all();
}

std::size_t Server::Active() {
  std::lock_guard lock(mu_);
  return active_;
}

void Server::CutConnections() {
  std::lock_guard lock(mu_);
  for (auto& [key, weak] : sessions_) {
    if (auto session = weak.lock()) session->Cut();
  }
}

platform::Result<void> Server::Shutdown(std::chrono::milliseconds timeout) {
  stopping_ = true;
  net::post(acceptor_.get_executor(), [this] {
    beast::error_code ignored;
    acceptor_.close(ignored);
  });
  std::unique_lock lock(mu_);
  for (auto& [key, weak] : sessions_) {
    if (auto session = weak.lock()) session->CloseIfWaiting();
  }
  if (!idle_.wait_for(lock, timeout, [&] { return active_ == 0; })) {
    return platform::Fail("server shutdown: " + std::to_string(active_) + " requests still in progress after " +
                          std::to_string(timeout.count()) + " ms");
  }
  return {};
}

}  // namespace HTTP_API
