// Returnable packaging credited on open bills through the bill routes, over a real store with two
// packaging types configured.
#include <gtest/gtest.h>

#include <optional>

#include "onpremise-api/HTTP_API/bills_test_fixture.h"

namespace HTTP_API {
namespace {

using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using test_support::Id;

// Credits returned packaging on a bill that holds one beer, and checks the reply, the stored bill
// and the pushes. Amounts are in millionths, so 3000000 is 3.00, and quantities in hundredths, so
// 100 is one piece; a line's total is price times quantity divided by 100. BillWithBeer opens the
// bill, Return posts items to it and Stored reads back what was kept. Credits carry negative
// prices and so lower the bill's total.
class PackagingRoutesTest : public BillsRoutesTest {
 protected:
  void SetUp() override {
    // An override replaces the base SetUp, so it has to be called explicitly, before the fixture's
    // store is used below.
    BillsRoutesTest::SetUp();
    AddProduct(kBeer, "Pivo", 3000000);
    DataStructures::ReturnablePackagingConfiguration configuration;
    configuration.ReturnablePackagingEnabled = true;
    DataStructures::ReturnablePackagingType crate;
    crate.Id = kCrate;
    crate.ReturnablePackagingName = "Gajba";
    crate.Price = 500000;
    DataStructures::ReturnablePackagingType bottle;
    bottle.Id = kBottle;
    bottle.ReturnablePackagingName = "Steklenica";
    bottle.Price = 100000;
    // Just these two types can be credited; kUnknown is left out on purpose, so that items of that
    // type get dropped.
    configuration.ReturnablePackagings = {crate, bottle};
    ASSERT_TRUE(store_->CreateReturnablePackagingConfiguration(ctx_, configuration, CurrentSet()));
    Start();
  }

  // A bill on `table` (kTable when nil) opened by `employee` with one beer (3.00).
  std::string BillWithBeer(const platform::ObjectId& employee = {}, const platform::ObjectId& table = {}) {
    const auto& where = table.IsZero() ? kTable : table;
    EXPECT_EQ(Call(http::verb::get, "/bills/" + where.Hex() + "/new", {}, employee).status, 200u);
    auto bills = store_->GetBillsForTableById(ctx_, where);
    // The ASSERT macros return without a value and cannot be used in a function that returns a
    // string. The check is therefore repeated below to avoid calling back() on an empty list.
    EXPECT_TRUE(bills && !bills->empty());
    // The last bill of the table is taken as the one just opened. This matters where a test opens
    // several bills on the same table.
    const std::string bill = bills && !bills->empty() ? bills->back().UUId : std::string();
    EXPECT_EQ(Call(http::verb::post, "/bills/" + bill + "/" + kBeer.Hex(), "{}", employee).status, 200u);
    return bill;
  }

  // The uuid, name and total are deliberately wrong: the tests expect a fresh uuid, the configured
  // name and a computed total instead. The type, the quantity and, for a new line, the price per
  // unit do count.
  static std::string Item(const platform::ObjectId& type, std::int64_t quantity, std::int64_t pricePerUnit) {
    return R"({"uuid":"ignored","returnable_packaging_id":")" + type.Hex() + R"(","returnable_packaging_name":"x",)" +
           R"("quantity":)" + std::to_string(quantity) + R"(,"price_per_unit":)" + std::to_string(pricePerUnit) +
           R"(,"total_price":1})";
  }

  Reply Return(const std::string& bill, const std::vector<std::string>& items, const platform::ObjectId& employee = {}) {
    // The ids in the body name another bill on purpose; the credit must land on the bill named in
    // the path.
    std::string body = R"({"bill_uuid":"other","uuid":"other","type":"x","returnable_packaging":[)";
    for (std::size_t i = 0; i < items.size(); ++i) body += (i ? "," : "") + items[i];
    return Call(http::verb::post, "/bills/" + bill + "/returnable_packaging", body + "]}", employee);
  }

  OrderBill ReturnOk(const std::string& bill, const std::vector<std::string>& items) {
    auto reply = Return(bill, items);
    EXPECT_EQ(reply.status, 200u) << reply.body;
    return Decode<OrderBill>(reply.body);
  }

  // Reads past the routes, so a test can tell what was saved from what was merely answered. A
  // failed read is reported and yields an empty bill, so the caller's checks can still run.
  OrderBill Stored(const std::string& bill) {
    auto read = store_->GetBillById(ctx_, bill);
    EXPECT_TRUE(read) << bill;
    return read ? *read : OrderBill{};
  }

