// BoltDB: the store interface DB over one store file of nested buckets.
//
// New finds the file (DB_PATH when set and not empty, else "bolt.db" beside the executable) and opens
// it, creating it readable and writable by its owner alone; a second process opening the same file
// waits until the first closes it. Init runs the first-run initialisation once in the life of a file
// (the installation's identity, the catalogue-set names and the base buckets, in one transaction) and
// then the pending migrations. Failures of New and Init are reported without a request context and
// returned; start-up stops on them.
//
// Every operation has one shape: a trace span named after the operation (type "BoltDB") under the
// request context, one read or write transaction, and, on failure, a report with
// CustomSentry::CaptureError on the span's context (except the not-found answers of the few operations
// that return it unreported). A write that fails leaves nothing behind. BoltDB holds no cache and no lock
// of its own. After Close or CloseBolt every operation fails with the store's closed-file error.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/kv/env.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/db.h"

namespace BoltDB {

inline constexpr std::string_view kSpanType = "BoltDB";

class BoltDB : public DB::DB {
 public:
  static platform::Result<std::shared_ptr<BoltDB>> New();
  platform::Result<void> Init();
  platform::Result<void> Close();

  platform::Result<void> CloseBolt(const platform::Context& ctx) override;

  platform::Result<void> CreateSyncDatabase(const platform::Context& ctx) override;
  platform::Result<void> DropDatabase(const platform::Context& ctx, const std::string& name) override;
  platform::Result<DataStructures::CurrentDatabaseConfig> GetDatabaseConfig(const platform::Context& ctx) override;
  platform::Result<void> SetUpSchema(const platform::Context& ctx, const std::string& database) override;
  platform::Result<void> SetUpSchemaOpenTabs(const platform::Context& ctx) override;
  platform::Result<void> UpdateDatabaseConfig(const platform::Context& ctx, const std::string& current,
                                              const std::string& backup) override;

  // ---- installation identity, counters, buyers, cash register, configuration, employees, premises ----

  // ---- products, display groups, price lists, modificators, payment types, VAT groups, warehouses ----

  // ---- open bills, tables, splitting and merge, archives, delivery bills, line edits, packaging lines ----

  // ---- issued bills, process payments, returnable-packaging records, slips ----

  explicit BoltDB(std::unique_ptr<platform::kv::Env> db) : db_(std::move(db)) {}

 private:
  // Whether an operation reports its not-found answer.
  enum class NotFound { Report, Return };

  // The operation shape: span, one transaction running `body(txn)`, report. REQUIRES: `body` follows
  // kv::Env::Update's rule (it may run again when the file grows).
  template <class F>
  platform::Result<void> view(const platform::Context& ctx, std::string_view operation, F&& body,
                              NotFound notFound = NotFound::Report) {
    return transact(ctx, operation, false, body, notFound);
  }
  template <class F>
  platform::Result<void> update(const platform::Context& ctx, std::string_view operation, F&& body,
                                NotFound notFound = NotFound::Report) {
    return transact(ctx, operation, true, body, notFound);
  }
  template <class F>
  platform::Result<void> transact(const platform::Context& ctx, std::string_view operation, bool write, F& body,
                                  NotFound notFound) {
    auto span = platform::tracing::StartSpan(ctx, operation, kSpanType);
    auto result = write ? db_->Update(body) : db_->View(body);
    finish(span, result, notFound);
    return result;
  }
  static void finish(platform::tracing::ActiveSpan& span, const platform::Result<void>& result, NotFound notFound);

  platform::Result<void> setUpOpenTabs(const platform::Context& ctx, std::string_view operation);

  // The open store file; kept (closed) after Close so that late calls fail cleanly.
  std::unique_ptr<platform::kv::Env> db_;
};

}  // namespace BoltDB
