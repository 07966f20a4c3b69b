// The print, lookup and record commands as the cloud sends them down the stream: what each stores or
// prints, which notice reaches the hub and what the answer carries. Printing goes to the fake printer
// service on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/PrintRequestCache/print_request_cache.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"
#include "testing/fake_printer/fake_printer.h"

namespace gRPCLogic::record_commands_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;

// The ids differ in their last two digits, so a printer, logo or unit that gets mixed up shows in
// the comparisons.
const platform::ObjectId kCashRegister = Id("0000000000000000000000c1");
const platform::ObjectId kBusinessUnit = Id("0000000000000000000000b1");
const platform::ObjectId kPrinter = Id("0000000000000000000000f1");
const platform::ObjectId kSharedPrinter = Id("0000000000000000000000f2");
const platform::ObjectId kPrinterLogo = Id("0000000000000000000000a1");
const platform::ObjectId kSenderLogo = Id("0000000000000000000000a2");
const platform::ObjectId kEmployee = Id("0000000000000000000000e1");
// The zero object id as text: 12 bytes, hence 24 digits. Unlike an empty string it reads as a
// valid id.
const std::string kZeroId(24, '0');
// The text of an object id that does not read (a function: the named error is made in another unit).
std::string invalidId() { return platform::ErrInvalidObjectIdHex.Message(); }

// A print job relayed by another register, with a fresh uuid (the print-request cache lives as long as
// the test process).
pb::PrintRequest Job(const platform::ObjectId& printer, std::int64_t type = 0) {
  // The unit filled in below gets a currency but no logo id. On the shared printer such a receipt
  // is refused, because an empty id does not read, so tests that use that printer set the logo id
  // themselves.
  pb::PrintRequest job;
  job.set_printer_id(printer.Hex());
  job.set_type(type);
  PrintService::Receipt receipt;
  receipt.set_logo_id(kZeroId);
  // The job's data is itself a serialized message, which travels inside the outer one as plain
  // bytes.
  job.set_data(receipt.SerializeAsString());
  // A repeated uuid would be answered from the cache without printing, so jobs that are meant to
  // print must not share one.
  job.set_uuid(platform::NewUUID().value_or("job"));
  auto& currency = *job.mutable_business_unit()->mutable_currency_config();
  currency.set_full_name("Euro");
  currency.set_print_string("EUR");
  currency.set_print_string_text("eur");
  currency.set_print_text_position("after");
  return job;
}

// The defaults give the identifier "PP1-BL1-7", put together from the unit, the register and the
// number. Without a country the bill has no fiscal data at all; with a country but no code it has
// fiscal data that lacks the "eor" entry.
DataStructures::IssuedBill Issued(const std::string& uuid, const char* at, std::int64_t identifier = 7,
                                  const char* country = nullptr, const char* eor = nullptr) {
  DataStructures::IssuedBill bill;
  bill.UUId = uuid;
  bill.Timestamp = At(at);
  bill.BillBusinessUnitId = "pp1";
  bill.BillCashRegisterId = "bl1";
  bill.BillIdentifier = identifier;
  if (country != nullptr) {
    bill.Fiscalization = DataStructures::FiscalizationData{country, {}};
    // Reached only with a country, so a code passed without one is ignored.
    if (eor != nullptr) bill.Fiscalization->Data["eor"] = eor;
  }
  return bill;
}

// The uuid and the order id are fixed, so all orders made here are states of one and the same
// order. Without a pre-order status the pre-order part is absent, not empty.
pb::WoltOrderBill Order(const std::string& status, const char* preOrderStatus = nullptr) {
  pb::WoltOrderBill order;
  order.set_uuid("order-1");
  order.set_wolt_id("wolt-1");
  order.set_timestamp(1718445600);
  order.mutable_wolt_metadata_order_bill()->set_id("wolt-1");
  order.mutable_wolt_metadata_order_bill()->set_order_status(status);
  if (preOrderStatus != nullptr) {
    order.mutable_wolt_metadata_order_bill()->mutable_pre_order()->set_pre_order_status(preOrderStatus);
  }
  return order;
}

// Adds a fake printer service and an open command stream to the link's fixture. Tests send
// commands through the helpers below and then look at the store, the printer's calls, the notices
// and the reports.
class RecordCommandsTest : public CloudLinkTest {
 protected:
  void SetUp() override {
    CloudLinkTest::SetUp();
    // The printer starts first because its address is known only then. The variable below passes
    // it on before any command can print.
    auto printer = fake_printer::FakePrinter::Start();
    ASSERT_TRUE(printer) << printer.error().Message();
    printer_ = std::move(*printer);
    ::setenv(gRPCLogicPrinterService::kTargetVariable, printer_->Address().c_str(), 1);
    Connect();
    exchange_ = OpenStream();
    ASSERT_NE(exchange_, nullptr);
  }

