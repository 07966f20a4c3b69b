// The print dispatcher on a real store file, printing to the fake printer service on loopback; jobs for the
// cloud go to a stand-in of the cloud link that records them.
#include "onpremise-api/services/PrintRequest/print_dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/context/stop.h"
#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DataStructures/report_types.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"
#include "testing/fake_printer/fake_printer.h"

namespace PrintRequest {
namespace {

using namespace std::chrono_literals;
namespace ds = DataStructures;

// Each id is 24 hex digits, and the tail tells the kinds apart: c for registers, b for the unit, a
// for the printer, e for employees, 1a and 1b for logos. FromHex's result is dereferenced
// unchecked while the statics are set up, so a new literal has to be a valid id.
const platform::ObjectId kRegister = *platform::ObjectId::FromHex("0000000000000000000000c1");
const platform::ObjectId kOtherRegister = *platform::ObjectId::FromHex("0000000000000000000000c2");
const platform::ObjectId kUnit = *platform::ObjectId::FromHex("0000000000000000000000b1");
const platform::ObjectId kPrinter = *platform::ObjectId::FromHex("0000000000000000000000a1");
const platform::ObjectId kEmployee = *platform::ObjectId::FromHex("0000000000000000000000e1");
const platform::ObjectId kViewsAllBills = *platform::ObjectId::FromHex("0000000000000000000000e2");
const platform::ObjectId kPrinterLogo = *platform::ObjectId::FromHex("00000000000000000000001a");
const platform::ObjectId kReceiptLogo = *platform::ObjectId::FromHex("00000000000000000000001b");
// Both the printer's maximum logo size and the size of the logos it should find. The logos stored
// with size 9 are there to be passed over.
constexpr std::int64_t kLogoSize = 2;

// The cloud link as the dispatcher sees it: it records the jobs handed to it and answers as told. A hung
// cloud holds the call until the caller's stop, which ends it as the real link does: cancelled.
class RecordingCloud final : public Seams::AbsentCloud {
 public:
  platform::Result<void> SendPrintRequest(const platform::Context& ctx, const ds::PrintRequest& request) override {
    // The lock is held from here until the wait below gives it up. WaitForJobs therefore can't see
    // a new job of a hung call before the stop callback is registered, and a stop sent after
    // WaitForJobs returns is sure to reach that callback.
    std::unique_lock lock(mu_);
    // Recorded before the answer is chosen, so a refused or hung job counts as well; the tests
    // rely on this to show that a failed job was handed over once.
    jobs_.push_back(request);
    // Two kinds of waiters share this condition variable, WaitForJobs and a hung call, so both
    // notifications wake all of them and leave each to check its own predicate.
    arrived_.notify_all();
    if (hang_) {
      bool ended = false;
      // The callback locks the same mutex as the wait, so setting the flag can't fall between the
      // wait's check of its predicate and its going to sleep. The flag is a local of this call,
      // which stays in the wait until the callback has set it.
      const auto end = platform::OnPeerWaitEnd(ctx, [&] {
        std::lock_guard endLock(mu_);
        ended = true;
        arrived_.notify_all();
      });
      arrived_.wait(lock, [&] { return ended; });
      return platform::Fail(platform::Error::Wrap(platform::ErrCallCanceled, "rpc error: code = Cancelled"));
    }
    // Checked after hang_, so a cloud told both to hang and to refuse hangs. There is no way back
    // from Refuse within a test, while Hang can be switched off.
    if (refuse_) return platform::Fail("rpc error: code = Unavailable desc = no route to the cloud");
    return {};
  }

  void Refuse() {
    std::lock_guard lock(mu_);
    refuse_ = true;
  }
  void Hang(bool hang) {
    std::lock_guard lock(mu_);
    hang_ = hang;
  }
  // Returns a copy taken under the lock, so a test can go through it while another thread is still
  // sending.
  std::vector<ds::PrintRequest> Jobs() {
    std::lock_guard lock(mu_);
    return jobs_;
  }
  // Waits for a total since the cloud was made, not for new jobs. A test that has sent some
  // already must add its earlier count, as the stop test does with jobsBefore + 1.
  void WaitForJobs(std::size_t count) {
    std::unique_lock lock(mu_);
    arrived_.wait(lock, [&] { return jobs_.size() >= count; });
  }

