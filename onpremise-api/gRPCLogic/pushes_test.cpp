// Pushes as the cloud sees them.
#include <gtest/gtest.h>

#include <memory>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"

namespace gRPCLogic {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;

// Connects the link in SetUp, so each test can push at once and then read back what the fake cloud
// recorded.
class PushesTest : public CloudLinkTest {
 protected:
  void SetUp() override {
    CloudLinkTest::SetUp();
    Connect();
  }

  // The exchange messages the cloud received, in order.
  std::vector<pb::ExchangeMessage> exchanged() {
    std::vector<pb::ExchangeMessage> out;
    // Decodes each recorded call again from what was sent, so the tests compare the message as the
    // cloud would read it.
    for (const auto& call : cloud_->CallsTo("SendDataForExchange")) out.push_back(call.Request<pb::ExchangeMessage>());
    return out;
  }
};

TEST_F(PushesTest, TheKindNamesTheCommandType) {
  // The last three rows are kinds without a table entry: an unknown one, an empty one and one that
  // differs from "updateTable" only in its first letter. All three fall back to UpdateTab.
  struct Case {
    std::string kind;
    pb::CommandType want;
  } cases[] = {
      {"updateTab", pb::UpdateTab},
      {"deleteTab", pb::DeleteTab},
      {"updateTable", pb::UpdateTable},
      {"deleteTable", pb::DeleteTable},
      {"issuedBill", pb::IssueBill},
      {"process_payment", pb::ProcessPayment},
      {"update_buyer", pb::UpdateBuyer},
      {"update_deposit_specification", pb::UpdateDepositSpecification},
      {"update_issued_bill_invoice_note", pb::UpdateIssuedBillInvoiceNote},
      {"refreshAll", pb::UpdateTab},
      {"", pb::UpdateTab},
      {"UpdateTable", pb::UpdateTab},
  };
  // The payload repeats the kind, so a message that was lost, swapped or sent with another case's
  // data shows up in the comparison below.
  for (const auto& c : cases) ASSERT_TRUE(link_->SendDataForExchange(ctx_, "payload of " + c.kind, c.kind)) << c.kind;
  auto got = exchanged();
  // Has to stop the test on a mismatch: the loop uses one index for both lists.
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].commandtype(), cases[i].want) << cases[i].kind;
    EXPECT_EQ(got[i].data(), "payload of " + cases[i].kind);
  }
}

TEST_F(PushesTest, AFailedPushIsReportedAndReturnedARefusingConfirmationIsNot) {
  // First half: the call succeeds, but the confirmation carries an error. The push still counts as
  // done and nothing is reported.
  pb::Confirmation refused;
  refused.set_error(1);
  refused.set_message("no");
  cloud_->SetReply("SendDataForExchange", refused);
  EXPECT_TRUE(link_->SendDataForExchange(ctx_, "x", "updateTab"));
  EXPECT_EQ(reports_.Count(), 0u);

  // Second half: the call itself fails, so there is no confirmation to read.
  cloud_->SetStatus("SendDataForExchange", grpc::Status(grpc::StatusCode::UNAVAILABLE, "cloud away"));
  auto pushed = link_->SendDataForExchange(ctx_, "x", "updateTab");
  ASSERT_FALSE(pushed);
  // The gRPC status code can still be read from the returned error, so a caller can tell an
  // unreachable cloud from other failures.
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(pushed.error()), grpc::StatusCode::UNAVAILABLE);
  // Exactly one report: the link captures the failure once, and no layer below it reports it
  // again.
  EXPECT_EQ(reports_.CountContaining("cloud away"), 1u);
}

TEST_F(PushesTest, WithoutEnableSyncOnlyIssuedBillsAreSent) {
  // With the setting off, the push queue holds back the table but lets the issued bill through.
  // Both pushes return success, so a caller can't tell from the result that nothing was sent.
  StoreCashRegister(/*enableSync=*/false);
  DataStructures::OpenTable table;
  table.TableId = Id("0000000000000000000000b1");
  EXPECT_TRUE(LogicTabPushes().SyncOpenTabBill(table, "updateTable"));
  EXPECT_TRUE(exchanged().empty());
  DataStructures::IssuedBill issued;
  issued.UUId = "ib1";
  EXPECT_TRUE(LogicTabPushes().SyncOpenTabBill(issued, "issuedBill"));
  auto got = exchanged();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].commandtype(), pb::IssueBill);
  // The queue sends a record as its JSON encoding; the test encodes the same struct for the
  // comparison.
  EXPECT_EQ(got[0].data(), platform::json::Encode(issued).value());
}

