// Delivery-order bills end to end: the order and the catalogue on a real store, the cloud answering (or
// failing, or stalling) over the real link from the fake cloud, the receipt printed through the real print
// chain to the fake printer service.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "libs/platform/context/background.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"
#include "onpremise-api/services/PrintRequest/print_dispatcher.h"
#include "testing/fake_printer/fake_printer.h"

namespace Logic::wolt_issued_bill_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
namespace rec = CommonLib::DataStructures;
using namespace std::chrono_literals;
using DataStructures::IssuedBill;
using DataStructures::IssuedProduct;
using DataStructures::WoltFeePart;
using DataStructures::WoltOrderBill;
using DataStructures::WoltOrderProducts;
using DataStructures::WoltProductOrderOptionBill;
using test_support::Id;

// These ids tie the stored catalogue to the orders the tests build. An id the tests use without
// storing it, such as one ending in ff or ee, stands for a row that is gone or was never there.
const platform::ObjectId kRegister = Id("0000000000000000000000c1");
const platform::ObjectId kPrinter = Id("0000000000000000000000f7");
const platform::ObjectId kVat22 = Id("0000000000000000000000a2");
const platform::ObjectId kVat5 = Id("0000000000000000000000a5");
const platform::ObjectId kBurger = Id("0000000000000000000000b1");  // 5 % in the catalogue
const platform::ObjectId kFries = Id("0000000000000000000000b2");   // 22 %
const platform::ObjectId kSauce = Id("0000000000000000000000b3");   // has ingredients
const platform::ObjectId kNapkin = Id("0000000000000000000000b4");  // has none
const platform::ObjectId kDelivery = Id("0000000000000000000000b5");
const platform::ObjectId kWoltPay = Id("0000000000000000000001a1");
const platform::ObjectId kCash = Id("0000000000000000000001a2");
const platform::ObjectId kAna = Id("0000000000000000000000e1");
const platform::ObjectId kBarred = Id("0000000000000000000000e2");

// Builds an order line in the units the store uses. Quantities are in hundredths, so 100 is one
// piece, and 5000000 is a price of 5.00.
WoltOrderProducts Item(const platform::ObjectId& product, std::int64_t quantity, std::int64_t unitPrice, double vat) {
  WoltOrderProducts line;
  line.Product.Id = product;
  line.Quantity = quantity;
  line.OriginalPrice = unitPrice;
  // Dividing by 100 undoes the scale of the quantity: two burgers are 5000000 * 200 / 100 =
  // 10000000, that is 10.00.
  line.TotalPrice = unitPrice * quantity / 100;
  // The platform gives its rate as a plain percentage (22 or 9.5), while the catalogue counts
  // hundredths of a percent (2200 or 950).
  line.WoltMetadataProduct.ItemPrice.VatPercentage = vat;
  line.IsValid = true;
  return line;
}

// Builds an option whose quantity counts per piece of the item that carries it, so the joined line
// multiplies the two. The discounted and undiscounted prices are set equal, so an option brings no
// discount of its own. The platform id may be empty.
WoltProductOrderOptionBill Option(const platform::ObjectId& product, std::string platformId, std::int64_t quantity,
                                  std::int64_t price, double vat) {
  WoltProductOrderOptionBill option;
  option.ProductId = product;
  option.Quantity = quantity;
  option.Price = option.PricePerItemWithoutDiscount = price;
  option.TotalPrice = option.TotalPriceWithoutDiscount = price * quantity / 100;
  option.WoltMetadataOption.Id = std::move(platformId);
  option.WoltMetadataOption.VatPercentage = vat;
  option.IsValid = true;
  return option;
}

// Fee amounts are in cents, unlike the item prices: 300 here becomes 3000000 on a bill line. The
// type decides whether the amount is charged or, for "type_discount_delivery", taken off.
WoltFeePart Fee(std::string type, std::int64_t cents, double vat) {
  WoltFeePart part;
  part.Type = std::move(type);
  part.Total.Amount = cents;
  part.VatPercentage = vat;
  return part;
}

// Runs the real root against a store, a fake cloud and a fake printer service. A test stores an
// order, sets the cloud's answer, calls the delivery area, and then reads the bills back from the
// store and the calls back from the two fakes. Tests of the joined lines skip the cloud and call
// the join directly.
class WoltIssueTest : public gRPCLogic::CloudLinkTest {
 protected:
  // The order of the steps matters: the printer service must be listening before its address can
  // be published, and the link and the store must exist before the catalogue is written and the
  // root is built on them.
  void SetUp() override {
    auto started = fake_printer::FakePrinter::Start();
    ASSERT_TRUE(started) << started.error().Message();
    printService_ = std::move(*started);
    ::setenv(gRPCLogicPrinterService::kTargetVariable, printService_->Address().c_str(), 1);
    CloudLinkTest::SetUp();
    Connect();
    status_->SetConnectedStatus(true);
    // Requests come from the front end of an employee, whom the receipt names.
    ctx_ = ctx_.WithValue(usercontext::UserIdCtxKey, kAna);
    StoreCatalogue();

    Collaborators with;
    with.db = db_;
    with.mutexLock = status_;
    // The link outlives the root in every test; the root only borrows it.
    with.grpc = std::shared_ptr<Seams::CloudLink>(link_.get(), [](Seams::CloudLink*) {});
    // The dispatcher gets an absent cloud link, so printing goes through the printer service
    // client alone and adds nothing to the calls the fake cloud records.
    with.printRequest = std::make_shared<PrintRequest::PrintDispatcher>(
        std::make_shared<gRPCLogicPrinterService::PrinterServiceClient>(), Seams::AbsentCloudLink(), db_);
    logic_ = std::make_unique<Root>(std::move(with));

    // Gives every test an answer for a sent bill. The value "eor-1" is looked for later, to see
    // that the cloud's codes reached the stored bill.
    pb::ConfirmationIssuedBillV2 signed_;
    signed_.set_fiscalizationdata(R"({"eor":"eor-1"})");
    cloud_->SetReply("SendBillV2", signed_);
  }

