// The journal of acknowledged edits through the real server: an edit's event survives the next request
// issuing, splitting, moving or deleting its bill before the journal's task has run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "onpremise-api/HTTP_API/tables_test_fixture.h"
#include "onpremise-api/Logic/core/journal.h"
#include "testing/support/recording_printer.h"

namespace HTTP_API::routes_journal_test {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::OrderBill;
using test_support::Id;

class JournalRoutesTest : public TablesRoutesTest {
 protected:
  JournalRoutesTest() { printer_ = std::make_shared<test_support::RecordingPrinter>(); }

  void SetUp() override {
    TablesRoutesTest::SetUp();
    const std::string set = CurrentSet();
    // What an issue needs: a register that prints its receipts and a cash payment type.
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.Country = 1;
    cashRegister.CashRegisterId = "BL1";
    cashRegister.PrinterId = kPrinter;
    cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
    StoreCashRegister(cashRegister);
    DataStructures::PrinterConfig printer;
    printer.Id = kPrinter;
    ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, printer, set));
    ASSERT_TRUE(store_->CreateTipConfiguration(ctx_, DataStructures::TipsConfiguration{}, set));
    DataStructures::PaymentType cash;
    cash.Id = kCash;
    cash.Active = true;
    cash.Name = "Gotovina";
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {cash}, set));
  }

  // Keeps the journal's task busy until the returned function is called: the writers the requests start
  // meanwhile run only after every request of the test has been answered.
  std::function<void()> HoldTheJournal() {
    auto release = std::make_shared<std::promise<void>>();
    auto released = release->get_future().share();
    Logic::AreaOf<Logic::Journal>(*logic_).startJournalWriter(
        ctx_, [released](const platform::Context&, const platform::Time&) { released.wait(); });
    return [release] { release->set_value(); };
  }

  Reply Pay(const std::string& bill, std::int64_t amount) {
    return Call(http::verb::post, "/payment_types/process_payment",
                R"({"bill_uuid":")" + bill + R"(","payment_type_id":")" + kCash.Hex() + R"(","amount":)" +
                    std::to_string(amount) + "}");
  }
  Reply Issue(const std::string& bill) {
    return Call(http::verb::post, "/finish_orders/" + bill + "/" + kAna.Hex());
  }
  Reply Split(const std::string& bill) {
    // The bill's lines go to a new bill of the table: the bill itself leaves the store.
    auto fresh = Call(http::verb::get, "/split_bills/" + kTable.Hex());
    auto moved = Decode<OrderBill>(fresh.body);
    moved.Products = Stored(bill).Products;
    return Call(http::verb::post, "/split_bills/" + kTable.Hex(),
                platform::json::Encode(platform::List<OrderBill>{moved}).value());
  }
  Reply Move(const std::string& bill) {
    return Call(http::verb::post, "/bills/update_tables/" + kTable2.Hex(), R"({"bills":[")" + bill + R"("]})");
  }
  Reply Delete(const std::string& bill) {
    return Call(http::verb::delete_, "/bills/delete_bill/" + bill + "/" + kAna.Hex());
  }
  std::string FirstLine(const std::string& bill) { return Stored(bill).Products.front().ProductUUId; }
  // The journal's events of `action` on `bill`, in key order, once the journal's tasks have run.
  std::vector<rec::JournalEvent> EventsOf(std::string_view action, const std::string& bill) {
    std::vector<rec::JournalEvent> out;
    for (const auto& event : Events(action)) {
      if (event.OpenTabUUID == bill) out.push_back(event);
    }
    return out;
  }

  static inline const platform::ObjectId kPrinter = Id("0000000000000000000000f7");
  static inline const platform::ObjectId kCash = Id("0000000000000000000001a1");
};

