// The fuel station end to end: the gas-station routes and issuing with fuel lines through the real server
// over a real store, the real forecourt client talking to the controller simulator on loopback (both wire
// forms), and the real cloud link talking to the fake cloud.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/DOMS/config.h"
#include "libs/platform/sentry/capture.h"
#include "onpremise-api/HTTP_API/tables_test_fixture.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "testing/fake_forecourt/binary_listener.h"
#include "testing/fake_forecourt/jpl_listener.h"
#include "testing/support/recording_printer.h"

namespace HTTP_API::routes_gas_station_test {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;
using namespace std::chrono_literals;
using CommonLib::DataStructures::GasStationJournalEvent;
using fake_forecourt::Station;

// Polls `cond` until it holds; the bound only keeps a broken test from hanging.
template <class F>
bool eventually(F cond) {
  // At most 1000 rounds of 10 ms, so about ten seconds. The condition is tried once more after the
  // last sleep, so a change during that sleep still counts.
  for (int i = 0; i < 1000; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return cond();
}

// The optional list tells a forecourt that is not up, which answers null, from one that is up and
// has no pumps.
struct PumpsAnswer {
  std::optional<platform::List<DataStructures::FuelPump>> fuel_pumps;
  bool doms_ready = false;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&PumpsAnswer::fuel_pumps>("fuel_pumps"), Field<&PumpsAnswer::doms_ready>("doms_ready"));
  }
};

// A null bill means that the call succeeded but changed nothing, as when the transaction is not in
// the pump's buffer or is already on this bill.
struct CollectAnswer {
  std::optional<DataStructures::OrderBill> bill;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&CollectAnswer::bill>("bill"));
  }
};

// Read without looking at the status, so the tests tell success from refusal by the error text,
// "success" or the reason.
struct IssueAnswer {
  std::string error;
  std::string new_uuid;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&IssueAnswer::error>("error"), Field<&IssueAnswer::new_uuid>("new_uuid"));
  }
};

