#include "onpremise-api/Logic/tabs/bill_edit.h"

#include <gtest/gtest.h>

#include <chrono>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/platform/context/background.h"
#include "onpremise-api/Logic/controller_fixture.h"

namespace Logic {
namespace {

using DataStructures::OrderBill;
using platform::Context;
using platform::Result;

const platform::ObjectId kWaiter = Id("65e1a00000000000000000e1");
const platform::ObjectId kTable = Id("65e1a00000000000000000a1");

class BillEditTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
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

  void Journal(const Context& task, const platform::Time& at, const OrderBill& bill) {
    core().createJournalEventWithOrderBillPassedIn(task, "b", at, CommonLib::DataStructures::Journal::OrderDeleted,
                                                   CommonLib::DataStructures::JournalEmptyData{}, bill);
  }

  // runEdit with a change that notes the line in the store and starts a journal task of its own (as the
  // removal of a line does), then answers `outcome`; and a writer that journals the edit.
  Result<OrderBill> NoteThen(Result<void> outcome) {
    auto change = [&](const Context& ctx, const OrderBill& before) -> Result<OrderBill> {
      auto noted = db_->AddNoteToBillItem(ctx, "b", "l", "brez ledu");
      if (!noted) return noted;
      core().startJournalWriter(ctx, [this, before](const Context& task, const platform::Time& at) {
        Journal(task, at, before);
      });
      if (!outcome) return platform::Fail(outcome.error());
      return noted;
    };
    auto writer = [this](const Context& task, const platform::Time& at, const OrderBill&, const OrderBill& after) {
      Journal(task, at, after);
    };
    return edits::runEdit(core(), *db_, As(kWaiter), {}, "b", "l", change, writer);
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

}  // namespace
}  // namespace Logic
