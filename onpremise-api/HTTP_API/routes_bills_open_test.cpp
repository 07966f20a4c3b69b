// Opening bills and the pushes of tab changes, through the bill routes.
#include <gtest/gtest.h>

#include <algorithm>

#include "onpremise-api/HTTP_API/bills_test_fixture.h"

namespace HTTP_API {
namespace {

namespace rec = CommonLib::DataStructures;

// Decodes the reply of the route that opens a bill, so the tests below can compare its table and
// bill lists with the pushes, the journal and the store. The tests run requests through the shared
// fixture, and what a call returns depends on the calls before it: a second request for a table
// finds the first one's bill. Start comes before the requests, and the recorded pushes pile up
// until they are cleared.
struct Opened {
  platform::List<DataStructures::OpenTable> tables;
  platform::List<DataStructures::OrderBill> bills;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&Opened::tables>("tables"), Field<&Opened::bills>("bills"));
  }
};

using OpenBillTest = BillsRoutesTest;

// The reply lists the table's open bills, not just the new one, so the second call returns two
// bills and the same table with its count raised.
TEST_F(OpenBillTest, TheFirstBillOpensTheTableAndTheSecondJoinsIt) {
  Start();
  auto first = Call(http::verb::get, "/bills/" + kTable.Hex() + "/new");
  ASSERT_EQ(first.status, 200u) << first.body;
  auto opened = Decode<Opened>(first.body);
  ASSERT_EQ(opened.tables.size(), 1u);
  EXPECT_EQ(opened.tables[0].TableId, kTable);
  EXPECT_EQ(opened.tables[0].RoomName, "Terasa");
  EXPECT_EQ(opened.tables[0].TableName, "T1");
  EXPECT_EQ(opened.tables[0].UserId, kAna);
  EXPECT_EQ(opened.tables[0].NumOfBills, 1);
  ASSERT_EQ(opened.bills.size(), 1u);
  const auto bill = opened.bills[0];
  EXPECT_EQ(bill.SourceType, "pos");
  EXPECT_TRUE(bill.NotIssued);
  EXPECT_EQ(bill.BillCreatedBy, kRegister);
  EXPECT_EQ(bill.BillCreatedByEmployee, kAna);
  EXPECT_EQ(bill.OrderNumber, "");
  EXPECT_FALSE(bill.BillNote);
  // Matched on the raw text to pin the exact JSON: an empty product list is written as [] and a
  // missing note as null, not left out.
  EXPECT_NE(first.body.find(R"("products":[])"), std::string::npos) << first.body;
  EXPECT_NE(first.body.find(R"("bill_note":null)"), std::string::npos) << first.body;

  auto pushes = Pushes();
  ASSERT_EQ(pushes.size(), 2u);
  // The two pushes have no fixed order, so they are sorted by type. "updateTab" is a prefix of
  // "updateTable" and therefore sorts first.
  std::sort(pushes.begin(), pushes.end(), [](auto& a, auto& b) { return a.editType < b.editType; });
  EXPECT_EQ(pushes[0].editType, "updateTab");
  EXPECT_EQ(Decode<DataStructures::OrderBill>(pushes[0].payload).UUId, bill.UUId);
  EXPECT_EQ(pushes[1].editType, "updateTable");
  EXPECT_EQ(Decode<DataStructures::OpenTable>(pushes[1].payload).TableId, kTable);
  // Without this the count after the second request would still include the two pushes of the
  // first.
  ClearPushes();

  auto second = Call(http::verb::get, "/bills/" + kTable.Hex() + "/new");
  ASSERT_EQ(second.status, 200u) << second.body;
  opened = Decode<Opened>(second.body);
  ASSERT_EQ(opened.bills.size(), 2u);
  EXPECT_EQ(opened.bills[0].UUId, bill.UUId) << "oldest first";
  EXPECT_EQ(opened.tables[0].NumOfBills, 2);
  pushes = Pushes();
  // The table's bill count went from 1 to 2, yet just the new bill is pushed; a table push goes
  // with opening the table.
  ASSERT_EQ(pushes.size(), 1u) << "no second table push";
  EXPECT_EQ(pushes[0].editType, "updateTab");

  auto journal = Journal();
  // The journal gets one entry per bill, not per table: the second bill joined an open table and
  // is still recorded as TableOpened.
  ASSERT_EQ(journal.size(), 2u);
  for (const auto& event : journal) EXPECT_EQ(event.Action, rec::Journal::TableOpened);
}

