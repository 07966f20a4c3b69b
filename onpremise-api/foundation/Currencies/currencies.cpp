/*
 * Joins the currency sign from the context's settings to an amount that is already text; the
 * number is never parsed or rounded.
 */
#include "onpremise-api/foundation/Currencies/currencies.h"

#include "onpremise-api/DataStructures/business_unit.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Currencies {

std::string Format(const platform::Context& ctx, std::string_view amount) {
  const auto* config = ctx.ValueAs<DataStructures::CurrencyConfig>(usercontext::CurrencyConfigCtxKey);
  if (config == nullptr) return std::string(amount);
  if (config->PrintTextPosition == "right") return std::string(amount) + config->PrintString;
  if (config->PrintTextPosition == "left") {
    // The minus moves in front of the sign, and substr(1) skips the old one. An empty amount fails
    // the check and gets the sign alone.
    if (amount.starts_with('-')) return "-" + config->PrintString + std::string(amount.substr(1));
    return config->PrintString + std::string(amount);
  }
  return std::string(amount);
}

}  // namespace Currencies
