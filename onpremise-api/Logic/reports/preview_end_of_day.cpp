// The end-of-day preview: the day's counters, payment types, receipt counts, categories, VAT statement,
// per-employee payment types and open tables, each section as the business unit's settings say.
#include <algorithm>
#include <array>
#include <vector>

#include "onpremise-api/Logic/reports/reports.h"

namespace Logic {

platform::List<std::string> Reports::sortGroupedArray(const platform::List<std::string>& texts) {
  using Group = std::array<std::string, 3>;
  std::vector<Group> groups;
  const std::size_t whole = texts.size() / 3 * 3;
  for (std::size_t i = 0; i < whole; i += 3) groups.push_back({texts[i], texts[i + 1], texts[i + 2]});
  // Only groups equal in all three texts tie, so the order does not depend on the sort's stability.
  std::sort(groups.begin(), groups.end());
  auto sorted = platform::List<std::string>::Empty();
  for (auto& group : groups) {
    for (auto& text : group) sorted.push_back(std::move(text));
  }
  for (std::size_t i = whole; i < texts.size(); ++i) sorted.push_back(texts[i]);
  return sorted;
}

}  // namespace Logic
