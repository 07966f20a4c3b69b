/*
 * Checks the amounts that bill pricing writes and the way two versions of a bill's line list are
 * merged. In the main pricing table each LineCase is turned by billOf into a bill with one line,
 * priced by CalculateBillPrice and compared with the amounts in the row; separate tests cover
 * whole bills, where lines and packaging lines add up. Amounts are integers in millionths,
 * discounts in hundredths of a percent and line quantities in hundredths of a piece: 1'500'000,
 * 1500 and 150 stand for 1.5, 15 % and 1.5 pieces. The GetJoinedProducts tests give lines edit
 * times in minutes and read the winning side from Notes.
 */
#include "onpremise-api/foundation/BillLogic/bill_logic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace BillLogic {
namespace {

using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using DataStructures::ProductOrderOptionBill;

// The ends of the amount range: a result outside it must clamp to one of these, not wrap. They are
// not symmetric: -kMax is kMin + 1, so a case that expects -kMax expects an exact value, not a
// clamped one.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The rule is price × (10000 - discount) / 10000, with a discount of 0 or less ignored. 333'333 at
// 1500 gives 333'333 × 8500 / 10000 = 283'333.05, cut to 283'333; dividing first would give 33 ×
// 8500 = 280'500.
TEST(ApplyDiscount, MultipliesBeforeDividingAndTruncatesTowardZero) {
  struct Case {
    const char* name;
    std::int64_t price, discount, want;
  };
  // Above 100 % the factor turns negative: a discount of 30000 multiplies by -2, so kMax falls
  // below the range and gives kMin, while kMin rises above it and gives kMax. kMax at 5000 is
  // 4'611'686'018'427'387'903.5 before the cut.
  const Case cases[] = {
      {"no discount", 1'000'000, 0, 1'000'000},
      {"negative discount never raises the price", 1'000'000, -2000, 1'000'000},
      {"whole discount gives zero", 1'234'567, 10000, 0},
      {"discount above 100 % is not clamped", 10'000'000, 12000, -2'000'000},
      {"positive remainder is cut", 333'333, 1500, 283'333},
      {"negative price keeps its sign, truncated toward zero", -1'000'001, 1500, -850'000},
      {"largest price needs 128 bits before the division", kMax, 5000, 4'611'686'018'427'387'903},
      {"smallest price needs 128 bits before the division", kMin, 1500, -7'839'866'231'326'559'436},
      {"result below the range clamps to the minimum", kMax, 30000, kMin},
      {"result above the range clamps to the maximum", kMin, 30000, kMax},
      {"largest discount clamps instead of wrapping", 1'000'000, kMax, kMin},
  };
  // A failed EXPECT does not end the loop, so the remaining rows still run and each failure prints
  // its row's name.
  for (const auto& c : cases) EXPECT_EQ(ApplyDiscount(c.price, c.discount), c.want) << c.name;
}

// One line on a bill, priced alone: the inputs that reach the rule and the amounts it must write.
struct OptionIn {
  std::int64_t originalPrice = 0;
  std::int64_t discount = 0;
  // A whole count per piece of the line, unlike the line's own quantity in hundredths: 3 means
  // three, not 0.03. A negative count takes the option's price off the line.
  std::int64_t quantity = 1;
  // True adds the option's total to the line once instead of scaling it by the line quantity: at 3
  // pieces an option of 2.00 adds 2.00, not 6.00. The unit price of the line includes it either
  // way.
  bool dontMultiply = false;
  bool ignoreOnReceipt = false;
  std::int64_t price = 0;  // as it stood before pricing
  std::int64_t total = 0;
};
// What pricing must write to one option. The total is the discounted price times the option's own
// count, without the line quantity: on a line of two pieces, an option of 1.00 with count 3 has a
// total of 3.00.
struct OptionOut {
  std::int64_t price, total;
};
// The limit on a line's discount. It takes effect after the largest candidate is chosen and only
// when enabled; a max of 0 or less leaves the line without a discount. It does not limit the
// options' discounts.
struct Cap {
  bool enabled;
  std::int64_t max;
};
// One row of the pricing table. The defaults let a row name only the fields it is about, but
// designated initializers must follow this order of declaration. The optional fields keep "absent"
// apart from zero, as with a buyer whose discount is 0 %.
struct LineCase {
  const char* name;
  std::int64_t originalPrice;
  std::int64_t quantity;
  std::int64_t lineDiscount = 0;
  // Lets the line's own discount compete for its options as well. The discounts of the bill and
  // the buyer reach the options without it.
  bool transferable = false;
  std::int64_t billDiscount = 0;
  std::optional<std::int64_t> buyerDiscount = std::nullopt;
  std::optional<Cap> cap = std::nullopt;
  // Added to the line total only, scaled by the line quantity; the unit price stays free of it.
  std::optional<std::int64_t> packagingPerUnit = std::nullopt;
  std::vector<OptionIn> options = {};
  // Needs one entry for each option, in the same order and with ignored options included, because
  // the test compares the two sizes before it indexes.
  std::vector<OptionOut> wantOptions = {};
  // The unit price with options included, each times its own count: 5.00 with three of an option
  // at 1.00 gives 8.00.
  std::int64_t wantPrice = 0;
  std::int64_t wantTotal = 0;
};

// Builds a bill with exactly one line. Cap, packaging and buyer are created only when the row sets
// them, so the other rows price a bill where these parts are missing altogether, not merely zero.
OrderBill billOf(const LineCase& c) {
  OrderProducts line;
  line.ProductUUId = "line";
  line.OriginalPrice = c.originalPrice;
  line.Quantity = c.quantity;
  line.Discount = c.lineDiscount;
  line.DiscountCanBeTransferred = c.transferable;
  if (c.cap) {
    line.AdditionalProductOptions.emplace();
    line.AdditionalProductOptions->MaxDiscountEnabled = c.cap->enabled;
    line.AdditionalProductOptions->MaxDiscount = c.cap->max;
  }
  if (c.packagingPerUnit) {
    line.ReturnablePackaging.emplace();
    line.ReturnablePackaging->PricePerUnit = *c.packagingPerUnit;
  }
  for (const auto& o : c.options) {
    ProductOrderOptionBill option;
    option.OriginalPrice = o.originalPrice;
    option.Discount = o.discount;
    option.Quantity = o.quantity;
    option.DontMultiplyOptionPriceWithQuantity = o.dontMultiply;
    option.IgnoreOnReceipt = o.ignoreOnReceipt;
    // Seeds the amounts that stood before pricing. The row with an ignored option needs them: its
    // 111 and 222 must come back unchanged, while the other options get theirs overwritten.
    option.Price = o.price;
    option.TotalPrice = o.total;
    line.SelectedOptions.push_back(option);
  }
  OrderBill bill;
  bill.Discount = c.billDiscount;
  if (c.buyerDiscount) {
    bill.Buyer.emplace();
    bill.Buyer->PredefinedDiscount = *c.buyerDiscount;
  }
  bill.Products.push_back(line);
  return bill;
}

// The candidates for a line are its own discount, the bill's and the buyer's. The largest one
// above zero applies, and the cap comes after that. Discounts do not add up or chain: 10 % on the
// line and 15 % on the bill turn 10.00 into 8.50, not 7.50 or 7.65.
TEST(CalculateBillPrice, PricesOneLineByTheLargestCandidateWithTruncationTowardZero) {
  constexpr std::int64_t unit = 1'000'000;
  // Some rows traced. Cap 500 under a 20 % bill discount: the line gives 10.00 × 0.95 = 9.50 and
  // the option 1.00 × 0.80 = 0.80, together 10.30. Quantity 0: the unit price is 5.00 + 1.00 +
  // 2.00 = 8.00, but the total keeps only the 1.00 that is not multiplied by quantity. Two options
  // of one millionth at 1.5 pieces: each share of 1.5 is cut to 1, so the total is 2; summing
  // before the cut would give 3.
  const LineCase cases[] = {
      {.name = "no discount", .originalPrice = 2'500'000, .quantity = 100, .wantPrice = 2'500'000,
       .wantTotal = 2'500'000},
      {.name = "one and a half pieces at 1.999999 give 2.999998",
       .originalPrice = 1'999'999, .quantity = 150, .wantPrice = 1'999'999, .wantTotal = 2'999'998},
      {.name = "negative quantity truncates toward zero", .originalPrice = 1'999'999, .quantity = -150,
       .wantPrice = 1'999'999, .wantTotal = -2'999'998},
      {.name = "a negative -12.7 becomes -12", .originalPrice = -127, .quantity = 10, .wantPrice = -127,
       .wantTotal = -12},
      {.name = "-1.000001 at 15 % gives -0.850000", .originalPrice = -1'000'001, .quantity = 100,
       .lineDiscount = 1500, .wantPrice = -850'000, .wantTotal = -850'000},
      {.name = "10 % line and 15 % bill: 15 % applies", .originalPrice = 10 * unit, .quantity = 100,
       .lineDiscount = 1000, .billDiscount = 1500, .wantPrice = 8'500'000, .wantTotal = 8'500'000},
      {.name = "larger line discount beats the bill's", .originalPrice = 10 * unit, .quantity = 100,
       .lineDiscount = 2000, .billDiscount = 1500, .wantPrice = 8 * unit, .wantTotal = 8 * unit},
      {.name = "discount of exactly 100 % gives 0", .originalPrice = 10 * unit, .quantity = 100,
       .lineDiscount = 10000, .wantPrice = 0, .wantTotal = 0},
      {.name = "discount above 100 % is not clamped", .originalPrice = 10 * unit, .quantity = 100,
       .lineDiscount = 12000, .wantPrice = -2 * unit, .wantTotal = -2 * unit},
      {.name = "every candidate 0 or less keeps the original price", .originalPrice = 10 * unit,
       .quantity = 100, .lineDiscount = -500, .billDiscount = -1000, .buyerDiscount = -200,
       .wantPrice = 10 * unit, .wantTotal = 10 * unit},
      {.name = "buyer with 0 % and a negative line discount keep the original price",
       .originalPrice = 10 * unit, .quantity = 100, .lineDiscount = -300, .buyerDiscount = 0,
       .wantPrice = 10 * unit, .wantTotal = 10 * unit},
      {.name = "buyer's predefined discount applies", .originalPrice = 10 * unit, .quantity = 100,
       .buyerDiscount = 2000, .wantPrice = 8 * unit, .wantTotal = 8 * unit},
      {.name = "buyer's discount competes with the bill's", .originalPrice = 10 * unit, .quantity = 100,
       .billDiscount = 1000, .buyerDiscount = 2500, .wantPrice = 7'500'000, .wantTotal = 7'500'000},
      {.name = "negative buyer discount does not hide a positive line discount", .originalPrice = 10 * unit,
       .quantity = 100, .lineDiscount = 1000, .buyerDiscount = -500, .wantPrice = 9 * unit,
       .wantTotal = 9 * unit},
      {.name = "cap 5 % under a 20 % bill discount: line 5 %, options 20 %", .originalPrice = 10 * unit,
       .quantity = 100, .billDiscount = 2000, .cap = Cap{true, 500}, .options = {{.originalPrice = unit}},
       .wantOptions = {{800'000, 800'000}}, .wantPrice = 10'300'000, .wantTotal = 10'300'000},
      {.name = "cap 0 removes the line's discount, not the options'", .originalPrice = 10 * unit,
       .quantity = 100, .billDiscount = 2000, .cap = Cap{true, 0}, .options = {{.originalPrice = unit}},
       .wantOptions = {{800'000, 800'000}}, .wantPrice = 10'800'000, .wantTotal = 10'800'000},
      {.name = "negative cap removes the line's discount", .originalPrice = 10 * unit, .quantity = 100,
       .lineDiscount = 3000, .cap = Cap{true, -100}, .wantPrice = 10 * unit, .wantTotal = 10 * unit},
      {.name = "cap above the discount leaves it", .originalPrice = 10 * unit, .quantity = 100,
       .billDiscount = 2000, .cap = Cap{true, 5000}, .wantPrice = 8 * unit, .wantTotal = 8 * unit},
      {.name = "disabled cap does nothing", .originalPrice = 10 * unit, .quantity = 100, .billDiscount = 2000,
       .cap = Cap{false, 500}, .wantPrice = 8 * unit, .wantTotal = 8 * unit},
      {.name = "line discount stays off options unless transferable", .originalPrice = 10 * unit,
       .quantity = 100, .lineDiscount = 3000, .options = {{.originalPrice = unit}},
       .wantOptions = {{unit, unit}}, .wantPrice = 8 * unit, .wantTotal = 8 * unit},
      {.name = "transferable line discount reaches options", .originalPrice = 10 * unit, .quantity = 100,
       .lineDiscount = 3000, .transferable = true, .options = {{.originalPrice = unit}},
       .wantOptions = {{700'000, 700'000}}, .wantPrice = 7'700'000, .wantTotal = 7'700'000},
      {.name = "option's own larger discount beats the transferred one", .originalPrice = 0, .quantity = 100,
       .lineDiscount = 3000, .transferable = true, .options = {{.originalPrice = unit, .discount = 5000}},
       .wantOptions = {{500'000, 500'000}}, .wantPrice = 500'000, .wantTotal = 500'000},
      {.name = "buyer's discount reaches options without transfer", .originalPrice = 0, .quantity = 100,
       .buyerDiscount = 1000, .options = {{.originalPrice = unit}}, .wantOptions = {{900'000, 900'000}},
       .wantPrice = 900'000, .wantTotal = 900'000},
      {.name = "bill's discount reaches options without transfer", .originalPrice = 0, .quantity = 100,
       .billDiscount = 2500, .options = {{.originalPrice = unit}}, .wantOptions = {{750'000, 750'000}},
       .wantPrice = 750'000, .wantTotal = 750'000},
      {.name = "discounted option price truncates", .originalPrice = 0, .quantity = 100,
       .options = {{.originalPrice = 333'333, .discount = 1500}}, .wantOptions = {{283'333, 283'333}},
       .wantPrice = 283'333, .wantTotal = 283'333},
      {.name = "option quantity is a whole count per piece", .originalPrice = 5 * unit, .quantity = 200,
       .options = {{.originalPrice = unit, .quantity = 3}}, .wantOptions = {{unit, 3 * unit}},
       .wantPrice = 8 * unit, .wantTotal = 16 * unit},
      {.name = "removed default option (-1) lowers the line", .originalPrice = 5 * unit, .quantity = 100,
       .options = {{.originalPrice = 500'000, .quantity = -1}}, .wantOptions = {{500'000, -500'000}},
       .wantPrice = 4'500'000, .wantTotal = 4'500'000},
      {.name = "quantity 0 keeps only options not multiplied by quantity", .originalPrice = 5 * unit,
       .quantity = 0, .packagingPerUnit = 100'000,
       .options = {{.originalPrice = unit, .dontMultiply = true}, {.originalPrice = 2 * unit}},
       .wantOptions = {{unit, unit}, {2 * unit, 2 * unit}}, .wantPrice = 8 * unit, .wantTotal = unit},
      {.name = "option not multiplied by quantity adds once but counts per piece", .originalPrice = unit,
       .quantity = 300, .options = {{.originalPrice = 2 * unit, .dontMultiply = true}},
       .wantOptions = {{2 * unit, 2 * unit}}, .wantPrice = 3 * unit, .wantTotal = 5 * unit},
      {.name = "option shares truncate one by one before summing", .originalPrice = 0, .quantity = 150,
       .options = {{.originalPrice = 1}, {.originalPrice = 1}}, .wantOptions = {{1, 1}, {1, 1}},
       .wantPrice = 2, .wantTotal = 2},
      {.name = "ignored option keeps its amounts and counts nowhere", .originalPrice = unit, .quantity = 100,
       .billDiscount = 5000,
       .options = {{.originalPrice = 4 * unit, .ignoreOnReceipt = true, .price = 111, .total = 222}},
       .wantOptions = {{111, 222}}, .wantPrice = 500'000, .wantTotal = 500'000},
      {.name = "packaging scales with the line quantity and truncates", .originalPrice = unit, .quantity = 150,
       .packagingPerUnit = 333'333, .wantPrice = unit, .wantTotal = 1'999'999},
      {.name = "product beyond int64 before the division", .originalPrice = 100'000'000'000'000'000,
       .quantity = 1000, .wantPrice = 100'000'000'000'000'000, .wantTotal = 1'000'000'000'000'000'000},
      {.name = "discount on the largest price", .originalPrice = kMax, .quantity = 100, .lineDiscount = 5000,
       .wantPrice = 4'611'686'018'427'387'903, .wantTotal = 4'611'686'018'427'387'903},
      {.name = "line total above the range clamps to the maximum", .originalPrice = kMax, .quantity = 200,
       .wantPrice = kMax, .wantTotal = kMax},
      {.name = "line total below the range clamps to the minimum", .originalPrice = kMin, .quantity = 200,
       .wantPrice = kMin, .wantTotal = kMin},
      {.name = "discount above 200 % on a huge price clamps", .originalPrice = kMax, .quantity = 100,
       .lineDiscount = 30000, .wantPrice = kMin, .wantTotal = kMin},
      {.name = "largest discount with a huge quantity passes 128 bits and still clamp with their sign",
       .originalPrice = kMax, .quantity = 1'000'000'000'000'000'000, .lineDiscount = kMax, .wantPrice = kMin,
       .wantTotal = kMin},
      {.name = "option total above the range clamps", .originalPrice = 0, .quantity = 100,
       .options = {{.originalPrice = kMax, .quantity = 2}}, .wantOptions = {{kMax, kMax}}, .wantPrice = kMax,
       .wantTotal = kMax},
      {.name = "unit price beyond int64 stays exact until written", .originalPrice = kMax, .quantity = 0,
       .lineDiscount = 30000, .options = {{.originalPrice = kMax}}, .wantOptions = {{kMax, kMax}},
       .wantPrice = -kMax, .wantTotal = 0},
  };
  for (const auto& c : cases) {
    // Puts the row's name into each failure message, since all rows share the checks below.
    SCOPED_TRACE(c.name);
    const OrderBill priced = CalculateBillPrice(billOf(c));
    // Fatal because the next line indexes the list. It ends the whole test, so the rows after a
    // failing one do not run.
    ASSERT_EQ(priced.Products.size(), 1u);
    const OrderProducts& line = priced.Products[0];
    ASSERT_EQ(line.SelectedOptions.size(), c.wantOptions.size());
    for (std::size_t i = 0; i < c.wantOptions.size(); ++i) {
      EXPECT_EQ(line.SelectedOptions[i].Price, c.wantOptions[i].price) << "option " << i;
      EXPECT_EQ(line.SelectedOptions[i].TotalPrice, c.wantOptions[i].total) << "option " << i;
    }
    // The unit price is clamped only when it is written. In the last row a discount of 30000 makes
    // the line -2 × kMax and the option adds kMax, so -kMax is exact; clamping the line to kMin
    // before adding would give -1.
    EXPECT_EQ(line.Price, c.wantPrice);
    // With packaging of 0.333333 a piece and a quantity of 150, the line gives 1'500'000 and the
    // packaging 499'999.5, cut to 499'999, so the total is 1'999'999.
    EXPECT_EQ(line.TotalPrice, c.wantTotal);
    // The bill has one line and no packaging lines, so its total must equal the line's, clamped
    // totals included.
    EXPECT_EQ(priced.TotalPrice, c.wantTotal);
  }
}

// A line without options, packaging or a discount of its own: unless the bill or its buyer brings
// a discount, its total is originalPrice × quantity / 100.
OrderProducts pricedLine(std::string uuid, std::int64_t originalPrice, std::int64_t quantity) {
  OrderProducts line;
  line.ProductUUId = std::move(uuid);
  line.OriginalPrice = originalPrice;
  line.Quantity = quantity;
  return line;
}

// An entry for the bill's separate packaging list. Its total comes from Price, not OriginalPrice,
// and takes no discount: 333'333 × 150 / 100 = 499'999.5, cut to 499'999.
OrderProducts packagingLine(std::int64_t price, std::int64_t quantity) {
  OrderProducts line;
  line.ProductUUId = "packaging";
  line.Price = price;
  line.Quantity = quantity;
  line.OriginalPrice = 7;  // never read for packaging lines
  return line;
}

// A total left from before must be overwritten with 0 even when there is no line to add, and a
// null product list must stay null instead of becoming an empty one.
TEST(CalculateBillPrice, EmptyBillTotalsZero) {
  OrderBill bill;
  bill.TotalPrice = 123;
  bill.Discount = 2000;
  const OrderBill priced = CalculateBillPrice(bill);
  EXPECT_EQ(priced.TotalPrice, 0);
  EXPECT_EQ(priced.Discount, 2000);
  EXPECT_TRUE(priced.Products.IsNull());
}

// The whole bill: lines, their packaging and the packaging lines add up; only the written fields change;
// the bill's discount acts through the lines and stays stored as it was; pricing again changes nothing.
TEST(CalculateBillPrice, BillTotalSumsLinesAndPackagingLinesAndWritesNothingElse) {
  OrderBill bill;
  bill.UUId = "bill";
  // The bill's 10 % beats the buyer's 5 %, so the soup and its bread are both priced at 90 %:
  // 4'500'000 becomes 4'050'000 and 500'000 becomes 450'000.
  bill.Discount = 1000;
  bill.Buyer.emplace();
  bill.Buyer->PredefinedDiscount = 500;

  OrderProducts soup = pricedLine("soup", 4'500'000, 200);  // 10 %: 4.05 a piece
  ProductOrderOptionBill bread;
  bread.OriginalPrice = 500'000;
  bread.Quantity = 1;
  soup.SelectedOptions.push_back(bread);  // 10 %: 0.45
  OrderProducts water = pricedLine("water", 1'999'999, 150);
  // The line's own 100 % is larger than the bill's 10 %, so the price drops to 0. The packaging is
  // not discounted and still costs 250'000 × 150 / 100 = 375'000.
  water.Discount = 10000;  // free
  water.ReturnablePackaging.emplace();
  water.ReturnablePackaging->PricePerUnit = 250'000;
  water.ReturnablePackaging->TotalPrice = 42;  // not the rule's to write
  bill.Products = {soup, water};
  // The negative quantity gives a negative total, 500'000 × -300 / 100 = -1'500'000, which lowers
  // the bill. The bill's 10 % touches neither entry.
  bill.ReturnablePackagingItems = {packagingLine(333'333, 150), packagingLine(500'000, -300)};

  // Starting from a copy of the input makes the comparison cover the fields pricing must leave
  // alone too, such as the stored discount and the packaging total of 42.
  OrderBill want = bill;
  want.Products[0].SelectedOptions[0].Price = 450'000;
  want.Products[0].SelectedOptions[0].TotalPrice = 450'000;
  want.Products[0].Price = 4'500'000;        // 4.05 + 0.45
  want.Products[0].TotalPrice = 9'000'000;   // 8.10 + 0.90
  want.Products[1].Price = 0;
  want.Products[1].TotalPrice = 375'000;     // packaging 0.25 × 1.5
  want.ReturnablePackagingItems[0].TotalPrice = 499'999;
  want.ReturnablePackagingItems[1].TotalPrice = -1'500'000;
  // Comes to 8'374'999.
  want.TotalPrice = 9'000'000 + 375'000 + 499'999 - 1'500'000;

  const OrderBill priced = CalculateBillPrice(bill);
  EXPECT_EQ(priced, want);
  // A second pass has to start from OriginalPrice again; building on the Price written by the
  // first would take the 10 % off twice.
  EXPECT_EQ(CalculateBillPrice(priced), want);
}

TEST(CalculateBillPrice, BillTotalClampsInsteadOfWrapping) {
  // This is 2^62, so two such lines make 2^63, just one more than kMax.
  const std::int64_t half = kMax / 2 + 1;
  OrderBill high;
  high.Products = {pricedLine("a", half, 100), pricedLine("b", half, 100)};
  EXPECT_EQ(CalculateBillPrice(high).TotalPrice, kMax);

  OrderBill low;
  low.Products = {pricedLine("a", kMin, 100)};
  // The sum is kMin - 1'000'000, which shows that packaging lines enter the same clamped sum as
  // product lines.
  low.ReturnablePackagingItems = {packagingLine(-1'000'000, 100)};
  EXPECT_EQ(CalculateBillPrice(low).TotalPrice, kMin);

  // A sum that passes the end of the range and comes back inside is exact.
  OrderBill back;
  // kMax + 10 - 20 = kMax - 10. Clamping after each addition would lose the 10 and end at kMax -
  // 20.
  back.Products = {pricedLine("a", kMax, 100), pricedLine("b", 10, 100), pricedLine("c", -20, 100)};
  EXPECT_EQ(CalculateBillPrice(back).TotalPrice, kMax - 10);

  // Shares of many options at the extremes pass even 128 bits; they still clamp with their sign.
  OrderProducts line = pricedLine("a", 0, kMax);
  ProductOrderOptionBill option;
  option.OriginalPrice = kMax;
  option.Quantity = 1;
  // Each share is kMax × kMax / 100, about 8.5 × 10^35, so 300 of them make about 2.6 × 10^38,
  // more than the 1.7 × 10^38 a signed 128-bit integer can hold.
  line.SelectedOptions = platform::List<ProductOrderOptionBill>(std::vector(300, option));
  OrderBill many;
  many.Products = {line};
  const OrderBill priced = CalculateBillPrice(many);
  EXPECT_EQ(priced.Products[0].TotalPrice, kMax);
  EXPECT_EQ(priced.TotalPrice, kMax);
}

// ---- GetJoinedProducts ----

const platform::Time kBase = platform::Time::Unix(1'700'000'000);
// Edit times are minutes after a fixed base, so the results do not depend on the clock. The
// cut-off in these tests is at(10).
platform::Time at(int minute) { return kBase.Add(std::chrono::minutes(minute)); }
constexpr int kCutOff = 10;

// A version of a line: `side` goes into Notes so the result shows which version won. The line lists its
// own uuid and `merged`, the uuids of the lines merged into it.
OrderProducts version(const std::string& uuid, int minute, std::string side, std::vector<std::string> merged) {
  OrderProducts line;
  line.ProductUUId = uuid;
  line.LastEditTimestamp = at(minute);
  line.Notes = std::move(side);
  merged.insert(merged.begin(), uuid);
  line.JoinedProductsUuid = platform::List<std::string>(std::move(merged));
  return line;
}
OrderProducts local(const std::string& uuid, int minute, std::vector<std::string> merged = {}) {
  return version(uuid, minute, "local", std::move(merged));
}
OrderProducts received(const std::string& uuid, int minute, std::vector<std::string> merged = {}) {
  return version(uuid, minute, "received", std::move(merged));
}
// A line from data that lists no joined uuids at all, not even its own.
OrderProducts unjoined(OrderProducts line) {
  // The list is emptied, not made null. Two such lines can then be matched only by ProductUUId.
  line.JoinedProductsUuid = platform::List<std::string>::Empty();
  return line;
}

// The later edit wins on either side of the cut-off. On equal times the received version wins from
// minute 10 on and the local one before it. A local line with no received version stays only if it
// was edited at or after the cut-off: minute 9 is dropped, 10 and 11 are kept. A received line
// with no local version stays even at minute 1.
TEST(GetJoinedProducts, KeepsTheLaterVersionOfEachLineAroundTheCutOff) {
  using Want = std::vector<std::pair<std::string, std::string>>;  // uuid, side
  struct Case {
    const char* name;
    std::vector<OrderProducts> first, second;
    Want want;
  };
  // Merged lines traced: local m at 15 lists m and a, so received a at 20 replaces it and takes
  // its place between b and c. Local m at 12 and local a at 18 count as one line even with nothing
  // received; a wins, but stands where m stood, before b.
  const Case cases[] = {
      {"two empty lists", {}, {}, {}},
      {"empty received list keeps local lines edited at or after the cut-off",
       {local("a", 5), local("b", 10), local("c", 15)},
       {},
       {{"b", "local"}, {"c", "local"}}},
      {"same time at the cut-off: received version", {local("a", 10)}, {received("a", 10)}, {{"a", "received"}}},
      {"same time after the cut-off: received version", {local("a", 12)}, {received("a", 12)},
       {{"a", "received"}}},
      {"same time before the cut-off: local version", {local("a", 5)}, {received("a", 5)}, {{"a", "local"}}},
      {"local edited later wins", {local("a", 20)}, {received("a", 15)}, {{"a", "local"}}},
      {"received edited later wins", {local("a", 15)}, {received("a", 20)}, {{"a", "received"}}},
      {"local before the cut-off, received later", {local("a", 5)}, {received("a", 12)}, {{"a", "received"}}},
      {"local before the cut-off still beats an older received version", {local("a", 5)}, {received("a", 3)},
       {{"a", "local"}}},
      {"local line missing from the received list: dropped before, kept after the cut-off",
       {local("old", 9), local("new", 11)},
       {received("other", 12)},
       {{"new", "local"}, {"other", "received"}}},
      {"received line absent locally is kept however old", {}, {received("z", 1)}, {{"z", "received"}}},
      {"received merged line stands for the local line it absorbed", {local("a", 12)},
       {received("m", 15, {"a"})}, {{"m", "received"}}},
      {"local merged line stands for an older received line", {local("m", 15, {"a"})},
       {received("a", 12)}, {{"m", "local"}}},
      {"later received line replaces a local merged line in place",
       {local("b", 15), local("m", 15, {"a"}), local("c", 15)},
       {received("a", 20)},
       {{"b", "local"}, {"a", "received"}, {"c", "local"}}},
      {"two local versions of one line collapse to the later, in place",
       {local("m", 12, {"a"}), local("b", 12), local("a", 18)},
       {},
       {{"a", "local"}, {"b", "local"}}},
      {"first-pass lines in local order, then received-only lines in received order",
       {local("a", 12), local("b", 12)},
       {received("c", 12), received("b", 12), received("d", 1)},
       {{"a", "local"}, {"b", "received"}, {"c", "received"}, {"d", "received"}}},
      {"a line that lists no joined uuids still meets its other version", {unjoined(local("a", 12))},
       {unjoined(received("a", 15))}, {{"a", "received"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The local list goes first and the received one second. The order matters, because ties and
    // the cut-off treat the two sides differently.
    const auto result = GetJoinedProducts(platform::List<OrderProducts>(c.first),
                                          platform::List<OrderProducts>(c.second), at(kCutOff));
    Want got;
    // Collected in result order, so the comparison checks each line's position as well as the side
    // that won.
    for (const auto& line : result) got.emplace_back(line.ProductUUId, line.Notes);
    EXPECT_EQ(got, c.want);
  }
}

// A default-constructed list is null, while Empty() gives one that is filled but has no lines. One
// such list on either side is enough to make the result non-null.
TEST(GetJoinedProducts, ResultIsNullOnlyWhenBothListsAre) {
  const platform::List<OrderProducts> none;
  EXPECT_TRUE(GetJoinedProducts(none, none, at(kCutOff)).IsNull());

  const auto filled = platform::List<OrderProducts>::Empty();
  EXPECT_FALSE(GetJoinedProducts(filled, none, at(kCutOff)).IsNull());
  EXPECT_FALSE(GetJoinedProducts(none, filled, at(kCutOff)).IsNull());
  // Every local line dropped still leaves a filled list.
  const platform::List<OrderProducts> stale{local("a", 1)};
  // The line was edited at minute 1, before the cut-off, and has no received version, so nothing
  // is left.
  const auto result = GetJoinedProducts(stale, none, at(kCutOff));
  EXPECT_TRUE(result.empty());
  EXPECT_FALSE(result.IsNull());
}

}  // namespace
}  // namespace BillLogic