TEST_F(PushesTest, EachKindCarriesItsPayload) {
  StoreCashRegister(/*enableSync=*/true);
  DataStructures::OrderBill bill;
  bill.UUId = "b1";
  // The angle brackets are there for the JSON check below, where they have to appear as escapes.
  bill.InvoiceNote = "<note>";
  DataStructures::OpenTable table;
  table.TableId = Id("0000000000000000000000b1");
  pb::ProcessPaymentType payment;
  payment.set_type(1);
  payment.set_uuid("b1");

  // The business logic writes a bill to the store before it pushes it as "updateTab".
  ASSERT_TRUE(db_->UpdateBill(ctx_, bill));
  ASSERT_TRUE(LogicTabPushes().SyncOpenTabBill(bill, "updateTab"));
  ASSERT_TRUE(LogicTabPushes().SyncOpenTabBill(bill, "deleteTab"));
  ASSERT_TRUE(LogicTabPushes().SyncOpenTabBill(table, "updateTable"));
  // A deleted table is pushed by its id alone. It arrives as a JSON string, so the quotes are part
  // of the payload compared below.
  ASSERT_TRUE(LogicTabPushes().SyncOpenTabBill(Logic::TableIdText{"0000000000000000000000b1"}, "deleteTable"));
  ASSERT_TRUE(LogicTabPushes().SyncOpenTabBill(std::make_shared<const pb::ProcessPaymentType>(payment), "process_payment"));
  // A kind with no record of the open tabs goes with the bytes its sender wrote, here none.
  ASSERT_TRUE(link_->SendDataForExchange(ctx_, "", "update_buyer"));

  auto got = exchanged();
  ASSERT_EQ(got.size(), 6u);
  const std::string billJson = platform::json::Encode(bill).value();
  EXPECT_NE(billJson.find(R"(\u003cnote\u003e)"), std::string::npos);
  EXPECT_EQ(got[0].data(), billJson);
  // A deleted tab carries the whole bill, the same bytes as its update, and not just an id.
  EXPECT_EQ(got[1].data(), billJson);
  EXPECT_EQ(got[2].data(), platform::json::Encode(table).value());
  EXPECT_EQ(got[3].data(), "\"0000000000000000000000b1\"");
  // The payment is the one record here that travels as protobuf bytes instead of JSON.
  EXPECT_EQ(got[4].data(), payment.SerializeAsString());
  EXPECT_EQ(got[5].commandtype(), pb::UpdateBuyer);
  EXPECT_EQ(got[5].data(), "");

  // "updateTab" stored the bill first, stamped by the store.
  auto stored = db_->GetBillById(ctx_, "b1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->InvoiceNote, "<note>");
  // The test never sets this time, so a value that is not zero must come from the store.
  EXPECT_FALSE(stored->LastEditTimestamp.IsZero());

  // A value that does not fit its kind is reported and nothing goes out.
  EXPECT_FALSE(LogicTabPushes().SyncOpenTabBill(table, "deleteTab"));
  // Still the six pushes from above: the mismatch between a table and "deleteTab" was caught
  // before any call.
  EXPECT_EQ(exchanged().size(), 6u);
  EXPECT_EQ(reports_.Count(), 1u);
}

TEST_F(PushesTest, ArchivedBillsRemovedLinesAndPrintJobsGoInOneCallEach) {
  DataStructures::DeletedOrderBill first;
  first.OrderBill.UUId = "b1";
  first.Type = "removed_by_employee";
  DataStructures::DeletedOrderBill second;
  second.OrderBill.UUId = "b2";
  ASSERT_TRUE(link_->SyncDeletedBillData(ctx_, {first, second}));
  // An empty list is sent as well: it makes the second recorded call, whose message holds no
  // bills.
  ASSERT_TRUE(link_->SyncDeletedBillData(ctx_, {}));
  auto archived = cloud_->CallsTo("SyncDeletedBillData");
  ASSERT_EQ(archived.size(), 2u);
  auto bills = archived[0].Request<pb::DeletedOrderBills>();
  ASSERT_EQ(bills.bills_size(), 2);
  // The order of the list is kept in the message.
  EXPECT_EQ(bills.bills(0).uuid(), "b1");
  EXPECT_EQ(bills.bills(1).uuid(), "b2");
  EXPECT_EQ(archived[1].Request<pb::DeletedOrderBills>().bills_size(), 0);

  DataStructures::DeletedProduct removed;
  removed.BillUuid = "b1";
  removed.Product.ProductUUId = "l1";
  ASSERT_TRUE(link_->SendDeletedProductsData(ctx_, {removed}));
  auto lines = cloud_->CallsTo("SendDeletedProductsData");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Request<pb::DeletedProducts>().products_size(), 1);

  DataStructures::PrintRequest job;
  job.PrinterId = Id("0000000000000000000000a1");
  job.Type = 7;
  job.Uuid = "job-1";
  job.Data = platform::Bytes("\x01\x02");
  ASSERT_TRUE(link_->SendPrintRequest(ctx_, job));
  auto jobs = cloud_->CallsTo("SendPrintRequest");
  ASSERT_EQ(jobs.size(), 1u);
  auto sent = jobs[0].Request<pb::PrintRequest>();
  EXPECT_EQ(sent.printer_id(), "0000000000000000000000a1");
  EXPECT_EQ(sent.type(), 7);
  EXPECT_EQ(sent.uuid(), "job-1");
  EXPECT_EQ(sent.data(), "\x01\x02");
  // The request names no business unit, and the conversion leaves the field unset instead of
  // adding an empty one.
  EXPECT_FALSE(sent.has_business_unit());

  // Failures: archived bills and print jobs are reported, removed lines are not.
  for (const char* method : {"SyncDeletedBillData", "SendDeletedProductsData", "SendPrintRequest"}) {
    cloud_->SetStatus(method, grpc::Status(grpc::StatusCode::INTERNAL, std::string("refused ") + method));
  }
  // Each refusal text contains its method's name, so the counts below show which of the three
  // failures was reported. All three are returned to the caller, reported or not.
  EXPECT_FALSE(link_->SyncDeletedBillData(ctx_, {first}));
  EXPECT_FALSE(link_->SendDeletedProductsData(ctx_, {removed}));
  EXPECT_FALSE(link_->SendPrintRequest(ctx_, job));
  EXPECT_EQ(reports_.CountContaining("refused SyncDeletedBillData"), 1u);
  EXPECT_EQ(reports_.CountContaining("refused SendDeletedProductsData"), 0u);
  EXPECT_EQ(reports_.CountContaining("refused SendPrintRequest"), 1u);
}

}  // namespace
}  // namespace gRPCLogic
