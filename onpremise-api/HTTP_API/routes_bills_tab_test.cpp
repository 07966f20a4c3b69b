// Quantities, discounts, removing and closing bills, and the order, change and reprint tickets, through
// the bill routes over a real store, the real print dispatcher and the fake printer service.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "onpremise-api/HTTP_API/bills_test_fixture.h"
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"
#include "onpremise-api/services/PrintRequest/print_dispatcher.h"
#include "testing/fake_printer/fake_printer.h"

namespace HTTP_API {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::OrderBill;
using test_support::Id;

// Drives the bill routes end to end: a request made with Call passes through the real logic and
// store, and its tickets end up in a fake printer that records what it was sent. SetUp replaces
// the base fixture's logic_ with one wired to that printer and stores a small catalogue. Tests
// open a bill, add lines, often use Rewrite to put the stored bill into a state such as "already
// printed", and then check the answer, the stored bill, pushes, journal and tickets. Quantities
// count hundredths of a piece, so 100 is one piece, and prices count millionths, so 2000000 prints
// as 2.00.
class TabRoutesTest : public BillsRoutesTest {
 protected:
  // The order matters: the base fixture supplies the store, lock and cloud parts handed on here,
  // the fake printer must be running before its address is put in the environment, and the address
  // must be there before the printer client is made. Start is called last, once logic_ has been
  // replaced and the catalogue is complete.
  void SetUp() override {
    BillsRoutesTest::SetUp();
    auto started = fake_printer::FakePrinter::Start();
    ASSERT_TRUE(started) << started.error().Message();
    printer_ = std::move(*started);
    ::setenv(gRPCLogicPrinterService::kTargetVariable, printer_->Address().c_str(), 1);
    Logic::Collaborators with;
    with.db = store_;
    with.mutexLock = mutexLock_;
    with.grpc = cloud_;
    with.printRequest = std::make_shared<PrintRequest::PrintDispatcher>(
        std::make_shared<gRPCLogicPrinterService::PrinterServiceClient>(), Seams::AbsentCloudLink(), store_);
    auto logic = Logic::NewController(ctx_, std::move(with));
    ASSERT_TRUE(logic);
    logic_ = *logic;

    // The whole catalogue below is written under this one set, and tests that change it later
    // write under CurrentSet() too.
    const std::string set = CurrentSet();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.EnableSync = true;
    cashRegister.PrinterId = kKitchen;
    cashRegister.LocalNetwork = true;
    StoreCashRegister(cashRegister);
    // Both printers hang on the same register, so an order from it can reach either one unless a
    // test narrows AllowedCashRegisters.
    for (const auto& id : {kKitchen, kBar}) {
      DataStructures::PrinterConfig printer;
      printer.Id = id;
      printer.InterfaceType = 0;
      printer.Interface = "usb://" + id.Hex();
      printer.CashRegister = kRegister;
      ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, printer, set));
    }
    ASSERT_TRUE(store_->CreateCourseMenuConfiguration(ctx_, DataStructures::CourseMenuConfiguration{}, set));
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    ana.PrintName = "Ana N.";
    // Ana holds the rights the tests exercise: giving discounts, editing ordered lines and
    // deleting orders. Bor below only gets the right to edit all tables, which makes him the
    // caller for refused discounts and deletions.
    ana.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{DataStructures::PermissionAddDiscount};
    ana.EmployeePermissionGroup.TimeLimitedPermissions.EditOrderedProducts.Type = "enabled";
    ana.EmployeePermissionGroup.TimeLimitedPermissions.DeleteOrder.Type = "enabled";
    StoreEmployee(ana);
    DataStructures::Employee bor;
    bor.Id = kBor;
    bor.Name = "Bor";
    bor.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{DataStructures::PermissionEditAllTables};
    StoreEmployee(bor);
    // The three products cover each printing case: soup goes to one printer, beer to two and water
    // to none. Ordering one of each on separate bills therefore gives 1 + 2 + 0 = 3 tickets.
    WithPrinters(AddProduct(kSoup, "Juha", 2000000), {kKitchen});
    WithPrinters(AddProduct(kBeer, "Pivo", 3000000), {kKitchen, kBar});
    AddProduct(kWater, "Voda", 1000000);
    Start();
  }

  // The variable belongs to the whole process, so it is cleared here to keep a later test from
  // dialling a printer that is gone.
  void TearDown() override {
    BillsRoutesTest::TearDown();
    ::unsetenv(gRPCLogicPrinterService::kTargetVariable);
  }

  // Stores the product again with its printer list replaced, not extended. The ASSERT ends only
  // this helper, so a failed write marks the test as failed but lets the caller carry on.
  void WithPrinters(DataStructures::Product product, std::vector<platform::ObjectId> printers) {
    product.PrinterIds = platform::List<platform::ObjectId>::Empty();
    for (const auto& id : printers) product.PrinterIds.push_back(id);
    ASSERT_TRUE(store_->CreateProducts(ctx_, {product}, CurrentSet()));
  }

  // Adds the product; the new line's uuid.
  std::string Add(const std::string& bill, const platform::ObjectId& product) {
    // The body is an empty JSON object, so the line takes the defaults, which is one piece. EXPECT
    // is used because gtest's ASSERT macros cannot return from a function that has a result.
    auto reply = Call(http::verb::post, "/bills/" + bill + "/" + product.Hex(), "{}");
    EXPECT_EQ(reply.status, 200u) << reply.body;
    return Decode<Added>(reply.body).item_uuid;
  }

  // Reads the bill straight from the store, to show what was really written and not only what a
  // route answered. If the read fails, the test is marked as failed and an empty bill comes back,
  // so callers that index Products rely on the bill being there.
  OrderBill Stored(const std::string& bill) {
    auto read = store_->GetBillById(ctx_, bill);
    EXPECT_TRUE(read) << bill;
    return read ? *read : OrderBill{};
  }

  // Changes the stored bill as a test needs it (printed marks, options, quantities).
  template <class Edit>
  void Rewrite(const std::string& bill, Edit edit) {
    // Reads, edits and writes back the whole bill without going through a route, so no permission
    // check, ticket or change record comes from the edit itself.
    auto stored = Stored(bill);
    edit(stored);
    ASSERT_TRUE(store_->UpdateBill(ctx_, stored));
  }

  // Returns the recorded calls of one report type. Tickets are sent from background tasks, so it
  // waits for those first; reading the printer sooner could miss some. The calls are not used up
  // by reading: after an order of three tickets and a reprint of one, the result holds four.
  std::vector<fake_printer::FakePrintCall> Tickets(PrintService::ReportType type) {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    std::vector<fake_printer::FakePrintCall> out;
    for (auto& call : printer_->Calls()) {
      if (call.envelope.report_type() == type) out.push_back(std::move(call));
    }
    return out;
  }

  // The action names in journal order, so back() is the latest event.
  std::vector<std::string> Actions() {
    std::vector<std::string> out;
    for (const auto& event : Journal()) out.push_back(event.Action);
    return out;
  }

  // Owned by the fixture and recreated for each test, so calls from one test never count in
  // another.
  std::unique_ptr<fake_printer::FakePrinter> printer_;
  const platform::ObjectId kKitchen = Id("0000000000000000000000f1");
  const platform::ObjectId kBar = Id("0000000000000000000000f2");
  const platform::ObjectId kSoup = Id("00000000000000000000aa01");
  const platform::ObjectId kBeer = Id("00000000000000000000aa02");
  const platform::ObjectId kWater = Id("00000000000000000000aa03");
  // Ids only: no discount exists under them until the discount test stores the two.
  const platform::ObjectId kTen = Id("00000000000000000000dd10");
  const platform::ObjectId kTwenty = Id("00000000000000000000dd20");
};

