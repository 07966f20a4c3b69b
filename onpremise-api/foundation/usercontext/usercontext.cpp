/*
 * Stores request values in contexts and reads them back. SetContextValues and the With functions
 * return derived contexts, so callers must pass on the returned one; the context given in stays
 * unchanged. GetUserId, GetCashRegisterTimezone and GetLocaleCode turn a missing value into a
 * default, while GetActingEmployee and GetRequestRegister return a pointer to check for null.
 */
#include "onpremise-api/foundation/usercontext/usercontext.h"

#include <utility>

namespace usercontext {

const platform::ContextKey UserIdCtxKey("UserIdCtxKey");
const platform::ContextKey CashRegisterIdCtxKey("CashRegisterIdCtxKey");
const platform::ContextKey LocaleCtxKey("LocaleCtxKey");
const platform::ContextKey CurrencyConfigCtxKey("CurrencyConfigCtxKey");
const platform::ContextKey CashRegisterTimezoneCtxKey("CashRegisterTimezoneCtxKey");

namespace {
// These two keys stay in an unnamed namespace, so other units reach the values through the With
// and Get functions, which fix the stored type.
const platform::ContextKey actingEmployeeKey("ActingEmployeeCtxKey");
const platform::ContextKey requestRegisterKey("RequestRegisterCtxKey");
}  // namespace

namespace {

platform::Zone zoneOf(const std::string& name) {
  if (name.empty()) return platform::Zone::Local();
  auto zone = platform::Zone::Load(name);
  return zone ? *zone : platform::Zone::Local();
}

}  // namespace

platform::Context SetContextValues(const platform::Context& ctx, const platform::ObjectId& userId,
                                   const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
  // Each WithValue extends the context returned by the one before, so the last carries all five.
  // The zone name is resolved here, so readers get a ready Zone.
  return ctx.WithValue(UserIdCtxKey, userId)
      .WithValue(CashRegisterIdCtxKey, cashRegister.Id)
      .WithValue(LocaleCtxKey, cashRegister.Language)
      .WithValue(CurrencyConfigCtxKey, cashRegister.CurrencyConfig)
      .WithValue(CashRegisterTimezoneCtxKey, zoneOf(cashRegister.Timezone));
}

platform::Context WithActingEmployee(const platform::Context& ctx, ActingEmployee acting) {
  return ctx.WithValue(actingEmployeeKey, std::move(acting));
}

const ActingEmployee* GetActingEmployee(const platform::Context& ctx) {
  return ctx.ValueAs<ActingEmployee>(actingEmployeeKey);
}

platform::Context WithRequestRegister(const platform::Context& ctx, RequestRegister kept) {
  return ctx.WithValue(requestRegisterKey, std::move(kept));
}

const RequestRegister* GetRequestRegister(const platform::Context& ctx) {
  return ctx.ValueAs<RequestRegister>(requestRegisterKey);
}

platform::ObjectId GetUserId(const platform::Context& ctx) {
  const auto* id = ctx.ValueAs<platform::ObjectId>(UserIdCtxKey);
  return id ? *id : platform::ObjectId();
}

platform::Zone GetCashRegisterTimezone(const platform::Context& ctx) {
  const auto* zone = ctx.ValueAs<platform::Zone>(CashRegisterTimezoneCtxKey);
  return zone ? *zone : platform::Zone::Local();
}

std::string GetLocaleCode(const platform::Context& ctx) {
  const auto* locale = ctx.ValueAs<std::string>(LocaleCtxKey);
  return locale ? *locale : std::string();
}

platform::Context CopyContextToNewContext(const platform::Context& old, const platform::Context& fresh) {
  // Set even when the old context has no id: the zero id then hides one that the fresh context
  // carries. The locale differs: without an old one, the fresh context keeps its own.
  platform::Context out = fresh.WithValue(UserIdCtxKey, GetUserId(old));
  if (const auto* locale = old.ValueAs<std::string>(LocaleCtxKey)) out = out.WithValue(LocaleCtxKey, *locale);
  return out;
}

}  // namespace usercontext