 private:
  std::mutex mu_;
  std::condition_variable arrived_;
  std::vector<ds::PrintRequest> jobs_;
  bool refuse_ = false;
  bool hang_ = false;
};

class DispatcherTest : public BoltDB::ConfigurationStoreTest {
 protected:
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    // The dispatcher asks the store which set is in use and reads there, so every record below is
    // stored under kSet; a record put in another set would not be found.
    ASSERT_TRUE(db_->UpdateDatabaseConfig(ctx_, kSet, "database_B"));
    SetUpSet();
    // The fake has to be running before its address can be put in the environment variable. The
    // client looks at that variable when it dials, not when it is built, so a test can unset it
    // after the dispatcher exists and still see the print fail.
    auto started = fake_printer::FakePrinter::Start();
    ASSERT_TRUE(started) << started.error().Message();
    printer_ = std::move(*started);
    ::setenv(gRPCLogicPrinterService::kTargetVariable, printer_->Address().c_str(), 1);

    register_.Id = kRegister;
    register_.PrinterId = kPrinter;
    register_.ClientTaxNumber = 12345678;
    register_.ClientName = "Gostilna d.o.o.";
    register_.ClientAddress = "Glavna 1, Ljubljana";
    register_.IsTaxPayer = true;
    register_.Country = 705;
    register_.CurrencyConfig = {"Euro", "€", "EUR", "right"};
    auto& unit = register_.BusinessUnit;
    unit.Id = kUnit;
    unit.Name = "Pri Lipi";
    unit.Street = "Trg 3";
    unit.HouseNumber = "4a";
    unit.PostalCode = "1000";
    unit.City = "Ljubljana";
    unit.PrinterHeader = "Dobrodošli";
    unit.PrinterFooter = "Hvala";
    // The receipt settings and the turnover settings below mix true and false, so a swapped pair
    // would show. The envelope test compares them as protobuf debug text, where a false flag
    // doesn't appear: the turnover row has four true flags of seven and the expected text names
    // four.
    unit.ReceiptConfig = {true, true, false, true, false, 3, "transfer", kUnit};
    unit.TurnoverConfig = {true, true, false, true, false, false, true};
    storeRegister();

    printerRecord_.Id = kPrinter;
    printerRecord_.InterfaceType = 1;
    printerRecord_.Interface = "usb://kitchen";
    printerRecord_.PaperWidthType = 2;
    printerRecord_.BusinessUnit = kUnit;
    // With interface type 1 and this register as owner the default route is the local one. A test
    // gets the cloud route by changing the owner alone.
    printerRecord_.CashRegister = kRegister;
    printerRecord_.PrinterHeader = "Kuhinja";
    printerRecord_.PrinterFooter = "Konec";
    printerRecord_.PrintQrCodeNative = true;
    printerRecord_.Font = 1;
    printerRecord_.FontSize = 99;  // not the one that is sent
    printerRecord_.PrintedOrderConfig.FontSize = 3;
    printerRecord_.LineSpacing = 5;
    printerRecord_.AdditionalEmptyLines = 4;
    printerRecord_.MaximumLogoSize = kLogoSize;
    // Filled on purpose: the envelope test expects the list of allowed premises to go out empty
    // although the record has one.
    printerRecord_.AllowedWorkPremises = platform::List<platform::ObjectId>{kUnit};
    storePrinter();

    ds::Employee employee;
    employee.Id = kEmployee;
    employee.Name = "Ana Novak";
    employee.PrintName = "Ana";
    // Permissions close to 103 but not 103, so this employee's name is printed. The manager below
    // holds 103 and gets an empty employee text.
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{101, 102};
    ds::Employee manager;
    manager.Id = kViewsAllBills;
    manager.Name = "Boris Kos";
    manager.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{103};
    ASSERT_TRUE(db_->CreateEmployees(ctx_, platform::List<ds::Employee>{employee, manager}, kSet));

    // Two of the logos share the receipt logo's id and differ in size, 2 and 9. A lookup by id
    // alone could return the wrong image; with the printer's maximum size of 2 it has to be the
    // first of the two.
    ASSERT_TRUE(db_->CreateLogos(ctx_, kSet,
                                 platform::List<ds::Logo>{
                                     {"printer-2", kPrinterLogo, "cHJpbnRlcg==", kLogoSize, ""},
                                     {"receipt-2", kReceiptLogo, "cmVjZWlwdA==", kLogoSize, ""},
                                     {"receipt-9", kReceiptLogo, "YmlnZ2Vy", 9, ""},
                                 }));
    // Must come before makeDispatcher, which hands the current pointer to the dispatcher. A cloud
    // assigned later would not be the one that gets the jobs.
    cloud_ = std::make_shared<RecordingCloud>();
    makeDispatcher(kPrintDeadline);
  }

