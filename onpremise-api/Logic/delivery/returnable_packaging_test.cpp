// Returnable packaging returns, the cloud's reports, the check and the packaging bill: black-box over a
// real store, the real cloud link talking to the fake cloud, and a recording printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/context/background.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "testing/support/recording_printer.h"

namespace Logic::returnable_packaging_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
namespace rec = CommonLib::DataStructures;
using namespace std::chrono_literals;
using DataStructures::IssuedBill;
using DataStructures::PaymentTypeOnBill;
using DataStructures::ReturnablePackagingItem;
using DataStructures::ReturnablePackagingOnBill;
using DataStructures::ReturnablePackagingType;
using test_support::At;
using test_support::Id;

// Drives packaging returns, cloud reports, the pre-bill check and the packaging bill through a
// whole Root, then looks at what reached the fake cloud, the store, the journal and the printer. A
// bill test stores local types, scripts the cloud's replies with the Cloud helpers and calls
// Delivery as an employee chosen by As. Pushes, journal writes and the state printout run as
// background tasks, so their traces may be read only after WaitForBackgroundTasks. Money is in
// millionths and quantities in hundredths: kUnit / 2 is 0.50 and 300 is three pieces.
constexpr std::int64_t kUnit = 1000000;
const platform::ObjectId kRegister = Id("0000000000000000000000c1");
const platform::ObjectId kUnitId = Id("0000000000000000000000b1");
const platform::ObjectId kPrinter = Id("0000000000000000000000a1");
const platform::ObjectId kAna = Id("0000000000000000000000e1");
const platform::ObjectId kBarred = Id("0000000000000000000000e2");  // holds code 122
const platform::ObjectId kCrate = Id("00000000000000000000ab01");   // 0.50 at 22 %
const platform::ObjectId kBottle = Id("00000000000000000000ab02");  // 1.00, no tax group
const platform::ObjectId kBroken = Id("00000000000000000000ab03");  // 2.00 at -100 %
const platform::ObjectId kUnknown = Id("00000000000000000000ab09");  // no local type

// Adds a Root and a recording printer to the store, link and fake cloud of the base fixture. Setup
// and teardown mirror each other: the link is up before the Root is built and outlives it.
class ReturnablePackagingTest : public gRPCLogic::CloudLinkTest {
 protected:
  void SetUp() override {
    CloudLinkTest::SetUp();
    Connect();
    // The same status_ object goes into the Root as mutexLock below, so the logic under test sees
    // the connected state set here.
    status_->SetConnectedStatus(true);

    // The code under test follows the links of this record: PrinterId leads to the header and
    // footer of the bill, BusinessUnit.Id is the key the cloud is asked with, and BusinessUnitCode
    // and CashRegisterId are copied onto the bill.
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.CashRegisterId = "BL1";
    cashRegister.Country = 1;
    cashRegister.ClientTaxNumber = 12345678;
    cashRegister.PrinterId = kPrinter;
    cashRegister.BusinessUnit.Id = kUnitId;
    cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
    cashRegister.BusinessUnit.LogoId = Id("0000000000000000000000d1");
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::PrinterConfig printer;
    printer.Id = kPrinter;
    printer.PrinterHeader = "Pri Lipi";
    printer.PrinterFooter = "Hvala";
    printer.CashRegister = kRegister;
    ASSERT_TRUE(db_->CreatePrinterConfig(ctx_, printer, kSet));
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    // A PIN must be set here, or the later checks that it is empty on sent records and bills would
    // prove nothing.
    ana.AccessPIN = "1234";
    // Copied once ana is filled in, so the two employees differ only in id and permission, and a
    // refusal of this one can only come from the permission.
    DataStructures::Employee barred = ana;
    barred.Id = kBarred;
    barred.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{DataStructures::PermissionNoIssuing};
    ASSERT_TRUE(db_->CreateEmployees(ctx_, platform::List<DataStructures::Employee>{ana, barred}, kSet));
    // IssueReturnablePackagingBill reads the certificate before it looks at the total or the
    // payment type, so even a bill without fiscal data fails if none is stored.
    const DataStructures::FURSCertificate certificate{Id("0000000000000000000000f1"),
                                                      Fiscalization::testing::kRsaKeyPkcs8, At("2030-01-01T00:00:00Z")};
    ASSERT_TRUE(db_->CreateCertificate(ctx_, kSet, certificate));

    printer_ = std::make_shared<test_support::RecordingPrinter>();
    Collaborators with;
    with.db = db_;
    with.mutexLock = status_;
    with.printRequest = printer_;
    // The link outlives the root in every test; the root only borrows it.
    with.grpc = std::shared_ptr<Seams::CloudLink>(link_.get(), [](Seams::CloudLink*) {});
    logic_ = std::make_unique<Root>(std::move(with));
    // With the clock fixed, the journal event's time can be compared exactly.
    logic_->Area<Clock>().SetClockForTesting([] { return At("2024-06-15T12:00:00Z"); });
  }