  void TearDown() override {
    ::unsetenv(gRPCLogicPrinterService::kTargetVariable);
    CloudLinkTest::TearDown();
    // Released after the base's tear-down, so the printer service is still there while the link is
    // being taken down.
    printer_.reset();
  }

  // The answer to one command, which every command gets.
  pb::CommandFinishedResponse Answer(int type, const std::string& data) {
    // The command id is derived from the type and compared below, which ties the answer to this
    // command.
    auto answer = Command(*exchange_, type, data, "id-" + std::to_string(type));
    EXPECT_TRUE(answer) << "no answer to " << type;
    // Goes on with an empty answer. The test has already failed at this point, even if the empty
    // fields happen to match what the caller expects.
    if (!answer) return {};
    EXPECT_EQ(answer->commandid(), "id-" + std::to_string(type));
    return *answer;
  }
  // Answered with `data` and no error.
  void ExpectAnswer(int type, const std::string& payload, const std::string& data = "") {
    auto answer = Answer(type, payload);
    // The error is compared first, since a failed command also has empty data and would otherwise
    // look like a lookup that found nothing.
    EXPECT_EQ(answer.error(), "") << type;
    EXPECT_EQ(answer.responsedata(), data) << type;
  }
  // Failed: answered with `error` and no data.
  void ExpectFailure(int type, const std::string& payload, const std::string& error) {
    // The whole error text is compared: it is what the cloud receives, so a changed wording is a
    // changed answer.
    auto answer = Answer(type, payload);
    EXPECT_EQ(answer.error(), error) << type;
    EXPECT_EQ(answer.responsedata(), "") << type;
  }

  // The register with its business unit, a printer of that unit with its logo, and a printer of no unit.
  void StorePrinters() {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kCashRegister;
    // A number here, but text on the printout: the tests expect "12345678" in the venue.
    cashRegister.ClientTaxNumber = 12345678;
    cashRegister.ClientName = "Client d.o.o.";
    cashRegister.IsTaxPayer = true;
    cashRegister.BusinessUnit.Id = kBusinessUnit;
    cashRegister.BusinessUnit.Name = "Bar";
    cashRegister.BusinessUnit.Street = "Main";
    cashRegister.BusinessUnit.HouseNumber = "5";
    cashRegister.BusinessUnit.PostalCode = "1000";
    cashRegister.BusinessUnit.City = "Town";
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));

    DataStructures::PrinterConfig own;
    own.Id = kPrinter;
    own.BusinessUnit = kBusinessUnit;
    own.PaperWidthType = 2;
    own.Interface = "192.168.1.50";
    own.InterfaceType = 1;
    own.PrinterHeader = "header";
    own.PrinterFooter = "footer";
    own.PrintQrCodeNative = true;
    own.LogoId = kPrinterLogo;
    own.MaximumLogoSize = 300;
    own.Font = 1;
    own.PrintedOrderConfig.FontSize = 14;
    own.LineSpacing = 30;
    own.AdditionalEmptyLines = 4;
    // Copied once all fields are set, so the two printers differ only in their id and business
    // unit. A difference between their printouts then comes from the unit alone.
    auto shared = own;
    shared.Id = kSharedPrinter;
    shared.BusinessUnit = platform::ObjectId();
    ASSERT_TRUE(db_->CreatePrinterConfigs(ctx_, {own, shared}, kSet));
    // Each logo's image is a readable word, so the tests can see from the printed block whose logo
    // was used.
    ASSERT_TRUE(db_->CreateLogos(ctx_, kSet,
                                 {{"l1", kPrinterLogo, "printer-logo", 300, "p"},
                                  {"l2", kSenderLogo, "sender-logo", 300, "s"}}));
  }

  std::unique_ptr<fake_printer::FakePrinter> printer_;
  std::shared_ptr<fake_cloud::FakeExchange> exchange_;
};

