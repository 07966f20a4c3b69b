// The delivery-order ticket over a real store, printed to a recording dispatcher and decoded as the
// printer service would.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "testing/support/recording_printer.h"

namespace Logic {
namespace {

using DataStructures::WoltOrderBill;
using DataStructures::WoltOrderProducts;

// Only the "orders.without" key gets a text, so the "Brez" in front of an option such as "Brez
// Sol" can only come from this lookup; any other key reads as empty.
class WithoutText final : public Seams::Localization {
 public:
  std::string GetLocale(std::string_view, std::string_view key) override {
    return key == "orders.without" ? "Brez" : "";
  }
};

// Every test starts from one register, three printers, three products, one employee and the global
// printing location. logic_ prints into printer_, which Tickets() reads back.
class WoltTicketTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    // The register's own printer serves none of the products, so a ticket arriving there can only
    // have been sent by the register location.
    cashRegister.PrinterId = kRegisterPrinter;
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    // The bar is the one printer with interface type 1, which makes its tickets print in the
    // background. Each printer has its own pin, so a test can tell whose layout a ticket carries.
    ASSERT_TRUE(db_->CreatePrinterConfigs(ctx_,
                                          {Printer(kKitchen, 0, "kitchen"), Printer(kBar, 1, "bar"),
                                           Printer(kRegisterPrinter, 0, "register")},
                                          kSet));
    // The pizza belongs to both printers, so under the global location one order line has to show
    // up on two tickets.
    ASSERT_TRUE(db_->CreateProducts(ctx_,
                                    {Product(kSoup, "Juha", {kKitchen}), Product(kBeer, "Pivo", {kBar}),
                                     Product(kPizza, "Pica", {kKitchen, kBar})},
                                    kSet));
    DataStructures::Employee employee;
    employee.Id = kEmployee;
    employee.PrintName = "Ana K.";
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {employee}, kSet));
    Configure("global_configuration");

    Collaborators with;
    with.db = db_;
    with.printRequest = printer_;
    with.localization = std::make_shared<WithoutText>();
    logic_ = std::make_shared<Root>(std::move(with));
    // The clock reads now_ at each call, so a ticket's date can be compared with now_ exactly.
    logic_->Area<Clock>().SetClockForTesting([this] { return now_; });
  }

  // Font is 2 and FontSize is left unset, in contrast to the 3 and 14 that Configure gives the
  // delivery layout.
  static DataStructures::PrinterConfig Printer(const platform::ObjectId& id, std::int64_t interfaceType,
                                               const std::string& pin) {
    DataStructures::PrinterConfig printer;
    printer.Id = id;
    printer.InterfaceType = interfaceType;
    printer.PrintedOrderConfig.Pin = pin;
    printer.PrintedOrderConfig.Font = 2;
    return printer;
  }

  static DataStructures::Product Product(const platform::ObjectId& id, const std::string& name,
                                         platform::List<platform::ObjectId> printers) {
    DataStructures::Product product;
    product.Id = id;
    product.Name = name;
    product.PrinterIds = std::move(printers);
    return product;
  }

  // Tests call this again to switch the location midway, and expect the location given last to be
  // the one in force.
  void Configure(const std::string& location) {
    DataStructures::WoltConfig config;
    config.PrintingLocationConfiguration = location;
    config.PrintedOrderConfig.Pin = "delivery";
    config.PrintedOrderConfig.Font = 3;
    config.PrintedOrderConfig.FontSize = 14;
    ASSERT_TRUE(db_->CreateWoltConfiguration(ctx_, config, kSet));
  }

  // The price is the total of the whole line in millionths: 9000000 prints as "9.00" and is not
  // multiplied by the quantity. The raw quantity 200 reaches the ticket unchanged.
  static WoltOrderProducts Line(const platform::ObjectId& product, const std::string& name, std::int64_t price,
                                bool printed = false) {
    WoltOrderProducts line;
    line.Product.Id = product;
    line.Product.Name = name;
    line.Quantity = 200;
    line.TotalPrice = price;
    line.Printed = printed;
    return line;
  }

  // The fixed values set here are the ones the global-location test looks for on each ticket, so a
  // change here has to be made there too.
  static WoltOrderBill Order(platform::List<WoltOrderProducts> lines) {
    WoltOrderBill order;
    order.Uuid = "order-uuid";
    order.WoltId = "w-1";
    order.Products = std::move(lines);
    auto& platformOrder = order.WoltMetadataOrderBill;
    platformOrder.ConsumerName = "Janez";
    platformOrder.OrderNumber = "W-42";
    platformOrder.Delivery.Type = "homedelivery";
    platformOrder.PickupEta = test_support::At("2024-06-15T12:40:00Z");
    platformOrder.ConsumerComment = "Brez cebule";
    return order;
  }

  struct Ticket {
    platform::ObjectId printer;
    PrintService::WoltPrintedOrder message;
  };
  // The tickets printed, background ones included, ordered by printer.
  std::vector<Ticket> Tickets() {
    // Without this wait a ticket for the bar could still be on its way when the recorder is read,
    // and the counts would vary from run to run.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(10)));
    std::vector<Ticket> out;
    for (const auto& p : printer_->All()) {
      // These checks are EXPECT because gtest's ASSERT macros need a function returning void. A
      // wrong report type or an unreadable payload fails the test, yet the remaining tickets are
      // still collected.
      EXPECT_EQ(p.reportType, DataStructures::WoltPrintOrder);
      Ticket t{p.printer, {}};
      EXPECT_TRUE(t.message.ParseFromString(p.payload));
      out.push_back(std::move(t));
    }
    // Background printing makes the order of arrival unpredictable. Sorting by printer id puts the
    // kitchen (f1) before the bar (f2), which is what lets tests use fixed indexes.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.printer < b.printer; });
    return out;
  }

  static std::vector<std::string> Options(const PrintService::PrintedOrderProduct& line) {
    return {line.options().begin(), line.options().end()};
  }

  const platform::ObjectId kRegister = Id("0000000000000000000000c1");
  const platform::ObjectId kKitchen = Id("0000000000000000000000f1");
  const platform::ObjectId kBar = Id("0000000000000000000000f2");
  const platform::ObjectId kRegisterPrinter = Id("0000000000000000000000f3");
  const platform::ObjectId kSoup = Id("00000000000000000000aa01");
  const platform::ObjectId kBeer = Id("00000000000000000000aa02");
  const platform::ObjectId kPizza = Id("00000000000000000000aa03");
  const platform::ObjectId kEmployee = Id("0000000000000000000000e1");
  std::shared_ptr<test_support::RecordingPrinter> printer_ = std::make_shared<test_support::RecordingPrinter>();
  std::shared_ptr<Root> logic_;
};