  // Background tasks capture a pointer to the Delivery inside the Root, so they have to end before
  // logic_ is destroyed. The Root in turn must go before the base fixture, because it only borrows
  // the link.
  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(20s));
    logic_.reset();
    CloudLinkTest::TearDown();
  }

  // Delivery takes the acting employee from this context value, so it decides whose permission is
  // checked and whose name lands on the record or bill.
  platform::Context As(const platform::ObjectId& employee) const {
    return ctx_.WithValue(usercontext::UserIdCtxKey, employee);
  }

  // Builds a local packaging type. A percentage of nullopt leaves the tax group unset, which the
  // bill treats as 0 %; otherwise it is in hundredths of a percent, so 2200 is 22 %.
  static ReturnablePackagingType Type(const platform::ObjectId& id, std::string name, std::int64_t price,
                                      std::optional<std::int64_t> percentage) {
    ReturnablePackagingType type;
    type.Id = id;
    // Has to run before name is moved from. The code- prefix differs from the cloud- prefix in
    // CloudCounts, so a test can tell which side a bill line took its code from.
    type.PackagingTypeCode = "code-" + name;
    type.ReturnablePackagingName = std::move(name);
    type.Price = price;
    if (percentage) type.VatGroup = DataStructures::VATGroup{Id("00000000000000000000cc01"), "DDV", *percentage};
    return type;
  }

  // Stores the types the bill takes its prices and rates from. kUnknown is left out, so a cloud
  // entry for it matches no type and yields no line. The broken type matters only once the cloud
  // counts it, since the bill walks the cloud's entries and not the types.
  void StorePackagingTypes(bool withBroken = false) {
    DataStructures::ReturnablePackagingConfiguration configuration;
    configuration.ReturnablePackagingEnabled = true;
    configuration.ReturnablePackagings = {Type(kCrate, "Zaboj", kUnit / 2, 2200),
                                          Type(kBottle, "Steklenica", kUnit, std::nullopt)};
    if (withBroken) configuration.ReturnablePackagings.push_back(Type(kBroken, "Sod", 2 * kUnit, -10000));
    ASSERT_TRUE(db_->CreateReturnablePackagingConfiguration(ctx_, configuration, kSet));
  }

  // The cloud's count for the bill: per entry, the packaging id and the issued and returned hundredths.
  struct Counted {
    platform::ObjectId id;
    std::int64_t issued, returned;
    std::int64_t pricePerItem = 7 * kUnit;  // never used by the bill
  };
  // Scripts the count that both the check and the bill ask for. The default price of 7.00 differs
  // from the local 0.50 and 1.00, so a bill priced by the cloud would show up in the totals.
  void CloudCounts(std::vector<Counted> entries) {
    pb::ReturnablePackagingsForBill reply;
    for (const auto& e : entries) {
      auto* entry = reply.add_returnable_packagings_for_bill();
      entry->set_returnable_packaging_id(e.id.Hex());
      // substr(20) keeps the last four of the 24 hex digits, so kCrate becomes cloud-ab01.
      entry->set_packaging_type_code("cloud-" + e.id.Hex().substr(20));
      entry->set_name("Cloud " + e.id.Hex().substr(20));
      entry->set_price_per_item(e.pricePerItem);
      entry->set_total_number_of_issued_returnable_packaging(e.issued);
      entry->set_total_number_of_returned_returnable_packaging(e.returned);
    }
    cloud_->SetReply("GetReturnablePackagingsForBill", reply);
  }
  // Scripts one register status per flag; an empty list stands for a business unit without any
  // reported register.
  void CloudStatuses(std::vector<bool> active) {
    pb::ReturnablePackagingStatuses reply;
    for (bool on : active) {
      auto* status = reply.add_statuses();
      status->set_id(Id("0000000000000000000000c9").Hex());
      // The size already includes the entry just added, so the names start at BL1.
      status->set_cash_register("BL" + std::to_string(reply.statuses_size()));
      status->set_cash_register_status(on);
    }
    cloud_->SetReply("GetReturnablePackagingStatuses", reply);
  }
  // The flag on this single payment type decides whether a positive bill gets fiscal data, because
  // the bill looks only at the first payment type.
  void CloudPaymentTypes(bool taxCertified) {
    pb::PaymentTypesOnBill reply;
    auto* cash = reply.add_payment_types_on_bill();
    cash->set_payment_type_id(Id("00000000000000000000fa01").Hex());
    cash->set_name("Gotovina");
    cash->set_tax_certification(taxCertified);
    cloud_->SetReply("GetReturnablePackagingPaymentTypes", reply);
  }

  // The packaging bill the cloud received, decoded.
  pb::IssuedBill SentPackagingBill() {
    // Only for tests that send exactly one packaging bill; with two, read CallsTo directly. It
    // returns a value, so it cannot use ASSERT macros, and a missing call yields an empty message
    // instead of calling back() on an empty list.
    auto calls = cloud_->CallsTo("CreateReturnablePackagingIssuedBill");
    EXPECT_EQ(calls.size(), 1u);
    return calls.empty() ? pb::IssuedBill() : calls.back().Request<pb::IssuedBill>();
  }

  // A failed read is recorded as a test failure and gives an empty list, so callers can go on to
  // check the size.
  std::vector<rec::JournalEvent> Journal() {
    auto read = db_->GetJournalEvents(ctx_);
    EXPECT_TRUE(read);
    return read ? std::vector<rec::JournalEvent>(read->Events.begin(), read->Events.end())
                : std::vector<rec::JournalEvent>{};
  }

  std::shared_ptr<test_support::RecordingPrinter> printer_;
  std::unique_ptr<Root> logic_;
};

