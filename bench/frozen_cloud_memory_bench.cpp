// The service's memory while the cloud hangs under a steady stream of edits, on the shipped service binary as
// a venue runs it (bench/venue.h: adopted, the cloud link up at the fake cloud). Goal: the memory stays flat
// for as long as the cloud hangs, and what the hang took is given back once the cloud answers again.
//
// The service dials the fake cloud through a forwarder, a child process of this bench (this program run as
// `frozen_cloud_memory_bench forward <host:port>`). Freezing stops that process (SIGSTOP), as a hung cloud
// host does: the kernel still accepts connections and takes bytes into its buffers, and nothing is read or
// answered; thawing lets it go on (SIGCONT).
//
// FROZEN_CONNECTIONS (8) connections add the catalogue's first product to FROZEN_BILLS (400) open bills in
// turn, paced at FROZEN_EDITS_PER_SECOND (100) edits a second in all, each edit one POST
// /bills/:bill_uuid/:item_uuid whose bill is pushed to the cloud. The link is probed once before (GET
// /check_connection/, which must find it connected) and never again, so the service goes on pushing into the
// hang as it does until a front end probes. Three phases, edits running through all:
//   healthy  FROZEN_WARM_SECONDS (one sample) with the cloud answering;
//   frozen   FROZEN_MINUTES (2) with the forwarder stopped;
//   thawed   FROZEN_THAW_MINUTES (2) with it going again, while what queued up drains.
// Every FROZEN_SAMPLE_SECONDS (60) the service's VmRSS and RssAnon (/proc/<pid>/status) are printed with the
// edits of the interval and the pushes the fake cloud has received so far. At the end: anonymous memory at
// the end of each phase, its growth per minute over the frozen phase (from its first sample to its last),
// its most, and how much of it the thaw gave back.
//
// Every edit must answer 200 with the line's uuid (or find its bill gone: the fake cloud's picture of the
// open bills is empty, so a sync round takes away the bills no edit touched while it ran, and the bench
// opens one in its place): the first one that does not is printed and the bench fails, as it does when the service does not start, no edit was answered, or no push reached the cloud
// while it was healthy. FROZEN_THAW_EDITS=0 stops the edits when the cloud thaws (only the drain is seen).
//
//   frozen_cloud_memory_bench           SERVICE=<binary> measures another build
// Google Benchmark's flags (run.sh passes them) are ignored.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/venue.h"
#include "testing/support/child_process.h"

