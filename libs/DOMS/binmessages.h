// Binary request encoding and reply decoding: the controller's application messages in and out of the
// protocol-neutral form the client speaks (a message name, a sub-code text and a JSON body).
//
// A request becomes a five-byte head (APC, 0xFF, extended code low byte first, sub-code) and a data part
// written field by field from the body. Where the body holds a value that its field cannot carry exactly
// (an id that is not one or two digits, an amount with a non-digit or more digits than the field has) the
// request is refused before anything is written, so a typo never reaches a pump as another pump's id or a
// smaller amount. A missing value is written as zeros.
//
// A reply or event becomes a `message` whose body has the keys and value shapes of the JSON protocol, so
// the client reads both protocols with one set of parsers. A reply whose id, count, money, volume or price
// field is cut short fails to decode instead of reading as zero; rejects, the tails the layout marks as
// optional and the lists that end at the first short entry keep reading what is there.
//
// The two tables (`binMsgReq`, `binRespName`) are built once before main and only read afterwards; every
// function here is pure and safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "libs/DOMS/binfields.h"
#include "libs/DOMS/dpl.h"
#include "libs/DOMS/transport.h"
#include "libs/platform/errors/error.h"

namespace DOMS {

// "doms: message not supported by the binary transport"; a request outside `binMsgReq` fails with it
// followed by ": " and the name.
extern const platform::Error errBinaryUnsupportedMessage;
// "doms: value does not fit its binary field"; followed by the request, the key and the value.
extern const platform::Error errBinaryFieldValue;

struct binCode {
  std::uint8_t apc = 1;
  std::uint16_t extendedCode = 0;
};

// Request name to its APC and extended code; also the list of requests the binary transport supports.
const std::map<std::string, binCode, std::less<>>& binMsgReq();
// Extended code to reply name.
const std::map<std::uint16_t, std::string>& binRespName();

// The low 8 bits of the hexadecimal number at the start of `s` ("03H" is 3, "0AH" 10, "" 0, "100H" 0).
std::uint8_t subcByte(std::string_view s);
// The request body (a JSON text) as a generic JSON object; anything that is not an object gives {}.
boost::json::object toMap(std::string_view dataJson);

struct binRequest {
  std::uint8_t apc = 1;
  bytes appMsg;
};

platform::Result<binRequest> encodeBinaryRequest(std::string_view name, std::string_view subCode,
                                                 std::string_view dataJson);
platform::Result<void> encodeBinaryData(binWriter& w, std::string_view name, std::uint8_t subc,
                                        const boost::json::object& m);
platform::Result<void> encodeChangePriceSet(binWriter& w, const boost::json::object& m);
void encodePaymentParams(binWriter& w, const boost::json::object& m);

// Decodes one application message from the controller. Errors: "doms: binary message too short",
// "doms: extended response too short", "doms: unexpected binary message code 0x%02X",
// "doms: unknown response extended code 0x%04X", "doms: decode %s: %w".
platform::Result<message> decodeAppMessage(std::string_view appMsg);
// The body of the message `name` (extended code `baseEXTC`, sub-code `subc`) from its data part.
platform::Result<boost::json::object> decodeBinaryResponse(std::string_view name, std::uint16_t baseEXTC,
                                                           std::uint8_t subc, std::string_view data);
// The extended code a reply to the request `name` carries (0 when the request is not in the table).
std::uint16_t binReplyCode(std::string_view requestName);

}  // namespace DOMS
