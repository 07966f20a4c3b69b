// Statuses of failed operations: which HTTP status and text a route answers when its operation returns
// an error.
//
// A route states its own rules, since the statuses of the API are fixed per route: `Failures` holds the
// route's cases, each keyed by the identity of a named error (`err.Is(...)`, never its text), and the
// route's default status. An error is answered by the first of these that applies:
//   1. the route's first case whose error the failure Is, with the case's fixed text or the error's own;
//   2. the route's default status, with the error's own text;
//   3. the common table below (named errors whose status is the same on every route);
//   4. 500 with the error's own text.
// So a route whose answers are "not found: 422 with a fixed text; anything else 500" writes
// `Failures{500, {{InternalErrors::ErrNotFound, 422, "Miza neobstaja"}}}`.
//
// Inputs that do not parse (path parameters, bodies) never reach this table: the handler adapter
// answers them with 400 before the operation runs (endpoint.h).
//
// Thread safety: immutable after construction; read from any thread.
#pragma once

#include <string_view>
#include <vector>

#include "libs/platform/errors/error.h"

namespace HTTP_API {

// An operation's refusal of its input, answered 400 by every route that has no case of its own for it.
inline const platform::Error ErrBadRequest = platform::Error::New("bad request");

struct StatusCase {
  platform::Error Err;        // matched by identity, anywhere in the failure's cause chain
  unsigned Status = 500;
  std::string_view Text = {};  // empty: the error's own message
};

struct Failures {
  // 0: none; the common table and then 500 decide.
  unsigned Status = 0;
  std::vector<StatusCase> Cases = {};
};

struct ErrorAnswer {
  unsigned Status;
  std::string_view Text;  // refers to the error's message or a case's text; use before either goes away
};

// The status and text of `err` on a route with `failures`, by the order above.
ErrorAnswer AnswerFor(const platform::Error& err, const Failures& failures);

// The common table: named errors answered alike on every route that has no case or default for them.
const std::vector<StatusCase>& CommonStatuses();

}  // namespace HTTP_API
