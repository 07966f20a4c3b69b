/*
 * Runs lists of order lines through the issuing area and checks the issued lines that come back:
 * which lines are joined, in what order, and with what discounts, prices and taxes. The fixture
 * stores four catalogue products. Small builders then make the order lines and options, and a bill
 * of them goes through the join, whose result is cut down to a few comparable fields. The last
 * fixture test builds a single line directly and checks the key that joining rests on. The tax
 * test needs no database, since it hands finished lines to a static function.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic::issued_lines_test {
namespace {

using DataStructures::IssuedProduct;
using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using DataStructures::Product;
using DataStructures::ProductOrderOptionBill;
using DataStructures::VATGroupWithTaxAmount;

// Three scales are in use: prices count millionths of a unit, quantities hundredths of a piece,
// and percentages hundredths of a percent. So quantity 150 at 2 * kUnit is 3000000, and a discount
// of 1000 (10 %) leaves 2700000.
constexpr std::int64_t kUnit = 1000000;  // one currency unit

// The first four ids are stored by SetUp. kUnknown is never stored, so a lookup of it has to fail.
const platform::ObjectId kBeer = Id("64b000000000000000000001");
const platform::ObjectId kFries = Id("64b000000000000000000002");
const platform::ObjectId kSauce = Id("64b000000000000000000003");
const platform::ObjectId kDiesel = Id("64b000000000000000000004");
const platform::ObjectId kUnknown = Id("64b0000000000000000000ff");

// The text is taken as a piece of JSON, so a JSON string must bring its own quotes: R"("green")"
// is text, while 17 and null are a number and a null.
platform::RawJSON raw(std::string text) { return platform::RawJSON(std::move(text)); }

// Fills the fields a created line should copy, with values derived from the name so that a mix-up
// between products shows. The tax amount of 7 is there on purpose: a line that took it over
// instead of starting at 0 would fail the comparison.
Product catalogueProduct(const platform::ObjectId& id, std::string name) {
  Product p;
  p.Id = id;
  p.Name = std::move(name);
  p.ProductCode = "C-" + p.Name;
  p.VATGroup = {.Id = Id("64b0000000000000000000a1"), .Name = "DDV 22", .Percentage = 2200, .TaxAmount = 7};
  p.ProductCategory.Id = Id("64b0000000000000000000c1");
  p.ProductCategory.Name = "Drinks";
  p.AdditionalOptions = {{"colour", raw(R"("green")")}};
  p.ExternalId = "ext-" + p.Name;
  p.InvoiceName = "Invoice " + p.Name;
  DataStructures::ProductIngredient malt;
  malt.SelectedUnitType = "g";
  malt.Quantity = 12;
  p.Ingredients = {malt};
  return p;
}

// Quantity is in hundredths, so 100 is one piece. The line's own id is built from quantity and
// name, giving "line-100-Beer" and "line-250-Beer" for two orders that are still expected to join:
// that id plays no part in joining. The name is moved into the line first and read back from
// there, because the parameter is no longer usable after the move.
OrderProducts orderLine(const platform::ObjectId& product, std::string name, std::int64_t quantity,
                        std::int64_t originalPrice, std::int64_t discount = 0) {
  OrderProducts line;
  line.Product.Id = product;
  line.Product.Name = std::move(name);
  line.ProductUUId = "line-" + std::to_string(quantity) + "-" + line.Product.Name;
  line.Quantity = quantity;
  line.OriginalPrice = originalPrice;
  line.Discount = discount;
  return line;
}

// Unlike a line's quantity, an option's quantity is a plain count per piece: 2 on a line of 100
// becomes an issued quantity of 200.
ProductOrderOptionBill option(const platform::ObjectId& product, std::string name, std::int64_t quantity,
                              std::int64_t originalPrice, std::int64_t discount = 0) {
  ProductOrderOptionBill o;
  o.ProductId = product;
  o.Name = std::move(name);
  o.Quantity = quantity;
  o.OriginalPrice = originalPrice;
  o.Discount = discount;
  return o;
}

// The transaction is passed as JSON text rather than as a plain string, so that a case can also
// supply an empty string, a number or null.
OrderProducts fuelLine(std::int64_t quantity, const char* transaction) {
  auto line = orderLine(kDiesel, "Diesel", quantity, 1500000);
  line.CustomData = {{"doms_transaction_id", raw(transaction)}, {"doms_fuel_pump_id", raw(R"("2")")}};
  return line;
}

// Every test starts from the same four products, and only the sauce has a consumption tax group.
class IssuedLinesTest : public RootTest {
 protected:
  // A failed assertion here keeps the test body from running, so no test reports a missing product
  // that was simply not stored.
  void SetUp() override {
    RootTest::SetUp();
    auto sauce = catalogueProduct(kSauce, "Sauce");
    sauce.ConsumptionTaxGroup = VATGroupWithTaxAmount{.Id = Id("64b0000000000000000000a2"), .Name = "Sugar",
                                                      .Percentage = 500, .TaxAmount = 3};
    ASSERT_TRUE(db_->CreateProducts(ctx_,
                                    {catalogueProduct(kBeer, "Beer"), catalogueProduct(kFries, "Fries"), sauce,
                                     catalogueProduct(kDiesel, "Diesel")},
                                    kSet));
  }

  // For bills that are expected to join. A failure is recorded with its message and an empty
  // result is returned, so a table of cases goes on to the next one. Tests that expect an error
  // call the issuing area directly.
  JoinedLines Join(const OrderBill& bill) {
    auto joined = issuing().JoinProductsFromOpenTab(ctx_, kSet, bill);
    EXPECT_TRUE(joined) << joined.error().Message();
    return joined ? *joined : JoinedLines{};
  }
};

// What a joined line is reduced to for comparison.
struct Seen {
  std::string name;
  std::int64_t quantity;
  std::int64_t discount;
  std::int64_t unitPrice;
  // Compares all four fields. The stream operator below lets a failed comparison print readable
  // lines instead of raw bytes.
  friend bool operator==(const Seen&, const Seen&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{" << s.name << " q" << s.quantity << " d" << s.discount << " p" << s.unitPrice << "}";
  }
};

// Keeps the order of the joined lines, so a comparison also fails when the right lines come out in
// the wrong places.
std::vector<Seen> seen(const JoinedLines& joined) {
  std::vector<Seen> out;
  for (const auto& p : joined.Products) out.push_back({p.Name, p.Quantity, p.Discount, p.PricePerItemWithoutDiscount});
  return out;
}

// Lines join when product, trimmed name, unit price and final discount all agree, and neither is a
// fuel transaction. Each case pins one of these rules or one way in which the final discount is
// found.
TEST_F(IssuedLinesTest, JoinRulesForLinesAndOptions) {
  // These helpers take the line by value and return it, so that they can be nested around
  // orderLine inside the table.
  const auto withOptions = [](OrderProducts line, std::vector<ProductOrderOptionBill> options) {
    line.SelectedOptions = platform::List<ProductOrderOptionBill>(std::move(options));
    return line;
  };
  // The optional settings must be given a value before their fields can be set.
  const auto capped = [](OrderProducts line, std::int64_t max) {
    line.AdditionalProductOptions = DataStructures::AdditionalProductOptions{};
    line.AdditionalProductOptions->MaxDiscountEnabled = true;
    line.AdditionalProductOptions->MaxDiscount = max;
    return line;
  };
  const auto transferring = [](OrderProducts line) {
    line.DiscountCanBeTransferred = true;
    return line;
  };
  // A buyer is added only for a discount of 0 or more; the default of -1 stands for a bill without
  // a buyer.
  const auto bill = [](std::vector<OrderProducts> lines, std::int64_t discount = 0, std::int64_t buyerDiscount = -1) {
    OrderBill b;
    b.Products = platform::List<OrderProducts>(std::move(lines));
    b.Discount = discount;
    if (buyerDiscount >= 0) {
      b.Buyer = DataStructures::BuyerOnBill{};
      b.Buyer->PredefinedDiscount = buyerDiscount;
    }
    return b;
  };
  // Both are the same sauce at the same price and differ in one flag. The first gives no line at
  // all, the second counts once however many pieces its line has.
  auto ignored = option(kSauce, "Sauce", 1, kUnit);
  ignored.IgnoreOnReceipt = true;
  auto once = option(kSauce, "Sauce", 1, kUnit);
  once.DontMultiplyOptionPriceWithQuantity = true;

  // Worked quantities: sauce on 200 beer and twice on 100 fries gives 1 * 200 + 2 * 100 = 400. On
  // lines of 300, the sauce counted once gives 100 and the one counted per piece 300; their prices
  // differ too, so they stay apart. In the fuel case the plain lines of 1000 and 500 join to 1500
  // although two transactions lie between them.
  const struct {
    const char* name;
    // Worked discounts: with 1000 on the bill and 1500 for the buyer, a line's 2000 stays and a
    // line's 500 becomes 1500. With 5000 on the bill and a cap of 1000, the beer falls to 1000,
    // while its sauce takes the larger of 5000 and 4000.
    OrderBill bill;
    // Options are expected directly before the line that first brought them, and a joined line
    // stays where its first order stood.
    std::vector<Seen> want;
  } cases[] = {
      {"equal orders join with summed quantity",
       bill({orderLine(kBeer, "Beer", 100, 2 * kUnit), orderLine(kBeer, "Beer", 250, 2 * kUnit)}),
       {{"Beer", 350, 0, 2 * kUnit}}},
      {"a different discount, price or edited name keeps lines apart",
       bill({orderLine(kBeer, "Beer", 100, 2 * kUnit), orderLine(kBeer, "Beer", 100, 2 * kUnit, 500),
             orderLine(kBeer, "Beer", 100, 3 * kUnit), orderLine(kBeer, "Big beer", 100, 2 * kUnit),
             orderLine(kBeer, " Beer ", 100, 2 * kUnit)}),
       {{"Beer", 200, 0, 2 * kUnit}, {"Beer", 100, 500, 2 * kUnit}, {"Beer", 100, 0, 3 * kUnit},
        {"Big beer", 100, 0, 2 * kUnit}}},
      {"an empty name takes the catalogue's", bill({orderLine(kBeer, "  ", 100, 2 * kUnit)}),
       {{"Beer", 100, 0, 2 * kUnit}}},
      {"one option on two products joins, placed before its first line",
       bill({withOptions(orderLine(kBeer, "Beer", 200, 2 * kUnit), {option(kSauce, "Sauce", 1, kUnit)}),
             withOptions(orderLine(kFries, "Fries", 100, 3 * kUnit), {option(kSauce, "Sauce", 2, kUnit)})}),
       {{"Sauce", 400, 0, kUnit}, {"Beer", 200, 0, 2 * kUnit}, {"Fries", 100, 0, 3 * kUnit}}},
      {"an option counted once per line, or per piece",
       bill({withOptions(orderLine(kBeer, "Beer", 300, 2 * kUnit), {once}),
             withOptions(orderLine(kFries, "Fries", 300, 3 * kUnit), {option(kSauce, "Sauce", 1, 2 * kUnit)})}),
       {{"Sauce", 100, 0, kUnit}, {"Beer", 300, 0, 2 * kUnit}, {"Sauce", 300, 0, 2 * kUnit},
        {"Fries", 300, 0, 3 * kUnit}}},
      {"an option left off the receipt is no line",
       bill({withOptions(orderLine(kBeer, "Beer", 100, 2 * kUnit), {ignored})}), {{"Beer", 100, 0, 2 * kUnit}}},
      {"discounts never add up: the largest of bill, buyer and line",
       bill({orderLine(kBeer, "Beer", 100, 2 * kUnit, 2000), orderLine(kFries, "Fries", 100, 3 * kUnit, 500)}, 1000,
            1500),
       {{"Beer", 100, 2000, 2 * kUnit}, {"Fries", 100, 1500, 3 * kUnit}}},
      {"the product's cap cuts the line's discount, never its options'",
       bill({withOptions(capped(orderLine(kBeer, "Beer", 100, 2 * kUnit, 3000), 1000),
                         {option(kSauce, "Sauce", 1, kUnit, 4000)})},
            5000),
       {{"Sauce", 100, 5000, kUnit}, {"Beer", 100, 1000, 2 * kUnit}}},
      {"an option takes the line's discount only when it may be transferred",
       bill({withOptions(transferring(orderLine(kBeer, "Beer", 100, 2 * kUnit, 3000)),
                         {option(kSauce, "Sauce", 1, kUnit, 1000)}),
             withOptions(orderLine(kFries, "Fries", 100, 3 * kUnit, 3000), {option(kSauce, "Sauce", 1, kUnit, 1000)})}),
       {{"Sauce", 100, 3000, kUnit}, {"Beer", 100, 3000, 2 * kUnit}, {"Sauce", 100, 1000, kUnit},
        {"Fries", 100, 3000, 3 * kUnit}}},
      {"fuel transactions never join, not even with a plain line of the same key",
       bill({orderLine(kDiesel, "Diesel", 1000, 1500000), fuelLine(2000, R"("t1")"), fuelLine(2000, R"("t2")"),
             orderLine(kDiesel, "Diesel", 500, 1500000)}),
       {{"Diesel", 1500, 0, 1500000}, {"Diesel", 2000, 0, 1500000}, {"Diesel", 2000, 0, 1500000}}},
      {"an empty or non-text transaction id is no fuel line",
       bill({fuelLine(100, R"("")"), fuelLine(100, "17"), fuelLine(100, "null")}), {{"Diesel", 300, 0, 1500000}}},
  };
  // The case name goes into the failure message, and a failed case does not stop the rest.
  for (const auto& c : cases) {
    EXPECT_EQ(seen(Join(c.bill)), c.want) << c.name;
  }
}

// The two beer orders differ in note and packaging but agree in everything that decides joining,
// so they become one line of 200. The sauce is a stock-only option: it keeps its line and quantity
// but must carry no money.
TEST_F(IssuedLinesTest, JoinedLineKeepsTheFirstOrdersFieldsAndTotalsSkipStockOnlyLines) {
  auto first = orderLine(kBeer, "Beer", 150, 2 * kUnit, 1000);
  DataStructures::ReturnablePackagingItem bottle;
  bottle.UUId = "bottle-1";
  bottle.ReturnablePackagingId = Id("64b0000000000000000000b1");
  bottle.PricePerUnit = 100000;
  first.ReturnablePackaging = bottle;
  first.CustomData = {{"note", raw(R"("first")")}};
  auto second = orderLine(kBeer, "Beer", 50, 2 * kUnit, 1000);
  second.CustomData = {{"note", raw(R"("second")")}};
  // Given a price of one unit on purpose, so that the zero prices checked below come from the flag
  // and not from the input.
  auto stockOnly = option(kSauce, "Sauce", 1, kUnit);
  stockOnly.IgnoreOnReceiptButCountForStock = true;
  auto fries = orderLine(kFries, "Fries", 100, 3 * kUnit);
  fries.SelectedOptions = {stockOnly};

  OrderBill bill;
  bill.Products = {first, second, fries};
  const auto joined = Join(bill);
  // Stops here on a wrong count, because the lines are read by position: beer, then the sauce,
  // then the fries it belongs to.
  ASSERT_EQ(joined.Products.size(), 3u);

  const IssuedProduct& beer = joined.Products[0];
  EXPECT_EQ(beer.Quantity, 200);
  EXPECT_EQ(beer.ReturnablePackaging, bottle);
  // Only the first order's note survives; the second order adds nothing but its quantity.
  EXPECT_EQ(beer.CustomData, first.CustomData);
  EXPECT_EQ(beer.TotalPriceWithoutDiscount, 4 * kUnit);
  // Two pieces at 2.00 make 4.00, and 10 % off leaves 3.60.
  EXPECT_EQ(beer.TotalPrice, 3600000);

  const IssuedProduct& sauce = joined.Products[1];
  EXPECT_TRUE(sauce.IgnoreOnReceiptButCountForStock);
  EXPECT_EQ(sauce.Quantity, 100);
  EXPECT_EQ(sauce.PricePerItemWithoutDiscount, 0);
  EXPECT_EQ(sauce.PricePerItem, 0);
  EXPECT_EQ(sauce.TotalPrice, 0);
  EXPECT_EQ(sauce.TotalPriceWithoutVat, 0);

  // Beer 4.00 less 10 % and fries 3.00, both at 22 %; the sauce counts in no total.
  EXPECT_EQ(joined.Total, 3600000 + 3 * kUnit);
  EXPECT_EQ(joined.TotalWithoutDiscount, 4 * kUnit + 3 * kUnit);
  // Each line is divided and cut off by itself, then added: 2950819 + 2459016 = 5409835. Dividing
  // the sum of 6600000 once would give 5409836.
  EXPECT_EQ(joined.TotalWithoutVat, 3600000LL * 10000 / 12200 + 3000000LL * 10000 / 12200);
}

// A product missing from the catalogue fails the whole join, whether it stands on a line or only
// in an option. A bill with no lines is no error and gives an empty result.
TEST_F(IssuedLinesTest, JoinEndsAtTheFirstMissingProduct) {
  OrderBill bill;
  bill.Products = {orderLine(kBeer, "Beer", 100, kUnit), orderLine(kUnknown, "Ghost", 100, kUnit)};
  // Called directly, since the Join helper would record the expected error as a test failure.
  auto joined = issuing().JoinProductsFromOpenTab(ctx_, kSet, bill);
  ASSERT_FALSE(joined);
  EXPECT_TRUE(joined.error().Is(InternalErrors::ErrNotFound)) << joined.error().Message();

  bill.Products = {orderLine(kBeer, "Beer", 100, kUnit)};
  // The line's own product exists now, so the error can only come from the option.
  bill.Products[0].SelectedOptions = {option(kUnknown, "Ghost", 1, kUnit)};
  joined = issuing().JoinProductsFromOpenTab(ctx_, kSet, bill);
  ASSERT_FALSE(joined);
  EXPECT_TRUE(joined.error().Is(InternalErrors::ErrNotFound)) << joined.error().Message();

  auto empty = Join(OrderBill{});
  EXPECT_TRUE(empty.Products.empty());
  EXPECT_EQ(empty.Total, 0);
}

// Checks the key in full, as it decides which lines join: product id, unit price, discount and
// trimmed name, separated by underscores.
TEST_F(IssuedLinesTest, CreatedLineCopiesTheCatalogueProductAndNamesItsKey) {
  DataStructures::FreeJSONObject custom = {{"k", raw(R"("v")")}};
  // The name has blanks and a tab around it, which must be gone both from the line and from the
  // key.
  auto created = issuing().CreateIssuedProduct(ctx_, kSet, kSauce, "  Hot sauce\t", 300, 2 * kUnit, false, 2500,
                                                  std::nullopt, custom);
  ASSERT_TRUE(created) << created.error().Message();
  const auto& line = created->Product;
  EXPECT_EQ(created->Key, "64b000000000000000000003_2000000_2500_Hot sauce");
  EXPECT_EQ(line.ProductId, kSauce);
  EXPECT_FALSE(line.ProductUUId.empty());
  EXPECT_EQ(line.Name, "Hot sauce");
  EXPECT_EQ(line.ProductCode, "C-Sauce");
  EXPECT_EQ(line.ProductCategory.Name, "Drinks");
  EXPECT_EQ(line.AdditionalOptions, (DataStructures::FreeJSONObject{{"colour", raw(R"("green")")}}));
  EXPECT_EQ(line.ExternalId, "ext-Sauce");
  EXPECT_EQ(line.InvoiceName, "Invoice Sauce");
  ASSERT_EQ(line.Ingredient.size(), 1u);
  EXPECT_EQ(line.Ingredient[0].Quantity, 12);
  // The catalogue's tax amounts are not the line's.
  EXPECT_EQ(line.VATGroup, (VATGroupWithTaxAmount{.Id = Id("64b0000000000000000000a1"), .Name = "DDV 22",
                                                  .Percentage = 2200, .TaxAmount = 0}));
  ASSERT_TRUE(line.ConsumptionTaxGroup);
  EXPECT_EQ(line.ConsumptionTaxGroup->Percentage, 500);
  EXPECT_EQ(line.ConsumptionTaxGroup->TaxAmount, 0);
  EXPECT_EQ(line.Quantity, 300);
  EXPECT_EQ(line.Discount, 2500);
  EXPECT_EQ(line.PricePerItemWithoutDiscount, 2 * kUnit);
  // 2.00 less 25 % is 1.50; the price before the discount stays beside it.
  EXPECT_EQ(line.PricePerItem, 1500000);
  EXPECT_EQ(line.CustomData, custom);
  EXPECT_TRUE(line.Notes.empty());
  EXPECT_EQ(line.TotalPrice, 0);  // totals are the tax step's

  // With the flag set, the given price of two units becomes 0 in the line and in the key alike.
  // The empty name is replaced before the key is built, so the key ends in the catalogue's name.
  auto beer = issuing().CreateIssuedProduct(ctx_, kSet, kBeer, "", 100, 2 * kUnit, true, 0, std::nullopt, {});
  ASSERT_TRUE(beer);
  EXPECT_EQ(beer->Key, "64b000000000000000000001_0_0_Beer");
  EXPECT_FALSE(beer->Product.ConsumptionTaxGroup);
  EXPECT_EQ(beer->Product.PricePerItem, 0);

  auto missing = issuing().CreateIssuedProduct(ctx_, kSet, kUnknown, "x", 100, kUnit, false, 0, std::nullopt, {});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(InternalErrors::ErrNotFound));
}

// The net amount is total * 10000 / (10000 + VAT + consumption tax), and each tax is then a share
// of that net amount. For 2700000 at 22 % the net is 2213114 and the VAT 486885. Every division
// cuts off, so the parts can add up to slightly less than the total, here 2699999.
TEST(IssuedLinesTaxes, BothTaxesComeFromOneNetAmount) {
  const struct {
    const char* name;
    std::int64_t unitPrice, quantity, discount, vat;
    // An empty value leaves the line without a consumption tax group, which is not the same as a
    // group with rate 0.
    std::optional<std::int64_t> consumption;
    // With both taxes the divisor is 12700: 10000000 gives a net of 7874015, VAT of 1732283 and
    // consumption tax of 393700. Rates of -10500 and 500 make the divisor 0, and the amount is
    // then expected back untaxed.
    std::int64_t withoutDiscount, total, net, vatAmount, consumptionAmount, netPerItem;
  } cases[] = {
      {"1.5 pieces at 2.00, 10 % off, 22 %", 2000000, 150, 1000, 2200, std::nullopt, 3000000, 2700000, 2213114,
       486885, 0, 1475409},
      {"consumption tax beside VAT, no VAT on it", 10000000, 100, 0, 2200, 500, 10000000, 10000000, 7874015,
       1732283, 393700, 7874015},
      {"negative amounts truncate toward zero", -2000000, 150, 1000, 2200, std::nullopt, -3000000, -2700000,
       -2213114, -486885, 0, -1475409},
      {"zero rate", 1234567, 100, 0, 0, std::nullopt, 1234567, 1234567, 1234567, 0, 0, 1234567},
      {"a combined rate of -100 % stays untaxed", 1000000, 100, 0, -10500, 500, 1000000, 1000000, 1000000, 0, 0,
       1000000},
      {"amounts past the int64 range are clamped, not wrapped", INT64_MAX, 10000, 0, 0, std::nullopt, INT64_MAX,
       INT64_MAX, INT64_MAX, 0, 0, INT64_MAX},
  };
  for (const auto& c : cases) {
    IssuedProduct line;
    line.PricePerItemWithoutDiscount = c.unitPrice;
    // The product is formed in 128 bits because 10000 times the largest unit price does not fit in
    // 64. The result fits again after the division.
    line.PricePerItem = static_cast<std::int64_t>((__int128{10000} - c.discount) * c.unitPrice / 10000);
    line.Quantity = c.quantity;
    line.Discount = c.discount;
    line.VATGroup.Percentage = c.vat;
    if (c.consumption) {
      line.ConsumptionTaxGroup.emplace();
      line.ConsumptionTaxGroup->Percentage = *c.consumption;
    }
    const auto taxed = Issuing::calculateTaxesForIssuedProduct(line);
    EXPECT_EQ(taxed.TotalPriceWithoutDiscount, c.withoutDiscount) << c.name;
    EXPECT_EQ(taxed.TotalPrice, c.total) << c.name;
    EXPECT_EQ(taxed.TotalPriceWithoutVat, c.net) << c.name;
    EXPECT_EQ(taxed.VATGroup.TaxAmount, c.vatAmount) << c.name;
    // A line without the group counts as 0, so one column serves both kinds of case.
    EXPECT_EQ(taxed.ConsumptionTaxGroup ? taxed.ConsumptionTaxGroup->TaxAmount : 0, c.consumptionAmount) << c.name;
    EXPECT_EQ(taxed.PricePerItemWithoutVat, c.netPerItem) << c.name;
  }
}

}  // namespace
}  // namespace Logic::issued_lines_test
