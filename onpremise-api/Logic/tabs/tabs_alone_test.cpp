// Tabs built alone: over fakes of the store areas it reads and writes, a fixed clock, the absent cloud,
// printer and texts, and the real core pieces it calls built over the same fakes; no root, no store
// file. The fakes answer only what adding an item should read, so a read it should not make fails.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/platform/context/background.h"
#include "onpremise-api/Logic/core/archived_bills.h"
#include "onpremise-api/Logic/core/bill_pricing.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/one_write.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/Logic/core/sync_lock.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "testing/fake_store/catalogue.h"
#include "testing/fake_store/configuration.h"
#include "testing/fake_store/issued_bills.h"
#include "testing/fake_store/journals.h"
#include "testing/fake_store/open_bills.h"
#include "testing/fake_store/payments.h"
#include "testing/fake_store/schema.h"
#include "testing/support/values.h"

namespace Logic::tabs_alone_test {
namespace {

using DataStructures::OrderBill;
using platform::Context;
using platform::ObjectId;
using platform::Result;
using test_support::At;
using test_support::Id;

// The only employee the Register fake knows, and only under database_B.
const ObjectId kWaiter = Id("5f00000000000000000000a0");
const ObjectId kStranger = Id("5f00000000000000000000d0");  // names no employee
const ObjectId kCoffee = Id("5f00000000000000000000c1");
const ObjectId kUnknown = Id("5f00000000000000000000c9");  // names no product

// The store areas Tabs holds but adding an item does not touch.
using fake_store::UnfakedIssuedBills;
using fake_store::UnfakedPayments;

// The one table Register::GetTableData answers for. SetUp leaves the bill without a table, so a
// test that needs the name sets TableId itself.
const ObjectId kTable = Id("5f00000000000000000000b1");
// Used both by Register::GetCashRegister and by the register the journal test puts in its request,
// so the id in an event does not tell which of the two it came from; the call counts do.
const ObjectId kRegister = Id("5f00000000000000000000e1");

// The store operations called on a thread other than the test's: the work a request leaves behind.
struct AfterTheAnswer {
  // Taken when the fixture is built, which gtest does on the thread that then runs the test body,
  // so calls from that thread count as the request's own.
  const std::thread::id request = std::this_thread::get_id();
  // Guards calls, since background tasks may note operations at the same time.
  std::mutex mu;
  std::map<std::string, int> calls;