TEST_F(OpenBillTest, ABillWithoutATableOpensNoTableAndAnswersNullTables) {
  Start();
  auto reply = Call(http::verb::get, "/bills/000000000000000000000000/new");
  ASSERT_EQ(reply.status, 200u) << reply.body;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // requires null for the tables, where an empty list would print as [].
  EXPECT_EQ(reply.body.rfind(R"({"tables":null,"bills":[)", 0), 0u) << reply.body;
  // The second reply holds both bills, so bills without a table are listed together just as those
  // of one table are.
  auto again = Decode<Opened>(Call(http::verb::get, "/bills/000000000000000000000000/new").body);
  EXPECT_EQ(again.bills.size(), 2u);
  auto tables = store_->GetOpenTables(ctx_);
  ASSERT_TRUE(tables);
  EXPECT_TRUE(tables->empty());
  for (const auto& push : Pushes()) EXPECT_EQ(push.editType, "updateTab");
  auto journal = Journal();
  ASSERT_EQ(journal.size(), 2u);
  // The action is the same as for a real table, although no open table was stored.
  EXPECT_EQ(journal[0].Action, rec::Journal::TableOpened);
}

TEST_F(OpenBillTest, RefusalsAndBadIds) {
  Start();
  // Bor may not edit a table Ana opened.
  ASSERT_EQ(Call(http::verb::get, "/bills/" + kTable.Hex() + "/new").status, 200u);
  // The employee is sent with the request, so the same path can succeed for one and be refused for
  // another. A well-formed id that names no table gets 422, while "0123", with 4 hex digits
  // instead of 24, fails to parse and gets 400.
  struct Case {
    std::string path;
    platform::ObjectId employee;
    unsigned status;
    std::string body;
  } cases[] = {
      {"/bills/" + kTable.Hex() + "/new", kBor, 422,
       R"({"error":"user does not have permissions to edit this table"})"},
      {"/bills/0000000000000000000000ff/new", kAna, 422, R"({"error":"Poslana miza ne obstaja"})"},
      {"/bills/0123/new", kAna, 400, R"({"error":"the provided hex string is not a valid ObjectID"})"},
  };
  for (const auto& c : cases) {
    auto reply = Call(http::verb::get, c.path, {}, c.employee);
    EXPECT_EQ(reply.status, c.status) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
  }
  auto tables = store_->GetOpenTables(ctx_);
  ASSERT_TRUE(tables);
  // The one table is the one Ana opened above; none of the refused calls left a table behind.
  EXPECT_EQ(tables->size(), 1u);
}

TEST_F(OpenBillTest, OrderNumbersTitleTheBillNote) {
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = kRegister;
  cashRegister.EnableSync = true;
  // With numbering on, a new bill gets an order number and a note titled with it. In the first
  // test, which does not set this, the number is empty and there is no note.
  cashRegister.BusinessUnit.OrderNumberingConfig.Enabled = true;
  StoreCashRegister(cashRegister);
  Start();
  auto opened = Decode<Opened>(Call(http::verb::get, "/bills/" + kTable.Hex() + "/new").body);
  ASSERT_EQ(opened.bills.size(), 1u);
  const auto& bill = opened.bills[0];
  EXPECT_FALSE(bill.OrderNumber.empty());
  ASSERT_TRUE(bill.BillNote);
  EXPECT_EQ(bill.BillNote->Title, bill.OrderNumber);
  EXPECT_EQ(bill.BillNote->Description, "");
}

TEST_F(OpenBillTest, NothingIsPushedWhileDisconnectedOrWithSyncOff) {
  Start();
  // Losing the connection must not stop bills from being opened: the request still answers 200 and
  // just the push is dropped.
  mutexLock_->SetConnectedStatus(false);
  ASSERT_EQ(Call(http::verb::get, "/bills/" + kTable.Hex() + "/new").status, 200u);
  EXPECT_TRUE(Pushes().empty());

  // Connected again, so that the sync setting alone accounts for the missing pushes below.
  mutexLock_->SetConnectedStatus(true);
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = kRegister;
  cashRegister.EnableSync = false;
  StoreCashRegister(cashRegister);
  // A table not opened before, whose first bill would otherwise push both the tab and the table.
  ASSERT_EQ(Call(http::verb::get, "/bills/" + kTable2.Hex() + "/new").status, 200u);
  EXPECT_TRUE(Pushes().empty());
}

}  // namespace
}  // namespace HTTP_API
