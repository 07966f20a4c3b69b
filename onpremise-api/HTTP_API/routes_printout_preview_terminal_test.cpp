// The reconciliation previews through "/printout_preview" with the card terminal faked on loopback, and
// the open-tables previews over the store's open tables.
#include <gtest/gtest.h>

#include <string>

#include "onpremise-api/HTTP_API/preview_test_fixture.h"
#include "testing/fake_terminal/fake_terminal.h"

namespace HTTP_API::routes_printout_preview_terminal_test {
namespace {

using test_support::At;
using test_support::Id;

// Both terminalSettings_ and terminal_ are built from this one constant, so a change here reaches
// the two of them together.
constexpr const char* kCredential = "cG4tDhGtN2CplIS=";
// kE is what kH looks like once escaped for HTML: the tests feed kH in and expect kE in the body.
const std::string kE(PreviewRoutesTest::kEscaped);
const std::string kH(PreviewRoutesTest::kHostile);
const std::string kTitle = "<div class=' ft6  bold  center '>";

// Two transaction totals of two payment totals each, in the terminal's order; `firstType` goes into the
// JSON as it is (a double quote written \").
std::string reconciliation(std::string_view firstType) {
  // The base is the fake's plain success reply. Only its empty totals list is swapped out, so the
  // rest of the reply stays as the fake writes it.
  std::string reply = fake_terminal::ReconciliationReply("Success");
  // The amounts cover the formatting cases: 12.5 is padded to 12.50€, -2.345 is rounded to -2.35€,
  // 0 still gives a row with 0.00€, and 100 gains its decimals.
  const std::string totals =
      R"("TransactionTotals":[{"PaymentCurrency":"EUR","PaymentInstrumentType":"Card","PaymentTotals":[)"
      R"({"TransactionType":")" + std::string(firstType) + R"(","TransactionAmount":12.5,"TransactionCount":3},)"
      R"({"TransactionType":"Refund","TransactionAmount":-2.345,"TransactionCount":1}]},)"
      R"({"PaymentCurrency":"EUR","PaymentInstrumentType":"Mobile","PaymentTotals":[)"
      R"({"TransactionType":"Debit","TransactionAmount":0,"TransactionCount":0},)"
      R"({"TransactionType":"Credit","TransactionAmount":100,"TransactionCount":7}]}])";
  // The text searched for has to match the fake's reply to the character, spaces included.
  const auto at = reply.find(R"("TransactionTotals":[])");
  // EXPECT rather than ASSERT, because a fatal assertion can't return from a function that yields
  // a string. The if below then keeps replace() from throwing on npos.
  EXPECT_NE(at, std::string::npos) << reply;
  if (at != std::string::npos) reply.replace(at, std::string_view(R"("TransactionTotals":[])").size(), totals);
  return reply;
}

// Runs the preview tests with a register whose payment terminal is terminal_. Customise writes the
// fake's address into the register's settings, and SetUp has the payments area pick its provider
// from them. A test then sets the fake's reply or mode and asks for a preview.
class TerminalPreviewsTest : public PreviewRoutesTest {
 protected:
  void SetUp() override {
    PreviewRoutesTest::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a chosen
    // provider.
    auto chosen = logic_->Area<Logic::Payments>().InitPaymentProvider(ctx_);
    ASSERT_TRUE(chosen) << chosen.error().Message();
  }

  void Customise(DataStructures::CashRegisterWithBusinessUnit& cashRegister) override {
    // The address comes from the live fake, which exists by now because members are constructed
    // before SetUp runs.
    cashRegister.CashRegisterSettings.PosIntegrationConfiguration = {
        true, "Besteron", platform::RawJSON(R"({"tid":"T-77","ip_address":")" + terminal_.Address() + R"("})")};
  }