  // Takes things down in the reverse order of use. Background tasks may still work with the root,
  // so they finish first; the root goes before the link it only borrows, and the printer service
  // goes last.
  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    logic_.reset();
    CloudLinkTest::TearDown();
    printService_.reset();
    ::unsetenv(gRPCLogicPrinterService::kTargetVariable);
  }

  // Stores everything a bill is put together from: register, printer, certificate, tax groups,
  // products, payment types, employees and the delivery settings. It returns void because the
  // ASSERT macros can only be used in such a function.
  void StoreCatalogue() {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.Country = 1;
    cashRegister.ClientTaxNumber = 12345678;
    cashRegister.CashRegisterId = "BL1";
    // Register and printer name each other, here and in the printer's CashRegister field. The
    // printer's header and footer end up on the bill.
    cashRegister.PrinterId = kPrinter;
    cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::PrinterConfig printer;
    printer.Id = kPrinter;
    printer.InterfaceType = 1;
    printer.Interface = "usb://front";
    printer.CashRegister = kRegister;
    printer.PrinterHeader = "Gostilna";
    printer.PrinterFooter = "Hvala";
    ASSERT_TRUE(db_->CreatePrinterConfig(ctx_, printer, kSet));
    DataStructures::FURSCertificate certificate;
    certificate.Id = Id("0000000000000000000000c9");
    certificate.PrivateKeyPkcs8 = Fiscalization::testing::kRsaKeyPkcs8;
    ASSERT_TRUE(db_->CreateCertificate(ctx_, kSet, certificate));

    // Only 22 % and 5 % have a group. The tests depend on 9.5 % and 5.1 % finding none, so adding
    // a group for either changes what they prove.
    ASSERT_TRUE(db_->CreateVATGroups(ctx_, {{kVat22, "DDV 22 %", 2200}, {kVat5, "DDV 5 %", 500}}, kSet));
    auto product = [](const platform::ObjectId& id, std::string name, const platform::ObjectId& vat,
                      std::int64_t rate, bool ingredients) {
      DataStructures::Product p;
      p.Id = id;
      p.Name = std::move(name);
      p.ProductCode = "code-" + p.Name;
      // The group's name here differs on purpose from the stored "DDV 22 %" and "DDV 5 %". A line
      // that reads "catalogue name" has kept its product's own group, and one that reads "DDV 22
      // %" was matched by rate.
      p.VATGroup = {vat, "catalogue name", rate, 0};
      // Ingredients decide whether a free line stays on the bill: the burger and the sauce have
      // them, while the fries, the napkin and the delivery product do not.
      if (ingredients) {
        DataStructures::ProductIngredient ingredient;
        ingredient.Ingredient.Name = "paradižnik";
        ingredient.Quantity = 100;
        p.Ingredients = {ingredient};
      }
      return p;
    };
    ASSERT_TRUE(db_->CreateProducts(ctx_,
                                    {product(kBurger, "Burger", kVat5, 500, true),
                                     product(kFries, "Krompirček", kVat22, 2200, false),
                                     product(kSauce, "Omaka", kVat22, 2200, true),
                                     product(kNapkin, "Prtiček", kVat22, 2200, false),
                                     product(kDelivery, "Dostava", kVat22, 2200, false)},
                                    kSet));

    // The platform's own payment type numbers apart, under its own key; cash is tax-certified.
    DataStructures::PaymentType wolt;
    wolt.Id = kWoltPay;
    wolt.Active = true;
    wolt.Name = "Wolt";
    wolt.UseCustomNumbering = true;
    wolt.CustomNumberingKey = "WOLT";
    DataStructures::PaymentType cash;
    cash.Id = kCash;
    cash.Active = true;
    cash.Name = "Gotovina";
    cash.TaxCertification = true;
    ASSERT_TRUE(db_->CreatePaymentTypes(ctx_, {wolt, cash}, kSet));

    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    // Set so that a test can see the PIN missing from the employee copied onto the bill.
    ana.AccessPIN = "1234";
    DataStructures::Employee barred;
    barred.Id = kBarred;
    barred.Name = "Bor";
    // This permission takes away the right to issue bills, so this employee is known to the store
    // and still refused, unlike one whose id is not found.
    barred.EmployeePermissionGroup.Permissions = {DataStructures::PermissionNoIssuing};
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana, barred}, kSet));

    ASSERT_TRUE(db_->CreateWoltConfiguration(ctx_, Settings(), kSet));
  }

  // Returns a fresh copy each time, so a test can point one id at a missing row and leave the
  // other tests' settings alone.
  static DataStructures::WoltConfig Settings() {
    DataStructures::WoltConfig settings;
    settings.WoltPaymentTypeId = kWoltPay;
    settings.CashPaymentTypeId = kCash;
    settings.DeliveryProductId = kDelivery;
    return settings;
  }

  // A valid order of two burgers at 5.00 (22 % on the platform) and a delivery fee of 3.00, stored.
  WoltOrderBill StoreOrder(const std::string& woltId, std::function<void(WoltOrderBill&)> change = {}) {
    WoltOrderBill order;
    // The cloud's prepared answer and the lookup of bills both rely on this uuid, so it has to be
    // formed the same way here and in CloudReadies.
    order.Uuid = "order-" + woltId;
    order.WoltId = woltId;
    order.IsValid = true;
    // An odd value that no price adds up to, so finding it on the bill shows that it was carried
    // over from the order.
    order.DiscountValue = 123;
    order.Products = {Item(kBurger, 200, 5000000, 22)};
    order.WoltMetadataOrderBill.Fees.Parts = {Fee("delivery", 300, 22)};
    // Runs after the defaults and before the store is written, so a change may replace any of
    // them, the products and fees included.
    if (change) change(order);
    EXPECT_TRUE(db_->UpdateWoltOrderBill(ctx_, order));
    return order;
  }

  // The cloud's answer to the mark: the order as the cloud now has it.
  void CloudReadies(const std::string& woltId) {
    // The answer carries no products or fees, only the ids, the validity and a note. The note is
    // what tells the cloud's version of the order from the one stored here.
    pb::WoltOrderBill ready;
    ready.set_uuid("order-" + woltId);
    ready.set_wolt_id(woltId);
    ready.set_notes("ready at the cloud");
    ready.set_is_valid(true);
    cloud_->SetReply("MarkWoltOrderAsReady", ready);
  }

  // Joins with the standard settings and expects success. A function that returns a value cannot
  // use ASSERT, so a failure is recorded and an empty list returned; callers check the size before
  // they index.
  platform::List<IssuedProduct> Join(const WoltOrderBill& order) {
    auto lines = logic_->Area<Delivery>().JoinWoltProducts(ctx_, kSet, order, Settings());
    EXPECT_TRUE(lines) << lines.error().Message();
    return lines ? *lines : platform::List<IssuedProduct>{};
  }

  std::vector<IssuedBill> BillsOf(const std::string& orderUuid) {
    auto bills = db_->GetIssuedBillsByOriginalUuid(ctx_, orderUuid);
    EXPECT_TRUE(bills);
    return bills ? std::vector<IssuedBill>(bills->begin(), bills->end()) : std::vector<IssuedBill>{};
  }

  std::int64_t BillCount() {
    auto count = db_->GetIssuedBillsCount(ctx_);
    EXPECT_TRUE(count);
    // A failed count gives -1, which cannot equal any count a test expects.
    return count ? *count : -1;
  }

  // Members are destroyed in reverse order, so the root goes before the printer service even if
  // the teardown did not reset them.
  std::unique_ptr<fake_printer::FakePrinter> printService_;
  std::unique_ptr<Root> logic_;
};

