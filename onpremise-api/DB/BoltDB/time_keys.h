// Time keys of the store's time indexes, and the stepping that keeps records of the same instant apart.
//
// A time key is the time as RFC 3339 text in the zone the value carries, with up to nine fraction
// digits and no trailing zeros (no point when the fraction is zero). Keys compare as bytes; walks over
// a time index follow that order and no other.
//
// Stepping: a record is indexed under the key of its time plus i milliseconds, for the first i = 0, 1,
// 2, ... whose key is free or already holds this record's id. So two records of one instant both keep
// an entry (the second 1 ms later), and indexing the same record again finds its own entry instead of
// adding a second one. There is no upper bound: the walk ends at the first free key or at the record's
// own entry, so it takes at most one try more than the number of entries lying on its way. Where records
// leave an index, findOwnTimeKey finds a record's own entry.
//
// Thread safety: as the transaction the bucket belongs to.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"
#include "libs/platform/kv/bucket.h"
#include "libs/platform/time/time.h"

namespace BoltDB {

// The time key of `t`, in t's own zone.
inline std::string timeKey(const platform::Time& t) { return t.Format(); }

// Where `id` belongs in the time index `index` for time `t`.
struct SteppedTimeKey {
  std::string Key;
  bool AlreadyIndexed = false;  // the entry under Key holds `id` already
};

// The stepped key of `id` at time `t` (see above); reads only.
inline SteppedTimeKey findSteppedTimeKey(const platform::kv::Bucket& index, const platform::Time& t,
                                         std::string_view id) {
  char buf[platform::Time::kMaxFormatLength];
  for (std::int64_t i = 0;; ++i) {
    const platform::Time step = i == 0 ? t : t.Add(std::chrono::milliseconds(i));
    std::string_view key(buf, step.FormatTo(buf) - buf);
    auto held = index.Get(key);
    if (!held) return {std::string(key), false};
    if (*held == id) return {std::string(key), true};
  }
}

// Indexes `id` at time `t` under its stepped key, writing only when it is not indexed there yet.
// Returns the key of its entry.
inline platform::Result<std::string> putSteppedTimeKey(platform::kv::Bucket& index, const platform::Time& t,
                                                       std::string_view id) {
  auto stepped = findSteppedTimeKey(index, t, id);
  if (!stepped.AlreadyIndexed) {
    if (auto r = index.Put(stepped.Key, id); !r) return platform::Fail(r.error());
  }
  return std::move(stepped.Key);
}

// The most steps findOwnTimeKey looks past `t`: a thousand records of one instant in one index.
inline constexpr std::int64_t kMaxTimeKeySteps = 1000;

// The key under which `id` is indexed at time `t`, when it is: the stepped keys of `t` in order, looking
// past free keys too, since an entry that once stepped over another stays where it is when the other is
// deleted (so the walk of findSteppedTimeKey, which ends at the first free key, may not reach it).
// Reads only; at most kMaxTimeKeySteps + 1 reads when `id` is not indexed there.
inline std::optional<std::string> findOwnTimeKey(const platform::kv::Bucket& index, const platform::Time& t,
                                                 std::string_view id) {
  char buf[platform::Time::kMaxFormatLength];
  for (std::int64_t i = 0; i <= kMaxTimeKeySteps; ++i) {
    const platform::Time step = i == 0 ? t : t.Add(std::chrono::milliseconds(i));
    std::string_view key(buf, step.FormatTo(buf) - buf);
    if (index.Get(key) == id) return std::string(key);
  }
  return std::nullopt;
}

}  // namespace BoltDB
