// Adding products to bills, the option rules, the line and note edits and the forms of the pushes,
// through the bill routes.
#include <gtest/gtest.h>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/HTTP_API/bills_test_fixture.h"

namespace HTTP_API {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::OrderBill;
using test_support::Id;

// Works through the bill routes on a small catalogue whose prices and categories are picked for
// the joining and swap rules.
class BillItemsTest : public BillsRoutesTest {
 protected:
  // The prices of the last four matter to the swap test: B costs the same as A, C costs less and D
  // costs more. Kruh is in a category whose lines are never joined, unlike Kava.
  void SetUp() override {
    BillsRoutesTest::SetUp();
    AddProduct(kCoffee, "Kava", 1500000);
    AddProduct(kBread, "Kruh", 2000000, kNotJoined);
    AddProduct(kA, "A", 1000000);
    AddProduct(kB, "B", 1000000);
    AddProduct(kC, "C", 800000);
    AddProduct(kD, "D", 1200000);
    Start();
  }

  // A product whose only option group `group` carries `rules` (key to JSON text).
  void ProductWithGroup(const platform::ObjectId& product, const platform::ObjectId& group,
                        std::vector<std::pair<std::string, std::string>> rules) {
    // The option group hangs on the product's entry in a display group and not on the product
    // itself, so both records are needed for the rules to apply.
    AddProduct(product, "Burger", 5000000);
    DataStructures::ProductDisplayGroup entry;
    entry.Id = product;
    DataStructures::OrderOptionGroup options;
    options.Id = group;
    options.AdditionalOptions = DataStructures::FreeJSONObject::Empty();
    // The values are raw JSON text, so "true" is a boolean and "null" a real null; a string value
    // would need its own quotes.
    for (auto& [key, value] : rules) options.AdditionalOptions[key] = platform::RawJSON(value);
    entry.OrderOptionGroups = {options};
    DataStructures::DisplayGroup display;
    display.Id = platform::ObjectId::New();
    display.Products = {entry};
    // A failed ASSERT returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(store_->CreateProductDisplayGroups(ctx_, {display}, CurrentSet()));
  }

  // Returns the reply unchecked, for the cases that expect a refusal or a null bill.
  Reply Add(const std::string& bill, const platform::ObjectId& product, const std::string& body = "{}") {
    return Call(http::verb::post, "/bills/" + bill + "/" + product.Hex(), body);
  }
  // For adds that must succeed. A null bill in the reply turns into an empty one, so a caller that
  // indexes Products relies on the bill existing.
  OrderBill AddOk(const std::string& bill, const platform::ObjectId& product, const std::string& body = "{}") {
    auto reply = Add(bill, product, body);
    EXPECT_EQ(reply.status, 200u) << reply.body;
    auto added = Decode<Added>(reply.body);
    return added.bill.value_or(OrderBill{});
  }
  // Builds the body of an add. One option gives
  // {"order_options":{"options":[{"id":"..","group_id":"..","quantity":1}]},"additional_order_options":[]}.
  // Order, repeats and negative quantities are passed on as given, since tests depend on them;
  // `additional` is inserted verbatim and must be a JSON array.
  static std::string Options(const std::vector<std::tuple<platform::ObjectId, platform::ObjectId, int>>& options,
                             const std::string& additional = "[]") {
    std::string out = R"({"order_options":{"options":[)";
    for (std::size_t i = 0; i < options.size(); ++i) {
      const auto& [id, group, q] = options[i];
      // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on a literal + temporary string.
      if (i) out += ",";
      out += R"({"id":")";
      out += id.Hex();
      out += R"(","group_id":")";
      out += group.Hex();
      out += R"(","quantity":)";
      out += std::to_string(q);
      out += "}";
    }
    return out + R"(]},"additional_order_options":)" + additional + "}";
  }

  const platform::ObjectId kCoffee = Id("00000000000000000000aa01");
  const platform::ObjectId kBread = Id("00000000000000000000aa02");
  const platform::ObjectId kA = Id("00000000000000000000aa0a");
  const platform::ObjectId kB = Id("00000000000000000000aa0b");
  const platform::ObjectId kC = Id("00000000000000000000aa0c");
  const platform::ObjectId kD = Id("00000000000000000000aa0d");
  const platform::ObjectId kBurger = Id("00000000000000000000bb01");
  const platform::ObjectId kGroup = Id("00000000000000000000cc01");
};

