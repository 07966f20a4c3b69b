// Payment changes on the real store without a cloud link: the change is stored before the cloud is asked,
// so a link that cannot send leaves the change and its journal event in place and reports the failure.

#include <gtest/gtest.h>

#include <chrono>
#include <variant>

#include "libs/platform/context/background.h"
#include "onpremise-api/Logic/root_fixture.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::IssuedBill;
using DataStructures::PaymentTypeOnBill;

// Runs payment and note changes through the issuing logic against a real store, then reads bills,
// packaging records and journal back to see what was kept. Each test starts from one register, one
// employee and one bill of 5.00 paid in cash, and switches the payment to card or names a bill
// that does not exist. Journal events are written by background tasks, so a test must wait for
// those before it reads the journal.
class IssuedBillChangesTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("0000000000000000000000c1");
    // Any country but 2 keeps the payment change on the path that rewrites the stored bill; with 2
    // a new bill would be issued instead.
    cashRegister.Country = 1;
    cashRegister.CashRegisterId = "BL1";
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana}, kSet));
    bill_.UUId = "issued-1";
    bill_.OriginalUUId = "open-1";
    bill_.BillIdentifier = 7;
    // Ana both owns the bill and makes the calls, so a view limited to her own bills still covers
    // it.
    bill_.Employee = ana;
    bill_.TotalPrice = 5000000;
    bill_.Timestamp = now_;
    bill_.PaymentTypes = {Line(kCash, 5000000)};
    ASSERT_TRUE(db_->CreateIssuedBill(ctx_, bill_));
  }

  // Journal tasks hold the root: they end before it goes.
  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    RootTest::TearDown();
  }

  // Amounts are in millionths: 5000000 is 5.00.
  static PaymentTypeOnBill Line(const platform::ObjectId& id, std::int64_t amount) {
    PaymentTypeOnBill line;
    line.PaymentTypeID = id;
    line.TotalPrice = amount;
    return line;
  }

  IssuedBill bill_;
  const platform::ObjectId kAna = Id("0000000000000000000000e1");
  const platform::ObjectId kCash = Id("0000000000000000000001a1");
  const platform::ObjectId kCard = Id("0000000000000000000001a2");
};

TEST_F(IssuedBillChangesTest, InPlaceChangeStaysWhenTheCloudCannotBeReached) {
  IssuedBill modified;
  modified.UUId = bill_.UUId;
  modified.PaymentTypes = {Line(kCard, 5000000)};
  auto changed = issuing().UpdatePaymentIssuedBills(As(kAna), modified);
  // The failure comes from the steps after the store was written, which is why the checks below
  // still find the new payment.
  EXPECT_FALSE(changed);

  auto stored = db_->GetIssuedBillById(ctx_, bill_.UUId);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->PaymentTypes.size(), 1u);
  EXPECT_EQ(stored->PaymentTypes[0].PaymentTypeID, kCard);
  // An unchanged number shows that the bill was rewritten and no second one was numbered.
  EXPECT_EQ(stored->BillIdentifier, 7);

  ASSERT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  auto journal = db_->GetJournalEvents(ctx_);
  ASSERT_TRUE(journal);
  ASSERT_EQ(journal->Events.size(), 1u);
  EXPECT_EQ(journal->Events[0].Action, rec::Journal::IssuedBillPaymentUpdated);
  // The event is filed under the bill's OriginalUUId, not its own UUId.
  EXPECT_EQ(journal->Events[0].OpenTabUUID, "open-1");
  auto* data = std::get_if<rec::JournalIssuedBillPaymentUpdatedData>(&journal->Events[0].Data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->IssuedBillIdentifier, 7);
  ASSERT_EQ(data->OldValue.size(), 1u);
  // The old payments are copied before the update, so the journal still names cash although the
  // store already holds card.
  EXPECT_EQ(data->OldValue[0].PaymentTypeId, kCash);
}

// Packaging taken back (1.00) was paid out of the old payment: both packaging records of the bill now
// name the new payment, and go to the cloud again.
TEST_F(IssuedBillChangesTest, InPlaceChangeMovesBothPackagingRecordsOntoTheNewPayments) {
  // Packaging taken back is a line with a negative total, here -1.00.
  DataStructures::IssuedProduct returnedLine;
  returnedLine.TotalPrice = -1000000;
  bill_.ReturnablePackagingItems = {returnedLine};
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, bill_));
  for (std::string type : {"issued_returnable_packaging", "returned_returnable_packaging"}) {
    DataStructures::ReturnablePackagingOnBill packaging;
    packaging.UUId = "packaging-" + type;
    packaging.BillUUId = bill_.UUId;
    packaging.Type = type;
    packaging.PaymentType = {Line(kCash, 0)};
    ASSERT_TRUE(db_->AddReturnablePackaging(ctx_, packaging));
    // Marked as sent first, so that the cleared mark checked at the end can only come from the
    // payment change.
    ASSERT_TRUE(db_->UpdateReturnablePackagingSendToCloud(ctx_, packaging.UUId));
  }

  IssuedBill modified;
  modified.UUId = bill_.UUId;
  // The guest's net payment: 5.00 for the goods less 1.00 for the packaging returned.
  modified.PaymentTypes = {Line(kCard, 4000000)};
  (void)issuing().UpdatePaymentIssuedBills(As(kAna), modified);

  auto stored = db_->GetIssuedBillById(ctx_, bill_.UUId);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->PaymentTypes.size(), 1u);
  // The bill keeps its full price: 4.00 paid plus the 1.00 of packaging gives 5.00 on the card
  // line.
  EXPECT_EQ(stored->PaymentTypes[0].TotalPrice, 5000000);
  auto records = db_->GetReturnablePackagingByBillUuid(ctx_, bill_.UUId);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  for (const auto& record : *records) {
    SCOPED_TRACE(record.Type);
    ASSERT_EQ(record.PaymentType.size(), 1u);
    EXPECT_EQ(record.PaymentType[0].PaymentTypeID, kCard);
    // The 1.00 lands on the returned record alone; nothing was charged for packaging, so the
    // issued record names the card with 0.
    EXPECT_EQ(record.PaymentType[0].TotalPrice, record.Type == "returned_returnable_packaging" ? 1000000 : 0);
    EXPECT_FALSE(record.SentToCloud);
  }
}

// Both calls stop at the bill lookup, ahead of any store write or journal task.
TEST_F(IssuedBillChangesTest, AnUnknownBillIsNotFoundAndWritesNothing) {
  IssuedBill modified;
  modified.UUId = "no-such-bill";
  modified.PaymentTypes = {Line(kCard, 5000000)};
  auto changed = issuing().UpdatePaymentIssuedBills(As(kAna), modified);
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().Message(), "not found");
  auto note = issuing().UpdateInvoiceNoteOnIssuedBill(As(kAna), "no-such-bill", "x");
  ASSERT_FALSE(note);
  EXPECT_EQ(note.error().Message(), "not found");
  // Without the wait, an empty journal could merely mean that a task had not finished yet.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  auto journal = db_->GetJournalEvents(ctx_);
  ASSERT_TRUE(journal);
  EXPECT_TRUE(journal->Events.empty());
}

}  // namespace
}  // namespace Logic