// ---- returns ----

ReturnablePackagingOnBill TwoItemReturn() {
  // Carries front-end values that ReturnReturnablePackaging must replace: uuid, type, sent flag
  // and the first payment's amount of 1. The items come to 3 x 0.50 + 2 x 1.00 = 3.50, which the
  // tests write as 7 * kUnit / 2. The card's 9.00 disagrees with that sum but has to survive,
  // since only the first payment is overwritten.
  ReturnablePackagingOnBill body;
  ReturnablePackagingItem crates{"item-1", kCrate, "Zaboj", 300, kUnit / 2, 3 * kUnit / 2};
  ReturnablePackagingItem bottles{"item-2", kBottle, "Steklenica", 200, kUnit, 2 * kUnit};
  body.ReturnablePackaging = {crates, bottles};
  PaymentTypeOnBill cash;
  cash.PaymentTypeID = Id("00000000000000000000fa01");
  cash.Name = "Gotovina";
  cash.TotalPrice = 1;
  cash.TipAmount = 5;
  PaymentTypeOnBill card = cash;
  card.PaymentTypeID = Id("00000000000000000000fa02");
  card.Name = "Kartica";
  card.TotalPrice = 9 * kUnit;
  body.PaymentType = {cash, card};
  body.UUId = "front-end-uuid";
  body.Type = "whatever";
  body.SentToCloud = true;  // the front end's word does not count
  return body;
}

