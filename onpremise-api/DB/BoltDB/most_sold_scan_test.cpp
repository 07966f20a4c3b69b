/*
 * Runs the most-sold query against a store filled through the fixture and checks what each
 * employee's rows say and how they are ordered. Bills are built from lines with quantities in
 * hundredths, issued, and then scanned over a period; the first test flattens the answer to text
 * rows so that one comparison covers both order and values. The second test looks at the order of
 * the employees alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/report_scans_fixture.h"

namespace BoltDB::most_sold_scan_test {
namespace {

using namespace report_testing;
using DataStructures::IssuedProduct;
using Rows = std::vector<std::string>;

// kGone is never put in the catalogue, so its look-up finds nothing; kNil is the zero id, for
// which the scan does no look-up at all.
constexpr std::string_view kKava = "65f000000000000000000001", kSok = "65f000000000000000000002",
                           kGone = "65f000000000000000000009", kNil = "000000000000000000000000";

// The quantity is in hundredths of a piece, so the amount passed on is price * quantity / 100: 150
// at 2'500'000 gives 3'750'000. The note marks the line, so that a row shows which line its fields
// came from.
IssuedProduct pieces(std::string name, std::string_view product, std::int64_t quantity, std::int64_t price) {
  auto l = line(std::move(name), price * quantity / 100, 2200, product);
  l.Quantity = quantity;
  l.PricePerItem = price;
  l.Notes = "first";
  return l;
}

class MostSoldTest : public ReportScansTest {
 protected:
  void SetUp() override {
    ReportScansTest::SetUp();
    DataStructures::Product kava, sok;
    kava.Id = test_support::Id(kKava);
    kava.Name = "Kava";
    kava.ProductCode = "K-01";
    sok.Id = test_support::Id(kSok);
    sok.Name = "Sok";  // in the catalogue without a code
    ASSERT_TRUE(db_->CreateProducts(ctx_, {kava, sok}, kSet));
  }

  // A failed query fails the test here and returns no rows, so a comparison with empty rows cannot
  // hide the error.
  Rows Scan(platform::Time start, platform::Time end) {
    auto got = db_->GetMostSoldProductByEmployee(ctx_, kSet, start, end);
    EXPECT_TRUE(got) << got.error().Message();
    Rows out;
    if (!got) return out;
    for (const auto& e : *got) {
      out.push_back(e.EmployeeName + " " + e.Id.Hex());
      for (const auto& p : e.Products) {
        out.push_back("  " + p.Name + " [" + p.ProductCode + "] " + std::to_string(p.Quantity) + " " +
                      std::to_string(p.TotalPrice) + " " + p.Notes);
      }
    }
    return out;
  }
};

TEST_F(MostSoldTest, WholePiecesPerProductAndNameBestFirst) {
  // Differs from the first Kava line in price and note; neither may show in the summed row.
  auto second = pieces("Kava", kKava, 225, 9'000'000);
  second.Notes = "later";
  // -150 hundredths become -1 and not -2, since the division goes toward zero.
  auto reversal = bill("reversal", at(5, 12), {pieces("Sok", kSok, -150, 1'000'000)}, {});
  reversal.ReversalBill = true;
  reversal.Employee = bor_;
  // Half a piece comes to 0 pieces and a price of 0, yet the row stays in the answer.
  auto small = bill("small", at(5, 13), {pieces("Voda", kNil, 50, 1'000'000)}, {});
  small.Employee = cene_;
  Issue({
      // 150 + 225 = 375 hundredths: 3 pieces at the first line's price, the first line's other fields.
      bill("1", at(5, 9), {pieces("Kava", kKava, 150, 2'500'000), pieces("Sok", kSok, 1000, 1'000'000)}, {}),
      bill("2", at(5, 10),
           {second, pieces("Kava velika", kKava, 100, 3'000'000), pieces("Kava", kSok, 100, 2'500'000),
            pieces("Domača", kNil, 200, 1'500'000), pieces("Stara", kGone, 400, 1'000'000)},
           {}),
      reversal,
      small,
  });
  // Cleared after the bills are issued, so that the count below covers the scan alone.
  reports_.Clear();
  EXPECT_EQ(Scan(dayStart_, dayEnd_), (Rows{
                                          "Ana " + ana_.Id.Hex(),
                                          "  Sok [] 10 10000000 first",
                                          "  Stara [/] 4 4000000 first",
                                          "  Kava [K-01] 3 7500000 first",
                                          "  Domača [/] 2 3000000 first",
                                          "  Kava velika [K-01] 1 3000000 first",
                                          "  Kava [] 1 2500000 first",
                                          "Bor " + bor_.Id.Hex(),
                                          "  Sok [] -1 -1000000 first",
                                          "Cene " + cene_.Id.Hex(),
                                          "  Voda [/] 0 0 first",
                                      }));
  // The one missing product is looked up once and reported by its look-up.
  EXPECT_EQ(reports_.Count(), 1u);
  // A period without bills gives no employee rows, not employees with empty lists.
  EXPECT_EQ(Scan(at(6, 0), at(6, 23)), Rows{});
}

// Capitals sort before small letters, and "Ž" starts with a UTF-8 byte above the ASCII range, so
// it comes last. Neither the order of issue nor that of the ids matches the expected one, so only
// a sort by name passes.
TEST_F(MostSoldTest, EmployeesInByteOrderOfTheirNames) {
  auto by = [&](std::string uuid, int hour, std::string name, std::string_view hex) {
    auto b = bill(std::move(uuid), at(5, hour), {pieces("Kava", kKava, 100, 1'000'000)}, {});
    b.Employee = employee(hex, std::move(name), "");
    return b;
  };
  Issue({by("1", 9, "ana", "65f0000000000000000000e5"), by("2", 10, "Žan", "65f0000000000000000000e6"),
         by("3", 11, "Zala", "65f0000000000000000000e7"), by("4", 12, "Ana", "65f0000000000000000000e8")});
  auto got = db_->GetMostSoldProductByEmployee(ctx_, kSet, dayStart_, dayEnd_);
  ASSERT_TRUE(got);
  Rows names;
  for (const auto& e : *got) names.push_back(e.EmployeeName);
  EXPECT_EQ(names, (Rows{"Ana", "Zala", "ana", "Žan"}));
}

}  // namespace
}  // namespace BoltDB::most_sold_scan_test