// Runs each test once per wire form. The parameter picks the simulator's listener and is also the
// protocol written into the configuration, so the two cannot drift apart.
class GasStationTest : public TablesRoutesTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // Set before SetUp runs, so that issuing works without a real printer; these tests do not look
  // at what it records.
  GasStationTest() { printer_ = std::make_shared<test_support::RecordingPrinter>(); }

  void SetUp() override {
    TablesRoutesTest::SetUp();
    station_->SetGrades({{"01", "Diesel"}, {"02", "Plin"}});
    fake_forecourt::PriceSet prices;
    prices.GradeIds = {"01", "02"};
    // One row per price group, with columns in the order of GradeIds: grade 01 costs 1459 and
    // grade 02 costs 800, in thousandths.
    prices.Prices = {{"1459", "800"}};
    station_->SetPriceSet(prices);
    station_->AddPump("02");
    station_->AddPump("10");
    // Exactly one listener is made and the other pointer stays null. Tests with different
    // expectations per wire form ask which one is set.
    if (GetParam() == "binary") {
      binary_ = std::make_unique<fake_forecourt::BinaryListener>(*station_);
      port_forecourt_ = binary_->Port();
    } else {
      jpl_ = std::make_unique<fake_forecourt::JPLListener>(station_);
      port_forecourt_ = jpl_->Port();
    }
    // Installed before the first connect, so no test reaches for a real controller. The factory
    // reads port_forecourt_ each time it runs, so a test can redirect the next client by changing
    // that member.
    forecourt().SetClientFactoryForTesting([this](DOMS::Config cfg, Logic::Forecourt::DisconnectHandler onLost) {
      cfg.Port = port_forecourt_;
      // Short, because a test that silences an answer waits this long for the client to give up.
      cfg.RequestTimeout = 1s;
      cfg.DialTimeout = 2s;
      // The code is built from the configuration with its defaults filled in, the form the client
      // logs on with. It has to be set before the client exists, or the station would expect
      // another one.
      station_->SetAccessCode(DOMS::buildAccessCode(DOMS::withDefaults(cfg)));
      auto client = DOMS::New(cfg);
      // Passes a lost connection back to the forecourt, which records it as its last error.
      client->OnDisconnect(std::move(onLost));
      return std::shared_ptr<DOMS::DOMSClient>(client);
    });

    const std::string set = CurrentSet();
    StoreEmployee(Staff(kDora, "Dora", "#0000ff", {DataStructures::PermissionToggleFuelPump}));
    DataStructures::Product diesel;
    diesel.Id = kDiesel;
    diesel.Name = "Diesel";
    ASSERT_TRUE(store_->CreateProducts(ctx_, {diesel}, set));
    // Equals the station's 1459 for grade 01, so at the start the catalogue and the controller
    // agree and a price sync has nothing to send.
    SetDieselPrice(1459000);
    DataStructures::PrinterConfig printer;
    printer.Id = kPrinter;
    ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, printer, set));
    ASSERT_TRUE(store_->CreateTipConfiguration(ctx_, DataStructures::TipsConfiguration{}, set));
    DataStructures::PaymentType cash;
    cash.Id = kCash;
    cash.Active = true;
    cash.Name = "Gotovina";
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {cash}, set));
    // Stores the default configuration unchanged; the tests call Connect themselves, or store
    // another one first.
    Configure([](DataStructures::DomsConfig&) {});
  }

  // The base is torn down first, while the listeners still run, so a client that is active until
  // then keeps its controller. The station outlives both listeners.
  void TearDown() override {
    TablesRoutesTest::TearDown();
    jpl_.reset();
    binary_.reset();
  }

  void SetDieselPrice(std::int64_t price) {
    DataStructures::PriceListItem item;
    item.Id = kDieselPrice;
    item.ItemId = kDiesel;
    // Always stored under the same item id, so a second call changes the price of diesel instead
    // of adding another price.
    item.Price = price;
    item.PriceListId = test_support::Id("00000000000000000000f001");
    ASSERT_TRUE(store_->CreatePriceListItems(ctx_, {item}, CurrentSet()));
  }

  Logic::Forecourt& forecourt() { return logic_->Area<Logic::Forecourt>(); }

  // Stores the register with its forecourt configuration (enabled, this register mapped to POS id "7",
  // grade "01" sold as kDiesel) as `edit` leaves it.
  void Configure(const std::function<void(DataStructures::DomsConfig&)>& edit) {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.EnableSync = true;
    cashRegister.CashRegisterId = "BL1";
    cashRegister.PrinterId = kPrinter;
    // A reference into the register, so the edit below changes the object that is then stored.
    auto& config = cashRegister.BusinessUnit.DomsConfig;
    config.Enabled = true;
    config.Ip = "127.0.0.1";
    config.Protocol = GetParam();
    // Grade 02 is left out on purpose: it is the unmapped grade that shows an empty product and
    // cannot be sold.
    config.ProductMappings = {{"01", kDiesel}};
    config.PosIdMappings = {{"7", kRegister}};
    // Runs after the defaults, so a test can undo any of them. The whole register is then stored
    // again, so changes made by an earlier call do not carry over.
    edit(config);
    StoreCashRegister(cashRegister);
  }

  void Connect() {
    // Creates the client through the factory, or keeps the present one if it still fits the
    // configuration. A failure ends this helper, and the test goes on with the failure recorded.
    auto initialised = forecourt().InitDOMSController(ctx_);
    ASSERT_TRUE(initialised) << initialised.error().Message();
  }

  // A finished fuelling of grade 01 on pump 02 (20.00 at 1.459: 29.18), once the client has seen it; its
  // transaction id as the pump list shows it.
  std::string Fuelled(const std::string& pump = "02", const std::string& grade = "01",
                      const std::string& volume = "2000", const std::string& money = "2918") {
    // Counts first, because the pump may already hold a transaction from before; one more than
    // this is the sign that the client has seen the new one.
    const std::size_t before = Transactions(pump).size();
    station_->StartFuelling(pump, grade, volume, money);
    station_->FinishFuelling(pump, "1459");
    EXPECT_TRUE(eventually([&] { return Transactions(pump).size() == before + 1; }));
    auto listed = Transactions(pump);
    // The new transaction is taken from the end of the list. An empty id is returned when none
    // showed up, and the expectation above has already failed then.
    return listed.empty() ? std::string() : listed.back().TransactionID;
  }

  PumpsAnswer Pumps() {
    auto reply = Call(http::verb::get, "/gas_station/fuel_pumps");
    EXPECT_EQ(reply.status, 200u) << reply.body;
    return Decode<PumpsAnswer>(reply.body);
  }

  // Called while polling, so a reply that is not ready counts as no transactions instead of
  // failing the test, unlike in Pumps.
  std::vector<DataStructures::FuelPumpTransaction> Transactions(const std::string& pump) {
    auto reply = Call(http::verb::get, "/gas_station/fuel_pumps");
    PumpsAnswer answer;
    if (reply.status != 200 || !platform::json::DecodeInto(reply.body, answer) || !answer.fuel_pumps) return {};
    for (const auto& p : *answer.fuel_pumps) {
      if (p.FuelPumpID == pump) return {p.Transactions.begin(), p.Transactions.end()};
    }
    return {};
  }

  // The bill id is pasted into the JSON as it is, so it must not hold characters that need
  // escaping.
  Reply Collect(const std::string& pump, const std::string& transaction, const std::string& bill) {
    return Call(http::verb::post, "/gas_station/" + pump + "/collect/" + transaction,
                R"({"order_uuid":")" + bill + R"("})");
  }

  void Pay(const std::string& bill, std::int64_t amount) {
    DataStructures::ProcessPayments payment;
    payment.BillUuid = bill;
    payment.PaymentTypeId = kCash;
    payment.CashRegisterId = kRegister;
    payment.Amount = amount;
    // Built from the bill, so this helper is meant for one payment per bill.
    payment.PaymentUuid = "pay-" + bill;
    payment.Timestamp = platform::Time::Now();
    ASSERT_TRUE(store_->CreateProcessPayment(ctx_, payment));
  }

  // Issues as kAna without naming a caller. The status is not checked here; a refusal shows in the
  // error text.
  IssueAnswer Issue(const std::string& bill) {
    auto reply = Call(http::verb::post, "/finish_orders/" + bill + "/" + kAna.Hex());
    return Decode<IssueAnswer>(reply.body);
  }

  // The station's buffered transaction of the pump, as the controller holds it.
  std::vector<fake_forecourt::Transaction> Buffer(const std::string& pump) {
    // A copy of what the simulator holds right now. The client's own view in Transactions can lag
    // behind it.
    auto p = station_->PumpById(pump);
    return p ? p->Buffer : std::vector<fake_forecourt::Transaction>{};
  }

  std::vector<std::string> FuelJournal() {
    // Journal entries may still be on their way when a route answers, so they are given time to be
    // stored before the list is read.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(20s));
    auto read = store_->GetGasStationJournalEvents(ctx_);
    EXPECT_TRUE(read);
    std::vector<std::string> types;
    if (read) {
      // Type and pump id joined into one string, so a test can compare the whole journal, order
      // included, in one expectation.
      for (const auto& event : read->Events) types.push_back(event.Type + " " + event.FuelPumpId);
    }
    return types;
  }

  // Counts the settlement records: sold fuel whose transaction the controller has not yet
  // confirmed as cleared. It is 0 again once everything is settled.
  std::size_t Pending() {
    auto records = store_->GetFuelSettlements(ctx_);
    EXPECT_TRUE(records);
    return records ? records->size() : 0;
  }

  // Leaves the controller's answers to clears out (the client's request then times out), or puts them back.
  void SilenceClears(bool silent) {
    // The two forms differ in effect: the JPL fault keeps the controller from carrying out the
    // clear, while in the binary form the clear happens and its answer is lost.
    if (jpl_) {
      // A fresh set of faults replaces the old one, so passing it with nothing silenced puts the
      // answers back.
      fake_forecourt::JPLFaults faults;
      if (silent) faults.Silent = {"clear_FpSupTrans_req"};
      jpl_->SetFaults(faults);
      return;
    }
    if (!silent) {
      binary_->SetInterceptor({});
      return;
    }
    binary_->SetInterceptor([](const fake_forecourt::binary::Request& req, const std::string&)
                                -> std::optional<fake_forecourt::BinaryListener::Outcome> {
      // An empty outcome sends no answer for this request; returning nullopt lets all other
      // requests take their normal way.
      if (req.Name == "clear_FpSupTrans_req") return fake_forecourt::BinaryListener::Outcome{};
      return std::nullopt;
    });
  }

  // Declared before the listeners, so it is destroyed after them; the binary listener works on a
  // reference to it.
  std::shared_ptr<Station> station_ = std::make_shared<Station>();
  std::unique_ptr<fake_forecourt::JPLListener> jpl_;
  std::unique_ptr<fake_forecourt::BinaryListener> binary_;
  int port_forecourt_ = 0;
  const platform::ObjectId kDora = test_support::Id("0000000000000000000000e4");
  const platform::ObjectId kDiesel = test_support::Id("00000000000000000000aa09");
  const platform::ObjectId kDieselPrice = test_support::Id("00000000000000000000ab09");
  const platform::ObjectId kPrinter = test_support::Id("0000000000000000000000f7");
  const platform::ObjectId kCash = test_support::Id("0000000000000000000001a1");
};

