// The settings and the summaries the benches share: numbers from the environment, the median with the
// spread of a measure over the rounds of a run, and the verdict on a goal.
//
// Thread safety: pure functions.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

inline long EnvNumber(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atol(value) : fallback;
}

// The numbers of a space-separated setting ("16 64").
inline std::vector<int> EnvNumbers(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  std::vector<int> out;
  std::string text = value != nullptr && *value != '\0' ? value : fallback;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) out.push_back(std::atoi(text.substr(at, end - at).c_str()));
    at = end + 1;
  }
  return out;
}

// The value at fraction `p` of the sorted values (0.5: the median).
inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

// "median (min-max)" of the rounds.
inline std::string Spread(const std::vector<double>& values, const char* format = "%.0f") {
  if (values.empty()) return "-";
  char median[32], low[32], high[32], out[112];
  std::snprintf(median, sizeof median, format, Percentile(values, 0.5));
  std::snprintf(low, sizeof low, format, *std::min_element(values.begin(), values.end()));
  std::snprintf(high, sizeof high, format, *std::max_element(values.begin(), values.end()));
  std::snprintf(out, sizeof out, "%s (%s-%s)", median, low, high);
  return out;
}

// The verdict printed beside a figure that has a goal: "goal: within 3x — met", or "— missed". A bench
// says it and goes on: speed varies with the machine and its load, so a missed goal is for a person to
// weigh, not a failure of the run.
inline std::string Verdict(const std::string& goal, bool met) {
  return "goal: " + goal + (met ? " — met" : " — missed");
}

}  // namespace bench