  // Calls on the request thread return before the lock and leave no trace, so calls holds
  // background work alone, keyed by operation name.
  void Note(const std::string& operation) {
    if (std::this_thread::get_id() == request) return;
    std::lock_guard lock(mu);
    ++calls[operation];
  }
};

// Leaves the answers to SetInUse and only notes the reads made off the request thread.
struct CatalogueSets : fake_store::SetInUse {
  AfterTheAnswer& later;
  explicit CatalogueSets(AfterTheAnswer& later) : later(later) {}
  Result<DataStructures::CurrentDatabaseConfig> GetDatabaseConfig(const Context& ctx) override {
    later.Note("GetDatabaseConfig");
    return SetInUse::GetDatabaseConfig(ctx);
  }
};

// Answers for one employee, one register and one table; what it does not override stays with
// UnfakedConfiguration.
struct Register : fake_store::UnfakedConfiguration {
  AfterTheAnswer& later;
  explicit Register(AfterTheAnswer& later) : later(later) {}
  Result<DataStructures::Employee> GetEmployeeById(const Context&, const std::string& database,
                                                   const ObjectId& id) override {
    later.Note("GetEmployeeById");
    // A look-up under another database name fails just like an unknown id, so a successful add
    // also shows that the right name reached the store.
    if (database != "database_B" || id != kWaiter) return platform::Fail(InternalErrors::ErrNotFound);
    DataStructures::Employee waiter;
    waiter.Id = kWaiter;
    waiter.Name = "Vesna";
    return waiter;
  }
  // Not noted in later, so this read never appears in the counts of the journal test.
  Result<DataStructures::CashRegisterConfig> GetCashRegisterConfig(const Context&, const std::string&) override {
    return DataStructures::CashRegisterConfig{};
  }
  Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegister(const Context&, const std::string&) override {
    later.Note("GetCashRegister");
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.CashRegisterId = "BL1";
    return cashRegister;
  }
  // Returns a room holding just the table asked for. Its name, T1, has no other source among the
  // fakes, so an event that carries it must have got it from here.
  Result<platform::List<DataStructures::Room>> GetTableData(const Context&, const std::string&,
                                                            const ObjectId& id) override {
    later.Note("GetTableData");
    if (id != kTable) return platform::Fail(InternalErrors::ErrNotFound);
    DataStructures::Room room;
    room.Tables.push_back({});
    room.Tables.back().Id = kTable;
    room.Tables.back().Name = "T1";
    return platform::List<DataStructures::Room>{room};
  }
};

struct Products : fake_store::UnfakedCatalogue {
  AfterTheAnswer& later;
  explicit Products(AfterTheAnswer& later) : later(later) {}
  // The price is filled in only on request. A line priced at 1'500'000 therefore proves that the
  // add asked for prices; without them coffee.Price keeps its default.
  Result<DB::ProductForLine> GetProductForLine(const Context&, const std::string& database, const ObjectId& id,
                                               bool withPrices) override {
    if (database != "database_B" || id != kCoffee) return platform::Fail(InternalErrors::ErrNotFound);
    DB::ProductForLine coffee;
    coffee.Product.Id = kCoffee;
    coffee.Product.Name = "Kava";
    if (withPrices) coffee.Price = 1'500'000;
    return coffee;
  }
  // Answers for whatever id it is given, so a background product read would not fail by itself. It
  // shows up as an extra key in later.calls instead.
  Result<DataStructures::Product> GetProductById(const Context&, const std::string&, const ObjectId& id) override {
    later.Note("GetProductById");
    DataStructures::Product coffee;
    coffee.Id = id;
    coffee.Name = "Kava";
    return coffee;
  }
};

// The journal events written, kept in memory.
struct Journals : fake_store::UnfakedJournals {
  AfterTheAnswer& later;
  // Guards events while a background task writes. The journal test reads events without it, which
  // holds only because it waits for the background tasks first.
  std::mutex mu;
  std::vector<CommonLib::DataStructures::JournalEvent> events;
  explicit Journals(AfterTheAnswer& later) : later(later) {}
  Result<void> CreateCashRegisterJournalEvents(
      const Context&, const platform::List<CommonLib::DataStructures::JournalEvent>& written) override {
    later.Note("CreateCashRegisterJournalEvents");
    std::lock_guard lock(mu);
    events.insert(events.end(), written.begin(), written.end());
    return {};
  }
};

// Reports the packaging configuration as not found. The tests that expect a successful add run
// over this answer, so an add must not depend on that configuration.
struct NoPackaging : UnfakedPayments {
  Result<DataStructures::ReturnablePackagingConfiguration> GetReturnablePackagingConfiguration(
      const Context&, const std::string&) override {
    return platform::Fail(InternalErrors::ErrNotFound);
  }
};

// One open bill without a table, kept in memory; every operation it answers is counted.
struct Bills : fake_store::UnfakedOpenBills {
  OrderBill bill;
  // Has no lock, unlike AfterTheAnswer::calls, so it must be touched from the request thread only.
  // GetBillById, which also notes background calls, checks the thread before it counts here.
  std::map<std::string, int> calls;

  // Runs queued first and then work, on the caller's thread and with the caller's context. Nothing
  // is rolled back: what work changed in bill before failing stays changed.
  Result<void> InOneWrite(const Context& ctx, const std::function<Result<void>(const Context&)>& work,
                          const std::function<void()>& queued) override {
    ++calls["InOneWrite"];
    // The callback may be empty, and calling an empty std::function throws.
    if (queued) queued();
    return work(ctx);
  }
  AfterTheAnswer& later;
  explicit Bills(AfterTheAnswer& later) : later(later) {}