// ---- lines ----

TEST_F(WoltIssueTest, FeesBecomeOneLinePerRateLessTheDeliveryDiscountOfTheirRate) {
  // What a fee line must hold, in bill units. The discount is in hundredths of a percent, so 3333
  // is a third and 10000 is the whole fee.
  struct FeeLine {
    std::int64_t rate, total, withoutDiscount, net, tax, discount;
    std::string vatName;
  };
  // Each part's net is cut to whole cents before the parts are added. For fees of 3.00 and 1.00 at
  // 22 % that gives 2.45 + 0.81 = 3.26, where cutting the sum once would give 3.27. The tax is
  // what remains of the total: 4.00 - 3.26 = 0.74.
  struct Case {
    std::string name;
    std::vector<WoltFeePart> parts;
    std::vector<FeeLine> lines;
  } cases[] = {
      // 3.00 / 1.22 = 2.459..., cut to whole cents before it is scaled back.
      {"one fee", {Fee("delivery", 300, 22)}, {{2200, 3000000, 3000000, 2450000, 550000, 0, "2200"}}},
      // 2.45 - 0.81 = 1.64 net; the discount is the share taken off: a third.
      {"discounted",
       {Fee("delivery", 300, 22), Fee("type_discount_delivery", 100, 22)},
       {{2200, 2000000, 3000000, 1640000, 360000, 3333, "2200"}}},
      {"discount before its fee",
       {Fee("type_discount_delivery", 100, 22), Fee("delivery", 300, 22)},
       {{2200, 2000000, 3000000, 1640000, 360000, 3333, "2200"}}},
      {"two parts of one rate summed",
       {Fee("delivery", 300, 22), Fee("service", 100, 22)},
       {{2200, 4000000, 4000000, 3260000, 740000, 0, "2200"}}},
      {"two rates, two lines",
       {Fee("delivery", 300, 22), Fee("service", 200, 9.5)},
       {{2200, 3000000, 3000000, 2450000, 550000, 0, "2200"}, {950, 2000000, 2000000, 1820000, 180000, 0, "950"}}},
      {"a discount of a rate without a fee is dropped",
       {Fee("delivery", 300, 22), Fee("type_discount_delivery", 100, 9.5)},
       {{2200, 3000000, 3000000, 2450000, 550000, 0, "2200"}}},
      {"a fee discounted to nothing",
       {Fee("delivery", 300, 22), Fee("type_discount_delivery", 300, 22)},
       {{2200, 0, 3000000, 0, 0, 10000, "2200"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WoltOrderBill order;
    // One ordinary product goes along, so the test can see where the fee lines are put; hence the
    // one extra line in the size check.
    order.Products = {Item(kFries, 100, 2000000, 22)};
    order.WoltMetadataOrderBill.Fees.Parts = platform::List<WoltFeePart>(c.parts);
    auto lines = Join(order);
    ASSERT_EQ(lines.size(), c.lines.size() + 1);
    EXPECT_EQ(lines[0].ProductId, kFries) << "fee lines follow the products";
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const auto& got = lines[i + 1];
      const auto& want = c.lines[i];
      EXPECT_EQ(got.ProductId, kDelivery);
      EXPECT_EQ(got.Name, "Dostava");
      EXPECT_EQ(got.ProductCode, "code-Dostava");
      EXPECT_EQ(got.Quantity, 100);
      // The group's id stays that of the delivery product whatever the rate, and the name is the
      // rate as text, even at 22 %, for which a named group exists.
      EXPECT_EQ(got.VATGroup, (DataStructures::VATGroupWithTaxAmount{kVat22, want.vatName, want.rate, want.tax}));
      EXPECT_EQ(got.TotalPrice, want.total);
      // The quantity is one piece, so the price per item and the total must be the same.
      EXPECT_EQ(got.PricePerItem, want.total);
      EXPECT_EQ(got.TotalPriceWithoutVat, want.net);
      EXPECT_EQ(got.PricePerItemWithoutVat, want.net);
      EXPECT_EQ(got.Discount, want.discount);
      EXPECT_EQ(got.TotalPriceWithoutDiscount, want.withoutDiscount);
      EXPECT_EQ(got.PricePerItemWithoutDiscount, want.withoutDiscount);
      EXPECT_FALSE(got.ProductUUId.empty());
    }
  }
}

// The platform's rate outranks the product's own. If a stored group has that rate, the line takes
// the group's id and name; if none has, the line keeps its product's group id and shows the rate
// itself as name and percentage.
TEST_F(WoltIssueTest, ItemsAndOptionsTakeTheCataloguesGroupOfThePlatformRate) {
  WoltOrderBill order;
  // The burger is 5 % in the catalogue, 22 % on the platform; the fries are 22 % in the catalogue and
  // 9.5 % on the platform, a rate the catalogue has no group for.
  auto burger = Item(kBurger, 100, 5000000, 22);
  burger.SelectedOptions = {Option(kSauce, "opt-sauce", 100, 500000, 5.1), Option(kSauce, "", 100, 0, 0)};
  order.Products = {burger, Item(kFries, 100, 2000000, 9.5)};
  auto lines = Join(order);
  ASSERT_EQ(lines.size(), 4u);

  EXPECT_EQ(lines[0].ProductId, kBurger);
  // Tax and net are each cut on their own: 5.00 * 22 / 122 gives 901639 and 5.00 / 1.22 gives
  // 4098360. Together they come to 4999999, one unit short of the price, so neither can be worked
  // out from the other by subtraction.
  EXPECT_EQ(lines[0].VATGroup, (DataStructures::VATGroupWithTaxAmount{kVat22, "DDV 22 %", 2200, 901639}));
  EXPECT_EQ(lines[0].TotalPriceWithoutVat, 4098360);  // 5.00 / 1.22
  // 5.1 % is 510 though the platform's double reads 5.0999…; no group has it.
  EXPECT_EQ(lines[1].ProductId, kSauce);
  EXPECT_EQ(lines[1].VATGroup.Id, kVat22);
  EXPECT_EQ(lines[1].VATGroup.Name, "510");
  EXPECT_EQ(lines[1].VATGroup.Percentage, 510);
  // A free option without a platform id keeps its catalogue group.
  EXPECT_EQ(lines[2].ProductId, kSauce);
  EXPECT_EQ(lines[2].TotalPrice, 0);
  EXPECT_EQ(lines[2].VATGroup.Name, "catalogue name");
  EXPECT_EQ(lines[2].VATGroup.Percentage, 2200);
  // The unmatched rate: the line's own group under the rate's text.
  EXPECT_EQ(lines[3].ProductId, kFries);
  EXPECT_EQ(lines[3].VATGroup.Id, kVat22);
  EXPECT_EQ(lines[3].VATGroup.Name, "950");
  EXPECT_EQ(lines[3].VATGroup.Percentage, 950);
  EXPECT_EQ(lines[3].TotalPrice, 2000000);
  EXPECT_EQ(lines[3].TotalPriceWithoutVat, 1826484);  // 2.00 / 1.095
}

// The same item or option on two order lines becomes one bill line. Quantities and totals grow
// with each repeat, while the prices per item must stay those of a single piece.
TEST_F(WoltIssueTest, ARepeatedOptionAddsItsQuantityAndKeepsItsUnitPrices) {
  WoltOrderBill order;
  auto two = Item(kBurger, 200, 5000000, 5);
  two.SelectedOptions = {Option(kSauce, "opt-sauce", 100, 500000, 22)};
  auto one = Item(kBurger, 100, 5000000, 5);
  one.SelectedOptions = {Option(kSauce, "opt-sauce", 200, 500000, 22)};
  order.Products = {two, one};
  auto lines = Join(order);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].ProductId, kBurger);
  EXPECT_EQ(lines[0].Quantity, 300);
  EXPECT_EQ(lines[0].TotalPrice, 15000000);
  const auto& sauce = lines[1];
  EXPECT_EQ(sauce.ProductId, kSauce);
  EXPECT_EQ(sauce.Name, "Omaka");
  EXPECT_EQ(sauce.Quantity, 400);  // 1 × 2 + 2 × 1
  EXPECT_EQ(sauce.PricePerItem, 500000);
  EXPECT_EQ(sauce.PricePerItemWithoutDiscount, 500000);
  EXPECT_EQ(sauce.PricePerItemWithoutVat, 409836);
  // Four pieces at 0.50 make 2.00. The total follows the summed quantity and not the number of
  // order lines the option appeared on.
  EXPECT_EQ(sauce.TotalPrice, 2000000);
  EXPECT_EQ(sauce.TotalPriceWithoutDiscount, 2000000);
  EXPECT_EQ(sauce.TotalPriceWithoutVat, 1639344);
}