// Each case sends its bodies one after another to a new bill and compares the quantities of the
// resulting lines. Quantities are in hundredths: two joined items give {200}, two kept apart give
// {100, 100}, and typed 250 and 50 join to 300.
TEST_F(BillItemsTest, EqualLinesTakeTheItemUnlessARuleKeepsThemApart) {
  // Without rules the group accepts any mix of options with a positive quantity, so only the
  // comparison of lines decides the outcome.
  ProductWithGroup(kBurger, kGroup, {});
  // Both keys together keep even identical lines apart; with only one of them, as in the next
  // body, the lines join as usual.
  const std::string fuel = R"({"custom_data":{"doms_transaction_id":"1","doms_fuel_pump_id":"2"}})";
  const std::string oneFuelKey = R"({"custom_data":{"doms_transaction_id":"1"}})";
  // Two equal typed prices join, and another typed price opens a new line although the product is
  // the same.
  const std::string typed = R"({"no_predefined_price":true,"price":1500000})";
  const std::string typedOther = R"({"no_predefined_price":true,"price":1700000})";
  const std::string ab = Options({{kA, kGroup, 1}, {kB, kGroup, 1}});
  const std::string ba = Options({{kB, kGroup, 1}, {kA, kGroup, 1}});
  // The name check is one-sided: a catalogue item does not join a line with a custom name, but an
  // item with a custom name does join a line with the catalogue name. Chosen options compare
  // regardless of order and count repeats once, while additional options compare in order.
  struct Case {
    std::string name;
    platform::ObjectId product;
    std::vector<std::string> bodies;
    std::vector<std::int64_t> quantities;  // of the lines, in bill order
  } cases[] = {
      {"same product twice", kCoffee, {"{}", "{}"}, {200}},
      {"typed quantities", kCoffee,
       {R"({"required_quantity_input":true,"quantity":250})", R"({"required_quantity_input":true,"quantity":50})"},
       {300}},
      {"category not joined", kBread, {"{}", "{}"}, {100, 100}},
      {"both fuel keys", kCoffee, {fuel, fuel}, {100, 100}},
      {"one fuel key", kCoffee, {oneFuelKey, oneFuelKey}, {200}},
      {"same typed price", kCoffee, {typed, typed}, {200}},
      {"other typed price", kCoffee, {typed, typedOther}, {100, 100}},
      {"custom name then catalogue name", kCoffee, {R"({"custom_name":"  Moja kava "})", "{}"}, {100, 100}},
      {"catalogue name then custom name", kCoffee, {"{}", R"({"custom_name":"Moja kava"})"}, {200}},
      {"options in another order", kBurger, {ab, ba}, {200}},
      {"repeated option counts once", kBurger, {Options({{kA, kGroup, 1}, {kA, kGroup, 3}}), Options({{kA, kGroup, 1}})},
       {200}},
      {"additional names in another order", kBurger,
       {Options({}, R"([{"name":"x","quantity":1},{"name":"y","quantity":1}])"),
        Options({}, R"([{"name":"y","quantity":1},{"name":"x","quantity":1}])")},
       {100, 100}},
  };
  for (const auto& c : cases) {
    const std::string bill = OpenBill();
    OrderBill last;
    // Every reply holds the whole bill, so the last one is enough to see all the lines.
    for (const auto& body : c.bodies) last = AddOk(bill, c.product, body);
    std::vector<std::int64_t> quantities;
    for (const auto& line : last.Products) quantities.push_back(line.Quantity);
    EXPECT_EQ(quantities, c.quantities) << c.name;
  }
}

