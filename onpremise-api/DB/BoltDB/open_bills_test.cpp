// Open bills as whole records, the table index, open tables, the split and the cloud merge.
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "libs/platform/kv/errors.h"
#include "onpremise-api/DB/BoltDB/open_bills_test_fixture.h"
#include "onpremise-api/DB/BoltIndexes/bolt_indexes.h"

namespace BoltDB {
namespace {

using DataStructures::OpenTable;
using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using platform::List;
using platform::Time;

// Checks the open-bill operations through the store's public calls and then looks at the stored
// records and the index groups themselves. States that those calls do not produce, such as broken
// records or stray index entries, are written straight into the file between CloseStore and
// Reopen, so that order matters. Many tests end on the count of reports_, because whether a
// failure is reported is part of each operation's behaviour. The last tests cover threads and
// shared writes, where an edit could get lost or a read could see an old bill.
class OpenBillStoreTest : public OpenBillsTest {
 protected:
  // The stored count of 7 matches no number of bills the tests put on a table, so a 7 read back
  // means the record came as stored and a smaller number means the bills were counted.
  OpenTable Table(const platform::ObjectId& id, std::int64_t storedTotal = 0) {
    OpenTable table;
    table.TableId = id;
    table.TableName = "Miza";
    table.TotalPrice = storedTotal;
    table.NumOfBills = 7;
    return table;
  }
};

TEST_F(OpenBillStoreTest, CreateStoresUnchangedAndIndexesOnTheTableIncludingNoTable) {
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("b-none")));
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("b-t1", t1_, {Line("l1")})));
  EXPECT_TRUE(Stored("b-none").LastEditTimestamp.IsZero()) << "CreateBill stamps nothing";
  // The zero ObjectId has a group like any table, which is what lets GetBillsForTableById find
  // bills without a table.
  EXPECT_EQ(Group(platform::ObjectId()), (Contents{{"b-none", "b-none"}}));
  EXPECT_EQ(Group(t1_), (Contents{{"b-t1", "b-t1"}}));
  auto none = db_->GetBillsForTableById(ctx_, platform::ObjectId());
  ASSERT_TRUE(none);
  ASSERT_EQ(none->size(), 1u);
  EXPECT_EQ((*none)[0].UUId, "b-none");
  auto all = db_->GetAllOpenBills(ctx_);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 2u);
  // Bills come in key order: "b-none" sorts before "b-t1".
  EXPECT_EQ((*all)[0].UUId, "b-none");
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(OpenBillStoreTest, CreateBillsStampsEveryBillAndStoresAllOrNone) {
  // Taken before the call, so a stamp made inside it cannot be earlier; equality is allowed for a
  // clock that has not moved on.
  const auto before = Time::Now();
  ASSERT_TRUE(db_->CreateBills(ctx_, {Bill("a", t1_), Bill("b", t2_)}));
  EXPECT_GE(Stored("a").LastEditTimestamp, before);
  EXPECT_GE(Stored("b").LastEditTimestamp, before);

  // The third bill has no key to be stored under.
  auto failed = db_->CreateBills(ctx_, {Bill("c", t1_), Bill("d", t1_), Bill("", t1_)});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().Is(platform::kv::ErrKeyRequired));
  // Both bills were valid and stood before the failing one, so their absence shows a rollback and
  // not an early stop.
  for (auto uuid : {"c", "d"}) {
    auto bill = db_->GetBillById(ctx_, uuid);
    EXPECT_TRUE(!bill && bill.error().Is(InternalErrors::ErrNotFound)) << uuid;
  }
  // The index went back together with the records: "c" and "d" left no entry.
  EXPECT_EQ(Group(t1_), (Contents{{"a", "a"}}));
  // Only the failed CreateBills is reported; the two not-found reads above add nothing.
  EXPECT_EQ(reports_.Count(), 1u);
}

TEST_F(OpenBillStoreTest, UpdateBillKeepsExactlyOneIndexEntryOnTheBillsTable) {
  struct Step {
    const char* name;
    platform::ObjectId table;
  };
  const Step steps[] = {{"not yet stored: created and indexed", t1_},
                        {"same table: entry unchanged", t1_},
                        {"new table: entry moves", t2_}};
  OrderBill bill = Bill("u", {}, {Line("l")});
  // An old stamp, so that any stamp set by UpdateBill is later. The local bill is never changed by
  // the call and brings this value back in each step.
  bill.LastEditTimestamp = Time::Unix(1000);
  for (const auto& step : steps) {
    bill.TableId = step.table;
    ASSERT_TRUE(db_->UpdateBill(ctx_, bill)) << step.name;
    const Contents indexed{{"u", "u"}};
    const bool onT1 = step.table == t1_;
    // value_or makes a missing group and an empty one equal: before the move t2 has no group yet,
    // and afterwards t1 may keep an empty one.
    EXPECT_EQ(Group(t1_).value_or(Contents{}), onT1 ? indexed : Contents()) << step.name;
    EXPECT_EQ(Group(t2_).value_or(Contents{}), onT1 ? Contents() : indexed) << step.name;
    EXPECT_GT(Stored("u").LastEditTimestamp, Time::Unix(1000)) << "the stored copy is stamped";
  }
}

