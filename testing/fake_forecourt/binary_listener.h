// The simulator's binary listener: the controller's pair of ports on loopback, APC 1 (requests and replies)
// on Port() and APC 2 (unsolicited messages) on Port() + 1, each with its own logon.
//
// Every request is handed to the station and its reply written back; the station's announcements go out
// on every logged-on APC 2 connection. Each received request is logged with its bytes. Faults are set by
// the test: the logon of either port refused (reject 03H, as for a wrong access code) or left silent, the
// APC 2 port closed so that its dial is refused, a stalled dial on either port (the listener stops
// accepting there and fills its own listen queue, so that a new connection attempt is never answered),
// heartbeats at any rate or none, and an interceptor that
// sees each request with its reply frame and decides what is written instead (late, misnamed, split,
// joined, corrupted, truncated or no reply, junk, or the connection dropped mid-request). `Send` writes
// raw octets on the newest connection of a port.
//
// Choices where the controller is left open: a connection that has not logged on is answered only to a
// logon; the simulator's heartbeat is the empty frame, like the client's; after a refused logon the
// connection stays open.
//
// Thread safety: every member may be called from any thread while the listener serves.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/fake_forecourt/binary_codec.h"
#include "testing/fake_forecourt/station.h"

namespace fake_forecourt {

class BinaryListener {
 public:
  enum class Logon { Accept, Refuse, Silent };

  struct LoggedRequest {
    int Apc = 1;
    std::string Name;
    std::string SubCode;
    boost::json::object Body;
    std::string Bytes;  // the application message, spaced hexadecimal
  };

  // What to write for one request instead of its reply.
  struct Outcome {
    std::vector<std::string> Writes;  // raw octets, one write each
    std::chrono::milliseconds Delay{0};  // before the first write
    bool Drop = false;                   // close the connection instead of writing
  };
  using Interceptor = std::function<std::optional<Outcome>(const binary::Request& req, const std::string& replyFrame)>;

  struct Options {
    std::string Address = "127.0.0.1";  // IPv4
    int Port = 0;                       // APC 1; 0: any free pair
    // Sees every request as it is logged, on the thread that serves its connection.
    std::function<void(const LoggedRequest&)> OnRequest;
  };

  // Listens on two consecutive ports at once. With no port given, takes a free pair outside the range the
  // kernel binds outgoing connections in (where their TIME-WAITs cannot take it) and aborts the test binary
  // when no free pair can be had; with one given, throws std::runtime_error when either is taken.
  explicit BinaryListener(Station& station);
  BinaryListener(Station& station, Options options);
  ~BinaryListener();
  BinaryListener(const BinaryListener&) = delete;
  BinaryListener& operator=(const BinaryListener&) = delete;

  int Port() const { return port_; }

  void SetLogon(int apc, Logon mode);
  // Zero sends none.
  void SetHeartbeat(std::chrono::milliseconds interval);
  // Replaces the interceptor; returns once no call of the previous one is running.
  void SetInterceptor(Interceptor i);
  // Closes the APC 2 port: later dials to it are refused.
  void RefuseAPC2();
  // While on, the port accepts nothing: a dial to it is never answered. In force when this returns.
  void SetStallDial(int apc, bool on);
  // Writes `octets` on the newest connection of `apc`; false when there is none.
  bool Send(int apc, const std::string& octets);
  // Closes every connection (the ports stay open).
  void DropConnections();

  std::vector<LoggedRequest> Requests() const;
  bool WaitForRequests(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // The number of connections ever accepted on `apc`, and those logged on now.
  int Accepted(int apc) const;
  int LoggedOn(int apc) const;
  // Waits until no connection on `apc` is open any more (the peer closed it, or it was dropped).
  bool WaitNoneOpen(int apc, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  void Stop();

 private:
  struct conn;
  void acceptLoop(int apc, int listenFd);
  void serve(std::shared_ptr<conn> c);
  void heartbeatLoop();
  bool write(conn& c, const std::string& octets);
  std::shared_ptr<conn> newest(int apc) const;
  bool sleepFor(std::chrono::milliseconds d);  // false when stopped

  Station& station_;
  Options options_;
  int port_ = 0;
  int listen1_ = -1, listen2_ = -1;
  int subscription_ = 0;

  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool stopped_ = false;
  Logon logon_[2] = {Logon::Accept, Logon::Accept};
  std::chrono::milliseconds heartbeat_{0};
  std::mutex interceptMu_;   // held while the interceptor runs
  Interceptor interceptor_;  // guarded by interceptMu_
  std::vector<LoggedRequest> requests_;
  std::vector<std::shared_ptr<conn>> conns_;
  int accepted_[2] = {0, 0};
  // Stalled dials: asked for, and in force (the accept loop has stopped and the queue is full).
  bool stall_[2] = {false, false};
  bool stalled_[2] = {false, false};
  struct filler {
    int fd;
    int localPort;
  };
  std::vector<filler> fillers_[2];  // the listener's own connections filling a stalled port's queue

  std::vector<std::thread> threads_;
};

}  // namespace fake_forecourt
