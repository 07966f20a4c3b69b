// Split payments of open bills on a real store: merging, permissions, journal amounts, concurrent first
// amounts and the replacement of an issued bill's payments.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "libs/platform/context/background.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic::process_payments_test {
namespace {

using namespace std::chrono_literals;
namespace rec = CommonLib::DataStructures;
using DataStructures::ProcessPayments;

const platform::ObjectId kAna = Id("0000000000000000000000a1");     // no restrictions
const platform::ObjectId kBor = Id("0000000000000000000000a2");     // may not issue bills (122)
const platform::ObjectId kCene = Id("0000000000000000000000a3");    // only cash (110)
const platform::ObjectId kCash = Id("0000000000000000000000f1");
const platform::ObjectId kCard = Id("0000000000000000000000f2");
const platform::ObjectId kRegister = Id("0000000000000000000000c1");

// Gives each test a register, three employees with different permissions, two payment types and
// the open bill "tab-1". The tests call the payments logic and then look straight into the store
// through db_.
class PaymentsOnBillsProcessPaymentsTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.CashRegisterId = "BL1";
    // CreateProcessPayment loads the register before anything else and fails without one.
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::Employee ana, bor, cene;
    ana.Id = kAna;
    ana.Name = "Ana";
    bor.Id = kBor;
    bor.Name = "Bor";
    // Enough to refuse Bor for any type, since this permission is checked before the type.
    bor.EmployeePermissionGroup.Permissions = {DataStructures::PermissionNoIssuing};
    cene.Id = kCene;
    cene.Name = "Cene";
    // The permission and the list below work together: cash passes for Cene and card is refused.
    // Ana has neither, so both types are open to her.
    cene.EmployeePermissionGroup.Permissions = {DataStructures::PermissionOnlyEnabledPaymentTypes};
    cene.EmployeePermissionGroup.EnabledPaymentTypes = {kCash};
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana, bor, cene}, kSet));
    DataStructures::PaymentType cash, card;
    cash.Id = kCash;
    cash.Name = "Gotovina";
    card.Id = kCard;
    card.Name = "Kartica";
    ASSERT_TRUE(db_->CreatePaymentTypes(ctx_, {cash, card}, kSet));
    DataStructures::OrderBill bill;
    bill.UUId = "tab-1";
    bill.Timestamp = now_;
    ASSERT_TRUE(db_->CreateBill(ctx_, bill));
  }

  // Journal entries are written by background tasks that may still run after the call has
  // returned, so this waits for them, for up to 10 seconds, before reading. If the read fails, the
  // test is marked as failed and gets an empty list.
  platform::List<rec::JournalEvent> Journal() {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    auto read = db_->GetJournalEvents(ctx_);
    EXPECT_TRUE(read);
    return read ? read->Events : platform::List<rec::JournalEvent>{};
  }

  // Reads the record straight from the store, so a check does not depend on the list the tested
  // call returned. A missing record marks the test as failed and gives a default record, which
  // lets the remaining checks run.
  ProcessPayments Stored(const platform::ObjectId& type, const std::string& bill = "tab-1") {
    auto read = db_->GetProcessPaymentByPaymentTypeId(ctx_, bill, type);
    EXPECT_TRUE(read) << (read ? "" : read.error().Message());
    return read ? *read : ProcessPayments{};
  }

  // Writes only the bill and its payment lines; a test that needs the matching process payment
  // records stores them itself. The lines matter because UpdatePaymentsOnBill walks them to find
  // old records to remove. A failed ASSERT leaves only this helper, not the calling test.
  void StoreIssuedBill(std::int64_t total, platform::List<DataStructures::PaymentTypeOnBill> lines) {
    DataStructures::IssuedBill issued;
    issued.UUId = "issued-1";
    issued.OriginalUUId = "tab-1";
    issued.TotalPrice = total;
    issued.Timestamp = now_;
    issued.PaymentTypes = std::move(lines);
    ASSERT_TRUE(db_->CreateIssuedBill(ctx_, issued));
  }
};