TEST_F(BillItemsTest, ANewLineIsPricedNamedPushedAndJournalled) {
  const std::string bill = OpenBill();
  // This does not empty the journal: after the add two events are expected, and the added product
  // is the second.
  Journal();
  ClearPushes();
  auto reply = Add(bill, kCoffee, R"({"custom_name":"  Moja kava "})");
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto added = Decode<Added>(reply.body);
  ASSERT_TRUE(added.bill);
  ASSERT_EQ(added.bill->Products.size(), 1u);
  const auto& line = added.bill->Products[0];
  // The uuid returned beside the bill is that of the new line, so a client can find the line it
  // has just added.
  EXPECT_EQ(line.ProductUUId, added.item_uuid);
  EXPECT_EQ(line.Product.Name, "Moja kava");
  EXPECT_EQ(line.OriginalPrice, 1500000);
  EXPECT_EQ(added.bill->TotalPrice, 1500000);
  // A new line lists itself as its first joined item; uuids of items merged later are put after
  // it.
  EXPECT_EQ(line.JoinedProductsUuid.Items(), std::vector<std::string>{line.ProductUUId});
  // The line remembers the employee who made the request, here the default one, Ana.
  EXPECT_EQ(line.AddedByEmployee, kAna);

  auto pushes = Pushes();
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].editType, "updateTab");
  EXPECT_EQ(Decode<OrderBill>(pushes[0].payload).Products.size(), 1u);
  auto journal = Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[1].Action, rec::Journal::ProductAdded);
  // The journal names the product as the catalogue does, "Kava", although the line itself shows
  // the trimmed custom name.
  EXPECT_EQ(std::get<rec::JournalProductData>(journal[1].Data),
            (rec::JournalProductData{added.item_uuid, kCoffee, "Kava"}));

  // Printed lines take no more items.
  ASSERT_TRUE(store_->PrintBill(ctx_, bill));
  // The same custom name is sent again, so a differing name cannot be the reason for the second
  // line; the printing is.
  auto after = AddOk(bill, kCoffee, R"({"custom_name":"Moja kava"})");
  EXPECT_EQ(after.Products.size(), 2u);
}

TEST_F(BillItemsTest, MissingBillsRequiredProductsAndExternalBills) {
  // An unknown bill is not an error on this route: the status is 200, with a null bill and an
  // empty item uuid. Callers must look at the bill and not just at the status.
  auto missing = Add("no-such-bill", kCoffee);
  EXPECT_EQ(missing.status, 200u);
  EXPECT_EQ(missing.body, R"({"bill":null,"item_uuid":""})");

  const std::string bill = OpenBill();
  DataStructures::Product required;
  required.Id = Id("00000000000000000000aa03");
  required.Name = "Menu";
  // The rule sits on the product itself here, not on an option group, and an empty body cannot
  // meet it.
  required.AdditionalOptions["required"] = platform::RawJSON("true");
  ASSERT_TRUE(store_->CreateProducts(ctx_, {required}, CurrentSet()));
  auto refused = Add(bill, required.Id);
  EXPECT_EQ(refused.status, 500u);
  EXPECT_EQ(refused.body, R"({"error":"Obvezni podatki niso izpolnjeni!"})");

  auto stored = store_->GetBillById(ctx_, bill);
  ASSERT_TRUE(stored);
  // A bill from this source takes no products through the route, yet the request still answers
  // 200. The stored bill is read again because the status would not show that nothing was added.
  stored->SourceType = "external_api";
  ASSERT_TRUE(store_->UpdateBill(ctx_, *stored));
  auto untouched = Add(bill, kCoffee);
  EXPECT_EQ(untouched.status, 200u);
  auto after = store_->GetBillById(ctx_, bill);
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->Products.empty());
}

