// The shape of every store operation (internal to BoltDB): a trace span named after the operation (type
// "BoltDB") under the request context, the work (one transaction, as a rule), and, when the work fails,
// a report with CustomSentry::CaptureError on the span's context as the operation's policy says. The
// answer is the work's own, the value or the error in a Result: bodies return what the operation
// answers, nothing is handed out through captured variables.
//
// Which failures are reported is said in one place per operation, the Reports argument of its call of
// run (or traced), and decided in one place, reportable() below:
//   All             every failure, ErrNotFound included (the default)
//   AllButNotFound  every failure except ErrNotFound, which the operation's callers take as an answer
//   None            no failure: the callers report what they need
//   Undecodable     only the failure of decoding the stored record the operation read; the body keeps
//                   that failure where run's `undecodable` points
// Reports of stored data skipped without failing (an index entry without its record) are made apart,
// once the operation has ended (issued_bills_index.h).
//
// Thread safety: as the kv::Env they run on (any thread); a body runs on the calling thread.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/kv/env.h"
#include "libs/platform/kv/txn.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace BoltDB {

inline constexpr std::string_view kSpanType = "BoltDB";

// Which failures of an operation reach the error tracker (see above).
enum class Reports { All, AllButNotFound, None, Undecodable };

enum class Access { Read, Write };

// Whether `failure` of an operation under `reports` is reported. `undecodable`: the decode failure the
// operation met in a stored record, when it met one (only Reports::Undecodable looks at it).
inline bool reportable(Reports reports, const platform::Error& failure, const platform::Error* undecodable) {
  switch (reports) {
    case Reports::All:
      return true;
    case Reports::AllButNotFound:
      return !failure.Is(InternalErrors::ErrNotFound);
    case Reports::None:
      return false;
    case Reports::Undecodable:
      return undecodable != nullptr && !undecodable->Empty() && failure.Is(*undecodable);
  }
  return true;
}

// `work(spanContext)`, a function giving a Result, under a span named `name`; its failure reported as
// `reports` says.
template <class Work>
auto traced(const platform::Context& ctx, std::string_view name, Reports reports, Work&& work,
            const platform::Error* undecodable = nullptr) {
  auto span = platform::tracing::StartSpan(ctx, name, kSpanType);
  auto answer = work(span.Ctx());
  if (!answer && reportable(reports, answer.error(), undecodable)) {
    CustomSentry::CaptureError(span.Ctx(), answer.error());
  }
  span.End();
  return answer;
}

// The write transaction that the operations called on this thread join instead of opening their own
// (OpenBillsStore::InOneWrite); no file outside one. Reads inside it see its writes. An operation that fails
// half done inside it leaves its part in the shared write, which InOneWrite rolls back whole when its
// work answers the failure.
struct SharedWrite {
  platform::kv::Env* env = nullptr;
  platform::kv::Txn* txn = nullptr;
};
inline thread_local SharedWrite sharedWrite;

// One transaction on `env` running `body(txn)`, which gives the answer as a Result<Value> (Value may be
// void), without a span of its own: for an operation whose span also covers work before its transaction.
// Inside a shared write on the same file the body runs in that write.
// REQUIRES: a write's body follows kv::Env::Update's rule (it may run again when the file grows), so it
// gives its effects only through the transaction and its answer only through its return value.
template <class Body>
auto transact(platform::kv::Env& env, Access access, Body&& body) -> std::invoke_result_t<Body&, platform::kv::Txn&> {
  using Answer = std::invoke_result_t<Body&, platform::kv::Txn&>;
  using Value = typename Answer::value_type;
  if (sharedWrite.env == &env) return body(*sharedWrite.txn);
  if constexpr (std::is_void_v<Value>) {
    return access == Access::Write ? env.Update(body) : env.View(body);
  } else {
    std::optional<Value> value;
    auto once = [&](platform::kv::Txn& tx) -> platform::Result<void> {
      auto answer = body(tx);
      if (!answer) return platform::Fail(answer.error());
      value = std::move(*answer);
      return {};
    };
    auto done = access == Access::Write ? env.Update(once) : env.View(once);
    if (!done) return platform::Fail(done.error());
    return std::move(*value);
  }
}

// The operation `operation`: one transaction (transact, with its REQUIRES) under the operation's span.
template <class Body>
auto run(platform::kv::Env& env, const platform::Context& ctx, std::string_view operation, Access access, Body&& body,
         Reports reports = Reports::All, const platform::Error* undecodable = nullptr)
    -> std::invoke_result_t<Body&, platform::kv::Txn&> {
  auto transaction = [&](const platform::Context&) { return transact(env, access, body); };
  return traced(ctx, operation, reports, transaction, undecodable);
}

}  // namespace BoltDB