// Steps move a line by one whole piece, and a line that reaches zero this way leaves the bill.
TEST_F(TabRoutesTest, StepsUpAndDownAndTheirEdges) {
  const std::string bill = OpenBill();
  const std::string soup = Add(bill, kSoup);
  const std::string water = Add(bill, kWater);
  // The last path part names the employee the step is made for, which the removal case further
  // down swaps for an id no employee has.
  auto sum = [&](const std::string& line, const std::string& type) {
    return Call(http::verb::post, "/bills/" + bill + "/" + line + "/" + type + "/quantity/" + kAna.Hex());
  };
  // One and a half pieces: a step down takes 100 off 150 and leaves 50, so the fraction survives
  // and the line stays.
  Rewrite(bill, [](OrderBill& b) { b.Products[0].Quantity = 150; });
  auto reply = sum(soup, "decrement");
  ASSERT_EQ(reply.status, 200u) << reply.body;
  EXPECT_EQ(Decode<OrderBill>(reply.body).Products[0].Quantity, 50);

  // Only the exact lower-case texts step.
  reply = sum(soup, "Increment");
  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, R"({"error":"naroben tip povečave"})");

  // A line at or below zero does not rise.
  Rewrite(bill, [](OrderBill& b) { b.Products[0].Quantity = 0; });
  reply = sum(soup, "increment");
  ASSERT_EQ(reply.status, 200u) << reply.body;
  EXPECT_EQ(Decode<OrderBill>(reply.body).Products[0].Quantity, 0);

  // Removing needs an employee the catalogue knows; nothing is written before.
  reply = Call(http::verb::post, "/bills/" + bill + "/" + water + "/decrement/quantity/" + kRoom.Hex());
  EXPECT_EQ(reply.status, 422u);
  // Both soup and water are still stored, so the refused removal left the bill as it was.
  EXPECT_EQ(Stored(bill).Products.size(), 2u);

  // One piece down removes the line and keeps a deleted-line record, which names who removed it but
  // answers no PIN to whoever asks.
  DataStructures::Employee ana;
  // Ana is stored again with a PIN so that the checks below have a value to look for; without one,
  // an empty AccessPIN in the answer would prove nothing.
  ana.Id = kAna;
  ana.Name = "Ana";
  ana.AccessPIN = "4711";
  StoreEmployee(ana);
  reply = sum(water, "decrement");
  ASSERT_EQ(reply.status, 200u) << reply.body;
  ASSERT_EQ(Decode<OrderBill>(reply.body).Products.size(), 1u);
  reply = Call(http::verb::get, "/bills/deleted/" + bill);
  ASSERT_EQ(reply.status, 200u);
  auto deleted = Decode<platform::List<DataStructures::DeletedProduct>>(reply.body);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].Product.ProductUUId, water);
  EXPECT_EQ(deleted[0].Employee.Id, kAna);
  EXPECT_EQ(deleted[0].Employee.AccessPIN, "");
  // Searching the raw body also catches the PIN under a field that Decode would skip.
  EXPECT_EQ(reply.body.find("4711"), std::string::npos) << reply.body;
  // A bill with no deleted lines on record answers an empty list, not an error.
  EXPECT_EQ(Call(http::verb::get, "/bills/deleted/unknown").body, "[]");

  const auto actions = Actions();
  // Five steps were requested and three accepted; the journal holds one deletion and two quantity
  // updates for them.
  EXPECT_EQ(std::count(actions.begin(), actions.end(), rec::Journal::ProductDeleted), 1);
  EXPECT_EQ(std::count(actions.begin(), actions.end(), rec::Journal::ProductQuantityUpdated), 2);
}