// A free line is worth keeping only for its ingredients. Without them it is dropped, and so is a
// free line with no product id or with a product that is gone; neither is an error, unlike the
// priced case.
TEST_F(WoltIssueTest, FreeItemsAndOptionsStayOnlyWhenTheirProductHasIngredients) {
  WoltOrderBill order;
  auto burger = Item(kBurger, 100, 0, 0);  // free, with ingredients
  burger.SelectedOptions = {Option(kSauce, "free-sauce", 100, 0, 22), Option(kNapkin, "free-napkin", 100, 0, 22),
                            Option(platform::ObjectId(), "unmapped-free", 100, 0, 22),
                            Option(Id("0000000000000000000000ff"), "gone-free", 100, 0, 22)};
  auto fries = Item(kFries, 100, 0, 22);  // free, without ingredients
  // The fries themselves are dropped, but this paid option must survive them or the bill would
  // come out 0.30 short. It also stays apart from the free sauce, which has another platform id
  // and price.
  fries.SelectedOptions = {Option(kSauce, "paid-sauce", 100, 300000, 22)};
  order.Products = {burger, fries, Item(platform::ObjectId(), 100, 0, 22)};
  auto lines = Join(order);
  std::vector<std::pair<platform::ObjectId, std::int64_t>> got;
  for (const auto& line : lines) got.emplace_back(line.ProductId, line.TotalPrice);
  // The options of a dropped free line still count.
  EXPECT_EQ(got, (std::vector<std::pair<platform::ObjectId, std::int64_t>>{
                     {kBurger, 0}, {kSauce, 0}, {kSauce, 300000}}));
  EXPECT_EQ(lines[0].VATGroup.Percentage, 500) << "a free item at rate 0 keeps its catalogue group";
}

