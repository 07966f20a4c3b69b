// transport: one connection to the forecourt controller in one wire protocol. The client (client.h) holds
// one at a time; both protocols hand it the same protocol-neutral `message`.
//
// A transport is connected at most once. Its shutdown runs once, whoever causes it, and then calls the
// disconnect callback with the cause (an empty Error when the shutdown was asked for by Close). A fresh
// transport is built for every reconnection.
//
// Every message from the controller that is not the reply to a pending request goes to the event
// callback, which runs on the transport's own reading task.
//
// Request bodies travel as JSON text of one object (the keys of each request are those the client's
// requests name); an empty text or "null" is sent as the empty object. Reply bodies come back as JSON
// text in `message::Data`, in the same shape whichever protocol carried them.
//
// Thread safety: every operation may be called from any thread at any time; any number of requests may
// wait at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "libs/DOMS/config.h"
#include "libs/DOMS/logger.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/json/codec.h"

namespace DOMS {

// The controller's identity as reported at logon.
struct FcInfo {
  std::string CountryCode;
  std::int64_t FcHwType = 0;
  std::string FcHwVersionNo;
  std::int64_t FcSwType = 0;
  std::string FcSwVersionNo;
  std::string FcSwDate;

  friend bool operator==(const FcInfo&, const FcInfo&) = default;
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&FcInfo::CountryCode>("CountryCode"), Field<&FcInfo::FcHwType>("FcHwType"),
                  Field<&FcInfo::FcHwVersionNo>("FcHwVersionNo"), Field<&FcInfo::FcSwType>("FcSwType"),
                  Field<&FcInfo::FcSwVersionNo>("FcSwVersionNo"), Field<&FcInfo::FcSwDate>("FcSwDate"));
  }
};

// One controller message. `Data` is the body, a JSON object kept as text. As JSON (the JPL envelope)
// the keys are "name", "subCode", "solicited" (only when present), "correlationId" (only when not
// empty) and "data".
struct message {
  std::string Name;
  std::string SubCode;
  std::optional<bool> Solicited;
  std::string CorrelationID;
  platform::RawJSON Data;

  friend bool operator==(const message&, const message&) = default;
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&message::Name>("name"), Field<&message::SubCode>("subCode"),
                  Field<&message::Solicited>("solicited", OmitEmpty),
                  Field<&message::CorrelationID>("correlationId", OmitEmpty), Field<&message::Data>("data"));
  }
};

// "doms: not connected": a request made while no logon is in force, or whose connection went down
// while it waited. Compare with Is().
extern const platform::Error ErrNotConnected;

// The controller's refusal of a request ("RejectMessage_resp").
struct RejectError {
  std::string Code;        // "02H"
  std::string Info;
  std::string InfoText;
  std::string RejectedID;  // the extended message code of the refused request

  // "doms: request rejected: syntax_error info=12 bad field"
  std::string Error() const;
  // The same text as an error value, recognisable with IsRejectError.
  platform::Error ToError() const;
  friend bool operator==(const RejectError&, const RejectError&) = default;
};

// True when `err` (or its cause) was made by RejectError::ToError.
bool IsRejectError(const platform::Error& err);

// The RejectError of a "RejectMessage_resp" body; a body that does not decode leaves the fields empty.
RejectError rejectFromData(std::string_view body);

// Receives every message that is no reply to a pending request. Runs on the transport's reading task.
using EventCallback = std::function<void(const message&)>;
// Receives the cause of the transport's shutdown; an empty Error when Close asked for it.
using DisconnectCallback = std::function<void(const platform::Error& cause)>;

class transport {
 public:
  virtual ~transport() = default;

  // Shuts the connection down (once) and returns once the transport's own tasks have ended, but for the
  // one it is called on (a callback that closes): after it no callback of this transport runs.
  virtual platform::Result<void> Close() = 0;
  // Opens the connection, logs on and starts the background tasks.
  virtual platform::Result<void> Connect(const platform::Context& ctx) = 0;
  // The identity received at logon (empty before).
  virtual ::DOMS::FcInfo FcInfo() const = 0;
  // True from a completed logon until the shutdown.
  virtual bool IsConnected() const = 0;
  // Sends one request and waits for its reply. `data` is the JSON text of the body.
  virtual platform::Result<message> Request(const platform::Context& ctx, std::string_view name,
                                            std::string_view subCode, std::string_view data) = 0;
  // The protocol version the controller announced (empty when none).
  virtual std::string Version() const = 0;
};

// Builds the transport of one protocol. `cfg` has its defaults applied; `log` is never null.
using TransportFactory = std::function<std::shared_ptr<transport>(const Config& cfg, std::shared_ptr<Logger> log,
                                                                  EventCallback onEvent,
                                                                  DisconnectCallback onDisconnect)>;

}  // namespace DOMS
