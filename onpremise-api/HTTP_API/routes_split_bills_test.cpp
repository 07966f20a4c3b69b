// Splitting and merging a table's bills through the "/split_bills" routes, with the pushes as the fake
// cloud receives them and the journal as stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "onpremise-api/HTTP_API/tables_test_fixture.h"

namespace HTTP_API {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::OpenTable;
using DataStructures::OrderBill;
using test_support::Id;

class SplitRoutesTest : public TablesRoutesTest {
 protected:
  Reply Split(const platform::ObjectId& table, const std::vector<OrderBill>& bills, const platform::ObjectId& as = {}) {
    return Call(http::verb::post, "/split_bills/" + table.Hex(),
                platform::json::Encode(platform::List<OrderBill>(bills)).value(), as);
  }

  OrderBill NewBill(const platform::ObjectId& table) {
    auto reply = Call(http::verb::get, "/split_bills/" + table.Hex());
    EXPECT_EQ(reply.status, 200u) << reply.body;
    return Decode<OrderBill>(reply.body);
  }

  // A copy of the bill's first line under a new line uuid.
  static DataStructures::OrderProducts LineLike(const OrderBill& bill, std::string uuid) {
    auto line = bill.Products.front();
    line.ProductUUId = uuid;
    line.JoinedProductsUuid = {uuid};
    return line;
  }
};

TEST_F(SplitRoutesTest, NewBillsForASplitAreNeverStored) {
  const size_t mark = Mark();
  const OrderBill first = NewBill(kTable);
  const OrderBill second = NewBill(kTable);
  EXPECT_NE(first.UUId, second.UUId);
  EXPECT_EQ(first.TableId, kTable);
  EXPECT_TRUE(first.Products.empty() && !first.Products.IsNull());
  EXPECT_TRUE(BillsOn(kTable).empty());
  // The table is opened for the split, without an employee and without telling the cloud.
  auto table = store_->GetOpenTableById(ctx_, kTable);
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->UserId.IsZero());
  EXPECT_EQ(table->TableName, "T1");
  EXPECT_TRUE(PushesSince(mark).empty());

  auto reply = Call(http::verb::get, "/split_bills/" + kNowhere.Hex());
  EXPECT_EQ(reply.status, 422u);
  EXPECT_EQ(reply.body, R"({"error":"poslana miza ne obstaja"})");
  EXPECT_EQ(NewBill(platform::ObjectId()).TableId, platform::ObjectId());
  EXPECT_FALSE(IsOpen(platform::ObjectId()));
  EXPECT_EQ(Call(http::verb::get, "/split_bills/abc").status, 400u);
}

TEST_F(SplitRoutesTest, MergeJoinsEveryLineUnderTheFirstOrderNumber) {
  OrderBill a = Stored(OpenBillOn(kTable, {kSoup, kBeer}));
  OrderBill b = Stored(OpenBillOn(kTable, {kSoup}));
  OrderBill c = Stored(OpenBillOn(kTable, {kBeer}));
  a.OrderNumber.clear();
  b.OrderNumber = "#05";
  c.OrderNumber = "#07";
  auto reply = Call(http::verb::post, "/split_bills/" + kTable.Hex() + "/merge_bills",
                    platform::json::Encode(platform::List<OrderBill>{a, b, c}).value());
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto merged = Decode<OrderBill>(reply.body);
  EXPECT_NE(merged.UUId, a.UUId);
  EXPECT_EQ(merged.OrderNumber, "#05");
  ASSERT_TRUE(merged.BillNote);
  EXPECT_EQ(merged.BillNote->Title, "#05");
  EXPECT_EQ(merged.BillNote->Description, "");
  std::map<platform::ObjectId, std::int64_t> quantities;
  for (const auto& line : merged.Products) quantities[line.Product.Id] += line.Quantity;
  EXPECT_EQ(merged.Products.size(), 2u);
  EXPECT_EQ(quantities[kSoup], 200);
  EXPECT_EQ(quantities[kBeer], 200);
  EXPECT_EQ(BillsOn(kTable).size(), 3u);  // nothing stored

  EXPECT_EQ(Call(http::verb::post, "/split_bills/" + kTable.Hex() + "/merge_bills", R"({"bills":[]})").status, 400u);
}

