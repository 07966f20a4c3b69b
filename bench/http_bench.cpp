// Helpers of the HTTP benchmark (bench/run.sh), which measures the shipped service binary with wrk:
//
//   http_bench minimal <ready-file> [threads]
//       the baseline: a minimal asynchronous Beast server that answers 200 with an empty body on every
//       path, on `threads` I/O threads (default: one per processor), nothing logged. Its best case: a
//       plain socket without time-outs, and no strand (a connection has one operation pending at a time).
//       Writes "minimal <port>" to the ready file and serves until SIGINT or SIGTERM.
//   http_bench idle <port> <count> <ready-file>
//       opens <count> connections to 127.0.0.1:<port> that send nothing, writes "idle <opened>" to the
//       ready file and holds them until SIGINT or SIGTERM.
#include <signal.h>
#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

class MinimalSession : public std::enable_shared_from_this<MinimalSession> {
 public:
  explicit MinimalSession(tcp::socket socket) : stream_(std::move(socket)) {
    stream_.set_option(tcp::no_delay(true));
  }
  void Read() {
    request_ = {};
    http::async_read(stream_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      self->response_ = {http::status::ok, self->request_.version()};
      self->response_.keep_alive(self->request_.keep_alive());
      self->response_.prepare_payload();
      http::async_write(self->stream_, self->response_, [self](beast::error_code ec2, std::size_t) {
        if (!ec2 && self->response_.keep_alive()) self->Read();
      });
    });
  }

 private:
  tcp::socket stream_;  // no time-outs: a plain socket costs less than Beast's stream
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  http::response<http::empty_body> response_;
};

void acceptMinimal(tcp::acceptor& acceptor, net::io_context& ioc) {
  acceptor.async_accept(ioc, [&](beast::error_code ec, tcp::socket socket) {
    if (!ec) std::make_shared<MinimalSession>(std::move(socket))->Read();
    acceptMinimal(acceptor, ioc);
  });
}

void raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Blocks SIGINT and SIGTERM here so that waitForStop receives them.
sigset_t blockStopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  return stop;
}

void writeReady(const char* readyFile, const std::string& text) {
  const std::string temporary = std::string(readyFile) + ".tmp";
  {
    std::ofstream ready(temporary);
    ready << text << "\n";
  }
  std::rename(temporary.c_str(), readyFile);
}

int serveMinimal(const char* readyFile, std::size_t threads) {
  const sigset_t stop = blockStopSignals();
  raiseDescriptorLimit();
  net::io_context ioc;
  tcp::acceptor acceptor(ioc, {net::ip::make_address("127.0.0.1"), 0});
  acceptMinimal(acceptor, ioc);
  std::vector<std::thread> running;
  for (std::size_t i = 0; i < threads; ++i) running.emplace_back([&] { ioc.run(); });
  writeReady(readyFile, "minimal " + std::to_string(acceptor.local_endpoint().port()));
  int received = 0;
  sigwait(&stop, &received);
  ioc.stop();
  for (auto& t : running) t.join();
  return 0;
}

int holdIdle(unsigned port, int count, const char* readyFile) {
  const sigset_t stop = blockStopSignals();
  raiseDescriptorLimit();
  net::io_context ioc;
  std::vector<tcp::socket> sockets;
  for (int i = 0; i < count; ++i) {
    tcp::socket socket(ioc);
    beast::error_code ec;
    socket.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    if (ec) {
      std::fprintf(stderr, "idle connection %d: %s\n", i, ec.message().c_str());
      break;
    }
    sockets.push_back(std::move(socket));
  }
  writeReady(readyFile, "idle " + std::to_string(sockets.size()));
  int received = 0;
  sigwait(&stop, &received);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "minimal") == 0) {
    const int threads = argc == 4 ? std::atoi(argv[3]) : 0;
    return serveMinimal(argv[2], threads > 0 ? static_cast<std::size_t>(threads)
                                             : std::max(2u, std::thread::hardware_concurrency()));
  }
  if (argc == 5 && std::strcmp(argv[1], "idle") == 0) {
    return holdIdle(static_cast<unsigned>(std::atoi(argv[2])), std::atoi(argv[3]), argv[4]);
  }
  std::fprintf(stderr, "usage: http_bench minimal <ready-file> [threads] | http_bench idle <port> <count> <ready-file>\n");
  return 2;
}
