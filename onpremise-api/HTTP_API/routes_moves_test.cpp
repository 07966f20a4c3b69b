// Moving bills between tables through POST /bills/update_tables/:table_id, with the pushes as the fake
// cloud receives them and the journal as stored.
#include <gtest/gtest.h>

#include <algorithm>

#include "onpremise-api/HTTP_API/tables_test_fixture.h"

namespace HTTP_API {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::OpenTable;
using DataStructures::OrderBill;

// Adds the move request and two small helpers for counting cloud pushes to the tables fixture.
class MoveRoutesTest : public TablesRoutesTest {
 protected:
  Reply Move(const platform::ObjectId& table, std::vector<std::string> bills, const platform::ObjectId& as = {}) {
    DataStructures::MoveTablesRequest body;
    body.Bills = platform::List<std::string>(std::move(bills));
    return Call(http::verb::post, "/bills/update_tables/" + table.Hex(), platform::json::Encode(body).value(), as);
  }

  // Reduces pushes to their command names, so that a test can count them without depending on the
  // order they arrived in.
  static std::vector<std::string> Commands(const std::vector<CloudPush>& pushes) {
    std::vector<std::string> out;
    for (const auto& push : pushes) out.push_back(push.command);
    return out;
  }
  static long Count(const std::vector<std::string>& list, const std::string& item) {
    return std::count(list.begin(), list.end(), item);
  }
};

// A move is seen from every side here: the open bills, the archive, the cloud pushes and the
// journal. The bill continues under a new uuid, while the old uuid lives on only as an archived
// bill.
TEST_F(MoveRoutesTest, TheOnlyBillOfATableMovesUnderANewUuidAndClosesItsTable) {
  const std::string old = OpenBillOn(kTable, {kSoup, kBeer});
  // Copied before the move, because the old uuid finds no open bill afterwards.
  const OrderBill before = Stored(old);
  // Taken after the bill is opened, so the pushes caused by opening it are not counted.
  const size_t mark = Mark();

  auto reply = Move(kTable3, {old});
  ASSERT_EQ(reply.status, 200u) << reply.body;
  EXPECT_EQ(reply.body, "");

  EXPECT_FALSE(IsOpen(kTable));
  EXPECT_TRUE(IsOpen(kTable3));
  EXPECT_FALSE(store_->GetBillById(ctx_, old));
  auto moved = BillsOn(kTable3);
  ASSERT_EQ(moved.size(), 1u);
  const OrderBill& after = moved[0];
  EXPECT_NE(after.UUId, old);
  // The text form of a uuid: 32 hex digits and 4 hyphens.
  EXPECT_EQ(after.UUId.size(), 36u);
  // Only the uuid, the table and the edit time change.
  OrderBill expected = before;
  expected.UUId = after.UUId;
  expected.TableId = kTable3;
  expected.LastEditTimestamp = after.LastEditTimestamp;
  // Comparing whole bills catches a change in any compared field, not just in those named above.
  EXPECT_EQ(after, expected);
  auto archived = store_->GetArchivedBillByUuid(ctx_, old);
  ASSERT_TRUE(archived);
  EXPECT_EQ(archived->Type, "removed_by_system");
  // The system archives the old bill, so no employee is recorded, and the copy keeps the table the
  // bill came from.
  EXPECT_FALSE(archived->Employee);
  EXPECT_EQ(archived->OrderBill.TableId, kTable);

  auto pushes = PushesSince(mark);
  auto commands = Commands(pushes);
  // Each command must occur exactly once; their order is left open. The target table is announced
  // because it was not open before.
  EXPECT_EQ(Count(commands, "UpdateTable"), 1);
  EXPECT_EQ(Count(commands, "DeleteTab"), 1);
  EXPECT_EQ(Count(commands, "UpdateTab"), 1);
  EXPECT_EQ(Count(commands, "DeleteTable"), 1);
  for (const auto& push : pushes) {
    if (push.command == "UpdateTable") {
      EXPECT_EQ(Decode<OpenTable>(push.data).TableId, kTable3);
    }
    if (push.command == "DeleteTab") {
      EXPECT_EQ(Decode<OrderBill>(push.data).UUId, old);
    }
    if (push.command == "UpdateTab") {
      EXPECT_EQ(Decode<OrderBill>(push.data).UUId, after.UUId);
    }
    if (push.command == "DeleteTable") {
      // This command carries only the table id as a JSON string, quotes included, where the others
      // carry a whole object.
      EXPECT_EQ(push.data, "\"" + kTable.Hex() + "\"");
    }
  }
  EXPECT_EQ(ArchivedAtCloud(), (std::vector<std::string>{old}));

  // A move writes two events that mirror each other. The "from" event has the old uuid and the
  // table left, with the target and the new uuid in its data; the "to" event has them the other
  // way round.
  auto from = Events(rec::Journal::OrderMovedFromTable);
  auto to = Events(rec::Journal::OrderMovedToTable);
  ASSERT_EQ(from.size(), 1u);
  ASSERT_EQ(to.size(), 1u);
  EXPECT_EQ(from[0].OpenTabUUID, old);
  EXPECT_EQ(from[0].TableId, kTable);
  const auto& fromData = std::get<rec::JournalOrderMovedTableData>(from[0].Data);
  EXPECT_EQ(fromData.TableId, kTable3);
  EXPECT_EQ(fromData.TableName, "T3");
  EXPECT_EQ(fromData.OpenTabUUID, after.UUId);
  ASSERT_EQ(fromData.Products.size(), 2u);
  EXPECT_EQ(fromData.Products[0].Product.ProductId, kSoup);
  // The soup was ordered once and is recorded as 100, not as 1.
  EXPECT_EQ(fromData.Products[0].Quantity, 100);
  EXPECT_EQ(to[0].OpenTabUUID, after.UUId);
  EXPECT_EQ(to[0].TableId, kTable3);
  const auto& toData = std::get<rec::JournalOrderMovedTableData>(to[0].Data);
  EXPECT_EQ(toData.TableId, kTable);
  EXPECT_EQ(toData.TableName, "T1");
  EXPECT_EQ(toData.OpenTabUUID, old);
  auto closed = Events(rec::Journal::TableClosed);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].TableId, kTable);
  // The closing event names the uuid the bill had on this table, not its new one.
  EXPECT_EQ(closed[0].OpenTabUUID, old);
}

