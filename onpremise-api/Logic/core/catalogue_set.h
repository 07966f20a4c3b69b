// CatalogueSet: which of the store's two catalogue sets is in use, and the frame of an operation on it.
// Every read of the catalogue, the register's settings and the staff names the set; the set's name is
// read afresh for each operation, so a swap of the sets (a catalogue download) is seen at once.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <string>
#include <string_view>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/core/span_type.h"

namespace DB {
class Schema;
}

namespace Logic {

class CatalogueSet {
 public:
  explicit CatalogueSet(DB::Schema& schema) : schema(schema) {}
  CatalogueSet(const CatalogueSet&) = delete;
  CatalogueSet& operator=(const CatalogueSet&) = delete;

  // The frame of an operation on the catalogue set in use: a span named `operation`, then `body` with the
  // span's context and the set's name. A failure to read the name is reported under the span and
  // returned; `body`'s result is returned as it comes.
  template <class Body>
  auto inCatalogue(const platform::Context& ctx, std::string_view operation, Body body)
      -> decltype(body(ctx, std::string())) {
    auto span = platform::tracing::StartSpan(ctx, operation, kSpanType);
    auto database = currentDatabase(span.Ctx());
    if (!database) return platform::Fail(database.error());
    return body(span.Ctx(), *database);
  }

  // The name of the catalogue set in use; a failure is reported under the calling operation's span.
  platform::Result<std::string> currentDatabase(const platform::Context& ctx);

 private:
  DB::Schema& schema;
};

}  // namespace Logic
