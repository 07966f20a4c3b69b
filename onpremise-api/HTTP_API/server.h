// Server: the HTTP/1.1 server over Boost.Beast that serves a Router.
//
// Connections are accepted asynchronously on the I/O threads; each accepted connection is then served
// on a WorkerPool thread of its own, which reads a request, runs the router's chain and writes the
// answer with blocking calls, one request after the other. A request thus never changes threads, an
// I/O thread never waits for a handler, and a handler that blocks holds only its own connection's
// thread (the pool grows), never another connection. Keep-alive as the client asks.
//
// Time-outs: reading a request (and waiting for the next one on a kept-alive connection) ends after
// `readTimeout`; handling and writing its answer together after `writeTimeout`, counted from the end of
// the request.
//
// A connection that a Hijacker takes over (WebSockets) leaves its thread: the socket is handed to the
// hijacker on the connection's strand and lives on asynchronously on the I/O threads.
//
// Shutdown: stops accepting, closes connections that wait for a request, lets requests in progress end
// (their answers go out with keep-alive off) and waits for them at most `timeout`. Connections taken over
// by a Hijacker are no longer the server's and are not waited for.
//
// Thread safety: Listen, Serve and Shutdown are called once each, in this order, from one thread;
// Shutdown may be called from any thread. Port may be read at any time after Listen. CutConnections may
// be called from any thread.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/HTTP_API/router.h"
#include "onpremise-api/HTTP_API/worker_pool.h"

namespace HTTP_API {

struct ServerOptions {
  std::chrono::seconds readTimeout{660};
  std::chrono::seconds writeTimeout{660};
  std::uint64_t headerLimit = 1 << 20;
  std::uint64_t bodyLimit = 64 << 20;
};

// "host:port" as the listen address is written (":8000" = every interface, "" = port 80 of every
// interface); fails with a message that names the address.
platform::Result<boost::asio::ip::tcp::endpoint> ParseListenAddress(std::string_view address);

class Server {
 public:
  Server(boost::asio::io_context& ioc, const Router& router, WorkerPool& pool, platform::Context base,
         ServerOptions options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens; the failure (address taken, no such address) is returned.
  platform::Result<void> Listen(std::string_view address);
  std::uint16_t Port() const { return port_; }
  // Starts accepting; returns at once.
  void Serve();
  // See the header comment; fails when requests were still in progress at the deadline.
  platform::Result<void> Shutdown(std::chrono::milliseconds timeout);
  // Ends every connection still served, also one in the middle of a request; for the end of tests, so
  // that the pool's threads return.
  void CutConnections();

  // Requests being handled now.
  std::size_t Active();

 private:
  class Session;
  friend class Session;

  void accept();
  // Runs the chain of one request on a worker thread.
  void handle(Request& request) const;
  void track(const std::shared_ptr<Session>& session);
  void forget(Session* session);
  void begin();
  void end();

  boost::asio::io_context& ioc_;
  const Router& router_;
  WorkerPool& pool_;
  const platform::Context base_;
  const ServerOptions options_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};

  std::mutex mu_;
  std::condition_variable idle_;
  std::size_t active_ = 0;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions_;
};

}  // namespace HTTP_API