TEST_F(OpenBillStoreTest, UpdateBillOverwritesAStoredBillThatDoesNotDecode) {
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("bad", t1_)));
  CloseStore();
  // Well-formed JSON with a string where the lines belong, so the failure comes from decoding the
  // bill and not from parsing.
  Write([](platform::kv::Txn& tx) { return tx.GetBucket(kOpenTabs)->Put("bad", R"({"products":"x"})"); });
  Reopen();
  auto edit = db_->AddNoteToBillItem(ctx_, "bad", "l", "x");
  EXPECT_FALSE(edit) << "an edit never writes over what it cannot read";
  EXPECT_FALSE(db_->GetAllOpenBills(ctx_));
  // One report for the edit and one for the listing.
  EXPECT_EQ(reports_.Count(), 2u);
  // Works because the old record need not decode to be replaced. Its table cannot be read from it,
  // though, so the entry under t1 cannot be removed.
  ASSERT_TRUE(db_->UpdateBill(ctx_, Bill("bad", t2_, {Line("l")})));
  EXPECT_EQ(Stored("bad").TableId, t2_);
  // The old entry stays behind; the membership rule keeps it from counting.
  EXPECT_EQ(Group(t1_), (Contents{{"bad", "bad"}}));
  // The entry is there, but the record now names t2, so the bill does not count for t1.
  EXPECT_TRUE(db_->GetBillsForTableById(ctx_, t1_)->empty());
}

// A move is a copy under a new UUID followed by the deletion of the old copy.
TEST_F(OpenBillStoreTest, MovedBillLeavesItsOldTableIndexConsistent) {
  ASSERT_TRUE(db_->CreateTable(ctx_, Table(t1_)));
  ASSERT_TRUE(db_->CreateTable(ctx_, Table(t2_)));
  OrderBill original = Bill("old", t1_, {Line("l", 300)});
  // Later than the Timestamp of "stays", which the order of the two bills on t2 relies on below.
  original.Timestamp = Time::Unix(500);
  ASSERT_TRUE(db_->CreateBill(ctx_, original));
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("stays", t2_)));

  auto moved = db_->UpdateTableIdOnBillByUuid(ctx_, "old", "new", t2_);
  ASSERT_TRUE(moved) << moved.error().Message();
  // The second half of the pair is the table the bill came from, not the one it went to.
  EXPECT_EQ(moved->second, t1_);
  EXPECT_EQ(moved->first.UUId, "new");
  EXPECT_EQ(moved->first.TableId, t2_);
  EXPECT_EQ(moved->first.Timestamp, Time::Unix(500));
  EXPECT_EQ(Stored("old").TableId, t1_) << "the old copy stays until the caller deletes it";
  // The group still exists but is empty; a missing group would not compare equal to Contents{}.
  EXPECT_EQ(Group(t1_), Contents{});

  // The old record still names t1. With its entry already gone, t1 has no members, so this
  // deletion also has to close the table.
  ASSERT_TRUE(db_->DeleteOpenTabBill(ctx_, "old"));
  EXPECT_FALSE(db_->IsTableOpen(ctx_, t1_)) << "its last bill went, so the table closed";
  EXPECT_TRUE(db_->IsTableOpen(ctx_, t2_));
  EXPECT_TRUE(db_->GetBillsForTableById(ctx_, t1_)->empty());
  auto onT2 = db_->GetBillsForTableById(ctx_, t2_);
  ASSERT_EQ(onT2->size(), 2u);
  // In key order "new" would come before "stays", so this order can only come from the Timestamps.
  EXPECT_EQ((*onT2)[0].UUId, "stays") << "ordered by Timestamp";
  EXPECT_EQ((*onT2)[1].UUId, "new");
  auto tables = db_->GetOpenTables(ctx_);
  ASSERT_EQ(tables->size(), 1u);
  // The record was stored with a count of 7; the 2 is counted from "stays" and "new".
  EXPECT_EQ((*tables)[0].NumOfBills, 2);
  // The moved bill's line of quantity 300 accounts for all of it, at 20000 for each unit of
  // quantity: 300 * 20000 = 6000000. "stays" has no lines and adds 0.
  EXPECT_EQ((*tables)[0].TotalPrice, 6000000);
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(OpenBillStoreTest, MoveOntoItselfLeavesOneRecordAndOneEntry) {
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("same", t1_)));
  // Old and new entry are the same key here, so a move that added the new entry first and then
  // removed the old one would leave the bill unindexed.
  ASSERT_TRUE(db_->UpdateTableIdOnBillByUuid(ctx_, "same", "same", t1_));
  EXPECT_EQ(db_->GetAllOpenBills(ctx_)->size(), 1u);
  EXPECT_EQ(Group(t1_), (Contents{{"same", "same"}}));
  auto absent = db_->UpdateTableIdOnBillByUuid(ctx_, "nobody", "x", t1_);
  EXPECT_TRUE(!absent && absent.error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(reports_.Count(), 1u) << "the move reports not-found";
}

