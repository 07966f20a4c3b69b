// The floor through the table routes: colours, money hidden from other employees, a table's bills with
// their payment state, the nil table, the colouring rule and the tables to close before ending work.
#include <gtest/gtest.h>

#include <map>

#include "onpremise-api/HTTP_API/tables_test_fixture.h"

namespace HTTP_API {
namespace {

using DataStructures::OpenTable;
using DataStructures::OrderBill;
using DataStructures::OrderBillWithPaymentStatus;
using test_support::Id;

class FloorRoutesTest : public TablesRoutesTest {
 protected:
  // A bill stored straight into the table, as another register's bill would arrive.
  std::string PutBill(const platform::ObjectId& table, const platform::ObjectId& creator, std::int64_t total = 0) {
    OrderBill bill;
    bill.UUId = "stored-" + std::to_string(++stored_);
    bill.TableId = table;
    bill.BillCreatedByEmployee = creator;
    bill.TotalPrice = total;
    bill.Timestamp = platform::Time::Now();
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. A failed
    // write is reported and the id is returned all the same.
    EXPECT_TRUE(store_->CreateBill(ctx_, bill));
    return bill.UUId;
  }

  // The pointer leads into the caller's list, so that list must be a named variable that outlives
  // it. Gives nullptr when the table is missing, which is why tests assert the result before using
  // it.
  const OpenTable* Find(const platform::List<OpenTable>& tables, const platform::ObjectId& id) {
    for (const auto& table : tables) {
      if (table.TableId == id) return &table;
    }
    return nullptr;
  }

