// The commands of the stream as the cloud sends them: what each stores, which notice it hands to the
// hub and how it is answered.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <atomic>

#include <functional>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "onpremise-api/gRPCLogic/faulty_store_fixture.h"

namespace gRPCLogic::commands_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;

const platform::ObjectId kTable = Id("0000000000000000000000b1");
const platform::ObjectId kPaymentType = Id("0000000000000000000000d1");
const platform::ObjectId kCashRegister = Id("0000000000000000000000c1");

// A line with one time for both its creation and its last edit. Quantities count in hundredths:
// the default 100 is one piece, so a line adds 1'000000 * 100 / 100 = 1'000000 to the bill's
// total.
DataStructures::OrderProducts line(const std::string& uuid, const char* lastEdit, std::int64_t quantity = 100) {
  DataStructures::OrderProducts l;
  l.ProductUUId = uuid;
  l.JoinedProductsUuid = {uuid};
  l.Quantity = quantity;
  l.OriginalPrice = 1'000000;
  l.Timestamp = At(lastEdit);
  l.LastEditTimestamp = At(lastEdit);
  return l;
}

// Leaves TotalPrice unset, so a total the tests find in the store was worked out from the lines.
// Only the last edit varies between bills, since that is what decides whether a push counts as
// newer.
DataStructures::OrderBill bill(const std::string& uuid, const char* lastEdit,
                               platform::List<DataStructures::OrderProducts> lines) {
  DataStructures::OrderBill b;
  b.UUId = uuid;
  b.TableId = kTable;
  b.Timestamp = At("2024-06-15T08:00:00Z");
  b.LastEditTimestamp = At(lastEdit);
  b.Products = std::move(lines);
  return b;
}

// A record that fails to encode marks the test failed and yields an empty payload, so the caller
// runs on instead of throwing.
template <class T>
std::string json(const T& record) {
  auto encoded = platform::json::Encode(record);
  EXPECT_TRUE(encoded);
  return encoded.value_or("");
}

// `json` with its top-level `key` removed (no value) or set to null.
std::string withoutKey(const std::string& text, const char* key, bool asNull = false) {
  auto value = boost::json::parse(text);
  if (asNull) {
    // Indexing adds the key when it is missing, so the result holds an explicit null either way.
    value.as_object()[key] = nullptr;
  } else {
    value.as_object().erase(key);
  }
  return boost::json::serialize(value);
}

// Keeps the order of the lines, so comparisons also check where a new line was put.
std::vector<std::string> uuidsOf(const platform::List<DataStructures::OrderProducts>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.ProductUUId);
  return out;
}

// Runs each test over a link that is adopted, dialled and has its first stream open. Connect has
// cleared the reports by then, so a count of reports in a test covers its own commands only.
class CommandsTest : public CloudLinkTest {
 protected:
  void SetUp() override {
    CloudLinkTest::SetUp();
    Connect();
    exchange_ = OpenStream();
    // A fatal failure in SetUp keeps the test body from running, which is why the bodies use
    // *exchange_ unchecked.
    ASSERT_NE(exchange_, nullptr);
  }

  // Sends the command and expects an answer to it with `wantError` as error (empty: none) and no data.
  void expectAnswer(int type, const std::string& data, const std::string& wantError = "") {
    // The id is built from the type, so an answer that belongs to a command of another type is
    // noticed.
    auto answer = Command(*exchange_, type, data, "id-" + std::to_string(type));
    ASSERT_TRUE(answer.has_value()) << "no answer to " << type;
    EXPECT_EQ(answer->commandid(), "id-" + std::to_string(type));
    EXPECT_EQ(answer->error(), wantError) << type;
    EXPECT_EQ(answer->responsedata(), "") << type;
  }

  // A failed read marks the test failed and returns an empty bill, so the comparisons after it
  // still run.
  DataStructures::OrderBill stored(const std::string& uuid) {
    auto found = db_->GetBillById(ctx_, uuid);
    EXPECT_TRUE(found) << uuid;
    return found.value_or(DataStructures::OrderBill{});
  }