TEST_F(RecordCommandsTest, AJobPrintsOnceWithThisRegistersVenueAndARepeatIsAnsweredAsPrinted) {
  StorePrinters();
  auto job = Job(kPrinter);
  // The answer to a job that printed is OK without quotes. The repeat below is answered from the
  // cache with quotes around it, so the two cases can be told apart.
  ExpectAnswer(pb::Print, job.SerializeAsString(), "OK");
  ExpectAnswer(pb::Print, job.SerializeAsString(), "\"OK\"");
  // The second delivery did not reach the printer. The test stops on a mismatch, because the first
  // call is read next.
  ASSERT_EQ(printer_->CallCount(), 1u);

  const auto envelope = printer_->Calls()[0].envelope;
  const auto& venue = envelope.business_unit();
  EXPECT_EQ(venue.name(), "Bar");
  EXPECT_EQ(venue.tax_number(), "12345678");
  // Street, house number, then postal code and city, joined from the stored unit's separate
  // fields.
  EXPECT_EQ(venue.address(), "Main, 5, 1000 Town");
  EXPECT_EQ(venue.business(), "Client d.o.o.");
  EXPECT_TRUE(venue.is_tax_payer());
  // The currency is the part of the venue that comes from the job. The name, address and tax
  // number come from the register stored here.
  EXPECT_EQ(venue.currency_config().full_name(), "Euro");
  EXPECT_EQ(venue.currency_config().print_string(), "EUR");
  EXPECT_EQ(venue.currency_config().print_string_text(), "eur");
  EXPECT_EQ(venue.currency_config().print_text_position(), "after");
  EXPECT_FALSE(venue.has_receipt_config());
  EXPECT_EQ(venue.country(), 0);

  const auto& block = envelope.printer_config();
  EXPECT_EQ(block.width(), 2u);
  EXPECT_EQ(block.interfacetype(), 1u);
  EXPECT_EQ(block.connectioninterface(), "192.168.1.50");
  EXPECT_EQ(block.printer_header(), "header");
  EXPECT_EQ(block.printer_footer(), "footer");
  EXPECT_TRUE(block.print_qr_code_native());
  // The block carries the logo's image itself, found through the printer's logo id.
  EXPECT_EQ(block.image_base64(), "printer-logo");
  EXPECT_EQ(block.font(), 1u);
  EXPECT_EQ(block.font_size(), 14u);
  EXPECT_EQ(block.line_spacing(), 30);
  // The stored printer has 4 here, but the block for a relayed job carries 0.
  EXPECT_EQ(block.additional_empty_lines(), 0);

  // The job's type 0 is printed as an invoice.
  EXPECT_EQ(envelope.report_type(), PrintService::InvoicePrintout);
  // The data reaches the printer byte for byte as the sending register wrote it.
  EXPECT_EQ(envelope.data(), job.data());
  EXPECT_EQ(envelope.locale(), "");
  EXPECT_EQ(envelope.employee(), "");
  // Printing changes no record, so no notice goes to the front ends.
  EXPECT_TRUE(Notices().empty());
}

