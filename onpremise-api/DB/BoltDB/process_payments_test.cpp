/*
 * Exercises the process payments of the store through its public calls, and checks the outcome on
 * three levels: the returned value, the raw bucket contents and the number of errors reported. Raw
 * reads tell an absent bucket (nullopt) from an empty one (Contents{}), which is how the tests see
 * whether a call left a bucket behind. Raw writes plant what the payment calls would not store,
 * such as broken JSON, or payment types for the join. One helper runs a read beside an open write
 * transaction to show that the read needs no write lock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "libs/platform/ids/uuid.h"
#include "libs/platform/kv/file_mark.h"
#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DataStructures/identifiers.h"
#include "testing/support/values.h"

namespace BoltDB::process_payments_test {
namespace {

using DataStructures::ProcessPayments;
using platform::ObjectId;
using platform::Time;
using test_support::Id;

// In key order cash comes before card, which fixes the order of the amounts the tests expect
// within a bill.
const ObjectId kCash = Id("000000000000000000000001");
const ObjectId kCard = Id("000000000000000000000002");
const ObjectId kRegister = Id("0000000000000000000000aa");

// Without `at` the timestamp is the zero time, stored as 0001-01-01T00:00:00Z, so a test can tell
// whether an update has set it.
ProcessPayments payment(const std::string& bill, ObjectId type, std::int64_t amount, Time at = {}) {
  ProcessPayments p;
  p.BillUuid = bill;
  p.PaymentTypeId = type;
  p.CashRegisterId = kRegister;
  p.Amount = amount;
  p.Timestamp = at;
  return p;
}

class ProcessPaymentsTest : public ConfigurationStoreTest {
 protected:
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    SetUpSet();
  }
  // A failed ASSERT leaves only this helper, not the calling test, though the test is still marked
  // as failed.
  void Create(const ProcessPayments& p) { ASSERT_TRUE(db_->CreateProcessPayment(ctx_, p)); }
  // Runs `read` on this thread while another thread holds the store's write transaction: true when the
  // read ended before that write let go. A read that took a write transaction would wait for it (the
  // holder gives up after a while, so that such a read fails the test rather than hanging it).
  bool EndsWhileAWriteHoldsTheStore(const std::function<void()>& read) {
    std::mutex mu;
    std::condition_variable changed;
    // Shared by both threads and guarded by `mu`, except that `endedWhileHeld` is read after the
    // join.
    bool held = false, readEnded = false, endedWhileHeld = false;
    std::thread writer([&] {
      (void)db_->InOneWrite(ctx_, [&](const platform::Context&) -> platform::Result<void> {
        std::unique_lock lock(mu);
        held = true;
        changed.notify_all();
        // Waiting releases `mu`, so the reading thread can set `readEnded` while this transaction
        // stays open. The result is the predicate's value at the end: true once the read is over,
        // false if ten seconds pass first.
        endedWhileHeld = changed.wait_for(lock, std::chrono::seconds(10), [&] { return readEnded; });
        return {};
      });
    });
    {
      std::unique_lock lock(mu);
      // The read may start only once the write transaction is open, or it could finish before
      // there was anything to wait for. The predicate covers a notification sent before this wait
      // began.
      changed.wait(lock, [&] { return held; });
    }
    // Runs without `mu` held, so a slow read does not block the writer's timeout.
    read();
    {
      std::lock_guard lock(mu);
      readEnded = true;
    }
    changed.notify_all();
    // Joined before returning, as the writer uses this function's locals by reference and sets the
    // result.
    writer.join();
    return endedWhileHeld;
  }
  // Amounts in payment type order. A failed read is recorded as a test failure and gives an empty
  // list, so the caller's comparison still runs.
  std::vector<std::int64_t> Amounts(const std::string& bill) {
    std::vector<std::int64_t> out;
    auto payments = db_->GetProcessPaymentsByUuid(ctx_, bill);
    EXPECT_TRUE(payments);
    if (payments) {
      for (const auto& p : *payments) out.push_back(p.Amount);
    }
    return out;
  }
};

TEST_F(ProcessPaymentsTest, StoredInThePlainFormOnePerPaymentType) {
  Create(payment("bill", kCard, 5));
  Create(payment("bill", kCash, 1));
  Create(payment("bill", kCash, 2));
  // Card was stored first, yet cash is listed first, and the second cash payment has replaced the
  // first: 2, not 1 or 3.
  EXPECT_EQ(Amounts("bill"), (std::vector<std::int64_t>{2, 5}));
  auto stored = *ReadRaw({kProcessPayments, "bill"});
  // Compares the exact text, so field order, the nulls for absent custom and integration data and
  // the zero time are all part of what is kept.
  EXPECT_EQ(stored.at(kCash.Hex()),
            R"({"bill_uuid":"bill","payment_type_id":"000000000000000000000001",)"
            R"("cash_register_id":"0000000000000000000000aa","amount":2,"custom_data":null,"hidden":false,)"
            R"("payment_uuid":"","already_processed":false,"timestamp":"0001-01-01T00:00:00Z","integration_data":null})");
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(ProcessPaymentsTest, ReadModifyWrites) {
  Create(payment("bill", kCash, 10'000'000));
  auto added = db_->AddToAmountProcessPayment(ctx_, kCash, "bill", 2'500'000, std::nullopt);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->Amount, 12'500'000);
  // The record was created with the zero time, so a set timestamp can only come from the add.
  EXPECT_FALSE(added->Timestamp.IsZero());

  ASSERT_TRUE(db_->UpdateProcessPaymentCustomData(ctx_, kCash, "bill", {{"a", "1"}, {"b", "2"}}));
  // Adding 0 with nullopt leaves the amount and the custom data alone, which makes it a way to see
  // the stored map.
  EXPECT_EQ(db_->AddToAmountProcessPayment(ctx_, kCash, "bill", 0, std::nullopt)->CustomData.size(), 2u);
  auto merged = db_->UpdateProcessPaymentCustomData(ctx_, kCash, "bill", {{"b", "3"}});
  EXPECT_EQ(merged->CustomData, (platform::Map<std::string>{{"a", "1"}, {"b", "3"}}));
  // The same call with a map replaces it: "a" and "b" are gone and only "c" is left.
  auto replaced = db_->AddToAmountProcessPayment(ctx_, kCash, "bill", 0, platform::Map<std::string>{{"c", "4"}});
  EXPECT_EQ(replaced->CustomData, (platform::Map<std::string>{{"c", "4"}}));

  EXPECT_EQ(db_->UpdateProcessPaymentAmount(ctx_, kCash, "bill", 7)->Amount, 7);
  auto processed = db_->UpdateProcessPaymentProcessedStatus(ctx_, kCash, "bill", "pay-1");
  EXPECT_TRUE(processed->AlreadyProcessed);
  EXPECT_EQ(processed->PaymentUuid, "pay-1");

  auto pos = db_->UpdateProcessPaymentPosData(ctx_, kCash, "bill", "pay-2", DataStructures::PosPaymentData{});
  EXPECT_EQ(pos->GetIntegrationType(), "pos");
  EXPECT_NE(pos->GetPosData(), nullptr);
  // Without pos data the earlier "pos" entry is cleared while the new payment uuid is still
  // stored.
  auto cleared = db_->UpdateProcessPaymentPosData(ctx_, kCash, "bill", "pay-3", std::nullopt);
  EXPECT_FALSE(cleared->IntegrationData);
  EXPECT_EQ(cleared->PaymentUuid, "pay-3");
  DataStructures::PaymentIntegrationData wallet{"kastrel_cashless", DataStructures::KastrelCashlessTransactionData{}};
  EXPECT_EQ(db_->UpdateProcessPaymentIntegrationData(ctx_, kCash, "bill", wallet)->GetIntegrationType(),
            "kastrel_cashless");
  EXPECT_EQ(*db_->GetProcessPaymentByPaymentTypeId(ctx_, "bill", kCash),
            *db_->UpdateProcessPaymentIntegrationData(ctx_, kCash, "bill", wallet));
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(ProcessPaymentsTest, MissingRecordsAreNotFoundUnreportedAndLeaveNoBucket) {
  // All seven calls run while the list is built, before the first check, so the report count after
  // the loop covers every one of them. The names only label failures.
  for (const auto& [name, result] : std::vector<std::pair<std::string, platform::Result<ProcessPayments>>>{
           {"add", db_->AddToAmountProcessPayment(ctx_, kCash, "none", 1, std::nullopt)},
           {"amount", db_->UpdateProcessPaymentAmount(ctx_, kCash, "none", 1)},
           {"processed", db_->UpdateProcessPaymentProcessedStatus(ctx_, kCash, "none", "p")},
           {"custom", db_->UpdateProcessPaymentCustomData(ctx_, kCash, "none", {{"a", "b"}})},
           {"pos", db_->UpdateProcessPaymentPosData(ctx_, kCash, "none", "p", std::nullopt)},
           {"integration", db_->UpdateProcessPaymentIntegrationData(ctx_, kCash, "none", std::nullopt)},
           {"get", db_->GetProcessPaymentByPaymentTypeId(ctx_, "none", kCash)},
       }) {
    ASSERT_FALSE(result) << name;
    EXPECT_TRUE(IsNotFound(result.error())) << name;
  }
  EXPECT_EQ(reports_.Count(), 0u);
  // nullopt and not Contents{}: the bucket was never kept, not merely left empty.
  EXPECT_EQ(ReadRaw({kProcessPayments, "none"}), std::nullopt);
}

TEST_F(ProcessPaymentsTest, Deletes) {
  // Deleting from an unknown bill succeeds and leaves an empty bucket, which the next call then
  // has to remove.
  ASSERT_TRUE(db_->DeleteProcessPayment(ctx_, kCash, "empty"));
  EXPECT_EQ(ReadRaw({kProcessPayments, "empty"}), Contents{});
  ASSERT_TRUE(db_->DeleteAllProcessPayments(ctx_, "empty"));
  EXPECT_EQ(ReadRaw({kProcessPayments, "empty"}), std::nullopt);
  // The bucket is already gone, so this delete fails, and unlike the not-found answers of the
  // updates it is reported.
  EXPECT_FALSE(db_->DeleteAllProcessPayments(ctx_, "empty"));
  EXPECT_EQ(reports_.Count(), 1u);

  const Time t = Time::Date(2024, 3, 1, 12, 0, 0, 0, platform::Zone::UTC());
  // Around the cutoff `t`: the record stamped exactly `t` survives, the one a nanosecond earlier
  // does not. Both records of b2 are older, so that bill ends up empty.
  Create(payment("b1", kCash, 1, t));
  Create(payment("b1", kCard, 2, t.Add(-std::chrono::nanoseconds(1))));
  Create(payment("b2", kCash, 3, t.Add(-std::chrono::hours(1))));
  Create(payment("b2", kCard, 4, t.Add(-std::chrono::hours(2))));
  ASSERT_TRUE(db_->DeleteAllProcessPaymentsBeforeDate(ctx_, t));
  EXPECT_EQ(Amounts("b1"), std::vector<std::int64_t>{1});
  EXPECT_EQ(Amounts("b2"), std::vector<std::int64_t>{});
  // The sweep removes records only; b2's bucket remains, without contents.
  EXPECT_EQ(ReadRaw({kProcessPayments, "b2"}), Contents{});
}

TEST_F(ProcessPaymentsTest, ListingsByCashRegisterSkipUnreadableRecords) {
  // Stored with b2 first, but listed by bill name, hence 2 before 1 in the expected amounts.
  Create(payment("b2", kCash, 1));
  Create(payment("b1", kCard, 2));
  ProcessPayments other = payment("b1", kCash, 3);
  other.CashRegisterId = ObjectId::New();
  Create(other);
  // Cut-off JSON can only get in by a raw write, as the create calls store what the encoder
  // produces.
  PutRaw({kProcessPayments, "b1"}, "broken", "{");
  std::vector<std::int64_t> amounts;
  auto listed = db_->GetProcessPaymentsByCashRegisterId(ctx_, kRegister);
  ASSERT_TRUE(listed);
  for (const auto& p : *listed) amounts.push_back(p.Amount);
  EXPECT_EQ(amounts, (std::vector<std::int64_t>{2, 1}));
  EXPECT_TRUE(db_->GetProcessPaymentsByCashRegisterId(ctx_, ObjectId::New())->empty());
  // The same broken record that the cash register listing skips fails the listing of its own bill.
  EXPECT_FALSE(db_->GetProcessPaymentsByUuid(ctx_, "b1"));
}

TEST_F(ProcessPaymentsTest, FrontendJoinsPaymentTypes) {
  DataStructures::PaymentType cash;
  cash.Id = kCash;
  cash.Name = "Cash";
  auto encoded = platform::json::Encode(cash);
  PutRaw({kSet, "payment_types"}, kCash.Hex(), *encoded);
  // Stored with a real time, so the zero timestamp in the joined answer shows that the join
  // cleared it.
  Create(payment("bill", kCash, 5, Time::Now()));
  auto joined = db_->GetProcessPaymentsFrontend(ctx_, kSet, "bill");
  ASSERT_TRUE(joined);
  ASSERT_EQ(joined->size(), 1u);
  EXPECT_EQ((*joined)[0].PaymentType.Name, "Cash");
  EXPECT_EQ((*joined)[0].ProcessPayments.Amount, 5);
  EXPECT_TRUE((*joined)[0].ProcessPayments.Timestamp.IsZero());

  // One record without its type fails the whole answer, and the call leaves no bucket behind.
  Create(payment("other", kCash, 1));
  // Only cash has a stored payment type, so the card record is the one that cannot be joined, and
  // the cash record does not save the answer.
  Create(payment("other", kCard, 1));
  auto failed = db_->GetProcessPaymentsFrontend(ctx_, kSet, "other");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(IsNotFound(failed.error()));
  // This read reports a not-found as well, in contrast with the lookup of a single payment.
  EXPECT_EQ(reports_.Count(), 1u);
  auto fresh = db_->GetProcessPaymentsFrontend(ctx_, kSet, "fresh");
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->empty());
  EXPECT_EQ(ReadRaw({kProcessPayments, "fresh"}), std::nullopt);
  // This set has no payment_types, so the answer is an error and not the empty list an unknown
  // bill gets in kSet.
  EXPECT_TRUE(IsNotFound(db_->GetProcessPaymentsFrontend(ctx_, "database_B", "x").error()));
}

// Any client may ask for the payments of made-up bills: the reads commit nothing and grow nothing, and
// each runs beside a write that holds the store, as only a read transaction can.
TEST_F(ProcessPaymentsTest, ReadsOfBillsWithoutPaymentsLeaveTheFileAsItWas) {
  DataStructures::PaymentType cash;
  cash.Id = kCash;
  // The joined read answers ErrNotFound without payment_types, so the type has to exist for it to
  // reach the missing bill.
  PutRaw({kSet, "payment_types"}, kCash.Hex(), *platform::json::Encode(cash));
  // Makes sure process_payments exists, and gives the cash register listing a record to walk past.
  Create(payment("paid", kCash, 5));
  struct Case {
    const char* name;
    std::function<bool(const std::string& bill)> read;  // true when it answered "no payments"
  };
  const Case cases[] = {
      {"GetProcessPaymentsFrontend",
       [&](const std::string& bill) {
         auto r = db_->GetProcessPaymentsFrontend(ctx_, kSet, bill);
         return r && r->empty();
       }},
      {"GetProcessPaymentsByUuid",
       [&](const std::string& bill) {
         auto r = db_->GetProcessPaymentsByUuid(ctx_, bill);
         return r && r->empty();
       }},
      {"GetProcessPaymentByPaymentTypeId",
       [&](const std::string& bill) {
         auto r = db_->GetProcessPaymentByPaymentTypeId(ctx_, bill, kCash);
         return !r && IsNotFound(r.error());
       }},
      {"GetProcessPaymentsByCashRegisterId",
       [&](const std::string&) {
         // Takes no bill, so a fresh register id stands for the made-up one; the stored payment
         // belongs to kRegister and is not listed.
         auto r = db_->GetProcessPaymentsByCashRegisterId(ctx_, ObjectId::New());
         return r && r->empty();
       }},
  };
  for (const auto& c : cases) {
    auto before = platform::kv::ReadFileMark(path_);
    ASSERT_TRUE(before) << before.error().Message();
    int answered = 0;
    // A new uuid each round, so a read that made buckets would add 2000 of them and could not hide
    // behind one made earlier.
    for (int i = 0; i < 2000; ++i) answered += c.read(*platform::NewUUID()) ? 1 : 0;
    EXPECT_EQ(answered, 2000) << c.name;
    auto after = platform::kv::ReadFileMark(path_);
    ASSERT_TRUE(after) << after.error().Message();
    // An unchanged transaction id shows that nothing was committed, even if the file did not need
    // to grow; the size is checked apart.
    EXPECT_EQ(after->TxnId, before->TxnId) << c.name;
    EXPECT_EQ(after->Size, before->Size) << c.name;
    EXPECT_TRUE(EndsWhileAWriteHoldsTheStore([&] { (void)c.read("beside-a-write"); })) << c.name;
  }
  EXPECT_EQ(ReadRaw({kProcessPayments, "beside-a-write"}), std::nullopt);
  EXPECT_EQ(Amounts("paid"), std::vector<std::int64_t>{5});
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(ProcessPaymentsTest, BatchIsAllOrNothing) {
  ASSERT_TRUE(db_->CreateProcessPayments(ctx_, {payment("a", kCash, 1), payment("b", kCash, 2)}));
  EXPECT_EQ(Amounts("b"), std::vector<std::int64_t>{2});
  // The second payment has no bill uuid, and the check before the transaction refuses the batch,
  // so the valid payment of "c" is not stored either.
  EXPECT_FALSE(db_->CreateProcessPayments(ctx_, {payment("c", kCash, 1), payment("", kCash, 2)}));
  EXPECT_EQ(ReadRaw({kProcessPayments, "c"}), std::nullopt);
}

// A bill's payments are filed under its uuid: one the store can hold as a name (up to
// DataStructures::kLongestIdentifier bytes) is taken, any other is the caller's fault, said as such,
// unreported, with nothing written.
TEST_F(ProcessPaymentsTest, ABillUuidThatCanNameNoBucketIsRefusedForWhatItIs) {
  // The two uuids sit on either side of the limit: this one must be taken, the next, one byte
  // longer, refused.
  const std::string longest(DataStructures::kLongestIdentifier, 'b');
  const std::string pastTheLongest(DataStructures::kLongestIdentifier + 1, 'b');
  struct Case {
    const char* name;
    std::function<platform::Result<void>()> write;
    platform::Error want;  // empty: taken
  };
  const std::vector<Case> cases = {
      {"a payment of no bill", [&] { return db_->CreateProcessPayment(ctx_, payment("", kCash, 1)); },
       InternalErrors::ErrBillUuidRequired},
      {"a payment of a uuid past the longest key",
       [&] { return db_->CreateProcessPayment(ctx_, payment(pastTheLongest, kCash, 1)); },
       InternalErrors::ErrBillUuidTooLong},
      {"a batch with one such uuid",
       [&] { return db_->CreateProcessPayments(ctx_, {payment("fine", kCash, 1), payment(pastTheLongest, kCash, 2)}); },
       InternalErrors::ErrBillUuidTooLong},
      {"a delete of no bill", [&] { return db_->DeleteProcessPayment(ctx_, kCash, ""); },
       InternalErrors::ErrBillUuidRequired},
      {"a delete of all of a uuid past the longest key",
       [&] { return db_->DeleteAllProcessPayments(ctx_, pastTheLongest); }, InternalErrors::ErrBillUuidTooLong},
      {"a payment of the longest key", [&] { return db_->CreateProcessPayment(ctx_, payment(longest, kCash, 7)); },
       platform::Error()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto written = c.write();
    // An empty `want` marks the case that must succeed; for the others the error has to be the
    // named one, not just some failure.
    if (c.want.Empty()) {
      EXPECT_TRUE(written) << written.error().Message();
    } else {
      ASSERT_FALSE(written);
      EXPECT_TRUE(written.error().Is(c.want)) << written.error().Message();
    }
  }
  EXPECT_EQ(reports_.Count(), 0u);
  // "fine" came first in the refused batch, so its absence shows that the later uuid was checked
  // before anything was written.
  EXPECT_EQ(ReadRaw({kProcessPayments, "fine"}), std::nullopt);
  // The uuid at the limit not only passes the check but works as a bucket name: its payment can be
  // read back.
  EXPECT_EQ(Amounts(longest), std::vector<std::int64_t>{7});
}

}  // namespace
}  // namespace BoltDB::process_payments_test