TEST_F(BillItemsTest, EachOptionRuleRefusesWithItsText) {
  // A group the product does not have; an option chosen from it must not count towards the
  // required group.
  const auto other = Id("00000000000000000000cc99");
  // Some outcomes hinge on which keys the group has. With "required" alone a quantity of 0 is
  // refused, but a further key such as "x" lets the same 0 pass. With two_way_selection -1 is
  // accepted as a removal and -2 is refused. An additional option that names the group in group_id
  // also satisfies "required".
  struct Case {
    std::vector<std::pair<std::string, std::string>> rules;
    std::string body;
    std::string error;  // empty: accepted
  } cases[] = {
      {{{"required", "true"}}, Options({{kA, other, 1}}), "Obvezni podatki niso izpolnjeni!"},
      {{{"required", "true"}}, Options({}, R"([{"name":"x","quantity":1,"group_id":")" + kGroup.Hex() + R"("}])"), ""},
      {{{"required", "true"}}, Options({{kA, kGroup, 0}}), "Dodatek ima količino manjšo od 1, kar ni dovoljeno!"},
      {{{"required", "true"}, {"x", "1"}}, Options({{kA, kGroup, 0}}), ""},
      {{{"single_selection", "true"}}, Options({{kA, kGroup, 1}, {kB, kGroup, 1}}), "Na skupini izbran, več kot en dodatek!"},
      {{{"single_selection", "true"}}, Options({{kA, kGroup, 2}}), "Dodatek na skupini ima neveljavno količino"},
      {{}, Options({{kA, kGroup, 0}}), "Dodatev v default skupini ima neveljavno količino."},
      {{{"two_way_selection", "true"}}, Options({{kA, kGroup, -2}}), "Dodatek ima količino manjšo od -1, kar ni dovoljeno!"},
      {{{"required", "true"}, {"two_way_selection", "true"}}, Options({{kA, kGroup, -1}}), ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Pads the counter to two digits, so that the 22-digit prefix always gives the 24 hex digits
    // of an id: case 3 becomes ..dd03. Each case has its own product, because all of them put
    // different rules on the same group id.
    const auto product = Id("00000000000000000000dd" + std::string(n < 10 ? "0" : "") + std::to_string(n));
    ++n;
    ProductWithGroup(product, kGroup, c.rules);
    auto reply = Add(OpenBill(), product, c.body);
    if (c.error.empty()) {
      EXPECT_EQ(reply.status, 200u) << c.body << reply.body;
    } else {
      EXPECT_EQ(reply.status, 500u) << c.body;
      // The whole body is compared, so the texts must match to the letter, including the misspelt
      // ones that clients already receive.
      EXPECT_EQ(reply.body, R"({"error":")" + c.error + R"("})") << c.body;
    }
  }
}

TEST_F(BillItemsTest, RemovedOptionsMakeOthersFreeByTheSwapRules) {
  // Adds a new product with the given rules to a new bill and returns the options as the bill
  // stored them. Without a line the result is empty, so the size checks that follow fail instead
  // of an index running out of range.
  auto selected = [&](const std::vector<std::pair<std::string, std::string>>& rules, const std::string& body) {
    // The static counter goes on over all calls of the lambda and fills the last digit of the id,
    // which leaves room for ten calls.
    static int n = 0;
    const auto product = Id("00000000000000000000ee0" + std::to_string(n++));
    ProductWithGroup(product, kGroup, rules);
    auto bill = AddOk(OpenBill(), product, body);
    EXPECT_EQ(bill.Products.size(), 1u);
    return bill.Products.empty() ? platform::List<DataStructures::ProductOrderOptionBill>{}
                                 : bill.Products[0].SelectedOptions;
  };
  // Both sets allow removals; they differ in which option may replace a removed one for free: one
  // of the same price or one that costs no more.
  const std::vector<std::pair<std::string, std::string>> equal = {{"two_way_selection", "true"},
                                                                   {"swap_with_equal", "true"}};
  const std::vector<std::pair<std::string, std::string>> lower = {{"two_way_selection", "true"},
                                                                   {"swap_with_lower", "true"}};
  // Removing A (1000000) pays for B at the same price, so B costs 0 and stays off the receipt. The
  // freed option is put before the removed one, which keeps its quantity of -1.
  auto options = selected(equal, Options({{kA, kGroup, -1}, {kB, kGroup, 1}}));
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].ProductId, kB);
  EXPECT_TRUE(options[0].IgnoreOnReceipt);
  EXPECT_EQ(options[0].Price, 0);
  EXPECT_EQ(options[1].ProductId, kA);
  EXPECT_EQ(options[1].Quantity, -1);
  EXPECT_TRUE(options[1].IgnoreOnReceipt);

  // One removal frees one item only. B with quantity 2 is therefore split into a free one and one
  // at the full 1000000, and with the removed A that makes three options.
  options = selected(equal, Options({{kA, kGroup, -1}, {kB, kGroup, 2}}));
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].ProductId, kB);
  EXPECT_TRUE(options[0].IgnoreOnReceipt);
  EXPECT_EQ(options[0].Quantity, 1);
  EXPECT_EQ(options[1].ProductId, kB);
  EXPECT_FALSE(options[1].IgnoreOnReceipt);
  EXPECT_EQ(options[1].Quantity, 1);
  EXPECT_EQ(options[1].Price, 1000000);

  // With A at 1000000 removed, C at 800000 is free under the lower rule and D at 1200000 is not.
  // Under the equal rule C is not free either, since cheaper is not equal.
  struct Case {
    std::vector<std::pair<std::string, std::string>> rules;
    platform::ObjectId chosen;
    bool swapped;
  } cases[] = {{lower, kC, true}, {lower, kD, false}, {equal, kC, false}};
  for (const auto& c : cases) {
    options = selected(c.rules, Options({{kA, kGroup, -1}, {c.chosen, kGroup, 1}}));
    bool freed = false;
    for (const auto& o : options) {
      if (o.ProductId == c.chosen) freed = o.IgnoreOnReceipt;
    }
    EXPECT_EQ(freed, c.swapped) << c.chosen.Hex();
  }

  // The two keys read their values differently. free_order_options frees the option even though
  // its value is false, with both prices at 0 while stock is still counted; null for the other key
  // leaves its flag off.
  options = selected({{"free_order_options", "false"}, {"dont_multiply_with_product_qty", "null"}},
                     Options({{kA, kGroup, 1}}));
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0].Price, 0);
  EXPECT_EQ(options[0].OriginalPrice, 0);
  EXPECT_TRUE(options[0].IgnoreOnReceiptButCountForStock);
  EXPECT_FALSE(options[0].DontMultiplyOptionPriceWithQuantity);
}

