/*
 * Tests the two detail printouts of an open bill and, after them, the frame that runs report
 * printouts. BillDetailsTest stores a cash register, two employees and four products and prints to
 * a RecordingPrinter, so a test can read back what was sent and choose the printer's answer. The
 * payload is a serialized protobuf message, which the tests parse again to check names, prices and
 * ingredient totals. Journal events are written by background tasks, so they are read through
 * Journal(), which waits for those first. ReportPrintFrameTest builds on the same stored data but
 * supplies its own data callback, which notes in a Seen what the frame handed it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/context/background.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using namespace std::chrono_literals;

// Records every print request and answers with `answer`.
class RecordingPrinter : public Seams::PrintDispatcher {
 public:
  struct Call {
    std::string payload;
    std::int64_t reportType;
    std::string language;
    platform::ObjectId printerId;
  };
  // The call is noted before the answer is given, so a print that is made to fail still shows up
  // in Calls().
  platform::Result<void> Print(const platform::Context&, const std::string& payload, std::int64_t reportType,
                               const std::string& language, const platform::ObjectId& printerId) override {
    std::lock_guard lock(mutex);
    calls.push_back({payload, reportType, language, printerId});
    return answer;
  }
  // Returns a copy taken under the lock, so the result stays as it is when a later print adds to
  // the list.
  std::vector<Call> Calls() {
    std::lock_guard lock(mutex);
    return calls;
  }
  // Success by default. A test that wants a failing printer assigns it before the call that
  // prints.
  platform::Result<void> answer;

 private:
  std::mutex mutex;
  std::vector<Call> calls;
};

// One ingredient row of a product: `quantity` is the amount used for one whole piece. The
// packaging unit is always "g", so tests can check that it reaches the aggregated entry.
DataStructures::ProductIngredient uses(const platform::ObjectId& id, std::string name, std::int64_t quantity,
                                       std::string category = "Osnovno") {
  DataStructures::ProductIngredient entry;
  entry.Ingredient.Id = id;
  entry.Ingredient.Name = std::move(name);
  entry.Ingredient.CategoryName = std::move(category);
  entry.Ingredient.PackagingUnit = "g";
  entry.Quantity = quantity;
  return entry;
}

// Quantities are in hundredths of a piece, for the line and its options alike: 100 is one piece,
// 250 is two and a half. Each option is a pair of product id and quantity.
DataStructures::OrderProducts line(const platform::ObjectId& product, std::int64_t quantity,
                                   std::vector<std::pair<platform::ObjectId, std::int64_t>> options = {}) {
  DataStructures::OrderProducts p;
  p.Product.Id = product;
  // An id has 24 hex digits, so this keeps the last four: the coffee becomes "product 00a1".
  p.Product.Name = "product " + product.Hex().substr(20);
  p.Quantity = quantity;
  for (const auto& [id, qty] : options) {
    DataStructures::ProductOrderOptionBill option;
    option.ProductId = id;
    option.Quantity = qty;
    p.SelectedOptions.push_back(option);
  }
  return p;
}

class BillDetailsTest : public RootTest {
 protected:
  // The base fixture has to be set up first, since the store and context used below come from it.
  // The root is then replaced by one that prints to printer_.
  void SetUp() override {
    RootTest::SetUp();
    root_ = PrintingTo(printer_);

    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("0000000000000000000000c1");
    cashRegister.CashRegisterId = "BL-1";
    // The printouts are expected to go to this printer, so the tests compare the recorded
    // printerId with it.
    cashRegister.PrinterId = kPrinter;
    cashRegister.BusinessUnit.Name = "Pri Lipi";
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana Novak";
    // Differs from Name so that a test can tell which of the two a printout used as its author.
    ana.PrintName = "Ana N.";
    DataStructures::Employee bor;
    bor.Id = kBor;
    bor.Name = "Bor Kos";
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana, bor}, kSet));

    DataStructures::Product coffee;
    coffee.Id = kCoffee;
    // Milk is also in the syrup under the same id but with another name and category. The name in
    // the result thus shows which entry gave the texts.
    coffee.Ingredients = {uses(kBeans, "Zrna", 5, "Kava"), uses(kMilk, "Mleko", 2, "Mlečni")};
    DataStructures::Product syrup;
    syrup.Id = kSyrup;
    // The negative milk amount must not lower a total that other products build up.
    syrup.Ingredients = {uses(kSugar, "Sladkor", 4), uses(kMilk, "Mleko (sirup)", -3, "drugo")};
    DataStructures::Product tea;  // no ingredients
    tea.Id = kTea;
    DataStructures::Product cake;
    cake.Id = kCake;
    // The first row has a nil ingredient id and must be skipped. The second shares the sugar id
    // with the syrup under different texts.
    cake.Ingredients = {uses(platform::ObjectId(), "brez id", 7), uses(kSugar, "Sladkor (torta)", 1, "drugo")};
    ASSERT_TRUE(db_->CreateProducts(ctx_, {coffee, syrup, tea, cake}, kSet));
  }

  // Journal tasks may still be using the store when a test ends, so they are waited for before the
  // base fixture is torn down. EXPECT rather than ASSERT lets that teardown run even after a
  // timeout.
  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    RootTest::TearDown();
  }

  // Runs the aggregation on a bill that is not stored and keys the result by ingredient name.
  // Entries with equal names would overwrite each other here, so the products use distinct names
  // where the difference matters.
  std::map<std::string, DataStructures::BillDetailsIngredient> Aggregate(
      platform::List<DataStructures::OrderProducts> lines) {
    DataStructures::OrderBill bill;
    bill.Products = std::move(lines);
    std::map<std::string, DataStructures::BillDetailsIngredient> byName;
    for (auto& i : tabs().aggregateOrderIngredients(ctx_, kSet, bill)) byName[i.Name] = i;
    return byName;
  }

  // Waits for the background tasks first, because an event may not be written yet when the print
  // call returns. A failed read is reported as a test failure and gives an empty list.
  platform::List<rec::JournalEvent> Journal() {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    auto read = db_->GetJournalEvents(ctx_);
    EXPECT_TRUE(read);
    return read ? read->Events : platform::List<rec::JournalEvent>{};
  }

  // Stores bill "tab-1" with two lines and one deleted line. A failing ASSERT leaves only this
  // helper, not the test that called it.
  void StoreBill(const platform::ObjectId& table) {
    DataStructures::OrderBill bill;
    bill.UUId = "tab-1";
    bill.TableId = table;
    bill.TotalPrice = 7'000'000;
    bill.Timestamp = At("2024-06-15T09:00:00Z");
    // Two coffees with one syrup each. Only this line names the employee who added it, so the tea
    // line below shows what is printed when there is none.
    auto first = line(kCoffee, 200, {{kSyrup, 100}});
    first.AddedByEmployee = kBor;
    bill.Products = {first, line(kTea, 100)};
    ASSERT_TRUE(db_->CreateBill(ctx_, bill));
    DataStructures::DeletedProduct deleted;
    deleted.BillUuid = "tab-1";
    deleted.Employee.Name = "Bor Kos";
    // The cake is on the bill only as a deleted line, so any cake ingredient in the totals would
    // mean that deleted lines were counted.
    deleted.Product = line(kCake, 100);
    deleted.Product.ProductUUId = "gone-1";
    deleted.DeletedTime = At("2024-06-15T10:00:00Z");
    ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, deleted));
  }

  // A request by Ana with the locale "hr", which the print call is expected to carry as its
  // language. Plain ctx_ has no employee and serves for the refused cases.
  platform::Context Request() const {
    return As(kAna).WithValue(usercontext::LocaleCtxKey, std::string("hr"));
  }

  // Shared with the root, so the test can still read the calls and change the answer after the
  // root is built.
  std::shared_ptr<RecordingPrinter> printer_ = std::make_shared<RecordingPrinter>();
  const platform::ObjectId kPrinter = Id("0000000000000000000000d1");
  const platform::ObjectId kAna = Id("0000000000000000000000e1");
  const platform::ObjectId kBor = Id("0000000000000000000000e2");
  const platform::ObjectId kTable = Id("0000000000000000000000f1");
  const platform::ObjectId kCoffee = Id("0000000000000000000000a1");
  const platform::ObjectId kSyrup = Id("0000000000000000000000a2");
  const platform::ObjectId kTea = Id("0000000000000000000000a3");
  const platform::ObjectId kCake = Id("0000000000000000000000a4");
  // Never stored, so looking it up finds no product.
  const platform::ObjectId kMissing = Id("0000000000000000000000a9");
  const platform::ObjectId kBeans = Id("0000000000000000000000b1");
  const platform::ObjectId kMilk = Id("0000000000000000000000b2");
  const platform::ObjectId kSugar = Id("0000000000000000000000b3");
};

TEST_F(BillDetailsTest, IngredientsAreSummedOverWholePiecesOfLinesAndOptions) {
  struct Case {
    const char* name;
    platform::List<DataStructures::OrderProducts> lines;
    // Expected total by ingredient name. As the name is the key, a case also checks whose texts
    // were kept.
    std::map<std::string, std::int64_t> totals;
  };
  // Pieces are counted per line before they are multiplied. For 1.00 and 2.50 coffees that is 1 +
  // 2 = 3 pieces, so 3 × 5 = 15 beans and 3 × 2 = 6 milk. In the last case one cake gives 1 sugar
  // and the tea's one syrup gives 4, which makes 5 under the cake's name.
  const std::vector<Case> cases{
      {"no lines", {}, {}},
      {"1.00 and 2.50 pieces count 1 and 2", {line(kCoffee, 100), line(kCoffee, 250)}, {{"Zrna", 15}, {"Mleko", 6}}},
      {"half a piece counts as one", {line(kCoffee, 50)}, {{"Zrna", 5}, {"Mleko", 2}}},
      // 3 × 2 × 4 sugar; the option's negative milk adds nothing, the line's milk keeps its texts.
      {"options multiply with their line", {line(kCoffee, 300, {{kSyrup, 200}})},
       {{"Zrna", 15}, {"Mleko", 6}, {"Sladkor", 24}}},
      {"a negative amount alone gives a zero total", {line(kSyrup, 100)}, {{"Sladkor", 4}, {"Mleko (sirup)", 0}}},
      {"an unread product adds nothing, its options neither", {line(kMissing, 100, {{kSyrup, 100}})}, {}},
      {"options without ingredients or unread add nothing", {line(kTea, 100, {{kTea, 100}, {kMissing, 100}})}, {}},
      // The nil ingredient id is skipped; sugar keeps the texts of the cake met first.
      {"first entry met gives the texts", {line(kCake, 100), line(kTea, 100, {{kSyrup, 100}})},
       {{"Sladkor (torta)", 5}, {"Mleko (sirup)", 0}}},
  };
  for (const auto& c : cases) {
    const auto got = Aggregate(c.lines);
    std::map<std::string, std::int64_t> totals;
    for (const auto& [name, ingredient] : got) totals[name] = ingredient.TotalQuantity;
    // Whole maps are compared, so an unexpected extra ingredient fails the case just like a wrong
    // total.
    EXPECT_EQ(totals, c.totals) << c.name;
  }
  // Cake and syrup share the sugar id. The cake comes first, so its category has to be kept along
  // with its name.
  const auto texts = Aggregate({line(kCake, 100), line(kSyrup, 100)});
  ASSERT_TRUE(texts.contains("Sladkor (torta)"));
  EXPECT_EQ(texts.at("Sladkor (torta)").CategoryName, "drugo");
  EXPECT_EQ(texts.at("Sladkor (torta)").PackagingUnit, "g");
}

TEST_F(BillDetailsTest, HugeQuantitiesStopAtTheLargestTotalInsteadOfTurningNegative) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The sugar is line pieces × option pieces × 4, far beyond 64 bits already in the
  // multiplication. The second line then adds 4 more to a total that is at the limit, so both the
  // product and the sum have to stop there.
  const auto got = Aggregate({line(kCoffee, kMax, {{kSyrup, kMax}}), line(kSyrup, 100)});
  ASSERT_TRUE(got.contains("Sladkor"));
  EXPECT_EQ(got.at("Sladkor").TotalQuantity, kMax);
}

TEST_F(BillDetailsTest, BothPrintoutsSendTheSameDetailsAndJournalTheirOwnAction) {
  DataStructures::OpenTable table;
  table.TableId = kTable;
  table.TableName = "Miza 4";
  // Bor opened the table while Ana prints, which keeps the header's creator and the printout's
  // author apart.
  table.UserId = kBor;
  table.Timestamp = At("2024-06-15T08:30:00Z");
  ASSERT_TRUE(db_->CreateTable(ctx_, table));
  StoreBill(kTable);

  ASSERT_TRUE(tabs().PrintBillDetails(Request(), "tab-1"));
  ASSERT_TRUE(tabs().PrintBillDetailsHeaderAndIngredients(Request(), "tab-1"));
  const auto calls = printer_->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].reportType, 35);
  EXPECT_EQ(calls[1].reportType, 36);
  // The details are the same byte for byte; only the report type tells the printer which of the
  // two printouts to make.
  EXPECT_EQ(calls[0].payload, calls[1].payload);
  EXPECT_EQ(calls[0].printerId, kPrinter);
  EXPECT_EQ(calls[0].language, "hr");

  PrintService::BillDetails details;
  ASSERT_TRUE(details.ParseFromString(calls[0].payload));
  EXPECT_EQ(details.author(), "Ana Novak");
  EXPECT_EQ(details.header().business_unit_name(), "Pri Lipi");
  EXPECT_EQ(details.header().table_name(), "Miza 4");
  EXPECT_EQ(details.header().table_opened_at_timestamp(), At("2024-06-15T08:30:00Z").Unix());
  EXPECT_EQ(details.header().created_by_employee_name(), "Bor Kos");
  // The stored total is printed as it is, although it does not follow from the lines, which carry
  // no prices.
  EXPECT_EQ(details.header().total_price(), 7'000'000);
  ASSERT_EQ(details.items_size(), 2);
  EXPECT_EQ(details.items(0).employee_name(), "Bor Kos");
  EXPECT_EQ(details.items(1).employee_name(), "");
  ASSERT_EQ(details.deleted_items_size(), 1);
  EXPECT_EQ(details.deleted_items(0).employee_name(), "Bor Kos");
  // Deleted lines do not count towards the ingredients: only coffee ×2 with syrup ×1.
  std::map<std::string, std::int64_t> totals;
  for (const auto& i : details.ingredients()) totals[i.name()] = i.total_quantity();
  // Two coffees give 2 × 5 = 10 beans and 2 × 2 = 4 milk; their syrup gives 2 × 1 × 4 = 8 sugar
  // and leaves the milk alone.
  EXPECT_EQ(totals, (std::map<std::string, std::int64_t>{{"Zrna", 10}, {"Mleko", 4}, {"Sladkor", 8}}));

  // The two events come from separate background tasks, so their order is not checked. A multiset
  // still notices an event that was written twice.
  std::multiset<std::string> actions;
  for (const auto& event : Journal()) {
    EXPECT_EQ(event.OpenTabUUID, "tab-1");
    actions.insert(event.Action);
  }
  EXPECT_EQ(actions, (std::multiset<std::string>{std::string(rec::Journal::OrderDetailsPrinted),
                                                 std::string(rec::Journal::OrderDetailsIngredientsPrinted)}));
}

TEST_F(BillDetailsTest, ATableThatIsGoneOnlyBlanksTheTableData) {
  StoreBill(kTable);  // no open table stored under kTable
  ASSERT_TRUE(tabs().PrintBillDetails(Request(), "tab-1"));
  const auto calls = printer_->Calls();
  ASSERT_EQ(calls.size(), 1u);
  PrintService::BillDetails details;
  ASSERT_TRUE(details.ParseFromString(calls[0].payload));
  EXPECT_EQ(details.header().table_name(), "");
  EXPECT_EQ(details.header().table_opened_at_timestamp(), 0);
  EXPECT_EQ(details.header().created_by_employee_name(), "");
  // The lines come from the bill itself, so they are printed in full without the table.
  EXPECT_EQ(details.items_size(), 2);
}

// The event records that the printout was requested, not that it succeeded: one event is expected
// although the caller gets the printer's error.
TEST_F(BillDetailsTest, APrinterFailureIsReturnedAndTheJournalEventIsWrittenAnyway) {
  StoreBill(platform::ObjectId());
  printer_->answer = platform::Fail("Prišlo je do napake pri tiskanju računa");
  auto printed = tabs().PrintBillDetailsHeaderAndIngredients(Request(), "tab-1");
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error().Message(), "Prišlo je do napake pri tiskanju računa");
  const auto events = Journal();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Action, rec::Journal::OrderDetailsIngredientsPrinted);
}

TEST_F(BillDetailsTest, AFailedReadPrintsNothingAndJournalsNothing) {
  // No such bill.
  auto missing = tabs().PrintBillDetails(Request(), "no-such-bill");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(InternalErrors::ErrNotFound)) << missing.error().Message();
  // A request without an employee has no author.
  StoreBill(platform::ObjectId());
  auto anonymous = tabs().PrintBillDetails(ctx_, "tab-1");
  ASSERT_FALSE(anonymous);
  EXPECT_TRUE(anonymous.error().Is(InternalErrors::ErrNotFound)) << anonymous.error().Message();
  EXPECT_TRUE(printer_->Calls().empty());
  // Journal() waits for the background tasks, so an event that was merely late would be found here
  // too.
  EXPECT_TRUE(Journal().empty());
}

// The frame through a stand-in printout.
ReportPrintFrame::ReportPrintSpec standIn(std::int64_t type,
                                          ReportPrintFrame::PrintAuthor author = ReportPrintFrame::PrintAuthor::Name) {
  ReportPrintFrame::ReportPrintSpec spec;
  spec.Operation = "StandIn";
  spec.ReportType = type;
  spec.Author = author;
  return spec;
}

ReportPrintFrame::ReportPrintSpec standInFor(std::string_view from, std::string_view to) {
  auto spec = standIn(5);
  spec.Period = std::pair{from, to};
  return spec;
}

class ReportPrintFrameTest : public BillDetailsTest {
 protected:
  // What the data callback was given on its last run. `calls` stays 0 when the frame refuses
  // before asking for data.
  struct Seen {
    std::string author;
    platform::Time start, end;
    DataStructures::TimePeriod period;
    std::string database;
    int calls = 0;
  };

  // Runs the frame with a callback that copies its inputs to `seen` and then either fails with
  // `dataAnswer` or returns a small message. The inputs are noted first, so they can be checked
  // after a failure as well.
  platform::Result<void> Run(const platform::Context& ctx, const ReportPrintFrame::ReportPrintSpec& spec, Seen& seen,
                             platform::Result<void> dataAnswer = {}) {
    return piece<ReportPrintFrame>().runReportPrintFrame(
        ctx, spec,
        [&](const ReportPrintFrame::ReportPrintInputs& in)
            -> platform::Result<std::unique_ptr<google::protobuf::Message>> {
          ++seen.calls;
          seen.author = in.Author;
          seen.start = in.Start;
          seen.end = in.End;
          seen.period = in.Period;
          seen.database = in.Database;
          if (!dataAnswer) return platform::Fail(dataAnswer.error());
          // The frame takes any protobuf message, so a simple one will do. The 7 is looked for
          // again in the printed payload.
          auto message = std::make_unique<PrintService::CashDrawer>();
          message->set_delay(7);
          return std::unique_ptr<google::protobuf::Message>(std::move(message));
        });
  }
};

TEST_F(ReportPrintFrameTest, TheAuthorIsTheNameOrPrintNameOrNone) {
  struct Case {
    ReportPrintFrame::PrintAuthor author;
    const char* expected;
  };
  for (const auto& c :
       {Case{ReportPrintFrame::PrintAuthor::Name, "Ana Novak"},
        Case{ReportPrintFrame::PrintAuthor::PrintName, "Ana N."}, Case{ReportPrintFrame::PrintAuthor::None, ""}}) {
    Seen seen;
    ASSERT_TRUE(Run(Request(), standIn(11, c.author), seen));
    EXPECT_EQ(seen.author, c.expected);
    EXPECT_EQ(seen.database, kSet);
  }
  const auto calls = printer_->Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].reportType, 11);
  EXPECT_EQ(calls[0].printerId, kPrinter);
  EXPECT_EQ(calls[0].language, "hr");
  PrintService::CashDrawer drawer;
  ASSERT_TRUE(drawer.ParseFromString(calls[0].payload));
  EXPECT_EQ(drawer.delay(), 7);

  // Without an employee id only the author-less printout runs.
  Seen seen;
  // The default author is Name, which needs an employee. The refusal has to come before the data
  // callback runs.
  auto anonymous = Run(ctx_, standIn(11), seen);
  ASSERT_FALSE(anonymous);
  EXPECT_EQ(anonymous.error().Message(), "not found");
  EXPECT_EQ(seen.calls, 0);
  EXPECT_TRUE(Run(ctx_, standIn(11, ReportPrintFrame::PrintAuthor::None), seen));
}

TEST_F(ReportPrintFrameTest, ThePeriodGivesTheBusinessDaysToTheDataAndTheDatesToThePrintout) {
  Seen seen;
  ASSERT_TRUE(Run(Request(), standInFor("2024-06-01", "2024-06-03"),
                  seen));
  EXPECT_EQ(seen.period.StartTime, "01.06.2024");
  EXPECT_EQ(seen.period.EndTime, "03.06.2024");
  EXPECT_FALSE(seen.start.IsZero());
  EXPECT_TRUE(seen.start.Before(seen.end));
  // 1 to 3 June are three business days, so the span must stay under 4 × 24 = 96 hours. The bound
  // leaves room for where a business day begins.
  EXPECT_LT(seen.end.Sub(seen.start), std::chrono::hours(24 * 4));

  // Without a period the data see none.
  Seen none;
  ASSERT_TRUE(Run(Request(), standIn(5), none));
  EXPECT_TRUE(none.start.IsZero());
  EXPECT_EQ(none.period.StartTime, "");

  const std::size_t printed = printer_->Calls().size();
  // The first pair is reversed, the second has a month without its leading zero. Both must be
  // refused before any data is read.
  for (auto [from, to] : {std::pair{"2024-06-03", "2024-06-01"}, std::pair{"2024-6-01", "2024-06-03"}}) {
    Seen refused;
    auto failed = Run(Request(), standInFor(from, to), refused);
    ASSERT_FALSE(failed) << from;
    EXPECT_EQ(refused.calls, 0) << from;
  }
  Seen reversed;
  auto failed =
      Run(Request(), standInFor("2024-06-03", "2024-06-01"), reversed);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Message(), "start time is after end time");
  // None of the refused periods may have reached the printer.
  EXPECT_EQ(printer_->Calls().size(), printed);
}

TEST_F(ReportPrintFrameTest, DataAndPrinterFailuresAreReturnedUnchanged) {
  Seen seen;
  auto data = Run(Request(), standIn(5), seen, platform::Fail("statistic failed"));
  ASSERT_FALSE(data);
  EXPECT_EQ(data.error().Message(), "statistic failed");
  // Without data there is nothing to send, so the printer must not be called at all.
  EXPECT_TRUE(printer_->Calls().empty());

  printer_->answer = platform::Fail("Prišlo je do napake pri tiskanju računa");
  auto print = Run(Request(), standIn(5), seen);
  ASSERT_FALSE(print);
  EXPECT_EQ(print.error().Message(), "Prišlo je do napake pri tiskanju računa");
  // This one call is the second run's: the printer was reached and refused, while the run before
  // it sent nothing.
  EXPECT_EQ(printer_->Calls().size(), 1u);
}

}  // namespace
}  // namespace Logic