// Leaving out a line that costs money would make the bill too low, so a missing product fails the
// whole join with not-found. The same holds for the delivery product once there is a fee to put on
// it.
TEST_F(WoltIssueTest, APricedItemOrOptionWhoseProductIsGoneFailsTheJoin) {
  const platform::ObjectId gone = Id("0000000000000000000000ff");
  WoltOrderBill pricedItem;
  pricedItem.Products = {Item(gone, 100, 100000, 22)};
  WoltOrderBill pricedOption;
  auto burger = Item(kBurger, 100, 100000, 22);
  burger.SelectedOptions = {Option(gone, "x", 100, 100000, 22)};
  pricedOption.Products = {burger};
  // This order has no items, so the lookup of the delivery product is the only one that can fail.
  WoltOrderBill noDeliveryProduct;
  noDeliveryProduct.WoltMetadataOrderBill.Fees.Parts = {Fee("delivery", 300, 22)};
  auto settings = Settings();
  settings.DeliveryProductId = gone;
  for (auto [name, order] : {std::pair{"item", pricedItem}, std::pair{"option", pricedOption}}) {
    SCOPED_TRACE(name);
    auto lines = logic_->Area<Delivery>().JoinWoltProducts(ctx_, kSet, order, Settings());
    ASSERT_FALSE(lines);
    EXPECT_TRUE(lines.error().Is(InternalErrors::ErrNotFound)) << lines.error().Message();
  }
  auto lines = logic_->Area<Delivery>().JoinWoltProducts(ctx_, kSet, noDeliveryProduct, settings);
  ASSERT_FALSE(lines);
  EXPECT_TRUE(lines.error().Is(InternalErrors::ErrNotFound)) << lines.error().Message();
}

// ---- issuing ----