TEST_F(SplitRoutesTest, UnchangedBillsKeepTheirUuidAndEveryReplacedBillIsArchivedAndPushed) {
  // The unit has no packaging set up: the split goes on without packaging types.
  const OrderBill a = Stored(OpenBillOn(kTable, {kSoup, kBeer}));
  const OrderBill b = Stored(OpenBillOn(kTable, {kSoup}));
  OrderBill changed = b;
  changed.Products[0].Quantity = 200;
  OrderBill added = NewBill(kTable);
  added.Products.push_back(LineLike(a, "line-new"));
  const OrderBill empty = NewBill(kTable);
  const size_t mark = Mark();

  auto reply = Split(kTable, {a, changed, added, empty});
  ASSERT_EQ(reply.status, 200u) << reply.body;
  EXPECT_EQ(reply.body, "");

  auto stored = BillsOn(kTable);
  ASSERT_EQ(stored.size(), 3u);
  std::vector<std::string> uuids;
  for (const auto& bill : stored) uuids.push_back(bill.UUId);
  EXPECT_NE(std::find(uuids.begin(), uuids.end(), a.UUId), uuids.end()) << "an unchanged bill keeps its uuid";
  EXPECT_EQ(std::find(uuids.begin(), uuids.end(), b.UUId), uuids.end()) << "a changed bill gets a new one";
  EXPECT_EQ(std::find(uuids.begin(), uuids.end(), added.UUId), uuids.end()) << "so does a new bill";
  EXPECT_EQ(std::find(uuids.begin(), uuids.end(), empty.UUId), uuids.end()) << "a bill without lines is dropped";
  std::string changedUuid;
  for (const auto& bill : stored) {
    if (bill.UUId != a.UUId && bill.Products.size() == 1 && bill.Products[0].Quantity == 200) changedUuid = bill.UUId;
  }
  ASSERT_FALSE(changedUuid.empty());
  EXPECT_EQ(store_->GetBillById(ctx_, changedUuid)->TotalPrice, 4000000);

  // Both replaced bills are archived emptied, the kept one too.
  for (const auto& uuid : {a.UUId, b.UUId}) {
    auto archived = store_->GetArchivedBillByUuid(ctx_, uuid);
    ASSERT_TRUE(archived) << uuid;
    EXPECT_EQ(archived->Type, "removed_by_system");
    EXPECT_TRUE(archived->OrderBill.Products.empty());
    EXPECT_EQ(archived->OrderBill.TotalPrice, 0);
  }
  auto atCloud = ArchivedAtCloud();
  std::sort(atCloud.begin(), atCloud.end());
  std::vector<std::string> expected{a.UUId, b.UUId};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(atCloud, expected);

  // Pushes: every old bill removed, every stored bill sent; the kept uuid's removal strictly first.
  std::vector<std::pair<std::string, std::string>> pushes;  // command, bill uuid
  for (const auto& push : PushesSince(mark)) {
    auto bill = Decode<OrderBill>(push.data);
    pushes.emplace_back(push.command, bill.UUId);
    if (push.command == "DeleteTab") {
      EXPECT_TRUE(bill.Products.empty());
    }
  }
  EXPECT_EQ(pushes.size(), 5u);
  auto at = [&](const std::string& command, const std::string& uuid) {
    return std::find(pushes.begin(), pushes.end(), std::pair(command, uuid)) - pushes.begin();
  };
  EXPECT_LT(at("DeleteTab", a.UUId), at("UpdateTab", a.UUId));
  EXPECT_LT(at("UpdateTab", a.UUId), static_cast<long>(pushes.size()));
  EXPECT_LT(at("DeleteTab", b.UUId), static_cast<long>(pushes.size()));
  EXPECT_LT(at("UpdateTab", changedUuid), static_cast<long>(pushes.size()));
  EXPECT_EQ(at("UpdateTab", empty.UUId), static_cast<long>(pushes.size()));

  // One event per bill before (listing all three new bills) and per new bill (listing itself).
  auto events = Events(rec::Journal::OrderSplit);
  ASSERT_EQ(events.size(), 5u);
  std::map<std::string, int> perBill;
  for (const auto& event : events) {
    ++perBill[event.OpenTabUUID];
    const auto& data = std::get<rec::JournalOrderBillSplitData>(event.Data);
    EXPECT_EQ(data.OriginalOrderBillUUIDs, (platform::List<std::string>{a.UUId, b.UUId}));
    EXPECT_EQ(event.TableId, kTable);
    const bool before = event.OpenTabUUID == b.UUId || (event.OpenTabUUID == a.UUId && data.NewOrderBills.size() == 3);
    EXPECT_EQ(data.NewOrderBills.size(), before ? 3u : 1u) << event.OpenTabUUID;
    if (!before) {
      EXPECT_EQ(data.NewOrderBills[0].OrderBillUUID, event.OpenTabUUID);
    }
  }
  EXPECT_EQ(perBill[a.UUId], 2);  // before and after: it kept its uuid
  EXPECT_EQ(perBill[b.UUId], 1);
  EXPECT_EQ(perBill[changedUuid], 1);
}

