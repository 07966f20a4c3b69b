// DB::Schema: the frame of the store file. It sets up the bucket tree that the other areas work in,
// keeps the names of the two catalogue sets (the current one, which readers use, and the spare one,
// which a catalogue download fills before the swap names it current), drops a set, and closes the file.
//
// Callers may assume: the set-up operations create only what is missing and may be repeated; the swap
// is one write, so a reader sees either the old pair of names or the new one; after CloseBolt every
// operation of every area fails.
//
// Every operation follows the store's conventions (db.h): the request context first, the answer in a
// Result, one transaction each, failures reported unless its comment says otherwise.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/installation.h"

namespace DB {

class Schema {
 public:
  virtual ~Schema() = default;

  // Closes the store file; every later operation fails. Unreported.
  virtual platform::Result<void> CloseBolt(const platform::Context& ctx) = 0;

  // Root buckets open_tabs and open_tables, created when missing; nothing calls it.
  virtual platform::Result<void> CreateSyncDatabase(const platform::Context& ctx) = 0;
  // Deletes the root bucket `name` with everything in it; a missing bucket is no error.
  virtual platform::Result<void> DropDatabase(const platform::Context& ctx, const std::string& name) = 0;
  // The names of the current and the spare catalogue set.
  virtual platform::Result<DataStructures::CurrentDatabaseConfig> GetDatabaseConfig(const platform::Context& ctx) = 0;
  // Creates the catalogue set `database` with its sub-buckets and every root bucket, each when missing.
  virtual platform::Result<void> SetUpSchema(const platform::Context& ctx, const std::string& database) = 0;
  // Root buckets open_tabs and open_tables, created when missing.
  virtual platform::Result<void> SetUpSchemaOpenTabs(const platform::Context& ctx) = 0;
  // The swap of the catalogue sets: one write naming the new current and spare set.
  virtual platform::Result<void> UpdateDatabaseConfig(const platform::Context& ctx, const std::string& current,
                                                      const std::string& backup) = 0;
};

}  // namespace DB