TEST_F(OpenBillStoreTest, DeletingOneOfTwoBillsKeepsTheTableAndItsStaleEntry) {
  ASSERT_TRUE(db_->CreateTable(ctx_, Table(t1_)));
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("a", t1_)));
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("b", t1_)));
  ASSERT_TRUE(db_->DeleteOpenTabBill(ctx_, "a"));
  EXPECT_TRUE(db_->IsTableOpen(ctx_, t1_));
  // "a" keeps its entry because "b" is still on the table; only the deletion of the last member
  // removes its own entry.
  EXPECT_EQ(Group(t1_), (Contents{{"a", "a"}, {"b", "b"}}));
  auto bills = db_->GetBillsForTableById(ctx_, t1_);
  ASSERT_EQ(bills->size(), 1u);
  EXPECT_EQ((*bills)[0].UUId, "b");
  EXPECT_EQ(db_->HasBillsOnTable(ctx_, t1_), true) << "found past the stale entry";
  EXPECT_TRUE(db_->DeleteOpenTabBill(ctx_, "a")) << "an absent bill is no error";
  // A bill of another table named in t1's group is no bill of t1.
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("elsewhere", t2_)));
  CloseStore();
  // The group of t1 now names a bill that exists but whose record says t2, which is a different
  // kind of stale entry from "a", whose record is gone.
  Write([&](platform::kv::Txn& tx) {
    return BoltIndexes::CreateIndexWithSubBucket(tx, kOpenTabsByTableIdIndex, t1_.Hex(), "elsewhere", "elsewhere");
  });
  Reopen();
  // What is left in the group is "a" without a record and "elsewhere" of another table. Neither is
  // a member, so "b" counts as the last bill and the table closes.
  ASSERT_TRUE(db_->DeleteOpenTabBill(ctx_, "b"));
  EXPECT_FALSE(db_->IsTableOpen(ctx_, t1_));
  EXPECT_EQ(Group(t1_), (Contents{{"a", "a"}, {"elsewhere", "elsewhere"}})) << "only the last bill's entry goes";
  EXPECT_EQ(db_->HasBillsOnTable(ctx_, t1_), false);
  EXPECT_EQ(db_->HasBillsOnTable(ctx_, t2_), true);
  EXPECT_EQ(reports_.Count(), 0u);
}

// Closing a bill in one operation must leave what archiving, deleting and looking at the table one after
// the other leave (the interface's own form runs exactly those three), and answer the same.
TEST_F(OpenBillStoreTest, CloseOpenBillDoesWhatArchiveDeleteAndTableLookDo) {
  struct Case {
    const char* name;
    bool onTable;       // the bill and its neighbour belong to a table (else to none)
    bool neighbour;     // another bill stays on it
    bool stored;        // the bill to close is stored
    // The answer expected from the close: whether bills remain on the table afterwards.
    bool billsLeft;
  } cases[] = {
      {"the last bill of a table", true, false, true, false},
      {"one of two bills of a table", true, true, true, true},
      {"the last bill without a table", false, false, true, false},
      {"a bill without a table beside another", false, true, true, true},
      {"an absent bill", true, true, false, true},
  };
  int round = 0;
  for (const auto& c : cases) {
    // Once through the store's one operation, once through the three; each round on tables of its own.
    for (bool combined : {true, false}) {
      const std::string tag = std::string(c.name) + (combined ? " (one operation)" : " (three operations)");
      const std::string uuid = "close-" + std::to_string(round);
      // Five cases run twice make rounds 0 to 9, so 10 + round stays at two digits and the id
      // keeps its length. With more than 90 rounds it would grow to three digits and no longer be
      // a valid id.
      const platform::ObjectId table =
          c.onTable ? test_support::Id("65e1a00000000000000001" + std::to_string(10 + round)) : platform::ObjectId();
      ++round;
      if (c.onTable) { ASSERT_TRUE(db_->CreateTable(ctx_, Table(table))) << tag; }
      if (c.stored) { ASSERT_TRUE(db_->CreateBill(ctx_, Bill(uuid, table, {Line("l")}))) << tag; }
      if (c.neighbour) { ASSERT_TRUE(db_->CreateBill(ctx_, Bill(uuid + "-stays", table))) << tag; }
      DataStructures::DeletedOrderBill archived;
      archived.OrderBill = Bill(uuid, table, {Line("l")});
      archived.OrderBill.Type = "removed_by_employee";
      archived.Type = "removed_by_employee";

      // The qualified name switches off virtual dispatch, so the second pass runs the interface's
      // own body on the same store.
      auto left = combined ? db_->CloseOpenBill(ctx_, archived) : db_->::DB::OpenBills::CloseOpenBill(ctx_, archived);
      ASSERT_TRUE(left) << tag << ": " << left.error().Message();
      EXPECT_EQ(*left, c.billsLeft) << tag;
      auto gone = db_->GetBillById(ctx_, uuid);
      EXPECT_TRUE(!gone && gone.error().Is(InternalErrors::ErrNotFound)) << tag;
      // Holds for the absent bill as well: the archive is written from the argument, not from the
      // stored bill.
      auto kept = db_->GetArchivedBillByUuid(ctx_, uuid);
      ASSERT_TRUE(kept) << tag;
      EXPECT_EQ(kept->Type, "removed_by_employee") << tag;
      EXPECT_EQ(kept->OrderBill.Products.size(), 1u) << tag;
      EXPECT_FALSE(kept->OrderBill.LastEditTimestamp.IsZero()) << tag << ": stamped as CreateArchivedBill stamps";
      // The table stays open exactly when the neighbour is on it; closing its last bill removes
      // the record.
      if (c.onTable) { EXPECT_EQ(static_cast<bool>(db_->IsTableOpen(ctx_, table)), c.neighbour) << tag; }
      // Bills without a table share the zero-id group in every round, so a neighbour left here
      // would count as a remaining bill in later ones.
      if (!c.onTable && c.neighbour) { ASSERT_TRUE(db_->DeleteOpenTabBill(ctx_, uuid + "-stays")) << tag; }
    }
  }
  // The not-found answers of GetBillById and IsTableOpen in the loop are ordinary answers and are
  // not reported.
  EXPECT_EQ(reports_.Count(), 0u);
}