TEST_F(ReturnablePackagingTest, AReturnIsSummedStoredJournalledPushedAndPrinted) {
  StorePackagingTypes();
  ASSERT_TRUE(logic_->Area<Delivery>().ReturnReturnablePackaging(As(kAna), TwoItemReturn()));
  // The push and the journal write are background tasks, so the checks below would race them
  // without this wait. The receipt is printed within the call itself.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(20s));

  // The cloud got the record with the sum on it and the first payment, the second as sent.
  auto pushes = cloud_->CallsTo("AddReturnablePackaging");
  ASSERT_EQ(pushes.size(), 1u);
  auto pushed = pushes[0].Request<pb::ReturnablePackagingOnBill>();
  EXPECT_EQ(pushed.total_price(), 7 * kUnit / 2);
  ASSERT_EQ(pushed.payment_type_size(), 2);
  EXPECT_EQ(pushed.payment_type(0).total_price(), 7 * kUnit / 2);
  EXPECT_EQ(pushed.payment_type(1).total_price(), 9 * kUnit);
  EXPECT_EQ(pushed.type(), "returned_returnable_packaging");
  // A UUID in its usual text form has 36 characters, hyphens included.
  EXPECT_EQ(pushed.uuid().size(), 36u);
  EXPECT_NE(pushed.uuid(), "front-end-uuid");
  EXPECT_EQ(pushed.employee().name(), "Ana");
  EXPECT_EQ(pushed.employee().access_pin(), "");

  // The cloud took it, so the push marked it sent: nothing is left for the packaging push.
  auto unsent = db_->GetAllReturnablePackagings(ctx_);
  ASSERT_TRUE(unsent);
  EXPECT_TRUE(unsent->empty());

  auto journal = Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].Action, "returnable_packaging_returned");
  EXPECT_EQ(journal[0].Timestamp, At("2024-06-15T12:00:00Z"));
  const auto* payload = std::get_if<rec::JournalReturnablePackagingReturnedData>(&journal[0].Data);
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(payload->UUID, pushed.uuid());
  EXPECT_EQ(payload->Type, "returned_returnable_packaging");
  ASSERT_EQ(payload->PaymentTypes.size(), 2u);
  // The payment shows the computed 3.50 in place of the 1 that was sent, while the tip of 5 passes
  // through untouched.
  EXPECT_EQ(payload->PaymentTypes[0], (rec::JournalPaymentType{Id("00000000000000000000fa01"), "Gotovina",
                                                               7 * kUnit / 2, 5}));
  ASSERT_EQ(payload->ReturnablePackagingItems.size(), 2u);
  EXPECT_EQ(payload->ReturnablePackagingItems[1],
            (rec::JournalReturnablePackagingItem{"item-2", kBottle.Hex(), 200, "Steklenica"}));

  // The deposit receipt: whole pieces, the deposit without bill or returned amounts.
  auto printed = printer_->All();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].reportType, DataStructures::ReturnablePackagingPrintout);
  EXPECT_EQ(printed[0].printer, kPrinter);
  PrintService::ReturnablePackaging receipt;
  ASSERT_TRUE(receipt.ParseFromString(printed[0].payload));
  ASSERT_EQ(receipt.packaging_size(), 2);
  // The record's 300 hundredths are printed as 3 pieces.
  EXPECT_EQ(receipt.packaging(0).quantity(), 3);
  EXPECT_EQ(receipt.total_deposit(), receipt.total());
  EXPECT_EQ(receipt.type(), "returned_returnable_packaging");
}

// The cases share one store and run in this order on purpose of their effects: records pile up
// from case to case, and losing the cloud comes last because nothing can be scripted on it
// afterwards.
TEST_F(ReturnablePackagingTest, AReturnStaysRecordedUnsentWhenThePrintOrTheCloudFails) {
  StorePackagingTypes();
  struct Case {
    std::string name;
    std::function<void()> arrange;
    bool printFails;
  } cases[] = {
      {"the printer fails", [&] { printer_->FailWith(platform::Error::New("paper out")); }, true},
      {"the cloud refuses",
       [&] {
         // Clears the printer failure left by the case before, so that only the cloud fails here.
         printer_->FailWith({});
         cloud_->SetStatus("AddReturnablePackaging", grpc::Status(grpc::StatusCode::INTERNAL, "boom"));
       },
       false},
      {"the cloud is gone", [&] { cloud_.reset(); }, false},
  };
  // Counts the cases run so far. The first record was pushed successfully, so the unsent ones
  // number one less: 1 after the second case, 2 after the third.
  size_t stored = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    auto returned = logic_->Area<Delivery>().ReturnReturnablePackaging(As(kAna), TwoItemReturn());
    if (c.printFails) {
      // Printing is the last step, so this error reaches the caller when the record is already
      // stored and its push and journal write are under way. The printer's own error is reported
      // separately and replaced by ErrPrintingFailed.
      ASSERT_FALSE(returned);
      EXPECT_TRUE(returned.error().Is(InternalErrors::ErrPrintingFailed));
      EXPECT_EQ(returned.error().Message(), "Prišlo je do napake pri tiskanju računa");
    } else {
      // A failed push does not fail the return: its result is dropped in the background task and
      // the record simply stays unsent.
      EXPECT_TRUE(returned) << returned.error().Message();
    }
    ASSERT_TRUE(platform::WaitForBackgroundTasks(20s));
    // The first case's push went through; every later one is left for the packaging push, unsent.
    if (stored++ == 0) continue;
    auto unsent = db_->GetAllReturnablePackagings(ctx_);
    ASSERT_TRUE(unsent);
    ASSERT_EQ(unsent->size(), stored - 1);
    for (const auto& record : *unsent) {
      EXPECT_FALSE(record.SentToCloud);
      EXPECT_EQ(record.TotalPrice, 7 * kUnit / 2);
    }
  }
  // One event per case, the failed print included, because the journal writer starts before
  // printing and does not depend on the push.
  EXPECT_EQ(Journal().size(), 3u);
}

