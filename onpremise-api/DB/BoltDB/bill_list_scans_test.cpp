/*
 * Checks the bill lists and tip sums against one fixed day of bills. SetUp issues eleven bills,
 * each shaped to fall inside or just outside some list, and both tests then query the same store.
 * Expected rows are written as flat strings holding the bill identifier, whose last number is the
 * bill's place in the Issue call. Adding or moving a bill there therefore shifts the numbers
 * expected in the first test and may change the sums in the second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/report_scans_fixture.h"

namespace BoltDB::bill_list_scans_test {
namespace {

using namespace report_testing;
using DataStructures::IssuedBill;
using Rows = std::vector<std::string>;

class BillListsTest : public ReportScansTest {
 protected:
  // Bills of every kind the lists choose from, Ana's on bl1 unless named otherwise, numbered in order.
  void SetUp() override {
    ReportScansTest::SetUp();
    auto note = [](IssuedBill b, std::string title, std::string description) {
      b.BillNote = DataStructures::BillNote{std::move(title), std::move(description)};
      return b;
    };
    // The payments are optional, since most lists do not look at them; bills without payments add
    // nothing to the tip sums.
    auto plain = [&](std::string uuid, int hour, std::initializer_list<DataStructures::PaymentTypeOnBill> payments = {}) {
      return bill(std::move(uuid), at(5, hour), {line("Kava", 2'000'000)}, payments);
    };
    // This bill carries everything at once: a note, an invoice note, a discount and a negative
    // tip. It must show up among the reversals and discounts, stay out of both note lists and the
    // tip list, and still count in the tip sums.
    auto reversal = plain("reversal", 9, {payment(kCash, "Gotovina", -12'500'000, true, 0, -1'000'000)});
    reversal.TotalPrice = -12'500'000;
    reversal.ReversalBill = true;
    reversal.DiscountValue = 300'000;
    reversal.InvoiceNote = "storno";
    reversal = note(reversal, "T", "D");
    auto invoiced = plain("invoiced", 13);
    invoiced.InvoiceNote = "Račun za podjetje";
    auto discounted = plain("discounted", 14);
    discounted.DiscountValue = 500'000;
    // A discount of -100'000 is on the wrong side of the list's greater-than-zero test, so bill 8
    // must give no row.
    auto noDiscount = plain("negative discount", 15);
    noDiscount.DiscountValue = -100'000;
    // The one bill of another employee on another register, so either filter alone can single it
    // out. It comes last and is number 11 although it is the first on bl2.
    auto bors = note(plain("bor", 18, {payment(kCash, "Gotovina", 2'000'000, true, 0, 700'000)}), "Bor", "");
    bors.Employee = bor_;
    bors.BillCashRegisterId = "bl2";
    Issue({
        reversal,
        note(plain("both", 10), "T", "D"),
        note(plain("title", 11), "T", ""),
        note(plain("description", 12), "", "D"),
        note(plain("empty note", 12), "", ""),
        invoiced,
        discounted,
        noDiscount,
        // Only the first tipped payment gives the row; a negative tip gives none.
        plain("tips", 16,
              {payment(kCash, "Gotovina", 1'000'000, true, 0, 0), payment(kCard, "Kartica", 500'000, true, 0, 2'000'000),
               payment(kCash, "Cash", 500'000, true, 0, 1'000'000)}),
        plain("negative tip", 17, {payment(kCard, "Kartica", 2'000'000, true, 0, -2'000'000)}),
        bors,
    });
  }
};

// Calls the five lists with an empty employee id first, which takes the bills of Ana and Bor
// alike, and then repeats two of them for Bor alone.
TEST_F(BillListsTest, EachListTakesItsBillsInIndexOrder) {
  auto rows = [](const auto& list, auto text) {
    Rows out;
    for (const auto& r : list) out.push_back(text(r));
    return out;
  };
  auto reversals = db_->GetReversalBillsTurnover(ctx_, {}, dayStart_, dayEnd_);
  ASSERT_TRUE(reversals);
  // The stored total is -12'500'000; the list gives its magnitude.
  EXPECT_EQ(rows(*reversals, [](const auto& r) { return r.BillIdentifier + " " + r.Employee + " " + std::to_string(r.TotalPrice); }),
            (Rows{"pp1-bl1-1 Ana 12500000"}));
  EXPECT_EQ((*reversals)[0].Timestamp, at(5, 9));

  auto noteText = [](const DataStructures::IssuedBillsWithNotes& r) { return r.BillIdentifier + " [" + r.Note + "]"; };
  auto notes = db_->GetIssuedBillsWithNotes(ctx_, {}, dayStart_, dayEnd_);
  ASSERT_TRUE(notes);
  // The two bills of 12:00 keep the index order of their keys (the second a millisecond on).
  EXPECT_EQ(rows(*notes, noteText),
            (Rows{"pp1-bl1-2 [T | D]", "pp1-bl1-3 [T]", "pp1-bl1-4 [D]", "pp1-bl1-5 []", "pp1-bl2-11 [Bor]"}));
  EXPECT_EQ((*notes)[0].TotalPrice, 2'000'000);

  auto invoices = db_->GetIssuedBillsWithInvoiceNotes(ctx_, {}, dayStart_, dayEnd_);
  ASSERT_TRUE(invoices);
  EXPECT_EQ(rows(*invoices, noteText), (Rows{"pp1-bl1-6 [Račun za podjetje]"}));

  auto discounts = db_->GetBillsWithDiscounts(ctx_, {}, dayStart_, dayEnd_);
  ASSERT_TRUE(discounts);
  // The reversal, bill 1, is here with its 300'000, while bill 8 with the negative discount is
  // not.
  EXPECT_EQ(rows(*discounts, [](const auto& r) { return r.BillIdentifier + " " + std::to_string(r.DiscountValue); }),
            (Rows{"pp1-bl1-1 300000", "pp1-bl1-7 500000"}));

  auto tips = db_->GetBillsWithTips(ctx_, {}, dayStart_, dayEnd_);
  ASSERT_TRUE(tips);
  // Bill 9 shows its card tip, passing over the zero before it and ignoring the 1'000'000 after
  // it. Bill 10 has a negative tip alone and is absent.
  EXPECT_EQ(rows(*tips, [](const auto& r) { return r.BillIdentifier + " " + r.Employee + " " + std::to_string(r.TipValue); }),
            (Rows{"pp1-bl1-9 Ana 2000000", "pp1-bl2-11 Bor 700000"}));
  EXPECT_EQ((*tips)[0].Timestamp, at(5, 16));

  // The employee filter, and no cash-register filter in the lists.
  auto bors = db_->GetIssuedBillsWithNotes(ctx_, bor_.Id, dayStart_, dayEnd_);
  ASSERT_TRUE(bors);
  EXPECT_EQ(rows(*bors, noteText), (Rows{"pp1-bl2-11 [Bor]"}));
  // Bor's bill has no discount: the answer is an empty list, not an error.
  EXPECT_TRUE(db_->GetBillsWithDiscounts(ctx_, bor_.Id, dayStart_, dayEnd_)->empty());
}

// Runs both groupings over the same filters. Ana's card tips cancel as well, 2'000'000 on bill 9
// against -2'000'000 on bill 10, so her two zero rows also prove that negative tips are summed.
TEST_F(BillListsTest, TipSumsPerEmployeeAndPerCashRegister) {
  auto flat = [](const auto& groups, auto nameOf) {
    Rows out;
    for (const auto& g : groups) {
      for (const auto& t : g.PaymentTypes) out.push_back(nameOf(g) + ": " + t.PaymentType + " " + std::to_string(t.Amount));
    }
    // The store lists groups and tips in key order, which depends on ids; sorting the strings
    // keeps the expected rows independent of them.
    std::sort(out.begin(), out.end());
    return out;
  };
  auto byEmployee = [](const DataStructures::TipPrintouts& g) { return g.EmployeeName; };
  auto byRegister = [](const DataStructures::TipCashRegisterPrintouts& g) { return g.CashRegister; };
  // Ana's cash tips: -1.00 (reversal) + 1.00 = 0, still listed, named after the first payment met.
  const Rows all = {"Ana N.: Gotovina 0", "Ana N.: Kartica 0", "Bor K.: Gotovina 700000"};
  struct Case {
    std::string name;
    platform::ObjectId employee;
    std::string cashRegister;
    Rows employees, registers;
  };
  // The last case joins two filters that each match bills, but no bill matches both, as Ana's are
  // all on bl1. It must give no groups at all.
  const Case cases[] = {
      {"every bill", {}, "", all, {"bl1: Gotovina 0", "bl1: Kartica 0", "bl2: Gotovina 700000"}},
      {"one cash register", {}, "bl2", {"Bor K.: Gotovina 700000"}, {"bl2: Gotovina 700000"}},
      {"one employee", ana_.Id, "", {"Ana N.: Gotovina 0", "Ana N.: Kartica 0"}, {"bl1: Gotovina 0", "bl1: Kartica 0"}},
      {"an employee on another register", ana_.Id, "bl2", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto employees = db_->GetTipAmountTurnover(ctx_, dayStart_, dayEnd_, c.employee, c.cashRegister);
    ASSERT_TRUE(employees);
    EXPECT_EQ(flat(*employees, byEmployee), c.employees);
    auto registers = db_->GetTipAmountByCashRegistersTurnover(ctx_, dayStart_, dayEnd_, c.employee, c.cashRegister);
    ASSERT_TRUE(registers);
    EXPECT_EQ(flat(*registers, byRegister), c.registers);
  }
}

}  // namespace
}  // namespace BoltDB::bill_list_scans_test
