// DecodePayload: a journal payload record read from its JSON text into the variant of a journal's payloads,
// for the tables that map each action or event type to the record of its payload.
//
// Thread safety: pure function.
#pragma once

#include <string_view>
#include <utility>
#include <variant>

#include "libs/platform/errors/error.h"
#include "libs/platform/json/codec.h"

namespace CommonLib::DataStructures {

template <class Variant, class Payload>
platform::Result<Variant> DecodePayload(std::string_view text) {
  auto payload = platform::json::Decode<Payload>(text);
  if (!payload) return platform::Fail(payload.error());
  // Built in place: a temporary variant here trips a false "maybe uninitialized" of the compiler.
  return platform::Result<Variant>(std::in_place, std::in_place_type<Payload>, std::move(*payload));
}

}  // namespace CommonLib::DataStructures
