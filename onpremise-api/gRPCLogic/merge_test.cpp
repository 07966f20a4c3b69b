// The merge of the cloud's open bills and tables into the store: which version wins, which lines stay,
// which bills and tables go, and which tables are made.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "libs/platform/json/codec.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "onpremise-api/gRPCLogic/faulty_store_fixture.h"

namespace gRPCLogic::merge_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using DataStructures::OpenTable;
using DataStructures::OrderBill;
using DataStructures::OrderProducts;

// Only kTableD is ever put into the catalogue, by catalogueTable(). The other three serve as open
// tables or, in the case of kTableC, also as a table the catalogue does not know.
const platform::ObjectId kTableA = Id("0000000000000000000000b1");
const platform::ObjectId kTableB = Id("0000000000000000000000b2");
const platform::ObjectId kTableC = Id("0000000000000000000000b3");
const platform::ObjectId kTableD = Id("0000000000000000000000b4");
const platform::ObjectId kRoom = Id("0000000000000000000000a1");
const platform::ObjectId kEmployee = Id("0000000000000000000000e1");

// Builds a line priced at 1'000000 for a quantity of 100, so a quantity of 250 gives a total of
// 2'500000. Creation and last edit get the same time; the last edit is what decides whether a
// removal still applies to the line.
OrderProducts line(const std::string& uuid, const char* lastEdit, std::int64_t quantity = 100) {
  OrderProducts l;
  l.ProductUUId = uuid;
  l.JoinedProductsUuid = {uuid};
  l.Quantity = quantity;
  l.OriginalPrice = 1'000000;
  l.Timestamp = At(lastEdit);
  l.LastEditTimestamp = At(lastEdit);
  return l;
}

// Only the last edit differs between bills, as it decides which version wins. The total is left
// unset, so a total found after a merge was calculated by it. Without a table id the bill stays
// out of the step that makes missing tables.
OrderBill bill(const std::string& uuid, const char* lastEdit, platform::List<OrderProducts> lines,
               platform::ObjectId tableId = {}) {
  OrderBill b;
  b.UUId = uuid;
  b.TableId = tableId;
  b.Timestamp = At("2024-06-15T08:00:00Z");
  b.LastEditTimestamp = At(lastEdit);
  b.Products = std::move(lines);
  return b;
}

// Takes the bill by value and returns the changed copy, which lets a row of the case table adjust
// a bill inside its initialiser.
template <class F>
OrderBill with(OrderBill b, F change) {
  change(b);
  return b;
}

// The last edit is the time compared with the stored table; the name tells afterwards which
// version was kept.
OpenTable table(const platform::ObjectId& id, const char* name, const char* lastEdit) {
  OpenTable t;
  t.TableId = id;
  t.RoomId = kRoom;
  t.TableName = name;
  t.LastEditTimestamp = At(lastEdit);
  return t;
}

// Keeps the order of the lines, so comparing the result checks their order as well as their
// presence.
std::vector<std::string> uuidsOf(const platform::List<OrderProducts>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.ProductUUId);
  return out;
}

class OpenBillMergeTest : public FaultyStoreLinkTest {
 protected:
  // Records a removal under the bill "any", which is no tested bill's id. The cases hold only if a
  // removal is found by its line, whichever bill it names. A failing ASSERT in these helpers ends
  // the helper, not the calling test.
  void removeLine(const std::string& lineUuid, const char* when) {
    DataStructures::DeletedProduct record;
    record.BillUuid = "any";
    record.Product = line(lineUuid, "2024-06-15T08:00:00Z");
    record.DeletedTime = At(when);
    ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, record));
  }

  // The time given here is when the bill was archived. The merge compares it with the received
  // bill's last edit, not with the last edit inside the archived copy.
  void archive(const OrderBill& b, const char* when) {
    DataStructures::DeletedOrderBill archived;
    archived.OrderBill = b;
    archived.DeletedTimestamp = At(when);
    ASSERT_TRUE(db_->CreateArchivedBill(ctx_, archived));
  }

  // The id is enough, since the merge only asks whether an issued bill with that id exists.
  void issue(const std::string& uuid) {
    DataStructures::IssuedBill issued;
    issued.UUId = uuid;
    ASSERT_TRUE(db_->CreateIssuedBill(ctx_, issued));
  }

  // Turns every failed lookup into nothing, so a missing table and an unreadable one look the same
  // to the caller.
  std::optional<OpenTable> openTable(const platform::ObjectId& id) {
    auto found = db_->GetOpenTableById(ctx_, id);
    return found ? std::optional<OpenTable>(*found) : std::nullopt;
  }

  // The catalogue's room "Terasa" with table "Miza 4" (hidden) as kTableD.
  void catalogueTable() {
    DataStructures::Room room;
    room.Id = kRoom;
    room.Name = "Terasa";
    DataStructures::Table t;
    t.Id = kTableD;
    t.Name = "Miza 4";
    // Set to true so that the test can see the flag being copied from the catalogue to the open
    // table.
    t.Hidden = true;
    room.Tables = {t};
    // The room must be in the data set that the configuration names as the one in use, because the
    // merge looks tables up there.
    ASSERT_TRUE(db_->CreateWorkPremises(ctx_, {room}, kSet));
  }
};

