// The staff routes through the real server: the PIN time log, the employee time events, the employee
// list and the hand-over of open bills and tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "onpremise-api/HTTP_API/bills_test_fixture.h"

namespace HTTP_API {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::EmployeeTimeStatus;
using DataStructures::TimeEvent;

// Keeps the time events the root hands to the cloud, beside what RecordingCloud keeps.
class StaffCloud : public RecordingCloud {
 public:
  // Takes the lock because the push can run in a background task while the test thread reads.
  // Returning success lets the caller treat the event as delivered.
  platform::Result<void> LogEmployeeTimeEvent(const platform::Context&, const TimeEvent& event) override {
    std::lock_guard lock(mu_);
    events_.push_back(event);
    return {};
  }
  // Hands out a copy made under the lock, so a test can go through the events while later pushes
  // still append.
  std::vector<TimeEvent> Events() {
    std::lock_guard lock(mu_);
    return events_;
  }

 private:
  std::mutex mu_;
  std::vector<TimeEvent> events_;
};

class StaffRoutesTest : public BillsRoutesTest {
 protected:
  // Member initialisers run before this body, so cloud already exists here. Both base pointers get
  // the same object, and this happens before SetUp() runs.
  StaffRoutesTest() {
    recorder_ = cloud;
    cloud_ = cloud;
  }

  // The base set-up runs first, since the lines after it use its store and logic. Cene and the
  // test clock are in place before Start(), so the first request already meets both.
  void SetUp() override {
    BillsRoutesTest::SetUp();
    DataStructures::Employee cene;
    cene.Id = kCene;
    cene.Name = "Cene";
    cene.AccessPIN = kPin;
    StoreEmployee(cene);
    // The lambda reads clock_ again at each call, so a test moves the server's time just by adding
    // seconds to it. The fixed zone of 7200 seconds makes 08:00Z appear as 10:00+02:00 in the
    // answers.
    logic_->Area<Logic::Clock>().SetClockForTesting(
        [this] { return platform::Time::Unix(clock_.load(), 0, platform::Zone::Fixed(7200)); });
    Start();
  }

  // The PIN is pasted into the JSON without escaping, so it must hold no quote or backslash. The
  // call names no employee; the PIN in the body picks whose time is logged.
  Reply TimeLog(std::string_view route, std::string_view pin) {
    return Call(http::verb::post, "/time_log/" + std::string(route), R"({"access_pin":")" + std::string(pin) + R"("})");
  }

