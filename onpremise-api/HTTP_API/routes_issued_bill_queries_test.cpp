// Finding, counting and tracing issued bills through the real server over a real store file, with the
// real cloud link talking to the fake cloud; one test issues a bill through the issue route first.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "onpremise-api/HTTP_API/tables_test_fixture.h"
#include "testing/support/recording_printer.h"

namespace HTTP_API::routes_issued_bill_queries_test {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;
using DataStructures::IssuedBill;

// Target for decoding a failed reply. The routes answer a refusal and an unknown bill with the
// same status, so the tests tell them apart by this text.
struct ErrorBody {
  std::string error;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&ErrorBody::error>("error"));
  }
};

// Sets up two viewers of issued bills. kOwnOnly holds the issued bills right alone and sees just
// its own bills, while kManager also holds the right to view all. kAna comes from the base fixture
// and is the caller without the right.
class IssuedBillQueriesRoutesTest : public TablesRoutesTest {
 protected:
  void SetUp() override {
    TablesRoutesTest::SetUp();
    StoreEmployee(Staff(kOwnOnly, "Olga", "#0000ff", {kIssuedBills}));
    StoreEmployee(Staff(kManager, "Miha", "#0000ff",
                        {kIssuedBills, DataStructures::PermissionViewAllBills,
                         DataStructures::PermissionViewHistory}));
  }

  // A bill of `employee` stored as issued here (unsent), numbered PP1-BL1-<number>.
  IssuedBill Bill(const std::string& uuid, const platform::ObjectId& employee, std::int64_t total,
                  platform::Time at = platform::Time::Now(), std::int64_t number = 0) {
    // Money is held in millionths, so a total of 2500000 is 2.50. SendToCloud is left alone, which
    // makes the bill count as unsynced. Bills stored without a number all share 0, so a test that
    // searches by number must pass its own.
    IssuedBill bill;
    bill.UUId = uuid;
    bill.Employee.Id = employee;
    bill.TotalPrice = total;
    bill.Timestamp = at;
    bill.BillBusinessUnitId = "PP1";
    bill.BillCashRegisterId = "BL1";
    bill.BillIdentifier = number;
    return bill;
  }
  // ASSERT_TRUE leaves only this helper, not the calling test. A failed store is reported with the
  // bill's uuid and the test then runs on without that bill.
  void Store(const IssuedBill& bill) { ASSERT_TRUE(store_->CreateIssuedBill(ctx_, bill)) << bill.UUId; }

  // Keeps the order of the reply, so comparing the result with a list checks the sorting as well
  // as the selection.
  static std::vector<std::string> Uuids(const std::string& json) {
    std::vector<std::string> out;
    for (const auto& bill : Decode<platform::List<IssuedBill>>(json)) out.push_back(bill.UUId);
    return out;
  }

  // Text for the start and end of a search, taken in UTC so that it does not depend on the time
  // zone of the machine running the test.
  static std::string Day(const platform::Time& at) { return at.UTC().Format(); }

  // Must equal DataStructures::PermissionIssuedBills: it is the one right kOwnOnly has, and the
  // routes under test let kOwnOnly through on it.
  static constexpr std::int64_t kIssuedBills = 100;
  const platform::ObjectId kOwnOnly = test_support::Id("0000000000000000000000e5");
  const platform::ObjectId kManager = test_support::Id("0000000000000000000000e6");
  const platform::ObjectId kCashType = test_support::Id("0000000000000000000001a1");
  const platform::ObjectId kCardType = test_support::Id("0000000000000000000001a2");
  // Compared word for word with the error text, so rewording the message in the logic means
  // changing it here too.
  const std::string kRefused = "You don't have permission to view this bill";
};