  void TearDown() override {
    ::unsetenv(gRPCLogicPrinterService::kTargetVariable);
    ConfigurationStoreTest::TearDown();
  }

  // Replaces the dispatcher but keeps the same cloud and store, so jobs already recorded and
  // records already stored carry over to the new one.
  void makeDispatcher(platform::Duration deadline) {
    dispatcher_ = std::make_unique<PrintDispatcher>(std::make_shared<gRPCLogicPrinterService::PrinterServiceClient>(), cloud_, db_,
                                               deadline);
  }
  // Also used to overwrite: a test changes register_ or printerRecord_ and stores it again under
  // the same id, and the next print reads the new values. Changing the member without storing it
  // has no effect on a print.
  void storeRegister() { ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, register_)); }
  void storePrinter() { ASSERT_TRUE(db_->CreatePrinterConfig(ctx_, printerRecord_, kSet)); }

  // Derives a new context and leaves ctx_ as it is. The nil id stands for a caller without an
  // employee, since the dispatcher falls back to that id when the context holds none.
  platform::Context as(const platform::ObjectId& employee) const {
    return ctx_.WithValue(usercontext::UserIdCtxKey, employee);
  }

  platform::Result<void> print(const std::string& payload, std::int64_t type,
                               const platform::ObjectId& employee = kEmployee) {
    return dispatcher_->Print(as(employee), payload, type, "sl", kPrinter);
  }

  // The one envelope the printer got.
  PrintService::PrintRequest printed() {
    // Holds only while a test has printed once; after a second print use Calls().back(). The check
    // is an EXPECT because gtest's ASSERT macros can't be used in a function that returns a value,
    // hence the empty envelope when there was no call.
    auto calls = printer_->Calls();
    EXPECT_EQ(calls.size(), 1u);
    return calls.empty() ? PrintService::PrintRequest() : calls.back().envelope;
  }

  // The id is taken as text and not checked, so the logo test can pass an empty or malformed one.
  // The price gives the receipt content even when the id is empty.
  static std::string receiptWithLogo(const std::string& logoId) {
    PrintService::Receipt receipt;
    receipt.set_logo_id(logoId);
    receipt.set_total_price("12.50");
    return receipt.SerializeAsString();
  }

  ds::CashRegisterWithBusinessUnit register_;
  ds::PrinterConfig printerRecord_;
  std::unique_ptr<fake_printer::FakePrinter> printer_;
  std::shared_ptr<RecordingCloud> cloud_;
  std::unique_ptr<PrintDispatcher> dispatcher_;
};

TEST_F(DispatcherTest, LocalPrintCarriesTheWholeEnvelope) {
  PrintService::CashDrawer drawer;
  drawer.set_delay(100);
  ::testing::internal::CaptureStdout();
  auto result = dispatcher_->Print(as(kEmployee), drawer.SerializeAsString(), ds::OpenCashDrawerConst, "en-GB",
                                   kPrinter);
  // Ends the capture before the first ASSERT, which would leave the test on a failed print with
  // stdout still captured.
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(result) << result.error().Message();
  EXPECT_EQ(out, "Printing on local network\nfmt done\n");

  const auto envelope = printed();
  const auto& p = envelope.printer_config();
  EXPECT_EQ(p.interfacetype(), 1u);
  EXPECT_EQ(p.connectioninterface(), "usb://kitchen");
  EXPECT_EQ(p.width(), 2u);
  EXPECT_EQ(p.printer_header(), "Kuhinja");
  EXPECT_EQ(p.printer_footer(), "Konec");
  EXPECT_TRUE(p.print_qr_code_native());
  EXPECT_EQ(p.image_base64(), "");  // the printer has no logo
  EXPECT_EQ(p.font(), 1u);
  // Comes from the record's PrintedOrderConfig; the record's own FontSize is 99 and must not show
  // up here.
  EXPECT_EQ(p.font_size(), 3u);
  // The printer's spacing, 5, is separate from the receipt settings' spacing, 3, which is checked
  // in the venue block below.
  EXPECT_EQ(p.line_spacing(), 5);
  EXPECT_EQ(p.additional_empty_lines(), 4);
  EXPECT_EQ(p.allowed_work_premises_size(), 0);
  EXPECT_EQ(p.allowed_cash_registers_size(), 0);

  const auto& venue = envelope.business_unit();
  EXPECT_EQ(venue.name(), "Pri Lipi");
  EXPECT_EQ(venue.tax_number(), "12345678");
  EXPECT_EQ(venue.address(), "Trg 3, 4a, 1000 Ljubljana");
  EXPECT_EQ(venue.business(), "Gostilna d.o.o.");
  EXPECT_TRUE(venue.is_tax_payer());
  // The informative-invoice settings are not sent.
  EXPECT_EQ(venue.receipt_config().ShortDebugString(),
            "table_and_room: true payment_type_table: true additional_spaces: true line_spacing: 3");
  EXPECT_EQ(venue.turnover_config().ShortDebugString(),
            "issued_bills_counters: true turnover_payment_types: true vat_statement: true "
            "receipt_reversal_count_per_payment_type: true");
  EXPECT_EQ(venue.country(), 705);
  // Debug text writes bytes outside ASCII as octal escapes: the euro sign is E2 82 AC in UTF-8,
  // which gives 342, 202, 254.
  EXPECT_EQ(venue.currency_config().ShortDebugString(),
            "full_name: \"Euro\" print_string: \"\\342\\202\\254\" print_string_text: \"EUR\" "
            "print_text_position: \"right\"");
  EXPECT_EQ(venue.client_address(), "Glavna 1, Ljubljana");

  EXPECT_EQ(envelope.report_type(), PrintService::OpenCashDrawerPrintout);
  EXPECT_EQ(envelope.data(), drawer.SerializeAsString());
  EXPECT_EQ(printer_->Calls()[0].Payload<PrintService::CashDrawer>().delay(), 100);
  EXPECT_EQ(envelope.locale(), "en-GB");
  EXPECT_EQ(envelope.employee(), "Ana Novak");
  EXPECT_TRUE(cloud_->Jobs().empty());
}