// Both refusals return before a uuid is made, a record stored or a task started. The employee is
// looked up first, so the unpaid return needs a known employee to get as far as the payment check.
TEST_F(ReturnablePackagingTest, AReturnWithoutPaymentTypeOrEmployeeIsRefusedAndNothingHappens) {
  StorePackagingTypes();
  ReturnablePackagingOnBill unpaid = TwoItemReturn();
  unpaid.PaymentType = {};
  auto refused = logic_->Area<Delivery>().ReturnReturnablePackaging(As(kAna), unpaid);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Message(), "returnable packaging return has no payment type");
  auto unknown = logic_->Area<Delivery>().ReturnReturnablePackaging(
      As(Id("0000000000000000000000ee")), TwoItemReturn());
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().Is(InternalErrors::ErrNotFound));

  // Waiting first gives a task started by mistake the time to leave a trace, so the emptiness
  // checks below mean something.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(20s));
  EXPECT_TRUE(cloud_->CallsTo("AddReturnablePackaging").empty());
  EXPECT_TRUE(printer_->All().empty());
  EXPECT_TRUE(Journal().empty());
  auto unsent = db_->GetAllReturnablePackagings(ctx_);
  ASSERT_TRUE(unsent);
  EXPECT_TRUE(unsent->empty());
}

// ---- types, configuration, relays and the check ----

TEST_F(ReturnablePackagingTest, WithoutConfigurationTheSettingsReadDisabledAndTheTypesAndBillNotFound) {
  // A missing configuration is answered as a disabled one here, whereas the list of types below
  // reports it as not found.
  auto configuration = logic_->Area<Tabs>().GetReturnablePackagingConfiguration(As(kAna));
  ASSERT_TRUE(configuration);
  EXPECT_EQ(*platform::json::Encode(*configuration),
            R"({"returnable_packaging_enabled":false,"returnable_packagings":[]})");
  auto types = logic_->Area<Tabs>().GetReturnablePackagingTypes(As(kAna));
  ASSERT_FALSE(types);
  EXPECT_TRUE(types.error().Is(InternalErrors::ErrNotFound));
  // The bill asks the cloud for the count before it reads the local types, so the count is
  // scripted and the missing types are what stops it. Payment types come later and need no reply.
  CloudCounts({{kCrate, 100, 0}});
  auto bill = logic_->Area<Delivery>().IssueReturnablePackagingBill(As(kAna));
  ASSERT_FALSE(bill);
  EXPECT_TRUE(bill.error().Is(InternalErrors::ErrNotFound));
}

TEST_F(ReturnablePackagingTest, TheReportsAreAskedForThisBusinessUnitOrTheRegisterGiven) {
  CloudStatuses({true, false});
  auto statuses = logic_->Area<Delivery>().GetReturnablePackagingStatuses(As(kAna));
  ASSERT_TRUE(statuses) << statuses.error().Message();
  ASSERT_EQ(statuses->size(), 2u);
  EXPECT_FALSE((*statuses)[1].CashRegisterStatus);
  ASSERT_TRUE(logic_->Area<Delivery>().GetReturnablePackagingStatistics(As(kAna)));
  // No register with this id is stored. The two calls that take an id pass it on without reading
  // the register settings, so they still succeed.
  const platform::ObjectId other = Id("0000000000000000000000c7");
  ASSERT_TRUE(logic_->Area<Delivery>().GetReturnablePackagingDetailsByCashRegisterId(As(kAna), other));
  ASSERT_TRUE(logic_->Area<Delivery>().GetReturnablePackagingByPaymentTypesTurnover(As(kAna), other));
  for (const char* method : {"GetReturnablePackagingStatuses", "GetReturnablePackagingStatistics"}) {
    auto calls = cloud_->CallsTo(method);
    ASSERT_EQ(calls.size(), 1u) << method;
    // The settings hold a register id and a business unit id; these two reports must send the
    // latter.
    EXPECT_EQ(calls[0].Request<pb::BusinessUnitId>().id(), kUnitId.Hex()) << method;
  }
  for (const char* method :
       {"GetReturnablePackagingDetailsByCashRegisterId", "GetReturnablePackagingByPaymentTypesTurnover"}) {
    auto calls = cloud_->CallsTo(method);
    ASSERT_EQ(calls.size(), 1u) << method;
    EXPECT_EQ(calls[0].Request<pb::CashRegisterId>().id(), other.Hex()) << method;
  }

  // A cloud that answers too late fails the relay within the caller's deadline.
  cloud_->SetDelay("GetReturnablePackagingStatuses", 5s);
  // The limit of 4 s below lies between this 300 ms deadline and the cloud's 5 s delay, so the
  // test passes only if the deadline really cut the call short.
  auto [hurried, cancel] = As(kAna).WithTimeout(300ms);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(logic_->Area<Delivery>().GetReturnablePackagingStatuses(hurried));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  cancel();
}