// A table that still has a bill stays open, but its totals change, so the cloud must get it again.
TEST_F(MoveRoutesTest, OneOfTwoBillsLeavesItsTableOpenAndRefreshed) {
  const std::string first = OpenBillOn(kTable, {kSoup});
  const std::string second = OpenBillOn(kTable, {kBeer});
  // Opens the target beforehand. Without this bill the move would open the table and push it too,
  // and the count of one table push below would fail.
  OpenBillOn(kTable3, {kSoup});
  const size_t mark = Mark();

  ASSERT_EQ(Move(kTable3, {first}).status, 200u);
  EXPECT_TRUE(IsOpen(kTable));
  // Must hold before the first element is read on the next line.
  ASSERT_EQ(BillsOn(kTable).size(), 1u);
  EXPECT_EQ(BillsOn(kTable)[0].UUId, second);
  EXPECT_EQ(BillsOn(kTable3).size(), 2u);
  // The target was open already: only the table the bill left is pushed, with what is left on it.
  std::vector<OpenTable> tables;
  for (const auto& push : PushesSince(mark)) {
    if (push.command == "UpdateTable") tables.push_back(Decode<OpenTable>(push.data));
    EXPECT_NE(push.command, "DeleteTable");
  }
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].TableId, kTable);
  EXPECT_EQ(tables[0].NumOfBills, 1);
  // Only the beer is left, so its price is the whole total; the soup went with the moved bill.
  EXPECT_EQ(tables[0].TotalPrice, 3000000);
  EXPECT_TRUE(Events(rec::Journal::TableClosed).empty());
}

// One request may gather bills from several tables. kTable is empty once "one" has left, kTable2
// only after both "two" and "three" have, so it closes on "three".
TEST_F(MoveRoutesTest, BillsFromTwoTablesCloseBothTablesTheyLeft) {
  const std::string one = OpenBillOn(kTable, {kSoup});
  const std::string two = OpenBillOn(kTable2, {kBeer});
  const std::string three = OpenBillOn(kTable2, {kSoup});
  const size_t mark = Mark();

  ASSERT_EQ(Move(kTable3, {one, two, three}).status, 200u);
  EXPECT_FALSE(IsOpen(kTable));
  EXPECT_FALSE(IsOpen(kTable2));
  EXPECT_EQ(BillsOn(kTable3).size(), 3u);
  std::vector<std::string> deletedTables;
  for (const auto& push : PushesSince(mark)) {
    if (push.command == "DeleteTable") deletedTables.push_back(push.data);
  }
  // Pushes may come in either order. Only this list is sorted, so the expected one relies on the
  // hex of kTable sorting before that of kTable2.
  std::sort(deletedTables.begin(), deletedTables.end());
  EXPECT_EQ(deletedTables, (std::vector<std::string>{"\"" + kTable.Hex() + "\"", "\"" + kTable2.Hex() + "\""}));
  // Each closed table names the last bill that left it; every moved bill has its pair of events.
  auto closed = Events(rec::Journal::TableClosed);
  ASSERT_EQ(closed.size(), 2u);
  // Keyed by table: if both events named the same table, the other lookup would give an empty
  // string and fail.
  std::map<platform::ObjectId, std::string> closedBy;
  for (const auto& event : closed) closedBy[event.TableId] = event.OpenTabUUID;
  EXPECT_EQ(closedBy[kTable], one);
  EXPECT_EQ(closedBy[kTable2], three);
  std::vector<std::string> movedFrom;
  for (const auto& event : Events(rec::Journal::OrderMovedFromTable)) movedFrom.push_back(event.OpenTabUUID);
  // Both lists are sorted, so the check is about which bills have an event, not about the order of
  // events.
  std::sort(movedFrom.begin(), movedFrom.end());
  std::vector<std::string> listed{one, two, three};
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(movedFrom, listed);
  EXPECT_EQ(Events(rec::Journal::OrderMovedToTable).size(), 3u);
}