// The one operation is one transaction: a bill that does not decode fails the close and the archive it
// began is not kept.
TEST_F(OpenBillStoreTest, AFailedCloseKeepsNoArchive) {
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("broken", t1_)));
  CloseStore();
  Write([&](platform::kv::Txn& tx) { return tx.GetBucket(kOpenTabs)->Put("broken", "{not json"); });
  Reopen();
  DataStructures::DeletedOrderBill archived;
  // The bill handed in is valid and can be archived; the failure comes from the stored record that
  // the deletion has to read.
  archived.OrderBill = Bill("broken", t1_);
  EXPECT_FALSE(db_->CloseOpenBill(ctx_, archived));
  auto kept = db_->GetArchivedBillByUuid(ctx_, "broken");
  EXPECT_TRUE(!kept && kept.error().Is(InternalErrors::ErrNotFound));
  // The broken record is left byte for byte, so a failed close destroys nothing.
  EXPECT_EQ(RawBill("broken"), "{not json");
}

TEST_F(OpenBillStoreTest, ReadsOfLinesTotalsAndFlags) {
  OrderBill bill = Bill("b", t1_, {Line("x", 100), Line("dup", 200), Line("dup", 300)});
  bill.Discount = 5000;
  bill.NotIssued = true;
  bill.LastEditTimestamp = Time::Unix(42);
  bill.ReturnablePackagingItems = {Line("pack", 100)};
  ASSERT_TRUE(db_->CreateBill(ctx_, bill));

  auto item = db_->GetItemOnBillByUuid(ctx_, "b", "dup");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->Quantity, 200) << "the first of two lines with the UUID";
  // Three ways to miss: the id of a packaging line, an unknown line and an unknown bill. They all
  // give the same error.
  for (auto [uuid, line] : {std::pair{"b", "pack"}, {"b", "none"}, {"nobody", "x"}}) {
    auto missing = db_->GetItemOnBillByUuid(ctx_, uuid, line);
    EXPECT_TRUE(!missing && missing.error().Is(InternalErrors::ErrNotFound)) << uuid << "/" << line;
  }
  auto sum = db_->CalculateBillTotalPrice(ctx_, "b");
  ASSERT_TRUE(sum);
  // Quantities 100 + 200 + 300 make 600, and 600 * 20000 = 12000000. Counting the packaging line
  // of 100 would give 14000000.
  EXPECT_EQ(sum->TotalPrice, 12000000) << "product lines only, no bill discount";
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("empty")));
  EXPECT_EQ(db_->CalculateBillTotalPrice(ctx_, "empty")->TotalPrice, 0);

  auto cleared = db_->SetNotIssuedFlag(ctx_, "b");
  ASSERT_TRUE(cleared);
  EXPECT_FALSE(cleared->NotIssued);
  auto priced = db_->SetBillTotalPrice(ctx_, "b", {123});
  EXPECT_EQ(priced->TotalPrice, 123);
  // The bill was created with stamp 42, and CreateBill keeps it, so any stamping by the two edits
  // would show here.
  EXPECT_EQ(Stored("b").LastEditTimestamp, Time::Unix(42)) << "neither stamps the bill";
  EXPECT_EQ(reports_.Count(), 0u) << "GetBillById and GetItemOnBillByUuid keep not-found to themselves";

  auto absent = db_->UpdateBillCreatedByEmployee(ctx_, "nobody", t1_);
  EXPECT_TRUE(!absent && absent.error().Is(InternalErrors::ErrNotFound));
  // The edit of the absent bill is the only report of the whole test.
  EXPECT_EQ(reports_.Count(), 1u);
}