// All cases run over the same seven bills. Their ages fall from nine seconds for b1 to four for
// b6, so newest first reads b6 down to b1.
TEST_F(IssuedBillQueriesRoutesTest, FilterCasesSelectNewestFirst) {
  const auto now = platform::Time::Now();
  // Every age is counted back from the one `now`, so the gaps between the bills stay exact however
  // long the storing takes.
  auto at = [&](int secondsAgo) { return now.Add(-std::chrono::seconds(secondsAgo)); };
  // Puts one payment over the whole total on the bill, of whichever type is passed: b2 goes
  // through here with kCardType. The bill is taken by value, so the helpers can be nested.
  auto cash = [&](IssuedBill b, const platform::ObjectId& type) {
    DataStructures::PaymentTypeOnBill payment;
    payment.PaymentTypeID = type;
    payment.TotalPrice = b.TotalPrice;
    b.PaymentTypes = {payment};
    return b;
  };
  // Table has to be given a value before its TableId can be set through the arrow. Bills that skip
  // this helper have no table, which the table cases rely on.
  auto onTable = [](IssuedBill b, const platform::ObjectId& table) {
    b.Table = DataStructures::OpenTable{};
    b.Table->TableId = table;
    return b;
  };
  auto reversal = [](IssuedBill b) {
    b.ReversalBill = true;
    b.ParentId = "b1";
    return b;
  };
  Store(onTable(cash(Bill("b1", kManager, 2500000, at(9)), kCashType), kTable));
  Store(cash(Bill("b2", kManager, 12500000, at(8)), kCardType));
  Store(onTable(Bill("b3", kOwnOnly, 32550000, at(7)), kTable3));
  Store(reversal(cash(Bill("b4", kManager, -300000, at(6)), kCashType)));
  Store(Bill("b5", kManager, 3000000, at(5)));
  Store(Bill("b6", kOwnOnly, 25000000, at(4)));
  // 400000 seconds is over four and a half days, while the window opens 86400 seconds back. Its
  // 13.50 contains a 3, so a search that ignored the dates would also show it in the "3" price
  // case.
  Store(Bill("b7", kManager, 13500000, at(400000)));  // days ago: outside every search below

  // Only a fragment, without the outer braces. Each filter below is either empty or starts with a
  // comma, so that braces, days and filter join into one valid JSON object.
  const std::string days = R"("timestamp":{"start":")" + Day(at(86400)) + R"(","end":")" + Day(now) + R"("})";
  // Means different things in two fields: as a table it selects the bills without one (b6, b5, b4,
  // b2), as a payment type it narrows nothing.
  const std::string zeros = "000000000000000000000000";
  // A price matches as text anywhere in the printed amount, with a comma read as the decimal
  // point: "2,5" is found in 32.55 but not in 25.00. For reversal_bill, 1 keeps only reversals,
  // while 2 and -1 both leave them out. Several fields must all match: kOwnOnly has b6 and b3, and
  // "25" keeps just b6, since 32.55 does not contain it.
  const struct {
    std::string filter;
    std::vector<std::string> want;
  } cases[] = {
      {"", {"b6", "b5", "b4", "b3", "b2", "b1"}},
      {R"(,"table":null)", {"b6", "b5", "b4", "b3", "b2", "b1"}},
      {R"(,"table":")" + zeros + R"(")", {"b6", "b5", "b4", "b2"}},
      {R"(,"table":")" + kTable.Hex() + R"(")", {"b1"}},
      {R"(,"reversal_bill":1)", {"b4"}},
      {R"(,"reversal_bill":2)", {"b6", "b5", "b3", "b2", "b1"}},
      {R"(,"reversal_bill":-1)", {"b6", "b5", "b3", "b2", "b1"}},
      {R"(,"total_price":"2,5")", {"b3", "b2", "b1"}},  // 32.55, 12.50, 2.50; not 25.00
      {R"(,"total_price":"3")", {"b5", "b4", "b3"}},    // 3.00, -0.30, 32.55
      {R"(,"total_price":"-0.3")", {"b4"}},
      {R"(,"payment_types":")" + kCashType.Hex() + R"(")", {"b4", "b1"}},
      {R"(,"payment_types":")" + zeros + R"(")", {"b6", "b5", "b4", "b3", "b2", "b1"}},
      {R"(,"employee.name":")" + kOwnOnly.Hex() + R"(")", {"b6", "b3"}},
      {R"(,"employee.name":")" + kOwnOnly.Hex() + R"(","total_price":"25")", {"b6"}},
  };
  for (const auto& c : cases) {
    // Adds the filter text to any failure below, as the cases share the same lines.
    SCOPED_TRACE(c.filter);
    auto reply = Call(http::verb::post, "/finish_orders/find_bills/filter", "{" + days + c.filter + "}", kManager);
    // Stops the whole test here, since an error body could not be decoded as a list of bills.
    ASSERT_EQ(reply.status, 200u) << reply.body;
    EXPECT_EQ(Uuids(reply.body), c.want);
  }

  // Staff limited to their own bills and to today: the days asked for do not count, nor others' bills.
  const std::string lastMonth = R"({"timestamp":{"start":")" + Day(now.AddDate(0, -1, 0)) + R"(","end":")" +
                                Day(now.AddDate(0, -1, 0)) + R"("}})";
  auto own = Call(http::verb::post, "/finish_orders/find_bills/filter", lastMonth, kOwnOnly);
  ASSERT_EQ(own.status, 200u) << own.body;
  auto got = Uuids(own.body);
  // b3 and b6 are of today unless the day turned during the test.
  EXPECT_TRUE(got == (std::vector<std::string>{"b6", "b3"}) || got.empty()) << own.body;
  // The same body sent by staff who may view all bills, so here the asked days do count. Even b7
  // is less than five days old, which leaves a month-old window empty.
  auto mine = Call(http::verb::post, "/finish_orders/find_bills/filter", lastMonth, kManager);
  EXPECT_EQ(Uuids(mine.body), std::vector<std::string>{}) << "the manager's last month is empty";

  // A text where a number belongs fails while the body is read, hence 400 and not the 500 this
  // route gives for errors from the logic.
  auto bad = Call(http::verb::post, "/finish_orders/find_bills/filter", R"({"reversal_bill":"x"})", kManager);
  EXPECT_EQ(bad.status, 400u);
  // Refused by the route's permission check, which is why the status is 403 rather than the 500 of
  // a refusal inside the logic.
  EXPECT_EQ(Call(http::verb::post, "/finish_orders/find_bills/filter", "{}", kAna).status, 403u);
}

