// What every report scan shares: the range of the walk, its failures, the entries it skips, and the one
// snapshot it reads while bills are being issued.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "libs/platform/json/codec.h"
#include "onpremise-api/DB/BoltDB/report_scans_fixture.h"

namespace BoltDB::report_scans_test {
namespace {

using namespace report_testing;
using DataStructures::IssuedBill;
using platform::Time;
using test_support::At;

// One scan run over a period: whether it answered, and how many rows it answered.
struct outcome {
  bool Ok = false;
  std::size_t Rows = 0;
};

template <class T>
outcome outcomeOf(const platform::Result<platform::List<T>>& r) {
  return r ? outcome{true, r->size()} : outcome{};
}

struct namedScan {
  std::string Name;
  std::function<outcome(BoltDB&, const platform::Context&, const Time&, const Time&)> Run;
  bool OnlyReversals = false;  // lists reversal bills, which the note lists leave out

  // The rows it answers for `bills` listed bills (listedBill).
  std::size_t RowsFor(std::size_t bills) const { return OnlyReversals ? 0 : bills; }
};

// Every scan, without filters.
std::vector<namedScan> everyScan() {
  using C = const platform::Context&;
  using T = const Time&;
  return {
      {"GetCashRegisterTurnover",
       [](BoltDB& db, C ctx, T s, T e) {
         auto r = db.GetCashRegisterTurnover(ctx, {}, s, e, "");
         return r ? outcome{true, r->Rows.size()} : outcome{};
       }},
      {"GetPaymentTypesTurnover",
       [](BoltDB& db, C ctx, T s, T e) { return outcomeOf(db.GetPaymentTypesTurnover(ctx, {}, s, e, "")); }},
      {"GetPaymentTypesEmployeeTurnover",
       [](BoltDB& db, C ctx, T s, T e) { return outcomeOf(db.GetPaymentTypesEmployeeTurnover(ctx, {}, s, e, "")); }},
      {"GetPaymentTypesTogether",
       [](BoltDB& db, C ctx, T s, T e) { return outcomeOf(db.GetPaymentTypesTogether(ctx, {}, s, e)); }},
      {"GetCategoriesTurnover",
       [](BoltDB& db, C ctx, T s, T e) { return outcomeOf(db.GetCategoriesTurnover(ctx, {}, {}, true, s, e)); }},
      {"GetEndOfDayTurnover",
       [](BoltDB& db, C ctx, T s, T e) {
         auto r = db.GetEndOfDayTurnover(ctx, {}, s, e, "", "Davčno");
         if (!r.Complete()) {
           // Nothing of a failed walk is kept.
           EXPECT_EQ(r.Turnover, DataStructures::EndOfDayTurnover{});
           EXPECT_FALSE(r.HasConsumptionTax);
           return outcome{};
         }
         return outcome{true, r.Turnover.ReceiptReversalCounts.size()};
       }},
      {"GetReversalBillsTurnover",
       [](BoltDB& db, C ctx, T s, T e) { return outcomeOf(db.GetReversalBillsTurnover(ctx, {}, s, e)); }, true},
      {"GetIssuedBillsWithNotes",
       [](BoltDB& db, C ctx, T s, T e) { return outcomeOf(db.GetIssuedBillsWithNotes(ctx, {}, s, e)); }},
      {"GetIssuedBillsWithInvoiceNotes",
       [](BoltDB& db, C ctx, T s, T e) { return outcomeOf(db.GetIssuedBillsWithInvoiceNotes(ctx, {}, s, e)); }},
      {"GetBillsWithDiscounts",
       [](BoltDB& db, C ctx, T s, T e) { return outcomeOf(db.GetBillsWithDiscounts(ctx, {}, s, e)); }},
      {"GetBillsWithTips", [](BoltDB& db, C ctx, T s, T e) { return outcomeOf(db.GetBillsWithTips(ctx, {}, s, e)); }},
      {"GetTipAmountTurnover",
       [](BoltDB& db, C ctx, T s, T e) { return outcomeOf(db.GetTipAmountTurnover(ctx, s, e, {}, "")); }},
      {"GetTipAmountByCashRegistersTurnover",
       [](BoltDB& db, C ctx, T s, T e) { return outcomeOf(db.GetTipAmountByCashRegistersTurnover(ctx, s, e, {}, "")); }},
      {"GetMostSoldProductByEmployee",
       [](BoltDB& db, C ctx, T s, T e) { return outcomeOf(db.GetMostSoldProductByEmployee(ctx, "database_A", s, e)); }},
  };
}

// A bill that every scan but the reversal list lists: with a note, an invoice note, a discount and a tip,
// by an employee, on a cash register, in a category and with a payment type of its own, at a tax rate of
// its own. Its product is in the catalogue.
IssuedBill listedBill(std::string uuid, Time timestamp, std::int64_t number, int employee) {
  // An id of 22 given digits and two of `n`.
  auto id = [](std::string digits, int n) { return digits.append(std::to_string(10 + n)); };
  const std::string category = id("65f00000000000000000f0", employee), type = id("65f00000000000000000d0", employee);
  auto b = bill(std::move(uuid), timestamp, {inCategory(line("Kava", 1'000'000, 100 * number), category, "P")},
                {payment(type, "Gotovina", 1'000'000, true, 0, 100'000)});
  b.BillIdentifier = number;
  b.BillNote = DataStructures::BillNote{"T", ""};
  b.InvoiceNote = "R";
  b.DiscountValue = 1;
  b.Employee.Id = test_support::Id(id("65f00000000000000000e0", employee));
  b.Employee.Name = numbered("E", employee);
  b.BillCashRegisterId = numbered("bl", employee);
  return b;
}

// Keys are texts: bounds take exactly the keys whose text lies between theirs, both included, whatever
// instant a key in another offset stands for.
TEST_F(ReportScansTest, TheWalkTakesTheKeysBetweenTheBoundTexts) {
  const char* keys[] = {
      "2024-03-05T09:59:59.999999999+01:00",  // 1: just below the start
      "2024-03-05T10:00:00+01:00",            // 2: the start itself
      "2024-03-05T10:00:00.5+01:00",          // 3: a fraction after it
      "2024-03-05T09:30:00Z",                 // 4: inside by instant (10:30 +01:00), below by text
      "2024-03-05T11:30:00-05:00",            // 5: outside by instant (17:30 +01:00), inside by text
      "2024-03-05T12:00:00+01:00",            // 6: the end itself
      "2024-03-05T12:00:00.000000001+01:00",  // 7: just above the end
  };
  std::vector<IssuedBill> bills;
  CatalogueProduct();
  for (int i = 0; i < 7; ++i) bills.push_back(listedBill(numbered("b", i + 1), At(keys[i]), i + 1, i + 1));
  Issue(bills);
  struct Case {
    std::string name;
    Time start, end;
    std::vector<std::string> want;  // bill numbers in index order
  };
  const Case cases[] = {
      {"whole bounds", At("2024-03-05T10:00:00+01:00"), At("2024-03-05T12:00:00+01:00"), {"2", "3", "5", "6"}},
      {"a bound with a fraction", At("2024-03-05T10:00:00.5+01:00"), At("2024-03-05T10:00:00.5+01:00"), {"3"}},
      // "…T09:59:59.999999999+01:00" lies below "…T09:59:59Z" as text ('.' before 'Z').
      {"UTC bounds", At("2024-03-05T09:00:00Z"), At("2024-03-05T09:59:59Z"), {"4", "1"}},
      {"an end below the start", At("2024-03-05T12:00:00+01:00"), At("2024-03-05T10:00:00+01:00"), {}},
      {"bounds beyond every key", At("2024-03-05T00:00:00Z"), At("2024-03-05T23:00:00+01:00"),
       {"4", "1", "2", "3", "5", "6", "7"}},
      {"bounds between two keys", At("2024-03-05T11:00:00+01:00"), At("2024-03-05T11:00:01+01:00"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto listed = db_->GetBillsWithDiscounts(ctx_, {}, c.start, c.end);
    ASSERT_TRUE(listed);
    std::vector<std::string> numbers;
    for (const auto& row : *listed) numbers.push_back(row.BillIdentifier.substr(row.BillIdentifier.rfind('-') + 1));
    EXPECT_EQ(numbers, c.want);
    // The visits walk the same keys, one way and the other; the backward one is told their stored size.
    std::vector<std::string> forward, backward;
    std::size_t stored = 0, reserved = 0;
    for (const auto& number : c.want) {
      auto one = db_->GetIssuedBillById(ctx_, "b" + number);
      ASSERT_TRUE(one);
      stored += platform::json::Encode(*one).value().size();
    }
    auto uuidOf = [](std::vector<std::string>& into) {
      return [&into](IssuedBill&& b) { into.push_back(b.UUId.substr(1)); };
    };
    ASSERT_TRUE(db_->VisitIssuedBills(ctx_, {}, c.start, c.end, uuidOf(forward)));
    ASSERT_TRUE(db_->VisitIssuedBillsBackward(
        ctx_, {}, c.start, c.end, [&](std::size_t bytes) { reserved += bytes; }, uuidOf(backward)));
    EXPECT_EQ(forward, c.want);
    EXPECT_EQ(backward, std::vector<std::string>(c.want.rbegin(), c.want.rend()));
    EXPECT_EQ(reserved, stored);
    // Every bill makes one row (or one group) in every scan.
    for (const auto& scan : everyScan()) {
      auto got = scan.Run(*db_, ctx_, c.start, c.end);
      EXPECT_TRUE(got.Ok) << scan.Name;
      EXPECT_EQ(got.Rows, scan.RowsFor(c.want.size())) << scan.Name;
    }
  }
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(ReportScansTest, ABillThatDoesNotDecodeFailsEveryScanWithOneReportAndNoResult) {
  CatalogueProduct();
  Issue({listedBill("a", at(5, 9), 1, 1), listedBill("broken", at(5, 10), 2, 2), listedBill("c", at(5, 11), 3, 3)});
  StoreRaw("broken", R"({"uuid":"broken","total_price":"twelve"})");
  for (const auto& scan : everyScan()) {
    SCOPED_TRACE(scan.Name);
    reports_.Clear();
    EXPECT_FALSE(scan.Run(*db_, ctx_, dayStart_, dayEnd_).Ok);
    ASSERT_EQ(reports_.Count(), 1u);
    EXPECT_NE(reports_.Messages()[0].find("total_price"), std::string::npos) << reports_.Messages()[0];
    // A period without the broken bill is read as ever.
    EXPECT_TRUE(scan.Run(*db_, ctx_, dayStart_, at(5, 9, 30)).Ok);
  }
}

TEST_F(ReportScansTest, AnIndexEntryWithoutItsBillIsSkippedAndReportedOnce) {
  CatalogueProduct();
  Issue({listedBill("a", at(5, 9), 1, 1), listedBill("lost", at(5, 10), 2, 2), listedBill("c", at(5, 11), 3, 3)});
  LoseRecord("lost");
  for (const auto& scan : everyScan()) {
    SCOPED_TRACE(scan.Name);
    reports_.Clear();
    auto got = scan.Run(*db_, ctx_, dayStart_, dayEnd_);
    EXPECT_TRUE(got.Ok);
    EXPECT_EQ(got.Rows, scan.RowsFor(2));
    ASSERT_EQ(reports_.Count(), 1u);
    EXPECT_NE(reports_.Messages()[0].find(scan.Name + ": timestamp_index names issued bill lost"), std::string::npos)
        << reports_.Messages()[0];
  }
}

// Bills issued one by one while scans run: each scan sees the bills of one moment, never part of a bill
// or a later bill beside an earlier state.
TEST_F(ReportScansTest, AScanWhileBillsAreIssuedSeesOneSnapshot) {
  constexpr int kBills = 120;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 1; i <= kBills; ++i) {
      // Each bill adds 1.00 in cash at 22 % and is numbered after the one before.
      auto b = bill(numbered("b", i), at(5, 8).Add(std::chrono::seconds(i)), {line("Kava", 1'000'000)},
                    {payment(kCash, "Gotovina", 1'000'000)});
      b.BillIdentifier = i;
      b.Employee = ana_;
      EXPECT_TRUE(db_->CreateIssuedBill(ctx_, b));
    }
    done = true;
  });
  std::int64_t last = 0;
  int scans = 0;
  while (!done || scans == 0) {
    ++scans;
    auto scan = db_->GetEndOfDayTurnover(ctx_, {}, dayStart_, dayEnd_, "", "Davčno");
    if (!scan.Complete()) {
      ADD_FAILURE() << scan.Failure->Message();
      break;
    }
    const auto& t = scan.Turnover;
    const std::int64_t n = t.ReceiptReversalCounts.empty() ? 0 : t.ReceiptReversalCounts[0].ReceiptCount;
    EXPECT_GE(n, last);
    last = n;
    if (n == 0) continue;
    if (t.PaymentTypes.size() != 1u || t.VatGroupsTurnover.size() != 1u || t.NumberingTurnover.size() != 3u) {
      ADD_FAILURE() << "sections of a bill of one payment type and one rate";
      break;
    }
    EXPECT_EQ(t.PaymentTypes[0].TotalPrice, n * 1'000'000);
    EXPECT_EQ(t.VatGroupsTurnover[0].TotalPrice, n * 1'000'000);
    // The bills 1..n and no other: the snapshot holds a prefix of the issued bills.
    char range[64];
    std::snprintf(range, sizeof range, "%9.9s - %lld", "1", static_cast<long long>(n));
    EXPECT_EQ(t.NumberingTurnover[2], range);
  }
  writer.join();
  auto final = db_->GetCashRegisterTurnover(ctx_, {}, dayStart_, dayEnd_, "");
  ASSERT_TRUE(final);
  ASSERT_EQ(final->Rows.size(), 1u);
  EXPECT_EQ(final->Rows[0].TotalPrice, kBills * 1'000'000);
}

}  // namespace
}  // namespace BoltDB::report_scans_test