TEST_F(BillItemsTest, NamesFollowThePolicyAndNotesAndCoursesAreSetAndCleared) {
  DataStructures::Product renamable;
  renamable.Id = Id("00000000000000000000aa04");
  renamable.Name = "Jed";
  // The options are optional and must be filled before the policy can be set through the arrow.
  // Kava has no such policy, so its name is fixed.
  renamable.AdditionalProductOptions = DataStructures::AdditionalProductOptions{};
  renamable.AdditionalProductOptions->NameChangePolicy = "allowed";
  ASSERT_TRUE(store_->CreateProducts(ctx_, {renamable}, CurrentSet()));
  const std::string bill = OpenBill();
  const std::string line = AddOk(bill, renamable.Id).Products[0].ProductUUId;
  // The second product is appended, so its line is at index 1.
  const std::string fixed = AddOk(bill, kCoffee).Products[1].ProductUUId;
  const std::string base = "/bills/" + bill + "/";

  // The first case shows the order of the checks: a blank name is refused with 400 although the
  // bill in the path does not exist. The last one is accepted and must be stored without the
  // surrounding spaces.
  struct Case {
    std::string path;
    std::string body;
    unsigned status;
    std::string error;
  } names[] = {
      {"/bills/missing/" + line + "/name", R"({"name":"   "})", 400, "product name cannot be empty"},
      {base + fixed + "/name", R"({"name":"Nova"})", 400, "product name cannot be changed"},
      {base + "nope/name", R"({"name":"Nova"})", 422, "not found"},
      {base + line + "/name", R"({"name":"  Nova jed "})", 200, ""},
  };
  for (const auto& c : names) {
    auto reply = Call(http::verb::post, c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << c.path;
    if (!c.error.empty()) {
      EXPECT_EQ(reply.body, R"({"error":")" + c.error + R"("})");
    }
  }
  auto stored = store_->GetItemOnBillByUuid(ctx_, bill, line);
  ASSERT_TRUE(stored);
  // Read from the store, so the trimming is known to happen before saving and not just in the
  // reply.
  EXPECT_EQ(stored->Product.Name, "Nova jed");

  auto noted = Call(http::verb::post, "/bills/notes/" + bill, R"({"title":"T","description":"D"})");
  ASSERT_EQ(noted.status, 200u) << noted.body;
  EXPECT_EQ(Decode<OrderBill>(noted.body).BillNote, (DataStructures::BillNote{"T", "D"}));
  // Deleting clears the note altogether, title and description, and the stored bill has no note
  // either.
  auto cleared = Call(http::verb::delete_, "/bills/notes/" + bill);
  ASSERT_EQ(cleared.status, 200u);
  EXPECT_FALSE(Decode<OrderBill>(cleared.body).BillNote);
  EXPECT_FALSE(store_->GetBillById(ctx_, bill)->BillNote);

  // The policy covers names only: the line that refused a rename takes a note.
  auto lineNote = Call(http::verb::post, "/bills/notes/" + bill + "/" + fixed, R"({"note":"brez sladkorja"})");
  ASSERT_EQ(lineNote.status, 200u);
  EXPECT_EQ(store_->GetItemOnBillByUuid(ctx_, bill, fixed)->Notes, "brez sladkorja");
  ASSERT_EQ(Call(http::verb::delete_, "/bills/notes/" + bill + "/" + fixed).status, 200u);
  EXPECT_EQ(store_->GetItemOnBillByUuid(ctx_, bill, fixed)->Notes, "");

  auto invoice = Call(http::verb::post, "/bills/invoice_note/" + bill, R"({"invoice_note":"PO 17"})");
  ASSERT_EQ(invoice.status, 200u);
  EXPECT_EQ(Decode<OrderBill>(invoice.body).InvoiceNote, "PO 17");

  const std::string course = R"({"course_menu":{"id":"00000000000000000000ab01","name":"Glavna","index":2}})";
  ASSERT_EQ(Call(http::verb::post, base + fixed + "/course_menu", course).status, 200u);
  EXPECT_EQ(store_->GetItemOnBillByUuid(ctx_, bill, fixed)->CourseMenu->Name, "Glavna");
  // An empty body is how a course is cleared; there is no separate delete call for it here.
  ASSERT_EQ(Call(http::verb::post, base + fixed + "/course_menu", "{}").status, 200u);
  EXPECT_FALSE(store_->GetItemOnBillByUuid(ctx_, bill, fixed)->CourseMenu);
  // A missing bill is answered with the text for a product that is not on the bill, not with one
  // about the bill.
  auto missingBill = Call(http::verb::post, "/bills/nope/" + fixed + "/course_menu", "{}");
  EXPECT_EQ(missingBill.status, 422u);
  EXPECT_EQ(missingBill.body, R"({"error":"produkt ne obstaja na računu"})");

  // Printed lines keep their names and notes.
  ASSERT_TRUE(store_->PrintBill(ctx_, bill));
  // This line could be renamed before, so the refusal comes from the printing. The name edit
  // answers 400 and the note edit 422.
  EXPECT_EQ(Call(http::verb::post, base + line + "/name", R"({"name":"Druga"})").status, 400u);
  auto printedNote = Call(http::verb::post, "/bills/notes/" + bill + "/" + fixed, R"({"note":"x"})");
  EXPECT_EQ(printedNote.status, 422u);
  EXPECT_EQ(printedNote.body, R"({"error":"user does not have permissions to edit ordered items"})");

  std::vector<std::string> actions;
  for (const auto& event : Journal()) actions.push_back(event.Action);
  // Refused edits leave no event, so four name attempts before printing and one after it count as
  // one. Deleting a note is not journalled under the update actions, hence 1 for each, whereas
  // clearing a course is, hence 2.
  auto count = [&](std::string_view action) { return std::count(actions.begin(), actions.end(), action); };
  EXPECT_EQ(count(rec::Journal::ProductNameUpdated), 1);
  EXPECT_EQ(count(rec::Journal::OrderNotesUpdated), 1);
  EXPECT_EQ(count(rec::Journal::ProductNotesUpdated), 1);
  EXPECT_EQ(count(rec::Journal::OrderInvoiceNotesUpdated), 1);
  EXPECT_EQ(count(rec::Journal::ProductCourseUpdated), 2);
}

TEST_F(BillItemsTest, OptionsArePricedReplacedAndRemoved) {
  DataStructures::Modificator modificator;
  modificator.Id = Id("00000000000000000000ac01");
  modificator.Active = true;
  // 2500 is 25%: D goes from 1200000 to 900000, and with quantity 3 the option totals 2700000.
  modificator.Discount = 2500;
  modificator.OrderOptionsCategoriesIds = {kGroup};
  // Valid every day, all day and without an end, so the result does not depend on when the test
  // runs.
  modificator.ValidConditions.Interval = "daily";
  modificator.ValidConditions.ValidInfinite = true;
  modificator.ValidConditions.IsWholeDay = true;
  ASSERT_TRUE(store_->CreateModificators(ctx_, {modificator}, CurrentSet()));
  const std::string bill = OpenBill();
  const std::string line = AddOk(bill, kCoffee).Products[0].ProductUUId;
  // The last segment is not an id at all: when options are replaced they are taken from the body,
  // and that part of the path is not checked.
  const std::string path = "/bills/bill_options/" + bill + "/" + line + "/not-an-id";
  auto reply = Call(http::verb::post, path,
                    R"({"options":[{"id":")" + kD.Hex() + R"(","group_id":")" + kGroup.Hex() +
                        R"(","quantity":3},{"id":")" + kA.Hex() + R"(","group_id":")" + kGroup.Hex() +
                        R"(","quantity":1},{"id":")" + kA.Hex() + R"(","group_id":")" + kGroup.Hex() +
                        R"(","quantity":1}]})");
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto options = Decode<OrderBill>(reply.body).Products[0].SelectedOptions;
  // A was sent twice and stays as two entries. Repeats are ignored when lines are compared but not
  // merged when they are stored.
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].OriginalPrice, 1200000);
  EXPECT_EQ(options[0].Discount, 2500);
  EXPECT_EQ(options[0].Price, 900000);
  EXPECT_EQ(options[0].TotalPrice, 2700000);

  // Removing by product id takes off both entries of A at once and leaves D.
  auto removed = Call(http::verb::delete_, "/bills/bill_options/" + bill + "/" + line + "/" + kA.Hex());
  ASSERT_EQ(removed.status, 200u);
  options = Decode<OrderBill>(removed.body).Products[0].SelectedOptions;
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0].ProductId, kD);

  // The list replaces what was there and is not added to it, so an empty one clears the options.
  auto emptied = Call(http::verb::post, path, R"({"options":[]})");
  ASSERT_EQ(emptied.status, 200u);
  EXPECT_TRUE(Decode<OrderBill>(emptied.body).Products[0].SelectedOptions.empty());
}

