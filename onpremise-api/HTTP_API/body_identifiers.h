// Body identifiers: the uuids that request bodies carry into the store (a split's bills and lines), or
// carry into an answer the front end sends back to be stored (a merge, a join of lines), held to the rule
// of the path texts (path_texts.h) before any operation runs. A line stored under a uuid that no path
// parameter may hold could never be edited or removed again, and a move refused half-way through its list
// would leave the bills before the refused uuid moved; so the whole body is checked first, and the first
// uuid refused answers 400 with what is wrong with it ("product uuid too long"). An empty uuid passes, as
// it always has. A decoded JSON text is valid UTF-8 already (the reader makes U+FFFD of a stray byte), so
// only a length refuses one today; the rule is the whole rule of the path texts all the same.
//
// The bodies checked, and the uuids of each:
//   - a list of bills (a split, a merge): each bill's ("bill uuid"); of each of its lines and packaging
//     lines, its own ("product uuid") and those joined into it ("joined products uuid"); of each of its
//     removed lines, its own ("product uuid");
//   - a list of lines (a join of lines): of each line, its own and those joined into it;
//   - a move of bills to a table: each of its list ("bill uuid").
// Input<Body<T>> (endpoint.h) applies the rule to every body of these types an endpoint declares.
//
// Thread safety: pure functions.
#pragma once

#include <optional>
#include <string>

#include "libs/platform/json/values.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace HTTP_API {

// The refusal of the first identifier of the body that the rule refuses, or nothing when all may go on.
std::optional<std::string> IdentifiersRefusal(const platform::List<DataStructures::OrderBill>& bills);
std::optional<std::string> IdentifiersRefusal(const platform::List<DataStructures::OrderProducts>& lines);
std::optional<std::string> IdentifiersRefusal(const DataStructures::MoveTablesRequest& move);

}  // namespace HTTP_API