// The check sums (issued - returned) x price over the entries and answers true at zero or less
// without looking at the statuses. Above zero, one inactive register is enough for false, and an
// empty status list holds none, so it gives true.
TEST_F(ReturnablePackagingTest, TheBillMayBeIssuedWhenNothingIsOutstandingOrEveryRegisterIsActive) {
  struct Case {
    std::string name;
    std::vector<Counted> counted;
    std::vector<bool> statuses;
    bool want;
  } cases[] = {
      {"outstanding 0, a register inactive", {{kCrate, 300, 100}, {kBottle, 100, 300}}, {true, false}, true},
      {"more returned than issued", {{kCrate, 0, 500}}, {false}, true},
      {"outstanding, a register inactive", {{kCrate, 300, 100}}, {true, false}, false},
      {"outstanding, every register active", {{kCrate, 300, 100}}, {true, true}, true},
      {"outstanding, no statuses", {{kCrate, 300, 100}}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Counted> counted = c.counted;
    // The second entry of the first case balances the first by its price: 2 x 1.00 against 2 x 1.00.
    for (auto& e : counted) e.pricePerItem = kUnit;
    CloudCounts(counted);
    CloudStatuses(c.statuses);
    auto answer = logic_->Area<Delivery>().CheckifReturnablePackagingBillCanBeIssued(As(kAna));
    ASSERT_TRUE(answer) << answer.error().Message();
    EXPECT_EQ(*answer, c.want);
  }
  // Either question failing fails the check.
  for (const char* method : {"GetReturnablePackagingsForBill", "GetReturnablePackagingStatuses"}) {
    // The replies left from the last case would answer true, so what is seen here is the error
    // itself. EXPECT_FALSE tests whether the Result holds a value, not the answer inside it.
    cloud_->QueueStatus(method, grpc::Status(grpc::StatusCode::INTERNAL, "boom"));
    EXPECT_FALSE(logic_->Area<Delivery>().CheckifReturnablePackagingBillCanBeIssued(As(kAna))) << method;
  }
}

// ---- the packaging bill ----

TEST_F(ReturnablePackagingTest, ThePackagingBillCountsWholePiecesAtLocalPricesWithNetCutToCents) {
  StorePackagingTypes();
  // 1.5 crates: 1 piece; 2.5 bottles: 2 pieces; half a crate: 0 pieces; a packaging unknown here.
  CloudCounts({{kCrate, 150, 0}, {kUnknown, 900, 0}, {kBottle, 400, 150}, {kCrate, 50, 0}});
  CloudPaymentTypes(/*taxCertified=*/true);
  // The lines add up to 0.50 + 2.00 = 2.50, above zero, so this bill takes the full path: number,
  // fiscal data, issued-bill store, confirmation, receipt and cloud.
  ASSERT_TRUE(logic_->Area<Delivery>().IssueReturnablePackagingBill(As(kAna)));
  ASSERT_TRUE(platform::WaitForBackgroundTasks(20s));

  pb::IssuedBill sent = SentPackagingBill();
  auto issued = db_->GetIssuedBillById(ctx_, sent.uuid());
  ASSERT_TRUE(issued) << "a positive total is stored among the issued bills";
  EXPECT_EQ(issued->BillIdentifier, 1);
  EXPECT_EQ(issued->BillBusinessUnitId, "PP1");
  EXPECT_EQ(issued->BillCashRegisterId, "BL1");
  EXPECT_EQ(issued->PrinterHeader, "Pri Lipi");
  EXPECT_EQ(issued->PrinterFooter, "Hvala");
  EXPECT_TRUE(issued->SubsequentSubmit);
  EXPECT_EQ(issued->Employee.Name, "Ana");
  EXPECT_EQ(issued->Employee.AccessPIN, "");
  EXPECT_EQ(issued->CertificateId, Id("0000000000000000000000f1"));
  // Present only because the first payment type is tax-certified.
  ASSERT_TRUE(issued->Fiscalization);
  EXPECT_EQ(issued->Fiscalization->Country, "si");
  EXPECT_EQ(issued->TotalPrice, kUnit / 2 + 2 * kUnit);
  // For the crate, 500000 / 12200 is 40 in integer division, times 10000 gives 400000. For the
  // bottles, 2000000 / 10000 is 200, which gives the full 2000000 back.
  EXPECT_EQ(issued->TotalPriceWithoutVat, 400000 + 2 * kUnit);
  EXPECT_EQ(issued->TotalPriceWithoutDiscount, kUnit / 2 + 2 * kUnit);

  // The zero line is dropped from a positive bill; the others keep the cloud's order.
  ASSERT_EQ(issued->Products.size(), 2u);
  const auto& crate = issued->Products[0];
  EXPECT_EQ(crate.ProductId, kCrate);
  // Code and name come from the cloud's entry, while price and tax rate come from the local type.
  EXPECT_EQ(crate.ProductCode, "cloud-ab01");
  EXPECT_EQ(crate.Name, "Cloud ab01");
  EXPECT_EQ(crate.Quantity, 100);
  EXPECT_EQ(crate.TotalPrice, 500000);
  EXPECT_EQ(crate.PricePerItem, 500000);
  EXPECT_EQ(crate.TotalPriceWithoutVat, 400000);  // 0.50 / 1.22 = 0.4098, cut to 0.40
  EXPECT_EQ(crate.PricePerItemWithoutVat, 400000);
  EXPECT_EQ(crate.VATGroup.Percentage, 2200);
  // The tax is gross less net, 500000 - 400000. An exact 22 % share would be about 90164; the
  // cents cut from the net end up here.
  EXPECT_EQ(crate.VATGroup.TaxAmount, 100000);
  EXPECT_EQ(crate.ProductUUId.size(), 36u);
  // A type without a tax group counts 0 %.
  const auto& bottle = issued->Products[1];
  EXPECT_EQ(bottle.Quantity, 200);
  EXPECT_EQ(bottle.TotalPrice, 2 * kUnit);
  EXPECT_EQ(bottle.TotalPriceWithoutVat, 2 * kUnit);
  EXPECT_EQ(bottle.VATGroup.Percentage, 0);
  EXPECT_EQ(bottle.VATGroup.TaxAmount, 0);

  // Confirmed with the cloud as an issued bill, sent as the packaging bill and marked sent.
  EXPECT_EQ(cloud_->CallsTo("SendBillV2").size(), 1u);
  EXPECT_EQ(sent.total_price(), issued->TotalPrice);
  auto unsent = db_->GetAllReturnablePackagingIssuedBills(ctx_);
  ASSERT_TRUE(unsent);
  EXPECT_TRUE(unsent->empty());
  // Used as a lookup: the bill is already marked sent and so missing from the unsent list, but
  // marking it again by uuid returns it and proves that it was kept.
  auto kept = db_->UpdateReturnablePackagingIssuedBillSendToCloud(ctx_, sent.uuid());
  ASSERT_TRUE(kept) << "kept in the packaging-bill store";
  EXPECT_EQ(kept->Products.size(), 2u);

  // Its receipt is printed from the stored bill; the packaging state prints from its own task.
  auto printed = printer_->Types();
  // The state printout runs in its own task and may come before or after the receipt, so the types
  // are sorted before comparing.
  std::sort(printed.begin(), printed.end());
  EXPECT_EQ(printed, (std::vector<std::int64_t>{DataStructures::InvoiceConst,
                                                DataStructures::ReturnablePackagingStatePrintout}));
}

TEST_F(ReturnablePackagingTest, ABillOfNothingOutstandingIsOnlyKeptAndSent) {
  StorePackagingTypes();
  // More returned than issued: -1 and 0 pieces; the zero line stays on such a bill.
  CloudCounts({{kCrate, 100, 250}, {kBottle, 50, 0}});
  CloudPaymentTypes(/*taxCertified=*/true);
  ASSERT_TRUE(logic_->Area<Delivery>().IssueReturnablePackagingBill(As(kAna)));
  ASSERT_TRUE(platform::WaitForBackgroundTasks(20s));

  pb::IssuedBill sent = SentPackagingBill();
  // A total of zero or less skips numbering, fiscal data, the issued-bill store, confirmation and
  // the receipt. The bill is still kept in the packaging-bill store and sent to the cloud.
  EXPECT_FALSE(db_->GetIssuedBillById(ctx_, sent.uuid()));
  EXPECT_TRUE(cloud_->CallsTo("SendBillV2").empty());
  // No receipt: only the packaging state, which prints whatever the bill comes to.
  EXPECT_EQ(printer_->Types(), (std::vector<std::int64_t>{DataStructures::ReturnablePackagingStatePrintout}));
  auto kept = db_->UpdateReturnablePackagingIssuedBillSendToCloud(ctx_, sent.uuid());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->BillIdentifier, 0);
  EXPECT_FALSE(kept->Fiscalization);
  EXPECT_EQ(kept->TotalPrice, -kUnit / 2);
  ASSERT_EQ(kept->Products.size(), 2u);
  // (100 - 250) / 100 is -1, because integer division cuts toward zero and not down to -2.
  EXPECT_EQ(kept->Products[0].Quantity, -100);
  // Negative amounts are cut toward zero as well: -500000 / 12200 is -40, times 10000 gives
  // -400000.
  EXPECT_EQ(kept->Products[0].TotalPriceWithoutVat, -400000);
  // Lines of quantity zero are removed only on the positive path, so this one remains.
  EXPECT_EQ(kept->Products[1].Quantity, 0);

  // No number was used up: the next positive bill is number 1.
  CloudCounts({{kBottle, 100, 0}});
  CloudPaymentTypes(/*taxCertified=*/false);
  ASSERT_TRUE(logic_->Area<Delivery>().IssueReturnablePackagingBill(As(kAna)));
  // The bill is sent to the cloud within the call, not by a background task, so the calls can be
  // read without waiting. The first bill was sent too, which makes this one index 1.
  auto calls = cloud_->CallsTo("CreateReturnablePackagingIssuedBill");
  ASSERT_EQ(calls.size(), 2u);
  auto second = db_->GetIssuedBillById(ctx_, calls[1].Request<pb::IssuedBill>().uuid());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->BillIdentifier, 1);
  EXPECT_FALSE(second->Fiscalization) << "the first payment type is not tax-certified";
}