TEST_P(GasStationTest, PumpListIsNullUntilTheForecourtIsUpThenShowsPumpsInIdOrderWithTheirProducts) {
  // Before a connect the route still answers, with null for the pumps and not an empty list.
  EXPECT_EQ(Call(http::verb::get, "/gas_station/fuel_pumps").body, R"({"fuel_pumps":null,"doms_ready":false})");
  Connect();
  // A finished sale on pump 10 with the unmapped grade 02, followed by a running one on pump 02,
  // so the list shows both kinds at once.
  const std::string transaction = Fuelled("10", "02", "1000", "800");
  station_->StartFuelling("02", "01", "500", "730");
  ASSERT_TRUE(eventually([&] {
    auto pumps = Pumps();
    // Index 0 is pump 02 although the fuelling on pump 10 began first, since the list goes by id.
    // The size is checked first, so the index stays within the list.
    return pumps.fuel_pumps && pumps.fuel_pumps->size() == 2 && (*pumps.fuel_pumps)[0].ActiveFueling;
  }));
  auto pumps = Pumps();
  EXPECT_TRUE(pumps.doms_ready);
  const auto& fuelling = (*pumps.fuel_pumps)[0];
  EXPECT_EQ(fuelling.FuelPumpID, "02");
  EXPECT_EQ(fuelling.ActiveFueling->ActiveFuelProduct->Name, "Diesel");
  // The raw volume 500 is in hundredths, 5.00, and the answer is in millionths: 5000000.
  EXPECT_EQ(fuelling.ActiveFueling->Volume, 5000000);
  const auto& waiting = (*pumps.fuel_pumps)[1];
  EXPECT_EQ(waiting.FuelPumpID, "10");
  ASSERT_EQ(waiting.Transactions.size(), 1u);
  EXPECT_EQ(waiting.Transactions[0].TransactionID, transaction);
  // Raw money 800 is 8.00, so 8000000 in millionths.
  EXPECT_EQ(waiting.Transactions[0].Amount, 8000000);
  // An unmapped grade shows an empty product, not none.
  ASSERT_TRUE(waiting.Transactions[0].Product);
  EXPECT_TRUE(waiting.Transactions[0].Product->Id.IsZero());

  // Without its POS-id mapping the register is not ready, and the client goes.
  Configure([](auto& config) { config.PosIdMappings = {}; });
  auto unmapped = forecourt().InitDOMSController(ctx_);
  ASSERT_FALSE(unmapped);
  EXPECT_EQ(unmapped.error().Message(), "cash register not mapped to gas");
  // Back to the same answer as before the first connect: no pumps from the dropped client remain.
  EXPECT_EQ(Call(http::verb::get, "/gas_station/fuel_pumps").body, R"({"fuel_pumps":null,"doms_ready":false})");
}