// A printer that belongs to no business unit prints a receipt as the unit the relaying register sent;
// other printouts, and printers of a unit, keep this register's venue and the printer's own texts.
TEST_F(RecordCommandsTest, APrinterOfNoUnitPrintsAReceiptAsTheSendingUnit) {
  StorePrinters();
  struct Case {
    const char* name;
    platform::ObjectId printer;
    std::int64_t type;
    std::string venueName, address, header, image;
  };
  // Each of the last two rows changes one thing from the first: the type, or the printer. Both
  // conditions have to hold before the sender's unit is used.
  const Case cases[] = {
      {"receipt on a shared printer", kSharedPrinter, 0, "Terrace", ", 12, 2000 ", "sender header", "sender-logo"},
      {"report on a shared printer", kSharedPrinter, 8, "Bar", "Main, 5, 1000 Town", "header", "printer-logo"},
      {"receipt on a unit's printer", kPrinter, 0, "Bar", "Main, 5, 1000 Town", "header", "printer-logo"},
  };
  for (const auto& c : cases) {
    auto job = Job(c.printer, c.type);
    // The job's unit is changed in place, so it keeps the currency that Job set. Street and city
    // stay empty on purpose.
    auto& sender = *job.mutable_business_unit();
    sender.set_name("Terrace");
    sender.set_house_number("12");
    sender.set_postal_code("2000");
    sender.set_printer_header("sender header");
    sender.set_printer_footer("sender footer");
    sender.set_logo_id(kSenderLogo.Hex());
    ExpectAnswer(pb::Print, job.SerializeAsString(), "OK");
    const auto envelope = printer_->Calls().back().envelope;
    EXPECT_EQ(envelope.business_unit().name(), c.venueName) << c.name;
    // The separators are written even where a part is empty: with no street and no city, the
    // sender's address becomes ", 12, 2000 ", with the trailing space.
    EXPECT_EQ(envelope.business_unit().address(), c.address) << c.name;
    // The tax number and the company stay those of this register, even when the receipt carries
    // the sender's name and address.
    EXPECT_EQ(envelope.business_unit().tax_number(), "12345678") << c.name;
    EXPECT_EQ(envelope.business_unit().business(), "Client d.o.o.") << c.name;
    // The header and the logo follow the venue: both come from the sender's unit or both from the
    // printer, not one from each.
    EXPECT_EQ(envelope.printer_config().printer_header(), c.header) << c.name;
    EXPECT_EQ(envelope.printer_config().image_base64(), c.image) << c.name;
  }
  EXPECT_EQ(printer_->CallCount(), 3u);

  // The sender's logo id must read (also the zero id, which means no logo); one that does not ends the
  // command before anything prints, unreported but answered.
  auto noLogo = Job(kSharedPrinter);
  noLogo.mutable_business_unit()->set_logo_id(kZeroId);
  ExpectAnswer(pb::Print, noLogo.SerializeAsString(), "OK");
  // No image at all: the printer's own logo does not step in when the sender has none.
  EXPECT_EQ(printer_->Calls().back().envelope.printer_config().image_base64(), "");
  for (const char* bad : {"", "not-a-logo"}) {
    auto job = Job(kSharedPrinter);
    job.mutable_business_unit()->set_logo_id(bad);
    ExpectFailure(pb::Print, job.SerializeAsString(), invalidId());
  }
  auto withoutUnit = Job(kSharedPrinter);
  // A missing unit reads as one with an empty logo id, so it fails in the same way as the empty id
  // above.
  withoutUnit.clear_business_unit();
  ExpectFailure(pb::Print, withoutUnit.SerializeAsString(), invalidId());
  // The three cases and the job without a logo printed; the three refused jobs did not.
  EXPECT_EQ(printer_->CallCount(), 4u);
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(RecordCommandsTest, AJobThatDidNotPrintStaysUnconfirmedAndPrintsOnItsNextDelivery) {
  StorePrinters();
  auto job = Job(kPrinter);
  const grpc::Status paperOut(grpc::StatusCode::UNAVAILABLE, "paper out");
  printer_->SetStatus(paperOut);
  // The printer's own status is passed through as the answer's error text.
  ExpectFailure(pb::Print, job.SerializeAsString(), Tarno_gRPC::StatusError(paperOut).Message());
  printer_->SetStatus(grpc::Status::OK);
  // The same job with the same uuid prints now and gets the unquoted OK of a first printout. The
  // failed attempt must therefore have left the cache entry unconfirmed.
  ExpectAnswer(pb::Print, job.SerializeAsString(), "OK");
  // One failed and one successful call.
  EXPECT_EQ(printer_->CallCount(), 2u);

  // A printer that is not stored prints nothing, and leaves the job to a later delivery as well.
  auto unknown = Job(Id("0000000000000000000000f9"));
  ExpectFailure(pb::Print, unknown.SerializeAsString(), InternalErrors::ErrNotFound.Message());
  EXPECT_EQ(printer_->CallCount(), 2u);
  // Clears whatever the print failures above reported, so the count below covers only the two
  // payloads that could not be decoded.
  reports_.Clear();

  // Payloads that do not decode: reported, answered with the decoding failure.
  ExpectFailure(pb::Print, "\xff\xff not a message", "Print: the payload is no PrintRequest message");
  auto badPrinter = Job(kPrinter);
  // The message itself decodes here, but its printer id is not an object id, so the failure comes
  // one step later than for the broken bytes above.
  badPrinter.set_printer_id("printer-1");
  ExpectFailure(pb::Print, badPrinter.SerializeAsString(), invalidId());
  EXPECT_EQ(reports_.Count(), 2u);
  EXPECT_EQ(printer_->CallCount(), 2u);
}

// Another delivery of the same job holds the cache entry: this one waits up to 3 s, then gives up
// without printing, or finds that the other printed it.
TEST_F(RecordCommandsTest, ADeliveryWaitsForAnotherHoldingTheJob) {
  StorePrinters();
  auto job = Job(kPrinter);
  // The test plays the other delivery: it takes the entry itself and keeps it while the command
  // waits. The 1 s limits only this call's own wait.
  auto held = PrintRequestCache::LockPrintRequest(job.uuid(), 1s);
  ASSERT_TRUE(held);
  ASSERT_FALSE(held->confirmed);

  const auto started = std::chrono::steady_clock::now();
  // The answer is the cache's timeout error, which leaves open whether the job was printed.
  ExpectFailure(pb::Print, job.SerializeAsString(), PrintRequestCache::ErrLockTimeout.Message());
  // A command that gave up at once would give the same answer; only the elapsed time proves that
  // it waited.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_EQ(printer_->CallCount(), 0u);

  // The entry is released after 300 ms, well within the 3 s wait, and from another thread, because
  // this one is blocked until the answer arrives.
  auto released = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(300ms);
    // Must come before Unlock: a waiter that got the entry unconfirmed would print the job itself.
    held->entry->Confirm();
    held->entry->Unlock();
  });
  // The quoted answer is the one for a job that was already printed, here by the holder of the
  // entry.
  ExpectAnswer(pb::Print, job.SerializeAsString(), "\"OK\"");
  released.wait();
  EXPECT_EQ(printer_->CallCount(), 0u);
}