namespace {

// ---- the forwarder (its own process) ----

// Bytes waiting for one side of a forwarded connection; reading from the other side pauses above this.
constexpr std::size_t kForwardBuffer = 4 << 20;

int listenOnLoopback(std::uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The backlog a server's listener has, so that a frozen forwarder takes as many connections as a frozen
  // cloud would.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

int connectToLoopback(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

struct Forwarded {
  int fd[2];               // 0: the service's side, 1: the cloud's
  std::string pending[2];  // bytes waiting to be written to fd[i]
  bool over = false;
};

// Moves what `from` has to the other side's pending bytes; false when the connection is over.
bool readSide(Forwarded& f, int from) {
  char chunk[64 * 1024];
  for (;;) {
    ssize_t n = ::recv(f.fd[from], chunk, sizeof chunk, 0);
    if (n > 0) {
      f.pending[1 - from].append(chunk, static_cast<std::size_t>(n));
      if (f.pending[1 - from].size() >= kForwardBuffer) return true;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool writeSide(Forwarded& f, int to) {
  while (!f.pending[to].empty()) {
    ssize_t n = ::send(f.fd[to], f.pending[to].data(), f.pending[to].size(), MSG_NOSIGNAL);
    if (n > 0) {
      f.pending[to].erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
  return true;
}

// Listens on a loopback port, prints it on stdout and forwards every connection to 127.0.0.1:<upstream port>
// until the bench ends (it dies with the bench's thread that started it: Forwarder::Start).
int runForwarder(const std::string& upstream) {
  const auto colon = upstream.rfind(':');
  const auto upstreamPort = static_cast<std::uint16_t>(std::atoi(upstream.substr(colon + 1).c_str()));
  std::uint16_t port = 0;
  const int listener = listenOnLoopback(port);
  if (listener < 0 || colon == std::string::npos) return 2;
  std::printf("%u\n", port);
  std::fflush(stdout);
  std::list<Forwarded> connections;
  for (;;) {
    std::vector<pollfd> polled{{listener, POLLIN, 0}};
    std::vector<Forwarded*> owners{nullptr};
    for (auto& f : connections) {
      for (int side = 0; side < 2; ++side) {
        short events = 0;
        if (f.pending[1 - side].size() < kForwardBuffer) events |= POLLIN;
        if (!f.pending[side].empty()) events |= POLLOUT;
        polled.push_back({f.fd[side], events, 0});
        owners.push_back(&f);
      }
    }
    if (::poll(polled.data(), polled.size(), 1000) < 0 && errno != EINTR) return 3;
    for (std::size_t i = 1; i < polled.size(); ++i) {
      Forwarded& f = *owners[i];
      const int side = f.fd[0] == polled[i].fd ? 0 : 1;
      if (f.over || polled[i].revents == 0) continue;
      if ((polled[i].revents & POLLOUT) && !writeSide(f, side)) f.over = true;
      if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) && !readSide(f, side)) f.over = true;
      if (!f.over && !writeSide(f, 1 - side)) f.over = true;
    }
    for (auto it = connections.begin(); it != connections.end();) {
      if (!it->over) {
        ++it;
        continue;
      }
      ::close(it->fd[0]);
      ::close(it->fd[1]);
      it = connections.erase(it);
    }
    if (polled[0].revents & POLLIN) {
      for (;;) {
        int accepted = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (accepted < 0) break;
        int upstreamFd = connectToLoopback(upstreamPort);
        if (upstreamFd < 0) {
          ::close(accepted);
          continue;
        }
        int on = 1;
        ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(upstreamFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        connections.push_back(Forwarded{{accepted, upstreamFd}, {}, false});
      }
    }
  }
}

// The forwarder process as the bench holds it: started on the fake cloud's address, stopped and let go on,
// killed with the bench.
class Forwarder {
 public:
  ~Forwarder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

  // The address the service is to dial, or empty when the forwarder did not start.
  std::string Start(const std::string& upstream) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return "";
    auto launched = test_support::Launch("/proc/self/exe", {"frozen_cloud_memory_bench", "forward", upstream},
                                         test_support::EnvironmentWith({}), out[1], STDERR_FILENO);
    ::close(out[1]);
    if (!launched) {
      ::close(out[0]);
      std::fprintf(stderr, "frozen_cloud_memory_bench: the forwarder: %s\n", launched.error().Message().c_str());
      return "";
    }
    pid_ = *launched;
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(out[0]);
    if (line.empty()) return "";
    return "127.0.0.1:" + line;
  }

  void Freeze() { ::kill(pid_, SIGSTOP); }
  void Thaw() { ::kill(pid_, SIGCONT); }

 private:
  pid_t pid_ = -1;
};

// ---- the measuring side ----

int fail(const std::string& what, const bench::Venue* venue = nullptr) {
  if (venue != nullptr) std::fprintf(stderr, "the service's last lines:\n%s\n", venue->LogTail().c_str());
  std::fprintf(stderr, "frozen_cloud_memory_bench: %s\n", what.c_str());
  return 1;
}

// A line of /proc/<pid>/status in kB ("VmRSS", "RssAnon"); -1 when it cannot be read.
long statusKilobytes(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(key + ":")) return std::atol(line.c_str() + key.size() + 1);
  }
  return -1;
}

// The open bills the edits go to. The cloud's picture that a sync round brings replaces the bills that no
// edit touched meanwhile, and the fake cloud's picture holds none: such a bill is replaced by a new one.
class Bills {
 public:
  // Opens `count` bills; empty, or the failure.
  std::string Open(bench::Client& client, long count) {
    for (long b = 0; b < count; ++b) {
      auto opened = open(client);
      if (!opened.failure.empty()) return opened.failure;
      std::lock_guard lock(mu_);
      bills_.push_back(opened.uuid);
    }
    return "";
  }

  std::string At(long n) {
    std::lock_guard lock(mu_);
    return bills_[static_cast<std::size_t>(n) % bills_.size()];
  }

  // Puts a new bill in the place of `gone`; empty, or the failure.
  std::string Replace(bench::Client& client, const std::string& gone) {
    std::lock_guard opening(openMu_);
    auto opened = open(client);
    if (!opened.failure.empty()) return opened.failure;
    std::lock_guard lock(mu_);
    std::replace(bills_.begin(), bills_.end(), gone, opened.uuid);
    ++replaced_;
    return "";
  }

  long Replaced() {
    std::lock_guard lock(mu_);
    return replaced_;
  }

 private:
  // The answer to opening a bill lists the table's bills; the new one is the one not seen before.
  bench::OpenedBill open(bench::Client& client) {
    auto opened = client.Send(bench::http::verb::get, "/bills/" + std::string(bench::kNoTable) + "/new");
    bench::OpenedBill bill;
    {
      std::lock_guard lock(mu_);
      for (auto& uuid : bench::BillUuids(opened.body)) {
        if (seen_.insert(uuid).second) bill.uuid = uuid;
      }
    }
    if (opened.status != 200 || bill.uuid.empty()) {
      bill.failure = "GET new bill answered " + std::to_string(opened.status) + " " + opened.body.substr(0, 300);
      return bill;
    }
    bill.failure = bench::AddProduct(client, bill);
    return bill;
  }

  std::mutex openMu_;  // one replacement at a time, so that each finds its own new bill
  std::mutex mu_;
  std::vector<std::string> bills_;  // GUARDED_BY(mu_)
  std::set<std::string> seen_;      // GUARDED_BY(mu_)
  long replaced_ = 0;               // GUARDED_BY(mu_)
};

// Edits at a steady rate from a few connections: edit n is due at start + n / rate, so that a slow answer
// delays the next edits of its connection only, and the others catch up.
class Edits {
 public:
  Edits(bench::Venue& venue, Bills& bills, int connections, double perSecond)
      : venue_(venue), bills_(bills), perSecond_(perSecond), start_(bench::Clock::now()) {
    for (int c = 0; c < connections; ++c) threads_.emplace_back([this] { run(); });
  }
  ~Edits() { Stop(); }

  void Stop() {
    stop_ = true;
    for (auto& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  long Done() const { return done_.load(); }
  std::string Failure() {
    std::lock_guard lock(mu_);
    return failure_;
  }

 private:
  void run() {
    bench::Client client(venue_.Port(), venue_.Employee());
    while (!stop_) {
      const long n = next_.fetch_add(1);
      const auto due = start_ + std::chrono::duration_cast<bench::Clock::duration>(
                                    std::chrono::duration<double>(static_cast<double>(n) / perSecond_));
      while (!stop_ && bench::Clock::now() < due) {
        std::this_thread::sleep_for(std::min<bench::Clock::duration>(due - bench::Clock::now(),
                                                                     std::chrono::milliseconds(100)));
      }
      if (stop_) return;
      const std::string bill = bills_.At(n);
      const std::string target = "/bills/" + bill + "/" + std::string(bench::kProductId);
      auto reply = client.Send(bench::http::verb::post, target, "{}");
      std::string failure;
      if (reply.status == 200 && reply.body.find("\"bill\":null") != std::string::npos) {
        failure = bills_.Replace(client, bill);
      } else if (reply.status != 200 || reply.body.find("\"item_uuid\":\"") == std::string::npos ||
                 reply.body.find("\"item_uuid\":\"\"") != std::string::npos) {
        failure = "POST " + target + " answered " + std::to_string(reply.status) + " " + reply.body.substr(0, 300);
      }
      if (!failure.empty()) {
        std::lock_guard lock(mu_);
        if (failure_.empty()) failure_ = failure;
        stop_ = true;
        return;
      }
      ++done_;
    }
  }

  bench::Venue& venue_;
  Bills& bills_;
  const double perSecond_;
  const bench::Clock::time_point start_;
  std::atomic<long> next_{0};
  std::atomic<long> done_{0};
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::string failure_;  // GUARDED_BY(mu_)
  std::vector<std::thread> threads_;
};

struct Sample {
  std::string phase;
  double minute = 0;
  long rssKb = 0, anonKb = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "forward") return runForwarder(argv[2]);

  const long sampleSeconds = std::max(1L, bench::EnvNumber("FROZEN_SAMPLE_SECONDS", 60));
  const long warmSeconds = std::max(1L, bench::EnvNumber("FROZEN_WARM_SECONDS", sampleSeconds));
  const long frozenSeconds = std::max(1L, bench::EnvNumber("FROZEN_MINUTES", 2)) * 60;
  const long thawSeconds = std::max(0L, bench::EnvNumber("FROZEN_THAW_MINUTES", 2)) * 60;
  const double perSecond = static_cast<double>(std::max(1L, bench::EnvNumber("FROZEN_EDITS_PER_SECOND", 100)));
  const int connections = static_cast<int>(std::max(1L, bench::EnvNumber("FROZEN_CONNECTIONS", 8)));
  const long billCount = std::max(1L, bench::EnvNumber("FROZEN_BILLS", 400));
  const bool thawEdits = bench::EnvNumber("FROZEN_THAW_EDITS", 1) != 0;

  Forwarder forwarder;
  std::string failure;
  auto venue = bench::Venue::Start(failure, {}, {}, [&](const std::string& cloud) { return forwarder.Start(cloud); });
  if (!venue) return fail(failure);
  auto& cloud = venue->Cloud();
  const pid_t pid = venue->Pid();

  Bills bills;
  {
    bench::Client client(venue->Port(), venue->Employee());
    // Pushes go only while the link is known to be connected: the front ends' probe finds it so once, and
    // nothing probes again while the cloud hangs.
    auto probe = client.Send(bench::http::verb::get, "/check_connection/");
    if (probe.status != 200 || probe.body.find("true") == std::string::npos) {
      return fail("the connection probe answered " + std::to_string(probe.status) + " " + probe.body.substr(0, 300),
                  venue.get());
    }
    // Finding the link connected starts a catch-up with the cloud, whose merge would take bills opened
    // meanwhile for ones the cloud has deleted: the bills are opened once it is over.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (int i = 0; i < 600; ++i) {
      auto syncing = client.Send(bench::http::verb::get, "/check_connection/sync");
      if (syncing.status == 200 && syncing.body.find("true") == std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (auto opened = bills.Open(client, billCount); !opened.empty()) return fail(opened, venue.get());
  }
  std::printf("== memory while the cloud hangs: %s, adopted, cloud link through a forwarder that is stopped to "
              "freeze it; %.0f edits/s over %ld bills from %d connections; healthy %ld s, frozen %ld min, thawed %ld "
              "min%s; a sample every %ld s\n",
              venue->Service().c_str(), perSecond, billCount, connections, warmSeconds, frozenSeconds / 60,
              thawSeconds / 60, thawEdits ? "" : " (no edits while thawed)", sampleSeconds);
  std::printf("%-8s %8s %10s %10s %8s %9s %10s\n", "phase", "minute", "VmRSS MB", "RssAnon MB", "edits", "edits/s",
              "pushes in");
  std::fflush(stdout);

  const auto begin = bench::Clock::now();
  auto pushesIn = [&] { return cloud.CallsTo("SendDataForExchange").size(); };
  const std::size_t pushesBefore = pushesIn();
  std::vector<Sample> samples;
  long editsSeen = 0;
  auto edits = std::make_unique<Edits>(*venue, bills, connections, perSecond);

  // Runs one phase of `seconds`, sampling every sampleSeconds and at its end; the failure, or empty.
  auto phase = [&](const std::string& name, long seconds) -> std::string {
    const auto end = bench::Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const auto left = end - bench::Clock::now();
      const auto step = std::min<bench::Clock::duration>(left, std::chrono::seconds(sampleSeconds));
      const auto wake = bench::Clock::now() + step;
      while (bench::Clock::now() < wake) {
        std::this_thread::sleep_for(std::min<bench::Clock::duration>(wake - bench::Clock::now(),
                                                                     std::chrono::milliseconds(200)));
        if (!venue->Running()) return "the service ended";
        if (edits) {
          if (auto failed = edits->Failure(); !failed.empty()) return failed;
        }
      }
      Sample sample{name, std::chrono::duration<double>(bench::Clock::now() - begin).count() / 60,
                    statusKilobytes(pid, "VmRSS"), statusKilobytes(pid, "RssAnon")};
      const long done = edits ? edits->Done() : editsSeen;
      const double stepSeconds = std::chrono::duration<double>(step).count();
      std::printf("%-8s %8.1f %10.1f %10.1f %8ld %9.1f %10zu\n", name.c_str(), sample.minute,
                  static_cast<double>(sample.rssKb) / 1024, static_cast<double>(sample.anonKb) / 1024,
                  done - editsSeen, stepSeconds > 0 ? static_cast<double>(done - editsSeen) / stepSeconds : 0.0,
                  pushesIn() - pushesBefore);
      std::fflush(stdout);
      editsSeen = done;
      samples.push_back(sample);
      if (bench::Clock::now() >= end) return "";
    }
  };

  if (auto failed = phase("healthy", warmSeconds); !failed.empty()) return fail(failed, venue.get());
  const std::size_t healthyPushes = pushesIn() - pushesBefore;
  if (editsSeen == 0) return fail("no edit was answered while the cloud was healthy", venue.get());
  if (healthyPushes == 0) return fail("no push reached the cloud while it was healthy", venue.get());
  const Sample healthy = samples.back();

  forwarder.Freeze();
  const std::size_t pushesAtFreeze = pushesIn();
  const long editsAtFreeze = editsSeen;
  if (auto failed = phase("frozen", frozenSeconds); !failed.empty()) return fail(failed, venue.get());
  std::vector<Sample> frozen;
  for (const auto& sample : samples) {
    if (sample.phase == "frozen") frozen.push_back(sample);
  }
  const long frozenEdits = editsSeen - editsAtFreeze;
  const long frozenMaxKb =
      std::max_element(frozen.begin(), frozen.end(), [](const Sample& a, const Sample& b) { return a.anonKb < b.anonKb; })
          ->anonKb;

  forwarder.Thaw();
  const std::size_t pushesAtThaw = pushesIn();
  if (!thawEdits) {
    edits->Stop();
    edits.reset();
  }
  if (thawSeconds > 0) {
    if (auto failed = phase("thawed", thawSeconds); !failed.empty()) return fail(failed, venue.get());
  }
  if (edits) edits->Stop();
  const std::size_t pushesAtEnd = pushesIn();

  const Sample& firstFrozen = frozen.front();
  const Sample& lastFrozen = frozen.back();
  const double frozenMinutes = lastFrozen.minute - firstFrozen.minute;
  const double growth =
      frozenMinutes > 0 ? static_cast<double>(lastFrozen.anonKb - firstFrozen.anonKb) / 1024 / frozenMinutes : 0.0;
  std::printf("== RssAnon: healthy %.1f MB; frozen first sample %.1f MB, last %.1f MB, most %.1f MB, %+.2f MB a "
              "minute from the first to the last (%ld edits in the frozen phase, %zu pushes reached the cloud "
              "meanwhile)\n",
              static_cast<double>(healthy.anonKb) / 1024, static_cast<double>(firstFrozen.anonKb) / 1024,
              static_cast<double>(lastFrozen.anonKb) / 1024, static_cast<double>(frozenMaxKb) / 1024, growth,
              frozenEdits, pushesAtThaw - pushesAtFreeze);
  if (thawSeconds > 0) {
    const Sample& last = samples.back();
    std::printf("== after %ld min thawed: RssAnon %.1f MB, %+.1f MB against healthy, %.1f MB of the frozen phase's "
                "last sample given back; %zu pushes reached the cloud after the thaw\n",
                thawSeconds / 60, static_cast<double>(last.anonKb) / 1024,
                static_cast<double>(last.anonKb - healthy.anonKb) / 1024,
                static_cast<double>(lastFrozen.anonKb - last.anonKb) / 1024, pushesAtEnd - pushesAtThaw);
    if (pushesAtEnd == pushesAtThaw) std::printf("== no push reached the cloud after the thaw\n");
  }
  std::printf("== bills replaced after a sync round took them away: %ld; service log: %ld error reports\n",
              bills.Replaced(), venue->Reports());
  return 0;
}