  // A call is counted in exactly one of two maps: calls when it comes from the request thread,
  // later.calls otherwise. The bill goes out as a copy, so a caller's edits do not reach the
  // stored one.
  Result<OrderBill> GetBillById(const Context&, const std::string& uuid) override {
    later.Note("GetBillById");
    if (std::this_thread::get_id() == later.request) ++calls["GetBillById"];
    if (uuid != bill.UUId) return platform::Fail(InternalErrors::ErrNotFound);
    return bill;
  }
  // No open table is stored for any id, even when a test gives the bill a TableId.
  Result<DataStructures::OpenTable> GetStoredOpenTableById(const Context&, const ObjectId&) override {
    ++calls["GetStoredOpenTableById"];
    return platform::Fail(InternalErrors::ErrNotFound);
  }
  // Success with an empty optional means that no line matches, which is not an error. It sends
  // each add down the path of a new line, even when the same product was added before.
  Result<std::optional<DataStructures::OrderProducts>> CheckItemsOnBillByIdAndPrice(
      const Context&, const std::string&, const ObjectId&, std::int64_t, std::int64_t, const std::string&) override {
    ++calls["CheckItemsOnBillByIdAndPrice"];
    return std::optional<DataStructures::OrderProducts>();
  }
  // Appends the line before it calls finish, so finish sees the bill with the new line in it and
  // edits the stored bill in place. The returned copy is taken last and includes those edits.
  Result<OrderBill> AddItemToBill(const Context&, const std::string&, const DataStructures::OrderProducts& line,
                                  const DB::BillFinish& finish) override {
    ++calls["AddItemToBill"];
    bill.Products.push_back(line);
    if (finish) finish(bill);
    return bill;
  }
};

// Wires a real Tabs to the fakes. The order of the members matters: C++ builds them from top to
// bottom and destroys them in reverse, and each core piece takes references to members declared
// above it. Moving a piece above something it uses would hand it an object not yet built.
class TabsAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the time fixed, the timestamp of a new line can be compared exactly.
    clock_.SetClockForTesting([] { return At("2024-06-15T12:00:00Z"); });
    bills_.bill.UUId = "b1";
    bills_.bill.Products = platform::List<DataStructures::OrderProducts>::Empty();
  }
  // The journal and push tasks an edit starts hold references to the fakes.
  void TearDown() override { EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(10))); }

  // The context carries the employee and nothing else. A test that wants the request's register in
  // it must add that itself, as the journal test does.
  Context as(const ObjectId& employee) const {
    return Context::Background().WithValue(usercontext::UserIdCtxKey, employee);
  }

  // Declared first because the fakes below keep references to it and may write to it from
  // background tasks.
  AfterTheAnswer later_;
  CatalogueSets sets_{later_};
  Register register_{later_};
  Products products_{later_};
  Bills bills_{later_};
  UnfakedIssuedBills issued_;
  NoPackaging payments_;
  Journals journals_{later_};
  // The pieces below get plain references out of these three pointers, so the pointers must
  // outlive them.
  std::shared_ptr<Seams::CloudLink> cloud_ = Seams::AbsentCloudLink();
  std::shared_ptr<Seams::PrintDispatcher> printer_ = Seams::AbsentPrintDispatcher();
  std::shared_ptr<Seams::Localization> texts_ = Seams::AbsentLocalization();
  MutexLock::SharedStatus status_;
  Clock clock_;
  SyncLock syncLock_;
  CatalogueSet catalogueSet_{sets_};
  Staff staff_{catalogueSet_, register_};
  Permissions permissions_{staff_, bills_, clock_};
  RegisterSettings registerSettings_{catalogueSet_, sets_, register_, products_, *cloud_, *printer_, status_, clock_};
  Counters counters_{register_, products_, clock_};
  BillPricing billPricing_{bills_};
  OneWrite oneWrite_{bills_, syncLock_};
  Journal journal_{clock_, sets_, register_, products_, bills_, journals_, *cloud_};
  TabPushes tabPushes_{sets_, register_, status_, *cloud_};
  ArchivedBills archivedBills_{permissions_, bills_, issued_, status_, *cloud_};
  // Designated initializers must follow the order in which TabsUses declares its fields. One
  // object may fill several roles: cloud_ serves both catalogueRefresh and frontEndNotices.
  Tabs tabs_{TabsUses{
      .schema = sets_,
      .configuration = register_,
      .catalogue = products_,
      .openBills = bills_,
      .issuedBills = issued_,
      .paymentRecords = payments_,
      .catalogueRefresh = *cloud_,
      .frontEndNotices = *cloud_,
      .printer = *printer_,
      .localization = *texts_,
      .status = status_,
      .clock = clock_,
      .syncLock = syncLock_,
      .catalogueSet = catalogueSet_,
      .staff = staff_,
      .permissions = permissions_,
      .registerSettings = registerSettings_,
      .counters = counters_,
      .billPricing = billPricing_,
      .oneWrite = oneWrite_,
      .journal = journal_,
      .tabPushes = tabPushes_,
      .archivedBills = archivedBills_,
  }};
};

