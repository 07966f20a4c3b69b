#include "onpremise-api/Logic/tabs/bill_edit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/platform/context/background.h"
#include "onpremise-api/Logic/root_fixture.h"

namespace Logic::bill_edit_test {
namespace {

using DataStructures::OrderBill;
using platform::Context;
using platform::Result;

const platform::ObjectId kWaiter = Id("65e1a00000000000000000e1");
const platform::ObjectId kTable = Id("65e1a00000000000000000a1");

class BillEditTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("65e1a00000000000000000c1");
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::Employee waiter;
    waiter.Id = kWaiter;
    waiter.Name = "Ana";
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {waiter}, kSet));
    OrderBill bill;
    bill.UUId = "b";
    bill.TableId = kTable;
    DataStructures::OrderProducts line;
    line.ProductUUId = "l";
    line.Quantity = 200;
    line.OriginalPrice = line.Price = 1'000'000;
    line.TotalPrice = 1'000'000;  // stale: pricing makes it 2'000'000
    bill.Products = {line};
    ASSERT_TRUE(db_->CreateBill(ctx_, bill));
  }

  // The pieces of the root's core the sequence calls.
  edits::Steps steps() {
    return {piece<Permissions>(), piece<BillPricing>(), piece<Logic::Journal>(), piece<TabPushes>(), piece<OneWrite>(),
            piece<CatalogueSet>(), piece<Staff>()};
  }

  void Journal(const Context& task, const platform::Time& at, const OrderBill& bill) {
    piece<Logic::Journal>().createJournalEventWithOrderBillPassedIn(
        task, "b", at, CommonLib::DataStructures::Journal::OrderDeleted, CommonLib::DataStructures::JournalEmptyData{},
        bill);
  }

  // runEdit with a change that notes the line in the store and starts a journal task of its own (as the
  // removal of a line does), then answers `outcome`; and a writer that journals the edit.
  Result<OrderBill> NoteThen(Result<void> outcome) {
    auto change = [&](const Context& ctx, const OrderBill& before) -> Result<OrderBill> {
      auto noted = db_->AddNoteToBillItem(ctx, "b", "l", "brez ledu");
      if (!noted) return noted;
      piece<Logic::Journal>().startJournalWriter(ctx, [this, before](const Context& task, const platform::Time& at) {
        Journal(task, at, before);
      });
      if (!outcome) return platform::Fail(outcome.error());
      return noted;
    };
    auto writer = [this](const Context& task, const platform::Time& at, const OrderBill&, const OrderBill& after) {
      Journal(task, at, after);
    };
    return edits::runEdit(steps(), *db_, As(kWaiter), {}, "b", "l", change, writer);
  }

  std::size_t JournalEvents() {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(10)));
    auto read = db_->GetJournalEvents(ctx_);
    EXPECT_TRUE(read) << read.error().Message();
    return read ? read->Events.size() : 0;
  }
};

// The change, its pricing and the stored bill are one write; the journal task starts once it is stored.
TEST_F(BillEditTest, AnEditStoresItsPricedBillAndThenJournalsIt) {
  auto edited = NoteThen({});
  ASSERT_TRUE(edited) << edited.error().Message();
  EXPECT_EQ(edited->Products[0].Notes, "brez ledu");
  EXPECT_EQ(edited->Products[0].TotalPrice, 2'000'000) << "priced";
  auto stored = db_->GetBillById(ctx_, "b");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Products[0].Notes, "brez ledu");
  EXPECT_EQ(stored->Products[0].TotalPrice, 2'000'000) << "the priced bill is the one stored";
  EXPECT_EQ(stored->TotalPrice, edited->TotalPrice);
  EXPECT_EQ(JournalEvents(), 2u) << "the change's own and the writer's";
}

// A change that fails after its store change leaves the bill as it was, and nobody hears of it: not even
// the journal task the change itself started.
TEST_F(BillEditTest, AnEditThatFailsAfterItsStoreChangeLeavesTheBillAsItWas) {
  const platform::Error refused = platform::Error::New("refused");
  auto edited = NoteThen(platform::Fail(refused));
  ASSERT_FALSE(edited);
  EXPECT_TRUE(edited.error().Is(refused));
  auto stored = db_->GetBillById(ctx_, "b");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Products[0].Notes, "");
  EXPECT_EQ(stored->Products[0].TotalPrice, 1'000'000) << "not priced either";
  EXPECT_TRUE(stored->LastEditTimestamp.IsZero()) << "not even stamped";
  EXPECT_EQ(JournalEvents(), 0u);
}

// Under a handed-over lock an edit gives the lock up once its write is queued: the next edit takes it while
// the first is still inside its write and is applied after it, and a holder that reads outside a write
// waits until the pending writes are done. A failed edit does not keep the next holder waiting.
TEST_F(BillEditTest, HandedOverEditsAreAppliedInLockOrderBeforeTheNextFullHolder) {
  std::atomic<bool> firstInside{false};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto edit = [&](const std::string& bill, const std::string& note,
                  const std::function<void(const OrderBill&)>& inChange) {
    Result<OrderBill> edited = platform::Fail(platform::Error::New("not run"));
    piece<OneWrite>().RunHandingOverSyncLock(bill, [&] {
      auto change = [&](const Context& ctx, const OrderBill& before) -> Result<OrderBill> {
        inChange(before);
        return db_->AddNoteToBillItem(ctx, bill, "l", note);
      };
      edited = edits::runEdit(steps(), *db_, As(kWaiter), {}, bill, "l", change, {});
    });
    return edited;
  };
  std::thread first([&] {
    auto edited = edit("b", "prvi", [&](const OrderBill&) {
      firstInside = true;
      released.wait();
    });
    EXPECT_TRUE(edited) << edited.error().Message();
  });
  while (!firstInside) std::this_thread::yield();
  std::string seenBySecond;
  std::thread second([&] {
    auto edited = edit("b", "drugi", [&](const OrderBill& before) { seenBySecond = before.Products[0].Notes; });
    EXPECT_TRUE(edited) << edited.error().Message();
  });
  std::atomic<bool> fullHolderIn{false};
  std::string seenByFullHolder = "not read";
  std::thread fullHolder([&] {
    piece<SyncLock>().Lock();
    fullHolderIn = true;
    if (auto stored = db_->GetBillById(ctx_, "b")) seenByFullHolder = stored->Products[0].Notes;
    piece<SyncLock>().Unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fullHolderIn) << "the first edit's write is still pending";
  release.set_value();
  first.join();
  second.join();
  fullHolder.join();
  EXPECT_EQ(seenBySecond, "prvi") << "the second edit is applied after the first";
  // Before or after the second edit, depending on who took the lock first; never around the first.
  EXPECT_TRUE(seenByFullHolder == "prvi" || seenByFullHolder == "drugi") << seenByFullHolder;
  EXPECT_EQ(db_->GetBillById(ctx_, "b")->Products[0].Notes, "drugi");

  EXPECT_FALSE(edit("missing", "x", [](const OrderBill&) {}));
  piece<SyncLock>().Lock();
  piece<SyncLock>().Unlock();
}

}  // namespace
}  // namespace Logic::bill_edit_test
