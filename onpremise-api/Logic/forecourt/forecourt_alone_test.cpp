// Forecourt built alone: over fakes of the store areas its operations read and write (the catalogue set's
// name, the register and its staff, the fuel-station journal, the settlement records), the absent cloud,
// no forecourt client and a fixed clock, with the core pieces it calls built over the same fakes. The
// store areas and the tabs area that these operations never reach come from an empty store file.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "testing/fake_store/configuration.h"
#include "testing/fake_store/fuel_settlements.h"
#include "testing/fake_store/journals.h"
#include "testing/fake_store/open_bills.h"
#include "testing/fake_store/schema.h"
#include "testing/support/values.h"

namespace Logic {
namespace {

using CommonLib::DataStructures::GasStationJournalEvent;
using DataStructures::Employee;
using platform::Context;
using platform::ObjectId;
using platform::Result;
using test_support::At;
using test_support::Id;

const ObjectId kDora = Id("5f00000000000000000000d1");     // may open, close and clear pumps
const ObjectId kEma = Id("5f00000000000000000000e1");      // may not
const ObjectId kNobody = Id("5f00000000000000000000f9");   // names no employee
const ObjectId kRegister = Id("5f0000000000000000000c01");
// An error of its own kind, distinct from ErrNotFound, so a test can tell a passed-on store
// failure from a lookup that found nothing.
const platform::Error kDiskGone = platform::Error::New("disk gone");

// The catalogue set in use, or the failure its read gives.
struct CatalogueSets : fake_store::UnfakedSchema {
  // Cleared by a test to make the read of the set in use fail; this switch alone decides between
  // the failure and a config.
  bool readable = true;
  Result<DataStructures::CurrentDatabaseConfig> GetDatabaseConfig(const Context&) override {
    if (!readable) return platform::Fail(kDiskGone);
    DataStructures::CurrentDatabaseConfig config;
    // Must match the name Register compares against below: with another name here, both the
    // register and the employee lookups would answer ErrNotFound.
    config.CurrentlyUsedDatabase = "database_B";
    return config;
  }
};

// The register and the employees of the set in use; a read naming another set finds nothing.
struct Register : fake_store::UnfakedConfiguration {
  bool registerReadable = true;
  std::map<ObjectId, Employee> employees;
  Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegister(const Context&,
                                                                       const std::string& database) override {
    // An unreadable register and a wrong set name give the same ErrNotFound, so a caller that
    // passed a set name other than the configured one would show up as an event without a
    // register.
    if (!registerReadable || database != "database_B") return platform::Fail(InternalErrors::ErrNotFound);
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.CashRegisterId = "Blagajna 2";
    return cashRegister;
  }
  Result<Employee> GetEmployeeById(const Context&, const std::string& database, const ObjectId& id) override {
    const auto found = employees.find(id);
    // kNobody is not put in the map, so looking it up ends here even with the right set name.
    if (database != "database_B" || found == employees.end()) return platform::Fail(InternalErrors::ErrNotFound);
    return found->second;
  }
};

// Keeps the events in the order they are written. The mutex covers a write and a count made on
// different threads; a test that reads the vector directly, without the lock, has to do so after
// the writing call has returned.
struct FuelJournal : fake_store::UnfakedJournals {
  std::mutex mutex;
  std::vector<GasStationJournalEvent> events;
  Result<void> CreateGasStationJournalEvent(const Context&, const GasStationJournalEvent& event) override {
    std::lock_guard lock(mutex);
    events.push_back(event);
    return {};
  }
  std::size_t written() {
    std::lock_guard lock(mutex);
    return events.size();
  }
};

// The settlement records as stored, or the failure their read gives; a drop is counted, not made.
struct Settlements : fake_store::UnfakedFuelSettlements {
  // Held as a whole Result, so a test can assign either a list or a failure and the read hands it
  // on as it is. It starts as a successful read of no records.
  Result<platform::List<DB::FuelSettlement>> stored = platform::List<DB::FuelSettlement>::Empty();
  int drops = 0;
  Result<platform::List<DB::FuelSettlement>> GetFuelSettlements(const Context&) override { return stored; }
  // The stored list is left as it is, so a second read would still give the record. Tests look at
  // the counter, not at the list, to learn whether a record was dropped.
  Result<void> DeleteFuelSettlement(const Context&, const DB::FuelSettlement&) override {
    ++drops;
    return {};
  }
};

// Builds a record whose open-bill id follows from its issued-bill id: "issued-1" gives
// "open-issued-1". The volume, money and product fields keep their defaults.
DB::FuelSettlement record(std::string issuedBill, std::string pump, std::string sequence) {
  DB::FuelSettlement r;
  r.IssuedBillUUId = std::move(issuedBill);
  // Reads the id back from the record because the parameter has already been moved from; this line
  // therefore has to follow the assignment above.
  r.OpenBillUUId = "open-" + r.IssuedBillUUId;
  r.FuelPumpId = std::move(pump);
  r.TransSeqNo = std::move(sequence);
  return r;
}

// Wires a Forecourt by hand from fakes, two real core pieces and a Tabs area borrowed from a Root.
// Schema, configuration, open bills, journals and settlements are fakes, while the catalogue and
// the issued bills are served by the inherited db_. A test steers the fakes' switches and then
// calls forecourt_ directly.
class ForecourtAlone : public BoltDB::ConfigurationStoreTest {
 protected:
  void SetUp() override {
    // Runs first because the pieces built below dereference the inherited db_.
    BoltDB::ConfigurationStoreTest::SetUp();
    clock_.SetClockForTesting([] { return At("2024-06-15T12:00:00Z"); });
    Employee dora;
    dora.Id = kDora;
    dora.Name = "Dora";
    // This one permission is the whole difference between the two employees as far as pump
    // commands go: Ema is stored without it, so her refusals come from the permission check and
    // not from a failed lookup.
    dora.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>({DataStructures::PermissionToggleFuelPump});
    register_.employees[kDora] = dora;
    Employee ema;
    ema.Id = kEma;
    ema.Name = "Ema";
    register_.employees[kEma] = ema;

    // These two pieces are built before the Forecourt, which is handed references to them, and
    // over the same fakes, so a switch flipped on sets_ or register_ is seen by the pieces and by
    // the Forecourt alike.
    registerSettings_ =
        std::make_unique<RegisterSettings>(catalogueSet_, sets_, register_, *db_, cloud_, *printer_, status_, clock_);
    journalPiece_ = std::make_unique<Journal>(clock_, sets_, register_, *db_, openBills_, journal_, cloud_);
    // The Root is given just the store and serves to lend its Tabs area. It stays in lender_
    // because the Forecourt goes on using that area after SetUp returns.
    Collaborators spare;
    spare.db = db_;
    lender_ = std::make_unique<Root>(std::move(spare));
    forecourt_ = std::make_unique<Forecourt>(ForecourtUses{.schema = sets_,
                                                           .configuration = register_,
                                                           .catalogue = *db_,
                                                           .openBills = openBills_,
                                                           .issuedBills = *db_,
                                                           .journals = journal_,
                                                           .fuelSettlements = settlements_,
                                                           .forecourtCloud = cloud_,
                                                           .clock = clock_,
                                                           .registerSettings = *registerSettings_,
                                                           .journal = *journalPiece_,
                                                           .tabs = lender_->Area<Tabs>()});
  }
  // Takes things down in the reverse of their building: the Forecourt uses the lender's Tabs area,
  // and the lender shares the store that the base class tears down last. Left to the member
  // destructors, both would still exist while the base TearDown runs.
  void TearDown() override {
    forecourt_.reset();
    lender_.reset();
    BoltDB::ConfigurationStoreTest::TearDown();
  }