  // Kept under its own type so that tests can call Events().
  std::shared_ptr<StaffCloud> cloud = std::make_shared<StaffCloud>();
  // Unix seconds, atomic because the server's threads read it while the test thread moves it.
  std::atomic<std::int64_t> clock_ = platform::Time::Parse("2024-06-15T08:00:00Z")->Unix();
  const platform::ObjectId kCene = test_support::Id("0000000000000000000000e3");
  static constexpr std::string_view kPin = "4321";
};

// The rows are one story and not separate cases: each builds on the state left by those before it,
// so inserting or moving a row shifts the later times and answers.
TEST_F(StaffRoutesTest, PinTimeLogFollowsItsStepsAndAnswersRefusalsBy405) {
  // The answer when no work is running: both flags are false and both times are the year-1 zero
  // time. The last row expects it again, so ending work must clear the arrival and the lunch.
  constexpr std::string_view kIdle =
      R"({"time_logging_in_progress":false,"start_time":"0001-01-01T00:00:00Z","lunch_in_progress":false,)"
      R"("start_lunch_time":"0001-01-01T00:00:00Z"})";
  struct Step {
    std::string_view route;
    unsigned status;
    std::string_view body;
  } steps[] = {
      {"data", 200, kIdle},
      {"end_work", 405, R"({"error":"uporabnik še ni prijavljen"})"},
      {"end_lunch", 405, R"({"error":"uporabnik ni začel malice"})"},
      {"start_lunch", 405, R"({"error":"uporabnik ni prijavljen"})"},
      {"start_work", 200, ""},
      {"start_work", 405, R"({"error":"uporabnik se ni prijavil"})"},
      {"data", 200,
       R"({"time_logging_in_progress":true,"start_time":"2024-06-15T10:25:00+02:00","lunch_in_progress":false,)"
       R"("start_lunch_time":"0001-01-01T00:00:00Z"})"},
      {"start_lunch", 200, ""},
      {"data", 200,
       R"({"time_logging_in_progress":true,"start_time":"2024-06-15T10:25:00+02:00","lunch_in_progress":true,)"
       R"("start_lunch_time":"2024-06-15T10:40:00+02:00"})"},
      {"end_work", 405, R"({"error":"uporabnik še ni zaključil malice"})"},
      {"start_lunch", 405, R"({"error":"uporabnik je že aktiviral malico"})"},
      {"end_lunch", 200, ""},
      {"end_work", 200,
       R"({"name":"Cene","arrival_time":"2024-06-15T10:25:00+02:00","end_time":"2024-06-15T11:05:00+02:00",)"
       R"("payment_type":[{"payment_type":"Gotovina","counted":0,"expected":0},)"
       R"({"payment_type":"Kartica","counted":0,"expected":0}]})"},
      {"data", 200, kIdle},
  };
  for (const auto& step : steps) {
    // Refused steps advance the clock too. The first start_work is the fifth row, so it happens 25
    // minutes after 10:00, at 10:25; lunch starts in the eighth row at 10:40 and work ends in the
    // thirteenth at 11:05.
    clock_ += 5 * 60;
    auto reply = TimeLog(step.route, kPin);
    EXPECT_EQ(reply.status, step.status) << step.route << " at " << clock_;
    EXPECT_EQ(reply.body, step.body) << step.route;
  }
  // The PIN travels in each request body above, refused ones included, and must not turn up in
  // what gets reported.
  for (const auto& report : Reports()) EXPECT_EQ(report.find(kPin), std::string::npos) << report;
}

// The same unknown PIN gives three outcomes: 401 for start_work, 500 for the other three changes,
// and 200 for data, which reports no refusal.
TEST_F(StaffRoutesTest, UnknownPinIs401OnlyWhenStartingWork) {
  struct Case {
    std::string_view route;
    unsigned status;
  } cases[] = {{"start_work", 401}, {"end_work", 500}, {"start_lunch", 500}, {"end_lunch", 500}, {"data", 200}};
  for (const auto& c : cases) {
    auto reply = TimeLog(c.route, "0000");
    EXPECT_EQ(reply.status, c.status) << c.route;
    // The data route succeeds even for an unknown PIN, so it has no error text to compare.
    if (c.status != 200) {
      EXPECT_EQ(reply.body, R"({"error":"uporabnik s takim pinom ne obstaja"})") << c.route;
    }
  }
  // A missing body and an array in place of an object are both refused with 400, before any PIN
  // could be looked up.
  EXPECT_EQ(Call(http::verb::post, "/time_log/start_work").status, 400u) << "an empty body";
  EXPECT_EQ(Call(http::verb::post, "/time_log/data", "[1]").status, 400u);
}

// The types form a small state machine: after 1 (work ended) only 2 may follow, after 2 either 3
// or 1, and after 3 (lunch) either 2 or 1.
TEST_F(StaffRoutesTest, TimeEventsFollowTheAllowedNextTypes) {
  auto status = Decode<EmployeeTimeStatus>(Call(http::verb::get, "/employee_time/status").body);
  // Nothing is stored for Ana yet, so the status describes a made-up last event: type 1 at the
  // current time with an empty Uuid. That is why 2 is the one event she may log.
  EXPECT_EQ(status.LastEvent.EventType, 1u);
  EXPECT_EQ(status.LastEvent.Uuid, "");
  EXPECT_EQ(status.LastEvent.EmployeeId, kAna);
  EXPECT_EQ(status.LastEvent.Timestamp, platform::Time::Unix(clock_));
  EXPECT_EQ(status.AvailableEvents, (platform::List<std::uint64_t>{2}));

  // The first three rows fail as numbers and answer 400: text, a negative, and 2^64, one more than
  // an unsigned 64-bit value can hold. A readable number that is not allowed at this point answers
  // 500 instead. Refused rows must leave the state alone, or the rows after them would fail.
  struct Step {
    std::string_view type;
    unsigned status;
    std::string_view available;  // of the answer, or its error text
  } steps[] = {
      {"abc", 400, ""},
      {"-1", 400, ""},
      {"18446744073709551616", 400, ""},
      {"3", 500, "event is not allowed"},
      {"1", 500, "event is not allowed"},
      {"2", 200, "[3,1]"},
      {"2", 500, "event is not allowed"},
      {"3", 200, "[2,1]"},
      {"2", 200, "[3,1]"},
      {"3", 200, "[2,1]"},
      {"1", 200, "[2]"},  // the end of work while at lunch
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.type);
    // Moving a minute per row gives each stored event its own time, so the timestamp check below
    // cannot pass on an older event.
    clock_ += 60;
    auto reply = Call(http::verb::post, "/employee_time/log_event/" + std::string(step.type));
    EXPECT_EQ(reply.status, step.status) << reply.body;
    // In the 500 rows the available column carries the error text. The 400 rows have their status
    // checked but not their wording.
    if (step.status == 500) {
      EXPECT_EQ(reply.body, R"({"error":")" + std::string(step.available) + R"("})");
    }
    if (step.status != 200) continue;
    // Searching the raw text also pins the order of the list, [3,1] and not [1,3].
    EXPECT_NE(reply.body.find(R"("available_events":)" + std::string(step.available)), std::string::npos) << reply.body;
    auto after = Decode<EmployeeTimeStatus>(reply.body);
    EXPECT_EQ(after.LastEvent.EventType, std::stoull(std::string(step.type)));
    EXPECT_EQ(after.LastEvent.Timestamp, platform::Time::Unix(clock_));
    // A UUID in text form has 36 characters: 32 hex digits and 4 hyphens. The made-up first status
    // had none.
    EXPECT_EQ(after.LastEvent.Uuid.size(), 36u);
  }
  // Events are pushed in the background after the reply, so the count means nothing until those
  // tasks have finished. The five expected are the five rows that answer 200.
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  const auto pushed = cloud->Events();
  ASSERT_EQ(pushed.size(), 5u) << "every stored event is pushed while connected";
  EXPECT_EQ(pushed.back().EventType, 1u);
  EXPECT_EQ(pushed.back().EmployeeId, kAna);

