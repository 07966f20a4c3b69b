/*
 * Maps an operation's error to the HTTP status and text a route answers, going from the route's
 * own rules to the shared ones and ending at 500.
 */
#include "onpremise-api/HTTP_API/statuses.h"

#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace HTTP_API {
namespace {

// The pointer refers into `cases`, so it is good while that vector lives.
const StatusCase* firstCase(const platform::Error& err, const std::vector<StatusCase>& cases) {
  for (const auto& c : cases) {
    if (err.Is(c.Err)) return &c;
  }
  return nullptr;
}

ErrorAnswer answer(const platform::Error& err, const StatusCase& c) {
  return {c.Status, c.Text.empty() ? std::string_view(err.Message()) : c.Text};
}

}  // namespace

const std::vector<StatusCase>& CommonStatuses() {
  static const std::vector<StatusCase> table = {
      {ErrBadRequest, 400},
      {InternalErrors::ErrNotFound, 404},
  };
  return table;
}

ErrorAnswer AnswerFor(const platform::Error& err, const Failures& failures) {
  if (const auto* c = firstCase(err, failures.Cases)) return answer(err, *c);
  // A nonzero default hides the common table: with Status 422, ErrNotFound answers 422, not 404.
  if (failures.Status != 0) return {failures.Status, err.Message()};
  if (const auto* c = firstCase(err, CommonStatuses())) return answer(err, *c);
  return {500, err.Message()};
}

}  // namespace HTTP_API