// A caller that read the set, the employee, the register or the printer hands them over; the dispatcher
// must take each only where it is the record it would read itself, and a record of another employee or
// printer, or any record without the set it came from, must not leak into the envelope.
TEST_F(DispatcherTest, PrintKnowingTakesOnlyTheRecordsItWouldRead) {
  // PrintFacts holds pointers, so the set's name and the records are locals that outlive all the
  // calls below.
  const std::string set = kSet;
  // The held records differ from the stored ones in one printed text each, marked "(held)". The
  // envelope thus shows for each record whether it came from the caller or from the store.
  ds::Employee heldEmployee;
  heldEmployee.Id = kEmployee;
  heldEmployee.Name = "Ana (held)";
  ds::Employee colleague = heldEmployee;
  colleague.Id = kViewsAllBills;
  ds::CashRegisterWithBusinessUnit heldRegister = register_;
  heldRegister.BusinessUnit.Name = "Pri Lipi (held)";
  ds::PrinterConfig heldPrinter = printerRecord_;
  heldPrinter.PrinterHeader = "Kuhinja (held)";
  ds::PrinterConfig otherPrinter = heldPrinter;
  // Any id other than kPrinter would do; it need not belong to a stored printer, as the record
  // must be ignored.
  otherPrinter.Id = kOtherRegister;

  // A null pointer means the caller did not read that record. In the last row the set is known,
  // but the colleague is not the acting employee, the register is null and the printer is not the
  // target, so all three texts must come from the store.
  struct Case {
    const char* name;
    Seams::PrintFacts known;
    const char* employee;
    const char* venue;
    const char* header;
  } cases[] = {
      {"all held", {&set, &heldEmployee, &heldRegister, &heldPrinter}, "Ana (held)", "Pri Lipi (held)",
       "Kuhinja (held)"},
      {"nothing held", {}, "Ana Novak", "Pri Lipi", "Kuhinja"},
      {"records without their set", {nullptr, &heldEmployee, &heldRegister, &heldPrinter}, "Ana Novak", "Pri Lipi",
       "Kuhinja"},
      {"another employee, another printer", {&set, &colleague, nullptr, &otherPrinter}, "Ana Novak", "Pri Lipi",
       "Kuhinja"},
  };
  std::size_t printedSoFar = 0;
  for (const auto& c : cases) {
    auto result = dispatcher_->PrintKnowing(as(kEmployee), "payload", ds::PrintedOrderConst, "sl", kPrinter, c.known);
    ASSERT_TRUE(result) << c.name << ": " << result.error().Message();
    auto calls = printer_->Calls();
    // gtest evaluates each argument once, so the increment counts one print per case.
    ASSERT_EQ(calls.size(), ++printedSoFar) << c.name;
    const auto& envelope = calls.back().envelope;
    EXPECT_EQ(envelope.employee(), c.employee) << c.name;
    EXPECT_EQ(envelope.business_unit().name(), c.venue) << c.name;
    EXPECT_EQ(envelope.printer_config().printer_header(), c.header) << c.name;
    EXPECT_EQ(envelope.data(), "payload") << c.name;
  }
}