TEST_F(WoltTicketTest, OptionTextsFollowTheRawQuantityAndAdditionalOptionsAlwaysCount) {
  auto line = Line(kSoup, "Juha", 9000000);
  // A whole hundred is one piece: 100 gives "1x Kruh" and 300 gives "3x Sir". Raw quantities 1 and
  // 0 print the bare name, and the negative one prints the localized "without" text before the
  // name.
  for (auto [name, quantity] : {std::pair{"Kruh", 100}, {"Sir", 300}, {"Poper", 1}, {"Sol", -100}, {"Nic", 0}}) {
    DataStructures::WoltProductOrderOptionBill option;
    option.Name = name;
    option.Quantity = quantity;
    line.SelectedOptions.push_back(option);
  }
  // Additional options show a count even when it is zero, and the fraction is dropped: 50 becomes
  // "0x Omaka" and 250 becomes "2x Limona".
  line.AdditionalOrderOptions = {{"Omaka", 50, {}}, {"Limona", 250, {}}};
  line.Notes = "vroce";

  ASSERT_TRUE(logic_->Area<Delivery>().PrintWoltOrderOnPrinter(As(kEmployee), kSet, Order({line}), true));
  auto tickets = Tickets();
  ASSERT_EQ(tickets.size(), 1u);
  ASSERT_EQ(tickets[0].message.products_size(), 1);
  const auto& printed = tickets[0].message.products(0);
  // Selected options come first and additional ones after them, each group in the order it had on
  // the line.
  EXPECT_EQ(Options(printed),
            (std::vector<std::string>{"1x Kruh", "3x Sir", "Poper", "Brez Sol", "Nic", "0x Omaka", "2x Limona"}));
  EXPECT_EQ(printed.product(), "Juha");
  EXPECT_EQ(printed.quantity(), 200);
  EXPECT_EQ(printed.notes(), "vroce");
  EXPECT_EQ(printed.price(), "9.00");
}

