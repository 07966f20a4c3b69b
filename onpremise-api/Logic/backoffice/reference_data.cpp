/*
 * Answers the back office's lookups of reference data: hotel rooms, integrations, discounts, VAT
 * groups and warehouses come from the store, web configs and stock types from the code itself. A
 * store lookup passes catalogueSet.inCatalogue its own name and a callback. The callback is handed
 * the context and the database name to read with, so the methods here pick no database of their
 * own. Errors of the store go back to the caller as they are, except that a missing integrations
 * configuration is answered with a default one.
 */
#include <algorithm>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
platform::Result<platform::List<DataStructures::HotelRooms>> Backoffice::GetHotelRooms(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetHotelRooms", [&](const platform::Context& ctx, const std::string& database) {
    return configuration.GetHotelRooms(ctx, database);
  });
}

platform::Result<DataStructures::IntegrationsConfig> Backoffice::GetIntegrationsConfig(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetIntegrationsConfig",
                     [&](const platform::Context& ctx,
                         const std::string& database) -> platform::Result<DataStructures::IntegrationsConfig> {
                       auto config = configuration.GetIntegrationsConfig(ctx, database);
                       // A set with no stored configuration is an ordinary state, so the caller
                       // gets a default-constructed one. Any other error still reaches it, so that
                       // a failed read does not pass for a set without integrations.
                       if (!config && config.error().Is(InternalErrors::ErrNotFound)) {
                         return DataStructures::IntegrationsConfig{};
                       }
                       return config;
                     });
}

platform::Result<platform::List<DataStructures::PredefinedDiscount>> Backoffice::GetPredefinedDiscounts(
    const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetPredefinedDiscounts", [&](const platform::Context& ctx, const std::string& database) {
    return catalogue.GetPredefinedDiscounts(ctx, database);
  });
}

platform::Result<platform::List<DataStructures::VATGroup>> Backoffice::GetVATGroups(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetVATGroups", [&](const platform::Context& ctx, const std::string& database) {
    return catalogue.GetVATGroups(ctx, database);
  });
}

platform::Result<platform::List<DataStructures::Warehouse>> Backoffice::GetWarehouses(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetWarehouses", [&](const platform::Context& ctx, const std::string& database) {
    return catalogue.GetWarehouses(ctx, database);
  });
}

platform::Result<platform::List<DataStructures::WebConfig>> Backoffice::GetWebConfigs(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetWebConfigs", kSpanType);
  return platform::List<DataStructures::WebConfig>{};
}

// The map is built anew on each call, so a caller may change its copy. Among units of one kind the
// last number is the ratio to the smallest listed: 1 kg is 1000 g, 1 dL is 100 mL, 1 m is 1000 mm.
// Keys are case-sensitive: the entry found under "Kos" carries "kos" inside.
std::map<std::string, StockType> Backoffice::GetStockTypes() {
  return {
      {"g", {"", "g", 1}},           {"dag", {"", "dag", 10}},        {"kg", {"", "kg", 1000}},
      {"mL", {"", "mL", 1}},         {"dL", {"", "dL", 100}},         {"L", {"", "L", 1000}},
      {"mm", {"", "mm", 1}},         {"cm", {"", "cm", 10}},          {"dm", {"", "dm", 100}},
      {"m", {"", "m", 1000}},        {"EUR", {"", "EUR", 1000000}},   {"LRD", {"", "LRD", 1000000}},
      {"USD", {"", "USD", 1000000}}, {"Kos", {"", "kos", 100}},
  };
}

}  // namespace Logic