// Three calls for one type must leave a single record: 10'000'000 + 10'000'000 - 3'000'000 =
// 17'000'000.
TEST_F(PaymentsOnBillsProcessPaymentsTest, AmountsOfOneTypeMergeIntoTheFirstRecordAndEachAdditionIsJournalled) {
  auto first = payments().CreateProcessPayment(As(kAna), "tab-1", kCash, 10'000'000,
                                                 platform::Map<std::string>{{"note", "a"}});
  ASSERT_TRUE(first) << first.error().Message();
  ASSERT_EQ(first->size(), 1u);
  const ProcessPayments created = Stored(kCash);
  // The usual text form of a UUID: 32 hex digits and 4 hyphens.
  EXPECT_EQ(created.PaymentUuid.size(), 36u);
  EXPECT_EQ(created.CashRegisterId, kRegister);
  EXPECT_FALSE(created.AlreadyProcessed);

  // Without custom data the first call's stays; with it, the whole map is replaced. Negative amounts sum.
  ASSERT_TRUE(payments().CreateProcessPayment(As(kAna), "tab-1", kCash, 10'000'000, std::nullopt));
  EXPECT_EQ(Stored(kCash).CustomData, (platform::Map<std::string>{{"note", "a"}}));
  auto third = payments().CreateProcessPayment(As(kAna), "tab-1", kCash, -3'000'000,
                                                 platform::Map<std::string>{{"tip_amount", "1"}});
  ASSERT_TRUE(third);
  ASSERT_EQ(third->size(), 1u);
  const ProcessPayments merged = Stored(kCash);
  EXPECT_EQ(merged.Amount, 17'000'000);
  // An unchanged UUID shows that the first record was added to, not replaced by a new one.
  EXPECT_EQ(merged.PaymentUuid, created.PaymentUuid);
  EXPECT_EQ(merged.CustomData, (platform::Map<std::string>{{"tip_amount", "1"}}));

  auto events = Journal();
  ASSERT_EQ(events.size(), 3u);
  std::vector<std::int64_t> amounts;
  for (const auto& e : events) {
    EXPECT_EQ(e.Action, rec::Journal::OrderProcessPaymentCreated);
    const auto* payment = std::get_if<rec::JournalPaymentType>(&e.Data);
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->PaymentTypeId, kCash);
    EXPECT_EQ(payment->PaymentTypeName, "Gotovina");
    amounts.push_back(payment->Amount);
  }
  // The background writers may finish in any order, so the amounts are sorted before the
  // comparison.
  std::sort(amounts.begin(), amounts.end());
  EXPECT_EQ(amounts, (std::vector<std::int64_t>{-3'000'000, 10'000'000, 10'000'000}));
}

// Four threads compete to store the first amount of a type. One creates the record and the other
// three must merge into it, giving 4 x 1'000'000. Each of the five rounds uses a new bill name, so
// the race always starts without a record. These bills are not stored, and adding a payment
// succeeds all the same.
TEST_F(PaymentsOnBillsProcessPaymentsTest, ConcurrentFirstAmountsEndAsOneRecord) {
  for (int round = 0; round < 5; ++round) {
    const std::string bill = "race-" + std::to_string(round);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&] {
        EXPECT_TRUE(payments().CreateProcessPayment(As(kAna), bill, kCard, 1'000'000, std::nullopt));
      });
    }
    // The threads hold references to this round's variables, so they must end before the round
    // does.
    for (auto& t : threads) t.join();
    auto all = db_->GetProcessPaymentsByUuid(ctx_, bill);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ(all->front().Amount, 4'000'000);
  }
}

TEST_F(PaymentsOnBillsProcessPaymentsTest, RefusalsLeaveTheStoreAlone) {
  struct Case {
    const char* name;
    platform::ObjectId employee;
    platform::ObjectId type;
    platform::Error want;
  };
  // The first case pairs Bor with a type open to others, showing that his refusal does not depend
  // on the type. The last one fails at the employee lookup, before permissions are read.
  const Case cases[] = {
      {"122 even for an enabled type", kBor, kCash, InternalErrors::ErrCantIssueBill},
      {"110 with a type outside the group", kCene, kCard, InternalErrors::ErrDisabledPaymentTypesOnBill},
      {"unknown employee", Id("0000000000000000000000ee"), kCash, InternalErrors::ErrNotFound},
  };
  for (const auto& c : cases) {
    auto added = payments().CreateProcessPayment(As(c.employee), "tab-1", c.type, 1'000'000, std::nullopt);
    ASSERT_FALSE(added) << c.name;
    EXPECT_TRUE(added.error().Is(c.want)) << c.name << ": " << added.error().Message();
  }
  EXPECT_EQ(std::string(InternalErrors::ErrCantIssueBill.Message()),
            "user does not have permissions to issue this bill");
  // The allowed counterparts of the refusals above. They leave one record and one journal entry
  // each, which the counts at the end rely on.
  ASSERT_TRUE(payments().CreateProcessPayment(As(kCene), "tab-1", kCash, 1'000'000, std::nullopt));
  ASSERT_TRUE(payments().CreateProcessPayment(As(kAna), "tab-1", kCard, 2'000'000, std::nullopt));

  // The same checks guard the single delete.
  auto denied = payments().DeleteProcessPayment(As(kBor), kCash, "tab-1");
  ASSERT_FALSE(denied);
  EXPECT_TRUE(denied.error().Is(InternalErrors::ErrCantIssueBill));
  denied = payments().DeleteProcessPayment(As(kCene), kCard, "tab-1");
  ASSERT_FALSE(denied);
  EXPECT_TRUE(denied.error().Is(InternalErrors::ErrDisabledPaymentTypesOnBill));
  // Still the two records of the allowed calls: the three refused additions stored nothing and the
  // two refused deletions removed nothing. The journal count below shows the same for the entries.
  EXPECT_EQ(db_->GetProcessPaymentsByUuid(ctx_, "tab-1")->size(), 2u);
  EXPECT_EQ(Journal().size(), 2u);
}