  // Numbers the stored bills so that their ids differ within a test. Each test gets a fresh
  // fixture, so it starts again at "stored-1".
  int stored_ = 0;
};

// Ana and Cene share red and Bor has green. Ana may not see the money on Bor's table, while Bor
// may see the money on hers.
TEST_F(FloorRoutesTest, ColoursOfTheServingStaffAndMoneyOnlyForThoseWhoMaySeeIt) {
  OpenBillOn(kTable, {kSoup});                    // Ana's table
  const std::string bors = OpenBillOn(kTable2, {kBeer}, kBor);  // Bor's table
  PutBill(kTable2, kCene);
  PutBill(kTable2, kAna);
  PutBill(kTable2, Id("0000000000000000000000e9"));  // someone no longer employed
  // Puts a discount and a buyer on Bor's bill. Without them the checks for hidden fields would
  // pass on a bill that had nothing to hide.
  auto withBuyer = Stored(bors);
  withBuyer.Discount = 1000;
  withBuyer.Buyer = DataStructures::BuyerOnBill{};
  withBuyer.Buyer->Name = "Podjetje d.o.o.";
  ASSERT_TRUE(store_->UpdateBill(ctx_, withBuyer));
  // A table opened without an employee (for a split) belongs to everyone.
  ASSERT_EQ(Call(http::verb::get, "/split_bills/" + kTable3.Hex()).status, 200u);
  // The bill is Bor's and has a total, yet Ana is expected to see it below, because the table
  // itself has no owner.
  PutBill(kTable3, kBor, 500000);

  // A call that names no employee is made as Ana.
  auto asAna = Decode<platform::List<OpenTable>>(Call(http::verb::get, "/tables/").body);
  ASSERT_EQ(asAna.size(), 3u);
  // Stops the test here if a table is missing, since the lines below follow these pointers.
  ASSERT_TRUE(Find(asAna, kTable) && Find(asAna, kTable2) && Find(asAna, kTable3));
  EXPECT_EQ(Find(asAna, kTable)->Colors, (platform::List<std::string>{"#ff0000"}));
  // Three employees, two of them sharing red: red twice, in byte order; the former employee adds none.
  EXPECT_EQ(Find(asAna, kTable2)->Colors, (platform::List<std::string>{"#00ff00", "#ff0000", "#ff0000"}));
  // One soup costs 2000000 and is on Ana's own table. Bor's table shows her 0, and the ownerless
  // one shows its full 500000.
  EXPECT_EQ(Find(asAna, kTable)->TotalPrice, 2000000);
  EXPECT_EQ(Find(asAna, kTable2)->TotalPrice, 0);
  EXPECT_EQ(Find(asAna, kTable3)->TotalPrice, 500000);
  auto asBor = Decode<platform::List<OpenTable>>(Call(http::verb::get, "/tables/", "", kBor).body);
  ASSERT_TRUE(Find(asBor, kTable) && Find(asBor, kTable2));
  EXPECT_EQ(Find(asBor, kTable)->TotalPrice, 2000000);
  // One beer at 3000000. The three bills put beside it have a total of 0, and the discount written
  // to the store does not change the sum.
  EXPECT_EQ(Find(asBor, kTable2)->TotalPrice, 3000000);

  // One table: Ana sees Bor's table and its bills without money; Bor sees everything.
  auto reply = Call(http::verb::get, "/tables/" + kTable2.Hex());
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto hidden = Decode<Logic::Tabs::OpenTableWithBills>(reply.body);
  ASSERT_TRUE(hidden.Table);
  EXPECT_EQ(hidden.Table->TotalPrice, 0);
  EXPECT_EQ(hidden.Table->Colors.size(), 3u);
  // Hiding takes the money out of the bills but drops none of them: Bor's opened bill and the
  // three stored ones all remain.
  ASSERT_EQ(hidden.Bills.size(), 4u);
  for (const auto& bill : hidden.Bills) {
    EXPECT_EQ(bill.TotalPrice, 0);
    // A hidden product list must arrive as an empty list and not as null, so both are checked.
    EXPECT_TRUE(bill.Products.empty() && !bill.Products.IsNull());
    EXPECT_FALSE(bill.Buyer);
    EXPECT_EQ(bill.Discount, 0);
  }
  auto shown = Decode<Logic::Tabs::OpenTableWithBills>(
      Call(http::verb::get, "/tables/" + kTable2.Hex(), "", kBor).body);
  ASSERT_TRUE(shown.Table);
  EXPECT_EQ(shown.Table->TotalPrice, 3000000);
  // front() is the bill Bor opened, the only one with a product, a discount and a buyer.
  EXPECT_EQ(shown.Bills.front().Products.size(), 1u);
  EXPECT_EQ(shown.Bills.front().Discount, 1000);
  EXPECT_TRUE(shown.Bills.front().Buyer);

  // A table's bills: the same hiding.
  auto bills = Decode<platform::List<OrderBillWithPaymentStatus>>(
      Call(http::verb::get, "/tables/" + kTable2.Hex() + "/bills").body);
  ASSERT_EQ(bills.size(), 4u);
  // This route wraps each bill together with its payment state, so the hiding has to reach the
  // bill inside the wrapper.
  EXPECT_TRUE(bills.front().OrderBill.Products.empty());
  EXPECT_FALSE(bills.front().OrderBill.Buyer);
  auto own = Decode<platform::List<OrderBillWithPaymentStatus>>(
      Call(http::verb::get, "/tables/" + kTable.Hex() + "/bills").body);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own.front().OrderBill.TotalPrice, 2000000);
}

TEST_F(FloorRoutesTest, ManyTablesEachGetTheColoursOfTheirOwnBills) {
  // More tables than threads look colours up, each table served by one of three employees in turn.
  const platform::ObjectId staff[] = {kAna, kBor, kCene};
  // Runs parallel to staff, so index i % 3 picks an employee and the matching colour: table 4 goes
  // to index 1, Bor and green. Ana and Cene share red, so a mix-up between those two would not
  // show.
  const std::string colours[] = {"#ff0000", "#00ff00", "#ff0000"};
  std::map<platform::ObjectId, std::string> expected;
  for (int i = 0; i < 30; ++i) {
    OpenTable table;
    table.TableId = platform::ObjectId::New();
    table.UserId = staff[i % 3];
    ASSERT_TRUE(store_->CreateTable(ctx_, table));
    PutBill(table.TableId, staff[i % 3]);
    expected[table.TableId] = colours[i % 3];
  }
  // All 30 tables come from one request, so colours that ended up on the wrong table would show in
  // the comparison below.
  auto reply = Call(http::verb::get, "/tables/", "", kBor);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto tables = Decode<platform::List<OpenTable>>(reply.body);
  ASSERT_EQ(tables.size(), 30u);
  for (const auto& table : tables) {
    // Indexing the map with an id it lacks adds an empty colour, so an unexpected table fails the
    // comparison too.
    EXPECT_EQ(table.Colors, (platform::List<std::string>{expected[table.TableId]})) << table.TableId.Hex();
  }
}

// Three equal bills differ only in their payments: one has a readable payment, one a payment whose
// type is unknown, and one has none.
TEST_F(FloorRoutesTest, BillsAreMarkedPartlyPaidOnlyWhenTheirSplitPaymentsRead) {
  const std::string paid = OpenBillOn(kTable, {kSoup});
  const std::string unreadable = OpenBillOn(kTable, {kSoup});
  const std::string unpaid = OpenBillOn(kTable, {kSoup});
  DataStructures::PaymentType cash;
  cash.Id = Id("00000000000000000000cc01");
  cash.Name = "Gotovina";
  ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {cash}, CurrentSet()));
  DataStructures::ProcessPayments payment;
  payment.BillUuid = paid;
  payment.PaymentTypeId = cash.Id;
  // Half of the soup's 2000000, so the bill is paid in part and not in full.
  payment.Amount = 1000000;
  ASSERT_TRUE(store_->CreateProcessPayment(ctx_, payment));
  // Reuses the same payment and changes only the bill and the type, so the unknown type is the one
  // reason for a different mark.
  payment.BillUuid = unreadable;
  payment.PaymentTypeId = Id("00000000000000000000cc09");  // a payment type the catalogue lacks
  ASSERT_TRUE(store_->CreateProcessPayment(ctx_, payment));

  auto reply = Call(http::verb::get, "/tables/" + kTable.Hex() + "/bills");
  // The unreadable payment must not fail the request: its bill is still listed, just without the
  // mark.
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto bills = Decode<platform::List<OrderBillWithPaymentStatus>>(reply.body);
  // Guards the lookups below: asking the map for a bill that is missing would quietly give false,
  // the very value expected for two of them.
  ASSERT_EQ(bills.size(), 3u);
  std::map<std::string, bool> marks;
  for (const auto& bill : bills) marks[bill.OrderBill.UUId] = bill.PartiallyPayed;
  EXPECT_TRUE(marks[paid]);
  EXPECT_FALSE(marks[unreadable]);
  EXPECT_FALSE(marks[unpaid]);
  // Pins the field's spelling in the JSON that the front ends read, which the decoded struct would
  // not show.
  EXPECT_NE(reply.body.find(R"("partially_payed":true)"), std::string::npos);
}