TEST_F(DispatcherTest, RoutingRule) {
  // The last row has its only set bit above the low 32: 1 << 32 cut to 32 bits is 0. It is
  // therefore routed by the network flag, which is off, and goes to the cloud although the printer
  // belongs to this register; read as 64 bits it would print locally.
  struct Case {
    std::int64_t interfaceType;
    platform::ObjectId owner;
    bool localNetwork;
    bool local;
  } cases[] = {
      {1, kRegister, false, true},          // this register's printer
      {1, platform::ObjectId(), false, true},  // nobody's printer
      {1, kOtherRegister, true, false},     // another register's, whatever the network says
      {0, kOtherRegister, true, true},      // interface type 0 follows the register's network flag
      {0, kRegister, false, false},
      {std::int64_t{1} << 32, kRegister, false, false},  // 32 bits on the wire: this is 0
  };
  std::size_t printedSoFar = 0;
  std::size_t forwardedSoFar = 0;
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.interfaceType) + " " + c.owner.Hex() + " " +
                              (c.localNetwork ? "local network" : "no local network");
    printerRecord_.InterfaceType = c.interfaceType;
    printerRecord_.CashRegister = c.owner;
    storePrinter();
    register_.LocalNetwork = c.localNetwork;
    storeRegister();
    ASSERT_TRUE(print("payload", ds::PrintedOrderConst)) << label;
    // Both totals are checked after every case, so a job sent down both routes or neither fails.
    // Local and cloud counts run 1/0, 2/0, 2/1, 3/1, 3/2, 3/3.
    printedSoFar += c.local ? 1 : 0;
    forwardedSoFar += c.local ? 0 : 1;
    EXPECT_EQ(printer_->CallCount(), printedSoFar) << label;
    EXPECT_EQ(cloud_->Jobs().size(), forwardedSoFar) << label;
  }
}

TEST_F(DispatcherTest, CloudPathHandsOverTheJobUntranslatedAndReportsItsFailure) {
  // The interface type stays 1, so another register as owner is enough to send the job to the
  // cloud.
  printerRecord_.CashRegister = kOtherRegister;
  storePrinter();
  ::unsetenv(gRPCLogicPrinterService::kTargetVariable);  // the local printer service plays no part
  ASSERT_TRUE(print("ticket bytes", ds::PrintedOrderConst));
  ASSERT_TRUE(print("ticket bytes", ds::PrintedOrderConst));
  auto jobs = cloud_->Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].PrinterId, kPrinter);
  EXPECT_EQ(jobs[0].Type, ds::PrintedOrderConst);
  EXPECT_EQ(jobs[0].Data, platform::Bytes("ticket bytes"));
  // The text form of a UUID: 32 hex digits and 4 hyphens.
  EXPECT_EQ(jobs[0].Uuid.size(), 36u);
  EXPECT_NE(jobs[0].Uuid, jobs[1].Uuid) << "every forwarded job has an id of its own";
  EXPECT_EQ(printer_->CallCount(), 0u);
  EXPECT_TRUE((reports_.Count() == 0));

  cloud_->Refuse();
  auto refused = print("ticket bytes", ds::PrintedOrderConst);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(InternalErrors::ErrPrintingFailed));
  EXPECT_EQ(refused.error().Message(), "Prišlo je do napake pri tiskanju računa");
  // Two accepted jobs and the refused one; a retry would have made a fourth.
  EXPECT_EQ(cloud_->Jobs().size(), 3u) << "no retry";
  ASSERT_EQ(reports_.Count(), 1u);
  // The report keeps the link's own error text, while the caller gets the general message checked
  // above.
  EXPECT_EQ(reports_.Messages()[0], "rpc error: code = Unavailable desc = no route to the cloud");
}

TEST_F(DispatcherTest, AbsentCloudLinkFailsTheCloudPath) {
  printerRecord_.CashRegister = kOtherRegister;
  storePrinter();
  // Built without a deadline argument, so it runs with kPrintDeadline. The cloud_ of the fixture
  // plays no part here.
  dispatcher_ = std::make_unique<PrintDispatcher>(std::make_shared<gRPCLogicPrinterService::PrinterServiceClient>(),
                                             Seams::AbsentCloudLink(), db_);
  auto result = print("x", ds::PrintedOrderConst);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().Is(InternalErrors::ErrPrintingFailed));
  ASSERT_EQ(reports_.Count(), 1u);
  EXPECT_EQ(reports_.Messages()[0], "cloud link: SendPrintRequest: not available");
}