  // Bor's clock is his own; while the link is down his event is stored but not pushed.
  mutexLock_->SetConnectedStatus(false);
  EXPECT_EQ(Call(http::verb::post, "/employee_time/log_event/2", {}, kBor).status, 200u);
  // Waiting here matters as much as before: without it an unchanged count of five could just mean
  // that a push was still on its way.
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  EXPECT_EQ(cloud->Events().size(), 5u);
  auto bor = Decode<EmployeeTimeStatus>(Call(http::verb::get, "/employee_time/status", {}, kBor).body);
  EXPECT_EQ(bor.LastEvent.EventType, 2u);
}

// Cene is looked up by position, so this relies on the list putting her after the two employees of
// the base fixture.
TEST_F(StaffRoutesTest, EmployeeListKeepsAccessPins) {
  auto reply = Call(http::verb::get, "/employees/");
  EXPECT_EQ(reply.status, 200u);
  auto employees = Decode<platform::List<DataStructures::Employee>>(reply.body);
  ASSERT_EQ(employees.size(), 3u);
  EXPECT_EQ(employees[2].Name, "Cene");
  EXPECT_EQ(employees[2].AccessPIN, kPin) << "the front ends log staff in from the list";
}

TEST_F(StaffRoutesTest, HandOverMovesOwnBillsAndCountsOwnTables) {
  // Ana's table with her bill and one of Bor's; Bor's table with one of Ana's bills on it.
  const std::string anaOnOwn = OpenBill();
  // Written straight to the store, since a bill's creator and its table's owner must differ here.
  // Bills move by their creator and tables by their owner, and these crossed pairs tell the two
  // rules apart.
  DataStructures::OrderBill borOnAnas;
  borOnAnas.UUId = "bor-on-anas";
  borOnAnas.TableId = kTable;
  borOnAnas.BillCreatedByEmployee = kBor;
  ASSERT_TRUE(store_->CreateBill(ctx_, borOnAnas));
  DataStructures::OpenTable borsTable;
  borsTable.TableId = kTable2;
  borsTable.UserId = kBor;
  ASSERT_TRUE(store_->CreateTable(ctx_, borsTable));
  DataStructures::OrderBill anaOnBors;
  anaOnBors.UUId = "ana-on-bors";
  anaOnBors.TableId = kTable2;
  anaOnBors.BillCreatedByEmployee = kAna;
  ASSERT_TRUE(store_->CreateBill(ctx_, anaOnBors));
  // Drops what opening Ana's bill has pushed, so that only the pushes of the hand-over are
  // counted.
  ClearPushes();
  // The hand-overs journalled, in order (the clock stands still, so by time they would tie).
  const auto transfers = [&] {
    std::vector<rec::JournalEvent> found;
    for (const auto& event : Journal()) {
      if (event.Action == "employee_transfer") found.push_back(event);
    }
    // Sorts the larger table count first. The first hand-over moves one table and the second none,
    // so this order matches the order of the calls.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
      return std::get<rec::JournalEmployeeTransferData>(a.Data).TablesCount >
             std::get<rec::JournalEmployeeTransferData>(b.Data).TablesCount;
    });
    return found;
  };

  // The path names the receiver; the giver is the employee making the request, here Ana.
  auto reply = Call(http::verb::post, "/bills/transfer_bills/" + kCene.Hex());
  EXPECT_EQ(reply.status, 200u) << reply.body;
  EXPECT_EQ(reply.body, "");

  EXPECT_EQ(store_->GetOpenTableById(ctx_, kTable)->UserId, kCene);
  EXPECT_EQ(store_->GetOpenTableById(ctx_, kTable2)->UserId, kBor) << "the table keeps its owner";
  EXPECT_EQ(store_->GetBillById(ctx_, anaOnOwn)->BillCreatedByEmployee, kCene);
  EXPECT_EQ(store_->GetBillById(ctx_, "ana-on-bors")->BillCreatedByEmployee, kCene);
  EXPECT_EQ(store_->GetBillById(ctx_, "bor-on-anas")->BillCreatedByEmployee, kBor);

  std::vector<std::string> kinds;
  for (const auto& push : Pushes()) kinds.push_back(push.editType);
  // Sorted so that the order of arrival does not matter. Two bills changed hands and one table
  // did, hence two updateTab and one updateTable.
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"updateTab", "updateTab", "updateTable"}));

  auto journal = transfers();
  ASSERT_EQ(journal.size(), 1u);
  const auto& transfer = journal.front();
  // The event describes the hand-over as a whole, so it points to no single bill or table.
  EXPECT_EQ(transfer.OpenTabUUID, "");
  EXPECT_TRUE(transfer.TableId.IsZero());
  EXPECT_EQ(transfer.EmployeeId, kAna);
  // The count is 1 because only kTable was Ana's. Her bill on Bor's table moved too, but that
  // table is not counted.
  EXPECT_EQ(std::get<rec::JournalEmployeeTransferData>(transfer.Data),
            (rec::JournalEmployeeTransferData{kAna, "Ana", kCene, "Cene", 1}));

  // Nothing of Ana's is left: the hand-over still succeeds and is journalled, with no table.
  EXPECT_EQ(Call(http::verb::post, "/bills/transfer_bills/" + kBor.Hex()).status, 200u);
  journal = transfers();
  ASSERT_EQ(journal.size(), 2u);
  // back() is the second hand-over, since its count of 0 sorts last.
  EXPECT_EQ(std::get<rec::JournalEmployeeTransferData>(journal.back().Data),
            (rec::JournalEmployeeTransferData{kAna, "Ana", kBor, "Bor", 0}));
}