TEST_F(IssuedBillQueriesRoutesTest, SearchReachesBackNinetyDaysOnly) {
  const auto now = platform::Time::Now();
  // Both arguments are days before now, start first. A larger second number therefore puts the end
  // before the start.
  auto search = [&](int daysBack, int endDaysBack) {
    const std::string body = R"({"timestamp":{"start":")" + Day(now.AddDate(0, 0, -daysBack)) + R"(","end":")" +
                             Day(now.AddDate(0, 0, -endDaysBack)) + R"("}})";
    return Call(http::verb::post, "/finish_orders/find_bills/filter", body, kManager);
  };
  // 91 and 90 sit on either side of the limit: the first is refused, the second still answered.
  auto refused = search(91, 0);
  EXPECT_EQ(refused.status, 500u);
  EXPECT_EQ(Decode<ErrorBody>(refused.body).error, "issued bills are only stored locally for the last 90 days");
  EXPECT_EQ(search(90, 0).status, 200u);
  // Start after the end: no error, no bills.
  Store(Bill("today", kManager, 1000000));
  // Starts today and ends two days ago. The bill stored just above shows that the empty list comes
  // from the range and not from an empty store; the body is an empty JSON array, not null.
  auto reversed = search(0, 2);
  EXPECT_EQ(reversed.status, 200u) << reversed.body;
  EXPECT_EQ(reversed.body, "[]");
}

