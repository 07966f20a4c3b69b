// The floor plan of a catalogue set (work premises with their tables) and its hotel rooms.
#include <algorithm>
#include <map>

#include "onpremise-api/DB/BoltDB/catalogue_version.h"
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/configuration_store.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using DataStructures::HotelRoom;
using DataStructures::HotelRooms;
using DataStructures::Room;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

Result<void> ConfigurationStore::CreateWorkPremises(const Context& ctx, const platform::List<Room>& workPremises,
                                                    const std::string& database) {
  // The floor plan is catalogue data: readers keep table names by the catalogue version.
  return catalogueChanged(update(ctx, "CreateWorkPremises", [&](Txn& tx) {
    // Rooms are keyed by their id, so a list that names one id twice keeps the later room.
    return putAllAt(tx, {database, kWorkPremises}, workPremises, idKey<Room>);
  }));
}

Result<platform::List<Room>> ConfigurationStore::GetWorkPremises(const Context& ctx, const std::string& database) {
  // decodeAll yields the rooms in key order, which is id order, and fails as a whole if one value
  // does not decode.
  auto rooms = view(ctx, "GetWorkPremises", [&](Txn& tx) { return decodeAll<Room>(tx, {database, kWorkPremises}); });
  if (!rooms) return rooms;
  // The sort is stable, so rooms with the same OrderIndex stay in id order and the listing does
  // not change from call to call.
  std::stable_sort(rooms->begin(), rooms->end(),
                   [](const Room& a, const Room& b) { return a.OrderIndex < b.OrderIndex; });
  return rooms;
}

Result<platform::List<Room>> ConfigurationStore::GetTableData(const Context& ctx, const std::string& database,
                                                              const platform::ObjectId& tableId) {
  // The last argument keeps "not found" out of the error reports, since asking for an unknown
  // table is an ordinary outcome; a value that does not decode is still reported.
  return view(
      ctx, "GetTableData",
      [&](Txn& tx) -> Result<platform::List<Room>> {
        auto rooms = decodeAll<Room>(tx, {database, kWorkPremises});
        if (!rooms) return rooms;
        auto found = platform::List<Room>::Empty();
        for (const Room& room : *rooms) {
          for (const auto& table : room.Tables) {
            // The search goes on after a match, because a table may stand in several rooms and
            // each of them gets its own entry.
            if (table.Id != tableId) continue;
            // The answer is a new Room with the id, name, order index and the one matching table.
            // Other fields of Room would keep their defaults.
            Room place;
            place.Id = room.Id;
            place.Name = room.Name;
            place.OrderIndex = room.OrderIndex;
            place.Tables.push_back(table);
            found.push_back(std::move(place));
          }
        }
        // No match is an error rather than an empty list. A set that does not exist ends here too,
        // since it yields no rooms.
        if (found.empty()) return Fail(InternalErrors::ErrNotFound);
        return found;
      },
      Reports::AllButNotFound);
}

Result<void> ConfigurationStore::CreateHotelRooms(const Context& ctx, const platform::List<HotelRoom>& hotelRooms,
                                                  const std::string& database) {
  // Unlike CreateWorkPremises, this write is not wrapped in catalogueChanged.
  return update(ctx, "CreateHotelRooms",
                [&](Txn& tx) { return putAllAt(tx, {database, kHotelRooms}, hotelRooms, idKey<HotelRoom>); });
}

Result<platform::List<HotelRooms>> ConfigurationStore::GetHotelRooms(const Context& ctx, const std::string& database) {
  auto rooms = view(ctx, "GetHotelRooms", [&](Txn& tx) { return decodeAll<HotelRoom>(tx, {database, kHotelRooms}); });
  // The error is wrapped anew because the stored element type, HotelRoom, differs from the
  // answered one, HotelRooms.
  if (!rooms) return Fail(rooms.error());
  // Premise names and room names sort as bytes: room "12" comes before room "3".
  std::map<std::string, HotelRooms> byPremise;
  for (auto& room : *rooms) {
    auto& group = byPremise[room.PremiseName];
    // A null list marks a group that operator[] has just created, so the premise name is set once,
    // by its first room.
    if (group.Rooms.IsNull()) {
      group.Hotel = room.PremiseName;
      group.Rooms = platform::List<HotelRoom>::Empty();
    }
    // The move comes last because the premise name is read from the room above.
    group.Rooms.push_back(std::move(room));
  }
  // Starts as an empty list, not a null one, so a set without hotel rooms answers with an empty
  // listing.
  auto groups = platform::List<HotelRooms>::Empty();
  for (auto& [premise, group] : byPremise) {
    std::stable_sort(group.Rooms.begin(), group.Rooms.end(),
                     [](const HotelRoom& a, const HotelRoom& b) { return a.RoomName < b.RoomName; });
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace BoltDB