// Once a line has been printed, the kitchen must hear of later changes, so the bill keeps one
// record per line with the difference from the printed quantity. Further changes update that
// record and do not add another.
TEST_F(TabRoutesTest, PrintedLinesKeepTheirNetChange) {
  const std::string bill = OpenBill();
  const std::string soup = Add(bill, kSoup);
  Rewrite(bill, [](OrderBill& b) {
    // Three printed pieces are the base for the arithmetic below. The option is there to show
    // which route carries its price into the record.
    b.Products[0].Quantity = 300;
    b.Products[0].Printed = true;
    DataStructures::ProductOrderOptionBill option;
    option.ProductId = Id("00000000000000000000ee01");
    option.Name = "Kruh";
    option.Quantity = 1;
    option.Price = 500000;
    b.Products[0].SelectedOptions = {option};
  });
  auto set = [&](int q) {
    auto reply = Call(http::verb::post, "/bills/" + bill + "/" + soup + "/quantity/" + std::to_string(q));
    EXPECT_EQ(reply.status, 200u) << reply.body;
    return Decode<OrderBill>(reply.body);
  };
  set(500);
  // The line goes 300, 500, 200. The record is measured from the printed 300 and not from the
  // previous 500, so it ends at 200 - 300 = -100.
  auto after = set(200);
  ASSERT_EQ(after.DeletedOrderProducts.size(), 1u);
  const auto& record = after.DeletedOrderProducts[0];
  EXPECT_EQ(record.OriginalQuantity, 300);
  EXPECT_EQ(record.Quantity, -100);
  EXPECT_EQ(record.OrderOptions[0].Price, 0);  // set quantities carry no option prices

  // Stepping carries option prices; a removal turns the record into the whole cancellation.
  Rewrite(bill, [](OrderBill& b) {
    // Emptying the records makes the present 200 the new base, and the option price is put back to
    // a known value before stepping.
    b.DeletedOrderProducts = {};
    b.Products[0].SelectedOptions[0].Price = 500000;
  });
  auto step = [&](const char* type) {
    auto reply = Call(http::verb::post, "/bills/" + bill + "/" + soup + "/" + type + "/quantity/" + kAna.Hex());
    EXPECT_EQ(reply.status, 200u) << reply.body;
    return Decode<OrderBill>(reply.body);
  };
  // 200 steps down to 100, so the new record holds -100.
  after = step("decrement");
  ASSERT_EQ(after.DeletedOrderProducts.size(), 1u);
  EXPECT_EQ(after.DeletedOrderProducts[0].Quantity, -100);
  EXPECT_EQ(after.DeletedOrderProducts[0].OrderOptions[0].Price, 500000);
  // 100 steps down to 0, the line goes, and the record grows from -100 to the full -200.
  after = step("decrement");
  ASSERT_EQ(after.Products.size(), 0u);
  // The emptied bill was ordered at once: its cancellation went out and the records were cleared.
  EXPECT_EQ(Stored(bill).DeletedOrderProducts.size(), 0u);
  auto changes = Tickets(PrintService::PrintChangedProducts);
  // One ticket in all: the earlier changes were only recorded, and nothing was sent until the bill
  // ran empty. It carries a single product of -200, not two of -100.
  ASSERT_EQ(changes.size(), 1u);
  auto ticket = changes[0].Payload<PrintService::PrintedOrder>();
  ASSERT_EQ(ticket.products_size(), 1);
  EXPECT_EQ(ticket.products(0).quantity(), -200);
}

// A printed line at zero accepts the request but stays at zero. No difference may be recorded, or
// the next order would send the kitchen a change that never happened.
TEST_F(TabRoutesTest, AnIncrementThatDoesNotStepRecordsNothing) {
  const std::string bill = OpenBill();
  const std::string soup = Add(bill, kSoup);
  Rewrite(bill, [](OrderBill& b) {
    b.Products[0].Quantity = 0;
    b.Products[0].Printed = true;
  });
  auto reply = Call(http::verb::post, "/bills/" + bill + "/" + soup + "/increment/quantity/" + kAna.Hex());
  ASSERT_EQ(reply.status, 200u) << reply.body;
  EXPECT_EQ(Decode<OrderBill>(reply.body).DeletedOrderProducts.size(), 0u);
}

// The same option can appear twice on a line. Setting a count reaches both entries, while a step
// touches only the first one that fits.
TEST_F(TabRoutesTest, OptionCountsSetEveryMatchStepTheFirstAboveTheFloor) {
  const std::string bill = OpenBill();
  const std::string soup = Add(bill, kSoup);
  const auto kBread = Id("00000000000000000000ee01");
  Rewrite(bill, [&](OrderBill& b) {
    DataStructures::ProductOrderOptionBill option;
    option.ProductId = kBread;
    option.Name = "Kruh";
    option.Quantity = 1;
    // Two entries with the same ProductId, to tell "every match" from "the first match".
    b.Products[0].SelectedOptions = {option, option};
  });
  const std::string base = "/bills/bill_options/" + bill + "/" + soup;
  auto reply = Call(http::verb::post, base + "/quantity/" + kBread.Hex() + "/3");
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto options = Decode<OrderBill>(reply.body).Products[0].SelectedOptions;
  EXPECT_EQ(options[0].Quantity, 3);
  EXPECT_EQ(options[1].Quantity, 3);
  // From 3 and 3, one step down gives 2 and 3: only the first entry moves.
  reply = Call(http::verb::post, base + "/sum/" + kBread.Hex() + "/decrement");
  ASSERT_EQ(reply.status, 200u) << reply.body;
  options = Decode<OrderBill>(reply.body).Products[0].SelectedOptions;
  EXPECT_EQ(options[0].Quantity, 2);
  EXPECT_EQ(options[1].Quantity, 3);
  EXPECT_EQ(Call(http::verb::post, base + "/sum/" + kBread.Hex() + "/up").body,
            R"({"error":"naroben tip povečave"})");

  // A request wrong in both the option and the count is answered about the count.
  reply = Call(http::verb::post, base + "/quantity/nope/2.5");
  // "nope" is no object id and "2.5" is no whole number. The error speaks of the number, so the
  // count is parsed first; with a valid count the next request gets as far as the id.
  EXPECT_EQ(reply.status, 400u);
  EXPECT_NE(reply.body.find("invalid syntax"), std::string::npos) << reply.body;
  reply = Call(http::verb::post, base + "/quantity/nope/2");
  EXPECT_EQ(reply.status, 400u);
  EXPECT_EQ(reply.body, R"({"error":"the provided hex string is not a valid ObjectID"})");
}