TEST_F(WoltIssueTest, TheBillIsStoredBeforeTheOrderIsMarkedThenSentPrintedAndJournalled) {
  const auto order =
      StoreOrder("w1", [](WoltOrderBill& o) { o.WoltMetadataOrderBill.ConsumerComment = "brez čebule"; });
  CloudReadies("w1");

  // Enters through the mark, which issues the bill as part of making the order ready; the other
  // tests call the issuing method directly.
  auto ready = logic_->Area<Delivery>().MarkWoltOrderAsReady(ctx_, "w1", kAna);
  ASSERT_TRUE(ready) << ready.error().Message();
  EXPECT_EQ(ready->Notes, "ready at the cloud") << "the answer is the order as the cloud returned it";

  auto bills = BillsOf(order.Uuid);
  ASSERT_EQ(bills.size(), 1u);
  const IssuedBill& bill = bills[0];
  EXPECT_EQ(bill.BillBusinessUnitId, "PP1");
  EXPECT_EQ(bill.BillCashRegisterId, "BL1");
  // The first bill of the store, numbered under the platform's own key and not in the fiscal
  // sequence.
  EXPECT_EQ(bill.BillIdentifier, 1);
  EXPECT_EQ(bill.CustomNumberingId, "WOLT");
  ASSERT_EQ(bill.Products.size(), 2u);
  EXPECT_EQ(bill.Products[0].ProductId, kBurger);
  EXPECT_EQ(bill.Products[1].ProductId, kDelivery);
  // Two burgers at 5.00 and the 3.00 delivery fee make 13.00.
  EXPECT_EQ(bill.TotalPrice, 13000000);
  EXPECT_EQ(bill.TotalPriceWithoutDiscount, 13000000);
  // The burgers' net keeps the full scale (10.00 / 1.22 = 8196721), while the fee's net was cut to
  // whole cents (2.45).
  EXPECT_EQ(bill.TotalPriceWithoutVat, 8196721 + 2450000);
  EXPECT_EQ(bill.DiscountValue, 123);
  ASSERT_EQ(bill.PaymentTypes.size(), 1u);
  EXPECT_EQ(bill.PaymentTypes[0].PaymentTypeID, kWoltPay);
  EXPECT_EQ(bill.PaymentTypes[0].Name, "Wolt");
  EXPECT_EQ(bill.PaymentTypes[0].TotalPrice, 13000000);
  EXPECT_FALSE(bill.PaymentTypes[0].PaymentUuid.empty());
  ASSERT_TRUE(bill.BillNote);
  EXPECT_EQ(bill.BillNote->Title, "Wolt");
  EXPECT_EQ(bill.BillNote->Description, "brez čebule");
  EXPECT_EQ(bill.Employee.Id, kAna);
  EXPECT_EQ(bill.Employee.AccessPIN, "") << "the PIN does not travel with the bill";
  EXPECT_EQ(bill.CertificateId, Id("0000000000000000000000c9"));
  EXPECT_EQ(bill.PrinterHeader, "Gostilna");
  EXPECT_EQ(bill.PrinterFooter, "Hvala");
  EXPECT_FALSE(bill.Fiscalization) << "the platform's payment type is not tax-certified";
  EXPECT_TRUE(bill.SendToCloud);
  EXPECT_FALSE(bill.SubsequentSubmit);

  // Marked, then sent; never pushed to the other registers.
  std::vector<std::string> calls;
  // The calls are copied before the wait below, so the mark and the sending must both have
  // happened by the time the method returned. The exchange is looked for once more after the wait,
  // in case a background task made it.
  for (const auto& call : cloud_->Calls()) {
    if (call.method == "MarkWoltOrderAsReady" || call.method == "SendBillV2" ||
        call.method == "SendDataForExchange") {
      calls.push_back(call.method);
    }
  }
  ASSERT_TRUE(platform::WaitForBackgroundTasks(10s));
  EXPECT_EQ(calls, (std::vector<std::string>{"MarkWoltOrderAsReady", "SendBillV2"}));
  EXPECT_TRUE(cloud_->CallsTo("SendDataForExchange").empty());
  EXPECT_EQ(cloud_->CallsTo("MarkWoltOrderAsReady")[0].Request<pb::WoltUuid>().id(), "w1");

  auto prints = printService_->Calls();
  ASSERT_EQ(prints.size(), 1u);
  auto receipt = prints[0].Payload<PrintService::Receipt>();
  EXPECT_FALSE(receipt.is_copy());
  // The printed number is made of the numbering key, the business unit, the register's code and
  // the bill's number.
  EXPECT_EQ(receipt.bill_identificator(), "WOLT-PP1-BL1-1");

  auto events = db_->GetJournalEvents(ctx_);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->Events.size(), 1u);
  EXPECT_EQ(events->Events[0].Action, "order_paid");
  EXPECT_EQ(events->Events[0].OpenTabUUID, order.Uuid);
}