// A bill the split keeps and the edit right after the split are pushes of one bill: however slowly the
// cloud takes the split's removal, the bill's last push is the edit's, with its new line, so the other
// registers end with the bill as it stands.
TEST_F(SplitRoutesTest, AnEditRightAfterASplitIsTheKeptBillsLastPush) {
  const OrderBill kept = Stored(OpenBillOn(kTable, {kSoup}));
  const size_t mark = Mark();
  fakeCloud_->SetDelay("SendDataForExchange", std::chrono::milliseconds(300));
  ASSERT_EQ(Split(kTable, {kept}).status, 200u);
  auto added = Call(http::verb::post, "/bills/" + kept.UUId + "/" + kBeer.Hex(), "{}");
  ASSERT_EQ(added.status, 200u) << added.body;

  std::vector<std::pair<std::string, OrderBill>> pushed;  // command, bill
  for (const auto& push : PushesSince(mark)) pushed.emplace_back(push.command, Decode<OrderBill>(push.data));
  fakeCloud_->SetDelay("SendDataForExchange", std::chrono::milliseconds(0));
  ASSERT_FALSE(pushed.empty());
  EXPECT_EQ(pushed.front().first, "DeleteTab") << "the split's removal goes first";
  const auto& [command, last] = pushed.back();
  EXPECT_EQ(command, "UpdateTab");
  EXPECT_EQ(last.UUId, kept.UUId);
  EXPECT_EQ(last.Products.size(), 2u) << "the bill's last push is the split's, without the new line";
  EXPECT_EQ(Stored(kept.UUId).Products.size(), 2u);
}

TEST_F(SplitRoutesTest, PackagingLinesAreSortedOutOfTheLines) {
  const platform::ObjectId kCrate = Id("00000000000000000000aa09");
  AddProduct(kCrate, "Zaboj", 1000000);
  DataStructures::ReturnablePackagingConfiguration packaging;
  packaging.ReturnablePackagingEnabled = true;
  DataStructures::ReturnablePackagingType crate;
  crate.Id = kCrate;
  crate.ReturnablePackagingName = "Zaboj";
  packaging.ReturnablePackagings = {crate};
  ASSERT_TRUE(store_->CreateReturnablePackagingConfiguration(ctx_, packaging, CurrentSet()));
  OrderBill bill = Stored(OpenBillOn(kTable, {kSoup, kCrate}));
  OrderBill packagingOnly = NewBill(kTable);
  packagingOnly.Products.push_back(LineLike(Stored(OpenBillOn(kTable2, {kCrate})), "crate-only"));

  ASSERT_EQ(Split(kTable, {bill, packagingOnly}).status, 200u);
  auto stored = BillsOn(kTable);
  ASSERT_EQ(stored.size(), 2u);
  for (const auto& b : stored) {
    for (const auto& line : b.Products) EXPECT_NE(line.Product.Id, kCrate);
  }
  auto withSoup = std::find_if(stored.begin(), stored.end(), [](const OrderBill& b) { return !b.Products.empty(); });
  ASSERT_NE(withSoup, stored.end());
  ASSERT_EQ(withSoup->ReturnablePackagingItems.size(), 1u);
  EXPECT_EQ(withSoup->ReturnablePackagingItems[0].Product.Id, kCrate);
  // A bill of packaging lines alone is still a bill.
  auto crateOnly = std::find_if(stored.begin(), stored.end(), [](const OrderBill& b) { return b.Products.empty(); });
  ASSERT_NE(crateOnly, stored.end());
  EXPECT_EQ(crateOnly->ReturnablePackagingItems.size(), 1u);
}

TEST_F(SplitRoutesTest, ASplitThatLeavesNoBillClosesTheTable) {
  const std::string only = OpenBillOn(kTable, {kSoup});
  const size_t mark = Mark();
  ASSERT_EQ(Split(kTable, {NewBill(kTable)}).status, 200u);
  EXPECT_TRUE(BillsOn(kTable).empty());
  EXPECT_FALSE(IsOpen(kTable));
  bool closedAtCloud = false;
  for (const auto& push : PushesSince(mark)) closedAtCloud |= push.command == "DeleteTable" && push.data == "\"" + kTable.Hex() + "\"";
  EXPECT_TRUE(closedAtCloud);
  auto closed = Events(rec::Journal::TableClosed);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].OpenTabUUID, only);
  EXPECT_TRUE(Events(rec::Journal::OrderSplit).empty());

  // Bills without a table: one is opened again at once.
  const std::string loose = OpenBillOn(platform::ObjectId(), {kSoup});
  ASSERT_EQ(Split(platform::ObjectId(), {}).status, 200u);
  auto left = BillsOn(platform::ObjectId());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0].UUId, loose);
  EXPECT_TRUE(left[0].Products.empty());
}

