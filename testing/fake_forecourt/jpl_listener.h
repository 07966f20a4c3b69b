// The simulator's JSON listener: a TCP server (loopback by default, optionally under TLS) speaking the
// framed JSON protocol over a Station. Every request is logged with its bytes, answered by the station with
// the request's correlation id echoed and "solicited": true (both can be switched off), and every station
// announcement is sent to all connections as an unsolicited message. On connect it announces its "jpl"
// version.
//
// Each connection's socket, timers and write queue live on one strand: reads, writes, late replies,
// heartbeats and the close never run at the same time, whichever thread asked for them.
//
// Faults, set at any time: replies late (per request name), withheld, renamed, cut short (a truncated body
// closed by its end byte) or sent without id; the connection dropped when a named request arrives; frames
// split over two writes or preceded by junk; raw bytes sent as they are; heartbeats at any period or none;
// new connections accepted but never read nor answered; and a stalled dial, where the listener stops
// accepting and lets its queue fill so that a new connection attempt is never answered.
//
// Choices where the controller is left open: the version frame goes out as soon as a connection is
// accepted; until a logon succeeds every other request is refused with "03H" ("Not logged on"); after a
// refused logon the connection stays open; its heartbeat is the envelope "heartbeat" with sub-code "00H".
//
// Thread safety: every member may be called from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/fake_forecourt/station.h"

namespace fake_forecourt {

struct Received {
  std::string Name;
  std::string SubCode;
  std::string CorrelationID;
  std::string Data;  // the body as JSON text
  std::string Raw;   // the frame's bytes without STX/ETX
};

struct JPLFaults {
  bool EchoCorrelation = true;
  bool MarkSolicited = true;
  bool SendVersion = true;
  bool SplitFrames = false;
  bool JunkBeforeFrames = false;
  std::chrono::milliseconds Heartbeat{0};  // 0: none
  std::map<std::string, std::chrono::milliseconds> Delay;
  std::set<std::string> Silent;
  std::map<std::string, std::string> Rename;
  std::set<std::string> DropOn;
  std::set<std::string> Truncate;  // requests whose reply is cut in the middle of its JSON
  bool NeverRead = false;          // connections accepted from now on are neither read nor written
  bool StallDial = false;          // new connection attempts are left unanswered
};

// A server certificate and its private key, PEM.
struct TLSIdentity {
  std::string CertPem;
  std::string KeyPem;
};

struct JPLListenerOptions {
  std::string Address = "127.0.0.1";
  int Port = 0;  // 0: any free port
  std::optional<TLSIdentity> TLS;
  // Sees every request as it is logged, on the thread that serves its connection.
  std::function<void(const Received&)> OnRequest;
};

class JPLListener {
 public:
  explicit JPLListener(std::shared_ptr<Station> station, JPLListenerOptions options = {});
  ~JPLListener();
  JPLListener(const JPLListener&) = delete;
  JPLListener& operator=(const JPLListener&) = delete;

  int Port() const;
  // Takes effect for the next frame and the next connection; a change of StallDial is in force when this
  // returns. Not to be called from the listener's own callbacks (OnRequest).
  void SetFaults(JPLFaults faults);
  JPLFaults Faults() const;

  std::vector<Received> Requests() const;
  int Connections() const;  // accepted so far
  // Sends bytes as they are to every open connection.
  void SendRaw(const std::string& bytes);
  // Sends one envelope to every open connection.
  void Send(const Message& m, const std::string& correlationID = {}, bool solicited = false);
  // Closes every open connection.
  void DropAll();
  // Stops accepting; open connections are closed.
  void Stop();

  // The frame of one envelope.
  static std::string Frame(const Message& m, const std::string& correlationID, bool solicited);

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace fake_forecourt