TEST_F(ReturnablePackagingTest, ThePackagingBillIsRefusedBeforeNumberingOrTheCloud) {
  StorePackagingTypes(/*withBroken=*/true);
  CloudPaymentTypes(/*taxCertified=*/false);

  // Code 122 is refused before the cloud is asked anything.
  CloudCounts({{kCrate, 100, 0}});
  // The permission is checked right after the employee is read and before the first cloud request,
  // which is why the call list below is empty.
  auto barred = logic_->Area<Delivery>().IssueReturnablePackagingBill(As(kBarred));
  ASSERT_FALSE(barred);
  EXPECT_TRUE(barred.error().Is(InternalErrors::ErrCantIssueBill));
  EXPECT_TRUE(cloud_->CallsTo("GetReturnablePackagingsForBill").empty());

  // A tax rate of -100 % has no net amount: refused before a number is taken or anything is stored.
  CloudCounts({{kCrate, 100, 0}, {kBroken, 100, 0}});
  // The crate alone would be billable, but one entry with a bad rate fails the whole bill: -10000
  // + 10000 leaves a divisor of 0.
  auto broken = logic_->Area<Delivery>().IssueReturnablePackagingBill(As(kAna));
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().Is(InternalErrors::ErrReturnablePackagingInvalidTaxRate));
  EXPECT_TRUE(cloud_->CallsTo("CreateReturnablePackagingIssuedBill").empty());
  auto unsent = db_->GetAllReturnablePackagingIssuedBills(ctx_);
  ASSERT_TRUE(unsent);
  EXPECT_TRUE(unsent->empty());
  // Asking for a number now returns 1, the first of a fresh store, which shows that neither
  // refusal used one up.
  EXPECT_EQ(*logic_->Area<Counters>().GetCounter(ctx_, Counters::CounterTypeInvoice, "default"), 1);
}