// Cash needs both conditions at once: the venue delivers the order itself and there is an amount
// above zero to collect. In every other case the platform's payment type pays.
TEST_F(WoltIssueTest, OnlyASelfDeliveredOrderWithCashToCollectIsPaidInCash) {
  struct Case {
    std::string name;
    bool selfDelivery;
    // Empty means that the order has no cash payment at all, which is a different input from a
    // payment of 0 and must lead to the same result.
    std::optional<std::int64_t> cash;
    platform::ObjectId paidBy;
  } cases[] = {
      {"self-delivered, cash", true, 1300, kCash},
      {"self-delivered, nothing to collect", true, 0, kWoltPay},
      {"self-delivered, no cash payment", true, std::nullopt, kWoltPay},
      {"platform courier, cash", false, 1300, kWoltPay},
  };
  // Counts the cash bills only, since bills under the platform's key are numbered apart and must
  // not advance the fiscal sequence.
  std::int64_t cashBills = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string woltId = "w-" + c.name;
    const auto order = StoreOrder(woltId, [&](WoltOrderBill& o) {
      o.WoltMetadataOrderBill.Delivery.SelfDelivery = c.selfDelivery;
      if (c.cash) {
        o.WoltMetadataOrderBill.CashPayment.emplace();
        o.WoltMetadataOrderBill.CashPayment->CashAmount.Amount = *c.cash;
      }
    });
    CloudReadies(woltId);
    ASSERT_TRUE(logic_->Area<Delivery>().CreateWoltIssuedBill(ctx_, woltId, kAna));
    auto bills = BillsOf(order.Uuid);
    ASSERT_EQ(bills.size(), 1u);
    ASSERT_EQ(bills[0].PaymentTypes.size(), 1u);
    EXPECT_EQ(bills[0].PaymentTypes[0].PaymentTypeID, c.paidBy);
    if (c.paidBy == kCash) {
      // Tax-certified: numbered in the fiscal sequence, fiscalised, and the cloud's codes merged.
      ++cashBills;
      EXPECT_EQ(bills[0].BillIdentifier, cashBills);
      EXPECT_EQ(bills[0].CustomNumberingId, "");
      ASSERT_TRUE(bills[0].Fiscalization);
      // This is the value from the answer prepared in SetUp, so the bill in the store was updated
      // after the cloud replied.
      EXPECT_EQ(bills[0].Fiscalization->Data.find("eor")->second, "eor-1");
      EXPECT_TRUE(bills[0].FiscalizationConfirmed);
    } else {
      EXPECT_EQ(bills[0].CustomNumberingId, "WOLT");
      EXPECT_FALSE(bills[0].Fiscalization);
    }
  }
}

// Each case must stop before anything is stored or marked. The cases share one store and one order
// id, so the unknown order has to come first: every later case stores an order "w", each replacing
// the one before.
TEST_F(WoltIssueTest, RefusalsAndStoreErrorsIssueNothingAndLeaveTheOrderUnmarked) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    platform::ObjectId employee;
    platform::Error want;  // empty: the store's not-found
  } cases[] = {
      {"unknown order", [] {}, kAna, {}},
      {"invalid order", [this] { StoreOrder("w", [](WoltOrderBill& o) { o.IsValid = false; }); }, kAna,
       InternalErrors::ErrUnmappedProducts},
      {"barred employee", [this] { StoreOrder("w"); }, kBarred, InternalErrors::ErrCantIssueBill},
      {"unknown employee", [this] { StoreOrder("w"); }, Id("0000000000000000000000ee"), {}},
      {"priced item gone",
       [this] {
         // The price of 1 is the smallest that is not free. At 0 this line would be dropped and
         // the order would go through.
         StoreOrder("w", [](WoltOrderBill& o) { o.Products = {Item(Id("0000000000000000000000ff"), 100, 1, 22)}; });
       },
       kAna, {}},
      {"payment type gone",
       [this] {
         StoreOrder("w");
         auto settings = Settings();
         settings.WoltPaymentTypeId = Id("0000000000000000000001ff");
         ASSERT_TRUE(db_->CreateWoltConfiguration(ctx_, settings, kSet));
       },
       kAna, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the standard settings, so a case that changes them cannot affect one that follows
    // it.
    ASSERT_TRUE(db_->CreateWoltConfiguration(ctx_, Settings(), kSet));
    c.arrange();
    auto ready = logic_->Area<Delivery>().CreateWoltIssuedBill(ctx_, "w", c.employee);
    ASSERT_FALSE(ready);
    if (c.want.Empty()) {
      EXPECT_TRUE(ready.error().Is(InternalErrors::ErrNotFound)) << ready.error().Message();
    } else {
      EXPECT_TRUE(ready.error().Is(c.want)) << ready.error().Message();
    }
    // The count covers the whole store, so it would also catch a bill left behind by an earlier
    // case.
    EXPECT_EQ(BillCount(), 0);
    EXPECT_TRUE(cloud_->CallsTo("MarkWoltOrderAsReady").empty());
  }
  EXPECT_EQ(printService_->CallCount(), 0u);
}