// Each case: an edit of a bill on T1, answered, then at once a request after which that bill is no
// longer stored under its uuid, both before the edit's journal task runs.
TEST_F(JournalRoutesTest, AnAnsweredEditIsJournalledThoughItsBillIsGoneBeforeTheJournalRuns) {
  struct Case {
    std::string name;
    std::string action;
    std::function<Reply(const std::string& bill)> edit;
    std::function<Reply(const std::string& bill)> gone;
  };
  const std::vector<Case> cases = {
      {"a payment, then the issue", "order_process_payment_created",
       [this](const std::string& bill) { return Pay(bill, 2000000); },
       [this](const std::string& bill) { return Issue(bill); }},
      {"an add, then a split", "product_added",
       [this](const std::string& bill) { return Call(http::verb::post, "/bills/" + bill + "/" + kBeer.Hex(), "{}"); },
       [this](const std::string& bill) { return Split(bill); }},
      {"an add, then a move", "product_added",
       [this](const std::string& bill) { return Call(http::verb::post, "/bills/" + bill + "/" + kBeer.Hex(), "{}"); },
       [this](const std::string& bill) { return Move(bill); }},
      {"a quantity, then a move", "product_quantity_updated",
       [this](const std::string& bill) {
         return Call(http::verb::post, "/bills/" + bill + "/" + FirstLine(bill) + "/quantity/300");
       },
       [this](const std::string& bill) { return Move(bill); }},
      {"a note, then the bill's deletion", "order_notes_updated",
       [this](const std::string& bill) {
         return Call(http::verb::post, "/bills/notes/" + bill, R"({"title":"za s seboj","description":""})");
       },
       [this](const std::string& bill) { return Delete(bill); }},
      {"a removed payment, then a move", "order_process_payment_deleted",
       [this](const std::string& bill) {
         EXPECT_EQ(Pay(bill, 1000000).status, 200u);
         return Call(http::verb::delete_, "/payment_types/process_payment/" + bill + "/" + kCash.Hex());
       },
       [this](const std::string& bill) { return Move(bill); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bill = OpenBillOn(kTable, {kSoup});
    ASSERT_FALSE(bill.empty());
    const std::size_t earlier = EventsOf(c.action, bill).size();
    auto release = HoldTheJournal();
    const Reply edited = c.edit(bill);
    const Reply gone = c.gone(bill);
    release();
    ASSERT_EQ(edited.status, 200u) << edited.body;
    ASSERT_EQ(gone.status, 200u) << gone.body;
    EXPECT_FALSE(store_->GetBillById(ctx_, bill));

    const auto mine = EventsOf(c.action, bill);
    ASSERT_EQ(mine.size(), earlier + 1);
    // The event describes the bill where the edit left it.
    const auto& event = mine.back();
    EXPECT_EQ(event.TableId, kTable);
    EXPECT_EQ(event.TableName, "T1");
    EXPECT_EQ(event.EmployeeId, kAna);
    EXPECT_EQ(event.EmployeeName, "Ana");
    EXPECT_EQ(event.CashRegisterName, "BL1");
  }
  EXPECT_EQ(reports_.CountContaining("journal event"), 0u);
}

// One client paying and issuing bill after bill: no payment's event is lost to the issue that follows it.
TEST_F(JournalRoutesTest, PayingAndIssuingAtOnceJournalsBoth) {
  constexpr int kPairs = 5;
  std::vector<std::string> bills;
  for (int i = 0; i < kPairs; ++i) bills.push_back(OpenBillOn(kTable, {kSoup}));
  auto release = HoldTheJournal();
  for (const auto& bill : bills) {
    ASSERT_EQ(Pay(bill, 2000000).status, 200u);
    const Reply issued = Issue(bill);
    ASSERT_EQ(issued.status, 200u) << issued.body;
  }
  release();
  for (std::string_view action : {"order_process_payment_created", "order_paid"}) {
    SCOPED_TRACE(action);
    std::vector<std::string> journalled;
    for (const auto& event : Events(action)) journalled.push_back(event.OpenTabUUID);
    std::sort(journalled.begin(), journalled.end());
    auto expected = bills;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(journalled, expected);
  }
  EXPECT_EQ(reports_.CountContaining("journal event"), 0u);
}

}  // namespace
}  // namespace HTTP_API::routes_journal_test