  // Writes the deletion record straight into the store, as if the line had been removed on this
  // installation at `when`; no command or notice is involved.
  void removeLine(const std::string& billUuid, const DataStructures::OrderProducts& removed, const char* when) {
    DataStructures::DeletedProduct record;
    record.BillUuid = billUuid;
    record.Product = removed;
    record.DeletedTime = At(when);
    ASSERT_TRUE(db_->CreateDeletedProducts(ctx_, record));
  }

  std::shared_ptr<fake_cloud::FakeExchange> exchange_;
};

TEST_F(CommandsTest, ABillNotStoredIsWrittenWithoutTheLinesRemovedHereAfterTheirEdit) {
  auto incoming = bill("b1", "2024-06-15T10:00:00Z",
                       {line("l1", "2024-06-15T09:00:00Z"), line("l2", "2024-06-15T09:30:00Z")});
  incoming.InvoiceNote = "note";
  incoming.OrderNumber = "#01";
  removeLine("b1", incoming.Products[0], "2024-06-15T08:00:00Z");  // removed before its last edit: kept
  removeLine("b1", incoming.Products[1], "2024-06-15T09:45:00Z");  // removed after it: dropped

  expectAnswer(pb::UpdateTab, json(incoming));
  auto written = stored("b1");
  EXPECT_EQ(uuidsOf(written.Products), std::vector<std::string>{"l1"});
  // The payload carried two lines but no total of its own; the stored total covers l1 alone.
  EXPECT_EQ(written.TotalPrice, 1'000000);
  EXPECT_EQ(written.InvoiceNote, "note");
  EXPECT_EQ(written.OrderNumber, "#01");
  EXPECT_EQ(Notices(), std::vector<std::string>{"updateTab b1"});
}

// Newer pushes replace the bill's content, but a note or order number missing from the JSON is no
// order to clear it. The two fields are therefore judged by their keys in the payload, not by the
// decoded values, which look the same for a missing and an empty text.
TEST_F(CommandsTest, ANewerBillKeepsTheStoredNoteAndOrderNumberOnlyWhenItsPushLacksThem) {
  auto original = bill("b2", "2024-06-15T10:00:00Z", {line("s1", "2024-06-15T10:00:00Z")});
  original.InvoiceNote = "kept";
  original.OrderNumber = "#05";
  ASSERT_TRUE(db_->CreateBill(ctx_, original));

  auto incoming = bill("b2", "2024-06-15T11:00:00Z",
                       {line("s1", "2024-06-15T11:00:00Z", 200), line("n1", "2024-06-15T11:00:00Z")});
  incoming.InvoiceNote = "from elsewhere";
  incoming.OrderNumber = "#09";
  // No "invoice_note" key, and "order_number" null: both count as absent.
  expectAnswer(pb::UpdateTab, withoutKey(withoutKey(json(incoming), "invoice_note"), "order_number", true));
  auto written = stored("b2");
  // s1 is matched by its uuid and replaced, not added a second time.
  EXPECT_EQ(uuidsOf(written.Products), (std::vector<std::string>{"s1", "n1"}));
  EXPECT_EQ(written.Products[0].Quantity, 200);
  // s1 gives 1'000000 * 200 / 100 = 2'000000 and n1 adds 1'000000.
  EXPECT_EQ(written.TotalPrice, 3'000000);
  EXPECT_EQ(written.InvoiceNote, "kept");
  EXPECT_EQ(written.OrderNumber, "#05");

  // The stored copy carries the time of its write; a push newer than that, with both keys, sets both,
  // the empty note included.
  incoming.LastEditTimestamp = At("2100-01-01T00:00:00Z");
  incoming.InvoiceNote = "";
  expectAnswer(pb::UpdateTab, json(incoming));
  written = stored("b2");
  EXPECT_EQ(written.InvoiceNote, "");
  EXPECT_EQ(written.OrderNumber, "#09");
  EXPECT_EQ(Notices(), (std::vector<std::string>{"updateTab b2", "updateTab b2"}));
}

// A push that is not newer is merged, not ignored: the stored fields win, lines with unknown uuids
// are added, and the invoice note is taken only while the stored one is empty.
TEST_F(CommandsTest, ABillNoNewerThanTheStoredOneOnlyBringsLinesPackagingAndAMissingNote) {
  auto original = bill("b3", "2024-06-15T10:00:00Z", {line("s1", "2024-06-15T10:00:00Z")});
  original.Notes = "stored notes";
  ASSERT_TRUE(db_->CreateBill(ctx_, original));

  auto incoming = bill("b3", "2024-06-15T10:00:00Z",
                       {line("s1", "2024-06-15T10:00:00Z"), line("n2", "2024-06-15T10:00:00Z")});
  incoming.Notes = "incoming notes";
  incoming.InvoiceNote = "from cloud";
  incoming.ReturnablePackagingItems = {line("p1", "2024-06-15T10:00:00Z")};
  expectAnswer(pb::UpdateTab, json(incoming));
  auto written = stored("b3");
  EXPECT_EQ(written.Notes, "stored notes");
  EXPECT_EQ(written.InvoiceNote, "from cloud");
  // s1 is in both copies and stays single; n2 is new and goes to the end.
  EXPECT_EQ(uuidsOf(written.Products), (std::vector<std::string>{"s1", "n2"}));
  EXPECT_EQ(uuidsOf(written.ReturnablePackagingItems), std::vector<std::string>{"p1"});

  // An older push leaves a note the bill has.
  incoming.InvoiceNote = "older";
  expectAnswer(pb::UpdateTab, json(incoming));
  EXPECT_EQ(stored("b3").InvoiceNote, "from cloud");
  // Both pushes give a notice, although the second one did not change the note.
  EXPECT_EQ(Notices(), (std::vector<std::string>{"updateTab b3", "updateTab b3"}));

  // A payload that does not decode is reported and answered with the decoder's error; nothing changes.
  auto answer = Command(*exchange_, pb::UpdateTab, "{not json");
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->error(), "");
  EXPECT_EQ(reports_.Count(), 1u);
  EXPECT_EQ(Notices().size(), 2u);
}

// For tables the comparison is strict: an equal edit time changes nothing, and one second more
// replaces the stored table. Unlike a bill, a table that is not newer brings nothing at all, not
// even a notice.
TEST_F(CommandsTest, TablesAreStoredOnlyWhenNewerAndRemovedByTheirId) {
  DataStructures::OpenTable table;
  table.TableId = kTable;
  table.TableName = "T1";
  table.LastEditTimestamp = At("2024-06-15T10:00:00Z");
  expectAnswer(pb::UpdateTable, json(table));
  table.TableName = "T1 again";
  expectAnswer(pb::UpdateTable, json(table));  // as new as the stored one: nothing
  EXPECT_EQ(db_->GetOpenTableById(ctx_, kTable)->TableName, "T1");
  table.LastEditTimestamp = At("2024-06-15T10:00:01Z");
  expectAnswer(pb::UpdateTable, json(table));
  EXPECT_EQ(db_->GetOpenTableById(ctx_, kTable)->TableName, "T1 again");

  // The plain id, or the JSON string a push of this system sends.
  expectAnswer(pb::DeleteTable, kTable.Hex());
  EXPECT_FALSE(db_->IsTableOpen(ctx_, kTable));
  // Put back directly through the store, so the second form of the id has a table to remove; this
  // write gives no notice.
  ASSERT_TRUE(db_->CreateTable(ctx_, table));
  expectAnswer(pb::DeleteTable, "\"" + kTable.Hex() + "\"");
  EXPECT_FALSE(db_->IsTableOpen(ctx_, kTable));

  // The text is no hexadecimal object id, so the command fails before there is a table to look
  // for.
  auto answer = Command(*exchange_, pb::DeleteTable, "table-7");
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->error(), "");
  EXPECT_EQ(reports_.Count(), 1u);

  // Three updates were sent but two notices arrive, because the one of equal age was dropped. The
  // refused removal adds none either.
  EXPECT_EQ(Notices(), (std::vector<std::string>{"updateTable " + kTable.Hex(), "updateTable " + kTable.Hex(),
                                                 "deleteTable " + kTable.Hex(), "deleteTable " + kTable.Hex()}));
}