// Both lookups apply the same scope: kOwnOnly gets its own bill and an error for the manager's,
// while kManager gets either.
TEST_F(IssuedBillQueriesRoutesTest, FindByUuidAndNumberWithinTheViewingScope) {
  Store(Bill("olga-1", kOwnOnly, 1000000, platform::Time::Now(), 7));
  Store(Bill("miha-1", kManager, 2000000, platform::Time::Now(), 8));

  auto mine = Call(http::verb::get, "/finish_orders/find_bill/olga-1", "", kOwnOnly);
  ASSERT_EQ(mine.status, 200u) << mine.body;
  EXPECT_EQ(Decode<IssuedBill>(mine.body).TotalPrice, 1000000);
  auto others = Call(http::verb::get, "/finish_orders/find_bill/miha-1", "", kOwnOnly);
  EXPECT_EQ(others.status, 500u);
  EXPECT_EQ(Decode<ErrorBody>(others.body).error, kRefused);
  EXPECT_EQ(Call(http::verb::get, "/finish_orders/find_bill/miha-1", "", kManager).status, 200u);
  // An unknown uuid shares status 500 with a refused bill, and only the text differs.
  auto missing = Call(http::verb::get, "/finish_orders/find_bill/nobody", "", kManager);
  EXPECT_EQ(missing.status, 500u);
  EXPECT_EQ(Decode<ErrorBody>(missing.body).error, "not found");
  EXPECT_EQ(Call(http::verb::get, "/finish_orders/find_bill/olga-1", "", kAna).status, 403u);

  // By printed number, typed in any case; another's number is refused to staff limited to their own.
  auto byNumber = Call(http::verb::get, "/finish_orders/find_bills/pp1-bl1-7", "", kOwnOnly);
  // The number is made of business unit, cash register and bill number, so pp1-bl1-7 finds the
  // bill stored with PP1, BL1 and 7.
  ASSERT_EQ(byNumber.status, 200u) << byNumber.body;
  EXPECT_EQ(Uuids(byNumber.body), std::vector<std::string>{"olga-1"});
  // Another's bill gives an error here, not an empty list, so the caller can tell it from a number
  // that does not exist.
  auto othersNumber = Call(http::verb::get, "/finish_orders/find_bills/PP1-BL1-8", "", kOwnOnly);
  EXPECT_EQ(othersNumber.status, 500u);
  EXPECT_EQ(Decode<ErrorBody>(othersNumber.body).error, kRefused);
  EXPECT_EQ(Uuids(Call(http::verb::get, "/finish_orders/find_bills/PP1-BL1-8", "", kManager).body),
            std::vector<std::string>{"miha-1"});
}

TEST_F(IssuedBillQueriesRoutesTest, NumberNotHeldHereIsAskedOfTheCloudWhileConnected) {
  pb::IssuedBills reply;
  auto* bill = reply.add_issuedbills();
  // The id fields carry well-formed 24-digit hex ids, because the cloud's message has to be turned
  // into an IssuedBill before it can be served.
  bill->set_id(test_support::Id("00000000000000000000c101").Hex());
  bill->set_uuid("cloud-bill");
  bill->set_certificate_id(test_support::Id("00000000000000000000c102").Hex());
  bill->set_logo_id(test_support::Id("00000000000000000000c103").Hex());
  bill->set_timestamp(1700000000);
  // Makes the manager the owner of the cloud's bill, on which the refusal to kOwnOnly further down
  // depends.
  bill->mutable_employee()->set_id(kManager.Hex());
  bill->mutable_employee()->mutable_employee_permission_group()->set_id(
      test_support::Id("00000000000000000000c104").Hex());
  fakeCloud_->SetReply("GetIssuedBillsByCode", reply);

  auto found = Call(http::verb::get, "/finish_orders/find_bills/pp1-bl9-3", "", kManager);
  ASSERT_EQ(found.status, 200u) << found.body;
  EXPECT_EQ(Uuids(found.body), std::vector<std::string>{"cloud-bill"});
  ASSERT_EQ(fakeCloud_->CallsTo("GetIssuedBillsByCode").size(), 1u);
  // The number was typed in small letters and reaches the cloud in capitals, so it is normalised
  // before the call and not just for the local search.
  EXPECT_EQ(fakeCloud_->CallsTo("GetIssuedBillsByCode")[0].Request<pb::BillCode>().bill_code(), "PP1-BL9-3");
  // The cloud's bill is another's: staff limited to their own don't see it either.
  EXPECT_EQ(Call(http::verb::get, "/finish_orders/find_bills/pp1-bl9-3", "", kOwnOnly).status, 500u);

  // Without a connection the search still succeeds, with an empty list. The call count stays at
  // two: the manager's first search and the one by kOwnOnly, which was refused only after the
  // cloud had been asked.
  mutexLock_->SetConnectedStatus(false);
  auto offline = Call(http::verb::get, "/finish_orders/find_bills/pp1-bl9-3", "", kManager);
  EXPECT_EQ(offline.status, 200u);
  EXPECT_EQ(offline.body, "[]");
  EXPECT_EQ(fakeCloud_->CallsTo("GetIssuedBillsByCode").size(), 2u);
}

