// Config: the forecourt client's settings, copied into the client when it is made. A zero duration, an
// empty text or an absent option means "use the default"; withDefaults fills them in. An absent
// AccessCodeOptions list takes the protocol's default options, an explicitly empty one stays empty.
//
// The logon password defaults to the deployment's FORECOURT_PASSWORD setting (environment), or to the
// controller's factory password when that is unset. Neither the password nor the access code built from
// it is ever written to a log record or an error text.
//
// Thread safety: plain values and pure functions (DefaultPassword reads the environment).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/DOMS/logger.h"
#include "libs/DOMS/values/decimals.h"
#include "libs/platform/time/duration.h"

namespace DOMS {

using platform::Duration;

// The wire protocol. Only the exact text "binary" selects the binary transport; anything else is JPL.
using Protocol = std::string;
inline constexpr std::string_view ProtocolJPL = "jpl";
inline constexpr std::string_view ProtocolBinary = "binary";

// TLS for the JPL connection. The controller's certificate chain is always verified, against CAPem or
// CAFile when given and otherwise against the machine's trust store, and its name must match
// ServerName (Host when empty).
struct TLSConfig {
  std::string CAFile;      // PEM file of trusted authorities
  std::string CAPem;       // PEM text of trusted authorities
  std::string ServerName;  // name the certificate must carry; Host when empty
};

struct Config {
  ::DOMS::Protocol Protocol;
  std::string Host;
  int Port = 0;
  std::optional<TLSConfig> TLS;
  std::string PosID;
  std::string Password;
  std::string CountryCode;
  std::string PosVersionID;
  std::optional<std::vector<std::string>> AccessCodeOptions;
  std::string AccessCode;
  Duration FuellingDataInterval{0};
  Duration HeartbeatInterval{0};
  Duration ReceiveTimeout{0};
  Duration RequestTimeout{0};
  Duration DialTimeout{0};
  bool MaintainState = false;
  bool AutoReconnect = false;
  Duration ReconnectBackoff{0};
  Duration ReconnectMaxBackoff{0};
  Duration PollInterval{0};
  Decimals DefaultDecimals;
  std::shared_ptr<::DOMS::Logger> Logger;
};

// The version identifier this client announces at logon when the settings name none.
inline constexpr std::string_view kPosVersionID = "OPA101";
// The controller's factory password, used when neither the settings nor FORECOURT_PASSWORD give one.
inline constexpr std::string_view kFactoryPassword = "XJQ";

// FORECOURT_PASSWORD when set and not empty, else the factory password.
std::string DefaultPassword();

// A copy of `cfg` with every default filled in.
Config withDefaults(Config cfg);

// The access-code option asking for running-fuelling reports every `interval` (whole seconds, at least 1):
// "UNSO_FPSTA_3:MFDR=01" for 1 s.
std::string fpStatusUnsoTag(Duration interval);

// The logon access code: AccessCode when set, else the password and the options joined by ",", for the
// binary protocol with "APPL_ID=<PosID>" appended unless an option already begins with "APPL_ID".
// REQUIRES: cfg has its defaults applied.
std::string buildAccessCode(const Config& cfg);

}  // namespace DOMS
