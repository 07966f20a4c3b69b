// Server: the HTTP/1.1 server over Boost.Beast that serves a Router.
//
// A connection costs a worker thread only while one of its requests is being served. Accepting and
// reading a request's head (the request line and header fields) happen asynchronously on the I/O
// threads, so connections that are idle, slow or silent hold nothing but their socket and a small
// buffer. Once a whole head has arrived the request goes to a WorkerPool thread, which routes it,
// reads its body (only when the route exists), runs the router's chain and writes the answer with
// blocking calls; after the answer the connection goes back to waiting on the I/O threads. A handler
// that blocks thus holds only its own request's thread (the pool grows), never an I/O thread or
// another connection. Keep-alive as the client asks, unless the handler asks for the close.
//
// Limits: a head beyond `headerLimit` gets 414 when its request line has not ended by then (the
// request target is too long) and 431 otherwise, as does one header field beyond what the field table
// can hold; a body beyond `bodyLimit` gets 413, also a chunked one; the session's read buffer never
// grows beyond `headerLimit`, so a chunk header line or trailer that would need more gets 413 too.
// Framing and Host: a Transfer-Encoding other than one "chunked" (any case), or any on an HTTP/1.0
// request, gets 400 before a byte of the body is read, as do Transfer-Encoding beside Content-Length,
// an HTTP/1.1 request without Host, two Host fields and a Host that is no host[:port].
// Anything else that does not parse gets 400. No route runs for a refused request, so the refusal writes
// its access line itself (access_log.h), once its answer is out. A refused request's connection is
// closed; the rest of what the client sends is read and dropped for about a second first, so that the
// client sees the answer, and a client still sending after that is reset, so that one that writes its
// whole body before it reads is not left blocked in its write.
// A request to an unknown path is answered 404 and keeps its connection: a body it announced is read and
// dropped first, within the same limits. When its announced length is over the limit, when its client
// waits for "100 Continue" or when the body does not come whole, the 404 goes out without the body read
// and the connection is closed after it, as after a refusal. A request answered by a redirect is answered
// without reading its body, and when a body was announced its connection is closed after the answer.
// "Expect: 100-continue" (HTTP/1.1) gets "100 Continue" just before the body is read, that is once the
// route is found and the announced length is within the limit; otherwise the client gets only the
// final answer.
//
// Time-outs: reading a request, from the wait for its first byte (also on a kept-alive connection)
// to the end of its body, ends after `readTimeout`; handling and writing its answer together after
// `writeTimeout`, counted from the end of the request.
//
// A connection that a Hijacker takes over (WebSockets) is handed over with its socket on the
// connection's strand and lives on asynchronously on the I/O threads.
//
// Shutdown: stops accepting, closes connections that wait for a request, lets requests in progress end
// (their answers go out with keep-alive off) and waits for them at most `timeout`. Connections taken over
// by a Hijacker are no longer the server's and are not waited for.
//
// Every request's context carries a MoneyWork of its own (platform/context/money_calls.h), ended once its
// answer is written: a money call the request made counts as out until then.
//
// Thread safety: Listen, Serve and Shutdown are called once each, in this order, from one thread;
// Shutdown may be called from any thread. Port and ListeningOn may be read at any time after Listen.
// CutConnections may be called from any thread. The io_context must outlive the Server's I/O: stop its
// threads before destroying the Server (connections still pending in it then end when it is destroyed).
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "libs/platform/context/context.h"
#include "libs/platform/context/money_calls.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/HTTP_API/router.h"
#include "onpremise-api/HTTP_API/server_options.h"
#include "onpremise-api/HTTP_API/worker_pool.h"

namespace HTTP_API {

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
  // After Listen: the addresses bound, with the port taken ("127.0.0.1:40123"; every interface of both
  // families: "0.0.0.0:8000 and [::]:8000").
  const std::string& ListeningOn() const { return listeningOn_; }
  // Starts accepting; returns at once.
  void Serve();
  // See the header comment; fails when requests were still in progress at the deadline.
  platform::Result<void> Shutdown(std::chrono::milliseconds timeout);
  // After Shutdown: waits until no request is in progress or `deadline` passes; true when none is.
  bool AwaitIdle(std::chrono::steady_clock::time_point deadline);
  // Ends every connection still served, also one in the middle of a request; for the end of tests, so
  // that the pool's threads return.
  void CutConnections();

  // Requests being handled now.
  std::size_t Active();

 private:
  class Session;
  friend class Session;
  // The sessions alive now. Shared with the sessions, which leave it when they are destroyed, also
  // when that happens after the Server (sessions still pending in the io_context).
  struct Registry {
    std::mutex mu;
    std::unordered_set<Session*> sessions;
  };

  void accept();
  void sweep();
  // Runs the chain of one request on a worker thread.
  void handle(Request& request) const;
  // Calls `act` on every session alive, under the registry's lock.
  template <class Act>
  void forEachSession(Act act);
  void begin();
  void end();

  boost::asio::io_context& ioc_;
  const Router& router_;
  WorkerPool& pool_;
  const platform::Context base_;
  const ServerOptions options_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer sweeper_;
  std::uint16_t port_ = 0;
  std::string listeningOn_;
  std::atomic<bool> stopping_{false};
  const std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();

  std::atomic<std::size_t> active_{0};
  std::mutex mu_;  // for idle_
  std::condition_variable idle_;
};

}  // namespace HTTP_API