TEST_F(OpenBillStoreTest, PrintingMarksOnlyUnprintedLines) {
  OrderBill bill = Bill("b", t1_, {Line("done"), Line("new")});
  bill.Products[0].Printed = true;
  // A value that a fresh print time cannot equal, so the comparison of the whole line below
  // notices if a printed line is marked again.
  bill.Products[0].PrintedChangeTimestamp = Time::Unix(7);
  bill.ReturnablePackagingItems = {Line("pack")};
  for (bool declined : {false, true}) {
    // Creates the bill in the first round and puts the unprinted lines back for the second, as the
    // local bill is never changed.
    ASSERT_TRUE(db_->UpdateBill(ctx_, bill));
    auto printed = declined ? db_->PrintDeclinedBill(ctx_, "b") : db_->PrintBill(ctx_, "b");
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->Products[0], bill.Products[0]) << "a printed line keeps every field";
    const auto& fresh = printed->Products[1];
    EXPECT_TRUE(fresh.Printed);
    EXPECT_EQ(fresh.UserSkippedPrinting, declined);
    EXPECT_EQ(fresh.PrintedChangeTimestamp, fresh.LastEditTimestamp);
    // The edit uses a single current time, so the line's times and the bill's stamp are equal and
    // not merely close.
    EXPECT_EQ(fresh.LastEditTimestamp, printed->LastEditTimestamp);
    const auto& pack = printed->ReturnablePackagingItems[0];
    EXPECT_TRUE(pack.Printed);
    EXPECT_FALSE(pack.UserSkippedPrinting) << "packaging lines are never marked as declined";
    EXPECT_EQ(Stored("b"), *printed);
  }
  auto before = Stored("b");
  auto again = db_->PrintBill(ctx_, "b");
  ASSERT_TRUE(again);
  // Takes over the one field that may differ, so the comparison of whole bills covers everything
  // else.
  before.LastEditTimestamp = again->LastEditTimestamp;
  EXPECT_EQ(*again, before) << "all printed: only the bill's stamp changes";
}

