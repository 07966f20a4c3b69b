/*
 * Checks the floor plan and hotel room operations of the configuration store against a real set.
 * Each test writes records through the Create operations, reads them back, and compares order,
 * grouping and contents; one also plants a raw broken value underneath. The ids are chosen so that
 * key order differs from display order, which is what makes the sorting visible. The fixture's
 * report counter shows which failures are reported and which are answered quietly.
 */
#include <gtest/gtest.h>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "testing/support/values.h"

namespace BoltDB {
namespace {

using DataStructures::HotelRoom;
using DataStructures::HotelRooms;
using DataStructures::Room;
using DataStructures::Table;
using platform::ObjectId;

using test_support::Id;

Table TableNamed(std::string_view id, std::string name) {
  Table t;
  t.Id = Id(id);
  t.Name = std::move(name);
  return t;
}

Room Premise(std::string_view id, std::string name, std::int64_t orderIndex, std::vector<Table> tables = {}) {
  Room r;
  r.Id = Id(id);
  r.Name = std::move(name);
  r.OrderIndex = orderIndex;
  r.Tables = platform::List<Table>(std::move(tables));
  return r;
}

HotelRoom Guest(std::string_view id, std::string premise, std::string room) {
  HotelRoom h;
  h.Id = Id(id);
  h.PremiseName = std::move(premise);
  h.RoomName = std::move(room);
  return h;
}

std::vector<std::string> Names(const platform::List<Room>& rooms) {
  std::vector<std::string> out;
  for (const auto& r : rooms) out.push_back(r.Name);
  return out;
}

class PremisesTest : public ConfigurationStoreTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first; SetUpSet then adds the catalogue set that the tests
    // address as kSet.
    ConfigurationStoreTest::SetUp();
    SetUpSet();
  }
};

TEST_F(PremisesTest, FloorPlanIsListedByOrderIndex) {
  auto empty = db_->GetWorkPremises(ctx_, kSet);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // An empty floor plan must be an empty list, not a null one; the two are different states of
  // platform::List.
  EXPECT_FALSE(empty->IsNull());
  // The first and last rooms share an id, so "garden" replaces "terrace" and three rooms remain.
  // The ids run against the order indexes, so a listing in key order would fail.
  ASSERT_TRUE(db_->CreateWorkPremises(ctx_,
                                      {Premise("5f0000000000000000000001", "terrace", 3),
                                       Premise("5f0000000000000000000002", "bar", 1),
                                       Premise("5f0000000000000000000003", "hall", 2),
                                       Premise("5f0000000000000000000001", "garden", 3)},
                                      kSet));
  auto rooms = db_->GetWorkPremises(ctx_, kSet);
  ASSERT_TRUE(rooms);
  EXPECT_EQ(Names(*rooms), (std::vector<std::string>{"bar", "hall", "garden"}));
}

TEST_F(PremisesTest, TableDataCarriesOnlyTheAskedTable) {
  std::vector<Table> five;
  // The loop character completes the id and is also the name: ids ending in a1 to a5, tables named
  // "1" to "5".
  for (char c = '1'; c <= '5'; ++c) five.push_back(TableNamed(std::string("5f00000000000000000000a") + c, {c}));
  // "bar" has the smaller id but the greater order index, 9 against 1, so the two possible orders
  // give different answers below.
  ASSERT_TRUE(db_->CreateWorkPremises(ctx_,
                                      {Premise("5f0000000000000000000002", "hall", 1, five),
                                       Premise("5f0000000000000000000001", "bar", 9,
                                               {TableNamed("5f00000000000000000000a1", "shared")})},
                                      kSet));
  auto single = db_->GetTableData(ctx_, kSet, Id("5f00000000000000000000a3"));
  ASSERT_TRUE(single);
  ASSERT_EQ(single->size(), 1u);
  // five[2] is the table whose id ends in a3. Comparing the whole room also proves that the other
  // four tables were left out.
  Room want = Premise("5f0000000000000000000002", "hall", 1, {five[2]});
  EXPECT_EQ((*single)[0], want);

  // A table that two rooms hold: both, in room-id order rather than display order.
  auto twice = db_->GetTableData(ctx_, kSet, Id("5f00000000000000000000a1"));
  ASSERT_TRUE(twice);
  EXPECT_EQ(Names(*twice), (std::vector<std::string>{"bar", "hall"}));
  EXPECT_EQ((*twice)[0].Tables[0].Name, "shared");

  auto absent = db_->GetTableData(ctx_, kSet, Id("5f00000000000000000000ff"));
  ASSERT_FALSE(absent);
  EXPECT_TRUE(IsNotFound(absent.error()));
  // An unknown set is answered like an unknown table: not found, and no report.
  auto noSet = db_->GetTableData(ctx_, "database_B", Id("5f00000000000000000000a1"));
  EXPECT_TRUE(!noSet && IsNotFound(noSet.error()));
  EXPECT_EQ(reports_.Count(), 0u) << "a missing table is not reported";

  // A lone brace is not valid JSON. One such room fails both reads, even though the room that
  // holds table a3 is intact, and each failure is reported once, hence 2.
  PutRaw({kSet, kWorkPremises}, "5f0000000000000000000000", "{");
  EXPECT_FALSE(db_->GetTableData(ctx_, kSet, Id("5f00000000000000000000a3")));
  EXPECT_FALSE(db_->GetWorkPremises(ctx_, kSet));
  EXPECT_EQ(reports_.Count(), 2u);
}

TEST_F(PremisesTest, HotelRoomsAreGroupedByPremise) {
  auto empty = db_->GetHotelRooms(ctx_, kSet);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // Within premise "B" the room with the smaller id is "3", so the expected order "12", "3" can
  // come only from sorting the names as bytes.
  ASSERT_TRUE(db_->CreateHotelRooms(ctx_,
                                    {Guest("5f0000000000000000000001", "B", "3"),
                                     Guest("5f0000000000000000000002", "A", "7"),
                                     Guest("5f0000000000000000000003", "B", "12")},
                                    kSet));
  auto groups = db_->GetHotelRooms(ctx_, kSet);
  ASSERT_TRUE(groups);
  platform::List<HotelRooms> want{
      HotelRooms{"A", {Guest("5f0000000000000000000002", "A", "7")}},
      HotelRooms{"B", {Guest("5f0000000000000000000003", "B", "12"), Guest("5f0000000000000000000001", "B", "3")}}};
  EXPECT_EQ(*groups, want);
}

}  // namespace
}  // namespace BoltDB