TEST_F(DispatcherTest, EmployeeText) {
  // Each payload is empty, which protobuf decodes as a message with default values, so the invoice
  // row doesn't fail on decoding and reaches the employee text.
  struct Case {
    std::string name;
    platform::ObjectId employee;
    std::int64_t type;
    std::optional<std::string> employeeText;  // nothing: the print fails with not found
  } cases[] = {
      {"the employee's name, not the print name", kEmployee, ds::PrintedOrderConst, "Ana Novak"},
      {"permission 103 hides the name", kViewsAllBills, ds::InvoiceConst, ""},
      {"a delivery ticket needs no employee", platform::ObjectId(), ds::WoltPrintOrder, ""},
      {"a delivery ticket names nobody", kEmployee, ds::WoltPrintOrder, ""},
      {"any other print needs one", platform::ObjectId(), ds::PrinterBeep, std::nullopt},
      {"an unknown employee", *platform::ObjectId::FromHex("0000000000000000000000e9"), ds::TestPrintout,
       std::nullopt},
  };
  for (const auto& c : cases) {
    // Counted anew for each case because some cases print nothing, and those must leave the count
    // unchanged.
    const std::size_t before = printer_->CallCount();
    auto result = print("", c.type, c.employee);
    if (!c.employeeText) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_TRUE(result.error().Is(InternalErrors::ErrNotFound)) << c.name;
      EXPECT_EQ(printer_->CallCount(), before) << c.name;
      continue;
    }
    ASSERT_TRUE(result) << c.name << ": " << result.error().Message();
    ASSERT_EQ(printer_->CallCount(), before + 1) << c.name;
    EXPECT_EQ(printer_->Calls().back().envelope.employee(), *c.employeeText) << c.name;
  }
}

TEST_F(DispatcherTest, LogoOfTheReceiptWinsOverThePrinters) {
  // The printer gets a logo of its own, so a receipt logo that is missing or unusable shows as a
  // fallback to the printer's image and not as an empty one.
  printerRecord_.LogoId = kPrinterLogo;
  storePrinter();
  struct Case {
    std::string name;
    std::string payload;
    std::int64_t type;
    std::string image;
  } cases[] = {
      {"the receipt's own", receiptWithLogo(kReceiptLogo.Hex()), ds::InvoiceConst, "cmVjZWlwdA=="},
      {"the receipt's id in upper case", receiptWithLogo("00000000000000000000001B"), ds::InvoiceConst,
       "cmVjZWlwdA=="},
      {"no receipt logo", receiptWithLogo(platform::ObjectId().Hex()), ds::InvoiceConst, "cHJpbnRlcg=="},
      {"empty receipt logo id", receiptWithLogo(""), ds::InvoiceConst, "cHJpbnRlcg=="},
      {"receipt logo id not hex", receiptWithLogo("not-an-id"), ds::InvoiceConst, "cHJpbnRlcg=="},
      {"receipt logo stored in another size only", receiptWithLogo("00000000000000000000002b"), ds::InvoiceConst,
       "cHJpbnRlcg=="},
      {"other kinds are not read as receipts", receiptWithLogo(kReceiptLogo.Hex()), ds::SlipPrintout,
       "cHJpbnRlcg=="},
  };
  // A logo of the receipt's id stored only in another size.
  ASSERT_TRUE(db_->CreateLogos(
      ctx_, kSet, platform::List<ds::Logo>{{"other-9", *platform::ObjectId::FromHex("00000000000000000000002b"),
                                             "b3RoZXI=", 9, ""}}));
  for (const auto& c : cases) {
    const std::size_t before = printer_->CallCount();
    auto result = print(c.payload, c.type);
    ASSERT_TRUE(result) << c.name << ": " << result.error().Message();
    ASSERT_EQ(printer_->CallCount(), before + 1) << c.name;
    EXPECT_EQ(printer_->Calls().back().envelope.printer_config().image_base64(), c.image) << c.name;
  }

  // With no logo on the receipt and an unknown id on the printer both lookups give nothing, and
  // the print still goes out, without an image.
  printerRecord_.LogoId = *platform::ObjectId::FromHex("00000000000000000000009f");  // not stored
  storePrinter();
  ASSERT_TRUE(print(receiptWithLogo(""), ds::InvoiceConst));
  EXPECT_EQ(printer_->Calls().back().envelope.printer_config().image_base64(), "");
}

