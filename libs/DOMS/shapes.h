// The two compound field shapes of the controller's JSON bodies.
//
// enumValue: {"value": code, "enum": {name: code, ...}}; SelectedName gives the name of the value.
// bitFlags:  {"value": integer, "bits": {name: weight, ...}}; Has tests the value against a weight. The
// names of the bits are read and not used.
//
// Thread safety: plain values.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/json/codec.h"

namespace DOMS {

struct enumValue {
  platform::Map<std::string> Enum;
  std::string Value;

  // The name whose code is Value, or Value itself when no name has it.
  std::string SelectedName() const;

  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&enumValue::Enum>("enum"), Field<&enumValue::Value>("value"));
  }
};

struct bitFlags {
  std::int64_t Value = 0;
  platform::Map<std::int64_t> Bits;

  bool Has(std::int64_t weight) const { return (Value & weight) != 0; }

  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&bitFlags::Value>("value"), Field<&bitFlags::Bits>("bits"));
  }
};

}  // namespace DOMS