TEST_P(GasStationTest, CollectPutsTheTransactionOnTheBillOnceAtTheMoneyDue) {
  // The grade's price went up after the fuelling at 1.459: the line still sells the money due.
  fake_forecourt::PriceSet raised;
  // With the raised price 20.00 units would cost 30.00 instead of the 29.18 shown on the pump, so
  // a line priced from the current price set would show up below.
  raised.GradeIds = {"01", "02"};
  raised.Prices = {{"1500", "800"}};
  station_->SetPriceSet(raised);
  Connect();
  const std::string bill = OpenBillOn(kTable);
  const std::string transaction = Fuelled();

  // The rows share one bill and run in order: "collected" has to follow the rows that must change
  // nothing and come before "again on the same bill".
  struct Case {
    std::string name;
    std::string pump, transaction, body;
    unsigned status;
    std::string answer;  // the whole body, or "" to look at the bill below
  } cases[] = {
      {"empty body", "02", transaction, "", 400, ""},
      {"malformed body", "02", transaction, "{", 400, ""},
      {"no such bill", "02", transaction, R"({"order_uuid":"nope"})", 500, R"({"error":"not found"})"},
      {"not buffered", "02", "77", R"({"order_uuid":")" + bill + R"("})", 200, R"({"bill":null})"},
      {"collected", "02", transaction, R"({"order_uuid":")" + bill + R"("})", 200, ""},
      {"again on the same bill", "02", transaction, R"({"order_uuid":")" + bill + R"("})", 200, R"({"bill":null})"},
  };
  for (const auto& c : cases) {
    auto reply = Call(http::verb::post, "/gas_station/" + c.pump + "/collect/" + c.transaction, c.body);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    if (!c.answer.empty()) {
      EXPECT_EQ(reply.body, c.answer) << c.name;
    }
    // The other rows are done once their status and body match; the checks below need the bill in
    // the answer.
    if (c.name != "collected") continue;
    auto answer = Decode<CollectAnswer>(reply.body);
    ASSERT_TRUE(answer.bill) << reply.body;
    ASSERT_EQ(answer.bill->Products.size(), 1u);
    const auto& line = answer.bill->Products[0];
    EXPECT_EQ(line.Product.Id, kDiesel);
    // The line keeps the controller's hundredths: 2000 is 20.00 units, and 20.00 x 1.459 = 29.18,
    // the total two lines down.
    EXPECT_EQ(line.Quantity, 2000);
    EXPECT_EQ(line.Price, 1459000);
    EXPECT_EQ(line.TotalPrice, 29180000);
  }
  // The same transaction on a second bill is refused.
  const std::string other = OpenBillOn(kTable2);
  auto twice = Collect("02", transaction, other);
  // On its own bill a repeat is harmless and answers null, but on another bill it would sell the
  // same fuel twice, so it is an error.
  EXPECT_EQ(twice.status, 500u);
  EXPECT_EQ(twice.body, R"({"error":"fuel pump transaction is already on another bill"})");
  EXPECT_TRUE(Stored(other).Products.empty());
  // A grade with no product can't be sold, nor a volume under one hundredth.
  const std::string gas = Fuelled("10", "02", "1000", "800");
  EXPECT_EQ(Collect("10", gas, other).body, R"({"error":"gas product not found or mapped"})");
  // Volume 0 with money 1: the line could have no quantity, so it is refused although grade 01 is
  // mapped.
  const std::string drop = Fuelled("02", "01", "0", "1");
  EXPECT_EQ(Collect("02", drop, other).body, R"({"error":"fuel pump transaction volume or amount cannot be sold"})");
  // One entry for all the calls above: neither refusals nor repeats are journalled.
  EXPECT_EQ(FuelJournal(), std::vector<std::string>{"fuel_product_added_to_order 02"});
}

TEST_P(GasStationTest, IssuingLocksThenClearsTheTransactionOrUnlocksItOnRefusal) {
  Connect();
  const std::string refused = OpenBillOn(kTable);
  const std::string first = Fuelled();
  ASSERT_EQ(Collect("02", first, refused).status, 200u);
  // 1.00 against the 29.18 due, so the issue is refused after it has locked the transaction, which
  // then has to be unlocked.
  Pay(refused, 1000000);
  EXPECT_EQ(Issue(refused).error, "Plačana in izračunana vrednost se ne ujemata.");
  ASSERT_EQ(Buffer("02").size(), 1u);
  // Polled, because the unlock may reach the controller after the refusal has been answered. A
  // transaction left locked could not be sold by another register.
  EXPECT_TRUE(eventually([&] { return Buffer("02")[0].LockedBy.empty(); }));

  const std::string paid = OpenBillOn(kTable2);
  const std::string second = Fuelled();
  ASSERT_EQ(Collect("02", second, paid).status, 200u);
  Pay(paid, 29180000);
  auto issued = Issue(paid);
  EXPECT_EQ(issued.error, "success");
  EXPECT_FALSE(issued.new_uuid.empty());
  ASSERT_EQ(Buffer("02").size(), 1u);  // the refused bill's stays
  // No settlement record is left, since the clear was confirmed.
  EXPECT_EQ(Pending(), 0u);
  // Both bills begin with an added product and a collected, meaning locked, transaction. The
  // refused one ends unlocked and the paid one cleared.
  EXPECT_EQ(FuelJournal(), (std::vector<std::string>{
                               "fuel_product_added_to_order 02", "transaction_collected 02",
                               "transaction_unlocked 02", "fuel_product_added_to_order 02",
                               "transaction_collected 02", "transaction_cleared 02"}));
}

TEST_P(GasStationTest, AFuelLineThatNoLongerMatchesItsTransactionStopsTheIssue) {
  Connect();
  const std::string bill = OpenBillOn(kTable);
  const std::string transaction = Fuelled();
  ASSERT_EQ(Collect("02", transaction, bill).status, 200u);
  auto stored = Stored(bill);
  // Halves the quantity in the store, behind the back of the collect route, so the line says 10.00
  // units while the controller still holds 20.00.
  stored.Products[0].Quantity = 1000;
  ASSERT_TRUE(store_->UpdateBill(ctx_, stored));
  // 10.00 x 1.459 = 14.59, the price of the changed quantity, so the payment fits the line and the
  // comparison with the controller is what fails.
  Pay(bill, 14590000);
  EXPECT_EQ(Issue(bill).error, "fuel pump transaction differs from the fuel line on the bill");
  EXPECT_TRUE(eventually([&] { return !Buffer("02").empty() && Buffer("02")[0].LockedBy.empty(); }));

  // The quantity is right again and the pump id is missing, so the next issue cannot tell which
  // pump to ask.
  stored.Products[0].Quantity = 2000;
  stored.Products[0].CustomData.erase("doms_fuel_pump_id");
  ASSERT_TRUE(store_->UpdateBill(ctx_, stored));
  EXPECT_EQ(Issue(bill).error, "invalid doms fuel pump id");
  EXPECT_TRUE(store_->GetBillById(ctx_, bill));
}