  // The acting employee travels in the context, so each call can be made as somebody else without
  // rebuilding the Forecourt.
  static Context actingAs(const ObjectId& employee) {
    return usercontext::SetContextValues(Context::Background(), employee, {});
  }

  // The order of these members matters: catalogueSet_ is initialised from sets_, and the pieces
  // held by pointer refer to the members above them. Since members are destroyed in reverse, the
  // users go before what they use.
  CatalogueSets sets_;
  Register register_;
  fake_store::UnfakedOpenBills openBills_;
  FuelJournal journal_;
  Settlements settlements_;
  Seams::AbsentCloud cloud_;
  std::shared_ptr<Seams::PrintDispatcher> printer_ = Seams::AbsentPrintDispatcher();
  MutexLock::SharedStatus status_;
  Clock clock_;
  CatalogueSet catalogueSet_{sets_};
  std::unique_ptr<RegisterSettings> registerSettings_;
  std::unique_ptr<Journal> journalPiece_;
  std::unique_ptr<Root> lender_;
  std::unique_ptr<Forecourt> forecourt_;
};

// Runs the three pump commands for each row. An unknown employee and an unreadable catalogue set
// are refused with the same permission error as an employee who lacks the permission, so a failed
// lookup denies the command. A permitted command succeeds even though there is no client to carry
// it out.
TEST_F(ForecourtAlone, PumpCommandsNeedTheTogglePermissionAndDoNothingWithoutAClient) {
  const struct {
    const char* name;
    ObjectId employee;
    bool setReadable;
    bool allowed;
  } cases[] = {
      {"permitted", kDora, true, true},
      {"without the permission", kEma, true, false},
      {"unknown employee", kNobody, true, false},
      {"catalogue set unreadable", kDora, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set on each row, so the unreadable set of one row can't leak into another.
    sets_.readable = c.setReadable;
    const Context ctx = actingAs(c.employee);
    const Result<void> answers[] = {forecourt_->OpenFuelPump(ctx, "02"), forecourt_->CloseFuelPump(ctx, "02"),
                                    forecourt_->ClearErrorOnFuelPump(ctx, "02")};
    for (const auto& answer : answers) {
      if (c.allowed) {
        EXPECT_TRUE(answer) << answer.error().Message();
      } else {
        // Stops the test if a command was wrongly allowed, because the next line reads the error
        // and a success has none.
        ASSERT_FALSE(answer);
        EXPECT_TRUE(answer.error().Is(InternalErrors::ErrNoPermissionToggleFuelPumpState)) << answer.error().Message();
      }
    }
    // Nothing reached a pump, so nothing is journalled.
    EXPECT_EQ(journal_.written(), 0u);
  }
}

// Calls the journal writer directly. An unreadable register or employee leaves its id zero and its
// name empty but the event is still written; without the name of the set in use nothing is
// written.
TEST_F(ForecourtAlone, AStationEventCarriesTheRegisterAndTheActingEmployeeOfTheSetInUse) {
  const struct {
    const char* name;
    bool setReadable;
    bool registerReadable;
    ObjectId employee;
    bool written;
    ObjectId wantRegister;
    std::string wantRegisterName;
    ObjectId wantEmployee;
    std::string wantEmployeeName;
  } cases[] = {
      {"everything readable", true, true, kDora, true, kRegister, "Blagajna 2", kDora, "Dora"},
      {"register unreadable", true, false, kEma, true, ObjectId(), "", kEma, "Ema"},
      {"unknown employee", true, true, kNobody, true, kRegister, "Blagajna 2", ObjectId(), ""},
      {"catalogue set unreadable", false, true, kDora, false, ObjectId(), "", ObjectId(), ""},
  };
  // With its offset this is 09:59:30 UTC, while the fixed clock stands at 12:00:00 UTC. The
  // timestamp check below therefore shows that the event carries the time passed in and not the
  // clock's.
  const platform::Time at = At("2024-06-15T11:59:30+02:00");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sets_.readable = c.setReadable;
    register_.registerReadable = c.registerReadable;
    // The fake keeps events across rows; without this the count of one would fail from the second
    // row on.
    journal_.events.clear();
    forecourt_->createGasStationJournalEvent(actingAs(c.employee), "10", "bill-1", at,
                                             CommonLib::DataStructures::GasStationJournal::GasStationOpened,
                                             CommonLib::DataStructures::JournalEmptyData{});
    if (!c.written) {
      // The want columns of such a row are placeholders and are not compared.
      EXPECT_TRUE(journal_.events.empty());
      continue;
    }
    // Has to be an assertion that stops the test, since the next line indexes the first event.
    ASSERT_EQ(journal_.events.size(), 1u);
    const auto& event = journal_.events[0];
    EXPECT_FALSE(event.UUID.empty());
    EXPECT_EQ(event.Type, CommonLib::DataStructures::GasStationJournal::GasStationOpened);
    EXPECT_EQ(event.Timestamp, at);
    EXPECT_EQ(event.FuelPumpId, "10");
    EXPECT_EQ(event.OrderUuid, "bill-1");
    EXPECT_EQ(event.CashRegisterId, c.wantRegister);
    EXPECT_EQ(event.CashRegisterName, c.wantRegisterName);
    EXPECT_EQ(event.EmployeeId, c.wantEmployee);
    EXPECT_EQ(event.EmployeeName, c.wantEmployeeName);
  }
}

// Follows the early exits of the settling run: a failed read is returned as the error, an empty
// list ends in success, and records without a connected client also end in success but stay for a
// later run.
TEST_F(ForecourtAlone, SettlingKeepsEveryRecordUntilAClientCanClearIt) {
  const auto two = platform::List<DB::FuelSettlement>({record("issued-1", "02", "7"), record("issued-2", "10", "8")});
  const struct {
    const char* name;
    Result<platform::List<DB::FuelSettlement>> stored;
    bool ok;
  } cases[] = {
      {"records unreadable", platform::Fail(kDiskGone), false},
      {"no records", platform::List<DB::FuelSettlement>::Empty(), true},
      {"records but no client", two, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settlements_.stored = c.stored;
    auto settled = forecourt_->SettlePendingFuelTransactions(Context::Background());
    EXPECT_EQ(bool(settled), c.ok);
    if (!c.ok) {
      // The exact text shows that the store's own error is passed on.
      EXPECT_EQ(settled.error().Message(), "disk gone");
    }
    // The counter is not reset between rows, so a drop in one row would also fail the rows after
    // it.
    EXPECT_EQ(settlements_.drops, 0);
  }
}

// A line counts as fuel by its custom data, not by its product. The plain bill passes without the
// readiness gate being asked; the fuel bill is refused there, before anything is collected or
// remembered for it.
TEST_F(ForecourtAlone, ABillSellingFuelIsRefusedWhileTheForecourtIsNotReady) {
  DataStructures::OrderBill plain;
  plain.UUId = "bill-plain";
  plain.Products = platform::List<DataStructures::OrderProducts>({DataStructures::OrderProducts{}});
  DataStructures::OrderBill fuel = plain;
  fuel.UUId = "bill-fuel";
  // The inner quotes belong to the JSON, making the id a text. A bare 77 would be a JSON number,
  // which fuel_lines::Ids reports as an error.
  fuel.Products[0].CustomData[std::string(DataStructures::CustomDataDomsTransactionId)] = platform::RawJSON("\"77\"");
  fuel.Products[0].CustomData[std::string(DataStructures::CustomDataDomsFuelPumpId)] = platform::RawJSON("\"02\"");

  const Context ctx = actingAs(kDora);
  EXPECT_TRUE(forecourt_->lockFuelPumpTransactionForBill(ctx, plain));
  auto refused = forecourt_->lockFuelPumpTransactionForBill(ctx, fuel);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(InternalErrors::ErrDOMSNotReadyForFuelOrder)) << refused.error().Message();
  // Nothing was collected, so releasing the bill has nothing to unlock.
  EXPECT_TRUE(forecourt_->unlockFuelPumpTransactionIfPresent(ctx, fuel));
}

}  // namespace
}  // namespace Logic
