/*
 * Checks what the journal stores when an issued bill is paid or its payment is changed. Each test
 * stores a bill, runs the writer as a background task, waits for it and compares the events read
 * back from the store. The cash register has to be stored beforehand, because without it the
 * writer journals nothing, which the last test relies on. The register and the bill carry
 * different unit codes, so the expected payloads show which of the two each field is taken from.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "libs/platform/context/background.h"
#include "onpremise-api/Logic/root_fixture.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using namespace std::chrono_literals;
using DataStructures::IssuedBill;
using DataStructures::PaymentTypeOnBill;

class IssuedPaymentJournalTest : public RootTest {
 protected:
  // Background tasks are drained before the base class tears down, so that no writer still runs
  // while the fixture's store and context go away.
  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    RootTest::TearDown();
  }

  // An ASSERT in a helper leaves only the helper, so a failed store marks the test as failed but
  // does not stop it.
  void StoreRegister() {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("0000000000000000000000a1");
    cashRegister.CashRegisterId = "BL1";
    cashRegister.BusinessUnit.Id = kUnit;
    cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  }

  // Amounts are in millionths: 6000000 is 6.00. The tip is a field of its own and is not added to
  // the total here.
  static PaymentTypeOnBill Line(const char* id, const char* name, std::int64_t total, std::int64_t tip = 0) {
    PaymentTypeOnBill line;
    line.PaymentTypeID = Id(id);
    line.Name = name;
    line.TotalPrice = total;
    line.TipAmount = tip;
    return line;
  }

  // Bill 17 issued by register `issuedBy` from the open bill "open-1" on a table, stored.
  IssuedBill StoreIssued(const std::string& issuedBy, platform::List<PaymentTypeOnBill> lines) {
    IssuedBill bill;
    bill.UUId = "issued-1";
    bill.OriginalUUId = "open-1";
    bill.BillIdentifier = 17;
    // Deliberately not the "PP1" of the stored register: an event that says "PP9" took the unit
    // from the bill.
    bill.BillBusinessUnitId = "PP9";
    bill.BillCashRegisterId = issuedBy;
    bill.Table.emplace();
    bill.Table->TableId = kTable;
    bill.PaymentTypes = std::move(lines);
    bill.Timestamp = now_;
    EXPECT_TRUE(db_->CreateIssuedBill(ctx_, bill));
    return bill;
  }

  // Runs the writer as its triggers do, and answers the events stored.
  platform::List<rec::JournalEvent> Write(std::string_view action, const IssuedBill& bill,
                                          const platform::List<PaymentTypeOnBill>& before) {
    // The task runs later on its own, so the action is copied from its view into a string, and the
    // bill and the earlier lines are captured by value too.
    piece<Journal>().startJournalWriter(
        ctx_, [&, action = std::string(action), bill, before](const platform::Context& ctx, const platform::Time& at) {
          issuing().createJournalIssuedBillPaymentChanged(ctx, bill.OriginalUUId, at, action, bill, before);
        });
    // Without this wait the read below could come before the writer has stored its event.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    auto read = db_->GetJournalEvents(ctx_);
    // A failed read ends as an empty list, which the test expecting no events would take for
    // success, so the failure is reported here.
    EXPECT_TRUE(read);
    return read ? read->Events : platform::List<rec::JournalEvent>();
  }

  const platform::ObjectId kUnit = Id("0000000000000000000000b1");
  const platform::ObjectId kTable = Id("0000000000000000000000b2");
  const platform::ObjectId kCash = Id("00000000000000000000fa01");
  const platform::ObjectId kCard = Id("00000000000000000000fa02");
};

TEST_F(IssuedPaymentJournalTest, APaidBillJournalsItsNumberAndEachPaymentWithoutTheTip) {
  StoreRegister();
  // The cash line carries a tip of 1.00; the journal names only the amount.
  const auto bill = StoreIssued("BL1", {Line("00000000000000000000fa01", "Gotovina", 6000000, 1000000),
                                        Line("00000000000000000000fa02", "Kartica", 4000000)});
  // The earlier lines are left empty: a first payment has none to compare with, and the expected
  // payload lists only the bill's own lines.
  auto events = Write(rec::Journal::OrderPaid, bill, {});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Action, "order_paid");
  EXPECT_EQ(events[0].OpenTabUUID, "open-1");
  EXPECT_EQ(events[0].TableId, kTable);
  EXPECT_EQ(events[0].Timestamp, now_);
  // The unit "PP9" and register "BL1" are the bill's own, and the number is the text "17". The
  // cash line ends in 0 although its stored tip is 1000000.
  EXPECT_EQ(std::get<rec::JournalOrderPaidData>(events[0].Data),
            (rec::JournalOrderPaidData{"issued-1", "PP9", "BL1", "17",
                                       {{kCash, "Gotovina", 6000000, 0}, {kCard, "Kartica", 4000000, 0}}}));
}

TEST_F(IssuedPaymentJournalTest, AChangedPaymentNamesThisRegistersUnitAndTheIssuingRegister) {
  StoreRegister();
  // Issued by another register; the lines after the change are the stored ones.
  const auto bill = StoreIssued("BL2", {Line("00000000000000000000fa02", "Kartica", 10000000, 500000)});
  // The last argument holds the lines before the change. The bill itself already carries the new
  // ones, so the event goes from cash to card.
  auto events = Write(rec::Journal::IssuedBillPaymentUpdated, bill,
                      {Line("00000000000000000000fa01", "Gotovina", 10000000, 500000)});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Action, "issued_bill_payment_updated");
  EXPECT_EQ(events[0].OpenTabUUID, "open-1");
  // The unit is the id of the stored register's unit, not the bill's "PP9", whereas "BL2" comes
  // from the bill. The number is the integer 17 here, and both tips of 500000 are dropped to 0.
  EXPECT_EQ(std::get<rec::JournalIssuedBillPaymentUpdatedData>(events[0].Data),
            (rec::JournalIssuedBillPaymentUpdatedData{"issued-1", 17, kUnit, "BL2",
                                                      {{kCash, "Gotovina", 10000000, 0}},
                                                      {{kCard, "Kartica", 10000000, 0}}}));
}

// StoreRegister is left out on purpose. The bill names "BL1", yet that alone is not enough for
// either action to be journalled.
TEST_F(IssuedPaymentJournalTest, WithoutTheRegisterNothingIsJournalledForEitherAction) {
  const auto bill = StoreIssued("BL1", {Line("00000000000000000000fa01", "Gotovina", 6000000)});
  for (std::string_view action : {rec::Journal::OrderPaid, rec::Journal::IssuedBillPaymentUpdated}) {
    SCOPED_TRACE(action);
    EXPECT_TRUE(Write(action, bill, {}).empty());
  }
  // The store tells of the missing register itself; the journal adds nothing of its own.
  EXPECT_EQ(reports_.CountContaining("journal event"), 0u);
}

}  // namespace
}  // namespace Logic