TEST_F(SplitRoutesTest, OnlyStaffWhoMayEditTheTableSplitItAndBillsLandOnIt) {
  const OrderBill bors = Stored(OpenBillOn(kTable2, {kBeer}, kBor));
  OrderBill moved = bors;
  moved.Products[0].Quantity = 300;
  auto reply = Split(kTable2, {moved});
  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, R"({"error":"user does not have permissions to edit this table"})");
  EXPECT_EQ(Stored(bors.UUId), bors);

  // A bill that names another table is stored on the route's table all the same.
  moved.TableId = kTable3;
  ASSERT_EQ(Split(kTable2, {moved}, kBor).status, 200u);
  auto stored = BillsOn(kTable2);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].TableId, kTable2);
  EXPECT_EQ(stored[0].Products[0].Quantity, 300);
  EXPECT_TRUE(BillsOn(kTable3).empty());

  // A body that is no list changes nothing.
  reply = Call(http::verb::post, "/split_bills/" + kTable2.Hex(), R"({"uuid":"x"})", kBor);
  EXPECT_EQ(reply.status, 400u);
  EXPECT_EQ(BillsOn(kTable2).size(), 1u);
}

// Each split route answers its own status for a failure of its operation: storing a split refused for any
// reason is 500, preparing a bill for a table that is nowhere is 422; inputs that do not parse are 400 on
// all three. Nothing is stored by a refused request.
TEST_F(SplitRoutesTest, FailuresAnswerTheStatusOfTheirRoute) {
  const OrderBill bors = Stored(OpenBillOn(kTable2, {kBeer}, kBor));
  OrderBill changed = bors;
  changed.Products[0].Quantity = 300;
  const std::string split = platform::json::Encode(platform::List<OrderBill>{changed}).value();
  const std::string badId = R"({"error":"the provided hex string is not a valid ObjectID"})";
  const std::string cannotEdit = R"({"error":"user does not have permissions to edit this table"})";
  const platform::ObjectId stranger = Id("0000000000000000000000e9");  // no such employee
  struct Case {
    http::verb method;
    std::string path;
    std::string body;
    platform::ObjectId as;
    unsigned status;
    std::string answer;  // empty: any error object
  } cases[] = {
      {http::verb::post, "/split_bills/" + kTable2.Hex(), split, kAna, 500, cannotEdit},
      {http::verb::post, "/split_bills/" + kTable2.Hex(), split, stranger, 500, cannotEdit},
      {http::verb::post, "/split_bills/abc", split, kBor, 400, badId},
      {http::verb::post, "/split_bills/" + kTable2.Hex(), R"({"uuid":"x"})", kBor, 400, ""},
      {http::verb::get, "/split_bills/" + kNowhere.Hex(), "", kAna, 422, R"({"error":"poslana miza ne obstaja"})"},
      {http::verb::get, "/split_bills/abc", "", kAna, 400, badId},
      {http::verb::post, "/split_bills/abc/merge_bills", split, kAna, 400, badId},
      {http::verb::post, "/split_bills/" + kTable2.Hex() + "/merge_bills", "{", kAna, 400, ""},
  };
  for (const auto& c : cases) {
    auto reply = Call(c.method, c.path, c.body, c.as);
    EXPECT_EQ(reply.status, c.status) << c.path << " " << c.body;
    if (c.answer.empty()) {
      EXPECT_EQ(reply.body.rfind(R"({"error":")", 0), 0u) << c.path << ": " << reply.body;
    } else {
      EXPECT_EQ(reply.body, c.answer) << c.path;
    }
  }
  EXPECT_EQ(Stored(bors.UUId), bors);
  EXPECT_EQ(BillsOn(kTable2).size(), 1u);
}

// A split stores its lines under the uuids the body gives them, and a line is edited and removed through
// its uuid in the path: a body uuid that no path parameter may hold is refused before anything is stored,
// or the line could never be edited or removed. A merge, whose bill the front end sends back in a split,
// refuses the same. Every uuid a path may hold is stored as sent and names its line from then on.
TEST_F(SplitRoutesTest, BodyUuidsNoPathCouldHoldAreRefusedBeforeAnythingIsStored) {
  const OrderBill kept = Stored(OpenBillOn(kTable, {kSoup, kBeer}));
  const std::string pastTheLongest(600, 'a');
  OrderBill changed = kept;
  changed.Products[0].Quantity = 300;
  struct Case {
    std::string name;
    void (*spoil)(OrderBill&, const std::string& uuid);
    std::string answer;
  } cases[] = {
      {"a line uuid", [](OrderBill& b, const std::string& u) { b.Products[1].ProductUUId = u; },
       R"({"error":"product uuid too long"})"},
      {"a uuid joined into a line",
       [](OrderBill& b, const std::string& u) { b.Products[0].JoinedProductsUuid.push_back(u); },
       R"({"error":"joined products uuid too long"})"},
      {"a packaging line's uuid",
       [](OrderBill& b, const std::string& u) {
         b.ReturnablePackagingItems.push_back(b.Products[0]);
         b.ReturnablePackagingItems[0].ProductUUId = u;
       },
       R"({"error":"product uuid too long"})"},
      {"a removed line's uuid",
       [](OrderBill& b, const std::string& u) {
         DataStructures::DeletedOrderProduct removed;
         removed.ProductUUID = u;
         b.DeletedOrderProducts.push_back(removed);
       },
       R"({"error":"product uuid too long"})"},
      {"a bill uuid", [](OrderBill& b, const std::string& u) { b.UUId = u; }, R"({"error":"bill uuid too long"})"},
  };
  const size_t mark = Mark();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrderBill spoilt = changed;
    c.spoil(spoilt, pastTheLongest);
    // The spoilt bill comes second: the first one must not be stored either.
    const std::string body = platform::json::Encode(platform::List<OrderBill>{changed, spoilt}).value();
    auto split = Call(http::verb::post, "/split_bills/" + kTable.Hex(), body);
    EXPECT_EQ(split.status, 400u);
    EXPECT_EQ(split.body, c.answer);
    auto merged = Call(http::verb::post, "/split_bills/" + kTable.Hex() + "/merge_bills", body);
    EXPECT_EQ(merged.status, 400u);
    EXPECT_EQ(merged.body, c.answer);
  }
  EXPECT_EQ(BillsOn(kTable), (platform::List<OrderBill>{kept}));
  EXPECT_TRUE(PushesSince(mark).empty());
  EXPECT_TRUE(Events(rec::Journal::OrderSplit).empty());

  // Uuids the path may hold: the longest, letters beyond ASCII, and a stray byte, which the body's
  // decoding has made U+FFFD before any rule sees it. Each line is stored, edited and removed by its uuid.
  const struct {
    std::string uuid;  // the line's uuid in the body, its bytes as sent
    std::string path;  // the stored uuid, as a path sends it
  } uuids[] = {
      {std::string(502, 'a'), std::string(502, 'a')},
      {"\xc5\xa1\xe2\x82\xac-line", "%C5%A1%E2%82%AC-line"},
      {"line-\xff", "line-%EF%BF%BD"},
  };
  for (const auto& u : uuids) {
    SCOPED_TRACE(u.path.substr(0, 40));
    const std::string placeholder = "line-to-send";
    OrderBill withLine = Stored(BillsOn(kTable)[0].UUId);
    withLine.Products.push_back(LineLike(withLine, placeholder));
    // The encoder would write the stray byte as U+FFFD itself; the body carries the bytes as given.
    std::string body = platform::json::Encode(platform::List<OrderBill>{withLine}).value();
    for (auto at = body.find(placeholder); at != std::string::npos; at = body.find(placeholder, at + u.uuid.size())) {
      body.replace(at, placeholder.size(), u.uuid);
    }
    ASSERT_EQ(Call(http::verb::post, "/split_bills/" + kTable.Hex(), body).status, 200u);
    const auto stored = BillsOn(kTable);
    ASSERT_EQ(stored.size(), 1u);
    const std::string bill = stored[0].UUId;
    ASSERT_EQ(stored[0].Products.size(), 3u);
    auto noted = Call(http::verb::post, "/bills/notes/" + bill + "/" + u.path, R"({"note":"brez ledu"})");
    EXPECT_EQ(noted.status, 200u) << noted.body;
    EXPECT_EQ(Stored(bill).Products[2].Notes, "brez ledu");
    auto removed = Call(http::verb::delete_, "/bills/" + bill + "/" + u.path + "/" + kAna.Hex());
    EXPECT_EQ(removed.status, 200u) << removed.body;
    EXPECT_EQ(Stored(bill).Products.size(), 2u);
  }
}

}  // namespace
}  // namespace HTTP_API
