// One connection pair of the binary transport: APC 1 (the configured port) carries the logon, every
// request and its reply; APC 2 (the next port) carries its own logon and the controller's unsolicited
// messages. Both carry the client's heartbeat, and the loss of either ends the pair.
//
// Tasks: one reader per connection and one heartbeat task for both, each holding the pair alive until it
// ends. Requests run one at a time under `reqMu`, from encoding until their reply. A message on APC 1 is
// the waiting request's reply only when it answers that request (its own reply code, a multi-message for
// a pump status request, or a reject); any other is logged and dropped, so a stray message can fail a
// request but never complete it. Frames with a wrong checksum are skipped as bad frames; a frame longer
// than the protocol allows ends the pair.
//
// The shutdown (`closeWithCause`) runs once, whoever calls it first, and then the disconnect callback.
//
// Thread safety: every public member may be called from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "libs/DOMS/transport.h"

namespace DOMS {

class binaryConns;

// One TCP connection of a pair.
class binaryConn {
 public:
  binaryConn(int apc, bool solicited) : apc(apc), solicited(solicited) {}

  const int apc;
  const bool solicited;

  // Opens the stream to Host at Port + apc - 1, bounded by DialTimeout and by `ctx`.
  platform::Result<void> dial(const platform::Context& ctx, const Config& cfg);
  // Writes one whole frame; frames of different callers never interleave.
  platform::Result<void> write(std::string_view frame);
  // The next message, skipping heartbeats and frames or messages that do not decode. Every frame that
  // arrives renews the `deadline`.
  platform::Result<message> readOneFrame(platform::Duration deadline, Logger& log);
  // Wakes a blocked read or write; the stream itself is released with the connection.
  void shutdown();

 private:
  platform::Result<std::string> readFrameOctets(platform::Duration deadline);

  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_{io_};
  int fd_ = -1;
  std::mutex writeMu_;
  std::string inbox_;  // octets read and not yet framed; reader task only
};

class binaryConns : public std::enable_shared_from_this<binaryConns> {
 public:
  binaryConns(const Config& cfg, std::shared_ptr<Logger> log, EventCallback onEvent, DisconnectCallback onDisconnect);

  // Opens and logs on both connections and starts the tasks. On a failure both streams are closed,
  // no task runs and the disconnect callback is not called.
  static platform::Result<std::shared_ptr<binaryConns>> dialBinary(const platform::Context& ctx, const Config& cfg,
                                                                    std::shared_ptr<Logger> log, EventCallback onEvent,
                                                                    DisconnectCallback onDisconnect);

  platform::Result<message> request(const platform::Context& ctx, std::string_view name, std::string_view subCode,
                                    std::string_view data);
  // Shuts the pair down once (closed_ marks it); the disconnect callback receives `cause` (empty for a
  // requested close).
  void closeWithCause(const platform::Error& cause);
  // Closes the streams without the shutdown's callback: a pair that never got going.
  void closeConns();
  // REQUIRES: the pair is shut down. Returns once its tasks have ended, so that no callback of the pair
  // runs afterwards; called from one of those tasks, it waits for the others only.
  void waitTasks();

  bool connected() const;
  std::string version() const;
  ::DOMS::FcInfo fcInfo() const;

 private:
  platform::Result<::DOMS::FcInfo> doLogon(binaryConn& conn);
  void start();
  // Runs `task` as one of the pair's counted tasks on a thread of its own.
  void spawn(void (binaryConns::*task)(binaryConn*), binaryConn* conn);
  void readLoop(binaryConn* conn);
  void heartbeatLoop(binaryConn*);
  void dispatchEvent(const message& msg);
  void deliverReply(const message& msg);

  const Config cfg_;
  const std::shared_ptr<Logger> log_;
  const EventCallback onEvent_;
  const DisconnectCallback onDisconnect_;

  binaryConn apc1_{1, true};
  binaryConn apc2_{2, false};

  std::mutex reqMu_;

  // The reply slot of the request that waits now; guarded by replyMu_, which also guards closed_.
  std::mutex replyMu_;
  std::condition_variable replyCv_;
  std::optional<std::string> waitingFor_;  // the name of the waiting request
  std::optional<message> reply_;
  bool closed_ = false;

  std::mutex tasksMu_;
  std::condition_variable tasksCv_;
  int tasks_ = 0;  // running tasks; guarded by tasksMu_

  mutable std::shared_mutex stateMu_;
  bool connected_ = false;
  std::string ver_;
  ::DOMS::FcInfo fc_;

};

}  // namespace DOMS
