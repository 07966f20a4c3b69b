// The two messages of the WebSocket channel to the front ends: the change notice pushed to every
// connected front end and the message read from one.
//
// Plain JSON form, every key written; a message's data is passed through as the JSON it came as.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <string>

#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"

namespace DataStructures {

// Change notice pushed to every connected front end: what changed and the id of the changed record.
struct MessageFrontEnd {
  std::string Type;
  std::string Id;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::MessageFrontEnd;
    return Fields(Field<&T::Type>("type"), Field<&T::Id>("id"));
  }
  friend bool operator==(const DataStructures::MessageFrontEnd&, const DataStructures::MessageFrontEnd&) = default;
};

// A message read from a front end's connection.
struct WebSocketMessage {
  std::string Type;
  platform::RawJSON Data;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::WebSocketMessage;
    return Fields(Field<&T::Type>("type"), Field<&T::Data>("data"));
  }
  friend bool operator==(const DataStructures::WebSocketMessage&, const DataStructures::WebSocketMessage&) = default;
};

}  // namespace DataStructures