// The two cash amounts merge to 5'000'000 + 2'000'000 = 7'000'000, and the deletion must take away
// and journal that whole sum while the card record stays.
TEST_F(PaymentsOnBillsProcessPaymentsTest, DeleteRemovesOneTypeAndJournalsItsAmount) {
  ASSERT_TRUE(payments().CreateProcessPayment(As(kAna), "tab-1", kCash, 5'000'000, std::nullopt));
  ASSERT_TRUE(payments().CreateProcessPayment(As(kAna), "tab-1", kCash, 2'000'000, std::nullopt));
  ASSERT_TRUE(payments().CreateProcessPayment(As(kAna), "tab-1", kCard, 1'000'000, std::nullopt));
  // Called only for its wait: the writers of the three additions finish before the deletion starts
  // its own.
  Journal();
  auto left = payments().DeleteProcessPayment(As(kAna), kCash, "tab-1");
  ASSERT_TRUE(left) << left.error().Message();
  ASSERT_EQ(left->size(), 1u);
  EXPECT_EQ(left->front().PaymentType.Id, kCard);

  // The record is already gone, so the read that comes before the deletion reports it as not
  // found.
  auto missing = payments().DeleteProcessPayment(As(kAna), kCash, "tab-1");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(InternalErrors::ErrNotFound));

  auto events = Journal();
  // Three additions and one deletion.
  ASSERT_EQ(events.size(), 4u);  // nothing journalled for the missing one
  int deleted = 0;
  for (const auto& e : events) {
    if (e.Action != rec::Journal::OrderProcessPaymentDeleted) continue;
    ++deleted;
    EXPECT_EQ(e.OpenTabUUID, "tab-1");
    EXPECT_EQ(std::get<rec::JournalPaymentType>(e.Data).Amount, 7'000'000);
  }
  EXPECT_EQ(deleted, 1);
}

TEST_F(PaymentsOnBillsProcessPaymentsTest, DeleteUnprocessedPaymentsKeepsTheProcessedOnes) {
  ASSERT_TRUE(payments().CreateProcessPayment(As(kAna), "tab-1", kCash, 5'000'000, std::nullopt));
  ASSERT_TRUE(payments().CreateProcessPayment(As(kAna), "tab-1", kCard, 1'000'000, std::nullopt));
  // Must come before the list is read, because deleteUnprocessedPayments goes by the flag in the
  // list it receives.
  ASSERT_TRUE(db_->UpdateProcessPaymentProcessedStatus(ctx_, kCard, "tab-1", "charge-1"));
  auto before = db_->GetProcessPaymentsByUuid(ctx_, "tab-1");
  ASSERT_TRUE(before);
  payments().deleteUnprocessedPayments(ctx_, "tab-1", *before);
  auto after = db_->GetProcessPaymentsByUuid(ctx_, "tab-1");
  ASSERT_TRUE(after);
  ASSERT_EQ(after->size(), 1u);
  EXPECT_EQ(after->front().PaymentTypeId, kCard);
}