// The first call stores the bill and then fails at the mark. The retry must find that bill and go
// on from there: mark the order, send the bill, and neither issue a second one nor print.
TEST_F(WoltIssueTest, AFailedOrStalledMarkKeepsTheBillAndARetryOnlyMarksAndSends) {
  struct Case {
    std::string name;
    std::function<void()> cloudFails;
    // The stalled case needs a deadline well below the cloud's 5 s delay, yet long enough for the
    // bill to be stored before the time runs out.
    platform::Duration deadline;
  } cases[] = {
      {"the cloud refuses",
       [this] { cloud_->QueueStatus("MarkWoltOrderAsReady", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down")); },
       std::chrono::seconds(30)},
      {"the cloud stalls past the deadline", [this] { cloud_->SetDelay("MarkWoltOrderAsReady", 5s); },
       std::chrono::milliseconds(300)},
  };
  // Follows the platform's numbering over both cases: the first bill is 1 and the second 2. A
  // retry that used up a number would break the second case.
  std::int64_t number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string woltId = "w-" + c.name;
    const auto order = StoreOrder(woltId);
    CloudReadies(woltId);
    c.cloudFails();
    // Both cases talk to the same fake cloud, so sent bills are counted from here and not from
    // zero.
    const size_t sentBefore = cloud_->CallsTo("SendBillV2").size();
    {
      auto [short_, cancel] = ctx_.WithTimeout(c.deadline);
      auto failed = logic_->Area<Delivery>().CreateWoltIssuedBill(short_, woltId, kAna);
      cancel();
      ASSERT_FALSE(failed);
    }
    auto bills = BillsOf(order.Uuid);
    ASSERT_EQ(bills.size(), 1u) << "the bill is stored before the cloud hears of the order";
    EXPECT_EQ(bills[0].BillIdentifier, ++number);
    EXPECT_FALSE(bills[0].SendToCloud);
    EXPECT_EQ(cloud_->CallsTo("SendBillV2").size(), sentBefore) << "not sent while the order is not ready";

    // The delay stays until it is changed, so it has to be lifted before the retry. The queued
    // refusal needs no such step, as it answers a single call.
    cloud_->SetDelay("MarkWoltOrderAsReady", 0ms);
    auto ready = logic_->Area<Delivery>().CreateWoltIssuedBill(ctx_, woltId, kAna);
    ASSERT_TRUE(ready) << ready.error().Message();
    EXPECT_EQ(ready->Notes, "ready at the cloud");
    bills = BillsOf(order.Uuid);
    ASSERT_EQ(bills.size(), 1u) << "no second bill";
    EXPECT_EQ(bills[0].BillIdentifier, number);
    EXPECT_TRUE(bills[0].SendToCloud);
    EXPECT_EQ(cloud_->CallsTo("SendBillV2").size(), sentBefore + 1);

    // Once sent, asking again only marks.
    ASSERT_TRUE(logic_->Area<Delivery>().CreateWoltIssuedBill(ctx_, woltId, kAna));
    EXPECT_EQ(cloud_->CallsTo("SendBillV2").size(), sentBefore + 1);
    EXPECT_EQ(BillsOf(order.Uuid).size(), 1u);
  }
  // The first call fails before it reaches the printer, and later calls find the bill already
  // stored, so no receipt comes out in either case.
  EXPECT_EQ(printService_->CallCount(), 0u) << "a retry does not print";
  // A barred employee cannot mark an order even when its bill exists.
  auto barred = logic_->Area<Delivery>().CreateWoltIssuedBill(ctx_, "w-the cloud refuses", kBarred);
  ASSERT_FALSE(barred);
  EXPECT_TRUE(barred.error().Is(InternalErrors::ErrCantIssueBill));
}

// Four calls for one order and one for another run at the same time. All must succeed, but only
// the first for each order may create its bill; the others find it and just mark the order again.
TEST_F(WoltIssueTest, ConcurrentIssuesOfOneOrderMakeOneBill) {
  const auto order = StoreOrder("w1");
  const auto other = StoreOrder("w2");
  CloudReadies("w1");
  // A slow cloud keeps the first issue inside its mark while the others arrive.
  cloud_->SetDelay("MarkWoltOrderAsReady", 200ms);
  std::vector<std::thread> threads;
  // Each thread writes its own element. A vector of bool packs its elements into shared bits,
  // which threads must not write at the same time, so the results are kept as char.
  std::vector<char> ok(5, 0);
  for (size_t i = 0; i < ok.size(); ++i) {
    threads.emplace_back([&, i] { ok[i] = logic_->Area<Delivery>().CreateWoltIssuedBill(
        ctx_, i == 4 ? "w2" : "w1", kAna) ? 1 : 0; });
  }
  // All threads must be done before the results and the counts are read.
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, std::vector<char>(5, 1));
  EXPECT_EQ(BillsOf(order.Uuid).size(), 1u);
  EXPECT_EQ(BillsOf(other.Uuid).size(), 1u);
  EXPECT_EQ(BillCount(), 2);
  // Every call marks its order, which makes five, but a bill is sent only once, which makes two.
  EXPECT_EQ(cloud_->CallsTo("MarkWoltOrderAsReady").size(), 5u);
  EXPECT_EQ(cloud_->CallsTo("SendBillV2").size(), 2u);
}

// Printing is the last step that can fail the call. Its error reaches the caller although the bill
// is complete, so an error from this method does not mean that no bill exists.
TEST_F(WoltIssueTest, APrintFailureIsAnsweredAfterTheBillIsStoredSentAndJournalled) {
  const auto order = StoreOrder("w1");
  CloudReadies("w1");
  printService_->SetStatus(grpc::Status(grpc::StatusCode::UNAVAILABLE, "no paper"));
  auto ready = logic_->Area<Delivery>().CreateWoltIssuedBill(ctx_, "w1", kAna);
  ASSERT_FALSE(ready);
  EXPECT_EQ(ready.error().Message(), "Prišlo je do napake pri tiskanju računa");
  auto bills = BillsOf(order.Uuid);
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_TRUE(bills[0].SendToCloud);
  // Journal entries may still be on their way when the method returns, so the test waits before it
  // reads them.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(10s));
  auto events = db_->GetJournalEvents(ctx_);
  ASSERT_TRUE(events);
  EXPECT_EQ(events->Events.size(), 1u);
}

}  // namespace
}  // namespace Logic::wolt_issued_bill_test
