// Call: the one way the business logic talks HTTP to outside services that have no client of their own
// (the cashless wallet, the card scheme, the local wrapper process). One request, the raw answer back;
// what a status code means is the caller's business.
//
// Each call runs under a trace span ("makeApiCallWithHeader" or "makeApiCallWithoutHeader", type
// "Http"), with a deadline of 30 seconds (or the context's, when earlier) over the whole exchange, body
// included, and with TLS verification on. Header names are sent in canonical form ("content-type" goes
// out as "Content-Type"), each set to its single value.
//
// Results: every status, 4xx and 5xx included, is a normal answer with an empty Err. A request that
// cannot be built (bad method, address or header) or sent (no connection, TLS, time-out, cancellation)
// gives status 0, no body and an error, which is also reported to the error tracker (without request
// breadcrumbs). The stop that the context carries (platform/context/stop.h) does not end an exchange: the
// calls made here move money (a wallet charge, a card scheme's), whose effect at the peer can't be taken
// back once they are out; they keep to their deadline, and a caller that gives up still ends them. A body cut off after the status arrived gives that status, what came of the body and the
// error, unreported.
//
// Thread safety: calls share no state and may run in parallel.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"

namespace Http {

using Header = std::map<std::string, std::string>;

struct CallResult {
  std::string Body;
  int StatusCode = 0;
  platform::Error Err;
};

CallResult Call(const platform::Context& ctx, std::string_view method, std::string_view url,
                std::optional<std::string> body);
CallResult Call(const platform::Context& ctx, std::string_view method, std::string_view url,
                std::optional<std::string> body, const Header& header);

// First letter and each letter after a hyphen in upper case, the rest in lower case; a name with a
// character that is not allowed in header names is returned unchanged.
std::string CanonicalHeaderKey(std::string_view name);

}  // namespace Http