TEST_F(RecordCommandsTest, FiscalCodesAreAnsweredForTheStoredSlovenianBillsOnly) {
  // One bill for each outcome: a code, no code yet, another country, and no fiscal data at all.
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, Issued("si-1", "2024-06-15T10:00:00Z", 1, "si", "eor-1")));
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, Issued("si-2", "2024-06-15T10:00:00Z", 2, "si")));
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, Issued("hr-1", "2024-06-15T10:00:00Z", 3, "hr", "jir")));
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, Issued("plain", "2024-06-15T10:00:00Z", 4)));

  // Asked in another order than stored, with an unknown uuid in between. The answer keeps the
  // order of the question and closes the gaps, so si-2 comes before si-1.
  auto answer = Answer(pb::RequestEorForUuids, R"(["si-2","missing","hr-1","plain","si-1"])");
  EXPECT_EQ(answer.error(), "");
  pb::IssuedBillEorArray codes;
  ASSERT_TRUE(codes.ParseFromString(answer.responsedata()));
  ASSERT_EQ(codes.issued_bills_size(), 2);
  EXPECT_EQ(codes.issued_bills(0).uuid(), "si-2");
  // Listed without a code, which differs from being left out like hr-1 and plain.
  EXPECT_EQ(codes.issued_bills(0).eor(), "");
  EXPECT_EQ(codes.issued_bills(1).uuid(), "si-1");
  EXPECT_EQ(codes.issued_bills(1).eor(), "eor-1");

  ExpectAnswer(pb::RequestEorForUuids, R"(["missing","hr-1"])");  // nothing found: empty bytes
  ExpectAnswer(pb::RequestEorForUuids, "[]");
  EXPECT_EQ(reports_.Count(), 0u);
  // A bare uuid is not a JSON array. The expected text is taken from the decoder itself, so the
  // test does not depend on its wording.
  ExpectFailure(pb::RequestEorForUuids, "si-1",
                platform::json::Decode<platform::List<std::string>>("si-1").error().Message());
  EXPECT_EQ(reports_.Count(), 1u);
  EXPECT_TRUE(Notices().empty());
}

TEST_F(RecordCommandsTest, TheLatestBillOfAnIdentifierIsAnsweredWhateverItsCase) {
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, Issued("b-early", "2024-06-15T09:00:00Z")));
  // Stored in the opposite order of the uuids, so picking the first one stored would give b-late-2
  // and fail the test.
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, Issued("b-late-2", "2024-06-15T11:00:00Z")));
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, Issued("b-late-1", "2024-06-15T11:00:00Z")));
  // The newest bill of all, but with number 8: it would win if the lookup ignored the identifier.
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, Issued("b-other", "2024-06-15T12:00:00Z", 8)));

  for (const char* identifier : {"PP1-BL1-7", "pp1-bl1-7"}) {
    auto answer = Answer(pb::RequestBillDataByIdentifier, identifier);
    EXPECT_EQ(answer.error(), "");
    pb::IssuedBill bill;
    ASSERT_TRUE(bill.ParseFromString(answer.responsedata())) << identifier;
    // Two share the latest time: the first in the store's (uuid) order.
    EXPECT_EQ(bill.uuid(), "b-late-1") << identifier;
  }
  // An unknown identifier is answered with empty data and no error.
  ExpectAnswer(pb::RequestBillDataByIdentifier, "PP1-BL1-99");
  EXPECT_TRUE(Notices().empty());
}