TEST_F(WoltTicketTest, GlobalLocationPrintsOneTicketPerPrinterOfTheLinesProducts) {
  // The beer is marked as printed, so with skipping on, the bar gets a ticket only because of the
  // pizza.
  auto order = Order({Line(kSoup, "Juha", 4000000), Line(kPizza, "Pica", 12000000),
                      Line(kBeer, "Pivo", 3000000, /*printed=*/true)});
  ASSERT_TRUE(logic_->Area<Delivery>().PrintWoltOrderOnPrinter(As(kEmployee), kSet, order, true));

  auto tickets = Tickets();
  ASSERT_EQ(tickets.size(), 2u);
  const auto& kitchen = tickets[0];
  const auto& bar = tickets[1];
  EXPECT_EQ(kitchen.printer, kKitchen);
  EXPECT_EQ(bar.printer, kBar);  // interface type 1: printed in the background
  ASSERT_EQ(kitchen.message.products_size(), 2);
  EXPECT_EQ(kitchen.message.products(0).product(), "Juha");
  EXPECT_EQ(kitchen.message.products(1).product(), "Pica");
  // A total covers just the lines on its own ticket: 4.00 + 12.00 for the kitchen, 12.00 for the
  // bar. The pizza counts on both, so the tickets add up to more than the order.
  EXPECT_EQ(kitchen.message.total_price(), "16.00");
  ASSERT_EQ(bar.message.products_size(), 1);  // the printed beer is left out
  EXPECT_EQ(bar.message.products(0).product(), "Pica");
  EXPECT_EQ(bar.message.total_price(), "12.00");
  for (const auto& t : tickets) {
    EXPECT_TRUE(t.message.more_to_order());
    EXPECT_EQ(t.message.order_id(), "order-uuid");
    EXPECT_EQ(t.message.date(), now_.Unix());
    EXPECT_EQ(t.message.consumer_name(), "Janez");
    EXPECT_EQ(t.message.order_number(), "W-42");
    EXPECT_EQ(t.message.delivery_type(), "homedelivery");
    EXPECT_EQ(t.message.pickup_time(), test_support::At("2024-06-15T12:40:00Z").Unix());
    EXPECT_EQ(t.message.note(), "Brez cebule");
    EXPECT_EQ(t.message.employee(), "Ana K.");
    // Font and size come from the printer's own configuration, not the delivery layout; the size
    // that Printer() leaves unset arrives as 0.
    EXPECT_EQ(t.message.font(), 2);
    EXPECT_EQ(t.message.font_size(), 0);
  }
  EXPECT_EQ(kitchen.message.printed_order_config().pin(), "kitchen");
  EXPECT_EQ(bar.message.printed_order_config().pin(), "bar");

  // Every line again when the printed ones are not skipped.
  printer_ = std::make_shared<test_support::RecordingPrinter>();
  // A second root over the same store prints into a fresh recorder, so the tickets of the first
  // print do not mix with these. Tickets() follows printer_, which is why that member was replaced
  // first.
  Collaborators with;
  with.db = db_;
  with.printRequest = printer_;
  auto again = std::make_shared<Root>(std::move(with));
  ASSERT_TRUE(again->Area<Delivery>().PrintWoltOrderOnPrinter(As(kEmployee), kSet, order, false));
  tickets = Tickets();
  ASSERT_EQ(tickets.size(), 2u);
  // The bar now gets the pizza and the beer, although the beer is still marked as printed.
  EXPECT_EQ(tickets[1].message.products_size(), 2);
}