// The table of cases has to run first, while no table is open; later steps add the nil table and a
// colouring rule and would change several of the answers.
TEST_F(FloorRoutesTest, EmptyFloorNilTableAndColouringRule) {
  const std::string nil = platform::ObjectId().Hex();
  struct Case {
    std::string path;
    unsigned status;
    std::string body;
  } cases[] = {
      {"/tables/", 200, "[]"},
      {"/employee_time/open_tables_to_close", 200, R"({"open_tables":[]})"},
      {"/tables/" + kTable.Hex(), 422, R"({"error":"not found"})"},
      {"/tables/" + kTable.Hex() + "/bills", 200, "[]"},
      {"/tables/abc", 400, R"({"error":"the provided hex string is not a valid ObjectID"})"},
      {"/tables/abc/bills", 400, R"({"error":"the provided hex string is not a valid ObjectID"})"},
      {"/configs/table_color", 200, R"({"id":"000000000000000000000000","type":"","color_type":"no_color"})"},
  };
  // A table that is not open answers 422 when read itself, but its bills are simply an empty list
  // with 200. An id that cannot be read gives 400 on both routes.
  for (const auto& c : cases) {
    auto reply = Call(http::verb::get, c.path);
    EXPECT_EQ(reply.status, c.status) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
  }

  // The nil table's record appears when its bills are first read.
  EXPECT_FALSE(IsOpen(platform::ObjectId()));
  // This read is the step that creates the record, so the IsOpen checks must stay on either side
  // of it.
  EXPECT_EQ(Call(http::verb::get, "/tables/" + nil + "/bills").body, "[]");
  EXPECT_TRUE(IsOpen(platform::ObjectId()));
  const std::string loose = OpenBillOn(platform::ObjectId(), {kSoup}, kBor);
  auto reply = Call(http::verb::get, "/tables/" + nil);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  // rfind with position 0 can only match at the start, so a result of 0 means the body begins with
  // this text. The table must be null even though its record now exists.
  EXPECT_EQ(reply.body.rfind(R"({"table":null,"bills":[)", 0), 0u) << reply.body;
  auto withoutTable = Decode<Logic::Tabs::OpenTableWithBills>(reply.body);
  ASSERT_EQ(withoutTable.Bills.size(), 1u);
  EXPECT_EQ(withoutTable.Bills[0].UUId, loose);
  // Bor opened the bill and Ana reads it.
  EXPECT_EQ(withoutTable.Bills[0].TotalPrice, 2000000);  // full prices for every employee

  DataStructures::TableColorConfig rule;
  rule.Id = Id("00000000000000000000c0c0");
  rule.Type = "employee";
  rule.ColorType = "border";
  ASSERT_TRUE(store_->CreateTableColorConfiguration(ctx_, rule, CurrentSet()));
  // Before a rule was stored the same route answered with a nil id and "no_color"; now it returns
  // the stored rule unchanged.
  EXPECT_EQ(Decode<DataStructures::TableColorConfig>(Call(http::verb::get, "/configs/table_color").body), rule);

  // An employee the catalogue lacks reads nothing.
  reply = Call(http::verb::get, "/tables/", "", Id("0000000000000000000000e9"));
  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, R"({"error":"not found"})");
}