TEST_F(RecordCommandsTest, TimeEventsAreStoredAndDeletedWithANoticeForTheirEmployee) {
  pb::TimeEvent event;
  event.set_uuid("te-1");
  // The event time is in seconds, and the store has to give back the same second.
  event.set_timestamp(1718445600);
  event.set_event_type(1);
  event.set_employee_id(kEmployee.Hex());
  event.set_last_edit_timestamp(1718445600);
  ExpectAnswer(pb::LogEmployeeTimeEvent, event.SerializeAsString());
  auto stored = db_->GetEmployeeTimeEventByUuid(ctx_, "te-1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->EmployeeId, kEmployee);
  EXPECT_EQ(stored->EventType, 1u);
  // Compared in seconds, the unit the message uses, so a value read as milliseconds would show.
  EXPECT_EQ(stored->Timestamp.Unix(), 1718445600);

  // The payload is the bare uuid, not a serialized event.
  ExpectAnswer(pb::DeleteEmployeeTimeEvent, "te-1");
  EXPECT_FALSE(db_->GetEmployeeTimeEventByUuid(ctx_, "te-1"));
  // Gone: nothing to delete or announce.
  ExpectFailure(pb::DeleteEmployeeTimeEvent, "te-1", InternalErrors::ErrNotFound.Message());

  // Starts the count afresh, so that it covers only the two payloads below that could not be read.
  reports_.Clear();
  event.set_employee_id("nobody");
  ExpectFailure(pb::LogEmployeeTimeEvent, event.SerializeAsString(), invalidId());  // the converter reports it
  ExpectFailure(pb::LogEmployeeTimeEvent, "\xff not a message",
                "LogEmployeeTimeEvent: the payload is no TimeEvent message");
  EXPECT_EQ(reports_.Count(), 2u);
  // One notice for storing and one for deleting. The three failed commands added none.
  EXPECT_EQ(Notices(), std::vector<std::string>(2, "employee_time_changed " + kEmployee.Hex()));
}

TEST_F(RecordCommandsTest, DeliveryOrdersAreStoredAndAConfirmedPreOrderPrintsAsItEntersProduction) {
  std::mutex mu;
  std::vector<std::string> printed;
  // Atomic because the test changes it while the hook reads it on the link's thread.
  std::atomic<bool> failPrint{false};
  Seams::CloudHooks hooks;
  // The hook writes down what it was given instead of printing. It captures the locals above by
  // reference, so they must outlive the last command that can call it.
  hooks.printWoltOrder = [&](const platform::Context& ctx, const std::string& database, bool firstTime,
                             const DataStructures::WoltOrderBill& order) -> platform::Result<void> {
    std::lock_guard lock(mu);
    // The register is read from the context, not from an argument; this shows that the command
    // filled the context before printing.
    const auto* cashRegister = ctx.ValueAs<platform::ObjectId>(usercontext::CashRegisterIdCtxKey);
    printed.push_back(database + " " + (firstTime ? "first " : "again ") + order.Uuid + " " +
                      (cashRegister ? cashRegister->Hex() : "no register") + " " +
                      usercontext::GetUserId(ctx).Hex());
    if (failPrint) return platform::Fail("printer jammed");
    return {};
  };
  // Set after the link is connected: the command loads the hooks each time it needs them, so a
  // later change still takes effect.
  link_->SetHooks(std::move(hooks));
  // Needed although no printer is used here: before it calls the hook, the command reads the
  // current register from the store.
  StorePrinters();

  // Seen for the first time, already in production: stored, not printed.
  ExpectAnswer(pb::WoltOrderUpdated, Order("production", "confirmed").SerializeAsString());
  auto stored = db_->GetWoltOrderBillByWoltId(ctx_, "wolt-1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->WoltMetadataOrderBill.OrderStatus, "production");

  struct Step {
    const char* from;
    const char* fromPreOrder;
    const char* to;
    const char* toPreOrder;
    bool prints;
  };
  // The first two rows print. Each of the others breaks one condition: no pre-order before, none
  // after, not confirmed, already in production, or a new status other than production.
  const Step steps[] = {
      {"acknowledged", "confirmed", "production", "confirmed", true},
      {"received", "confirmed", "production", "confirmed", true},
      {"received", nullptr, "production", "confirmed", false},
      {"received", "confirmed", "production", nullptr, false},
      {"received", "confirmed", "production", "pending", false},
      {"production", "confirmed", "production", "confirmed", false},
      {"received", "confirmed", "ready", "confirmed", false},
  };
  std::size_t prints = 0;
  for (const auto& s : steps) {
    // All orders share one id, so this puts the stored order back to the row's starting state,
    // whatever the row before left behind.
    ExpectAnswer(pb::WoltOrderCreated, Order(s.from, s.fromPreOrder).SerializeAsString());
    ExpectAnswer(pb::WoltOrderUpdated, Order(s.to, s.toPreOrder).SerializeAsString());
    if (s.prints) ++prints;
    // Released at the end of each round. Held across the next command, it would block the hook,
    // and the answer would not come.
    std::lock_guard lock(mu);
    // The count runs on over all rows, so a ticket printed by a row that should not print shows at
    // that row.
    EXPECT_EQ(printed.size(), prints) << s.from << " -> " << s.to;
  }
  ASSERT_FALSE(printed.empty());
  // Reads as database, first print, order, register and user. The user is the zero id, because no
  // employee is behind the print.
  EXPECT_EQ(printed[0], kSet + " first order-1 " + kCashRegister.Hex() + " " + kZeroId);

  // A print that fails ends the command after the order was stored: no notice, the hook's failure
  // answered.
  const auto before = Notices().size();
  failPrint = true;
  ExpectAnswer(pb::WoltOrderCreated, Order("received", "confirmed").SerializeAsString());
  ExpectFailure(pb::WoltOrderUpdated, Order("production", "confirmed").SerializeAsString(), "printer jammed");
  // The write came before the print and is not taken back when the print fails.
  EXPECT_EQ(db_->GetWoltOrderBillByWoltId(ctx_, "wolt-1")->WoltMetadataOrderBill.OrderStatus, "production");
  auto notices = Notices();
  // The one new notice is for the created order; the update that failed to print sent none.
  ASSERT_EQ(notices.size(), before + 1);
  EXPECT_EQ(notices.back(), "wolt_order_created order-1");
  EXPECT_EQ(notices[0], "wolt_order_updated order-1");
  EXPECT_EQ(notices[1], "wolt_order_created order-1");
  // The last print wrote `printed` on the link's thread, ordered before its end here only through the
  // cloud's answer, which ThreadSanitizer does not see through gRPC: the lock orders it.
  std::lock_guard lock(mu);
}

TEST_F(RecordCommandsTest, ABuyerIsStoredPutOnItsOpenBillsAndEveryFrontEndRefreshes) {
  const platform::ObjectId buyerId = Id("0000000000000000000000d7");
  DataStructures::OrderBill bill;
  bill.UUId = "with-buyer";
  // The bill holds its own copy of the buyer's data, which is why a change to the buyer has to be
  // written to the bill as well.
  bill.Buyer = DataStructures::BuyerOnBill{};
  bill.Buyer->Id = buyerId;
  bill.Buyer->Name = "Old name";
  ASSERT_TRUE(db_->CreateBill(ctx_, bill));

  pb::Buyer buyer;
  buyer.set_id(buyerId.Hex());
  buyer.set_name("New name");
  buyer.set_address("New street 1");
  buyer.set_tax_number("SI123");
  // The id has to be readable even when there is no discount: the zero id passes, while the empty
  // one further down is refused.
  buyer.set_predefined_discount_id(kZeroId);
  ExpectAnswer(pb::UpdateBuyer, buyer.SerializeAsString());
  auto stored = db_->GetBuyerById(ctx_, buyerId);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->TaxNumber, "SI123");
  // The message built above does not set this flag, so it must come from the conversion or the
  // store.
  EXPECT_TRUE(stored->SendToCloud);
  // An empty buyer stands in if the bill lost its own, so the comparison fails cleanly instead of
  // reading an empty optional.
  EXPECT_EQ(db_->GetBillById(ctx_, "with-buyer")->Buyer.value_or(DataStructures::BuyerOnBill{}).Name, "New name");
  // The notice's name and id are joined by a space. The id is empty here, which leaves the
  // trailing space.
  EXPECT_EQ(Notices(), std::vector<std::string>{"refreshAll "});

  buyer.set_predefined_discount_id("");  // does not convert: nothing stored, no notice
  buyer.set_name("Newer name");
  ExpectFailure(pb::UpdateBuyer, buyer.SerializeAsString(), invalidId());
  // The refused message also carried a newer name; the old one shows that nothing of it was
  // stored.
  EXPECT_EQ(db_->GetBuyerById(ctx_, buyerId)->Name, "New name");
  EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(RecordCommandsTest, ADepositSpecificationKeepsAnEnteredStartAmount) {
  StorePrinters();  // the register whose business day the store reads
  const platform::ObjectId cashUpId = Id("0000000000000000000000d5");
  auto deposit = [&](const platform::ObjectId& id, std::int64_t startAmount, bool entered) {
    // The current time rather than a fixed date, so that the deposit belongs to the business day
    // the store looks at. These times are in milliseconds.
    const std::int64_t now = platform::Time::Now().UnixMilli();
    pb::DepositSpecification message;
    message.set_id(id.Hex());
    message.set_status("open");
    message.set_created_at(now);
    message.set_created_by(kEmployee.Hex());
    message.set_last_edited_at(now);
    message.set_last_edited_by(kEmployee.Hex());
    message.set_business_unit_id(kBusinessUnit.Hex());
    auto& data = *message.mutable_data();
    data.set_start_amount(startAmount);
    data.set_start_amount_entered(entered);
    data.set_created_at(now);
    data.set_created_by(kEmployee.Hex());
    data.set_last_edited_at(now);
    data.set_last_edited_by(kEmployee.Hex());
    return message.SerializeAsString();
  };
  auto entered = [&] {
    // Looks the deposit up by employee and unit, the same key the command uses to find an earlier
    // one.
    auto stored = db_->GetDepositSpecificationByEmployeeId(ctx_, kSet, kEmployee, kBusinessUnit);
    EXPECT_TRUE(stored);
    // A missing deposit reads as not entered, but the check above has then failed the test
    // already.
    return stored && stored->Data.StartAmountEntered;
  };

  struct Step {
    std::int64_t startAmount;
    bool entered;
    bool want;
  };
  // In order, each on what the one before stored.
  const Step steps[] = {
      {0, false, false},          // nothing entered, none stored
      {0, true, true},            // entered
      {0, false, true},           // stays entered as stored
  };
  // The third step is the point of the test: it sends amount 0 and false, and the result stays
  // true only because the second step stored true.
  for (const auto& s : steps) {
    ExpectAnswer(pb::UpdateDepositSpecification, deposit(cashUpId, s.startAmount, s.entered));
    EXPECT_EQ(entered(), s.want) << s.startAmount << " " << s.entered;
  }
  // Removes the stored flag. Otherwise the next command would find true from the steps above, and
  // the amount would prove nothing.
  ASSERT_TRUE(db_->DeleteDepositSpecification(ctx_, kSet, kEmployee, kBusinessUnit));
  // The flag is sent as false and nothing is stored, so only the amount being above 0 can make it
  // true.
  ExpectAnswer(pb::UpdateDepositSpecification, deposit(cashUpId, 50'000000, false));
  EXPECT_TRUE(entered());  // a start amount counts as entered
  // Three steps and the deposit with an amount, one notice each; deleting directly in the store
  // adds none.
  EXPECT_EQ(Notices(), std::vector<std::string>(4, "update_deposit_specification " + cashUpId.Hex()));

  // The nil id is stored, but names nothing to announce.
  ExpectAnswer(pb::UpdateDepositSpecification, deposit(platform::ObjectId(), 0, false));
  auto stored = db_->GetDepositSpecificationByEmployeeId(ctx_, kSet, kEmployee, kBusinessUnit);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->Id.IsZero());
  // Sent with amount 0 and false. It is still entered, because the deposit before it has the same
  // employee and unit, even though its id differs.
  EXPECT_TRUE(stored->Data.StartAmountEntered);
  // Still the four from above.
  EXPECT_EQ(Notices().size(), 4u);
}

TEST_F(RecordCommandsTest, AnInvoiceNoteIsSetOnItsIssuedBillAndItsFailureAnswered) {
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, Issued("noted", "2024-06-15T10:00:00Z")));
  pb::UpdateIssuedBillInvoiceNoteData note;
  note.set_issued_bill_uuid("noted");
  note.set_invoice_note("Order 42");
  // One hour after the bill was issued, so an edit time taken from the bill itself would not
  // match.
  note.set_last_edit_timestamp(1718449200);
  ExpectAnswer(pb::UpdateIssuedBillInvoiceNote, note.SerializeAsString());
  auto stored = db_->GetIssuedBillById(ctx_, "noted");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->InvoiceNote, "Order 42");
  // The edit time is the one from the message, not the moment of writing.
  EXPECT_EQ(stored->LastEditTimestamp.Unix(), 1718449200);
  EXPECT_EQ(Notices(), std::vector<std::string>{"update_issued_bill_invoice_note noted"});

  note.set_issued_bill_uuid("missing");
  // A note for an unknown bill is answered as not found but not reported, in contrast to the
  // payload below that cannot be decoded.
  EXPECT_EQ(Answer(pb::UpdateIssuedBillInvoiceNote, note.SerializeAsString()).error(),
            InternalErrors::ErrNotFound.Message());
  EXPECT_EQ(reports_.Count(), 0u);
  EXPECT_NE(Answer(pb::UpdateIssuedBillInvoiceNote, "\xff not a message").error(), "");
  EXPECT_EQ(reports_.Count(), 1u);
  // Only the note that was stored is announced; neither failure adds a notice.
  EXPECT_EQ(Notices().size(), 1u);
}

}  // namespace
}  // namespace gRPCLogic::record_commands_test