TEST_P(GasStationTest, AFailedClearDoesNotFailTheIssueAndIsRetriedAlsoAfterARestart) {
  Connect();
  const std::string bill = OpenBillOn(kTable);
  const std::string transaction = Fuelled();
  ASSERT_EQ(Collect("02", transaction, bill).status, 200u);
  // Kept for later: the line is copied onto a second bill to try to sell the same transaction
  // without collecting it.
  const auto sold = Stored(bill).Products;
  Pay(bill, 29180000);
  SilenceClears(true);
  // The bill is paid and issued by then, so a clear that goes unanswered must not turn it into a
  // failure; the settlement record carries the debt instead.
  EXPECT_EQ(Issue(bill).error, "success");
  EXPECT_EQ(Pending(), 1u);
  if (jpl_) {
    // The controller never saw the clear: the transaction stays locked for it.
    ASSERT_EQ(Buffer("02").size(), 1u);
    // Locked under POS id "7", the id this register is mapped to.
    EXPECT_EQ(Buffer("02")[0].LockedBy, "7");
    // While it waits, nobody can sell it again: not by collecting it, nor with a line that names it.
    const std::string again = OpenBillOn(kTable2);
    EXPECT_EQ(Collect("02", transaction, again).body,
              R"({"error":"fuel pump transaction is already sold and waits to be cleared"})");
    auto copy = Stored(again);
    // Goes around the collect route and its check, so the issue has to find by itself that the
    // transaction is already sold.
    copy.Products = sold;
    ASSERT_TRUE(store_->UpdateBill(ctx_, copy));
    Pay(again, 29180000);
    EXPECT_EQ(Issue(again).error, "fuel pump transaction is already sold and waits to be cleared");
  } else {
    // The controller cleared it but its answer was lost: the retry finds it gone and drops the record.
    EXPECT_TRUE(Buffer("02").empty());
  }
  SilenceClears(false);

  // A restart: a fresh business logic over the same store settles it when its forecourt comes up.
  Logic::Collaborators with;
  with.db = store_;
  with.mutexLock = mutexLock_;
  with.grpc = link_;
  with.printRequest = printer_;
  auto restarted = Logic::NewController(ctx_, std::move(with));
  ASSERT_TRUE(restarted);
  auto& again = (*restarted)->Area<Logic::Forecourt>();
  // The factory belongs to one logic object, so the restarted one needs its own to reach the
  // simulator. It leaves the disconnect handler unused.
  again.SetClientFactoryForTesting([this](DOMS::Config cfg, Logic::Forecourt::DisconnectHandler) {
    cfg.Port = port_forecourt_;
    station_->SetAccessCode(DOMS::buildAccessCode(DOMS::withDefaults(cfg)));
    return std::shared_ptr<DOMS::DOMSClient>(DOMS::New(cfg));
  });
  auto settled = again.InitDOMSController(ctx_);
  EXPECT_TRUE(settled) << settled.error().Message();
  // Settled by the time the connect returns, in both wire forms: either cleared now or found
  // already gone.
  EXPECT_TRUE(Buffer("02").empty());
  EXPECT_EQ(Pending(), 0u);
  // Lets work started by the restarted logic finish before that object goes out of scope at the
  // end of the test.
  EXPECT_TRUE(platform::WaitForBackgroundTasks(20s));
}

TEST_P(GasStationTest, ARecordOfABillNeverStoredIsUnlockedAndDropped) {
  Connect();
  const std::string transaction = Fuelled();
  // Locks the transaction directly through the client, as an issue does, without any bill behind
  // it.
  auto taken = forecourt().domsClient()->CollectTransaction(ctx_, "02", transaction);
  ASSERT_TRUE(taken) << taken.error().Message();
  // The state left by an issue that wrote its record and ended before its bill was stored: the
  // record names a bill the store does not know.
  DB::FuelSettlement record;
  record.IssuedBillUUId = "never-stored";
  record.OpenBillUUId = "gone";
  record.FuelPumpId = "02";
  record.TransSeqNo = transaction;
  // The raw figures come from the controller's own answer, so the record describes the transaction
  // just as it was taken.
  record.VolumeRaw = taken->VolumeRaw;
  record.MoneyRaw = taken->MoneyRaw;
  ASSERT_TRUE(store_->CreateFuelSettlements(ctx_, {record}));
  ASSERT_TRUE(forecourt().SettlePendingFuelTransactions(ctx_));
  EXPECT_EQ(Pending(), 0u);
  ASSERT_EQ(Buffer("02").size(), 1u);
  // Unlocked and still in the buffer: the fuel was not sold on any stored bill, so clearing it
  // would lose the sale.
  EXPECT_TRUE(Buffer("02")[0].LockedBy.empty());
}

