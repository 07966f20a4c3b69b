// The request values every logic and store operation can read from its context: who calls (employee id)
// and from which cash register (its id, language, currency settings and time zone), plus, for error
// reports, the request path and body under the plain text keys "endpoint" and "payload".
//
// The five register keys are ContextKey identities owned by this package, so no other package can
// collide with them; readers outside use them with Context::ValueAs. Values are set once per context and
// never changed: a derived context adds, it does not overwrite its parent.
//
// Types of the values: UserIdCtxKey and CashRegisterIdCtxKey hold platform::ObjectId, LocaleCtxKey
// std::string, CurrencyConfigCtxKey DataStructures::CurrencyConfig, CashRegisterTimezoneCtxKey
// platform::Zone; "endpoint" and "payload" hold std::string.
//
// None of the operations fails: missing values read as their defaults, and a time-zone name that the
// database does not know (or an empty one) falls back to the machine's zone silently.
//
// Thread safety: pure functions over immutable contexts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "libs/platform/context/context.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/business_unit.h"
#include "onpremise-api/DataStructures/employees.h"

namespace DataStructures {
struct CashRegisterWithBusinessUnit;
}  // namespace DataStructures

namespace usercontext {

extern const platform::ContextKey UserIdCtxKey;
extern const platform::ContextKey CashRegisterIdCtxKey;
extern const platform::ContextKey LocaleCtxKey;
extern const platform::ContextKey CurrencyConfigCtxKey;
extern const platform::ContextKey CashRegisterTimezoneCtxKey;

// The plain text keys set by the HTTP layer.
inline constexpr std::string_view EndpointKey = "endpoint";
inline constexpr std::string_view PayloadKey = "payload";

// `ctx` with `body` under PayloadKey, encoded as JSON laid out with `indent` per level ("\t" or "  "),
// for error reports of the request. Secrets in it are redacted when a report is made, not here.
template <class T>
platform::Context WithPayload(const platform::Context& ctx, const T& body, std::string_view indent) {
  auto encoded = platform::json::Encode(body);
  if (!encoded) return ctx;
  return ctx.WithValue(PayloadKey, platform::json::Indent(*encoded, indent));
}

// A context carrying the employee's id and the register's id, language, currency settings and zone.
platform::Context SetContextValues(const platform::Context& ctx, const platform::ObjectId& userId,
                                   const DataStructures::CashRegisterWithBusinessUnit& cashRegister);

// The acting employee's record as the request's permission check read it, with the name of the catalogue
// set it came from. A later step of the same request may answer from it instead of reading the employee
// again, but only a step that the request reaches without having changed employees: the record is what
// the store held when the check ran.
struct ActingEmployee {
  std::string database;
  DataStructures::Employee employee;
};

// A context carrying `acting`.
platform::Context WithActingEmployee(const platform::Context& ctx, ActingEmployee acting);

// The acting employee set by WithActingEmployee, or nullptr.
const ActingEmployee* GetActingEmployee(const platform::Context& ctx);

// The register record the request's values came from, with the catalogue version (DB::Catalogue::
// GetCatalogueVersion) read before it was read: a later step may use the record while the version is
// still that one.
struct RequestRegister {
  std::uint64_t catalogueVersion = 0;
  std::shared_ptr<const DataStructures::CashRegisterWithBusinessUnit> cashRegister;
};

// A context carrying `kept`.
platform::Context WithRequestRegister(const platform::Context& ctx, RequestRegister kept);

// The register set by WithRequestRegister, or nullptr.
const RequestRegister* GetRequestRegister(const platform::Context& ctx);

// The employee's id, or the zero id when none is set.
platform::ObjectId GetUserId(const platform::Context& ctx);

// The register's zone, or the machine's zone when none is set.
platform::Zone GetCashRegisterTimezone(const platform::Context& ctx);

// The register's language code, or "" when none is set (the message lookups then fall back to their
// default language).
std::string GetLocaleCode(const platform::Context& ctx);

// `fresh` with the user id (zero when absent) and the locale (when present) of `old` added; nothing
// else of `old` (deadline, cancellation, register, currency, zone, error-report texts) is carried over.
platform::Context CopyContextToNewContext(const platform::Context& old, const platform::Context& fresh);

}  // namespace usercontext
