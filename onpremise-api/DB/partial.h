// Partial<T>: the answer of a read that keeps what it read before a failure.
//
// A store read answers with its value or its error (a Result). A few reads walk records that are
// meaningful one by one: the cloud sync round pushes whatever such a read found and reads again from
// where it stopped on its next round. Those reads answer with a Partial instead: the records in the
// read's order up to its first failure, and that failure (none when the read went to the end). Records
// before a failure are complete records, never half-decoded ones.
//
// Thread safety: a plain value; copies may be used on any thread.
#pragma once

#include <optional>

#include "libs/platform/errors/error.h"
#include "libs/platform/json/values.h"

namespace DB {

template <class T>
struct Partial {
  // The records read, in the read's order, up to the failure.
  platform::List<T> Records = platform::List<T>::Empty();
  // The failure that ended the read; none when it went to the end.
  std::optional<platform::Error> Failure;

  bool Complete() const { return !Failure.has_value(); }
};

}  // namespace DB
