/*
 * Drives the payment-type, split-payment and payment-status routes over HTTP and checks the
 * answers as well as what the store holds afterwards. The fixture stores a register and two
 * employees, starts the service and adds one payment type; requests then go out through send() in
 * the name of one of the employees. Records a case needs are mostly written straight through
 * store_, so a route is checked against data it did not make itself. Within a test, later requests
 * build on earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "libs/platform/context/background.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/kv/file_mark.h"
#include "onpremise-api/HTTP_API/test_service.h"

namespace HTTP_API::routes_payment_types_test {
namespace {

// These ids appear again as hex text in the request bodies and paths below, so a change here has
// to be made there too.
const platform::ObjectId kClerk = *platform::ObjectId::FromHex("0000000000000000000000a1");
const platform::ObjectId kBarred = *platform::ObjectId::FromHex("0000000000000000000000a2");
const platform::ObjectId kCash = *platform::ObjectId::FromHex("0000000000000000000000f1");

// The payment-type, split-payment and payment-status routes over a real store.
class PaymentsOnBillsRoutesTest : public ServiceTest {
 protected:
  // Register and employees go into the store before Start(), the payment type after it, under the
  // set CurrentSet() names at that point.
  void SetUp() override {
    ServiceTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = *platform::ObjectId::FromHex("0000000000000000000000c1");
    StoreCashRegister(cashRegister);
    DataStructures::Employee employee;
    employee.Id = kClerk;
    StoreEmployee(employee);
    // The same record is stored a second time under another id, now with permission 122, which is
    // what makes the operation refuse this employee in the first test.
    employee.Id = kBarred;
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{122};
    StoreEmployee(employee);
    Start();
    DataStructures::PaymentType cash;
    cash.Id = kCash;
    cash.Name = "Gotovina";
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {cash}, CurrentSet()));
  }

  // The pushes and journal writers a change starts hold the root and the store.
  void TearDown() override {
    // Waits up to 20 seconds for the background tasks before the base class takes the service
    // down; the other order would pull root and store from under tasks still running.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    ServiceTest::TearDown();
  }

  // Sends as kClerk unless told otherwise: the "User" header carries the employee's id in hex, and
  // kAPIPath is put before the path.
  Reply send(http::verb method, std::string_view path, std::string body = {},
             const platform::ObjectId& user = kClerk) {
    return Send(port_, method, std::string(kAPIPath) + std::string(path), {{"User", user.Hex()}}, std::move(body));
  }
};

// Follows one split payment through its life: added twice, listed, refused to a barred employee,
// deleted, and deleted again in vain.
TEST_F(PaymentsOnBillsRoutesTest, SplitPaymentsAreAddedListedAndDeleted) {
  auto types = send(http::verb::get, "/payment_types/");
  ASSERT_EQ(types.status, 200u) << types.body;
  EXPECT_NE(types.body.find("\"Gotovina\""), std::string::npos);

  // The "unknown" key is there on purpose: a key the record does not have must not make the body
  // fail.
  const std::string body = R"({"bill_uuid":"tab-1","payment_type_id":"0000000000000000000000f1","amount":10000000,)"
                           R"("custom_data":{"k":"v"},"unknown":1})";
  ASSERT_EQ(send(http::verb::post, "/payment_types/process_payment", body).status, 200u);
  // The same body again adds to the line of that payment type instead of making a second one:
  // 10000000 + 10000000 gives the 20000000 expected below.
  auto added = send(http::verb::post, "/payment_types/process_payment", body);
  ASSERT_EQ(added.status, 200u) << added.body;
  EXPECT_NE(added.body.find("\"amount\":20000000"), std::string::npos) << added.body;
  EXPECT_NE(added.body.find("\"payment_type\":{"), std::string::npos) << added.body;

  auto listed = send(http::verb::get, "/payment_types/process_payment/tab-1");
  ASSERT_EQ(listed.status, 200u);
  // Adding answers with the bill's whole list, so a read straight after it must give the same
  // text, byte for byte.
  EXPECT_EQ(listed.body, added.body);

  // The right is checked inside the operation, so the refusal arrives as that route's failure
  // status 500 and not as 403. A body that is not JSON fails earlier, while it is being read, and
  // gives 400.
  auto barred = send(http::verb::post, "/payment_types/process_payment", body, kBarred);
  EXPECT_EQ(barred.status, 500u);
  EXPECT_EQ(barred.body, R"({"error":"user does not have permissions to issue this bill"})");
  EXPECT_EQ(send(http::verb::post, "/payment_types/process_payment", "{not json").status, 400u);

  // "zz" does not parse as an id. The route answers it as it answers a payment that is not there,
  // so this reply equals the one to the repeated delete at the end.
  auto badId = send(http::verb::delete_, "/payment_types/process_payment/tab-1/zz");
  EXPECT_EQ(badId.status, 500u);
  EXPECT_EQ(badId.body, R"({"error":"not found"})");
  auto deleted = send(http::verb::delete_, "/payment_types/process_payment/tab-1/0000000000000000000000f1");
  ASSERT_EQ(deleted.status, 200u) << deleted.body;
  // One delete empties the list because both posts were merged into a single line.
  EXPECT_EQ(deleted.body, "[]");
  auto again = send(http::verb::delete_, "/payment_types/process_payment/tab-1/0000000000000000000000f1");
  EXPECT_EQ(again.status, 500u);
  EXPECT_EQ(again.body, R"({"error":"not found"})");
}

TEST_F(PaymentsOnBillsRoutesTest, IssuedBillPaymentsStatusAndQuickPaymentTypes) {
  DataStructures::IssuedBill issued;
  issued.UUId = "issued-0";
  ASSERT_TRUE(store_->CreateIssuedBill(ctx_, issued));
  // The bill was stored with nothing but its uuid, so an empty list of payments agrees with its
  // total. The payment of 5 further down does not, and is refused by the operation with 500.
  EXPECT_EQ(send(http::verb::patch, "/payment_types/update_bill_payments/issued-0", "[]").status, 200u);
  // An object where a list is expected fails while the body is read, hence 400.
  EXPECT_EQ(send(http::verb::patch, "/payment_types/update_bill_payments/issued-0", "{}").status, 400u);
  auto wrongSum = send(http::verb::patch, "/payment_types/update_bill_payments/issued-0",
                       R"([{"bill_uuid":"issued-0","payment_type_id":"0000000000000000000000f1","amount":5}])");
  EXPECT_EQ(wrongSum.status, 500u);
  EXPECT_EQ(wrongSum.body, R"({"error":"payments sum not matching bill total"})");

  // No payment has been started in this test, so the progress answer is the idle one, with status
  // -1.
  auto status = send(http::verb::get, "/payment_integrations/status");
  ASSERT_EQ(status.status, 200u);
  EXPECT_EQ(status.body, R"({"status":-1,"type":"000000000000000000000000"})");
  // No quick payment types were stored either; the route still answers 200, with the feature
  // disabled.
  auto quick = send(http::verb::get, "/configs/quick_payment_types");
  ASSERT_EQ(quick.status, 200u) << quick.body;
  EXPECT_NE(quick.body.find("\"enabled\":false"), std::string::npos) << quick.body;
}

// Anyone on the venue's network reads these answers: the card scheme's password, the wallet's device key
// and the terminal's password stay in the store, for the scheme, the wallet and the terminal.
TEST_F(PaymentsOnBillsRoutesTest, PaymentTypesAndTheRegisterAreAnsweredWithoutTheirSecrets) {
  const platform::ObjectId kScheme = *platform::ObjectId::FromHex("0000000000000000000000f2");
  const platform::ObjectId kWallet = *platform::ObjectId::FromHex("0000000000000000000000f3");
  DataStructures::PaymentType cash;
  cash.Id = kCash;
  cash.Name = "Gotovina";
  DataStructures::PaymentType scheme;
  scheme.Id = kScheme;
  scheme.Name = "MojeKarte";
  scheme.IntegrationType = "moje_karte";
  // The scheme's password is kept in two places, the typed MyCardsConfig and the raw
  // IntegrationConfig below. An answer that blanked just one of them would still give it away, so
  // both are filled.
  scheme.MyCardsConfig = DataStructures::MyCardsConfig{"https://scheme.example", "venue", "s3cret-pass", 7, 9};
  scheme.IntegrationConfig = platform::RawJSON(
      R"({"url":"https://scheme.example","username":"venue","password":"s3cret-pass","merchant_id":7,"device_id":9})");
  DataStructures::PaymentType wallet;
  wallet.Id = kWallet;
  wallet.Name = "Kastrel";
  wallet.IntegrationType = "kastrel_cashless";
  wallet.IntegrationConfig = platform::RawJSON(R"({"device_key":"s3cret-key","value_type_code":"CASH"})");
  const std::string set = CurrentSet();
  ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, {cash, scheme, wallet}, set));
  // The quick payment configuration holds its own copies of the two types, so its secrets have to
  // be blanked separately from those of the payment types.
  ASSERT_TRUE(store_->CreateQuickPaymentTypes(ctx_, DataStructures::QuickPaymentTypesConfig{true, {scheme, wallet}}, set));
  // One split payment of 1000000 for each integrated type, written directly to the store. The POST
  // row in the table below adds 500000 to the scheme's, which gives its expected 1500000.
  for (const auto& type : {kScheme, kWallet}) {
    DataStructures::ProcessPayments payment;
    payment.BillUuid = "tab-1";
    payment.PaymentTypeId = type;
    payment.Amount = 1000000;
    ASSERT_TRUE(store_->CreateProcessPayment(ctx_, payment));
  }
  auto cashRegister = store_->GetCashRegister(ctx_, set);
  ASSERT_TRUE(cashRegister);
  // The register is read, changed and stored again, so the rest of its record stays as SetUp()
  // left it.
  cashRegister->CashRegisterSettings.PosIntegrationConfiguration = {
      true, "Hobex", platform::RawJSON(R"({"ip_address":"10.0.0.7","tid":"T1","password":"s3cret-term"})")};
  StoreCashRegister(*cashRegister);

  // The secret's key stays in the answer and its neighbours keep their values, so a client still
  // gets the full shape of the configuration.
  const std::string schemeBlank = R"("username":"venue","password":"",)";
  const std::string walletBlank = R"({"device_key":"","value_type_code":"CASH"})";
  // The rows run in order and share the bill "tab-1": it is listed first, then the scheme's
  // payment is raised, and last the wallet's is deleted. That is why the delete row expects the
  // scheme's configuration alone.
  const struct {
    http::verb method;
    std::string path;
    std::string body;
    std::vector<std::string> shown;  // what the answer still holds
  } answers[] = {
      {http::verb::get, "/payment_types/", "", {schemeBlank, walletBlank, "\"merchant_id\":7"}},
      {http::verb::get, "/configs/quick_payment_types", "", {schemeBlank, walletBlank}},
      {http::verb::get, "/payment_types/process_payment/tab-1", "", {schemeBlank, walletBlank}},
      {http::verb::post, "/payment_types/process_payment",
       R"({"bill_uuid":"tab-1","payment_type_id":"0000000000000000000000f2","amount":500000})",
       {schemeBlank, walletBlank, "\"amount\":1500000"}},
      {http::verb::delete_, "/payment_types/process_payment/tab-1/0000000000000000000000f3", "", {schemeBlank}},
      {http::verb::get, "/cash_registers/", "", {R"({"ip_address":"10.0.0.7","tid":"T1","password":""})"}},
  };
  for (const auto& a : answers) {
    auto reply = send(a.method, a.path, a.body);
    ASSERT_EQ(reply.status, 200u) << a.path << " " << reply.body;
    // Every reply is searched for all three secrets, including those its route has no obvious
    // reason to hold.
    for (const char* secret : {"s3cret-pass", "s3cret-key", "s3cret-term"}) {
      EXPECT_EQ(reply.body.find(secret), std::string::npos) << a.path << " answers " << secret << ": " << reply.body;
    }
    for (const auto& part : a.shown) EXPECT_NE(reply.body.find(part), std::string::npos) << a.path << " " << reply.body;
  }

  // Read straight from the store after the requests: the blanking must have touched the answers
  // and not the records, or the integrations would lose their credentials.
  auto storedScheme = store_->GetPaymentTypeById(ctx_, set, kScheme);
  ASSERT_TRUE(storedScheme);
  EXPECT_EQ(storedScheme->MyCardsConfig->Password, "s3cret-pass");
  EXPECT_EQ(storedScheme->IntegrationConfig, scheme.IntegrationConfig);
  auto storedWallet = store_->GetPaymentTypeById(ctx_, set, kWallet);
  ASSERT_TRUE(storedWallet);
  EXPECT_EQ(storedWallet->GetCashlessConfig()->DeviceKey, "s3cret-key");
  auto quick = store_->GetQuickPaymentTypes(ctx_, set);
  ASSERT_TRUE(quick);
  // Index 0 is the scheme, the first type in the list stored above.
  EXPECT_EQ(quick->PaymentTypes[0].MyCardsConfig->Password, "s3cret-pass");
  auto storedRegister = store_->GetCashRegister(ctx_, set);
  ASSERT_TRUE(storedRegister);
  EXPECT_EQ(storedRegister->CashRegisterSettings.PosIntegrationConfiguration.GetPassword(), "s3cret-term");
}

// Any client on the venue's network may ask for the payments of made-up bills, or for the bills of a
// table none of which is paid: the answers come from reads that commit nothing and grow nothing.
TEST_F(PaymentsOnBillsRoutesTest, ReadsOfBillsWithoutPaymentsLeaveTheStoreFileAsItWas) {
  const auto table = *platform::ObjectId::FromHex("0000000000000000000000d1");
  DataStructures::OpenTable open;
  open.TableId = table;
  ASSERT_TRUE(store_->CreateTable(ctx_, open));
  for (const char* uuid : {"tab-a", "tab-b", "tab-c"}) {
    DataStructures::OrderBill bill;
    bill.UUId = uuid;
    bill.TableId = table;
    ASSERT_TRUE(store_->CreateBill(ctx_, bill));
  }
  struct Case {
    const char* name;
    // A function and not a string, because it is called anew for each read: the first case asks
    // for 2000 different bills, so anything a read created per bill would add up.
    std::function<std::string()> path;
    int reads;
    std::string_view answer;  // a part of every answer
  };
  const Case cases[] = {
      {"split payments of made-up bills",
       [] { return "/payment_types/process_payment/" + *platform::NewUUID(); }, 2000, "[]"},
      {"the bills of a table, none paid", [&] { return "/tables/" + table.Hex() + "/bills"; }, 200,
       R"("uuid":"tab-c")"},
  };
  // The store's own file, looked at from outside while the service has it open.
  const std::string file = dir_.File("bolt.db");
  for (const auto& c : cases) {
    // The mark holds the file's last transaction id and its size. An unchanged id shows that no
    // write was committed, even one that changed nothing; an unchanged size shows that the file
    // did not grow.
    auto before = platform::kv::ReadFileMark(file);
    ASSERT_TRUE(before) << before.error().Message();
    int answered = 0;
    for (int i = 0; i < c.reads; ++i) {
      auto reply = send(http::verb::get, c.path());
      // Good answers are counted and compared once after the loop, which gives one failure message
      // instead of up to 2000. The count also proves that the reads took place, since failed
      // requests would leave the file unchanged too.
      answered += reply.status == 200 && reply.body.find(c.answer) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(answered, c.reads) << c.name;
    auto after = platform::kv::ReadFileMark(file);
    ASSERT_TRUE(after) << after.error().Message();
    EXPECT_EQ(after->TxnId, before->TxnId) << c.name;
    EXPECT_EQ(after->Size, before->Size) << c.name;
  }
}

}  // namespace
}  // namespace HTTP_API::routes_payment_types_test