// Asked for either bill of a pair, the route returns the other one. kOwnOnly has no right to view
// history and still gets its answer, since the route asks only for the issued bills right.
TEST_F(IssuedBillQueriesRoutesTest, HistoryIsTheOtherHalfOfTheReversalPair) {
  Store(Bill("parent", kOwnOnly, 1000000));
  auto reversal = Bill("reversal", kOwnOnly, -1000000);
  reversal.ReversalBill = true;
  // The only link between the two. The parent holds nothing that names its reversal, so the way
  // from parent to reversal has to go through this field.
  reversal.ParentId = "parent";
  Store(reversal);
  Store(Bill("alone", kOwnOnly, 500000));
  Store(Bill("others", kManager, 500000));

  auto ofReversal = Call(http::verb::get, "/finish_orders/bill_history/reversal", "", kOwnOnly);
  ASSERT_EQ(ofReversal.status, 200u) << ofReversal.body;
  EXPECT_EQ(Uuids(ofReversal.body), std::vector<std::string>{"parent"});
  EXPECT_EQ(Uuids(Call(http::verb::get, "/finish_orders/bill_history/parent", "", kOwnOnly).body),
            std::vector<std::string>{"reversal"});

  // A bill that belongs to no pair answers just like an unknown uuid. This route reports its
  // errors as 422, where the find routes use 500.
  const struct {
    std::string uuid;
    std::string error;
  } failures[] = {{"alone", "not found"}, {"missing", "not found"}, {"others", kRefused}};
  for (const auto& f : failures) {
    auto reply = Call(http::verb::get, "/finish_orders/bill_history/" + f.uuid, "", kOwnOnly);
    EXPECT_EQ(reply.status, 422u) << f.uuid;
    EXPECT_EQ(Decode<ErrorBody>(reply.body).error, f.error) << f.uuid;
  }
}

TEST_F(IssuedBillQueriesRoutesTest, PaymentChangeReadCountsDepositsChargedAndTakenBack) {
  Store(Bill("deposit", kOwnOnly, 5000000));
  Store(Bill("others", kManager, 5000000));
  // Amounts are positive for both kinds of movement; whether one adds to the bill or lowers it
  // follows from the type alone.
  auto movement = [&](std::string uuid, std::string type, std::int64_t amount) {
    DataStructures::ReturnablePackagingOnBill record;
    record.UUId = std::move(uuid);
    record.BillUUId = "deposit";
    record.Type = std::move(type);
    DataStructures::PaymentTypeOnBill payment;
    payment.PaymentTypeID = kCashType;
    payment.TotalPrice = amount;
    record.PaymentType = {payment};
    record.TotalPrice = amount;
    ASSERT_TRUE(store_->AddReturnablePackaging(ctx_, record));
  };
  movement("charged", "issued_returnable_packaging", 500000);
  movement("returned", "returned_returnable_packaging", 200000);

  auto read = Call(http::verb::get, "/finish_orders/find_bill/update_payment_types/deposit", "", kOwnOnly);
  ASSERT_EQ(read.status, 200u) << read.body;
  // 5.00 on the bill, plus 0.50 charged, minus 0.20 taken back, gives 5.30.
  EXPECT_EQ(Decode<IssuedBill>(read.body).TotalPrice, 5300000);
  // The deposits are added to the answer only. The stored bill must keep its 5.00, or a second
  // read would count them again.
  auto stored = store_->GetIssuedBillById(ctx_, "deposit");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->TotalPrice, 5000000);

  auto others = Call(http::verb::get, "/finish_orders/find_bill/update_payment_types/others", "", kOwnOnly);
  EXPECT_EQ(others.status, 500u);
  EXPECT_EQ(Decode<ErrorBody>(others.body).error, kRefused);
}

