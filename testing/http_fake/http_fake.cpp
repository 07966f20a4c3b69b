/*
 * Runs a small HTTP server on Boost.Asio coroutines. One coroutine accepts connections and spawns
 * another for each, which loops: read a request, record it, wake waiters, call the handler, wait
 * out the delay, write the reply. One mutex guards the recorded requests, the handler and the
 * stopped flag, which the server's threads share with the test's. Stop joins those threads before
 * it destroys what they run on.
 */
#include "testing/http_fake/http_fake.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace http_fake {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// The sizes are compared first because std::equal reads as much of `b` as `a` is long.
bool equalFold(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower takes only unsigned char values or EOF, so a negative char must be converted
           // first.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string Request::Header(std::string_view name) const {
  for (const auto& [k, v] : Headers) {
    if (equalFold(k, name)) return v;
  }
  return "";
}

bool Request::HasHeader(std::string_view name) const {
  return std::any_of(Headers.begin(), Headers.end(), [&](const auto& h) { return equalFold(h.first, name); });
}

struct Server::Impl {
  // Held by pointer so that Stop can destroy them: that ends every pending coroutine and closes its
  // connection at once, instead of when the server object goes away.
  std::unique_ptr<asio::io_context> io = std::make_unique<asio::io_context>();
  std::unique_ptr<tcp::acceptor> acceptor = std::make_unique<tcp::acceptor>(*io);
  std::vector<std::thread> threads;
  int port = 0;

  mutable std::mutex mu;
  mutable std::condition_variable arrived;
  std::vector<Request> requests;
  Handler handler;
  bool stopped = false;

  asio::awaitable<void> serve(tcp::socket socket) {
    beast::tcp_stream stream(std::move(socket));
    // Outlives the loop's turns: a read may already take in the start of the connection's next
    // request.
    beast::flat_buffer buffer;
    for (;;) {
      bhttp::request_parser<bhttp::string_body> parser;
      // Beast's default for a request is 1 MiB. Above 64 << 20 = 67,108,864 bytes the read fails,
      // and the request is neither recorded nor answered.
      parser.body_limit(64u << 20);
      auto [ec, n] = co_await bhttp::async_read(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
      if (ec) co_return;
      auto& req = parser.get();
      Request recorded;
      recorded.Method = std::string(req.method_string());
      recorded.Target = std::string(req.target());
      for (const auto& field : req) recorded.Headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
      recorded.Body = req.body();
      Handler h;
      {
        std::lock_guard lock(mu);
        requests.push_back(recorded);
        // Copied so that it runs without the lock: a handler may then call Requests or SetHandler
        // itself.
        h = handler;
      }
      // Comes before the handler runs, so WaitForRequests can return while the reply is still
      // unsent.
      arrived.notify_all();
      Reply reply = h ? h(recorded) : Reply{};
      if (reply.Delay.count() > 0) {
        // A timer leaves the thread free for other connections, where a sleep would hold one of
        // the four.
        asio::steady_timer timer(co_await asio::this_coro::executor);
        timer.expires_after(reply.Delay);
        auto [waitEc] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
        if (waitEc) co_return;
      }
      bhttp::response<bhttp::string_body> res{static_cast<bhttp::status>(reply.Status), req.version()};
      for (const auto& [k, v] : reply.Headers) res.set(k, v);
      res.body() = reply.Body;
      res.keep_alive(req.keep_alive());
      // Sets Content-Length from the body, so it must follow the body's assignment.
      res.prepare_payload();
      auto [wec, wn] = co_await bhttp::async_write(stream, res, asio::as_tuple(asio::use_awaitable));
      if (wec || !res.keep_alive()) {
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        co_return;
      }
    }
  }

  asio::awaitable<void> accept() {
    for (;;) {
      auto [ec, socket] = co_await acceptor->async_accept(asio::as_tuple(asio::use_awaitable));
      if (ec) co_return;
      asio::co_spawn(*io, serve(std::move(socket)), asio::detached);
    }
  }
};

Server::Server() : impl_(std::make_unique<Impl>()) {
  boost::system::error_code ec;
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor->open(endpoint.protocol(), ec);
  if (!ec) impl_->acceptor->bind(endpoint, ec);
  if (!ec) impl_->acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "http_fake: cannot listen on loopback: %s\n", ec.message().c_str());
    std::abort();
  }
  impl_->port = impl_->acceptor->local_endpoint().port();
  // Spawned before the threads start: run() returns at once when the context has no work.
  asio::co_spawn(*impl_->io, impl_->accept(), asio::detached);
  for (int i = 0; i < 4; ++i) impl_->threads.emplace_back([io = impl_->io.get()] { io->run(); });
}

Server::~Server() { Stop(); }

void Server::Stop() {
  {
    std::lock_guard lock(impl_->mu);
    if (impl_->stopped) return;
    impl_->stopped = true;
  }
  // Makes run() return without waiting for pending timers or reads. Only after the joins may the
  // acceptor go, and then the context it uses.
  impl_->io->stop();
  for (auto& t : impl_->threads) t.join();
  impl_->threads.clear();
  impl_->acceptor.reset();
  impl_->io.reset();
}

std::string Server::Url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }
// Keeps its value after Stop, so a test can still dial the closed port.
int Server::Port() const { return impl_->port; }

void Server::SetHandler(Handler handler) {
  std::lock_guard lock(impl_->mu);
  impl_->handler = std::move(handler);
}

std::vector<Request> Server::Requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->requests;
}

// `n` counts from the server's start, not from this call: with 3 recorded, waiting for 2 returns
// at once.
bool Server::WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->arrived.wait_for(lock, timeout, [&] { return impl_->requests.size() >= n; });
}

}  // namespace http_fake