TEST_F(BillItemsTest, JoinProductsMergesEqualLinesUnlessRightsAreTimed) {
  // The base line from which the others are copied. a2 differs only in its uuids and should merge
  // with it; b has another product and should not.
  DataStructures::OrderProducts a;
  a.Product.Id = kCoffee;
  a.ProductUUId = "a";
  a.Quantity = 100;
  a.JoinedProductsUuid = {"a"};
  auto b = a;
  b.Product.Id = kBread;
  b.ProductUUId = "b";
  auto a2 = a;
  a2.ProductUUId = "a2";
  a2.JoinedProductsUuid = {"a2"};
  // A number in the custom data keeps even identical lines apart, while the same value as text
  // lets them merge.
  auto numberData = a;
  numberData.CustomData["k"] = platform::RawJSON("1");
  auto textData = a;
  textData.CustomData["k"] = platform::RawJSON(R"("1")");
  // Posts the lines themselves; no bill is named and none has to exist in the store.
  auto join = [&](platform::List<DataStructures::OrderProducts> lines) {
    auto reply = Call(http::verb::post, "/bills/join_products", platform::json::Encode(lines).value());
    EXPECT_EQ(reply.status, 200u) << reply.body;
    return Decode<platform::List<DataStructures::OrderProducts>>(reply.body);
  };
  // b stands between the equal lines on purpose: a2 must find a beyond its direct neighbour. The
  // merged line keeps the first place, has quantity 100 + 100 = 200 and lists both uuids.
  auto joined = join({a, b, a2});
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(joined[0].Quantity, 200);
  EXPECT_EQ(joined[0].JoinedProductsUuid.Items(), (std::vector<std::string>{"a", "a2"}));
  EXPECT_EQ(joined[1].ProductUUId, "b");
  EXPECT_EQ(join({numberData, numberData}).size(), 2u);
  EXPECT_EQ(join({textData, textData}).size(), 1u);
  EXPECT_EQ(Call(http::verb::post, "/bills/join_products", "[]").body, "[]");

  // With timed rights the same three lines come back unmerged.
  recorder_->timeLimited_ = true;
  EXPECT_EQ(join({a, b, a2}).size(), 3u);
}

