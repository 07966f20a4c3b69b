/*
 * Runs the pending migrations of a store and records which have run. Migrate sorts the
 * definitions, reads the recorded version once through getVersion, then for each pending
 * definition runs it and appends it through setVersion. The JSON list under kVersionKey is what
 * carries the progress from one start to the next.
 */
#include "onpremise-api/DB/BoltDBMigrator/migrator.h"

#include <algorithm>

#include "libs/platform/json/codec.h"
#include "libs/platform/sentry/capture.h"

namespace BoltDBMigrator {

using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

constexpr std::string_view kConfigBucket = "config";
constexpr std::string_view kVersionKey = "db_version";

// One element of "db_version".
struct Applied {
  double Version = 0;
  std::string Description;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&Applied::Version>("Version"), Field<&Applied::Description>("Description"));
  }
};

// Captures first, because the move hands err over to the returned failure.
Result<void> reported(platform::Error err) {
  platform::sentry::CaptureException(err);
  return Fail(std::move(err));
}

}  // namespace

Migrator::Migrator(platform::kv::Env& db, std::vector<Definition> definitions)
    : db_(db), definitions_(std::move(definitions)) {}

Result<void> Migrator::Migrate() {
  if (definitions_.empty()) return reported(ErrMigrationEmpty);
  std::stable_sort(definitions_.begin(), definitions_.end(),
                   [](const Definition& a, const Definition& b) { return a.Version < b.Version; });
  auto current = getVersion();
  if (!current) return reported(current.error());
  for (const auto& definition : definitions_) {
    // *current keeps the value read before the loop: with 2 recorded, definitions 1, 2 and 2.5
    // leave only 2.5 to run.
    if (definition.Version <= *current) continue;
    // A migration's own error is returned as it is, without going through reported.
    if (auto ran = definition.Func(db_, ""); !ran) return ran;
    if (auto recorded = setVersion(definition); !recorded) return reported(recorded.error());
  }
  return {};
}

Result<double> Migrator::getVersion() {
  platform::List<Applied> applied;
  auto read = db_.View([&](Txn& tx) -> Result<void> {
    applied = {};
    auto config = tx.GetBucket(kConfigBucket);
    if (!config) return Fail(ErrNoMigrationFound);
    auto stored = config->Get(kVersionKey);
    if (!stored) return Fail(ErrNoMigrationFound);
    return platform::json::DecodeInto(*stored, applied);
  });
  if (!read) {
    // Only a missing bucket or key counts as version 0. Text that does not decode must stay an
    // error, or every migration would run again.
    if (read.error().Is(ErrNoMigrationFound)) return 0.0;
    return Fail(read.error());
  }
  return applied.empty() ? 0.0 : applied.back().Version;
}

Result<void> Migrator::setVersion(const Definition& definition) {
  return db_.Update([&](Txn& tx) -> Result<void> {
    auto config = tx.CreateBucketIfNotExists(kConfigBucket);
    if (!config) return Fail(config.error());
    auto applied = platform::List<Applied>::Empty();
    if (auto stored = config->Get(kVersionKey)) {
      // Leaves before Put, so a list that does not decode is not overwritten by one holding just
      // the new entry.
      if (auto decoded = platform::json::DecodeInto(*stored, applied); !decoded) return decoded;
    }
    applied.push_back(Applied{definition.Version, definition.Description});
    auto encoded = platform::json::Encode(applied);
    if (!encoded) return Fail(encoded.error());
    return config->Put(kVersionKey, *encoded);
  });
}

}  // namespace BoltDBMigrator
