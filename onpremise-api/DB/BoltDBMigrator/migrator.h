// The migrator: brings a store file written by an earlier version up to date, once per migration in
// the life of the file.
//
// The applied migrations are remembered in root bucket "config" under "db_version": a JSON array of
// {"Version":<number>,"Description":<text>} in the order they were applied. Migrate runs, in ascending
// Version, every definition whose Version is greater than the Version of the array's last element (0
// when there is none), and appends each to the array after it succeeded. A failing migration ends
// Migrate with its error and is not recorded; the ones before it stay applied, so the next start
// resumes with it. Each migration opens its own write transaction(s) on the store it is given.
//
// Thread safety: a Migrator is used by one thread, at start-up, before the store is shared.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "libs/platform/errors/error.h"
#include "libs/platform/kv/env.h"

namespace BoltDBMigrator {

inline const platform::Error ErrMigrationEmpty = platform::Error::New("no definitions for migrator");
// No version is recorded yet; never leaves the migrator.
inline const platform::Error ErrNoMigrationFound = platform::Error::New("no migration found");

struct Definition {
  double Version = 0;
  std::string Description;
  // The migration; the text it is given is always empty.
  std::function<platform::Result<void>(platform::kv::Env& db, const std::string& text)> Func;
};

class Migrator {
 public:
  Migrator(platform::kv::Env& db, std::vector<Definition> definitions);

  // Runs every pending migration. An empty list is reported and fails with ErrMigrationEmpty; a
  // "db_version" that does not decode or cannot be written back is reported and returned.
  platform::Result<void> Migrate();

  // The Version of the last recorded migration, 0 when none is recorded.
  platform::Result<double> getVersion();
  // Appends `definition` to "db_version".
  platform::Result<void> setVersion(const Definition& definition);

 private:
  platform::kv::Env& db_;
  std::vector<Definition> definitions_;
};

}  // namespace BoltDBMigrator