// A target that is no valid id fails with 400 while the path is read. A well-formed id gets as far
// as the hand-over's own rules, whose refusals answer 500: giving to oneself, or to an employee
// who does not exist.
TEST_F(StaffRoutesTest, HandOverRefusals) {
  struct Case {
    std::string target;
    unsigned status;
    std::string body;
  } cases[] = {
      {kAna.Hex(), 500, R"({"error":"Prenos na samega sebe ni mogoč"})"},
      {"0000000000000000000000f0", 500, R"({"error":"Zaposleni ne obstaja"})"},
      {"123", 400, R"({"error":"the provided hex string is not a valid ObjectID"})"},
  };
  for (const auto& c : cases) {
    auto reply = Call(http::verb::post, "/bills/transfer_bills/" + c.target);
    EXPECT_EQ(reply.status, c.status) << c.target;
    EXPECT_EQ(reply.body, c.body) << c.target;
  }
  EXPECT_TRUE(Journal().empty()) << "a refused hand-over writes no journal event";
}

TEST_F(StaffRoutesTest, HandOverWaitsForTheSyncLock) {
  OpenBill();
  // Taken before the thread starts, so the request cannot slip in ahead of the lock.
  logic_->Area<Logic::SyncLock>().Lock();
  // Needs its own thread, because Call() returns only with the reply, and the reply cannot come
  // until this test unlocks.
  std::thread request([&] { EXPECT_EQ(Call(http::verb::post, "/bills/transfer_bills/" + kCene.Hex()).status, 200u); });
  // Held by "the sync round": the hand-over must not touch the table meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // A hand-over that ignored the lock would have had 300 ms to change the owner by now.
  EXPECT_EQ(store_->GetOpenTableById(ctx_, kTable)->UserId, kAna);
  logic_->Area<Logic::SyncLock>().Unlock();
  // Joining first means the reply has arrived before the owner is read again. A thread still
  // joinable when destroyed would also end the whole program.
  request.join();
  EXPECT_EQ(store_->GetOpenTableById(ctx_, kTable)->UserId, kCene);
}

}  // namespace
}  // namespace HTTP_API
