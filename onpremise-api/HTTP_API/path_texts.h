// Path texts: the one rule for the text path parameters of every route. Each such text goes on as it came
// (after percent-decoding): as a key of the store (a bill's, line's or delivery order's id), into a text
// field of a message to the cloud, whose fields must hold valid UTF-8, or both. So a text that neither
// can take is the request's fault and is refused before any operation runs, with 400 and what is wrong
// with it:
//   - bytes that are not valid UTF-8: "path parameter <name> is not valid UTF-8";
//   - a text longer than the longest identifier (DataStructures/identifiers.h), which names no record the
//     store has or can take: "<name, its underscores as blanks> too long" ("bill uuid too long").
// Input<Text> (endpoint.h) applies it to every text parameter an endpoint declares; the handlers written
// by hand read theirs with TextParam or check them with TextParamsPass.
//
// A uuid a request body carries (body_identifiers.h) meets the same rule, said of the body:
// "<name, its underscores as blanks> in the body is not valid UTF-8" and "<...> too long".
//
// Thread safety: pure functions; TextParam and TextParamsPass act on the caller's request only.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "onpremise-api/HTTP_API/router.h"

namespace HTTP_API {

// The refusal of path parameter `name` holding `text`, or nothing when it may go on.
std::optional<std::string> PathTextRefusal(std::string_view name, std::string_view text);

// The refusal of the identifier `name` (a bill's or line's uuid) holding `text` in a request body, or
// nothing when it may go on.
std::optional<std::string> BodyIdentifierRefusal(std::string_view name, std::string_view text);

// The text of path parameter `name`; nothing, with 400 and the refusal answered, when the rule refuses it.
std::optional<std::string> TextParam(Request& r, std::string_view name);

// Whether the path parameters named in `names` all pass, tried in the order the path names them; false,
// with 400 and the first refusal answered, when one does not.
bool TextParamsPass(Request& r, std::span<const std::string_view> names);

}  // namespace HTTP_API