  const platform::ObjectId kBeer = Id("00000000000000000000aa01");
  const platform::ObjectId kCrate = Id("00000000000000000000ab01");
  const platform::ObjectId kBottle = Id("00000000000000000000ab02");
  const platform::ObjectId kUnknown = Id("00000000000000000000ab99");
};

TEST_F(PackagingRoutesTest, ReturnedPackagingIsCreditedOneLinePerType) {
  const std::string bill = BillWithBeer();
  // Drops the pushes from opening the bill and adding the beer, so the count at the end covers the
  // four returns alone.
  ClearPushes();
  auto first = ReturnOk(bill, {Item(kCrate, 200, 500000)});
  ASSERT_EQ(first.ReturnablePackagingItems.size(), 1u);
  const OrderProducts crate = first.ReturnablePackagingItems[0];
  EXPECT_EQ(crate.Product.Id, kCrate);
  EXPECT_EQ(crate.Product.Name, "Gajba");
  // A uuid in its usual text form has 36 characters, so the "ignored" sent by Item was not kept.
  EXPECT_EQ(crate.ProductUUId.size(), 36u);
  EXPECT_EQ(crate.Quantity, 200);
  EXPECT_EQ(crate.OriginalPrice, 500000);
  EXPECT_EQ(crate.Price, -500000);
  // Two crates at 0.50: -500000 * 200 / 100 = -1000000, which brings the bill from 3000000 down to
  // 2000000.
  EXPECT_EQ(crate.TotalPrice, -1000000);
  EXPECT_FALSE(crate.Printed);
  EXPECT_TRUE(crate.Product.VATGroup == DataStructures::VATGroup{});
  EXPECT_EQ(first.TotalPrice, 2000000);
  EXPECT_EQ(Stored(bill).ReturnablePackagingItems, first.ReturnablePackagingItems);
  EXPECT_EQ(Stored(bill).TotalPrice, 2000000);

  // The same type again merges into the line the bill holds, which keeps its uuid and price even when
  // the new item says another; a type the configuration lacks is dropped; a new type gets its own line.
  auto second = ReturnOk(bill, {Item(kCrate, 100, 700000), Item(kUnknown, 100, 900000), Item(kBottle, 150, 100000),
                                Item(kBottle, 50, 100000)});
  ASSERT_EQ(second.ReturnablePackagingItems.size(), 2u);
  const auto& merged = second.ReturnablePackagingItems[0];
  EXPECT_EQ(merged.ProductUUId, crate.ProductUUId);
  EXPECT_EQ(merged.Quantity, 300);
  EXPECT_EQ(merged.Price, -500000);
  // The total follows the line's own price: -500000 * 300 / 100 = -1500000. The 700000 sent with
  // the third crate has no effect.
  EXPECT_EQ(merged.TotalPrice, -1500000);
  const auto& bottles = second.ReturnablePackagingItems[1];
  EXPECT_EQ(bottles.Product.Id, kBottle);
  // The two bottle items of one request, 150 and 50, also end up in a single line.
  EXPECT_EQ(bottles.Quantity, 200);
  EXPECT_EQ(bottles.TotalPrice, -200000);
  EXPECT_EQ(second.TotalPrice, 3000000 - 1500000 - 200000);

  // Only unknown types, or none: no line changes, the bill is still stored and pushed.
  auto unknown = ReturnOk(bill, {Item(kUnknown, 100, 900000)});
  EXPECT_EQ(unknown.ReturnablePackagingItems, second.ReturnablePackagingItems);
  auto none = ReturnOk(bill, {});
  EXPECT_EQ(none.ReturnablePackagingItems, second.ReturnablePackagingItems);
  auto pushes = Pushes();
  ASSERT_EQ(pushes.size(), 4u);
  int carried = 0;  // pushes run as tasks of their own, in no fixed order
  for (const auto& push : pushes) {
    EXPECT_EQ(push.editType, "updateTab");
    if (Decode<OrderBill>(push.payload).ReturnablePackagingItems == second.ReturnablePackagingItems) ++carried;
  }
  // The first return's push has just the crate line with quantity 200. The other three carry the
  // final lines, since the last two returns changed none.
  EXPECT_EQ(carried, 3);
}

TEST_F(PackagingRoutesTest, ReturningPackagingOnMissingBillsOthersTablesAndUnitsWithoutTypes) {
  auto missing = Return("no-such-bill", {Item(kCrate, 100, 500000)});
  EXPECT_EQ(missing.status, 422u);
  EXPECT_EQ(missing.body, R"({"error":"not found"})");

  const std::string bors = BillWithBeer(kBor, kTable2);
  auto refused = Return(bors, {Item(kCrate, 100, 500000)});
  // This route answers the refusal with 500, while setting a quantity on someone else's table
  // answers the same message with 422.
  EXPECT_EQ(refused.status, 500u);
  EXPECT_EQ(refused.body, R"({"error":"user does not have permissions to edit this table"})");
  EXPECT_TRUE(Stored(bors).ReturnablePackagingItems.empty());

  // A unit whose configuration lists no types credits nothing.
  const std::string bill = BillWithBeer();
  // Stored over the configuration from SetUp, it leaves the unit without types, so even the crate
  // is now unknown and gets dropped.
  DataStructures::ReturnablePackagingConfiguration none;
  ASSERT_TRUE(store_->CreateReturnablePackagingConfiguration(ctx_, none, CurrentSet()));
  auto empty = ReturnOk(bill, {Item(kCrate, 100, 500000)});
  EXPECT_TRUE(empty.ReturnablePackagingItems.empty());
}

TEST_F(PackagingRoutesTest, StepsAndSetQuantitiesOfAPackagingLine) {
  // A step is 100, one whole piece. A decrement that reaches 0 or goes below removes the line: 100
  // becomes 0 and 50 would become -50, so both are gone, while 150 leaves 50. The type must match
  // exactly, including case.
  struct Case {
    std::int64_t start;
    std::string type;
    std::optional<std::int64_t> quantity;  // none: the line is gone
    std::string error;                     // answered with 500; empty: 200
  } cases[] = {
      {200, "increment", 300, ""},
      {100, "decrement", std::nullopt, ""},
      {150, "decrement", 50, ""},
      {50, "decrement", std::nullopt, ""},
      {0, "increment", 0, ""},  // at 0 or below a step up changes nothing
      {-100, "increment", -100, ""},
      {200, "up", 200, "wrong type of increment "},
      {200, "Increment", 200, "wrong type of increment "},
  };
  for (const auto& c : cases) {
    // A new bill for each case, because some cases remove the line and the next one needs it
    // again.
    const std::string bill = BillWithBeer();
    auto credited = ReturnOk(bill, {Item(kCrate, 100, 500000)});
    ASSERT_EQ(credited.ReturnablePackagingItems.size(), 1u);
    const std::string line = credited.ReturnablePackagingItems[0].ProductUUId;
    // Setting a quantity has no lower bound.
    auto set = Call(http::verb::post, "/bills/" + bill + "/" + line + "/returnable_packaging_quantity/" +
                                          std::to_string(c.start));
    ASSERT_EQ(set.status, 200u) << set.body;
    // Confirms the starting quantity before the step, so a wrong result below can be put down to
    // the step itself.
    ASSERT_EQ(Decode<OrderBill>(set.body).ReturnablePackagingItems[0].Quantity, c.start);

    auto reply = Call(http::verb::post, "/bills/" + bill + "/" + line + "/" + c.type + "/returnable_packaging_quantity");
    EXPECT_EQ(reply.status, c.error.empty() ? 200u : 500u) << c.start << " " << c.type << ": " << reply.body;
    if (!c.error.empty()) {
      EXPECT_EQ(reply.body, R"({"error":")" + c.error + R"("})");
    }
    const auto stored = Stored(bill);
    if (!c.quantity) {
      EXPECT_TRUE(stored.ReturnablePackagingItems.empty()) << c.start << " " << c.type;
      // With the line gone its credit is gone too, and the beer's price is the whole total.
      EXPECT_EQ(stored.TotalPrice, 3000000);
      continue;
    }
    ASSERT_EQ(stored.ReturnablePackagingItems.size(), 1u) << c.start << " " << c.type;
    EXPECT_EQ(stored.ReturnablePackagingItems[0].Quantity, *c.quantity) << c.start << " " << c.type;
    // Holds for negative quantities as well: at -100 the credit turns into a charge, 3000000 +
    // 500000 = 3500000. At 50 the total is 2750000.
    EXPECT_EQ(stored.TotalPrice, 3000000 - 500000 * *c.quantity / 100) << c.start << " " << c.type;
  }
}

TEST_F(PackagingRoutesTest, StepAndSetAnswerMissingLinesAndBadQuantities) {
  const std::string bill = BillWithBeer();
  auto credited = ReturnOk(bill, {Item(kCrate, 100, 500000)});
  // A real line id, so the cases with an unknown bill fail because of the bill and not the line.
  const std::string line = credited.ReturnablePackagingItems[0].ProductUUId;
  struct Case {
    std::string path;
    unsigned status;
    std::string body;
  } cases[] = {
      {"/bills/" + bill + "/no-such-line/increment/returnable_packaging_quantity", 422, R"({"error":"not found"})"},
      {"/bills/no-such-bill/" + line + "/increment/returnable_packaging_quantity", 422, R"({"error":"not found"})"},
      {"/bills/no-such-bill/" + line + "/returnable_packaging_quantity/100", 422, R"({"error":"not found"})"},
      {"/bills/" + bill + "/" + line + "/returnable_packaging_quantity/2.5", 400, ""},
  };
  for (const auto& c : cases) {
    auto reply = Call(http::verb::post, c.path);
    EXPECT_EQ(reply.status, c.status) << c.path << ": " << reply.body;
    // An empty body in the table means that just the status is checked, as for the quantity 2.5,
    // which is refused because it is not a whole number.
    if (!c.body.empty()) {
      EXPECT_EQ(reply.body, c.body) << c.path;
    }
  }
  // A line the bill lacks changes no line, but the bill is still written.
  auto other = Call(http::verb::post, "/bills/" + bill + "/no-such-line/returnable_packaging_quantity/700");
  ASSERT_EQ(other.status, 200u) << other.body;
  EXPECT_EQ(Stored(bill).ReturnablePackagingItems, credited.ReturnablePackagingItems);

  // Nor may Ana change packaging on Bor's table.
  const std::string bors = BillWithBeer(kBor, kTable2);
  // The line belongs to Ana's bill, not Bor's. As a line the bill lacks would answer 200, the
  // refusal has to come from the table check.
  auto refused = Call(http::verb::post, "/bills/" + bors + "/" + line + "/returnable_packaging_quantity/100");
  EXPECT_EQ(refused.status, 422u);
  EXPECT_EQ(refused.body, R"({"error":"user does not have permissions to edit this table"})");
}

TEST_F(PackagingRoutesTest, GroupingKeepsEachTypesFirstLineInFirstSeenOrder) {
  // Builds a line the way the routes store a credit: negative price and total, positive original
  // price.
  auto line = [](const platform::ObjectId& type, std::string uuid, std::int64_t quantity, std::int64_t price) {
    OrderProducts l;
    l.Product.Id = type;
    l.ProductUUId = std::move(uuid);
    l.Quantity = quantity;
    l.Price = -price;
    l.OriginalPrice = price;
    l.TotalPrice = -price * quantity / 100;
    return l;
  };
  platform::List<OrderProducts> lines{line(kBottle, "b1", 100, 100000), line(kCrate, "c1", 200, 500000),
                                      line(kBottle, "b2", 50, 300000), line(kCrate, "c2", 100, 700000)};
  // Called directly, without a bill, because the routes would not keep two lines of one type with
  // different prices.
  auto grouped = Logic::Tabs::groupPackagingProducts(lines);
  ASSERT_EQ(grouped.size(), 2u);
  EXPECT_EQ(grouped[0].ProductUUId, "b1");
  EXPECT_EQ(grouped[0].Quantity, 150);
  EXPECT_EQ(grouped[0].Price, -100000);
  // Grouping adds up the totals and does not reprice: -100000 and -150000 give -250000, whereas
  // 150 at the kept price would be -150000. Merging through the route does reprice, so the two
  // must not be swapped.
  EXPECT_EQ(grouped[0].TotalPrice, -100000 - 150000);
  EXPECT_EQ(grouped[1].ProductUUId, "c1");
  EXPECT_EQ(grouped[1].Quantity, 300);
  EXPECT_EQ(grouped[1].TotalPrice, -1000000 - 700000);
  // With no lines the result is a null list, not an empty one.
  EXPECT_TRUE(Logic::Tabs::groupPackagingProducts({}).IsNull());

  // The conversion truncates a credit toward zero, as pricing does.
  std::map<platform::ObjectId, DataStructures::ReturnablePackagingType> types{
      {kCrate, DataStructures::ReturnablePackagingType{kCrate, "", "Gajba", 0, "", std::nullopt}}};
  DataStructures::ReturnablePackagingItem odd;
  odd.ReturnablePackagingId = kCrate;
  odd.Quantity = 33;
  // The configured type has price 0, so a nonzero total shows that the item's own price is used.
  odd.PricePerUnit = 1000001;
  auto converted = Logic::Tabs::convertReturnablePackagingToOrderProducts({odd}, types);
  ASSERT_TRUE(converted);
  ASSERT_EQ(converted->size(), 1u);
  // 1000001 * 33 / 100 is 330000.33. As a credit it becomes -330000; rounding down would give
  // -330001.
  EXPECT_EQ((*converted)[0].TotalPrice, -330000);
}

}  // namespace
}  // namespace HTTP_API