  // Declared ahead of terminal_, so it is constructed before the terminal and destroyed after it.
  fake_terminal::TerminalSettings terminalSettings_{kCredential};
  fake_terminal::Terminal terminal_{kCredential};
};

TEST_F(TerminalPreviewsTest, TheTotalClosureIsShownAndKeptWholeForItsPrintout) {
  // The \" is JSON's escape, so after parsing the type holds a bare double quote and equals "Debit
  // " followed by kH.
  terminal_.SetReply("Reconciliation", reconciliation(R"(Debit <script>&'\")"));
  const auto acquirer = Preview("/reconciliation/acquirer", kManager);
  ASSERT_EQ(acquirer.status, 200u) << acquirer.body;
  // Both transaction totals run into one table in the terminal's order, with neither currency nor
  // instrument type shown. That is why Debit appears twice, the second time as the zero row of the
  // Mobile group.
  EXPECT_EQ(acquirer.body,
            kTitle + "general.total_closure</div><br><br><table>" +
                Th({"payment_types_turnover.payment_type", "general.amount", "general.num_of_transaction"}) +
                Tr({"Debit " + kE, "12.50€", "3"}) + Tr({"Refund", "-2.35€", "1"}) + Tr({"Debit", "0.00€", "0"}) +
                Tr({"Credit", "100.00€", "7"}) + "</table><br>" + std::string(kEnd));
  // This is a copy of the answer as it stands now, so the later comparisons notice if a preview
  // replaces it.
  const auto kept = logic_->Area<Logic::Reports>().GetAcquirerReconciliation();
  const auto& totals = kept.ReconciliationToPOIResponse.ReconciliationResponse.TransactionTotals;
  // Fatal, since the next line indexes into the list.
  ASSERT_EQ(totals.size(), 2u);
  // The kept answer holds the raw text. Escaping belongs to the HTML, not to the stored data.
  EXPECT_EQ(totals[0].PaymentTotals[0].TransactionType, "Debit " + kH);

  // An intermediate closure is shown under its own title and leaves the kept answer alone.
  terminal_.SetReply("Reconciliation", reconciliation("Sale"));
  const auto sale = Preview("/reconciliation/sale_reconciliation", kManager);
  ASSERT_EQ(sale.status, 200u) << sale.body;
  // rfind with position 0 tests for a prefix: it returns 0 only when the body starts with this
  // text.
  EXPECT_EQ(sale.body.rfind(kTitle + "general.mid_closure</div><br><br><table>", 0), 0u) << sale.body;
  EXPECT_EQ(logic_->Area<Logic::Reports>().GetAcquirerReconciliation(), kept);

  // The total closure's printout prints the kept answer: the terminal is not asked again.
  const auto asked = terminal_.Requests().size();
  (void)Get(port_, std::string(kAPIPath) + "/printout/reconciliation/acquirer", {{"User", kManager.Hex()}});
  // The printout's own reply is dropped. Comparing with the count taken just before leaves out the
  // requests made by the previews above.
  EXPECT_EQ(terminal_.Requests().size(), asked);
}

TEST_F(TerminalPreviewsTest, ATerminalWithoutTotalsOrFailingShowsItsCase) {
  terminal_.SetReply("Reconciliation", fake_terminal::ReconciliationReply("Success"));
  const auto empty = Preview("/reconciliation/sale_reconciliation", kManager);
  ASSERT_EQ(empty.status, 200u) << empty.body;
  // With no totals the table keeps its heading row and has no others, and the status is still 200.
  EXPECT_EQ(empty.body, kTitle + "general.mid_closure</div><br><br><table>" +
                            Th({"payment_types_turnover.payment_type", "general.amount", "general.num_of_transaction"}) +
                            "</table><br><br>" + std::string(kEnd));

  // A good closure goes first, so that there is a kept answer which the failing one could
  // overwrite.
  terminal_.SetReply("Reconciliation", reconciliation("Debit"));
  ASSERT_EQ(Preview("/reconciliation/acquirer", kManager).status, 200u);
  const auto kept = logic_->Area<Logic::Reports>().GetAcquirerReconciliation();
  terminal_.SetMode(fake_terminal::Mode::Status500);
  const auto failed = Preview("/reconciliation/acquirer", kManager);
  EXPECT_EQ(failed.status, 500u);
  // The failure comes as JSON, not as an HTML fragment.
  EXPECT_EQ(failed.contentType, "application/json; charset=utf-8");
  EXPECT_EQ(logic_->Area<Logic::Reports>().GetAcquirerReconciliation(), kept);
}

TEST_F(TerminalPreviewsTest, OpenTablesOfEveryoneOrOfTheCaller) {
  const std::string columns =
      Th({"general.table", "general.num_of_open_orders", "general.opened", "general.employee", "general.amount"});
  const auto none = Preview("/open_tables", kWaiter);
  ASSERT_EQ(none.status, 200u) << none.body;
  // With no open tables one row of slashes fills the table, and the amount cell keeps its currency
  // sign.
  EXPECT_NE(none.body.find("<table>" + columns + Tr({"/", "/", "/", "/", "/€"}) + "</table><br><br>" +
                           std::string(kEnd)),
            std::string::npos)
      << none.body;

  // The store counts a table's bills and sums their totals.
  const auto openBill = [&](std::string uuid, const platform::ObjectId& table, std::int64_t total) {
    DataStructures::OrderBill bill;
    bill.UUId = std::move(uuid);
    bill.TableId = table;
    bill.TotalPrice = total;
    // ASSERT_TRUE leaves the lambda, not the test: after a failed insert the test is marked failed
    // but carries on.
    ASSERT_TRUE(store_->CreateBill(ctx_, bill));
  };
  // The first table gets two bills, 10 and 2.5 units, hence the count 2 and 12.50€ below. In 5 *
  // kUnit / 2 the product comes first, as 5 / 2 alone would be cut to 2.
  openBill("tab-1", Id("0000000000000000000000f1"), 10 * kUnit);
  openBill("tab-2", Id("0000000000000000000000f1"), 5 * kUnit / 2);
  openBill("tab-3", Id("0000000000000000000000f2"), 3 * kUnit);
  DataStructures::OpenTable mine;
  mine.TableId = Id("0000000000000000000000f1");
  mine.TableName = "Miza " + kH;
  mine.Timestamp = At("2024-05-09T23:30:00+02:00");  // only its date shows
  mine.UserId = kManager;
  DataStructures::OpenTable theirs;
  theirs.TableId = Id("0000000000000000000000f2");
  // No TableName is set here, so this row shows "/" in the name column.
  theirs.Timestamp = At("2024-05-10T08:00:00+02:00");
  theirs.UserId = kWaiter;
  ASSERT_TRUE(store_->CreateTable(ctx_, mine));
  ASSERT_TRUE(store_->CreateTable(ctx_, theirs));

  const auto all = Preview("/open_tables/all", kManager);
  ASSERT_EQ(all.status, 200u) << all.body;
  EXPECT_EQ(all.body, ReportHeaderToday(true) + kTitle + "general.open_tables</div><br><table>" + columns +
                          Tr({"Miza " + kE, "2", "09.05.2024", "Ana " + kE, "12.50€"}) +
                          Tr({"/", "1", "10.05.2024", "Bor", "3.00€"}) + "</table><br><br>" + std::string(kEnd));
  const auto own = Preview("/open_tables", kWaiter);
  ASSERT_EQ(own.status, 200u) << own.body;
  // The row is searched together with the closing tag, which pins it as the last one. That "Miza"
  // is absent then shows the manager's table was left out.
  EXPECT_NE(own.body.find(Tr({"/", "1", "10.05.2024", "Bor", "3.00€"}) + "</table>"), std::string::npos) << own.body;
  EXPECT_EQ(own.body.find("Miza"), std::string::npos);
  // Everyone's tables take the all-bills right.
  EXPECT_EQ(Preview("/open_tables/all", kWaiter).status, 403u);
}

}  // namespace
}  // namespace HTTP_API::routes_printout_preview_terminal_test
