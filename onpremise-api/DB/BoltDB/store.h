// BoltDB::Store: what every area of the store shares (internal to BoltDB): the one open store file, its
// first-run initialisation and migrations, and the clock that the daily cash-ups take "today" from.
// StoreArea is the base of each area class (schema_store.h, configuration_store.h, ...): it holds the
// Store by reference and gives the area's operations the one operation shape of operation.h on that file.
//
// Open finds the file (DB_PATH when set and not empty, else "bolt.db" beside the executable) and opens
// it, creating it readable and writable by its owner alone; a second process opening the same file waits
// until the first closes it. Init runs the first-run initialisation once in the life of a file (the
// installation's identity, the catalogue-set names and the base buckets, in one transaction) and then
// the pending migrations. Failures of Open and Init are reported without a request context and returned.
// After Close every operation on the file fails with the store's closed-file error; the Store keeps the
// closed file so that late calls fail cleanly.
//
// Thread safety: File, Now and every operation an area runs on the file may be called from any number of
// threads at once. SetClock is for tests and is called before the store is shared.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/kv/env.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DB/BoltDB/operation.h"

namespace BoltDB {

class Store {
 public:
  static platform::Result<std::unique_ptr<platform::kv::Env>> Open();

  explicit Store(std::unique_ptr<platform::kv::Env> file) : file_(std::move(file)) {}
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  platform::Result<void> Init();
  platform::Result<void> Close();

  platform::kv::Env& File() const { return *file_; }

  // The daily cash-ups' "now" (deposit_specifications.h): the machine's clock unless a test set another.
  platform::Time Now() const { return clock_(); }
  void SetClock(std::function<platform::Time()> clock) { clock_ = std::move(clock); }

 private:
  std::unique_ptr<platform::kv::Env> file_;
  std::function<platform::Time()> clock_ = [] { return platform::Time::Now(); };
};

// The base of every area class: the shared store and the operation shape (operation.h) on its file.
class StoreArea {
 protected:
  explicit StoreArea(Store& store) : store_(store) {}
  ~StoreArea() = default;

  template <class Body>
  auto view(const platform::Context& ctx, std::string_view operation, Body&& body,
            Reports reports = Reports::All) const {
    return run(store_.File(), ctx, operation, Access::Read, body, reports);
  }
  template <class Body>
  auto update(const platform::Context& ctx, std::string_view operation, Body&& body,
              Reports reports = Reports::All) const {
    return run(store_.File(), ctx, operation, Access::Write, body, reports);
  }
  platform::kv::Env& file() const { return store_.File(); }

  Store& store_;
};

}  // namespace BoltDB