// Combines three catalogue settings that shape a ticket: courses split it into sections, a
// printer's register filter can hold it back, and returnable packaging adds to the price.
TEST_F(TabRoutesTest, CourseSectionsFiltersAndPackaging) {
  const std::string set = CurrentSet();
  DataStructures::CourseMenuConfiguration courses;
  courses.Enabled = true;
  ASSERT_TRUE(store_->CreateCourseMenuConfiguration(ctx_, courses, set));
  // The bar serves other registers only.
  auto bar = store_->GetPrinterConfigById(ctx_, set, kBar);
  ASSERT_TRUE(bar);
  // The list does not hold this test's register, so tickets for the bar are dropped while those
  // for the kitchen still go out.
  bar->AllowedCashRegisters = {Id("0000000000000000000000c9")};
  ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, *bar, set));
  // Beer comes with a bottle deposit of 0.25.
  const auto kBottle = Id("0000000000000000000000a7");
  DataStructures::ReturnablePackagingType bottle;
  bottle.Id = kBottle;
  bottle.Price = 250000;
  DataStructures::ReturnablePackagingConfiguration packaging;
  packaging.ReturnablePackagingEnabled = true;
  packaging.ReturnablePackagings = {bottle};
  ASSERT_TRUE(store_->CreateReturnablePackagingConfiguration(ctx_, packaging, set));
  auto beer = store_->GetProductById(ctx_, set, kBeer);
  ASSERT_TRUE(beer);
  // The options are optional and unset so far, so they must be created before their fields can be
  // written.
  beer->AdditionalProductOptions.emplace();
  beer->AdditionalProductOptions->ReturnablePackagingEnabled = true;
  beer->AdditionalProductOptions->ReturnablePackagingId = kBottle;
  ASSERT_TRUE(store_->CreateProducts(ctx_, {*beer}, set));

  const std::string bill = OpenBill();
  Add(bill, kSoup);
  Add(bill, kBeer);
  // The last value is the section's place in the order. Starter with 1 must print before main with
  // 3, although the main course's line comes first on the bill. The unnamed section has the lowest
  // value, 0, and still goes last, so a missing name outweighs the number.
  DataStructures::CourseMenu main{Id("00000000000000000000cc03"), "Glavna", "G", 3};
  DataStructures::CourseMenu starter{Id("00000000000000000000cc01"), "Predjed", "P", 1};
  DataStructures::CourseMenu unnamed{Id("00000000000000000000cc00"), "", "", 0};
  Rewrite(bill, [&](OrderBill& b) {
    b.Products[0].CourseMenu = main;
    auto second = b.Products[0];
    // The copy needs its own uuid, because lines are told apart by it.
    second.ProductUUId = "second-soup";
    second.CourseMenu = starter;
    b.Products.push_back(second);
  });
  auto reply = Call(http::verb::post, "/bills/print/" + kTable.Hex() + "/" + bill);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto orders = Tickets(PrintService::PrintedOrderPrintout);
  ASSERT_EQ(orders.size(), 1u);  // the bar's filter keeps its ticket back
  auto ticket = orders[0].Payload<PrintService::PrintedOrder>();
  // Beer is meant for kitchen and bar, so the kitchen's ticket says there is more to the order
  // even though the bar's is never sent.
  EXPECT_TRUE(ticket.more_to_order());  // counted before the filter
  ASSERT_EQ(ticket.course_menu_size(), 2);
  EXPECT_EQ(ticket.course_menu(0).course_menu(), "Predjed");
  EXPECT_EQ(ticket.course_menu(1).course_menu(), "Glavna");
  ASSERT_EQ(ticket.products_size(), 1);  // the beer, outside any course
  // 2.00 + 2.00 for the soups, plus 3.00 + 0.25 for the beer and its bottle, makes 7.25. The total
  // covers lines inside and outside the sections.
  EXPECT_EQ(ticket.total_price(), "7.25");  // both soups and the beer with its bottle

  // Two equal cancellations in one section merge; the unnamed section goes last; a bottle goes with beer.
  std::vector<DataStructures::DeletedOrderProduct> records;
  // The two records differ only in their uuid, which does not stop them from being merged on the
  // ticket.
  for (int i = 0; i < 2; ++i) {
    DataStructures::DeletedOrderProduct soup;
    soup.ProductId = kSoup;
    soup.ProductUUID = "soup" + std::to_string(i);
    soup.Name = "Juha";
    soup.Quantity = -100;
    soup.Price = 2000000;
    soup.CourseMenu = starter;
    records.push_back(soup);
  }
  DataStructures::DeletedOrderProduct pint;
  pint.ProductId = kBeer;
  pint.ProductUUID = "pint";
  pint.Name = "Pivo";
  pint.Quantity = -200;
  pint.Price = 3000000;
  pint.CourseMenu = unnamed;
  records.push_back(pint);
  // The lines themselves were marked as printed by the order above, so the next order has only
  // these records to send.
  Rewrite(bill, [&](OrderBill& b) {
    b.DeletedOrderProducts = {};
    for (const auto& r : records) b.DeletedOrderProducts.push_back(r);
  });
  reply = Call(http::verb::post, "/bills/print/" + kTable.Hex() + "/" + bill);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto changes = Tickets(PrintService::PrintChangedProducts);
  ASSERT_EQ(changes.size(), 1u);
  ticket = changes[0].Payload<PrintService::PrintedOrder>();
  ASSERT_EQ(ticket.course_menu_size(), 2);
  EXPECT_EQ(ticket.course_menu(0).course_menu(), "Predjed");
  ASSERT_EQ(ticket.course_menu(0).printed_order_product_size(), 1);
  // Merging adds the quantities, -100 and -100, but keeps the first record's price of -2.00.
  EXPECT_EQ(ticket.course_menu(0).printed_order_product(0).quantity(), -200);
  EXPECT_EQ(ticket.course_menu(0).printed_order_product(0).price(), "-2.00");  // the first one's price
  EXPECT_EQ(ticket.course_menu(1).course_menu(), "");
  // Two pieces at 3.00 + 0.25 each give -6.50.
  EXPECT_EQ(ticket.course_menu(1).printed_order_product(0).price(), "-6.50");  // two pints, two bottles
  // The total still counts both soups, although the merged line shows the price of one: -4.00 -
  // 6.50 = -10.50.
  EXPECT_EQ(ticket.total_price(), "-10.50");
  EXPECT_EQ(Stored(bill).DeletedOrderProducts.size(), 0u);
}

