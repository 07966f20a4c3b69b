// Records of the cash-register journal that the shared library defines for every service: so far the
// order option named in a journal event of an order-option change.
//
// Plain values with JSON field tables (libs/platform/json/codec.h); the journal batches sent to the
// cloud rely on the keys exactly as listed.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"

namespace CommonLib::DataStructures {

// One order option named in a journal event.
struct JournalOptionData {
  platform::ObjectId OptionId;
  std::string OptionName;

  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = JournalOptionData;
    return Fields(Field<&T::OptionId>("option_id"), Field<&T::OptionName>("option_name"));
  }
  friend bool operator==(const JournalOptionData&, const JournalOptionData&) = default;
};

}  // namespace CommonLib::DataStructures