// kAna gets 403 from the find routes but is answered here, as the count routes have no permission
// check. The body is the plain number, "0" for an empty store.
TEST_F(IssuedBillQueriesRoutesTest, CountsAnswerBareNumbersWithoutAnyRight) {
  for (const char* path : {"/finish_orders/issued_bills/count", "/finish_orders/reversal_bills/count",
                           "/finish_orders/unsynced_bills/count"}) {
    auto reply = Call(http::verb::get, path, "", kAna);
    EXPECT_EQ(reply.status, 200u) << path;
    EXPECT_EQ(reply.body, "0") << path;
  }
  Store(Bill("one", kAna, 100));
  auto sent = Bill("two", kAna, 100);
  // Marks the bill as already sent, which keeps it out of the unsynced count.
  sent.SendToCloud = true;
  Store(sent);
  auto reversal = Bill("three", kAna, -100);
  reversal.ReversalBill = true;
  reversal.ParentId = "one";
  Store(reversal);
  // The reversal is itself an issued bill, so it counts among the three. Unsynced are "one" and
  // "three".
  EXPECT_EQ(Call(http::verb::get, "/finish_orders/issued_bills/count", "", kAna).body, "3");
  EXPECT_EQ(Call(http::verb::get, "/finish_orders/reversal_bills/count", "", kAna).body, "1");
  EXPECT_EQ(Call(http::verb::get, "/finish_orders/unsynced_bills/count", "", kAna).body, "2");
}

// The issue route's parameters don't swallow the static paths beside it: a real bill, issued through the
// route, is found by uuid, number and search, and its open bill is served from the archive.
class IssuedBillQueriesOverIssueTest : public IssuedBillQueriesRoutesTest {
 protected:
  // Done in the constructor because gtest runs it before SetUp, so the printer is already in place
  // when the base fixtures set themselves up.
  IssuedBillQueriesOverIssueTest() { printer_ = std::make_shared<test_support::RecordingPrinter>(); }

  // Adds what issuing a bill needs beyond the base data: a cash register with its printer, tip
  // settings, a certificate, a payment type and the cloud's answer to the sent bill.
  void SetUp() override {
    IssuedBillQueriesRoutesTest::SetUp();
    // The printer, tips, certificate and payment type are all stored under this one set, so it
    // must be read after the base SetUp and used throughout.
    const std::string set = CurrentSet();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.EnableSync = true;
    cashRegister.Country = 1;
    cashRegister.ClientTaxNumber = 12345678;
    // Together with the unit code PP1 this gives the first issued bill the number PP1-BL1-1, which
    // the test below looks up.
    cashRegister.CashRegisterId = "BL1";
    cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
    cashRegister.PrinterId = test_support::Id("0000000000000000000000f7");
    StoreCashRegister(cashRegister);
    DataStructures::PrinterConfig printer;
    // Has to be the id the register names as its printer, or the register would point to a
    // configuration that is not there.
    printer.Id = cashRegister.PrinterId;
    ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, printer, set));
    ASSERT_TRUE(store_->CreateTipConfiguration(ctx_, DataStructures::TipsConfiguration{}, set));
    DataStructures::FURSCertificate certificate;
    certificate.Id = test_support::Id("0000000000000000000000c9");
    certificate.PrivateKeyPkcs8 = Fiscalization::testing::kRsaKeyPkcs8;
    ASSERT_TRUE(store_->CreateCertificate(ctx_, set, certificate));
    DataStructures::PaymentType cash;
    cash.Id = kCashType;
    cash.Active = true;
    cash.Name = "Gotovina";
    cash.TaxCertification = true;
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {cash}, set));
    pb::ConfirmationIssuedBillV2 confirmation;
    confirmation.set_message("ok");
    fakeCloud_->SetReply("SendBillV2", confirmation);
  }

  // Issues a paid bill of one soup on kTable as kManager; the issued bill's uuid.
  std::string IssueSoup() {
    // Goes from an open bill, through a stored payment, to the issue route. The issued bill gets a
    // uuid of its own, which is returned; that of the open bill is kept in opened_.
    const std::string open = OpenBillOn(kTable, {kSoup}, kManager);
    DataStructures::ProcessPayments payment;
    payment.BillUuid = open;
    payment.PaymentTypeId = kCashType;
    payment.CashRegisterId = kRegister;
    // 2.00 in millionths, the price the search test later asks for as "2,00".
    payment.Amount = 2000000;
    payment.PaymentUuid = "pay-" + open;
    payment.Timestamp = platform::Time::Now();
    EXPECT_TRUE(store_->CreateProcessPayment(ctx_, payment));
    auto reply = Call(http::verb::post, "/finish_orders/" + open + "/" + kManager.Hex(), "", kManager);
    // EXPECT, because ASSERT can only be used in a function that returns void, and this one
    // returns the uuid.
    EXPECT_EQ(reply.status, 200u) << reply.body;
    struct Answer {
      std::string error, new_uuid;
      // A plain function, unlike the one in ErrorBody: a class declared inside a function may not
      // have member templates.
      static constexpr auto JsonFields() {
        using namespace platform::json;
        return Fields(Field<&Answer::error>("error"), Field<&Answer::new_uuid>("new_uuid"));
      }
    };
    // The reply can arrive before the work started by issuing has ended. Waiting here lets the
    // tests look at the store and the cloud calls in a settled state.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    opened_ = open;
    return Decode<Answer>(reply.body).new_uuid;
  }
  std::string opened_;
};