// The payload may be the bare uuid or a whole bill as JSON, from which the uuid is taken; both
// lead to the same removal and the same notice.
TEST_F(CommandsTest, BillsAreRemovedByTheirUuidOrTheBillAPushSends) {
  ASSERT_TRUE(db_->CreateBill(ctx_, bill("b4", "2024-06-15T10:00:00Z", {})));
  ASSERT_TRUE(db_->CreateBill(ctx_, bill("b5", "2024-06-15T10:00:00Z", {})));
  expectAnswer(pb::DeleteTab, "b4");
  expectAnswer(pb::DeleteTab, json(bill("b5", "2024-06-15T10:00:00Z", {})));
  EXPECT_TRUE(db_->GetBillById(ctx_, "b4").error().Is(InternalErrors::ErrNotFound));
  EXPECT_TRUE(db_->GetBillById(ctx_, "b5").error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(Notices(), (std::vector<std::string>{"deleteTab b4", "deleteTab b5"}));

  // A removal the store fails answers the store's error.
  ASSERT_TRUE(db_->CloseBolt(ctx_));
  auto answer = Command(*exchange_, pb::DeleteTab, "b6");
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->error(), "");
  // Still the two from before: a notice goes out only for a removal that took place.
  EXPECT_EQ(Notices().size(), 2u);
}

