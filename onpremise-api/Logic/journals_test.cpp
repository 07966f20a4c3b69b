/*
 * Checks that journal events reach the store with the right register, employee, table, time and
 * bill, and that failures come out as reports. The fixture seeds one register, one employee and
 * one room; a typical test starts writers, waits for the background tasks, then reads the journal
 * back and counts reports. Several tests hold their writers on a promise, so that the store, the
 * clock or the request can change between trigger and write. Writers run on other threads and use
 * the fixture's objects, so they must be done before the fixture goes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "libs/platform/context/background.h"
#include "libs/platform/context/executor.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using namespace std::chrono_literals;

// Seeds the set kSet with what an event gathers: register BL-1, employee Ana and the hidden table
// Terasa 1. Tests that need other values change the store themselves.
class JournalFrameTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    // Not the same as Id: this text ends up as the event's CashRegisterName, while Id becomes its
    // CashRegisterId.
    cashRegister.CashRegisterId = "BL-1";
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana}, kSet));
    DataStructures::Room terrace;
    terrace.Id = Id("0000000000000000000000a9");
    terrace.Name = "Terasa";
    DataStructures::Table table;
    table.Id = kTable;
    table.Name = "Terasa 1";
    table.Hidden = true;
    terrace.Tables.push_back(table);
    // A table under the nil id: a bill without a table must never be matched with it.
    table.Id = platform::ObjectId();
    // Only id and name change, so the ghost is hidden too: a wrong match would show in both the
    // name and the flag.
    table.Name = "ghost";
    terrace.Tables.push_back(table);
    ASSERT_TRUE(db_->CreateWorkPremises(ctx_, {terrace}, kSet));
  }

  void TearDown() override {
    // Writers capture the fixture and call its pieces, so they must be finished before the base
    // class tears down.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    RootTest::TearDown();
  }

  // Starts `writer` as a trigger would and waits until the journal tasks are done.
  void Write(const platform::Context& ctx, JournalWriter writer) {
    piece<Journal>().startJournalWriter(ctx, std::move(writer));
    // Waiting here lets callers capture locals by reference and read the journal on the next line.
    // A failed ASSERT_TRUE leaves only this helper, not the calling test.
    ASSERT_TRUE(platform::WaitForBackgroundTasks(10s));
  }

  platform::List<rec::JournalEvent> Stored() {
    auto read = db_->GetJournalEvents(ctx_);
    // ASSERT macros need a function that returns void, hence EXPECT here and in StoredBill.
    // Unreadable is checked as well, or a damaged entry would pass for a missing one.
    EXPECT_TRUE(read);
    EXPECT_TRUE(read->Unreadable.empty());
    return read->Events;
  }

  DataStructures::OrderBill StoredBill(const std::string& uuid, const platform::ObjectId& table) {
    DataStructures::OrderBill bill;
    bill.UUId = uuid;
    bill.TableId = table;
    EXPECT_TRUE(db_->CreateBill(ctx_, bill));
    return bill;
  }

  const platform::ObjectId kRegister = Id("0000000000000000000000a1");
  const platform::ObjectId kAna = Id("0000000000000000000000a2");
  const platform::ObjectId kTable = Id("0000000000000000000000a3");
  // Compared as a whole with the stored Data, so every part of the payload has to survive the
  // store.
  const rec::JournalProductData kLine{"line-1", Id("0000000000000000000000a4"), "Kava"};
};

TEST_F(JournalFrameTest, AnEventCarriesTheRegisterTheEmployeeAndTheTableOfItsBill) {
  const auto bill = StoredBill("tab-1", kTable);
  Write(As(kAna), [this, bill](const platform::Context& ctx, const platform::Time& at) {
    piece<Journal>().createJournalEvent(ctx, bill, at, rec::Journal::ProductAdded, kLine);
  });
  const auto events = Stored();
  ASSERT_EQ(events.size(), 1u);
  const auto& e = events[0];
  // The text form of a UUID: 32 hex digits and 4 hyphens.
  EXPECT_EQ(e.UUID.size(), 36u);
  EXPECT_EQ(e.Action, "product_added");
  // std::get throws when Data holds another type, so this checks the payload's type as well as its
  // content.
  EXPECT_EQ(std::get<rec::JournalProductData>(e.Data), kLine);
  // The test does not move now_, so the trigger's time can be compared exactly.
  EXPECT_EQ(e.Timestamp, now_);
  EXPECT_EQ(e.CashRegisterId, kRegister);
  EXPECT_EQ(e.CashRegisterName, "BL-1");
  EXPECT_EQ(e.EmployeeId, kAna);
  EXPECT_EQ(e.EmployeeName, "Ana");
  EXPECT_EQ(e.TableId, kTable);
  EXPECT_EQ(e.TableName, "Terasa 1");
  EXPECT_TRUE(e.TableIsHidden);
  EXPECT_EQ(e.OpenTabUUID, "tab-1");
  EXPECT_EQ(reports_.Count(), 0u);
}

// What the gathering leaves empty, and when.
TEST_F(JournalFrameTest, AFailedLookUpLeavesItsPartEmptyAndTheEventIsStillWritten) {
  // A well-formed id that belongs to no seeded employee or table.
  const platform::ObjectId elsewhere = Id("0000000000000000000000ff");
  const struct {
    std::string name;
    platform::ObjectId employee, table;
    platform::ObjectId wantEmployee;
    std::string wantEmployeeName, wantTableName;
  } cases[] = {
      {"bill without a table", kAna, {}, kAna, "Ana", ""},
      {"table in no room", kAna, elsewhere, kAna, "Ana", ""},
      {"request without an employee", {}, kTable, {}, "", "Terasa 1"},
      {"employee unknown here", elsewhere, kTable, {}, "", "Terasa 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto event = piece<Journal>().prepareJournalEventData(As(c.employee), c.table);
    ASSERT_TRUE(event) << event.error().Message();
    // The id asked for is kept without a name too: for the table in no room, the event has the id
    // ending in ff and an empty TableName.
    EXPECT_EQ(event->TableId, c.table);
    EXPECT_EQ(event->TableName, c.wantTableName);
    // The one table named in these cases, Terasa 1, is hidden, so the flag must be true exactly
    // when a name is expected.
    EXPECT_EQ(event->TableIsHidden, !c.wantTableName.empty());
    EXPECT_EQ(event->EmployeeId, c.wantEmployee);
    EXPECT_EQ(event->EmployeeName, c.wantEmployeeName);
    EXPECT_EQ(event->CashRegisterName, "BL-1");
    // Gathering is not told the bill; storeJournalEvent fills this in afterwards.
    EXPECT_TRUE(event->OpenTabUUID.empty());
  }
  // The nil id is never looked up, though the floor plan would answer it.
  EXPECT_EQ(db_->GetTableData(ctx_, kSet, platform::ObjectId())->front().Tables.front().Name, "ghost");
  auto name = piece<Journal>().getTableNameByTableId(ctx_, kSet, platform::ObjectId());
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, std::make_pair(std::string(), false));
}

TEST_F(JournalFrameTest, ABillNoTriggerCouldReadIsReportedAndNothingWritten) {
  // The failed read is kept in the returned value and handed to the writer. The one report
  // expected below names the action, the step, the bill and the cause.
  const JournalBill never = piece<Journal>().readJournalBill(As(kAna), "tab-gone");
  Write(As(kAna), [this, never](const platform::Context& ctx, const platform::Time& at) {
    piece<Journal>().createJournalEvent(ctx, never, at, rec::Journal::ProductAdded, kLine);
  });
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(reports_.CountContaining("journal event product_added: get bill tab-gone: not found"), 1u);
}

// The trigger's view, not the store's when the writer runs: the next request may already have issued,
// split or moved the bill, renamed the employee or swapped the catalogue set.
TEST_F(JournalFrameTest, AWriterTakesWhatItsTriggerHadAndReadsNoneOfItAgain) {
  const auto bill = StoredBill("tab-1", kTable);
  std::promise<void> release;
  // A shared_future can be copied into the lambda, whereas a plain future is move-only and would
  // make the lambda impossible to copy.
  auto released = release.get_future().share();
  // The bill is read while the arguments are built, so before the writer can start and before the
  // changes below.
  piece<Journal>().startJournalWriter(
      As(kAna), [this, released, bill = piece<Journal>().readJournalBill(As(kAna), "tab-1")](
                    const platform::Context& ctx, const platform::Time& at) {
        // Holds the writer until all the changes below are made, so anything it read late would
        // show the new values.
        released.wait();
        piece<Journal>().createJournalEvent(ctx, bill, at, rec::Journal::ProductAdded, kLine);
      });
  // Meanwhile: the bill leaves the store, the employee and the register are renamed, and another set is
  // taken into use.
  ASSERT_TRUE(db_->DeleteOpenTabBill(ctx_, "tab-1"));
  // The same id with a new name: looking the employee up again in the writer would give Ana Novak.
  DataStructures::Employee renamed;
  renamed.Id = kAna;
  renamed.Name = "Ana Novak";
  ASSERT_TRUE(db_->CreateEmployees(ctx_, {renamed}, kSet));
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = kRegister;
  cashRegister.CashRegisterId = "BL-9";
  ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  ASSERT_TRUE(db_->UpdateDatabaseConfig(ctx_, "database_A", kSet));
  release.set_value();
  ASSERT_TRUE(platform::WaitForBackgroundTasks(10s));

  ASSERT_TRUE(db_->UpdateDatabaseConfig(ctx_, kSet, "database_A"));
  const auto events = Stored();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].OpenTabUUID, "tab-1");
  EXPECT_EQ(events[0].TableId, kTable);
  EXPECT_EQ(events[0].TableName, "Terasa 1");
  // The old names show that the values were taken at the trigger: Ana and not Ana Novak, and below
  // BL-1 and not BL-9.
  EXPECT_EQ(events[0].EmployeeName, "Ana");
  EXPECT_EQ(events[0].CashRegisterName, "BL-1");
  EXPECT_EQ(reports_.Count(), 0u);
}

// Table names are kept by the catalogue version: a new floor plan is seen by the next event.
TEST_F(JournalFrameTest, ARenamedTableIsNamedAsTheFloorPlanHasItNow) {
  // Gives an empty string after a failed look-up, so the comparison fails instead of reading a
  // value that is not there.
  auto name = [&] {
    auto found = piece<Journal>().getTableNameByTableId(ctx_, kSet, kTable);
    EXPECT_TRUE(found);
    return found ? found->first : std::string();
  };
  EXPECT_EQ(name(), "Terasa 1");
  DataStructures::Room terrace;
  // The room keeps its id from SetUp, so this changes the known floor plan and does not describe a
  // second room.
  terrace.Id = Id("0000000000000000000000a9");
  DataStructures::Table table;
  table.Id = kTable;
  table.Name = "Terasa 7";
  terrace.Tables.push_back(table);
  ASSERT_TRUE(db_->CreateWorkPremises(ctx_, {terrace}, kSet));
  // The same id was answered with Terasa 1 a moment ago; that answer must not be used again after
  // the change.
  EXPECT_EQ(name(), "Terasa 7");
  // No room holds it any more: the store's not-found, each time.
  terrace.Tables.clear();
  ASSERT_TRUE(db_->CreateWorkPremises(ctx_, {terrace}, kSet));
  // Asked twice, so that a first not-found wrongly remembered as an empty name would show in the
  // second answer.
  for (int i = 0; i < 2; ++i) {
    auto gone = piece<Journal>().getTableNameByTableId(ctx_, kSet, kTable);
    ASSERT_FALSE(gone);
    EXPECT_TRUE(gone.error().Is(InternalErrors::ErrNotFound));
  }
}

TEST_F(JournalFrameTest, BillsPassedInGiveTheirOwnTable) {
  DataStructures::OrderBill deleted;
  // This bill is never put in the store, so its table can come only from the copy passed in.
  deleted.UUId = "tab-old";
  deleted.TableId = kTable;
  DataStructures::IssuedBill withTable;
  withTable.UUId = "ib-1";
  withTable.Table = DataStructures::OpenTable{};
  withTable.Table->TableId = kTable;
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, withTable));
  DataStructures::IssuedBill withoutTable;
  withoutTable.UUId = "ib-2";
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, withoutTable));
  // The trigger's copy of an issued bill is the one that counts: what the store holds by the time the
  // writer runs is not read.
  DataStructures::IssuedBill passed = withTable;
  passed.UUId = "ib-not-stored";

  // One writer may write several events; these three share its time and differ in the bill id,
  // which keys them below.
  Write(As(kAna), [&](const platform::Context& ctx, const platform::Time& at) {
    piece<Journal>().createJournalEventWithOrderBillPassedIn(ctx, "tab-old", at, rec::Journal::OrderDeleted,
                                                             rec::JournalEmptyData{}, deleted);
    piece<Journal>().createJournalEventWithIssuedBillPassedIn(ctx, "tab-1", at, rec::Journal::OrderPaid,
                                                              rec::JournalOrderPaidData{}, passed);
    piece<Journal>().createJournalEventWithIssuedBillPassedIn(ctx, "tab-2", at, rec::Journal::OrderPaid,
                                                              rec::JournalOrderPaidData{}, withoutTable);
  });
  std::map<std::string, rec::JournalEvent> byBill;
  for (const auto& e : Stored()) byBill[e.OpenTabUUID] = e;
  // Checked before the entries are used, since operator[] on a missing key would quietly add an
  // empty event.
  ASSERT_EQ(byBill.size(), 3u);
  EXPECT_EQ(byBill["tab-old"].TableId, kTable);
  EXPECT_EQ(byBill["tab-old"].TableName, "Terasa 1");
  EXPECT_EQ(byBill["tab-1"].TableId, kTable);
  EXPECT_EQ(byBill["tab-1"].TableName, "Terasa 1");
  EXPECT_TRUE(byBill["tab-2"].TableId.IsZero());
  EXPECT_EQ(byBill["tab-2"].TableName, "");
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(JournalFrameTest, TheStoreStepReportsAFailedGatheringAndAFailedWrite) {
  // A time the stored form cannot hold: the event cannot be written.
  now_ = platform::Time::Date(10000, 1, 1, 0, 0, 0, 0, platform::Zone::UTC());
  Write(As(kAna), [this](const platform::Context& ctx, const platform::Time& at) {
    piece<Journal>().storeJournalEvent(ctx, at, rec::Journal::OrderOrdered, rec::JournalEmptyData{}, kTable, "tab-1");
  });
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(reports_.CountContaining("journal event order_ordered: persist: "), 1u);

  // Without the name of the catalogue set in use nothing is gathered.
  reports_.Clear();
  // With the store closed the configuration cannot be read, so the failure comes one step earlier,
  // at prepare data, and no write is tried.
  ASSERT_TRUE(db_->Close());
  Write(As(kAna), [this](const platform::Context& ctx, const platform::Time& at) {
    piece<Journal>().storeJournalEvent(ctx, at, rec::Journal::OrderOrdered, rec::JournalEmptyData{}, kTable, "tab-1");
  });
  EXPECT_EQ(reports_.CountContaining("journal event order_ordered: prepare data: "), 1u);
  // The journal can be read back only from an open store.
  Open();
  EXPECT_TRUE(Stored().empty());
}

TEST_F(JournalFrameTest, ATriggerReturnsBeforeItsTaskEndsAndTheTaskKeepsTheTriggersTime) {
  const platform::Time started = now_;
  std::promise<void> release;
  auto released = release.get_future().share();
  // Atomic because the trigger reads it while the task is still alive; the other locals are read
  // only after the wait for the task.
  std::atomic<bool> finished = false;
  platform::Time taskTime;
  // Starts as true, so a task that never ran could not pass the check below.
  bool cancelledWithTheRequest = true;
  std::optional<platform::SteadyTime> deadline;

  // A request with its own cancel, to show that ending it does not cancel the context the task was
  // given.
  auto [request, endRequest] = As(kAna).WithCancel();
  piece<Journal>().startJournalWriter(request, [&, released](const platform::Context& ctx, const platform::Time& at) {
    released.wait();
    taskTime = at;
    cancelledWithTheRequest = ctx.Done();
    deadline = ctx.Deadline();
    // A nil table id is no failure: the event is written without a table name and counted at the
    // end.
    piece<Journal>().storeJournalEvent(ctx, at, rec::Journal::OrderReprinted, rec::JournalEmptyData{}, {}, "tab-1");
    finished = true;
  });
  // Back in the trigger: its request ends and the clock moves on while the task still waits.
  EXPECT_FALSE(finished);
  endRequest();
  // A task that asked the clock itself would from here on see the start plus 5 seconds.
  now_ = now_.Add(5s);
  release.set_value();
  ASSERT_TRUE(platform::WaitForBackgroundTasks(10s));
  EXPECT_TRUE(finished);
  EXPECT_EQ(taskTime, started);
  EXPECT_FALSE(cancelledWithTheRequest);
  ASSERT_TRUE(deadline);
  // Only an upper bound can be checked, as part of the 30 seconds has gone by when this runs.
  EXPECT_LE(*deadline - std::chrono::steady_clock::now(), 30s);
  ASSERT_EQ(Stored().size(), 1u);
}

TEST_F(JournalFrameTest, EventsOfOneInstantGetTheirOwnUuidsAndConcurrentWritersLoseNothing) {
  constexpr int kWriters = 64;
  for (int i = 0; i < kWriters; ++i) {
    // The index is captured by value, since the loop moves on while the tasks run.
    piece<Journal>().startJournalWriter(As(kAna), [this, i](const platform::Context& ctx, const platform::Time& at) {
      DataStructures::OrderBill bill;
      bill.UUId = "tab-" + std::to_string(i);
      piece<Journal>().createJournalEventWithOrderBillPassedIn(ctx, bill.UUId, at, rec::Journal::OrderDeleted,
                                                               rec::JournalEmptyData{}, bill);
    });
  }
  ASSERT_TRUE(platform::WaitForBackgroundTasks(30s));
  const auto events = Stored();
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kWriters));
  std::set<std::string> uuids, bills;
  for (const auto& e : events) {
    // All triggers ran at the same clock reading, so time cannot tell the events apart and the
    // UUIDs have to.
    EXPECT_EQ(e.Timestamp, now_);
    uuids.insert(e.UUID);
    bills.insert(e.OpenTabUUID);
  }
  // A set drops duplicates, so 64 entries mean 64 different UUIDs. The same count of bills below
  // means that no event was lost or written twice.
  EXPECT_EQ(uuids.size(), static_cast<std::size_t>(kWriters));
  EXPECT_EQ(bills.size(), static_cast<std::size_t>(kWriters));
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(JournalFrameTest, AnEventTheStoreCannotTakeFailsAloneAmongItsConcurrentCompanions) {
  // Writers released at once hand their events in while others are being written, so events share
  // writes; every fourth carries a time the stored form cannot hold.
  constexpr int kWriters = 32;
  std::promise<void> release;
  auto released = release.get_future().share();
  const platform::Time unstorable = platform::Time::Date(10000, 1, 1, 0, 0, 0, 0, platform::Zone::UTC());
  for (int i = 0; i < kWriters; ++i) {
    piece<Journal>().startJournalWriter(As(kAna), [=, this](const platform::Context& ctx, const platform::Time& at) {
      released.wait();
      // The remainder 3 picks the indexes 3, 7 and so on up to 31: 8 of the 32 events cannot be
      // stored and the other 24 must be.
      piece<Journal>().storeJournalEvent(ctx, i % 4 == 3 ? unstorable : at, rec::Journal::OrderReprinted,
                                         rec::JournalEmptyData{}, kTable, "tab-" + std::to_string(i));
    });
  }
  release.set_value();
  ASSERT_TRUE(platform::WaitForBackgroundTasks(30s));
  std::set<std::string> stored;
  for (const auto& e : Stored()) stored.insert(e.OpenTabUUID);
  std::set<std::string> expected;
  for (int i = 0; i < kWriters; ++i) {
    if (i % 4 != 3) expected.insert("tab-" + std::to_string(i));
  }
  // Has to hold however the events fall into groups: a good event that shared a failed write must
  // still arrive.
  EXPECT_EQ(stored, expected);
  // One report for each bad event, 32 / 4 = 8. A good event whose group failed is stored by its
  // own write and must not be reported.
  EXPECT_EQ(reports_.CountContaining("journal event order_reprinted: persist: "), kWriters / 4u);
}

// A cloud link that counts the sending passes it was asked for.
class CountingLink final : public Seams::AbsentCloud {
 public:
  platform::Result<void> SyncJournalEvents(const platform::Context&) override {
    ++cashRegisterPasses;
    return {};
  }
  platform::Result<void> SyncGasStationJournalEvents(const platform::Context&) override {
    ++fuelPasses;
    // Fails with a text of its own, so the test can see that the link's error is passed on
    // unchanged.
    return platform::Fail("cloud said no");
  }
  // Plain counters are enough, since the test asks for both passes on its own thread.
  int cashRegisterPasses = 0;
  int fuelPasses = 0;
};

// A drain the executor refuses does not stop the journal: the writer it was for is written by the retry
// with no other writer coming, and later writers are written as ever.
TEST_F(JournalFrameTest, ARefusedDrainStopsNoEntryThenOrLater) {
  const auto bill = StoredBill("tab-1", kTable);
  // Declared before the journal that uses it, so that it is destroyed after it.
  platform::Executor background({.workers = 1, .queued = 1});
  Journal journal(piece<Clock>(), *db_, *db_, *db_, *db_, *db_, *Seams::AbsentCloudLink(), background);
  // The one worker busy and the queue's one place taken: the drain is refused.
  std::promise<void> occupied;
  std::promise<void> released;
  std::shared_future<void> release = released.get_future().share();
  ASSERT_TRUE(background.Submit(platform::Context(), "busy", 30s, [&](const platform::Context&) {
    occupied.set_value();
    release.wait();
  }));
  // Once this returns, the first task is on the worker and out of the queue. Submitting the second
  // one earlier could find the queue's only place still taken and be refused.
  occupied.get_future().wait();
  ASSERT_TRUE(background.Submit(platform::Context(), "busy", 30s, [release](const platform::Context&) { release.wait(); }));
  // Makes writers that differ only in their line. The name is copied into a string, because the
  // writer runs after this call has returned.
  auto writer = [&journal, bill, this](std::string_view line) {
    return [&journal, bill, line = std::string(line), this](const platform::Context& ctx, const platform::Time& at) {
      journal.createJournalEvent(ctx, bill, at, rec::Journal::ProductAdded,
                                 rec::JournalProductData{line, kLine.ProductId, kLine.ProductName});
    };
  };
  journal.startJournalWriter(As(kAna), writer("refused"));
  EXPECT_EQ(reports_.CountContaining("background task journal event: refused"), 1u);
  released.set_value();
  // Polls for at most 200 times 25 ms, so 5 s, and starts no writer meanwhile: the entry has to
  // get there on its own.
  for (int i = 0; i < 200 && Stored().size() < 1; ++i) std::this_thread::sleep_for(25ms);
  EXPECT_EQ(Stored().size(), 1u) << "the refused drain's writer waited for another";
  journal.startJournalWriter(As(kAna), writer("later"));
  // Waits on this executor directly, as it is the one the journal under test was given.
  ASSERT_TRUE(background.WaitIdle(10s));
  EXPECT_EQ(Stored().size(), 2u) << "a writer after the refusal was never written";
}

TEST_F(JournalFrameTest, SendingIsTheCloudLinksPassAndWithoutALinkEveryEventStays) {
  const auto bill = StoredBill("tab-1", kTable);
  Write(As(kAna), [this, bill](const platform::Context& ctx, const platform::Time& at) {
    piece<Journal>().createJournalEvent(ctx, bill, at, rec::Journal::OrderOrdered, rec::JournalEmptyData{});
  });
  auto absent = piece<Journal>().syncJournalEvents(ctx_);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().Message(), "cloud link: SyncJournalEvents: not available");
  EXPECT_TRUE(Seams::CloudUnreachable(absent.error()));
  EXPECT_TRUE(Seams::CloudUnreachable(piece<Journal>().syncGasStationJournalEvents(ctx_).error()));
  // The two failed passes above must not have taken the event out of the journal.
  EXPECT_EQ(Stored().size(), 1u);

  auto link = std::make_shared<CountingLink>();
  Collaborators with;
  with.db = db_;
  with.grpc = link;
  // A second root on the same store, with the counting link in place of the absent one. The test
  // keeps its own pointer to the link to read the counters.
  Root linked(std::move(with));
  EXPECT_TRUE(linked.Area<Journal>().syncJournalEvents(ctx_));
  EXPECT_EQ(linked.Area<Journal>().syncGasStationJournalEvents(ctx_).error().Message(), "cloud said no");
  EXPECT_EQ(link->cashRegisterPasses, 1);
  EXPECT_EQ(link->fuelPasses, 1);
}

}  // namespace
}  // namespace Logic