// Each table here tests one reason to be listed or left out: owned, exempt, served by a bill of
// one's own on another's table, the nil table, and a table outside the register's rooms.
TEST_F(FloorRoutesTest, TablesToCloseBeforeEndingWork) {
  OpenBillOn(kTable, {kSoup});   // Ana's
  OpenBillOn(kTable2, {kSoup});  // Ana's, but exempt
  OpenBillOn(kTable3, {kBeer}, kBor);
  PutBill(kTable3, kAna);  // Ana serves Bor's table too
  OpenBillOn(platform::ObjectId(), {kSoup});
  OpenTable elsewhere;  // a table of another register's premises
  elsewhere.TableId = kNowhere;
  elsewhere.UserId = kAna;
  ASSERT_TRUE(store_->CreateTable(ctx_, elsewhere));
  PutBill(kNowhere, kAna);

  // Returns the ids in the order of the reply, because the order of the rooms is part of what is
  // checked.
  auto toClose = [&](const platform::ObjectId& employee) {
    auto reply = Call(http::verb::get, "/employee_time/open_tables_to_close", "", employee);
    EXPECT_EQ(reply.status, 200u) << reply.body;
    // Exists only to unwrap the list from the object {"open_tables":[...]}.
    struct Answer {
      platform::List<OpenTable> open_tables;
      static constexpr auto JsonFields() {
        using namespace platform::json;
        return Fields(Field<&Answer::open_tables>("open_tables"));
      }
    };
    std::vector<platform::ObjectId> ids;
    for (const auto& table : Decode<Answer>(reply.body).open_tables) ids.push_back(table.TableId);
    return ids;
  };
  // Not asked by the register's settings: nothing to close.
  EXPECT_TRUE(toClose(kAna).empty());

  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = kRegister;
  cashRegister.EnableSync = true;
  // The flag turns the question on and the list names the exempt tables. Of the five tables with a
  // bill of Ana's, kTable2 is exempt, the nil table and kNowhere do not count, and so kTable3 and
  // kTable remain.
  cashRegister.BusinessUnit.EmployeeWorkTimeConfig = DataStructures::EmployeeWorkTimeConfig{true, {kTable2}};
  StoreCashRegister(cashRegister);
  // Room "Bar" sorts before room "Terasa".
  EXPECT_EQ(toClose(kAna), (std::vector<platform::ObjectId>{kTable3, kTable}));
  EXPECT_EQ(toClose(kBor), (std::vector<platform::ObjectId>{kTable3}));
  // Cene has neither a table nor a bill, so nothing holds her back even with the setting on.
  EXPECT_TRUE(toClose(kCene).empty());
}

}  // namespace
}  // namespace HTTP_API
