#include "testing/fake_forecourt/binary_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <stdexcept>

namespace fake_forecourt {

struct BinaryListener::conn {
  int apc = 1;
  int fd = -1;
  std::mutex writeMu;
  std::mutex stateMu;
  bool loggedOn = false;  // guarded by stateMu
  bool open = true;       // guarded by the listener's mu_
};

namespace {

constexpr int kBacklog = 16;
// How long the accept loop waits before looking again whether its port is to stall.
constexpr int kAcceptPollMs = 20;

sockaddr_in endpoint(const std::string& address, int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

int listenOn(const std::string& address, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr = endpoint(address, port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, kBacklog) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int portOf(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

// The range the kernel takes the local ports of outgoing connections from.
std::pair<int, int> outgoingPortRange() {
  int low = 32768, high = 60999;
  if (std::FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(f, "%d %d", &low, &high) != 2) low = 32768, high = 60999;
    std::fclose(f);
  }
  return {low, high};
}

// The first ports of the pairs outside that range, from a random start: test processes side by side then
// seldom try the same pair first.
std::vector<int> pairsOutsideOutgoingRange() {
  const auto [low, high] = outgoingPortRange();
  std::vector<int> firsts;
  for (int p = 1024; p + 1 < std::min(low, 65536); ++p) firsts.push_back(p);
  for (int p = std::max(high + 1, 1024); p + 1 <= 65535; ++p) firsts.push_back(p);
  if (firsts.empty()) return firsts;
  std::random_device seed;
  const auto start = std::uniform_int_distribution<std::size_t>(0, firsts.size() - 1)(seed);
  std::rotate(firsts.begin(), firsts.begin() + static_cast<std::ptrdiff_t>(start), firsts.end());
  return firsts;
}

// Listens on `first` (0: a port the kernel chooses) and the port after it; false, with nothing left open,
// when either is taken.
bool listenOnPair(const std::string& address, int first, int& fd1, int& fd2) {
  fd1 = listenOn(address, first);
  if (fd1 < 0) return false;
  const int port = portOf(fd1);
  fd2 = port < 65535 ? listenOn(address, port + 1) : -1;
  if (fd2 >= 0) return true;
  ::close(fd1);
  fd1 = -1;
  return false;
}

}  // namespace

BinaryListener::BinaryListener(Station& station) : BinaryListener(station, Options()) {}

BinaryListener::BinaryListener(Station& station, Options options) : station_(station), options_(std::move(options)) {
  if (options_.Address.empty()) options_.Address = "127.0.0.1";
  sockaddr_in probe{};
  if (::inet_pton(AF_INET, options_.Address.c_str(), &probe.sin_addr) != 1) {
    throw std::runtime_error("not an IPv4 address: " + options_.Address);
  }
  if (options_.Port != 0) {
    if (options_.Port < 0 || options_.Port >= 65535) {
      throw std::runtime_error("no port pair at " + std::to_string(options_.Port));
    }
    if (!listenOnPair(options_.Address, options_.Port, listen1_, listen2_)) {
      throw std::runtime_error("cannot listen on " + options_.Address + ":" + std::to_string(options_.Port) + " and " +
                               std::to_string(options_.Port + 1));
    }
  } else {
    // The controller's APC 2 is the port after APC 1's, so the pair is two adjacent ports. A port the kernel
    // hands a listener is odd, and its even neighbour is where the kernel binds the local end of outgoing
    // connections: on a machine that opens many (a load test beside), one of them, or its TIME-WAIT, which
    // SO_REUSEADDR does not take over, sits there as often as not. So the pairs outside that range come
    // first; the kernel's ports are for a machine whose range leaves no room outside it.
    bool found = false;
    for (int first : pairsOutsideOutgoingRange()) {
      if ((found = listenOnPair(options_.Address, first, listen1_, listen2_))) break;
    }
    for (int attempt = 0; attempt < 1000 && !found; ++attempt) {
      found = listenOnPair(options_.Address, 0, listen1_, listen2_);
    }
    if (!found) {
      std::fprintf(stderr, "fake_forecourt: no pair of ports\n");
      std::abort();
    }
  }
  port_ = portOf(listen1_);
  subscription_ = station_.Subscribe([this](const Message& m) {
    const std::string frame = binary::Frame(binary::EncodeEvent(m));
    std::vector<std::shared_ptr<conn>> targets;
    {
      std::lock_guard lock(mu_);
      for (const auto& c : conns_) {
        std::lock_guard state(c->stateMu);
        if (c->apc == 2 && c->loggedOn) targets.push_back(c);
      }
    }
    for (const auto& c : targets) write(*c, frame);
  });
  threads_.emplace_back([this, fd = listen1_] { acceptLoop(1, fd); });
  threads_.emplace_back([this, fd = listen2_] { acceptLoop(2, fd); });
  threads_.emplace_back([this] { heartbeatLoop(); });
}

BinaryListener::~BinaryListener() { Stop(); }

void BinaryListener::Stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mu_);
    if (stopped_) return;
    stopped_ = true;
    for (int fd : {listen1_, listen2_}) {
      if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
    for (const auto& c : conns_) ::shutdown(c->fd, SHUT_RDWR);
  }
  cv_.notify_all();
  station_.Unsubscribe(subscription_);
  // Connection threads are added while serving; take them in rounds until none is left.
  for (;;) {
    {
      std::lock_guard lock(mu_);
      threads.swap(threads_);
    }
    if (threads.empty()) break;
    for (auto& t : threads) t.join();
    threads.clear();
  }
  std::lock_guard lock(mu_);
  for (int fd : {listen1_, listen2_}) {
    if (fd >= 0) ::close(fd);
  }
  listen1_ = listen2_ = -1;
  for (const auto& c : conns_) ::close(c->fd);
  conns_.clear();
  for (auto& fillers : fillers_) {
    for (const auto& f : fillers) ::close(f.fd);
    fillers.clear();
  }
}

void BinaryListener::acceptLoop(int apc, int listenFd) {
  for (;;) {
    {
      // A stalled port is not accepted on; SetStallDial fills its queue once this loop has said so.
      std::unique_lock lock(mu_);
      if (stall_[apc - 1] && !stalled_[apc - 1]) {
        stalled_[apc - 1] = true;
        cv_.notify_all();
      }
      cv_.wait(lock, [&] { return stopped_ || !stall_[apc - 1]; });
      stalled_[apc - 1] = false;
      if (stopped_) return;
    }
    pollfd p{listenFd, POLLIN, 0};
    const int ready = ::poll(&p, 1, kAcceptPollMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    {
      std::lock_guard lock(mu_);
      if (stall_[apc - 1]) continue;
    }
    sockaddr_in peer{};
    socklen_t peerLen = sizeof peer;
    const int fd = ::accept(listenFd, reinterpret_cast<sockaddr*>(&peer), &peerLen);
    std::lock_guard lock(mu_);
    if (fd < 0 || stopped_) {
      if (fd >= 0) ::close(fd);
      if (stopped_ || (errno != EINTR && errno != ECONNABORTED)) return;
      continue;
    }
    auto& fillers = fillers_[apc - 1];
    const auto own = std::find_if(fillers.begin(), fillers.end(),
                                  [&](const filler& f) { return f.localPort == ntohs(peer.sin_port); });
    if (own != fillers.end()) {  // a stall's own filler, left in the queue until now
      ::close(own->fd);
      fillers.erase(own);
      ::close(fd);
      continue;
    }
    auto c = std::make_shared<conn>();
    c->apc = apc;
    c->fd = fd;
    conns_.push_back(c);
    ++accepted_[apc - 1];
    threads_.emplace_back([this, c] { serve(c); });
  }
}

bool BinaryListener::write(conn& c, const std::string& octets) {
  std::lock_guard lock(c.writeMu);
  std::size_t off = 0;
  while (off < octets.size()) {
    const auto n = ::send(c.fd, octets.data() + off, octets.size() - off, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<std::size_t>(n);
  }
  return true;
}

bool BinaryListener::sleepFor(std::chrono::milliseconds d) {
  std::unique_lock lock(mu_);
  return !cv_.wait_for(lock, d, [&] { return stopped_; });
}

void BinaryListener::serve(std::shared_ptr<conn> c) {
  std::string inbox;
  char chunk[4096];
  for (;;) {
    const auto n = ::recv(c->fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    inbox.append(chunk, static_cast<std::size_t>(n));
    for (auto etx = inbox.find('\x03'); etx != std::string::npos; etx = inbox.find('\x03')) {
      const std::string octets = inbox.substr(0, etx + 1);
      inbox.erase(0, etx + 1);
      const auto app = binary::Unframe(octets);
      if (!app || app->empty()) continue;  // bad frames are skipped, heartbeats need no answer
      const auto req = binary::DecodeRequest(*app);
      if (!req) {
        Message reject = Station::Reject("01H", "");
        write(*c, binary::Frame(binary::EncodeEvent(reject, static_cast<std::uint8_t>(c->apc))));
        continue;
      }
      Logon mode;
      {
        std::lock_guard lock(mu_);
          requests_.push_back({c->apc, req->Name, req->SubCode, req->Body, binary::ToHex(*app)});
        mode = logon_[c->apc - 1];
      }
      cv_.notify_all();
      if (options_.OnRequest) options_.OnRequest({c->apc, req->Name, req->SubCode, req->Body, binary::ToHex(*app)});

      bool loggedOn;
      {
        std::lock_guard state(c->stateMu);
        loggedOn = c->loggedOn;
      }
      Message reply;
      if (req->Name == "FcLogon_req") {
        if (mode == Logon::Silent) continue;
        reply = mode == Logon::Refuse ? Station::Reject("03H", req->Name) : station_.Handle(req->Name, req->SubCode, req->Body);
        if (reply.Name == "FcLogon_resp") {
          std::lock_guard state(c->stateMu);
          c->loggedOn = true;
        }
      } else if (!loggedOn) {
        continue;
      } else {
        reply = station_.Handle(req->Name, req->SubCode, req->Body);
      }
      const std::string frame = binary::Frame(binary::EncodeReply(reply, *req, static_cast<std::uint8_t>(c->apc)));
      std::optional<Outcome> outcome;
      {
        std::lock_guard lock(interceptMu_);
        if (interceptor_) outcome = interceptor_(*req, frame);
      }
      if (!outcome) {
        write(*c, frame);
        continue;
      }
      if (outcome->Delay.count() > 0 && !sleepFor(outcome->Delay)) return;
      if (outcome->Drop) {
        ::shutdown(c->fd, SHUT_RDWR);
        break;
      }
      for (const auto& w : outcome->Writes) write(*c, w);
    }
  }
  {
    std::lock_guard state(c->stateMu);
    c->loggedOn = false;
  }
  {
    std::lock_guard lock(mu_);
    c->open = false;
  }
  cv_.notify_all();
}

void BinaryListener::heartbeatLoop() {
  const std::string frame = binary::Heartbeat();
  for (;;) {
    std::chrono::milliseconds every;
    std::vector<std::shared_ptr<conn>> targets;
    {
      std::unique_lock lock(mu_);
      cv_.wait_for(lock, heartbeat_.count() > 0 ? heartbeat_ : std::chrono::milliseconds(50),
                   [&] { return stopped_; });
      if (stopped_) return;
      every = heartbeat_;
      if (every.count() > 0) targets = conns_;
    }
    for (const auto& c : targets) write(*c, frame);
  }
}

void BinaryListener::SetLogon(int apc, Logon mode) {
  std::lock_guard lock(mu_);
  logon_[apc - 1] = mode;
}

void BinaryListener::SetHeartbeat(std::chrono::milliseconds interval) {
  {
    std::lock_guard lock(mu_);
    heartbeat_ = interval;
  }
  cv_.notify_all();
}

void BinaryListener::SetInterceptor(Interceptor i) {
  std::lock_guard lock(interceptMu_);
  interceptor_ = std::move(i);
}

void BinaryListener::SetStallDial(int apc, bool on) {
  std::unique_lock lock(mu_);
  const int fd = apc == 1 ? listen1_ : listen2_;
  if (stopped_ || fd < 0 || stall_[apc - 1] == on) return;
  stall_[apc - 1] = on;
  cv_.notify_all();
  if (!on) {
    // The accept loop takes the filler out of the queue and lets it go; the rest is accepted as usual.
    ::listen(fd, kBacklog);
    return;
  }
  cv_.wait(lock, [&] { return stopped_ || stalled_[apc - 1]; });
  if (stopped_) return;
  // With a backlog of 0 the queue holds one connection; the listener's own dial takes that place, and the
  // kernel then drops every further connection request unanswered.
  ::listen(fd, 0);
  sockaddr_in self{};
  socklen_t len = sizeof self;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len);
  if (self.sin_addr.s_addr == htonl(INADDR_ANY)) self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int own = ::socket(AF_INET, SOCK_STREAM, 0);
  if (own < 0) return;
  sockaddr_in local{};
  len = sizeof local;
  if (::connect(own, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
      ::getsockname(own, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
    ::close(own);
    return;
  }
  fillers_[apc - 1].push_back({own, ntohs(local.sin_port)});
}

void BinaryListener::RefuseAPC2() {
  std::lock_guard lock(mu_);
  if (listen2_ >= 0) ::shutdown(listen2_, SHUT_RDWR);
}

std::shared_ptr<BinaryListener::conn> BinaryListener::newest(int apc) const {
  std::lock_guard lock(mu_);
  for (auto it = conns_.rbegin(); it != conns_.rend(); ++it) {
    if ((*it)->apc == apc) return *it;
  }
  return nullptr;
}

bool BinaryListener::Send(int apc, const std::string& octets) {
  auto c = newest(apc);
  return c && write(*c, octets);
}

void BinaryListener::DropConnections() {
  std::lock_guard lock(mu_);
  for (const auto& c : conns_) ::shutdown(c->fd, SHUT_RDWR);
}

std::vector<BinaryListener::LoggedRequest> BinaryListener::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

bool BinaryListener::WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] { return requests_.size() >= n || stopped_; }) && requests_.size() >= n;
}

int BinaryListener::Accepted(int apc) const {
  std::lock_guard lock(mu_);
  return accepted_[apc - 1];
}

bool BinaryListener::WaitNoneOpen(int apc, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] {
    return std::none_of(conns_.begin(), conns_.end(), [&](const auto& c) { return c->apc == apc && c->open; });
  });
}

int BinaryListener::LoggedOn(int apc) const {
  std::lock_guard lock(mu_);
  int n = 0;
  for (const auto& c : conns_) {
    std::lock_guard state(c->stateMu);
    if (c->apc == apc && c->loggedOn) ++n;
  }
  return n;
}

}  // namespace fake_forecourt
