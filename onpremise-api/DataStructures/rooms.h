// Rooms of the premises with their tables, and the rooms of a hotel that bills may be charged to.
//
// Keys are those the cloud, the stored files and the front ends use.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace DataStructures {

struct Room {
  platform::ObjectId Id;
  std::string Name;
  platform::List<Table> Tables;
  std::int64_t OrderIndex = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Room;
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::Tables>("tables"),
                  Field<&T::OrderIndex>("order_index"));
  }
  friend bool operator==(const Room&, const Room&) = default;
};

struct HotelRoom {
  platform::ObjectId Id;
  std::string RoomId;
  std::string PremiseName;
  std::string RoomName;
  std::string AccountId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = HotelRoom;
    return Fields(Field<&T::Id>("id"), Field<&T::RoomId>("room_id"), Field<&T::PremiseName>("premise_name"),
                  Field<&T::RoomName>("room_name"), Field<&T::AccountId>("account_id"));
  }
  friend bool operator==(const HotelRoom&, const HotelRoom&) = default;
};

struct HotelRooms {
  std::string Hotel;
  platform::List<HotelRoom> Rooms;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = HotelRooms;
    return Fields(Field<&T::Hotel>("hotel"), Field<&T::Rooms>("rooms"));
  }
  friend bool operator==(const HotelRooms&, const HotelRooms&) = default;
};

}  // namespace DataStructures