TEST_F(OpenBillStoreTest, OpenTablesCountAndTotalTheirBillsOnRead) {
  // Both stored totals are wrong for the bills created below, so a computed total cannot be
  // mistaken for a stored one.
  ASSERT_TRUE(db_->CreateTables(ctx_, {Table(t1_, 30000000), Table(t2_, 99)}));
  OrderBill a = Bill("a", t1_);
  a.TotalPrice = 10000000;
  OrderBill b = Bill("b", t1_);
  b.TotalPrice = 5000000;
  ASSERT_TRUE(db_->CreateBill(ctx_, a));
  ASSERT_TRUE(db_->CreateBill(ctx_, b));
  // A stale entry: a UUID in t1's group with no bill behind it.
  CloseStore();
  Write([&](platform::kv::Txn& tx) {
    return BoltIndexes::CreateIndexWithSubBucket(tx, kOpenTabsByTableIdIndex, t1_.Hex(), "ghost", "ghost");
  });
  Reopen();

  auto tables = db_->GetOpenTables(ctx_);
  ASSERT_TRUE(tables);
  ASSERT_EQ(tables->size(), 2u);
  EXPECT_EQ((*tables)[0].TableId, t1_);
  // Two and not three: the "ghost" entry has no record and is skipped without an error.
  EXPECT_EQ((*tables)[0].NumOfBills, 2);
  // 10000000 + 5000000, the bills' own TotalPrice; the stored 30000000 plays no part.
  EXPECT_EQ((*tables)[0].TotalPrice, 15000000);
  EXPECT_EQ((*tables)[1].NumOfBills, 0) << "a table whose bills are gone";
  EXPECT_EQ((*tables)[1].TotalPrice, 0);
  auto one = db_->GetOpenTableById(ctx_, t1_);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->NumOfBills, 2);
  EXPECT_EQ(one->TotalPrice, 15000000);
  auto stored = db_->GetStoredOpenTableById(ctx_, t1_);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->NumOfBills, 7) << "as stored: its bills are not read";
  EXPECT_EQ(stored->TotalPrice, 30000000);

  // t2_ serves here as an employee id and has nothing to do with the second table.
  auto held = db_->UpdateUserIdOnTable(ctx_, t1_, t2_);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->UserId, t2_);
  EXPECT_FALSE(held->LastEditTimestamp.IsZero());
  auto mine = db_->GetOpenTablesByEmployeeId(ctx_, t2_);
  ASSERT_EQ(mine->size(), 1u);
  // Setting the holder has not written a computed count into the record either.
  EXPECT_EQ((*mine)[0].NumOfBills, 7) << "returned as stored";
  EXPECT_EQ((*mine)[0].TotalPrice, 30000000);

  // Built without a UserId, so replacing the whole record also removes the holder set above.
  OpenTable replacement = Table(t1_);
  replacement.RoomName = "Terasa";
  ASSERT_TRUE(db_->UpdateTable(ctx_, replacement));
  EXPECT_EQ(db_->GetOpenTablesByEmployeeId(ctx_, t2_)->size(), 0u) << "the whole record was replaced";
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(OpenBillStoreTest, AbsentTablesAnswerAsEachOperationSays) {
  EXPECT_TRUE(db_->GetOpenTables(ctx_)->empty());
  auto byId = db_->GetOpenTableById(ctx_, t1_);
  EXPECT_TRUE(!byId && byId.error().Is(InternalErrors::ErrNotFound));
  auto stored = db_->GetStoredOpenTableById(ctx_, t1_);
  EXPECT_TRUE(!stored && stored.error().Is(InternalErrors::ErrNotFound));
  auto open = db_->IsTableOpen(ctx_, t1_);
  EXPECT_TRUE(!open && open.error().Is(InternalErrors::ErrNotFound));
  EXPECT_TRUE(db_->DeleteTable(ctx_, t1_));
  // The not-found answers so far and the deletion of an absent table are all unreported; the edit
  // that follows is what brings the count to 1.
  EXPECT_EQ(reports_.Count(), 0u);
  auto held = db_->UpdateUserIdOnTable(ctx_, t1_, t2_);
  EXPECT_TRUE(!held && held.error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(reports_.Count(), 1u);
  ASSERT_TRUE(db_->CreateTable(ctx_, Table(t1_)));
  EXPECT_TRUE(db_->IsTableOpen(ctx_, t1_)) << "a table with a record and no bills is open";
}

TEST_F(OpenBillStoreTest, SplitReplacesTheTablesBillsAndLeavesOtherTablesAlone) {
  ASSERT_TRUE(db_->CreateTable(ctx_, Table(t1_)));
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("former", t1_, {Line("l1"), Line("l2")})));
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("gone", t1_, {Line("l3")})));
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("other", t2_, {Line("l4")})));
  // Kept as a whole record, so that even a new stamp on the other table's bill would show up
  // below.
  const auto other = Stored("other");

  OrderBill packagingOnly = Bill("packaging", t1_);
  packagingOnly.ReturnablePackagingItems = {Line("crate")};
  // Line "l1" stays on "former", "l2" goes to "new", and "gone" is not in the list and so has to
  // disappear.
  auto stored = db_->UpdateBillsAfterSplitting(
      ctx_, {Bill("former", t1_, {Line("l1")}), Bill("empty", t1_), Bill("new", t1_, {Line("l2")}), packagingOnly},
      t1_);
  ASSERT_TRUE(stored) << stored.error().Message();
  // Four bills were given. "empty" has no lines of either kind and is dropped, while "packaging"
  // counts as filled through its crate alone.
  ASSERT_EQ(stored->size(), 3u);
  EXPECT_EQ((*stored)[0].UUId, "former");
  EXPECT_EQ((*stored)[1].UUId, "new");
  EXPECT_EQ((*stored)[2].UUId, "packaging");
  EXPECT_FALSE((*stored)[0].LastEditTimestamp.IsZero());
  EXPECT_EQ(Stored("former"), (*stored)[0]);
  EXPECT_EQ(Group(t1_), (Contents{{"former", "former"}, {"new", "new"}, {"packaging", "packaging"}}));
  auto gone = db_->GetBillById(ctx_, "gone");
  EXPECT_TRUE(!gone && gone.error().Is(InternalErrors::ErrNotFound));
  auto empty = db_->GetBillById(ctx_, "empty");
  EXPECT_FALSE(empty) << "a bill without lines is not kept";
  EXPECT_EQ(Stored("other"), other);
  EXPECT_EQ(Group(t2_), (Contents{{"other", "other"}}));
  EXPECT_TRUE(db_->IsTableOpen(ctx_, t1_)) << "the open table record is not touched";

  // A split that keeps nothing leaves the table without a group; a later split still works.
  ASSERT_TRUE(db_->UpdateBillsAfterSplitting(ctx_, {Bill("none", t1_)}, t1_));
  // The group itself is missing here, not just empty, so the next split has to create it again.
  EXPECT_FALSE(Group(t1_));
  auto again = db_->UpdateBillsAfterSplitting(ctx_, {Bill("back", t1_, {Line("l9")})}, t1_);
  ASSERT_TRUE(again) << again.error().Message();
  EXPECT_EQ(Group(t1_), (Contents{{"back", "back"}}));
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(OpenBillStoreTest, DropBeforeTheRoundKeepsBillsEditedAfterIt) {
  // The 500 in the second argument leaves room for a bill that is later by the smallest step, 501.
  const auto t = Time::Unix(1700000000, 500);
  struct Case {
    const char* uuid;
    Time lastEdit;
    bool kept;
  };
  // The limit is inclusive: "at" goes and "after" stays. Instants decide and not clock readings,
  // so the same moment in another zone goes too. "spared" has the same stamp as "at" and survives
  // only through the list.
  const Case cases[] = {{"at", t, false},
                        {"after", Time::Unix(1700000000, 501), true},
                        {"never", Time(), false},
                        {"same-instant-other-zone", t.In(platform::Zone::Fixed(3600)), false},
                        {"later-other-zone", Time::Unix(1700000001).In(platform::Zone::Fixed(-3600)), true},
                        {"spared", t, true}};
  ASSERT_TRUE(db_->CreateTable(ctx_, Table(t1_)));
  for (const auto& c : cases) {
    OrderBill bill = Bill(c.uuid, t1_, {Line("l")});
    bill.LastEditTimestamp = c.lastEdit;
    ASSERT_TRUE(db_->CreateBill(ctx_, bill));
  }
  ASSERT_TRUE(db_->DeleteAllOpenTabsBeforeDate(ctx_, t, {"spared"}));
  Contents wantGroup;
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<bool>(db_->GetBillById(ctx_, c.uuid)), c.kept) << c.uuid;
    if (c.kept) wantGroup[c.uuid] = c.uuid;
  }
  // The dropped bills' entries are gone with them, so only "after", "later-other-zone" and
  // "spared" remain in the group.
  EXPECT_EQ(Group(t1_), wantGroup);
  EXPECT_TRUE(db_->IsTableOpen(ctx_, t1_));
}

