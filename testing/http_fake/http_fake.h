// A fake HTTP peer for tests: a real HTTP/1.1 server on a loopback port that the OS chooses.
//
// Every request is recorded whole (method, target, headers, body) in arrival order and answered with
// what the test's handler returns, by default 200 with an empty body. A reply may ask for a delay before
// it is sent; the delay ends early when the server stops, so a time-out test never waits for it.
//
// Thread safety: every member function may be called from any thread while the server serves.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http_fake {

struct Request {
  std::string Method;
  std::string Target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;

  // The first header of that name, matched without regard to case; "" when absent.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
};

struct Reply {
  int Status = 200;
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::chrono::milliseconds Delay{0};
};

class Server {
 public:
  using Handler = std::function<Reply(const Request&)>;

  // Listens on 127.0.0.1 at once. Aborts the test binary when no socket can be had.
  Server();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // "http://127.0.0.1:<port>".
  std::string Url() const;
  int Port() const;

  void SetHandler(Handler handler);
  std::vector<Request> Requests() const;
  // Blocks until at least `n` requests arrived or `timeout` passed; true when they did.
  bool WaitForRequests(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

  // Closes the port and every connection; idempotent, also done by the destructor.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace http_fake