// The steps run on the same two bills, and each relies on the one before having moved nothing.
// Only the third list moves a bill.
TEST_F(MoveRoutesTest, UnknownTargetOrBillAndEmptyList) {
  const std::string bill = OpenBillOn(kTable, {kSoup});
  const std::string other = OpenBillOn(kTable, {kBeer});

  // A table no room holds: nothing moves.
  auto reply = Move(kNowhere, {bill});
  EXPECT_EQ(reply.status, 422u);
  // Slovenian for "the table sent does not exist".
  EXPECT_EQ(reply.body, R"({"error":"Poslana miza ne obstaja"})");
  EXPECT_EQ(BillsOn(kTable).size(), 2u);
  EXPECT_FALSE(IsOpen(kNowhere));

  // An empty list changes nothing, not even the target.
  EXPECT_EQ(Move(kTable3, {}).status, 200u);
  EXPECT_FALSE(IsOpen(kTable3));

  // A bill that is not open: the bills before it stay moved.
  reply = Move(kTable3, {bill, "no-such-bill", other});
  // The list is not one transaction: "bill" has moved when the unknown uuid fails, and "other"
  // behind it is never reached. A caller that gets 422 here must not assume that nothing changed.
  EXPECT_EQ(reply.status, 422u);
  EXPECT_EQ(reply.body, R"({"error":"not found"})");
  EXPECT_EQ(BillsOn(kTable3).size(), 1u);
  ASSERT_EQ(BillsOn(kTable).size(), 1u);
  EXPECT_EQ(BillsOn(kTable)[0].UUId, other);

  // A table id that does not parse is answered 500 and reported.
  reply = Call(http::verb::post, "/bills/update_tables/abc", R"({"bills":[]})");
  // The id is parsed from the path, so even an empty list of bills does not get past it.
  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, R"({"error":"the provided hex string is not a valid ObjectID"})");
  const auto reports = Reports();
  EXPECT_TRUE(std::any_of(reports.begin(), reports.end(),
                          [](const std::string& r) { return r.find("not a valid ObjectID") != std::string::npos; }));
}

// The zero id groups bills that belong to no table. When its last bill moves away, a fresh empty
// bill takes its place, and the cloud is never told to delete a table.
TEST_F(MoveRoutesTest, BillsWithoutATableNeverCloseTheirGroupAndOneStaysOpen) {
  const std::string loose = OpenBillOn(platform::ObjectId(), {kSoup});
  ASSERT_EQ(BillsOn(platform::ObjectId()).size(), 1u);
  const size_t mark = Mark();

  ASSERT_EQ(Move(kTable, {loose}).status, 200u);
  auto left = BillsOn(platform::ObjectId());
  ASSERT_EQ(left.size(), 1u);
  // This is a new bill, not the moved one left behind: its uuid differs and it has no products.
  EXPECT_NE(left[0].UUId, loose);
  EXPECT_TRUE(left[0].Products.empty());
  for (const auto& push : PushesSince(mark)) {
    EXPECT_NE(push.command, "DeleteTable") << push.data;
    if (push.command == "UpdateTable") {
      // The only table pushed is the target; the group without a table is not announced.
      EXPECT_EQ(Decode<OpenTable>(push.data).TableId, kTable);
    }
  }
}