// The larger of the predefined and the automatic discount wins, and an enabled cap then limits it.
// The type turns to "max_discount" only when the cap really cut the value; otherwise it is
// "predefined", even where the automatic discount was the larger.
TEST(LineDiscountChoice, CapAutomaticAndPredefined) {
  struct Case {
    std::int64_t predefined, automatic;
    // Empty means a product without additional options. Otherwise the pair holds whether the cap
    // is enabled and its value. With {true, 0} the cap is real and brings 300 down to 0, while
    // {false, 800} is ignored and 1000 stays. An automatic 700 under a cap of 800 passes uncut.
    std::optional<std::pair<bool, std::int64_t>> cap;
    std::int64_t value;
    std::string type;
  } cases[] = {
      {1000, 1500, std::nullopt, 1500, "predefined"}, {1000, 500, std::nullopt, 1000, "predefined"},
      {1000, 1000, std::nullopt, 1000, "predefined"}, {1000, 0, std::pair{true, 800}, 800, "max_discount"},
      {500, 900, std::pair{true, 800}, 800, "max_discount"}, {500, 700, std::pair{true, 800}, 700, "predefined"},
      {300, 0, std::pair{true, 0}, 0, "max_discount"},     {1000, 0, std::pair{false, 800}, 1000, "predefined"},
  };
  for (const auto& c : cases) {
    std::optional<DataStructures::AdditionalProductOptions> options;
    if (c.cap) {
      options.emplace();
      options->MaxDiscountEnabled = c.cap->first;
      options->MaxDiscount = c.cap->second;
    }
    auto chosen = Logic::Tabs::chooseLineDiscount(c.predefined, c.automatic, options);
    EXPECT_EQ(chosen.Value, c.value) << c.predefined << " " << c.automatic;
    EXPECT_EQ(chosen.Type, c.type) << c.predefined << " " << c.automatic;
  }
}

// Covers giving and taking back discounts on a line and on the whole bill, including the rule that
// a bill discount may not be smaller than the buyer's own.
TEST_F(TabRoutesTest, DiscountsOnLinesAndBills) {
  ASSERT_TRUE(store_->CreatePredefinedDiscounts(
      ctx_, {DataStructures::PredefinedDiscount{kTen, "10", 1000}, DataStructures::PredefinedDiscount{kTwenty, "20", 2000}},
      CurrentSet()));
  const std::string bill = OpenBill();
  const std::string soup = Add(bill, kSoup);
  auto reply = Call(http::verb::post, "/bills/" + bill + "/" + soup + "/discount/" + kTen.Hex());
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto priced = Decode<OrderBill>(reply.body);
  EXPECT_EQ(priced.Products[0].Discount, 1000);
  EXPECT_EQ(priced.Products[0].DiscountType, "predefined");
  EXPECT_TRUE(priced.Products[0].DiscountCanBeTransferred);
  reply = Call(http::verb::delete_, "/bills/" + bill + "/" + soup + "/discount");
  ASSERT_EQ(reply.status, 200u) << reply.body;
  priced = Decode<OrderBill>(reply.body);
  EXPECT_EQ(priced.Products[0].Discount, 0);
  EXPECT_EQ(priced.Products[0].DiscountType, "");
  // Taking the discount off resets all three fields, so the line no longer counts as having a
  // discount that can be transferred.
  EXPECT_FALSE(priced.Products[0].DiscountCanBeTransferred);

  // A buyer with a larger discount refuses a smaller bill discount; an unknown one does not.
  Rewrite(bill, [&](OrderBill& b) {
    // The buyer's discount is 2000. The bill discount of 1000 is below it and is refused, while
    // 2000 is equal and passes.
    b.Buyer.emplace();
    b.Buyer->PredefinedDiscountId = kTwenty;
  });
  reply = Call(http::verb::post, "/bills/" + bill + "/discount/" + kTen.Hex());
  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, R"({"error":"Na računu je že izbran višji popust"})");
  EXPECT_EQ(Stored(bill).Discount, 0);
  reply = Call(http::verb::post, "/bills/" + bill + "/discount/" + kTwenty.Hex());
  ASSERT_EQ(reply.status, 200u) << reply.body;
  // The buyer now points to a discount that is not stored, so there is nothing to compare with and
  // 1000 is accepted.
  Rewrite(bill, [&](OrderBill& b) { b.Buyer->PredefinedDiscountId = Id("00000000000000000000dd99"); });
  reply = Call(http::verb::post, "/bills/" + bill + "/discount/" + kTen.Hex());
  ASSERT_EQ(reply.status, 200u) << reply.body;
  EXPECT_EQ(Decode<OrderBill>(reply.body).Discount, 1000);  // replaces the larger one
  // kRoom is not the id of any discount, so the lookup fails with 422.
  EXPECT_EQ(Call(http::verb::post, "/bills/" + bill + "/discount/" + kRoom.Hex()).status, 422u);

  // Without the discount permission neither adding nor removing; the bill is not even read.
  reply = Call(http::verb::delete_, "/bills/missing/discount", {}, kBor);
  // The bill does not exist, yet the answer is about the permission and not "not found", which
  // shows that the permission is checked first.
  EXPECT_EQ(reply.status, 422u);
  EXPECT_EQ(reply.body, R"({"error":"user does not have permissions to add discount"})");
  reply = Call(http::verb::delete_, "/bills/" + bill + "/discount");
  ASSERT_EQ(reply.status, 200u);
  EXPECT_EQ(Decode<OrderBill>(reply.body).Discount, 0);

  const auto actions = Actions();
  // On the line, one discount was given and one removed. On the bill, 2000 and 1000 were given and
  // one was removed. The refused requests leave no event.
  EXPECT_EQ(std::count(actions.begin(), actions.end(), rec::Journal::ProductDiscountUpdated), 2);
  EXPECT_EQ(std::count(actions.begin(), actions.end(), rec::Journal::OrderDiscountUpdated), 3);
}