TEST_F(TabsAlone, AnItemTakesANewPricedLineAndTheBillIsReadOnce) {
  auto added = tabs_.AddItemToBill(as(kWaiter), "b1", kCoffee, {});
  ASSERT_TRUE(added) << added.error().Message();
  // Stops the test here if no line came back, because front() on an empty list is undefined.
  ASSERT_EQ(added->Bill.Products.size(), 1u);
  const auto& line = added->Bill.Products.front();
  // The returned uuid is that of the new line, so a caller can find the line in the bill.
  EXPECT_EQ(added->ItemUuid, line.ProductUUId);
  EXPECT_FALSE(line.ProductUUId.empty());
  EXPECT_EQ(line.Product.Name, "Kava");
  // The call passes empty options, so 100 is the quantity a line gets when none is given.
  EXPECT_EQ(line.Quantity, 100);
  EXPECT_EQ(line.Price, 1'500'000);
  EXPECT_EQ(line.AddedByEmployee, kWaiter);
  EXPECT_EQ(line.Timestamp, At("2024-06-15T12:00:00Z"));
  // Compares the whole map, so a second GetBillById, a missing step or an additional counted
  // operation fails the test. The open table is looked up once even though this bill has no
  // TableId.
  EXPECT_EQ(bills_.calls, (std::map<std::string, int>{{"AddItemToBill", 1},
                                                       {"CheckItemsOnBillByIdAndPrice", 1},
                                                       {"GetBillById", 1},
                                                       {"GetStoredOpenTableById", 1},
                                                       {"InOneWrite", 1}}));
}