// Issued bills are never overwritten by this command. The second push has the same uuid with
// 9'000000 instead of 5'000000; it is answered without error, yet the first amount stays.
TEST_F(CommandsTest, AnIssuedBillIsStoredAsSentOnlyWhenAbsent) {
  DataStructures::IssuedBill issued;
  issued.UUId = "ib1";
  issued.TotalPrice = 5'000000;
  issued.Timestamp = At("2024-06-15T10:00:00Z");
  expectAnswer(pb::IssueBill, json(issued));
  auto found = db_->GetIssuedBillById(ctx_, "ib1");
  ASSERT_TRUE(found);
  // The test leaves this field at its default; the copy written by the command must have it set.
  EXPECT_TRUE(found->SendToCloud);
  issued.TotalPrice = 9'000000;
  expectAnswer(pb::IssueBill, json(issued));
  EXPECT_EQ(db_->GetIssuedBillById(ctx_, "ib1")->TotalPrice, 5'000000);
  EXPECT_TRUE(Notices().empty());
}

// One payment, known by its payment uuid, goes through the type values in turn: 1 creates it, 2
// changes its amount, 3 stores nothing and 0 deletes it. The order matters, since each step checks
// what the one before left.
TEST_F(CommandsTest, SplitPaymentsAreCreatedChangedAndDeleted) {
  // The payload is a serialized protobuf message, not JSON as for bills and tables. Everything but
  // type and amount is fixed, so all the changes aim at the same payment of bill b7.
  auto change = [](int type, std::int64_t amount) {
    pb::ProcessPaymentType p;
    p.set_type(type);
    p.set_uuid("b7");
    p.set_process_payment_id(kPaymentType.Hex());
    p.set_amount(amount);
    p.set_cash_register_id(kCashRegister.Hex());
    p.set_custom_data(R"({"tip_amount":"100"})");
    p.set_payment_uuid("pay-1");
    p.set_timestamp(1718445600000);
    return p.SerializeAsString();
  };
  auto payments = [&] {
    auto found = db_->GetProcessPaymentsByUuid(ctx_, "b7");
    // A failed lookup reads as an empty list, so the check after the deletion holds whether the
    // store then answers with no payments or with an error.
    return found.value_or(platform::List<DataStructures::ProcessPayments>{});
  };

  expectAnswer(pb::ProcessPayment, change(1, 5'000000));
  auto created = payments();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].PaymentTypeId, kPaymentType);
  EXPECT_EQ(created[0].CashRegisterId, kCashRegister);
  EXPECT_EQ(created[0].Amount, 5'000000);
  // The custom data travels as JSON text inside the message and is stored as a map.
  EXPECT_EQ(created[0].CustomData, (platform::Map<std::string>{{"tip_amount", "100"}}));
  EXPECT_EQ(created[0].PaymentUuid, "pay-1");
  // The message counts time in milliseconds; 1718445600000 is 2024-06-15 10:00:00 UTC.
  EXPECT_EQ(created[0].Timestamp.UnixMilli(), 1718445600000);
  EXPECT_FALSE(created[0].Hidden);
  EXPECT_FALSE(created[0].AlreadyProcessed);

  expectAnswer(pb::ProcessPayment, change(2, 7'000000));
  EXPECT_EQ(payments()[0].Amount, 7'000000);
  expectAnswer(pb::ProcessPayment, change(3, 1));  // nothing stored, still a notice
  EXPECT_EQ(payments()[0].Amount, 7'000000);
  expectAnswer(pb::ProcessPayment, change(0, 0));
  EXPECT_TRUE(payments().empty());

  pb::ProcessPaymentType bad;
  bad.set_type(1);
  // A create with a payment type id that cannot be parsed must be refused, not stored with an
  // empty id.
  bad.set_process_payment_id("not an id");
  auto answer = Command(*exchange_, pb::ProcessPayment, bad.SerializeAsString());
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->error(), "");
  // One notice each for the types 1, 2, 3 and 0, and none for the refused message. Type and id of
  // the notice are the same word, so it does not tell which bill changed.
  EXPECT_EQ(Notices(), std::vector<std::string>(4, "process_payment process_payment"));
}

TEST_F(CommandsTest, RefreshAllRunsTheSyncHookWithoutSendingToAll) {
  expectAnswer(pb::RefreshAll, "");  // no hook wired yet: nothing happens
  // Atomic because the hook may run on a thread of the link while the test thread reads them. The
  // flag starts as true, so finding it false proves that the hook received false.
  std::atomic<int> calls{0};
  std::atomic<bool> sendToAll{true};
  Seams::CloudHooks hooks;
  hooks.syncWithCloud = [&](const platform::Context&, bool flag) -> platform::Result<void> {
    ++calls;
    sendToAll = flag;
    // The hook fails on purpose: the answer expected below still carries no error, so a failed
    // sync is not told to the cloud through this command.
    return platform::Fail("sync failed");
  };
  link_->SetHooks(std::move(hooks));
  expectAnswer(pb::RefreshAll, "");
  EXPECT_EQ(calls.load(), 1);
  EXPECT_FALSE(sendToAll.load());
  EXPECT_TRUE(Notices().empty());
}

TEST_F(CommandsTest, EveryOtherTypeIsAnsweredEmpty) {
  // The payload is neither JSON nor a protobuf message, so an empty error also shows that it is
  // not decoded. The last two types go out as plain numbers, which is why Command takes an int.
  for (int type : {int{pb::CopyBill}, int{pb::OfflineSync}, int{pb::UpdateIssuedBillBuyer},
                   int{pb::AddReturnablePackaging}, int{pb::WoltOrderDeleted}, 23, 40}) {
    expectAnswer(type, "ignored");
  }
  EXPECT_TRUE(Notices().empty());
}

// Command 8 runs the full download and answers the labels of what failed; a cloud that serves nothing
// fails the register's own steps and the floor plan.
TEST_F(CommandsTest, UpdateDataOnCashRegisterAnswersTheFailedDataSets) {
  // Uses Command directly because expectAnswer demands empty data, and here the data is the
  // result.
  auto answer = Command(*exchange_, pb::UpdateDataOnCashRegister, "");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->error(), "");
  // The failed parts are listed as a JSON array in the data while the error stays empty: the
  // command counts as done even when parts of the download failed, and its notice goes out too.
  EXPECT_EQ(answer->responsedata(), R"(["CashRegister","BusinessUnit","PrinterConfig","WorkPremises"])");
  EXPECT_EQ(Notices(), (std::vector<std::string>{"refresh_data_on_cash_register refresh_data_on_cash_register"}));
}

TEST_F(CommandsTest, CommandsAreAnsweredInTheirOrderAndWithoutAHubWithoutNotices) {
  // Replaces the callback set up by the fixture; the commands must work the same with nobody to
  // notify.
  link_->AddWebSocketHub(nullptr);
  ASSERT_TRUE(db_->CreateBill(ctx_, bill("b8", "2024-06-15T10:00:00Z", {})));
  pb::CommandRequest first;
  first.set_commandtype(pb::DeleteTab);
  first.set_commandid("first");
  first.set_commanddata("b8");
  pb::CommandRequest second;
  // Sent without an id, so the empty id in its answer tells it apart from the first.
  second.set_commandtype(pb::CopyBill);
  ASSERT_TRUE(exchange_->SendCommand(first));
  // Both commands are out before an answer is read, so the order of the answers is the link's
  // doing and not the test's.
  ASSERT_TRUE(exchange_->SendCommand(second));
  auto a = exchange_->ReadAnswer(10s);
  auto b = exchange_->ReadAnswer(10s);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->commandid(), "first");
  EXPECT_EQ(b->commandid(), "");
  EXPECT_TRUE(db_->GetBillById(ctx_, "b8").error().Is(InternalErrors::ErrNotFound));
  EXPECT_TRUE(Notices().empty());
}

// The text a JSON payload's decoder gives for `payload`.
template <class T>
std::string decodeError(const std::string& payload) {
  // Asks the decoder itself for the text, so the cases below need not spell out its wording. A
  // payload that does decode marks the test failed, since it could not serve as a bad one.
  auto decoded = platform::json::Decode<T>(payload);
  EXPECT_FALSE(decoded) << payload;
  return decoded ? std::string() : decoded.error().Message();
}

// The same start as CommandsTest, but over a store that can be told to fail a chosen read or
// delete, which reaches failures that a bad payload cannot cause.
class FailedCommandsTest : public FaultyStoreLinkTest {
 protected:
  void SetUp() override {
    FaultyStoreLinkTest::SetUp();
    Connect();
    exchange_ = OpenStream();
    ASSERT_NE(exchange_, nullptr);
  }

  std::shared_ptr<fake_cloud::FakeExchange> exchange_;
};

// Whatever step a command fails at (its payload, a conversion, the store, a lock), the cloud is told
// why: the answer carries the failure's text, no data, and the hub hears nothing.
TEST_F(FailedCommandsTest, AFailedCommandAnswersItsErrorText) {
  // Protobuf reads the first two bytes as one tag: 0x7f + 0x20 * 128 = 4223, whose low three bits
  // give wire type 7. There is no such type, so parsing fails for every message type.
  const std::string notAMessage = "\xff not a message";
  const std::string invalidId = platform::ErrInvalidObjectIdHex.Message();
  const std::string damaged = FaultyStore::kFault.Message();

  DataStructures::OpenTable table;
  table.TableId = kTable;
  table.LastEditTimestamp = At("2024-06-15T10:00:00Z");
  pb::ProcessPaymentType payment;
  payment.set_type(1);
  payment.set_process_payment_id("not an id");
  pb::TimeEvent event;
  event.set_uuid("te-1");
  event.set_employee_id("nobody");
  pb::Buyer buyer;
  buyer.set_id(Id("0000000000000000000000d7").Hex());
  buyer.set_predefined_discount_id("");  // a buyer without a discount carries the zero id
  pb::UpdateIssuedBillInvoiceNoteData note;
  // No issued bill is stored under this uuid, so the payload decodes and the command fails at the
  // lookup.
  note.set_issued_bill_uuid("missing");

  // One failing command: `fault` runs right before it is sent and `undo` right after its answer.
  // Both do nothing by default, for the cases whose payload alone makes them fail.
  struct Case {
    int type;
    std::string payload;
    std::string wantError;
    std::function<void()> fault = [] {};
    std::function<void()> undo = [] {};
  };
  // Some cases rest on details. The refresh case holds the refresh lock itself, so the command
  // finds one in progress, and its undo must release it. The identifier is sent in lower case
  // while the fault waits on PP1-BL1-7, so it is hit only if the link looks up the upper-case
  // form. The removal of te-1 finds nothing only because the logging case before it, with the same
  // uuid, stored nothing.
  const Case cases[] = {
      {pb::UpdateTab, "{not json", decodeError<DataStructures::OrderBill>("{not json")},
      {pb::DeleteTab, "b1", damaged, [&] { store_->FailBillDelete("b1"); }},
      {pb::UpdateTable, json(table), damaged, [&] { store_->FailTableRead(kTable); }},
      {pb::DeleteTable, "table-7", invalidId},
      {pb::IssueBill, "[1]", decodeError<DataStructures::IssuedBill>("[1]")},
      {pb::UpdateDataOnCashRegister, "", InternalErrors::ErrAlreadyInProgress.Message(),
       [&] { ASSERT_TRUE(status_->LockRefreshDatabase()); }, [&] { status_->UnlockRefreshDatabase(); }},
      {pb::Print, notAMessage, "Print: the payload is no PrintRequest message"},
      {pb::ProcessPayment, payment.SerializeAsString(), invalidId},
      {pb::RequestEorForUuids, "si-1", decodeError<platform::List<std::string>>("si-1")},
      {pb::RequestBillDataByIdentifier, "pp1-bl1-7", damaged, [&] { store_->FailIssuedBillsRead("PP1-BL1-7"); }},
      {pb::LogEmployeeTimeEvent, event.SerializeAsString(), invalidId},
      {pb::DeleteEmployeeTimeEvent, "te-1", InternalErrors::ErrNotFound.Message()},
      {pb::WoltOrderCreated, notAMessage, "WoltOrderCreated: the payload is no WoltOrderBill message"},
      {pb::WoltOrderUpdated, notAMessage, "WoltOrderUpdated: the payload is no WoltOrderBill message"},
      {pb::UpdateBuyer, buyer.SerializeAsString(), invalidId},
      {pb::UpdateDepositSpecification, notAMessage,
       "UpdateDepositSpecification: the payload is no DepositSpecification message"},
      {pb::UpdateIssuedBillInvoiceNote, note.SerializeAsString(), InternalErrors::ErrNotFound.Message()},
  };
  // Stored so that the failing DeleteTab has a bill to remove; the check after the loop shows it
  // is still there.
  ASSERT_TRUE(db_->CreateBill(ctx_, bill("b1", "2024-06-15T10:00:00Z", {})));
  for (const auto& c : cases) {
    c.fault();
    auto answer = Command(*exchange_, c.type, c.payload, "failing-" + std::to_string(c.type));
    // Fault and lock are cleared before the first assertion, which may leave the test, so neither
    // reaches the next case or the teardown.
    c.undo();
    store_->Reset();
    ASSERT_TRUE(answer) << "no answer to " << c.type;
    EXPECT_EQ(answer->commandid(), "failing-" + std::to_string(c.type));
    EXPECT_EQ(answer->error(), c.wantError) << c.type;
    EXPECT_EQ(answer->responsedata(), "") << c.type;
  }
  EXPECT_TRUE(db_->GetBillById(ctx_, "b1")) << "a failed removal removed nothing";
  // Checked once after the loop, so it covers all the failed commands together.
  EXPECT_TRUE(Notices().empty());

  // The same removal of a time event that is stored succeeds, and answers no error.
  const platform::ObjectId employee = Id("0000000000000000000000e1");
  // Written directly to the store under the uuid that was not found above; only the stored event
  // differs now.
  ASSERT_TRUE(db_->UpdateEmployeeTimeEvent(
      ctx_, DataStructures::TimeEvent{"te-1", At("2024-06-15T10:00:00Z"), 1, employee, At("2024-06-15T10:00:00Z")}));
  auto answer = Command(*exchange_, pb::DeleteEmployeeTimeEvent, "te-1");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->error(), "");
  // The notice names the employee, not the event. The payload holds just te-1, so the employee's
  // id has to come from the stored event, read before it is gone.
  EXPECT_EQ(Notices(), std::vector<std::string>{"employee_time_changed " + employee.Hex()});
}

}  // namespace
}  // namespace gRPCLogic::commands_test