TEST_F(PaymentsOnBillsProcessPaymentsTest, UpdatePaymentsOnBillReplacesTheIssuedBillsPayments) {
  DataStructures::PaymentTypeOnBill line;
  line.PaymentTypeID = kCash;
  line.TotalPrice = 6'000'000;
  // The bill has a single cash line for its full total, so cash is the one old type the
  // replacement looks at.
  StoreIssuedBill(6'000'000, {line});
  ProcessPayments old;
  old.BillUuid = "issued-1";
  old.PaymentTypeId = kCash;
  old.Amount = 6'000'000;
  ASSERT_TRUE(db_->CreateProcessPayment(ctx_, old));

  ProcessPayments card;
  card.BillUuid = "some-other-bill";  // filed under the path's bill all the same
  card.PaymentTypeId = kCard;
  card.Amount = 4'000'000;
  ProcessPayments cash = card;
  cash.PaymentTypeId = kCash;
  cash.Amount = 1'000'000;

  // 4'000'000 + 1'000'000 = 5'000'000 does not match the total of 6'000'000. The sum is checked
  // before the first write, so the old cash record must still hold its 6'000'000.
  auto wrongSum = payments().UpdatePaymentsOnBill(As(kAna), {card, cash}, "issued-1");
  ASSERT_FALSE(wrongSum);
  EXPECT_EQ(wrongSum.error().Message(), "payments sum not matching bill total");
  EXPECT_EQ(Stored(kCash, "issued-1").Amount, 6'000'000);

  // Card alone would also miss the total, but the permission of each type is checked before the
  // sum, so the permission error is the one returned.
  auto denied = payments().UpdatePaymentsOnBill(As(kCene), {card}, "issued-1");
  ASSERT_FALSE(denied);
  EXPECT_TRUE(denied.error().Is(InternalErrors::ErrDisabledPaymentTypesOnBill));

  // Now 4'000'000 + 2'000'000 matches the total. Cash is in both the old and the new set, so its
  // record is overwritten and not removed.
  cash.Amount = 2'000'000;
  ASSERT_TRUE(payments().UpdatePaymentsOnBill(As(kAna), {card, cash}, "issued-1"));
  EXPECT_EQ(Stored(kCard, "issued-1").Amount, 4'000'000);
  // The list passed in named no register; the call fills in the current one.
  EXPECT_EQ(Stored(kCard, "issued-1").CashRegisterId, kRegister);
  EXPECT_EQ(Stored(kCash, "issued-1").Amount, 2'000'000);
  // An error and an empty list both count as no records here.
  auto elsewhere = db_->GetProcessPaymentsByUuid(ctx_, "some-other-bill");
  EXPECT_TRUE(!elsewhere || elsewhere->empty());

  // Only cash was a line of the bill: an empty list fails unless the total is 0.
  auto empty = payments().UpdatePaymentsOnBill(As(kAna), {}, "issued-1");
  ASSERT_FALSE(empty);
}

// With a total of 0 the empty list passes the sum check. No new type then matches the cash line,
// so its old record is deleted.
TEST_F(PaymentsOnBillsProcessPaymentsTest, EmptyListOnAZeroBillDeletesEveryLinesRecord) {
  DataStructures::PaymentTypeOnBill line;
  line.PaymentTypeID = kCash;
  StoreIssuedBill(0, {line});
  ProcessPayments old;
  old.BillUuid = "issued-1";
  old.PaymentTypeId = kCash;
  ASSERT_TRUE(db_->CreateProcessPayment(ctx_, old));
  ASSERT_TRUE(payments().UpdatePaymentsOnBill(As(kAna), {}, "issued-1"));
  auto left = db_->GetProcessPaymentsByUuid(ctx_, "issued-1");
  EXPECT_TRUE(!left || left->empty());
  // The bill is looked up first, so an unknown one is reported as not found before permissions or
  // sums matter.
  auto missing = payments().UpdatePaymentsOnBill(As(kAna), {}, "no-such-bill");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(InternalErrors::ErrNotFound));
}

TEST_F(PaymentsOnBillsProcessPaymentsTest, ListsAndSettings) {
  auto types = payments().GetPaymentTypes(ctx_);
  ASSERT_TRUE(types);
  EXPECT_EQ(types->size(), 2u);
  // The fixture stores no quick payment configuration, so this covers the default answer given in
  // place of a not-found error.
  auto quick = payments().GetQuickPaymentTypes(ctx_);
  ASSERT_TRUE(quick) << quick.error().Message();
  EXPECT_FALSE(quick->Enabled);
  EXPECT_TRUE(quick->PaymentTypes.empty());
  auto none = payments().GetProcessPayments(ctx_, "tab-1");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  auto status = payments().GetPaymentStatus(ctx_);
  // The starting state set by the Payments constructor: status -1 and the hex text of a zero id.
  EXPECT_EQ(status.Status, -1);
  EXPECT_EQ(status.Type, "000000000000000000000000");
}

}  // namespace
}  // namespace Logic::process_payments_test