// The cases share one store and are kept apart by their bill and line ids, so a new case needs ids
// of its own. None of the bills has a table, which leaves the table phases with nothing to do.
TEST_F(OpenBillMergeTest, EachReceivedBillIsMergedByItsRules) {
  struct Case {
    std::string name;
    // Nothing here means that the bill is not open locally, so the received one is taken as new.
    std::optional<OrderBill> local = std::nullopt;
    bool issued = false;
    const char* archivedAt = nullptr;
    std::vector<std::pair<std::string, const char*>> removed = {};  // line, removal time
    OrderBill received = {};
    // The stored bill afterwards; nothing when it must be gone.
    std::optional<std::vector<std::string>> wantLines = std::nullopt;
    // The empty defaults are checked as well. A case that does not mention an order number thereby
    // demands that the stored bill has none.
    std::string wantInvoiceNote = "";
    std::string wantOrderNumber = "";
    std::string wantNotes = "";
    std::int64_t wantTotal = 0;
  } cases[] = {
      {.name = "issued here wins over a later local edit",
       .local = bill("issued", "2024-06-15T12:00:00Z", {line("i1", "2024-06-15T12:00:00Z")}),
       .issued = true,
       .received = bill("issued", "2024-06-15T10:00:00Z", {line("i1", "2024-06-15T10:00:00Z")}),
       .wantLines = std::nullopt},
      {.name = "archived after the received edit removes it",
       .local = bill("archived-after", "2024-06-15T09:00:00Z", {line("a1", "2024-06-15T09:00:00Z")}),
       .archivedAt = "2024-06-15T10:00:01Z",
       .received = bill("archived-after", "2024-06-15T10:00:00Z", {line("a1", "2024-06-15T10:00:00Z")}),
       .wantLines = std::nullopt},
      {.name = "archived at exactly the received edit is merged as usual",
       .local = bill("archived-at", "2024-06-15T09:00:00Z", {line("x1", "2024-06-15T09:00:00Z")}),
       .archivedAt = "2024-06-15T10:00:00Z",
       .received = bill("archived-at", "2024-06-15T10:00:00Z", {line("x2", "2024-06-15T10:00:00Z")}),
       .wantLines = std::vector<std::string>{"x2"},
       .wantTotal = 1'000000},
      {.name = "equal last edits: the local bill wins with the lines of both",
       .local = with(bill("equal", "2024-06-15T10:00:00Z", {line("e1", "2024-06-15T10:00:00Z")}),
                     [](OrderBill& b) { b.Notes = "local"; }),
       .received = with(bill("equal", "2024-06-15T10:00:00Z", {line("e2", "2024-06-15T10:00:00Z", 200)}),
                        [](OrderBill& b) { b.Notes = "cloud"; }),
       .wantLines = std::vector<std::string>{"e1", "e2"},
       .wantNotes = "local",
       .wantTotal = 3'000000},
      {.name = "local wins: it takes the received invoice note it lacks, never the order number",
       .local = bill("local-note", "2024-06-15T11:00:00Z", {line("n1", "2024-06-15T11:00:00Z")}),
       .received = with(bill("local-note", "2024-06-15T10:00:00Z", {line("n1", "2024-06-15T10:00:00Z")}),
                        [](OrderBill& b) {
                          // The local bill is an hour newer and has no note, so it takes this one.
                          // The number below must not come along: the case sets no
                          // wantOrderNumber, so an empty one is expected.
                          b.InvoiceNote = "cloud note";
                          b.OrderNumber = "#7";
                        }),
       .wantLines = std::vector<std::string>{"n1"},
       .wantInvoiceNote = "cloud note",
       .wantTotal = 1'000000},
      {.name = "local wins: its own invoice note stays",
       .local = with(bill("local-own-note", "2024-06-15T11:00:00Z", {line("o1", "2024-06-15T11:00:00Z")}),
                     [](OrderBill& b) { b.InvoiceNote = "local note"; }),
       .received = with(bill("local-own-note", "2024-06-15T10:00:00Z", {line("o1", "2024-06-15T10:00:00Z")}),
                        [](OrderBill& b) { b.InvoiceNote = "cloud note"; }),
       .wantLines = std::vector<std::string>{"o1"},
       .wantInvoiceNote = "local note",
       .wantTotal = 1'000000},
      {.name = "received wins: it keeps the local order number and invoice note it lacks",
       .local = with(bill("cloud-lacks", "2024-06-15T09:00:00Z", {line("c1", "2024-06-15T09:00:00Z")}),
                     [](OrderBill& b) {
                       // The received bill is newer but has neither an invoice note nor an order
                       // number, so both are filled in from here. Notes has no such rule and
                       // becomes "cloud". The total of 3'000000 shows that the received quantity
                       // of 300 replaced the local 100.
                       b.InvoiceNote = "local note";
                       b.OrderNumber = "#3";
                       b.Notes = "local";
                     }),
       .received = with(bill("cloud-lacks", "2024-06-15T10:00:00Z", {line("c1", "2024-06-15T10:00:00Z", 300)}),
                        [](OrderBill& b) { b.Notes = "cloud"; }),
       .wantLines = std::vector<std::string>{"c1"},
       .wantInvoiceNote = "local note",
       .wantOrderNumber = "#3",
       .wantNotes = "cloud",
       .wantTotal = 3'000000},
      {.name = "received wins with its own invoice note and order number",
       .local = with(bill("cloud-has", "2024-06-15T09:00:00Z", {line("h1", "2024-06-15T09:00:00Z")}),
                     [](OrderBill& b) {
                       // Both sides carry a note and a number this time. Local values only fill
                       // empty fields, so the received ones must survive.
                       b.InvoiceNote = "local note";
                       b.OrderNumber = "#3";
                     }),
       .received = with(bill("cloud-has", "2024-06-15T10:00:00Z", {line("h1", "2024-06-15T10:00:00Z")}),
                        [](OrderBill& b) {
                          b.InvoiceNote = "cloud note";
                          b.OrderNumber = "#9";
                        }),
       .wantLines = std::vector<std::string>{"h1"},
       .wantInvoiceNote = "cloud note",
       .wantOrderNumber = "#9",
       .wantTotal = 1'000000},
      {.name = "a line removed after its last edit goes; at exactly its last edit or before, it stays",
       .removed = {{"r1", "2024-06-15T09:00:00Z"}, {"r2", "2024-06-15T09:30:00Z"}, {"r3", "2024-06-15T08:00:00Z"}},
       .received = bill("removed", "2024-06-15T10:00:00Z",
                        {line("r1", "2024-06-15T09:00:00Z"), line("r2", "2024-06-15T09:00:00Z"),
                         line("r3", "2024-06-15T09:00:00Z")}),
       .wantLines = std::vector<std::string>{"r1", "r3"},
       .wantTotal = 2'000000},
      {.name = "the removed-line rule also filters the joined lines of a local winner",
       .local = bill("removed-local", "2024-06-15T10:00:00Z", {line("k1", "2024-06-15T10:00:00Z")}),
       .removed = {{"k2", "2024-06-15T10:00:01Z"}},
       .received = bill("removed-local", "2024-06-15T10:00:00Z", {line("k2", "2024-06-15T10:00:00Z")}),
       .wantLines = std::vector<std::string>{"k1"},
       .wantTotal = 1'000000},
      {.name = "a bill not open here is stored and priced",
       .received = bill("new", "2024-06-15T10:00:00Z", {line("w1", "2024-06-15T10:00:00Z", 250)}),
       .wantLines = std::vector<std::string>{"w1"},
       .wantTotal = 2'500000},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything the case needs is stored before the merge: the open bill, then the issued or
    // archived record and the removed lines.
    if (c.local) {
      ASSERT_TRUE(db_->CreateBill(ctx_, *c.local));
    }
    if (c.issued) issue(c.received.UUId);
    // Archives the received version, so its own last edit equals the received one and only the
    // archiving time makes the difference. One second later removes the open bill; the very same
    // second does not.
    if (c.archivedAt != nullptr) archive(c.received, c.archivedAt);
    for (const auto& [lineUuid, when] : c.removed) removeLine(lineUuid, when);

    // One bill per call and no tables, so the stored result can come only from this bill's rules.
    ASSERT_TRUE(link_->JoinOpenTabsAndTablesLocalGrpc(ctx_, {c.received}, {}));

    auto stored = db_->GetBillById(ctx_, c.received.UUId);
    if (!c.wantLines) {
      EXPECT_FALSE(stored) << "the open bill must be gone";
      continue;
    }
    ASSERT_TRUE(stored);
    // Local lines come first, then received ones, as in "e1", "e2". When the received bill is
    // newer, a local line it lacks and that was last edited before it is dropped: of "x1" at 09:00
    // and "x2" at 10:00 only "x2" stays.
    EXPECT_EQ(uuidsOf(stored->Products), *c.wantLines);
    EXPECT_EQ(stored->InvoiceNote, c.wantInvoiceNote);
    EXPECT_EQ(stored->OrderNumber, c.wantOrderNumber);
    EXPECT_EQ(stored->Notes, c.wantNotes);
    // Only lines that stay are priced. With "r2" removed, "r1" and "r3" give 2'000000; for equal
    // edits, quantities 100 and 200 give 3'000000.
    EXPECT_EQ(stored->TotalPrice, c.wantTotal);
  }
}

TEST_F(OpenBillMergeTest, AReceivedTableReplacesOnlyAnOlderOneAndATableWithoutABillGoes) {
  ASSERT_TRUE(db_->CreateTable(ctx_, table(kTableA, "local A", "2024-06-15T10:00:00Z")));
  ASSERT_TRUE(db_->CreateTable(ctx_, table(kTableB, "local B", "2024-06-15T10:00:00Z")));
  // This table gets no bill, while the next two lines put one on each of the others. It must
  // therefore go, although nothing was received about it.
  ASSERT_TRUE(db_->CreateTable(ctx_, table(kTableC, "local C", "2024-06-15T10:00:00Z")));
  ASSERT_TRUE(db_->CreateBill(ctx_, bill("on-a", "2024-06-15T10:00:00Z", {line("l1", "2024-06-15T10:00:00Z")}, kTableA)));
  ASSERT_TRUE(db_->CreateBill(ctx_, bill("on-b", "2024-06-15T10:00:00Z", {line("l2", "2024-06-15T10:00:00Z")}, kTableB)));

  // Covers the three outcomes of the time comparison: an equal time for A, one millisecond later
  // for B, and no local table for D. D is first stored as new and then removed again in the same
  // merge, because no open bill refers to it.
  ASSERT_TRUE(link_->JoinOpenTabsAndTablesLocalGrpc(
      ctx_, {},
      {table(kTableA, "cloud A", "2024-06-15T10:00:00Z"), table(kTableB, "cloud B", "2024-06-15T10:00:00.001Z"),
       table(kTableD, "cloud D", "2024-06-15T11:00:00Z")}));

  // A missing table turns into one with an empty name, so the comparison fails with a message
  // instead of reading an empty optional.
  EXPECT_EQ(openTable(kTableA).value_or(OpenTable{}).TableName, "local A") << "equal times: the local table stays";
  EXPECT_EQ(openTable(kTableB).value_or(OpenTable{}).TableName, "cloud B");
  EXPECT_FALSE(openTable(kTableC)) << "no bill on it";
  EXPECT_FALSE(openTable(kTableD)) << "received, but no bill on it after the bills were merged";
  EXPECT_TRUE(cloud_->CallsTo("SendDataForExchange").empty());
}

TEST_F(OpenBillMergeTest, ABillOnATableNotOpenHereGetsTheCataloguesTableAndItIsPushed) {
  // The push goes out to the cloud, so this test needs a connected link and a cash register with
  // synchronisation switched on.
  Connect();
  StoreCashRegister(/*enableSync=*/true);
  // The business logic decides when a table goes; the composition root wires the hook so.
  Seams::CloudHooks hooks;
  // The capture holds a reference to the object LogicTabPushes() returns, so that object must
  // outlive the hook stored in the link.
  hooks.pushOpenedTable = [&pushes = LogicTabPushes()](const OpenTable& table) {
    pushes.startTabPush(table, "updateTable");
  };
  link_->SetHooks(std::move(hooks));
  catalogueTable();
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  // The new table's user is read from the context, so the merge is called with one that carries
  // the employee and not with the plain ctx_.
  const auto ctx = usercontext::SetContextValues(ctx_, kEmployee, cashRegister);

  // One bill on a catalogue table, one without a table and one on a table the catalogue lacks. All
  // three are stored, but only the first leads to a new table.
  ASSERT_TRUE(link_->JoinOpenTabsAndTablesLocalGrpc(
      ctx,
      {bill("on-d", "2024-06-15T10:00:00Z", {line("l1", "2024-06-15T10:00:00Z")}, kTableD),
       bill("no-table", "2024-06-15T10:00:00Z", {line("l2", "2024-06-15T10:00:00Z")}),
       bill("unknown-table", "2024-06-15T10:00:00Z", {line("l3", "2024-06-15T10:00:00Z")}, kTableC)},
      {}));

  auto created = openTable(kTableD);
  ASSERT_TRUE(created);
  // No table was received, so the room, names and hidden flag can come only from the catalogue.
  EXPECT_EQ(created->RoomId, kRoom);
  EXPECT_EQ(created->RoomName, "Terasa");
  EXPECT_EQ(created->TableName, "Miza 4");
  EXPECT_TRUE(created->Hidden);
  EXPECT_EQ(created->UserId, kEmployee);
  // A table made here has no last edit yet. Any received version with a real time therefore counts
  // as later and replaces it in a following merge.
  EXPECT_TRUE(created->LastEditTimestamp.IsZero());
  // The creation time is the clock's time during the merge, so the check allows a few seconds.
  EXPECT_LE(platform::Time::Now().Unix() - created->Timestamp.Unix(), 5);
  EXPECT_FALSE(openTable(platform::ObjectId())) << "a bill without a table gets none";
  EXPECT_FALSE(openTable(kTableC)) << "a table the catalogue does not know is not made up";

  // The push runs in the background. Waiting for the first call and then for all tasks to finish
  // makes sure that an unwanted second push would be seen by the count below.
  ASSERT_TRUE(cloud_->WaitForCalls("SendDataForExchange", 1, 10s));
  ASSERT_TRUE(platform::WaitForBackgroundTasks(10s));
  auto pushes = cloud_->CallsTo("SendDataForExchange");
  ASSERT_EQ(pushes.size(), 1u);
  auto pushed = pushes[0].Request<pb::ExchangeMessage>();
  EXPECT_EQ(pushed.commandtype(), pb::UpdateTable);
  // The message carries the table as JSON; decoding it shows that the cloud gets the catalogue's
  // data and not just a command.
  auto table = platform::json::Decode<OpenTable>(pushed.data());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->TableId, kTableD);
  EXPECT_EQ(table->TableName, "Miza 4");
}

TEST_F(OpenBillMergeTest, ARemovedLineLookupThatFailsKeepsTheLineWhicheverVersionWins) {
  // The fault hits the lookup for the line named "unreadable", which both received bills contain.
  store_->FailRemovedLineLookup("unreadable");
  // Edited at 11:00 against 10:00 received, this bill takes the branch where the local version
  // wins. "cloud-wins" has no local version and takes the other, so both uses of the removed-line
  // filter are covered.
  ASSERT_TRUE(db_->CreateBill(ctx_, bill("local-wins", "2024-06-15T11:00:00Z", {line("k1", "2024-06-15T11:00:00Z")})));
  ASSERT_TRUE(link_->JoinOpenTabsAndTablesLocalGrpc(
      ctx_,
      {bill("local-wins", "2024-06-15T10:00:00Z", {line("unreadable", "2024-06-15T10:00:00Z")}),
       bill("cloud-wins", "2024-06-15T10:00:00Z", {line("unreadable", "2024-06-15T10:00:00Z")})},
      {}));
  for (const char* uuid : {"local-wins", "cloud-wins"}) {
    auto stored = db_->GetBillById(ctx_, uuid);
    ASSERT_TRUE(stored) << uuid;
    // The received line is last in both results: after "k1" in the local winner, and alone in the
    // other bill.
    EXPECT_EQ(uuidsOf(stored->Products).back(), "unreadable") << uuid;
  }
}

TEST_F(OpenBillMergeTest, AFailingTableStepStillMergesTheBillsAndTablesAndReturnsItsError) {
  struct Case {
    std::string name;
    // A pointer to the member function that sets the fault, so the same steps run once with a
    // failing read and once with a failing write of kTableA.
    void (FaultyStore::*fault)(const platform::ObjectId&);
  } cases[] = {{"read", &FaultyStore::FailTableRead}, {"write", &FaultyStore::FailTableWrite}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string uuid = "bill-" + c.name;
    // Clears the fault of the previous case before anything is stored for this one.
    store_->Reset();
    ASSERT_TRUE(db_->CreateTable(ctx_, table(kTableC, "without bill", "2024-06-15T10:00:00Z")));
    (store_.get()->*c.fault)(kTableA);

    // The failing table stands first in the list, so the good one after it shows that the loop
    // goes on. The bill sits on kTableB to keep that table from being removed as empty.
    auto merged = link_->JoinOpenTabsAndTablesLocalGrpc(
        ctx_, {bill(uuid, "2024-06-15T10:00:00Z", {line("l1", "2024-06-15T10:00:00Z")}, kTableB)},
        {table(kTableA, "cloud A", "2024-06-15T11:00:00Z"), table(kTableB, "cloud B", "2024-06-15T11:00:00Z")});
    ASSERT_FALSE(merged);
    // The later phases succeed, yet the error of the first one must still reach the caller.
    EXPECT_TRUE(merged.error().Is(FaultyStore::kFault));
    EXPECT_TRUE(db_->GetBillById(ctx_, uuid)) << "the bill phase ran";
    EXPECT_EQ(openTable(kTableB).value_or(OpenTable{}).TableName, "cloud B") << "the next table was merged";
    EXPECT_FALSE(openTable(kTableC)) << "the empty-table phase ran";
    // The store is shared by both cases. If kTableB stayed, the second case would find "cloud B"
    // already there and pass without merging it. kTableC needs no cleaning, as the merge has
    // removed it.
    ASSERT_TRUE(db_->DeleteOpenTabBill(ctx_, uuid));
    ASSERT_TRUE(db_->DeleteTable(ctx_, kTableB));
  }
}

TEST_F(OpenBillMergeTest, WithoutAReadingOfTheOpenBillsNoTableIsRemovedOrMade) {
  ASSERT_TRUE(db_->CreateTable(ctx_, table(kTableA, "local A", "2024-06-15T10:00:00Z")));
  ASSERT_TRUE(db_->CreateBill(ctx_, bill("on-a", "2024-06-15T10:00:00Z", {line("l1", "2024-06-15T10:00:00Z")}, kTableA)));
  // Only reading the whole list of open bills fails. Taken for an empty list, it would make
  // kTableA look unused and get it deleted.
  store_->FailOpenBillsRead();

  // The received bill is an hour newer. Bills are merged through lookups by id, so this part works
  // despite the fault, and only the table phases are skipped.
  auto merged = link_->JoinOpenTabsAndTablesLocalGrpc(
      ctx_, {bill("on-a", "2024-06-15T11:00:00Z", {line("l1", "2024-06-15T11:00:00Z")}, kTableA)}, {});
  ASSERT_FALSE(merged);
  EXPECT_TRUE(merged.error().Is(FaultyStore::kFault));
  EXPECT_EQ(openTable(kTableA).value_or(OpenTable{}).TableName, "local A") << "a table holding a bill stays";
  auto stored = db_->GetBillById(ctx_, "on-a");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->Products.size(), 1u);
  // The line's time moved from 10:00 to 11:00, so it is the received line that was stored.
  EXPECT_EQ(stored->Products[0].LastEditTimestamp, At("2024-06-15T11:00:00Z")) << "the bill itself was merged";
}

}  // namespace
}  // namespace gRPCLogic::merge_test