// Storing comes before sending, and marking the bill sent comes after it. A refusal in between
// therefore leaves a numbered bill in both stores, with the packaging one still flagged as unsent.
TEST_F(ReturnablePackagingTest, APackagingBillTheCloudDoesNotTakeStaysStoredUnsent) {
  StorePackagingTypes();
  CloudCounts({{kCrate, 100, 0}});
  CloudPaymentTypes(/*taxCertified=*/false);
  cloud_->SetStatus("CreateReturnablePackagingIssuedBill", grpc::Status(grpc::StatusCode::INTERNAL, "boom"));
  auto failed = logic_->Area<Delivery>().IssueReturnablePackagingBill(As(kAna));
  ASSERT_FALSE(failed);
  // Unlike the push of a return, this send happens in the call itself and its error goes back to
  // the caller with the cloud's text in it.
  EXPECT_NE(failed.error().Message().find("boom"), std::string::npos) << failed.error().Message();
  auto unsent = db_->GetAllReturnablePackagingIssuedBills(ctx_);
  ASSERT_TRUE(unsent);
  ASSERT_EQ(unsent->size(), 1u);
  EXPECT_EQ((*unsent)[0].BillIdentifier, 1);
  EXPECT_FALSE((*unsent)[0].SendToCloud);
  EXPECT_TRUE(db_->GetIssuedBillById(ctx_, (*unsent)[0].UUId)) << "numbered and stored before the send";
}

}  // namespace
}  // namespace Logic::returnable_packaging_test