// Two bills share the table. Removing the first leaves the table open; closing the second, the
// last one, closes the table as well.
TEST_F(TabRoutesTest, DeletingTheLastBillClosesTheTable) {
  const std::string first = OpenBill();
  const std::string second = OpenBill();
  Add(first, kSoup);
  // Only a printed line has to be cancelled in the kitchen, so this mark is what brings about the
  // record and the change ticket checked below.
  Rewrite(first, [](OrderBill& b) { b.Products[0].Printed = true; });
  Journal();
  ClearPushes();

  auto reply = Call(http::verb::delete_, "/bills/delete_bill/" + first + "/" + kAna.Hex());
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto pushes = Pushes();
  ASSERT_EQ(pushes.size(), 1u);  // the table stays: only "deleteTab"
  EXPECT_EQ(pushes[0].editType, "deleteTab");
  auto removed = Decode<OrderBill>(pushes[0].payload);
  EXPECT_EQ(removed.Type, "removed_by_employee");
  // Clients are told of the cancelled piece in the push, while the archived bill below carries no
  // such records.
  ASSERT_EQ(removed.DeletedOrderProducts.size(), 1u);
  EXPECT_EQ(removed.DeletedOrderProducts[0].Quantity, -100);
  auto archives = recorder_->Archives();
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_EQ(archives[0][0].Type, "removed_by_employee");
  EXPECT_EQ(archives[0][0].OrderBill.DeletedOrderProducts.size(), 0u);
  ASSERT_TRUE(archives[0][0].Employee);
  EXPECT_EQ(Tickets(PrintService::PrintChangedProducts).size(), 1u);
  EXPECT_TRUE(store_->IsTableOpen(ctx_, kTable));

  ClearPushes();
  // A default ObjectId stands in the employee's place, so this closing names nobody, and its
  // archive entry has no Employee.
  reply = Call(http::verb::put, "/bills/close_bill/" + second + "/" + platform::ObjectId().Hex());
  ASSERT_EQ(reply.status, 200u) << reply.body;
  pushes = Pushes();
  ASSERT_EQ(pushes.size(), 2u);
  // The pushes are separate tasks, in no fixed order.
  std::sort(pushes.begin(), pushes.end(), [](const auto& x, const auto& y) { return x.editType < y.editType; });
  // Sorted as text, "deleteTab" comes before "deleteTable" because it is a prefix of it, which
  // fixes the indexes used here.
  EXPECT_EQ(pushes[0].editType, "deleteTab");
  EXPECT_EQ(Decode<OrderBill>(pushes[0].payload).Type, "closed_by_employee");
  EXPECT_EQ(pushes[1].editType, "deleteTable");
  // The payload is a JSON string, so the id arrives in quotes.
  EXPECT_EQ(pushes[1].payload, "\"" + kTable.Hex() + "\"");
  EXPECT_FALSE(store_->IsTableOpen(ctx_, kTable));
  ASSERT_FALSE(recorder_->Archives()[0][0].Employee);
  const auto actions = Actions();
  // Closing a bill is journalled as OrderDeleted just like deleting one, hence two; the table
  // closed once.
  EXPECT_EQ(std::count(actions.begin(), actions.end(), rec::Journal::OrderDeleted), 2);
  EXPECT_EQ(std::count(actions.begin(), actions.end(), rec::Journal::TableClosed), 1);

  EXPECT_EQ(Call(http::verb::delete_, "/bills/delete_bill/" + first + "/" + kAna.Hex()).body,
            R"({"error":"not found"})");
}

// Deleting a bill with printed lines needs a right Bor lacks, but closing the same bill does not.
// Closing still has to tell the kitchen that the printed lines are off.
TEST_F(TabRoutesTest, ClosingSkipsTheDeleteCheckAndCancelsPrintedLines) {
  const std::string bill = OpenBill();
  Add(bill, kSoup);
  Rewrite(bill, [](OrderBill& b) { b.Products[0].Printed = true; });
  ClearPushes();
  // Bor may edit every table but not delete a bill with printed lines: nothing is written.
  auto reply = Call(http::verb::delete_, "/bills/delete_bill/" + bill + "/" + kBor.Hex(), {}, kBor);
  EXPECT_EQ(reply.status, 422u);
  EXPECT_EQ(reply.body, R"({"error":"user does not have permissions to delete this bill"})");
  // The refusal must come before any effect: the bill is still stored, and nothing was pushed or
  // archived.
  EXPECT_TRUE(store_->GetBillById(ctx_, bill));
  EXPECT_TRUE(Pushes().empty());
  EXPECT_TRUE(recorder_->Archives().empty());

  reply = Call(http::verb::put, "/bills/close_bill/" + bill + "/" + kBor.Hex(), {}, kBor);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  EXPECT_FALSE(store_->GetBillById(ctx_, bill));
  auto changes = Tickets(PrintService::PrintChangedProducts);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].Payload<PrintService::PrintedOrder>().products(0).quantity(), -100);
  auto archives = recorder_->Archives();
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_EQ(archives[0][0].Type, "closed_by_employee");
}

// For a bill from the external source, the printed lines still become deleted-line records for the
// clients, but no cancellation is sent to a printer.
TEST_F(TabRoutesTest, ExternalBillsAreCancelledWithoutATicket) {
  const std::string bill = OpenBill();
  // A second bill keeps the table open, so the deletion below pushes only once.
  OpenBill();
  Add(bill, kSoup);
  Rewrite(bill, [](OrderBill& b) {
    b.Products[0].Printed = true;
    b.SourceType = "external_api";
  });
  ClearPushes();
  auto reply = Call(http::verb::delete_, "/bills/delete_bill/" + bill + "/" + kAna.Hex());
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto pushes = Pushes();
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(Decode<OrderBill>(pushes[0].payload).DeletedOrderProducts.size(), 1u);
  EXPECT_EQ(printer_->CallCount(), 0u);
}

