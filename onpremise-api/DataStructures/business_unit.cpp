/*
 * Works out the business day of a register and looks up its forecourt controller settings. A time
 * is taken to the register's zone and compared with the closing time, which gives the start of its
 * day; the day key is the date of that start.
 */
#include "onpremise-api/DataStructures/business_unit.h"

#include <cstdio>
#include <optional>
#include <string>

namespace DataStructures {

namespace {

// The register's zone, or none when it names no zone the database knows.
std::optional<platform::Zone> RegisterZone(const std::string& name) {
  if (name.empty()) return std::nullopt;
  auto zone = platform::Zone::Load(name);
  if (!zone) return std::nullopt;
  return *zone;
}

}  // namespace

platform::Time CashRegisterWithBusinessUnit::StartOfBusinessDayAt(const platform::Time& t) const {
  const auto zone = RegisterZone(Timezone);
  const platform::Zone z = zone ? *zone : t.Location();
  const platform::CivilTime local = t.In(z).Civil();
  const platform::CivilTime closing = BusinessUnit.ClosingTime.UTC().Civil();
  // Counted in minutes since midnight. With closing at 03:00 (180), 02:59:59 gives 179 and falls
  // to the day before, while 03:00 gives 180 and opens the new day.
  const int dayBack = local.hour * 60 + local.minute < closing.hour * 60 + closing.minute ? 1 : 0;
  // On the first of a month the day can become 0, which Date has to carry back to the last day of
  // the month before.
  return platform::Time::Date(local.year, local.month, local.day - dayBack, closing.hour, closing.minute, 0, 0, z);
}

std::string CashRegisterWithBusinessUnit::BusinessDayKey(const platform::Time& t) const {
  const platform::CivilTime start = StartOfBusinessDayAt(t).Civil();
  char key[32];
  std::snprintf(key, sizeof key, "%04d-%02d-%02d", start.year, start.month, start.day);
  return key;
}

std::optional<std::string> DomsConfig::GetPOSIDForCashRegister(const platform::ObjectId& cashRegisterId) const {
  for (const auto& mapping : PosIdMappings) {
    if (mapping.CashRegisterId == cashRegisterId) return mapping.PosId;
  }
  return std::nullopt;
}

std::string DomsConfig::GetProtocol() const {
  if (Protocol == "jpl" || Protocol == "binary") return Protocol;
  return "";
}

}  // namespace DataStructures
