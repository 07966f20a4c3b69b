// DB: the one door to the local store. Controllers, the cloud link, the print dispatcher and the
// error-report tags hold a DB and nothing else of the store; BoltDB is its implementation.
//
// Conventions of every operation: the request context comes first (it carries the trace and the
// endpoint and payload texts of error reports); the error comes last and is empty on success. Each
// operation is one transaction with its own trace span, so it is atomic by itself; callers that need
// several operations to act as one hold their own lock. Records cross by value: reads return fresh
// copies decoded from the store, writes store a copy. An absent record is InternalErrors::ErrNotFound;
// listings answer an empty or missing bucket with an empty list. Catalogue operations take the name of
// a catalogue set, which readers get from GetDatabaseConfig.
//
// Operations are added here as their store code is built; every declared operation is implemented.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/cash_register.h"

namespace DB {

class DB {
 public:
  virtual ~DB() = default;

  // Closes the store file; every later operation fails. Errors are returned, not reported.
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

  // ---- installation identity, counters, buyers, cash register, configuration, employees, premises ----

  // ---- products, display groups, price lists, modificators, payment types, VAT groups, warehouses ----

  // ---- open bills, tables, splitting and merge, archives, delivery bills, line edits, packaging lines ----

  // ---- issued bills, process payments, returnable-packaging records, slips ----
};

}  // namespace DB