TEST_F(OpenBillStoreTest, ReplaceLeavesExactlyTheGivenTablesBillsAndIndex) {
  ASSERT_TRUE(db_->CreateTable(ctx_, Table(t1_)));
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("local", t1_, {Line("l")})));
  OrderBill cloud = Bill("cloud", t2_, {Line("l")});
  cloud.LastEditTimestamp = Time::Unix(3);
  ASSERT_TRUE(db_->ReplaceOpenTabsAndTables(ctx_, {Table(t2_)}, {cloud}));
  // The stamp of 3 is still in place, so replacing does not stamp the bills. "local" is gone
  // because it was not in the list.
  EXPECT_EQ(*db_->GetAllOpenBills(ctx_), List<OrderBill>{cloud}) << "stored unchanged";
  EXPECT_FALSE(db_->IsTableOpen(ctx_, t1_));
  // The former table's group is removed completely and not left behind empty.
  EXPECT_FALSE(Group(t1_));
  EXPECT_EQ(Group(t2_), (Contents{{"cloud", "cloud"}}));

  ASSERT_TRUE(db_->ReplaceOpenTabsAndTables(ctx_, {}, {}));
  EXPECT_TRUE(db_->GetAllOpenBills(ctx_)->empty());
  EXPECT_TRUE(db_->GetOpenTables(ctx_)->empty());
  CloseStore();
  // The index bucket has to exist even when empty: reading a table's bills fails when "indexes" is
  // missing. Empty contents show that it is there.
  EXPECT_EQ(Read({kIndexes, kOpenTabsByTableIdIndex}), Contents{});
  Reopen();
}

TEST_F(OpenBillStoreTest, MergeFailuresAreReturnedButNotReported) {
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("bad", t1_)));
  CloseStore();
  // Cut-off JSON, so reading the bill fails before its stamp can be compared.
  Write([](platform::kv::Txn& tx) { return tx.GetBucket(kOpenTabs)->Put("bad", "{"); });
  Reopen();
  // With the current time as the limit and nothing spared, a readable bill would be dropped here.
  EXPECT_FALSE(db_->DeleteAllOpenTabsBeforeDate(ctx_, Time::Now(), {}));
  EXPECT_EQ(reports_.Count(), 0u);
  EXPECT_FALSE(db_->UpdateBillsAfterSplitting(ctx_, {}, t1_));
  EXPECT_EQ(reports_.Count(), 1u) << "the split reports";
  // Neither call got as far as keeping a deletion, so the broken record can still be examined.
  EXPECT_EQ(RawBill("bad"), "{") << "nothing was dropped";
}

// Every edit of one bill reads and writes in one transaction, so concurrent edits never lose a line.
TEST_F(OpenBillStoreTest, ConcurrentLineEditsOfOneBillLoseNothing) {
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("shared", t1_, {Line("counter", 100)})));
  constexpr int kThreads = 8;
  constexpr int kEditsPerThread = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEditsPerThread; ++i) {
        const auto uuid = "line-" + std::to_string(t) + "-" + std::to_string(i);
        // Each UUID contains thread and round, so no two threads add the same line.
        EXPECT_TRUE(db_->AddItemToBill(ctx_, "shared", Line(uuid)));
        // Every thread raises the same line, the case in which a read and a write in separate
        // transactions would lose steps.
        EXPECT_TRUE(db_->SumQtyOnBillItem(ctx_, "shared", "counter", 100, 0));
        EXPECT_TRUE(db_->AddNoteToBillItem(ctx_, "shared", uuid, uuid));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto bill = Stored("shared");
  // 8 threads with 25 edits each add 200 lines to the counter line, 201 in all.
  ASSERT_EQ(bill.Products.size(), 1u + kThreads * kEditsPerThread);
  // 100 + 100 * 200 = 20100; any smaller value means that an increment was overwritten.
  EXPECT_EQ(bill.Products[0].Quantity, 100 + 100 * kThreads * kEditsPerThread);
  std::set<std::string> uuids;
  for (const auto& line : bill.Products) {
    // Each note was written in a separate call after its line was added, so a match shows that it
    // reached its own line and was not undone by another thread.
    if (line.ProductUUId != "counter") {
      EXPECT_EQ(line.Notes, line.ProductUUId);
    }
    uuids.insert(line.ProductUUId);
  }
  // The set drops duplicates, so equal sizes mean that no line was stored twice.
  EXPECT_EQ(uuids.size(), bill.Products.size());
  EXPECT_EQ(Group(t1_), (Contents{{"shared", "shared"}}));
}

