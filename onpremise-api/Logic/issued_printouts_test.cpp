/*
 * Checks what the controller sends to the printer, by recording the messages and decoding their
 * payloads. The fixture builds a second controller on the test database with a recording printer
 * and a clock the test owns, and stores a register for it. The tests then change the stored
 * settings and look at what was printed. They cover the deposit receipt, the beep and the
 * order-number slip, including occasions on which no slip may appear. The recorder keeps earlier
 * printouts within a test, so checks count from what was there before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/controller_fixture.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"
#include "testing/support/recording_printer.h"
#include "testing/support/reports.h"

namespace Logic {
namespace {

// The slips printed so far, decoded; every printout must be a slip.
std::vector<PrintService::OrderNumberSlip> SlipsOf(test_support::RecordingPrinter& printer) {
  std::vector<PrintService::OrderNumberSlip> slips;
  for (const auto& printed : printer.All()) {
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a vector.
    EXPECT_EQ(printed.reportType, DataStructures::OrderNumberSlipPrintout);
    PrintService::OrderNumberSlip slip;
    EXPECT_TRUE(slip.ParseFromString(printed.payload));
    slips.push_back(slip);
  }
  return slips;
}

// Adds a printing controller to the base fixture. It shares db_ with the test, so settings stored
// through db_ are what the controller reads.
class DocumentPrintoutsTest : public ControllerTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, since the collaborators below take db_ from it.
    ControllerTest::SetUp();
    Collaborators with;
    with.db = db_;
    with.printRequest = printer_;
    printing_ = std::make_shared<Controller>(std::move(with));
    // The lambda reads now_ at the time of the call, so a slip's date can be compared with the
    // fixture's own time.
    printing_->SetClockForTesting([this] { return now_; });
    // Numbering starts with its default settings; the slip tests store the register again with the
    // flags they need.
    StoreRegister({}, kPrinter);
  }

  // This installation's register with its printer and order-numbering settings.
  void StoreRegister(DataStructures::OrderNumberingConfig numbering, const platform::ObjectId& printer) {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    // The id is the same on every call, so a test can call this again to change the settings of
    // one register; the slip cases depend on the latest call taking effect.
    cashRegister.Id = Id("0000000000000000000000c1");
    cashRegister.PrinterId = printer;
    cashRegister.BusinessUnit.OrderNumberingConfig = numbering;
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  }

  static DataStructures::ReturnablePackagingItem Item(const platform::ObjectId& type, std::int64_t quantity,
                                                      std::int64_t unit) {
    DataStructures::ReturnablePackagingItem item;
    item.ReturnablePackagingId = type;
    // Differs from the configured name on purpose, so the receipt test shows which of the two is
    // printed.
    item.ReturnablePackagingName = "stored name";
    item.Quantity = quantity;
    item.PricePerUnit = unit;
    // The quantity is in hundredths, hence the division: 250 * 100000 / 100 = 250000, which is
    // 0.25.
    item.TotalPrice = quantity * unit / 100;
    return item;
  }

  std::shared_ptr<test_support::RecordingPrinter> printer_ = std::make_shared<test_support::RecordingPrinter>();
  std::shared_ptr<Controller> printing_;
  // Initialised with the object, before SetUp runs, which lets SetUp store the register with this
  // printer.
  const platform::ObjectId kPrinter = Id("0000000000000000000000f7");
  const platform::ObjectId kBottle = Id("0000000000000000000000b7");
  const platform::ObjectId kCrate = Id("0000000000000000000000b8");
};

TEST_F(DocumentPrintoutsTest, DepositReceiptPrintsConfiguredPackagingInWholePieces) {
  DataStructures::ReturnablePackagingConfiguration configured;
  DataStructures::ReturnablePackagingType bottle;
  bottle.Id = kBottle;
  bottle.ReturnablePackagingName = "Steklenica";
  configured.ReturnablePackagings = {bottle};
  ASSERT_TRUE(db_->CreateReturnablePackagingConfiguration(ctx_, configured, kSet));
  DataStructures::ReturnablePackagingOnBill record;
  record.Type = "issued_returnable_packaging";
  // 2.5 bottles at 0.10, and a crate no longer configured.
  record.ReturnablePackaging = {Item(kBottle, 250, 100000), Item(kCrate, 100, 3000000)};

  // The crate's 3000000 must not show up anywhere: the deposit is the bottles' 250000 alone, and
  // the returned total is passed as a negative amount.
  ASSERT_TRUE(printing_->PrintReturnablePackaging(ctx_, record, 12000000, -500000));
  auto printed = printer_->All();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].reportType, DataStructures::ReturnablePackagingPrintout);
  EXPECT_EQ(printed[0].printer, kPrinter);
  PrintService::ReturnablePackaging receipt;
  ASSERT_TRUE(receipt.ParseFromString(printed[0].payload));
  ASSERT_EQ(receipt.packaging_size(), 1);
  EXPECT_EQ(receipt.packaging(0).name(), "Steklenica");
  EXPECT_EQ(receipt.packaging(0).quantity(), 2);
  EXPECT_EQ(receipt.packaging(0).price_per_item(), "0.10");
  EXPECT_EQ(receipt.packaging(0).total(), "0.25");
  EXPECT_EQ(receipt.total_deposit(), "0.25");
  EXPECT_EQ(receipt.total(), "11.75");  // 12.00 - 0.50 + 0.25
  EXPECT_EQ(receipt.type(), "issued_returnable_packaging");
}

TEST_F(DocumentPrintoutsTest, BeepFollowsTheDeliverySettingsAndNeedsThem) {
  // SetUp has stored the register but no Wolt settings, so the not-found error comes from those,
  // and nothing may be printed.
  auto missing = printing_->PrinterBeep(ctx_);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(InternalErrors::ErrNotFound));
  EXPECT_TRUE(printer_->All().empty());

  DataStructures::WoltConfig wolt;
  wolt.PrinterType = 2;
  wolt.NumberOfBeeps = 3;
  ASSERT_TRUE(db_->CreateWoltConfiguration(ctx_, wolt, kSet));
  ASSERT_TRUE(printing_->PrinterBeep(ctx_));
  auto printed = printer_->All();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].reportType, DataStructures::PrinterBeep);
  PrintService::PrintBeepConfig beep;
  ASSERT_TRUE(beep.ParseFromString(printed[0].payload));
  EXPECT_EQ(beep.printer_type(), 2);
  EXPECT_EQ(beep.number_of_beeps(), 3);
}

// Runs the slip decision through a table. In the numbering braces the first flag switches
// numbering on, the second allows printing on order and the third on payment. A slip needs the
// first flag, the flag of its occasion and a non-empty number.
TEST_F(DocumentPrintoutsTest, TheSettingsDecideOnWhichOccasionsTheSlipPrints) {
  struct Case {
    std::string name;
    DataStructures::OrderNumberingConfig numbering;
    std::int64_t occasion;
    std::string number;
    bool printed;
  };
  const std::vector<Case> cases = {
      {"numbering off", {false, true, true, true}, Controller::kPrintOnOrder, "A-7", false},
      {"on order", {true, true, false, false}, Controller::kPrintOnOrder, "A-7", true},
      {"on order, not on payment", {true, true, false, false}, Controller::kPrintOnPayment, "A-7", false},
      {"on payment", {true, false, true, false}, Controller::kPrintOnPayment, "A-7", true},
      {"on payment, not on order", {true, false, true, false}, Controller::kPrintOnOrder, "A-7", false},
      {"no number", {true, true, true, false}, Controller::kPrintOnOrder, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreRegister(c.numbering, kPrinter);
    // Slips from earlier cases stay in the recorder, so each case compares against the count taken
    // just before its call.
    const auto before = SlipsOf(*printer_).size();
    printing_->printOrderNumberSlipIfConfigured(ctx_, c.number, c.occasion);
    ASSERT_EQ(SlipsOf(*printer_).size(), before + (c.printed ? 1 : 0));
    // Without a new slip, back() would be one from an earlier case, or there would be none at all.
    if (!c.printed) continue;
    EXPECT_EQ(SlipsOf(*printer_).back().order_number(), c.number);
    // Dated when it prints.
    EXPECT_EQ(SlipsOf(*printer_).back().date(), now_.Unix());
    EXPECT_EQ(printer_->All().back().printer, kPrinter);
  }
}

TEST_F(DocumentPrintoutsTest, NoPrinterAndReversalsPrintNoSlip) {
  // Created before the calls so that it can see their reports; the slip methods' outcome is
  // checked through these and the printer.
  test_support::ReportCollector reports;
  // A default ObjectId stands for a register without a printer. Numbering is fully on, so the
  // absent printer is the one reason for no slip, and that is not reported as an error.
  StoreRegister({true, true, true, false}, platform::ObjectId());
  printing_->PrintOrderNumberSlip(ctx_, "A-1");
  EXPECT_EQ(reports.Count(), 0u);
  EXPECT_TRUE(SlipsOf(*printer_).empty());

  StoreRegister({true, true, true, false}, kPrinter);
  DataStructures::IssuedBill paid;
  paid.UUId = "paid";
  paid.OrderNumber = "A-2";
  paid.Timestamp = now_;
  // Copied from the paid bill, so it has the same order number and time; the later slip for "paid"
  // shows that number and settings do allow printing, and that being a reversal is what held this
  // one back.
  DataStructures::IssuedBill reversal = paid;
  reversal.UUId = "reversal";
  reversal.ReversalBill = true;
  reversal.ParentId = "paid";
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, paid));
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, reversal));
  printing_->PrintOrderNumberSlipForPaidBill(ctx_, "reversal");
  EXPECT_TRUE(SlipsOf(*printer_).empty());
  printing_->PrintOrderNumberSlipForPaidBill(ctx_, "paid");
  ASSERT_EQ(SlipsOf(*printer_).size(), 1u);
  EXPECT_EQ(SlipsOf(*printer_)[0].order_number(), "A-2");
  // An unknown bill id has to leave a report, unlike the register without a printer above.
  printing_->PrintOrderNumberSlipForPaidBill(ctx_, "missing");
  EXPECT_GT(reports.Count(), 0u);
}

}  // namespace
}  // namespace Logic