// Bills without a table are kept under a default ObjectId. Deleting the last of them leaves one
// bill again, and its new uuid shows that it is a fresh bill and not the old one kept.
TEST_F(TabRoutesTest, TheLastBillWithoutATableIsReplaced) {
  ASSERT_EQ(Call(http::verb::get, "/bills/" + platform::ObjectId().Hex() + "/new").status, 200u);
  auto bills = store_->GetBillsForTableById(ctx_, platform::ObjectId());
  ASSERT_TRUE(bills);
  ASSERT_EQ(bills->size(), 1u);
  const std::string only = (*bills)[0].UUId;
  ASSERT_EQ(Call(http::verb::delete_, "/bills/delete_bill/" + only + "/" + kAna.Hex()).status, 200u);
  bills = store_->GetBillsForTableById(ctx_, platform::ObjectId());
  ASSERT_TRUE(bills);
  ASSERT_EQ(bills->size(), 1u);
  EXPECT_NE((*bills)[0].UUId, only);
}

// Ordering through one bill orders every bill on its table, but only the named bill is answered.
TEST_F(TabRoutesTest, OrderingATableOfThreeBills) {
  const std::string a = OpenBill();
  const std::string b = OpenBill();
  const std::string c = OpenBill();
  Add(a, kSoup);
  Add(b, kBeer);
  Add(c, kWater);
  Rewrite(b, [](OrderBill& bill) {
    bill.BillNote = DataStructures::BillNote{"Za Mojco", ""};
    bill.Products[0].Quantity = 200;
    DataStructures::ProductOrderOptionBill ketchup;
    ketchup.Name = "ketchup";
    ketchup.Quantity = 2;
    DataStructures::ProductOrderOptionBill onion;
    onion.Name = "Onion";
    // A negative count means the option is left out. It prints as "without 1x", using the positive
    // number, and ahead of the ketchup although it is stored after it.
    onion.Quantity = -1;
    bill.Products[0].SelectedOptions = {ketchup, onion};
  });
  Journal();
  ClearPushes();

  auto reply = Call(http::verb::post, "/bills/print/" + kTable.Hex() + "/" + b);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto answered = Decode<OrderBill>(reply.body);
  EXPECT_EQ(answered.UUId, b);
  for (const auto& uuid : {a, b, c}) EXPECT_TRUE(Stored(uuid).Products[0].Printed) << uuid;
  auto pushes = Pushes();
  // One "updateTab" for each of the three bills; other kinds of push are left out of the count.
  EXPECT_EQ(std::count_if(pushes.begin(), pushes.end(), [](const auto& p) { return p.editType == "updateTab"; }), 3);

  auto tickets = Tickets(PrintService::PrintedOrderPrintout);
  // Soup (kitchen), beer (kitchen and bar); water has no printer.
  ASSERT_EQ(tickets.size(), 3u);
  int beerTickets = 0;
  for (const auto& call : tickets) {
    auto ticket = call.Payload<PrintService::PrintedOrder>();
    EXPECT_EQ(ticket.table_name(), "Terasa, T1");
    EXPECT_EQ(ticket.employee(), "Ana N.");
    EXPECT_EQ(ticket.cash_register_origin(), kRegister.Hex());
    // The table, employee and register must be right on every ticket; what follows holds only for
    // the beer's bill.
    if (ticket.order_id() != b) continue;
    ++beerTickets;
    // The beer goes to two printers, so each of them is told that the order has more parts.
    EXPECT_TRUE(ticket.more_to_order());
    EXPECT_EQ(ticket.name_of_order(), "Za Mojco");
    ASSERT_EQ(ticket.products_size(), 1);
    const std::string without = Seams::AbsentLocalization()->GetLocale("", "orders.without");
    ASSERT_EQ(ticket.products(0).options_size(), 2);
    EXPECT_EQ(ticket.products(0).options(0), without + " 1x Onion");
    EXPECT_EQ(ticket.products(0).options(1), "2x ketchup");
    EXPECT_EQ(ticket.products(0).quantity(), 200);
    // The ticket has a single line, so the total equals that line's price.
    EXPECT_EQ(ticket.total_price(), ticket.products(0).price());
  }
  EXPECT_EQ(beerTickets, 2);
  EXPECT_EQ(Actions().back(), rec::Journal::OrderOrdered);

  // Nothing new: no tickets, still journalled.
  printer_->Calls();
  // Every line is printed by now, so ordering again must leave this number unchanged.
  const auto before = printer_->CallCount();
  ASSERT_EQ(Call(http::verb::post, "/bills/print/" + kTable.Hex() + "/" + a).status, 200u);
  EXPECT_EQ(printer_->CallCount(), before);

  // A reprint prints printed lines again and changes nothing.
  reply = Call(http::verb::post, "/bills/print_bill_again/x/" + a);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  EXPECT_EQ(reply.body, "");
  // The three earlier tickets plus one for the soup on the reprinted bill.
  EXPECT_EQ(Tickets(PrintService::PrintedOrderPrintout).size(), 4u);
  EXPECT_EQ(Actions().back(), rec::Journal::OrderReprinted);

  // Someone who may not edit the table orders nothing and journals nothing.
  const auto events = Journal().size();
  // The table now belongs to Ana. The new employee has no permissions, in particular not the one
  // to edit all tables, so the order is refused.
  ASSERT_TRUE(store_->UpdateUserIdOnTable(ctx_, kTable, kAna));
  DataStructures::Employee cid;
  cid.Id = Id("0000000000000000000000e3");
  StoreEmployee(cid);
  reply = Call(http::verb::post, "/bills/print/" + kTable.Hex() + "/" + a, {}, cid.Id);
  EXPECT_EQ(reply.status, 422u);
  EXPECT_EQ(reply.body, R"({"error":"user does not have permissions to edit this table"})");
  EXPECT_EQ(Journal().size(), events);
}