// One write: the operations inside see each other's writes and reach the file together, or not at all.
TEST_F(OpenBillStoreTest, OneWriteKeepsAllOfItsWorkOrNone) {
  const platform::Error refused = platform::Error::New("refused");
  struct Case {
    const char* name;
    bool fails;
  };
  for (const Case& c : {Case{"the work succeeds", false}, Case{"the work fails after its writes", true}}) {
    const std::string uuid = c.fails ? "failing" : "kept";
    ASSERT_TRUE(db_->CreateBill(ctx_, Bill(uuid, t1_, {Line("l")})));
    // The work receives its own context, and the calls inside pass that one on instead of ctx_.
    auto done = db_->InOneWrite(ctx_, [&](const platform::Context& ctx) -> platform::Result<void> {
      if (auto noted = db_->AddNoteToBillItem(ctx, uuid, "l", "bez ledu"); !noted) return platform::Fail(noted.error());
      // The failing round uses t2_ because t1_ is already open from the first round, which would
      // hide a table that wrongly survived.
      EXPECT_TRUE(db_->CreateTable(ctx, Table(c.fails ? t2_ : t1_)));
      auto line = db_->GetItemOnBillByUuid(ctx, uuid, "l");
      EXPECT_TRUE(line && line->Notes == "bez ledu") << c.name << ": a read sees the write before it";
      EXPECT_TRUE(db_->IsTableOpen(ctx, c.fails ? t2_ : t1_)) << c.name;
      if (c.fails) return platform::Fail(refused);
      return {};
    });
    if (c.fails) {
      ASSERT_FALSE(done) << c.name;
      EXPECT_TRUE(done.error().Is(refused)) << c.name << ": the work's own error";
      // The note was visible inside the work and is gone after it failed, so the whole write was
      // rolled back.
      EXPECT_EQ(Stored(uuid).Products[0].Notes, "") << c.name;
      EXPECT_FALSE(db_->IsTableOpen(ctx_, t2_)) << c.name;
    } else {
      ASSERT_TRUE(done) << c.name << ": " << done.error().Message();
      EXPECT_EQ(Stored(uuid).Products[0].Notes, "bez ledu") << c.name;
      EXPECT_TRUE(db_->IsTableOpen(ctx_, t1_)) << c.name;
    }
  }
  EXPECT_EQ(reports_.Count(), 0u) << "the work's refusal is its caller's to report";
}

// Inside one write a bill is decoded once; a read must still see whatever wrote the bill last, whichever
// operation it was, also inside a nested one write.
TEST_F(OpenBillStoreTest, InsideOneWriteEveryReadSeesTheLastWriteOfTheBill) {
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("b", t1_, {Line("l", 100)})));
  auto done = db_->InOneWrite(ctx_, [&](const platform::Context& ctx) -> platform::Result<void> {
    // The first read decodes the bill and keeps it, so the reads that follow could return a stale
    // copy if a write went unnoticed.
    EXPECT_EQ(db_->GetBillById(ctx, "b")->TableId, t1_);
    // A move onto its own uuid rewrites the record without the edits' own write.
    EXPECT_TRUE(db_->UpdateTableIdOnBillByUuid(ctx, "b", "b", t2_));
    // The move changed the stored bytes, so the kept bill no longer matches them and has to be
    // decoded again.
    EXPECT_EQ(db_->GetBillById(ctx, "b")->TableId, t2_);
    // 100 + 100 = 200, answered by the edit itself; the read below must then show the same.
    EXPECT_EQ(db_->SumQtyOnBillItem(ctx, "b", "l", 100, 0)->Products[0].Quantity, 200);
    OrderBill whole = *db_->GetBillById(ctx, "b");
    EXPECT_EQ(whole.Products[0].Quantity, 200);
    whole.Products[0].Quantity = 500;
    // Replaces the whole record with quantity 500, a third way of writing the bill after the move
    // and the line edit.
    EXPECT_TRUE(db_->UpdateBill(ctx, whole));
    return db_->InOneWrite(ctx, [&](const platform::Context& inner) -> platform::Result<void> {
      // The inner write sees the 500 that the outer one has not yet committed.
      EXPECT_EQ(db_->GetItemOnBillByUuid(inner, "b", "l")->Quantity, 500);
      auto set = db_->UpdateQtyOnBillItem(inner, "b", "l", 700);
      if (!set) return platform::Fail(set.error());
      return {};
    });
  });
  ASSERT_TRUE(done) << done.error().Message();
  const auto bill = Stored("b");
  EXPECT_EQ(bill.TableId, t2_);
  // The value set in the inner write is the last one and is committed with the outer write: 100,
  // 200, 500, then 700.
  EXPECT_EQ(bill.Products[0].Quantity, 700);
  // Three kinds of write touched the bill after its move, and it is still listed just once on t2.
  EXPECT_EQ(db_->GetBillsForTableById(ctx_, t2_)->size(), 1u);
}

// Each thread's one write decodes and keeps its own bills: concurrent ones never lose each other's edits.
TEST_F(OpenBillStoreTest, ConcurrentOneWritesOfOneBillLoseNothing) {
  ASSERT_TRUE(db_->CreateBill(ctx_, Bill("shared", t1_, {Line("counter", 100)})));
  constexpr int kThreads = 8;
  constexpr int kWritesPerThread = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kWritesPerThread; ++i) {
        // The new quantity is computed from a read made earlier in the same write. As two separate
        // operations, two threads could read the same value and one step of 100 would be lost.
        EXPECT_TRUE(db_->InOneWrite(ctx_, [&](const platform::Context& ctx) -> platform::Result<void> {
          auto read = db_->GetItemOnBillByUuid(ctx, "shared", "counter");
          if (!read) return platform::Fail(read.error());
          auto set = db_->UpdateQtyOnBillItem(ctx, "shared", "counter", read->Quantity + 100);
          if (!set) return platform::Fail(set.error());
          return {};
        }));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // 8 threads with 20 writes make 160 steps: 100 + 100 * 160 = 16100.
  EXPECT_EQ(Stored("shared").Products[0].Quantity, 100 + 100 * kThreads * kWritesPerThread);
}

}  // namespace
}  // namespace BoltDB