TEST_F(WoltTicketTest, RegisterLocationPrintsEveryLineOnOneTicketWithTheDeliveryLayout) {
  Configure("cash_register_accepting_order");
  auto order = Order({Line(kSoup, "Juha", 4000000), Line(kPizza, "Pica", 12000000)});
  // With no consumer comment the ticket must carry an empty note.
  order.WoltMetadataOrderBill.ConsumerComment.reset();
  // An empty employee id is accepted and leaves the name blank, unlike an id the store does not
  // know, which fails the print.
  ASSERT_TRUE(logic_->Area<Delivery>().PrintWoltOrderOnPrinter(As({}), kSet, order, true));

  auto tickets = Tickets();
  // The pizza's two printers play no part here: both lines go once to the register's printer, for
  // 4.00 + 12.00.
  ASSERT_EQ(tickets.size(), 1u);
  const auto& t = tickets[0];
  EXPECT_EQ(t.printer, kRegisterPrinter);
  EXPECT_FALSE(t.message.more_to_order());
  EXPECT_EQ(t.message.products_size(), 2);
  EXPECT_EQ(t.message.total_price(), "16.00");
  // The layout is the delivery configuration's (pin "delivery", font 3, size 14), even though the
  // register's printer has a pin and a font of its own.
  EXPECT_EQ(t.message.printed_order_config().pin(), "delivery");
  EXPECT_EQ(t.message.printed_order_config().font_size(), 14);
  EXPECT_EQ(t.message.font(), 3);
  EXPECT_EQ(t.message.note(), "");
  EXPECT_EQ(t.message.employee(), "");
}

TEST_F(WoltTicketTest, AnOrderWithNothingLeftToPrintPrintsAnEmptyTicketOnlyOnTheRegister) {
  // The only line is already printed, so skipping leaves nothing. The global location derives its
  // printers from the remaining lines and succeeds without a ticket.
  const auto order = Order({Line(kSoup, "Juha", 4000000, true)});
  ASSERT_TRUE(logic_->Area<Delivery>().PrintWoltOrderOnPrinter(As(kEmployee), kSet, order, true));
  EXPECT_TRUE(Tickets().empty());

  Configure("cash_register_accepting_order");
  ASSERT_TRUE(logic_->Area<Delivery>().PrintWoltOrderOnPrinter(As(kEmployee), kSet, order, true));
  auto tickets = Tickets();
  // The first call left the recorder empty, so this single ticket must come from the register
  // location.
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].message.products_size(), 0);
  EXPECT_EQ(tickets[0].message.total_price(), "0.00");
}

TEST_F(WoltTicketTest, FailuresEndThePrintAndLeaveWhatWasHandedOver) {
  // A location of neither kind, with lines and without.
  Configure("kitchen_only");
  // The empty order shows that the location is refused even when there is no line to print.
  for (const auto& order : {Order({Line(kSoup, "Juha", 4000000)}), Order({})}) {
    auto refused = logic_->Area<Delivery>().PrintWoltOrderOnPrinter(As(kEmployee), kSet, order, true);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().Is(InternalErrors::ErrNoneExistentPrintingLocation));
    EXPECT_EQ(refused.error().Message(), "nonexistent printing location");
  }
  EXPECT_TRUE(Tickets().empty());

  // An employee or a product the set does not know.
  Configure("global_configuration");
  EXPECT_FALSE(logic_->Area<Delivery>().PrintWoltOrderOnPrinter(As(Id("0000000000000000000000e9")), kSet,
                                               Order({Line(kSoup, "Juha", 1)}), true));
  // The soup alone could be printed, yet the kitchen gets nothing: the unknown product ends the
  // print before a ticket is handed over.
  auto unknown = logic_->Area<Delivery>().PrintWoltOrderOnPrinter(
      As(kEmployee), kSet, Order({Line(kSoup, "Juha", 1), Line(Id("00000000000000000000aa09"), "?", 1)}), true);
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(Tickets().empty());

  // No Wolt configuration in the set.
  auto none = logic_->Area<Delivery>().PrintWoltOrderOnPrinter(
      As(kEmployee), "database_B", Order({Line(kSoup, "Juha", 1)}), true);
  EXPECT_FALSE(none);
}

}  // namespace
}  // namespace Logic