// Records with a negative quantity go on a change ticket and positive ones on the order ticket.
// Prices on change tickets count whole pieces only, while the quantity is printed as it is.
TEST_F(TabRoutesTest, ChangeTicketsPriceWholePiecesAndClearTheRecords) {
  const std::string bill = OpenBill();
  Add(bill, kSoup);
  Rewrite(bill, [](OrderBill& b) {
    DataStructures::DeletedOrderProduct removal;
    removal.ProductId = Id("00000000000000000000aa01");
    removal.ProductUUID = "gone";
    removal.Name = "Juha";
    removal.Quantity = -150;
    removal.OriginalQuantity = 150;
    removal.Price = 2000000;
    // The copies share product and price and differ in uuid and quantity: -150, -50 and +100.
    DataStructures::DeletedOrderProduct half = removal;
    half.ProductUUID = "half";
    half.Quantity = -50;
    DataStructures::DeletedOrderProduct more = removal;
    more.ProductUUID = "more";
    more.Quantity = 100;
    b.DeletedOrderProducts = {removal, half, more};
  });
  auto reply = Call(http::verb::post, "/bills/print/" + kTable.Hex() + "/" + bill);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  // Looks at the raw text because the field must be sent as an empty list; after decoding, a
  // missing field could look the same.
  EXPECT_EQ(reply.body.find("\"deleted_order_products\":[]") != std::string::npos, true) << reply.body;
  auto changes = Tickets(PrintService::PrintChangedProducts);
  ASSERT_EQ(changes.size(), 1u);
  auto ticket = changes[0].Payload<PrintService::PrintedOrder>();
  ASSERT_EQ(ticket.products_size(), 2);
  EXPECT_EQ(ticket.products(0).quantity(), -150);
  // -150 holds one whole piece, so the price is -2.00; -50 holds none, so it is 0.00.
  EXPECT_EQ(ticket.products(0).price(), "-2.00");
  EXPECT_EQ(ticket.products(1).price(), "0.00");
  // Soup has only the kitchen printer, so no other printer gets a part of this order.
  EXPECT_FALSE(ticket.more_to_order());
  // The increase went on the order ticket with the new line.
  auto orders = Tickets(PrintService::PrintedOrderPrintout);
  ASSERT_EQ(orders.size(), 1u);
  // The soup that was just added and the increase of 100.
  EXPECT_EQ(orders[0].Payload<PrintService::PrintedOrder>().products_size(), 2);
}

// A bill kept under a default ObjectId can be ordered like any other; its ticket just has an empty
// table name.
TEST_F(TabRoutesTest, ABillWithoutATablePrintsWithoutATableName) {
  ASSERT_EQ(Call(http::verb::get, "/bills/" + platform::ObjectId().Hex() + "/new").status, 200u);
  auto bills = store_->GetBillsForTableById(ctx_, platform::ObjectId());
  ASSERT_TRUE(bills && bills->size() == 1u);
  const std::string bill = (*bills)[0].UUId;
  Add(bill, kSoup);
  auto reply = Call(http::verb::post, "/bills/print/" + platform::ObjectId().Hex() + "/" + bill);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto tickets = Tickets(PrintService::PrintedOrderPrintout);
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].Payload<PrintService::PrintedOrder>().table_name(), "");
  EXPECT_TRUE(Stored(bill).Products[0].Printed);
}

TEST_F(TabRoutesTest, AFailedTicketLeavesTheLinesToOrderAgain) {
  const std::string bill = OpenBill();
  Add(bill, kSoup);
  // A product whose printer the catalogue lacks fails the order before anything is marked.
  WithPrinters(AddProduct(kWater, "Voda", 1000000), {Id("0000000000000000000000f9")});
  // The soup, whose printer is fine, comes first on the bill, and the line that cannot print comes
  // after it.
  Add(bill, kWater);
  auto reply = Call(http::verb::post, "/bills/print/" + kTable.Hex() + "/" + bill);
  EXPECT_EQ(reply.status, 422u);
  // The soup must stay unprinted as well: a marked line would be skipped by the next order.
  for (const auto& line : Stored(bill).Products) EXPECT_FALSE(line.Printed);
}

// Declining marks the lines as printed so that a later order passes them over, and
// UserSkippedPrinting keeps them apart from lines that really went to a printer.
TEST_F(TabRoutesTest, DecliningMarksLinesSkippedWithoutPrinting) {
  const std::string bill = OpenBill();
  Add(bill, kSoup);
  ClearPushes();
  auto reply = Call(http::verb::post, "/bills/print/declined/" + bill);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  // This route wraps the bill in an object with a "bill" field, where most others here answer the
  // bill itself.
  struct Answer {
    OrderBill bill;
    static constexpr auto JsonFields() {
      using namespace platform::json;
      return Fields(Field<&Answer::bill>("bill"));
    }
  };
  auto answer = Decode<Answer>(reply.body);
  EXPECT_TRUE(answer.bill.Products[0].Printed);
  EXPECT_TRUE(answer.bill.Products[0].UserSkippedPrinting);
  EXPECT_EQ(printer_->CallCount(), 0u);
  EXPECT_EQ(Pushes().size(), 1u);
}

// Removes lines that were never ordered, first from one bill and then from the whole table. A bill
// left without lines is deleted, and one with printed lines stays.
TEST_F(TabRoutesTest, UnprintedLinesLeaveAndEmptiedBillsGo) {
  const std::string first = OpenBill();
  const std::string second = OpenBill();
  Add(first, kSoup);
  Add(first, kWater);
  Rewrite(first, [](OrderBill& b) { b.Products[0].Printed = true; });
  Add(second, kWater);
  auto reply = Call(http::verb::delete_, "/bills/print/" + first + "/" + kAna.Hex());
  ASSERT_EQ(reply.status, 200u) << reply.body;
  // The water goes and the printed soup stays.
  EXPECT_EQ(Decode<OrderBill>(reply.body).Products.size(), 1u);
  reply = Call(http::verb::delete_, "/bills/print/table/" + kTable.Hex() + "/" + kAna.Hex());
  ASSERT_EQ(reply.status, 200u) << reply.body;
  // The second bill held only unprinted water, so it is gone, while the first, with its printed
  // soup, keeps the table open.
  EXPECT_FALSE(store_->GetBillById(ctx_, second));
  EXPECT_TRUE(store_->IsTableOpen(ctx_, kTable));
  EXPECT_EQ(Stored(first).Products.size(), 1u);
}

}  // namespace
}  // namespace HTTP_API
