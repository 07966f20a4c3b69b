#include "onpremise-api/HTTP_API/server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <charconv>
#include <optional>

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

class Server::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Server& server, tcp::socket socket)
      : server_(server), clientIP_(clientAddress(socket)), stream_(std::move(socket)) {
    // Small answers and notices go out at once rather than wait for the peer's delayed acknowledgement.
    beast::error_code ignored;
    stream_.socket().set_option(tcp::no_delay(true), ignored);
  }

  void Start() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
  }

  // At shutdown: a connection that waits for its next request is closed; one in the middle of a request
  // ends after answering it.
  void CloseIfWaiting() {
    net::post(stream_.get_executor(), [self = shared_from_this()] {
      if (self->reading_ && !(self->parser_ && self->parser_->got_some())) self->close();
    });
  }

 private:
  void read() {
    if (server_.stopping_) return close();
    parser_.emplace();
    parser_->header_limit(server_.options_.headerLimit);
    parser_->body_limit(server_.options_.bodyLimit);
    stream_.expires_after(server_.options_.readTimeout);
    reading_ = true;
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    reading_ = false;
    if (ec) {
      if (ec.category() == beast::http::make_error_code(http::error::bad_target).category() &&
          ec != http::error::end_of_stream && ec != http::error::partial_message) {
        return refuse(ec == http::error::body_limit ? 413 : ec == http::error::header_limit ? 431 : 400);
      }
      return close();
    }
    stream_.expires_after(server_.options_.writeTimeout);
    server_.begin();
    auto request = std::make_shared<Request>(parser_->release(), clientIP_, server_.base_);
    server_.pool_.Submit([self = shared_from_this(), request] {
      self->server_.handle(*request);
      net::post(self->stream_.get_executor(), [self, request] { self->respond(*request); });
    });
  }

  void respond(Request& request) {
    if (request.hijacker_) {
      server_.end();
      server_.forget(this);
      stream_.expires_never();
      auto hijacker = std::move(request.hijacker_);
      hijacker(std::move(stream_), std::move(request.request_));
      return;
    }
    auto response = std::make_shared<BeastResponse>(std::move(request.response_));
    response->keep_alive(request.request_.keep_alive() && !server_.stopping_);
    response->prepare_payload();
    http::async_write(stream_, *response, [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
      self->server_.end();
      if (ec || !response->keep_alive()) return self->close();
      self->read();
    });
  }

  // A request that does not parse: the answer names the status, and the connection ends.
  void refuse(unsigned status) {
    auto response = std::make_shared<BeastResponse>(static_cast<http::status>(status), 11);
    response->set(http::field::content_type, "text/plain; charset=utf-8");
    response->body() = std::to_string(status) + " " + std::string(http::obsolete_reason(response->result()));
    response->keep_alive(false);
    response->prepare_payload();
    stream_.expires_after(server_.options_.writeTimeout);
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response](beast::error_code, std::size_t) { self->close(); });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
    server_.forget(this);
  }

  Server& server_;
  const std::string clientIP_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool reading_ = false;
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
    session->Start();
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