TEST_F(BillItemsTest, PushesCarryTheFormTheirEditTypeNames) {
  // Calls the push logic without a route and returns just what this one call sent, as earlier
  // pushes are cleared first.
  auto sent = [&](Logic::TabPushPayload payload, std::string_view editType) {
    ClearPushes();
    EXPECT_TRUE(logic_->Area<Logic::TabPushes>().SyncOpenTabBill(std::move(payload), editType));
    return recorder_->Pushes();
  };
  // A bare table id is sent as JSON text, so the payload includes the quotes.
  auto pushes = sent(Logic::TableIdText{kTable.Hex()}, "deleteTable");
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].payload, "\"" + kTable.Hex() + "\"");

  auto message = std::make_shared<TarnoEndpointAPI_gRPC::ProcessPaymentType>();
  // A protobuf message is sent in its binary form, not as JSON, which would have given at least
  // "{}".
  pushes = sent(std::shared_ptr<const TarnoEndpointAPI_gRPC::ProcessPaymentType>(message), "process_payment");
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].payload, "") << "an empty message is zero bytes";

  // With the register's sync off only issued bills and invoice notes go.
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = kRegister;
  StoreCashRegister(cashRegister);
  EXPECT_TRUE(sent(OrderBill{}, "updateTab").empty());
  EXPECT_EQ(sent(DataStructures::IssuedBill{}, "issuedBill").size(), 1u);
  // The issued bill pushed just above would otherwise still be in the recorder and be counted with
  // the note.
  ClearPushes();
  ASSERT_TRUE(logic_->Area<Logic::TabPushes>().SyncIssuedBillInvoiceNote(
      "ib-1", "note", test_support::At("2024-06-15T12:00:00.900Z")));
  // Read directly because this push has its own method and does not pass through the lambda.
  pushes = recorder_->Pushes();
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].editType, "update_issued_bill_invoice_note");
  TarnoEndpointAPI_gRPC::UpdateIssuedBillInvoiceNoteData note;
  ASSERT_TRUE(note.ParseFromString(pushes[0].payload));
  // The timestamp travels in whole seconds, and the fraction is cut off, not rounded: 12:00:00.900
  // becomes 12:00:00.
  EXPECT_EQ(note.last_edit_timestamp(), test_support::At("2024-06-15T12:00:00Z").Unix());
  logic_->Area<Logic::TabPushes>().syncArchivedBillToCloud(DataStructures::DeletedOrderBill{});
  EXPECT_TRUE(recorder_->Archives().empty()) << "sync is off";

  // Once the register is stored again with sync on, the same call sends one archive holding one
  // bill, so the setting is read on each call and not kept from before.
  cashRegister.EnableSync = true;
  StoreCashRegister(cashRegister);
  logic_->Area<Logic::TabPushes>().syncArchivedBillToCloud(DataStructures::DeletedOrderBill{});
  ASSERT_EQ(recorder_->Archives().size(), 1u);
  EXPECT_EQ(recorder_->Archives()[0].size(), 1u);

  // A payload of another kind than the edit type is never sent.
  EXPECT_FALSE(logic_->Area<Logic::TabPushes>().SyncOpenTabBill(OrderBill{}, "updateTable"));
}

}  // namespace
}  // namespace HTTP_API