TEST_F(IssuedBillQueriesOverIssueTest, AnIssuedBillIsFoundAndItsOpenBillServed) {
  const std::string issued = IssueSoup();
  // An empty uuid would change the paths built from it below, and the checks would then hit other
  // routes.
  ASSERT_FALSE(issued.empty());
  const auto now = platform::Time::Now();

  auto filter = Call(http::verb::post, "/finish_orders/find_bills/filter",
                     R"({"timestamp":{"start":")" + Day(now.AddDate(0, 0, -1)) + R"(","end":")" + Day(now) +
                         R"("},"total_price":"2,00"})",
                     kManager);
  ASSERT_EQ(filter.status, 200u) << filter.body;
  EXPECT_EQ(Uuids(filter.body), std::vector<std::string>{issued});
  EXPECT_EQ(Decode<IssuedBill>(Call(http::verb::get, "/finish_orders/find_bill/" + issued, "", kManager).body).UUId,
            issued);
  EXPECT_EQ(Uuids(Call(http::verb::get, "/finish_orders/find_bills/pp1-bl1-1", "", kManager).body),
            std::vector<std::string>{issued});
  EXPECT_EQ(Call(http::verb::get, "/finish_orders/issued_bills/count", "", kManager).body, "1");

  auto open = Call(http::verb::get, "/bills/order_bill/" + issued, "", kManager);
  ASSERT_EQ(open.status, 200u) << open.body;
  auto bill = Decode<DataStructures::OrderBill>(open.body);
  // Asked for by the issued bill's uuid, the route answers with the open bill it was made from,
  // under that bill's own uuid.
  EXPECT_EQ(bill.UUId, opened_);
  ASSERT_EQ(bill.Products.size(), 1u);
  auto refused = Call(http::verb::get, "/bills/order_bill/" + issued, "", kOwnOnly);
  EXPECT_EQ(refused.status, 500u);
  EXPECT_EQ(Decode<ErrorBody>(refused.body).error, kRefused);
  // Both the served and the refused request were settled from the local store, without asking the
  // cloud.
  EXPECT_TRUE(fakeCloud_->CallsTo("GetBillByUUID").empty());
}