TEST_P(GasStationTest, PumpCommandsNeedPermission121AndAreJournalled) {
  Connect();
  // Called without naming a user, so as one without the permission; a refused command must not
  // reach the pump or the journal.
  for (const char* command : {"open", "close", "clear_error"}) {
    auto refused = Call(http::verb::post, std::string("/gas_station/02/") + command);
    EXPECT_EQ(refused.status, 500u) << command;
    EXPECT_EQ(refused.body, R"({"error":"user does not have permissions to toggle fuel pump state"})") << command;
  }
  auto closed = Call(http::verb::post, "/gas_station/02/close", "", kDora);
  EXPECT_EQ(closed.status, 200u) << closed.body;
  EXPECT_EQ(closed.body, "");
  // Read from the simulator and not from the route, which proves that the command arrived. Opening
  // below changes the state to "02H".
  EXPECT_EQ(station_->PumpById("02")->MainState, "01H");
  EXPECT_EQ(Call(http::verb::post, "/gas_station/02/open", "", kDora).status, 200u);
  EXPECT_EQ(station_->PumpById("02")->MainState, "02H");
  // Put on the station directly, so that there is an error to clear.
  station_->SetPumpError("02", fake_forecourt::PumpError{"05", "Lost", "20240101120000", "7"});
  EXPECT_EQ(Call(http::verb::post, "/gas_station/02/clear_error", "", kDora).status, 200u);
  EXPECT_FALSE(station_->PumpById("02")->Error);
  // Pump ids go to the controller as they are written; what it can't take is its error, nothing else.
  for (const char* pump : {"99", "abc", "123456789012345678901234567890", "-1"}) {
    auto unknown = Call(http::verb::post, std::string("/gas_station/") + pump + "/open", "", kDora);
    EXPECT_EQ(unknown.status, 500u) << pump;
    EXPECT_NE(unknown.body.find("\"error\":\"doms: "), std::string::npos) << pump << ": " << unknown.body;
    auto collected = Call(http::verb::post, std::string("/gas_station/") + pump + "/collect/" + pump,
                          R"({"order_uuid":"x"})");
    // Even the unknown bill "x" gives no error here: with nothing buffered on such a pump there is
    // nothing to collect, and the bill does not matter.
    EXPECT_EQ(collected.body, R"({"bill":null})") << pump;
  }
  // The three commands by kDora in their order. The refused ones and those for unknown pumps left
  // no entry.
  EXPECT_EQ(FuelJournal(), (std::vector<std::string>{"gas_station_closed 02", "gas_station_opened 02",
                                                     "error_cleared 02"}));
}

TEST_P(GasStationTest, ChangedCataloguePricesGoToTheControllerAsTheNextPriceSet) {
  // Price updating is off in the default configuration, so it has to be switched on before the
  // connect.
  Configure([](auto& config) { config.PriceUpdatingEnabled = true; });
  Connect();
  ASSERT_TRUE(forecourt().syncFuelPumpPrices(ctx_));
  EXPECT_EQ(station_->CurrentPriceSet().Id, "01");  // nothing changed, nothing sent
  // Finer than the controller can hold: 1.534567 becomes 1535 thousandths below.
  SetDieselPrice(1534567);
  ASSERT_TRUE(forecourt().syncFuelPumpPrices(ctx_));
  const auto set = station_->CurrentPriceSet();
  // The next id after "01"; the user id below is the POS id this register is mapped to.
  EXPECT_EQ(set.Id, "02");
  EXPECT_EQ(set.UserId, "7");
  ASSERT_EQ(set.Prices.size(), 1u);
  // Grade 02 has no product, so its 800 is carried over unchanged. The controller gets a whole
  // set, so leaving the grade out would drop its price.
  EXPECT_EQ(set.Prices[0], (std::vector<std::string>{"1535", "800"}));
  EXPECT_TRUE(platform::WaitForBackgroundTasks(20s));
  auto journal = store_->GetGasStationJournalEvents(ctx_);
  ASSERT_TRUE(journal);
  ASSERT_EQ(journal->Events.size(), 1u);
  const auto& event = journal->Events[0];
  EXPECT_EQ(event.Type, "prices_updated");
  // The sync runs on its own, so no employee is named.
  EXPECT_TRUE(event.EmployeeId.IsZero());
  const auto* change = std::get_if<CommonLib::DataStructures::GasStationJournalPricesUpdatedData>(&event.Data);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->OldValue, 1459000);
  // The journal keeps the exact catalogue price, not the rounded one that went to the pumps.
  EXPECT_EQ(change->NewValue, 1534567);
}

TEST_P(GasStationTest, TheStationReachesTheCloud) {
  // Enabled but without the client: sent disconnected, with the reason.
  Configure([](auto& config) {
    // Without the mapping no client can be made, but the station is enabled, so its state is
    // reported all the same.
    config.PosIdMappings = {};
    // The upper-case spelling shows that the report carries the protocol as configured, not in a
    // normalised form.
    config.Protocol = config.Protocol == "jpl" ? "JPL" : config.Protocol;
  });
  ASSERT_TRUE(forecourt().syncDomsGasStationState(ctx_));
  // Stores the defaults again, mapping included, so the connect that follows works and the second
  // report differs from the first.
  Configure([](auto&) {});
  Connect();
  station_->SetPumpError("10", fake_forecourt::PumpError{"05", "Lost", "20240101120000", "7"});
  station_->SetMainState("10", "03H");
  (void)Fuelled();
  // The client learns of the error a little after the station has it. Syncing at once could report
  // the pump's former state.
  ASSERT_TRUE(eventually([&] {
    auto pumps = Pumps();
    return pumps.fuel_pumps && pumps.fuel_pumps->size() == 2 && (*pumps.fuel_pumps)[1].StateName == "Error";
  }));
  ASSERT_TRUE(forecourt().syncDomsGasStationState(ctx_));

  auto calls = fakeCloud_->CallsTo("SendDomsGasStationState");
  // One report per sync: the disconnected one first, then the connected one.
  ASSERT_EQ(calls.size(), 2u);
  auto unmapped = calls[0].Request<pb::DomsGasStationState>();
  EXPECT_FALSE(unmapped.connected());
  EXPECT_EQ(unmapped.last_error(), "cash register not mapped to gas");
  EXPECT_NE(unmapped.last_error_timestamp(), 0);
  EXPECT_EQ(unmapped.pos_id(), "");
  EXPECT_EQ(unmapped.protocol(), GetParam() == "jpl" ? "JPL" : GetParam());
  EXPECT_EQ(unmapped.pumps_size(), 0);

  auto state = calls[1].Request<pb::DomsGasStationState>();
  EXPECT_TRUE(state.connected());
  EXPECT_EQ(state.cash_register_name(), "BL1");
  EXPECT_EQ(state.pos_id(), "7");
  EXPECT_EQ(state.currency(), "EUR");
  EXPECT_EQ(state.last_error(), "");
  // The earlier mapping error is cleared by the successful connect, text and time alike.
  EXPECT_EQ(state.last_error_timestamp(), 0);
  ASSERT_EQ(state.grades_size(), 2);
  EXPECT_EQ(state.grades(0).product_id(), kDiesel.Hex());
  EXPECT_EQ(state.grades(0).price(), 1459000);
  // The unmapped grade is still listed, with an empty product id.
  EXPECT_EQ(state.grades(1).product_id(), "");
  ASSERT_EQ(state.pumps_size(), 2);
  EXPECT_EQ(state.pumps(0).fuel_pump_id(), "02");
  ASSERT_EQ(state.pumps(0).transactions_size(), 1);
  // The 29.18 of the default fuelling in millionths.
  EXPECT_EQ(state.pumps(0).transactions(0).amount(), 29180000);
  EXPECT_TRUE(state.pumps(0).has_totals());
  EXPECT_FALSE(state.pumps(0).has_error());
  EXPECT_EQ(state.pumps(1).state_name(), "Error");
  EXPECT_TRUE(state.pumps(1).in_error());
  EXPECT_EQ(state.pumps(1).error().code(), "05");
}