TEST_F(DispatcherTest, AReceiptThatDoesNotDecodeIsNotPrinted) {
  // Every byte has its continuation bit set, so the first protobuf field tag never ends and the
  // receipt can't be decoded.
  auto result = print("\xff\xff\xff", ds::InvoiceConst);
  ASSERT_FALSE(result);
  // The decoding error comes back as it is, unlike a failure of the route, which is turned into
  // ErrPrintingFailed.
  EXPECT_FALSE(result.error().Is(InternalErrors::ErrPrintingFailed));
  EXPECT_EQ(printer_->CallCount(), 0u);
  // The same bytes as another kind go out unread.
  EXPECT_TRUE(print("\xff\xff\xff", ds::SlipPrintout));
}

TEST_F(DispatcherTest, PrinterWithoutBusinessUnitPrintsTheBusinessUnitsHeaderAndFooter) {
  printerRecord_.BusinessUnit = platform::ObjectId();
  storePrinter();
  ASSERT_TRUE(print("", ds::TestPrintout));
  // Read here, before the second print, because printed() expects exactly one call.
  EXPECT_EQ(printed().printer_config().printer_header(), "Dobrodošli");
  EXPECT_EQ(printed().printer_config().printer_footer(), "Hvala");

  // The printer's own "Kuhinja" and "Konec" are still stored, so a fallback to them on empty texts
  // would be seen.
  register_.BusinessUnit.PrinterHeader.clear();
  register_.BusinessUnit.PrinterFooter.clear();
  storeRegister();
  ASSERT_TRUE(print("", ds::TestPrintout));
  const auto last = printer_->Calls().back().envelope.printer_config();
  EXPECT_EQ(last.printer_header(), "") << "even empty, the printer's own does not come back";
  EXPECT_EQ(last.printer_footer(), "");
}

TEST_F(DispatcherTest, LocalTypesOutOfRangeGoOutAsInvalid) {
  // One value below the range and two above it. The wire type turns into the invalid one, yet the
  // print succeeds and the payload goes out unchanged.
  for (std::int64_t type : {std::int64_t{-1}, std::int64_t{40}, std::int64_t{1000}}) {
    ASSERT_TRUE(print("raw", type)) << type;
    EXPECT_EQ(printer_->Calls().back().envelope.report_type(), PrintService::InvalidPrintout) << type;
    EXPECT_EQ(printer_->Calls().back().envelope.data(), "raw") << type;
  }
  ASSERT_TRUE(print("", ds::TestPrintout));
  EXPECT_EQ(printer_->Calls().back().envelope.report_type(), PrintService::TestPrintout);
}

TEST_F(DispatcherTest, StoreFailuresEndThePrintBeforeItIsRouted) {
  // A cash register without a printer: its printer id is the nil id, which names no printer.
  auto noPrinter = dispatcher_->Print(as(kEmployee), "", ds::TestPrintout, "sl", platform::ObjectId());
  ASSERT_FALSE(noPrinter);
  EXPECT_TRUE(noPrinter.error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(printer_->CallCount(), 0u);
  EXPECT_TRUE(cloud_->Jobs().empty());
}

TEST_F(DispatcherTest, EveryFailureOfThePrinterServiceIsReportedAndAnsweredAlike) {
  // The cases build on each other and must stay in this order: what one arranges lasts into the
  // next. That is why "slow" first sets the status back to OK, and its 300 ms dispatcher serves
  // the two cases after it.
  struct Case {
    std::string name;
    std::function<void()> arrange;
  } cases[] = {
      {"failing", [this] { printer_->SetStatus(grpc::Status(grpc::StatusCode::INTERNAL, "head jammed")); }},
      {"slow",
       [this] {
         printer_->SetStatus(grpc::Status::OK);
         // 20 s would still be within the default deadline of 30 s; the 300 ms deadline is what
         // makes this print fail, and quickly.
         printer_->SetDelay(20s);
         makeDispatcher(300ms);
       }},
      {"stopped", [this] { printer_->Stop(); }},
      {"unset", [] { ::unsetenv(gRPCLogicPrinterService::kTargetVariable); }},
  };
  for (const auto& c : cases) {
    c.arrange();
    // Drops the reports of the case before, so the counts below are those of one print.
    reports_.Clear();
    auto result = print("", ds::TestPrintout);
    ASSERT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error().Is(InternalErrors::ErrPrintingFailed)) << c.name;
    EXPECT_EQ(result.error().Message(), "Prišlo je do napake pri tiskanju računa") << c.name;
    // An unset address is reported by the client when it dials and again here.
    EXPECT_EQ(reports_.Count(), c.name == "unset" ? 2u : 1u) << c.name;
  }
}