// The add's journal event is built from what the request had in hand: the bill it changed, the product,
// the catalogue set and the acting employee it read, and the register the request came with. The writer
// reads the store only for the table's name, once per catalogue version.
TEST_F(TabsAlone, TheJournalOfAnAddReadsNothingOfTheBillOrTheRequestAfterTheAnswer) {
  bills_.bill.TableId = kTable;
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = kRegister;
  cashRegister.CashRegisterId = "BL1";
  // Pairs the register with the catalogue's current version. With the register in the context, the
  // journal has no need of GetCashRegister, and the counts below would show such a call.
  const Context request = usercontext::WithRequestRegister(
      as(kWaiter), {products_.GetCatalogueVersion(),
                    std::make_shared<const DataStructures::CashRegisterWithBusinessUnit>(cashRegister)});
  // One add and the exact background calls it may cause.
  struct Round {
    const char* name;
    std::map<std::string, int> after;
  } rounds[] = {
      {"the first add, before the table's name is known", {{"CreateCashRegisterJournalEvents", 1}, {"GetTableData", 1}}},
      {"the next add", {{"CreateCashRegisterJournalEvents", 1}}},
  };
  // The rounds share one fixture and depend on their order: the first reads the table's name, and
  // the second must do without GetTableData because the name is already known. Swapped, both would
  // fail.
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.name);
    later_.calls.clear();
    journals_.events.clear();
    auto added = tabs_.AddItemToBill(request, "b1", kCoffee, {});
    ASSERT_TRUE(added) << added.error().Message();
    // The event is written after the answer, so calls and events are complete, and free to read
    // without their locks, only once the background tasks are done.
    ASSERT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(10)));
    // A background read of the bill, the product, the employee or the catalogue set would add a
    // key to the map and fail here.
    EXPECT_EQ(later_.calls, round.after);
    ASSERT_EQ(journals_.events.size(), 1u);
    const auto& event = journals_.events.front();
    EXPECT_EQ(event.Action, "product_added");
    EXPECT_EQ(event.OpenTabUUID, "b1");
    EXPECT_EQ(event.TableId, kTable);
    EXPECT_EQ(event.TableName, "T1");
    EXPECT_EQ(event.EmployeeId, kWaiter);
    EXPECT_EQ(event.EmployeeName, "Vesna");
    EXPECT_EQ(event.CashRegisterId, kRegister);
    EXPECT_EQ(event.CashRegisterName, "BL1");
    // std::get throws if the event carries another kind of data, which gtest reports as a failure.
    EXPECT_EQ(std::get<CommonLib::DataStructures::JournalProductData>(event.Data),
              (CommonLib::DataStructures::JournalProductData{added->ItemUuid, kCoffee, "Kava"}));
  }
}

// The three cases run over the same bill, so the checks after the loop cover them together: a
// write by one of them would still be visible there.
TEST_F(TabsAlone, RefusalsAndMissingRecordsChangeNothing) {
  const struct {
    const char* why;
    ObjectId acting;
    std::string bill;
    ObjectId product;
    // For kStranger the Register fake answers ErrNotFound, yet the caller must see a refusal of
    // permission. In the other two cases ErrNotFound itself is expected.
    platform::Error want;
  } cases[] = {
      {"an employee the catalogue set does not know", kStranger, "b1", kCoffee,
       InternalErrors::ErrNoPermissionEditOrderedItems},
      {"a bill that is gone", kWaiter, "b2", kCoffee, InternalErrors::ErrNotFound},
      {"a product the catalogue lacks", kWaiter, "b1", kUnknown, InternalErrors::ErrNotFound},
  };
  for (const auto& c : cases) {
    auto added = tabs_.AddItemToBill(as(c.acting), c.bill, c.product, {});
    ASSERT_FALSE(added) << c.why;
    EXPECT_TRUE(added.error().Is(c.want)) << c.why << ": " << added.error().Message();
  }
  // Looks only at the write, because the cases may stop after different reads. count() does not
  // insert a key as operator[] would.
  EXPECT_EQ(bills_.calls.count("AddItemToBill"), 0u);
  EXPECT_TRUE(bills_.bill.Products.empty());
}

// The add reports success but returns an empty uuid and an empty bill, which is how a caller can
// tell that nothing was added.
TEST_F(TabsAlone, ABillFromAnExternalSourceIsLeftAlone) {
  bills_.bill.SourceType = "external_api";
  auto added = tabs_.AddItemToBill(as(kWaiter), "b1", kCoffee, {});
  ASSERT_TRUE(added) << added.error().Message();
  EXPECT_TRUE(added->ItemUuid.empty());
  EXPECT_TRUE(added->Bill.UUId.empty());
  EXPECT_EQ(bills_.calls.count("AddItemToBill"), 0u);
  // The bill is passed over before its open table is even looked up.
  EXPECT_EQ(bills_.calls.count("GetStoredOpenTableById"), 0u);
}

}  // namespace
}  // namespace Logic::tabs_alone_test