TEST_P(GasStationTest, AConfirmedClientIsKeptAndAFailedConnectIsRecordedUntilAFreshClientConnects) {
  // The protocol left to the client's default must not rebuild a working client every minute.
  Configure([](auto& config) { config.Protocol = config.Protocol == "jpl" ? "" : config.Protocol; });
  Connect();
  const auto kept = forecourt().domsClient();
  Connect();
  // The same client, not an equal one: a second run with an unchanged configuration must leave the
  // connection alone.
  EXPECT_EQ(forecourt().domsClient(), kept);

  // A new address: the client is replaced, and this one can't be reached.
  Configure([](auto& config) { config.Ip = "localhost"; });
  const int reachable = port_forecourt_;
  // The factory sets this port on the next client. Nothing is expected to listen there, so the
  // connect fails at once.
  port_forecourt_ = 1;
  auto failed = forecourt().InitDOMSController(ctx_);
  ASSERT_FALSE(failed);
  // The old client is given up although the new one could not connect, because it belongs to an
  // address that is no longer configured.
  EXPECT_NE(forecourt().domsClient(), kept);
  EXPECT_EQ(forecourt().getDOMSLastError().first, failed.error().Message());
  EXPECT_FALSE(forecourt().getDOMSLastError().second.IsZero());
  EXPECT_FALSE(Pumps().doms_ready);

  // The port has to be restored before the connect, since the factory reads it when the client is
  // made.
  port_forecourt_ = reachable;
  Configure([](auto& config) { config.Ip = "127.0.0.1"; });
  Connect();
  EXPECT_TRUE(Pumps().doms_ready);
  EXPECT_EQ(forecourt().getDOMSLastError().first, "");
}

// A connect that fails is reported once the run has let the forecourt go: a run started from the report
// makes a client of its own instead of finding one being made.
TEST_P(GasStationTest, AFailedConnectIsReportedWithTheForecourtLetGo) {
  // Atomic, because the factory runs on this thread and on the one started from the report.
  std::atomic<int> made{0};
  forecourt().SetClientFactoryForTesting([&made](DOMS::Config cfg, Logic::Forecourt::DisconnectHandler) {
    ++made;
    cfg.Port = 1;  // nobody listens
    return std::shared_ptr<DOMS::DOMSClient>(DOMS::New(cfg));
  });
  std::atomic<bool> probed{false};
  // Stays -1 if the hook never probed, so that cannot be mistaken for a run that made no client,
  // which would give 0.
  int madeFromTheReport = -1;
  // The hook refers to locals of this test, so the previous one is put back right after the failed
  // connect, before those locals go.
  auto previous = platform::sentry::SetCaptureHookForTesting([&](const platform::Error& err) {
    // The run started from here fails as well and is reported in turn; the exchange lets the first
    // report alone start one, or this would go on without end.
    if (!err.Message().starts_with("doms: ") || probed.exchange(true)) return;
    const int before = made;
    // On a thread of its own: this one may hold the forecourt. A run never waits for another.
    std::async(std::launch::async, [&] { (void)forecourt().InitDOMSController(ctx_); }).wait();
    // One client made by the inner run means that it found the forecourt free. With the forecourt
    // still held it would have turned back and left 0.
    madeFromTheReport = made - before;
  });
  auto failed = forecourt().InitDOMSController(ctx_);
  platform::sentry::SetCaptureHookForTesting(std::move(previous));
  EXPECT_FALSE(failed);
  EXPECT_TRUE(probed);
  EXPECT_EQ(madeFromTheReport, 1) << "reported while the forecourt was held";
}

TEST_P(GasStationTest, ALostConnectionIsTheLastErrorAndARunInProgressIsNotWaitedFor) {
  Connect();
  if (jpl_) {
    jpl_->DropAll();
  } else {
    binary_->DropConnections();
  }
  // The loss arrives through the disconnect handler on the client's side, so the error appears
  // some time after the drop.
  EXPECT_TRUE(eventually([&] { return !forecourt().getDOMSLastError().first.empty(); }));

  // A run that is making its client holds the forecourt; another run does not queue behind it.
  std::promise<void> release;
  std::promise<void> making;
  auto gate = release.get_future().share();
  // Signals that the run is inside the factory and then holds it there. A promise can be set once,
  // so a second run that got this far would throw.
  forecourt().SetClientFactoryForTesting([&, gate](DOMS::Config cfg, Logic::Forecourt::DisconnectHandler) {
    making.set_value();
    gate.wait();
    cfg.Port = port_forecourt_;
    station_->SetAccessCode(DOMS::buildAccessCode(DOMS::withDefaults(cfg)));
    return std::shared_ptr<DOMS::DOMSClient>(DOMS::New(cfg));
  });
  // Another POS id, so the first run needs a new client and is sure to reach the factory.
  Configure([this](auto& config) { config.PosIdMappings = {{"8", kRegister}}; });
  auto first = std::async(std::launch::async, [&] { return forecourt().InitDOMSController(ctx_); });
  // Without this wait the second run could be the one that reaches the factory first, and it would
  // then block this thread for good.
  making.get_future().wait();
  // Returns success at once without making a client. If it queued behind the first run, the test
  // would hang, because the gate opens only on the next line.
  EXPECT_TRUE(forecourt().InitDOMSController(ctx_));
  release.set_value();
  auto made = first.get();
  EXPECT_TRUE(made) << made.error().Message();
  EXPECT_TRUE(Pumps().doms_ready);
}

