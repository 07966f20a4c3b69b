#include "onpremise-api/DataStructures/catalogue.h"

#include <algorithm>

namespace DataStructures {

ModificationInfo ModificationInfo::GetNew(const platform::ObjectId& userId) {
  const platform::Time now = platform::Time::Now();
  return ModificationInfo{now, userId, now, userId};
}

std::string GetName(const std::optional<VATGroupWithTaxAmount>& group) { return group ? group->Name : ""; }

std::int64_t GetPercentage(const std::optional<VATGroupWithTaxAmount>& group) {
  return group ? group->Percentage : -1;
}

std::int64_t GetTaxAmount(const std::optional<VATGroupWithTaxAmount>& group) { return group ? group->TaxAmount : 0; }

platform::ObjectId GetTaxGroupId(const std::optional<VATGroupWithTaxAmount>& group) {
  return group ? group->Id : platform::ObjectId();
}

namespace {

struct CivilDate {
  int year = 1, month = 1, day = 1;
  friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

CivilDate DateOf(const platform::CivilTime& c) { return CivilDate{c.year, c.month, c.day}; }

// The calendar day `days` after `d`, with its weekday (0 = Sunday). Computed in UTC, where every day
// has its midnight, so that a zone whose clocks skip midnight cannot shift the date.
platform::CivilTime AddDays(const CivilDate& d, int days) {
  return platform::Time::Date(d.year, d.month, d.day + days, 12, 0, 0, 0, platform::Zone::UTC()).Civil();
}

bool Contains(const platform::List<std::int64_t>& list, std::int64_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool ValidConditions::Valid(const platform::Zone& zone) const { return validAt(platform::Time::Now().In(zone), zone); }

bool ValidConditions::validAt(const platform::Time& at, const platform::Zone& zone) const {
  const platform::CivilTime local = at.In(zone).Civil();
  CivilDate tested = DateOf(local);

  if (!IsWholeDay) {
    const platform::Time tod = platform::Time::Date(1970, 1, 1, local.hour, local.minute, local.second, 0, platform::Zone::UTC());
    const platform::Time& s = StartHour;
    const platform::Time& e = EndHour;
    if (s.After(e)) {
      // The window crosses midnight: its early-morning part belongs to the day it started on.
      if (tod.Before(s)) {
        if (tod.After(e)) return false;
        tested = DateOf(AddDays(tested, -1));
      }
    } else if (s.After(tod) || e.Before(tod)) {
      return false;
    }
  }

  // Midnights in one zone are ordered as their dates are, so the dates are compared directly.
  if (tested < DateOf(ValidFrom.Civil())) return false;
  if (!ValidInfinite && tested > DateOf(ValidTo.Civil())) return false;

  if (Interval == "daily") return true;
  if (Interval == "weekly") return Contains(Weekdays, AddDays(tested, 0).weekday);
  if (Interval == "monthly") return Contains(Days, tested.day);
  return false;
}

}  // namespace DataStructures