// A print whose wait on the cloud the caller's stop ended fails as any other, is not reported, and its
// answer stays the stop's doing for the callers above; a real failure once the stop has come is reported
// as ever.
TEST_F(DispatcherTest, APrintTheStopEndedIsNoReportHereOrAbove) {
  // The order matters: the hung case has to run before the first Refuse, which can't be undone.
  struct Case {
    std::string name;
    bool local;  // else through the cloud, which hangs or else refuses
    bool hangs;
    bool stopsDoing;
    std::size_t reports;
  } cases[] = {
      {"a hung cloud", false, true, true, 0},
      {"a cloud that refuses once the stop came", false, false, false, 1},
      // Reported by the client as it dials, and here.
      {"no printer service address once the stop came", true, false, false, 2},
  };
  for (const auto& c : cases) {
    printerRecord_.CashRegister = c.local ? kRegister : kOtherRegister;
    storePrinter();
    cloud_->Hang(c.hangs);
    if (!c.hangs) cloud_->Refuse();
    ::unsetenv(gRPCLogicPrinterService::kTargetVariable);
    // Jobs of earlier cases stay recorded, so the stopper waits for one more than there are now.
    const std::size_t jobsBefore = cloud_->Jobs().size();
    auto [signal, stop] = platform::Context::Background().WithCancel();
    // The stop travels in the context beside the employee, and signal is a context of its own.
    // Cancelling it is therefore the stop and not the caller giving up, which a print ignores.
    const platform::Context ctx = platform::WithStop(as(kEmployee), signal);
    // Here the stop has come before the print starts, but the failure has another cause. It must
    // be reported and must not be taken for the stop's doing.
    if (!c.hangs) stop();
    reports_.Clear();
    // The stop comes while the print waits.
    std::thread stopper([&, stop = stop] {
      if (!c.hangs) return;
      cloud_->WaitForJobs(jobsBefore + 1);
      stop();
    });
    auto result = dispatcher_->Print(ctx, "", ds::TestPrintout, "sl", kPrinter);
    // Joined before any ASSERT: leaving the test with a thread still joinable would end the whole
    // process.
    stopper.join();
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().Message(), "Prišlo je do napake pri tiskanju računa") << c.name;
    EXPECT_EQ(platform::EndedByTheStop(ctx, result.error()), c.stopsDoing) << c.name;
    EXPECT_EQ(reports_.Count(), c.reports) << c.name;
  }
}

TEST_F(DispatcherTest, ACallerThatGivesUpDoesNotStopThePrint) {
  auto [caller, cancel] = as(kEmployee).WithCancel();
  // Cancelled before Print is called, so a dispatcher that passed on the caller's context would
  // fail at once.
  cancel();
  ASSERT_TRUE(dispatcher_->Print(caller, "", ds::TestPrintout, "sl", kPrinter));
  auto calls = printer_->Calls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].deadline) << "the print's own deadline bounds the call";
}

TEST(FormatBusinessUnitAddress, JoinsThePartsThatAreThere) {
  // Blanks are trimmed after postal code and city are joined: " 1000" and "Kranj " become " 1000
  // Kranj " and then "1000 Kranj". With no city, "1000 " is cut to "1000", so a missing part
  // leaves neither a stray blank nor a comma.
  struct Case {
    std::string street, house, postal, city, want;
  } cases[] = {
      {"Trg 3", "4a", "1000", "Ljubljana", "Trg 3, 4a, 1000 Ljubljana"},
      {"Trg 3", "", "", "Ljubljana", "Trg 3, Ljubljana"},
      {"", "", "", "Ljubljana", "Ljubljana"},
      {"", "", "1000", "", "1000"},
      {"", "4a", "1000", "", "4a, 1000"},
      {"Trg 3", "", "", "", "Trg 3"},
      {"", "", " 1000", "Kranj ", "1000 Kranj"},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    DataStructures::BusinessUnit unit;
    unit.Street = c.street;
    unit.HouseNumber = c.house;
    unit.PostalCode = c.postal;
    unit.City = c.city;
    EXPECT_EQ(formatBusinessUnitAddress(unit), c.want) << c.street << "|" << c.house << "|" << c.postal << "|"
                                                       << c.city;
  }
}

}  // namespace
}  // namespace PrintRequest