TEST_P(GasStationTest, ATransactionGoneFromTheControllerStopsTheIssue) {
  Connect();
  const std::string bill = OpenBillOn(kTable);
  const std::string transaction = Fuelled();
  ASSERT_EQ(Collect("02", transaction, bill).status, 200u);
  // Clears the transaction directly at the controller while its line is still on the bill, giving
  // the raw volume and money of the default fuelling.
  ASSERT_TRUE(forecourt().domsClient()->ClearTransaction(ctx_, "02", transaction, "2000", "2918", {}));
  Pay(bill, 29180000);
  const auto refused = Issue(bill).error;
  // The binary protocol's refusals carry no text to recognise.
  EXPECT_EQ(refused, jpl_ ? "fuel pump transaction not found" : "doms: request rejected: access_error");
  // Refused before the bill is closed, so it stays open and the line can be taken off.
  EXPECT_TRUE(store_->GetBillById(ctx_, bill));
}

TEST_P(GasStationTest, TheReportedStateNameAndRunningFuellingFollowThePumpsState) {
  Connect();
  // Asks the client for its pumps, not the simulator, because the report is built from what the
  // client has been told.
  auto seen = [&](const std::string& pump, auto holds) {
    return eventually([&] {
      for (const auto& status : forecourt().domsClient()->Pumps()) {
        if (status.FpID == pump && holds(status)) return true;
      }
      return false;
    });
  };
  // Syncs and returns the newest report. The fake cloud keeps the earlier ones, so the last call
  // is the one that belongs to this sync.
  auto reported = [&] {
    EXPECT_TRUE(forecourt().syncDomsGasStationState(ctx_));
    auto calls = fakeCloud_->CallsTo("SendDomsGasStationState");
    return calls.empty() ? pb::DomsGasStationState() : calls.back().Request<pb::DomsGasStationState>();
  };
  station_->StartFuelling("10", "01", "500", "730");
  // Overrides the state that StartFuelling gave the pump: there is fuelling data, but the state
  // does not say that fuel is running.
  station_->SetMainState("10", "05H");
  station_->SetSubStates("02", 16);  // off line, whatever its main state
  ASSERT_TRUE(seen("10", [](const auto& s) { return s.MainState == "05H" && s.Fuelling; }));
  // Both changes must have reached the client before the report; they arrive separately, so each
  // has its own wait.
  ASSERT_TRUE(seen("02", [](const auto& s) { return !s.SubStates.Online; }));
  auto state = reported();
  ASSERT_EQ(state.pumps_size(), 2);
  // Being off line decides the name, whatever the main state says.
  EXPECT_EQ(state.pumps(0).state_name(), "Offline");
  EXPECT_FALSE(state.pumps(0).online());
  EXPECT_FALSE(state.pumps(1).has_active_fueling());  // authorised, not fuelling

  // The same fuelling data as before with the state now fuelling, so the report includes it: the
  // state decides, not the presence of data.
  station_->SetMainState("10", "04H");
  ASSERT_TRUE(seen("10", [](const auto& s) { return s.MainState == "04H"; }));
  state = reported();
  ASSERT_EQ(state.pumps_size(), 2);
  ASSERT_TRUE(state.pumps(1).has_active_fueling());
  EXPECT_EQ(state.pumps(1).active_fueling().grade_id(), "01");
  // Volume 500 and money 730 are both raw hundredths: 5.00 and 7.30, reported in millionths.
  EXPECT_EQ(state.pumps(1).active_fueling().volume(), 5000000);
  EXPECT_EQ(state.pumps(1).active_fueling().amount(), 7300000);
}

TEST_P(GasStationTest, APricePushWritesEveryPriceGroupLongEnoughForTheGrade) {
  if (binary_) GTEST_SKIP() << "the binary form carries a price for every grade in every group";
  fake_forecourt::PriceSet groups;
  groups.PriceGroupIds = {"01", "02"};
  // The grades stand in reverse order, so the price of grade 01 is in the second column. Writing
  // by position instead of by grade id would change the wrong fuel.
  groups.GradeIds = {"02", "01"};
  // The second group ends after its first price and has no column for grade 01.
  groups.Prices = {{"800", "1459"}, {"900"}};
  station_->SetPriceSet(groups);
  Configure([](auto& config) { config.PriceUpdatingEnabled = true; });
  Connect();
  SetDieselPrice(1600000);
  ASSERT_TRUE(forecourt().syncFuelPumpPrices(ctx_));
  const auto set = station_->CurrentPriceSet();
  ASSERT_EQ(set.Prices.size(), 2u);
  // The first group gets 1600 in the second column and keeps 800 for the unmapped grade.
  EXPECT_EQ(set.Prices[0], (std::vector<std::string>{"800", "1600"}));
  // The short group stays as it was: it is not lengthened to make room for grade 01.
  EXPECT_EQ(set.Prices[1], (std::vector<std::string>{"900"}));
}

// The value itself becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(BothWireForms, GasStationTest, ::testing::Values("jpl", "binary"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace HTTP_API::routes_gas_station_test