TEST_F(IssuedBillQueriesOverIssueTest, AnIssuedBillsOpenBillReturnsToATableUnderANewUuid) {
  const std::string issued = IssueSoup();
  ASSERT_FALSE(issued.empty());

  // A table id that is no object id is the front end's fault: 400, reported, nothing opened.
  auto bad = Call(http::verb::post, "/bills/update_tables_reversal/" + issued + "/abc",
                  R"({"reversal_reason":"napaka"})", kManager);
  EXPECT_EQ(bad.status, 400u);
  EXPECT_EQ(Decode<ErrorBody>(bad.body).error, "the provided hex string is not a valid ObjectID");
  EXPECT_FALSE(Reports().empty());
  // The result itself is checked first, so that a failed read is not taken for a table without
  // bills.
  auto none = store_->GetBillsForTableById(ctx_, kTable);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  auto moved = Call(http::verb::post, "/bills/update_tables_reversal/" + issued + "/" + kTable.Hex(),
                    R"({"reversal_reason":"napaka"})", kManager);
  ASSERT_EQ(moved.status, 200u) << moved.body;
  EXPECT_EQ(moved.body, "");
  // Moving the bill may leave work running after the reply, so the table is read only once that
  // has finished.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  auto bills = store_->GetBillsForTableById(ctx_, kTable);
  ASSERT_TRUE(bills);
  ASSERT_EQ(bills->size(), 1u);
  // The returned bill is a new one with the old products; reusing the uuid would make it clash
  // with the bill already issued.
  EXPECT_NE(bills->front().UUId, opened_);
  ASSERT_EQ(bills->front().Products.size(), 1u);
  EXPECT_EQ(bills->front().Products[0].Product.Id, kSoup);
  EXPECT_TRUE(store_->GetOpenTableById(ctx_, kTable));

  auto unknown = Call(http::verb::post, "/bills/update_tables_reversal/no-such-bill/" + kTable.Hex(),
                      R"({"reversal_reason":"napaka"})", kManager);
  EXPECT_EQ(unknown.status, 500u);
  EXPECT_EQ(Decode<ErrorBody>(unknown.body).error, "not found");
}

TEST_F(IssuedBillQueriesRoutesTest, OpenBillNotHeldHereComesFromTheCloudWhileConnected) {
  pb::OrderBill reply;
  reply.set_uuid("open-at-cloud");
  reply.set_table_id(kTable.Hex());
  reply.set_bill_created_by(kManager.Hex());
  reply.set_bill_created_by_employee(kManager.Hex());
  reply.set_total_price(4200000);
  fakeCloud_->SetReply("GetBillByUUID", reply);

  auto fromCloud = Call(http::verb::get, "/bills/order_bill/issued-elsewhere", "", kOwnOnly);
  ASSERT_EQ(fromCloud.status, 200u) << fromCloud.body;
  auto bill = Decode<DataStructures::OrderBill>(fromCloud.body);
  EXPECT_EQ(bill.UUId, "open-at-cloud");
  EXPECT_EQ(bill.TotalPrice, 4200000);
  ASSERT_EQ(fakeCloud_->CallsTo("GetBillByUUID").size(), 1u);
  EXPECT_EQ(fakeCloud_->CallsTo("GetBillByUUID")[0].Request<pb::BillUUID>().uuid(), "issued-elsewhere");

  // An issued bill whose archived copy was purged goes to the cloud as well.
  auto purged = Bill("purged", kManager, 100);
  // Names an open bill that is not in the store, so the issued bill is known here while its open
  // copy is not.
  purged.OriginalUUId = "archive-gone";
  Store(purged);
  EXPECT_EQ(Call(http::verb::get, "/bills/order_bill/purged", "", kManager).status, 200u);
  EXPECT_EQ(fakeCloud_->CallsTo("GetBillByUUID").size(), 2u);

  // A reply that does not convert (no table) is a failure, not an empty bill.
  reply.clear_table_id();
  fakeCloud_->SetReply("GetBillByUUID", reply);
  EXPECT_EQ(Call(http::verb::get, "/bills/order_bill/issued-elsewhere", "", kManager).status, 500u);

  // The call itself now fails, as opposed to a reply that cannot be used; both end as 500.
  fakeCloud_->SetStatus("GetBillByUUID", grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"));
  EXPECT_EQ(Call(http::verb::get, "/bills/order_bill/issued-elsewhere", "", kManager).status, 500u);

  mutexLock_->SetConnectedStatus(false);
  // Offline, an open bill that is not held here is an error, whereas the search by number answers
  // with an empty list.
  auto offline = Call(http::verb::get, "/bills/order_bill/purged", "", kManager);
  EXPECT_EQ(offline.status, 500u);
  EXPECT_EQ(Decode<ErrorBody>(offline.body).error, "no connection");
}

}  // namespace
}  // namespace HTTP_API::routes_issued_bill_queries_test