// The right to edit is needed on both ends. The first case fails on the table the bill leaves, the
// second on the table it would join, and the third because Cene may not touch Ana's bill.
TEST_F(MoveRoutesTest, OnlyStaffWhoMayEditBothTablesMove) {
  const std::string anas = OpenBillOn(kTable, {kSoup});
  const std::string bors = OpenBillOn(kTable2, {kBeer}, kBor);
  struct Case {
    const char* name;
    platform::ObjectId as;
    platform::ObjectId to;
    std::string bill;
    unsigned status;
  } cases[] = {
      {"Ana takes Bor's bill", kAna, kTable3, bors, 422},
      {"Ana moves onto Bor's table", kAna, kTable2, anas, 422},
      {"Cene moves Ana's bill", kCene, kTable3, anas, 422},
  };
  for (const auto& c : cases) {
    auto reply = Move(c.to, {c.bill}, c.as);
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_EQ(reply.body, R"({"error":"user does not have permissions to edit this table"})") << c.name;
  }
  // A move gives a bill a new uuid, so finding both under their old ones shows that neither moved.
  EXPECT_TRUE(store_->GetBillById(ctx_, anas));
  EXPECT_TRUE(store_->GetBillById(ctx_, bors));
  EXPECT_FALSE(IsOpen(kTable3));

  // Bor may edit every table.
  ASSERT_EQ(Move(kTable2, {anas}, kBor).status, 200u);
  // Bor's own bill and the one just moved.
  EXPECT_EQ(BillsOn(kTable2).size(), 2u);
}

// Calls the logic directly, without a route. The issued bill is looked up first, then the archived
// open bill, and each missing piece gives its own error.
TEST_F(MoveRoutesTest, RestoringAReversedBillNeedsTheIssuedBillAndItsArchivedBill) {
  DataStructures::MoveTablesReversal body;
  auto missing = logic_->Area<Logic::Tabs>().UpdateTableIdOnBillByUuidReversal(
      ctx_, body, kTable, "no-such-issued-bill");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(InternalErrors::ErrNotFound));
  DataStructures::IssuedBill issued;
  issued.UUId = "issued-1";
  // From here on the issued bill exists, so the next failure comes from the archived one.
  ASSERT_TRUE(store_->CreateIssuedBill(ctx_, issued));
  // No archived copy here and the link down: the open bill can't be had, so nothing is opened.
  mutexLock_->SetConnectedStatus(false);
  auto restored = logic_->Area<Logic::Tabs>().UpdateTableIdOnBillByUuidReversal(
      ctx_.WithValue(usercontext::UserIdCtxKey, kBor), body,
                                                            kTable, "issued-1");
  ASSERT_FALSE(restored);
  EXPECT_TRUE(restored.error().Is(InternalErrors::ErrNoConnection));
  EXPECT_FALSE(IsOpen(kTable));
}

// A move checks every uuid of its list before any bill moves: one that no bill can have is refused with
// 400, and neither the bills before it nor the target table change. A uuid a bill could have but none
// has is the store's "not found", as it always was.
TEST_F(MoveRoutesTest, AUuidNoBillCanHaveMovesNoBillOfTheList) {
  const std::string first = OpenBillOn(kTable, {kSoup});
  const std::string second = OpenBillOn(kTable, {kBeer});
  const size_t mark = Mark();
  // The overlong uuid stands once in the middle and once at the end, with good bills before it.
  // Checking each uuid only when its turn came would have moved those bills.
  const std::vector<std::string> lists[] = {
      {first, std::string(600, 'a'), second},
      {first, second, std::string(1 << 16, 'b')},
  };
  for (const auto& bills : lists) {
    // Shortens the trace: the last uuid of the second list has 65536 characters.
    SCOPED_TRACE(bills.back().substr(0, 40));
    auto reply = Move(kTable3, bills);
    EXPECT_EQ(reply.status, 400u);
    EXPECT_EQ(reply.body, R"({"error":"bill uuid too long"})");
  }
  EXPECT_EQ(BillsOn(kTable).size(), 2u);
  EXPECT_FALSE(IsOpen(kTable3));
  // The cloud hears nothing of a refused list either.
  EXPECT_TRUE(PushesSince(mark).empty());

  // 502 characters are still a possible uuid, so this one passes the length check and fails in the
  // store with 422, where 600 characters gave 400. It comes first in the list, so "first" stays
  // where it was.
  auto unknown = Move(kTable3, {std::string(502, 'a'), first});
  EXPECT_EQ(unknown.status, 422u);
  EXPECT_EQ(unknown.body, R"({"error":"not found"})");
  EXPECT_EQ(BillsOn(kTable).size(), 2u);
}

}  // namespace
}  // namespace HTTP_API
