/*
 * Sends printouts to a recording printer and decodes the recorded messages, so the tests can check
 * what was printed, in what order and on which printer. The fixture stores a register with a
 * printer and builds a Root that prints to the recorder. Tests then store the bills, slips or
 * settings they need and call the issuing or tabs area. The recorder only grows within a test, so
 * tables of cases compare its size before and after each call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "testing/support/recording_printer.h"
#include "testing/support/reports.h"

namespace Logic {
namespace {

// The slips printed so far, decoded; every printout must be a slip.
std::vector<PrintService::OrderNumberSlip> SlipsOf(test_support::RecordingPrinter& printer) {
  std::vector<PrintService::OrderNumberSlip> slips;
  // Decodes the whole record on each call, so a test must not mix in other printouts: each would
  // be recorded as a failure here.
  for (const auto& printed : printer.All()) {
    EXPECT_EQ(printed.reportType, DataStructures::OrderNumberSlipPrintout);
    PrintService::OrderNumberSlip slip;
    EXPECT_TRUE(slip.ParseFromString(printed.payload));
    slips.push_back(slip);
  }
  return slips;
}

// The recorder is shared with the Root under test, so what that Root prints can be read back
// through printer_.
class DocumentPrintoutsTest : public RootTest {
 protected:
  // Leaves a register with a printer and default settings in place. Tests that need other settings
  // store a register under the same id, which then takes its place.
  void SetUp() override {
    RootTest::SetUp();
    printing_ = PrintingTo(printer_);
    StoreRegister({}, kPrinter);
  }

  // This installation's register with its printer and order-numbering settings.
  void StoreRegister(DataStructures::OrderNumberingConfig numbering, const platform::ObjectId& printer) {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    // The id is the same on each call, so that the newest settings are the ones in force.
    cashRegister.Id = Id("0000000000000000000000c1");
    cashRegister.PrinterId = printer;
    cashRegister.BusinessUnit.OrderNumberingConfig = numbering;
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  }

  // The total follows from quantity in hundredths times unit price: 250 * 100000 / 100 = 250000,
  // or 0.25. The stored name differs from the configured one, so a receipt that took it from the
  // record would be noticed.
  static DataStructures::ReturnablePackagingItem Item(const platform::ObjectId& type, std::int64_t quantity,
                                                      std::int64_t unit) {
    DataStructures::ReturnablePackagingItem item;
    item.ReturnablePackagingId = type;
    item.ReturnablePackagingName = "stored name";
    item.Quantity = quantity;
    item.PricePerUnit = unit;
    item.TotalPrice = quantity * unit / 100;
    return item;
  }

  std::shared_ptr<test_support::RecordingPrinter> printer_ = std::make_shared<test_support::RecordingPrinter>();
  std::shared_ptr<Root> printing_;
  const platform::ObjectId kPrinter = Id("0000000000000000000000f7");
  const platform::ObjectId kBottle = Id("0000000000000000000000b7");
  const platform::ObjectId kCrate = Id("0000000000000000000000b8");
};

// Covers a part quantity, a packaging type missing from the configuration, and a returned total
// below zero.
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

  // The bill total is 12.00 and the returned total -0.50.
  ASSERT_TRUE(printing_->Area<Issuing>().PrintReturnablePackaging(ctx_, record, 12000000, -500000));
  auto printed = printer_->All();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].reportType, DataStructures::ReturnablePackagingPrintout);
  EXPECT_EQ(printed[0].printer, kPrinter);
  PrintService::ReturnablePackaging receipt;
  ASSERT_TRUE(receipt.ParseFromString(printed[0].payload));
  // The crate is worth 3.00. If it slipped into the sums, the total would read 14.75 instead of
  // 11.75.
  ASSERT_EQ(receipt.packaging_size(), 1);
  EXPECT_EQ(receipt.packaging(0).name(), "Steklenica");
  // The half bottle is dropped from the printed quantity but not from the line's total of 0.25.
  EXPECT_EQ(receipt.packaging(0).quantity(), 2);
  EXPECT_EQ(receipt.packaging(0).price_per_item(), "0.10");
  EXPECT_EQ(receipt.packaging(0).total(), "0.25");
  EXPECT_EQ(receipt.total_deposit(), "0.25");
  EXPECT_EQ(receipt.total(), "11.75");  // 12.00 - 0.50 + 0.25
  EXPECT_EQ(receipt.type(), "issued_returnable_packaging");
}

// The register is already stored, so the first call can only fail on the missing Wolt settings,
// and it must do so before anything is printed.
TEST_F(DocumentPrintoutsTest, BeepFollowsTheDeliverySettingsAndNeedsThem) {
  auto missing = printing_->Area<Issuing>().PrinterBeep(ctx_);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(InternalErrors::ErrNotFound));
  EXPECT_TRUE(printer_->All().empty());

  DataStructures::WoltConfig wolt;
  wolt.PrinterType = 2;
  wolt.NumberOfBeeps = 3;
  ASSERT_TRUE(db_->CreateWoltConfiguration(ctx_, wolt, kSet));
  ASSERT_TRUE(printing_->Area<Issuing>().PrinterBeep(ctx_));
  auto printed = printer_->All();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].reportType, DataStructures::PrinterBeep);
  // Decoding the payload shows that the numbers went through the message and into the right
  // fields.
  PrintService::PrintBeepConfig beep;
  ASSERT_TRUE(beep.ParseFromString(printed[0].payload));
  EXPECT_EQ(beep.printer_type(), 2);
  EXPECT_EQ(beep.number_of_beeps(), 3);
}

// As the cases show, the first numbering flag switches the slips as a whole, the second allows
// them on order and the third on payment. With the first one off nothing prints, although the
// others are on. An empty order number also prints nothing.
TEST_F(DocumentPrintoutsTest, TheSettingsDecideOnWhichOccasionsTheSlipPrints) {
  struct Case {
    std::string name;
    DataStructures::OrderNumberingConfig numbering;
    std::int64_t occasion;
    std::string number;
    bool printed;
  };
  const std::vector<Case> cases = {
      {"numbering off", {false, true, true, true}, Tabs::kPrintOnOrder, "A-7", false},
      {"on order", {true, true, false, false}, Tabs::kPrintOnOrder, "A-7", true},
      {"on order, not on payment", {true, true, false, false}, Tabs::kPrintOnPayment, "A-7", false},
      {"on payment", {true, false, true, false}, Tabs::kPrintOnPayment, "A-7", true},
      {"on payment, not on order", {true, false, true, false}, Tabs::kPrintOnOrder, "A-7", false},
      {"no number", {true, true, true, false}, Tabs::kPrintOnOrder, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreRegister(c.numbering, kPrinter);
    // Slips of earlier cases stay in the recorder, so only the growth belongs to this case.
    const auto before = SlipsOf(*printer_).size();
    printing_->Area<Tabs>().printOrderNumberSlipIfConfigured(ctx_, c.number, c.occasion);
    ASSERT_EQ(SlipsOf(*printer_).size(), before + (c.printed ? 1 : 0));
    // Must come before the checks below: they read the last slip, which without a new print would
    // belong to an earlier case or not exist at all.
    if (!c.printed) continue;
    EXPECT_EQ(SlipsOf(*printer_).back().order_number(), c.number);
    // Dated when it prints.
    EXPECT_EQ(SlipsOf(*printer_).back().date(), now_.Unix());
    EXPECT_EQ(printer_->All().back().printer, kPrinter);
  }
}

// Separates the quiet cases from the failing one: a register without a printer and a reversal
// print nothing, while a bill that cannot be found is reported.
TEST_F(DocumentPrintoutsTest, NoPrinterAndReversalsPrintNoSlip) {
  test_support::ReportCollector reports;
  // An empty id means that the register has no printer. The zero count below shows that this is
  // not reported as an error.
  StoreRegister({true, true, true, false}, platform::ObjectId());
  printing_->Area<Tabs>().PrintOrderNumberSlip(ctx_, "A-1");
  EXPECT_EQ(reports.Count(), 0u);
  EXPECT_TRUE(SlipsOf(*printer_).empty());

  StoreRegister({true, true, true, false}, kPrinter);
  DataStructures::IssuedBill paid;
  paid.UUId = "paid";
  paid.OrderNumber = "A-2";
  paid.Timestamp = now_;
  // Copied from the paid bill, so it carries the same order number. What keeps its slip from
  // printing is that it is a reversal, not a lack of a number.
  DataStructures::IssuedBill reversal = paid;
  reversal.UUId = "reversal";
  reversal.ReversalBill = true;
  reversal.ParentId = "paid";
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, paid));
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, reversal));
  printing_->Area<Tabs>().PrintOrderNumberSlipForPaidBill(ctx_, "reversal");
  EXPECT_TRUE(SlipsOf(*printer_).empty());
  // The same call prints for the original bill, which proves that the settings did allow a slip on
  // payment.
  printing_->Area<Tabs>().PrintOrderNumberSlipForPaidBill(ctx_, "paid");
  ASSERT_EQ(SlipsOf(*printer_).size(), 1u);
  EXPECT_EQ(SlipsOf(*printer_)[0].order_number(), "A-2");
  // The call gives the test no result to look at, so the reports are the only trace of the
  // failure.
  printing_->Area<Tabs>().PrintOrderNumberSlipForPaidBill(ctx_, "missing");
  EXPECT_GT(reports.Count(), 0u);
}

// A stored bill paid through the card service and the card terminal, with both slips stored.
DataStructures::IssuedBill CardPaidBill(const std::string& serviceSlip) {
  // The copy number starts at 2, so that a count can be told from a fresh bill's first copy. The
  // card-service id is left to the caller, because a reversal carries a marker in its place.
  DataStructures::IssuedBill bill;
  bill.UUId = "card-paid";
  bill.BillIdentifier = 5;
  bill.CopyNumber = 2;
  bill.Timestamp = At("2024-06-15T12:00:00Z");
  DataStructures::PaymentTypeOnBill service;
  service.Name = "Kartica ugodnosti";
  service.MyCardsIntegration = true;
  service.PaymentUuid = serviceSlip;
  DataStructures::PaymentTypeOnBill terminal;
  terminal.Name = "Kartica";
  terminal.PosIntegration = true;
  terminal.PaymentUuid = "pos-1";
  // The slips do not follow this list's order; the card-service slip is printed before the
  // terminal's in either case.
  bill.PaymentTypes = {service, terminal};
  return bill;
}

// Checks the sequence of printouts, the flags on each one and the stored copy number afterwards.
// Both cases print the same bill, and only the card-service id differs.
TEST_F(DocumentPrintoutsTest, ACopyPrintsTheReceiptItsSlipsThenCountsTheCopy) {
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = Id("0000000000000000000000c1");
  cashRegister.PrinterId = kPrinter;
  // The terminal slip needs this setting as well as the integration below; with either one off it
  // would be missing from both cases.
  cashRegister.CashRegisterSettings.SlipPrintingSettings.Enabled = true;
  cashRegister.CashRegisterSettings.PosIntegrationConfiguration.PosIntegration = true;
  ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  DataStructures::PosSlip terminalSlip;
  // The slip ids must match the payment ids on the bill, since the slips are looked up by them.
  terminalSlip.PosSlipOutcome.Uuid = "pos-1";
  ASSERT_TRUE(db_->CreatePosSlip(ctx_, terminalSlip));
  DataStructures::MojeKarteSlip serviceSlip;
  serviceSlip.Uuid = "mk-1";
  serviceSlip.Amount = 1000000;
  ASSERT_TRUE(db_->CreateMojeKarteSlip(ctx_, serviceSlip));

  struct Case {
    std::string name;
    std::string serviceSlip;
    std::vector<std::int64_t> printed;
  };
  const std::vector<Case> cases = {
      {"both slips", "mk-1",
       {DataStructures::InvoiceConst, DataStructures::MojeKarteSlipPrintout, DataStructures::SlipPrintout}},
      // A reversal's payment has no stored transaction: no card-service slip, the receipt still says so.
      {"no stored card-service transaction", "doesnt-exists",
       {DataStructures::InvoiceConst, DataStructures::SlipPrintout}},
  };
  // Follows the number the bill should hold: the first case moves it from 2 to 3, the second from
  // 3 to 4.
  std::int64_t stored = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bill = CardPaidBill(c.serviceSlip);
    // The bill is stored anew under the same id for each case, so it has to carry on with the
    // current number.
    bill.CopyNumber = stored;
    ASSERT_TRUE(db_->CreateIssuedBill(ctx_, bill));
    const auto before = printer_->All().size();
    ASSERT_TRUE(printing_->Area<Issuing>().PrintPrintoutBill(ctx_, bill.UUId, true, true, false));
    auto all = printer_->All();
    std::vector<std::int64_t> types;
    // Skips the printouts of earlier cases and keeps only the types, in the order they were
    // printed.
    for (std::size_t i = before; i < all.size(); ++i) types.push_back(all[i].reportType);
    EXPECT_EQ(types, c.printed);
    PrintService::Receipt receipt;
    ASSERT_TRUE(receipt.ParseFromString(all[before].payload));
    EXPECT_EQ(receipt.copy_number(), stored + 1);  // the copy carries the number it is counted as
    EXPECT_TRUE(receipt.is_copy());
    EXPECT_TRUE(receipt.has_slip());
    // Only the case with three printouts has a card-service slip, in second place after the
    // receipt.
    if (c.printed.size() == 3) {
      PrintService::MojeKarteSlip service;
      ASSERT_TRUE(service.ParseFromString(all[before + 1].payload));
      EXPECT_FALSE(service.cut_paper());  // the terminal slip follows
    }
    PrintService::Slip terminal;
    // The terminal slip comes last in both cases, so it is the one that cuts the paper.
    ASSERT_TRUE(terminal.ParseFromString(all.back().payload));
    EXPECT_TRUE(terminal.copy());
    EXPECT_TRUE(terminal.has_bill());
    EXPECT_TRUE(terminal.cut_paper());
    EXPECT_EQ(db_->GetIssuedBillById(ctx_, bill.UUId)->CopyNumber, stored + 1);
    stored += 1;
  }
}

// The card-service slip would be the next printout and the copy count would follow it; neither may
// happen once the receipt has failed.
TEST_F(DocumentPrintoutsTest, AFailedReceiptPrintsNothingAfterIt) {
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, CardPaidBill("mk-1")));
  printer_->FailWith(platform::Error::New("offline"));
  auto printed = printing_->Area<Issuing>().PrintPrintoutBill(ctx_, "card-paid", true, true, false);
  ASSERT_FALSE(printed);
  EXPECT_TRUE(printed.error().Is(InternalErrors::ErrPrintingFailed));
  // The recorder also keeps the attempt that failed. A count of one therefore means that the
  // receipt was tried and no slip was sent after it.
  EXPECT_EQ(printer_->All().size(), 1u);
  EXPECT_EQ(db_->GetIssuedBillById(ctx_, "card-paid")->CopyNumber, 2);
}

// A slip prints if slip printing is on and it is either a reprint or merchant copies are switched
// on.
TEST_F(DocumentPrintoutsTest, SlipSettingsDecideWhetherATerminalSlipPrints) {
  DataStructures::PosSlip slip;
  slip.PosSlipOutcome.Uuid = "pos-1";
  ASSERT_TRUE(db_->CreatePosSlip(ctx_, slip));
  struct Case {
    std::string name;
    // In order: slip printing, merchant copies, whether the slip is asked for as a copy, and
    // whether a printout is expected.
    bool enabled, merchantCopy, isCopy, printed;
  };
  const std::vector<Case> cases = {
      {"slip printing off", false, true, true, false},
      {"after a transaction without merchant copies", true, false, false, false},
      {"after a transaction with merchant copies", true, true, false, true},
      {"a reprint", true, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("0000000000000000000000c1");
    cashRegister.PrinterId = kPrinter;
    cashRegister.CashRegisterSettings.SlipPrintingSettings.Enabled = c.enabled;
    cashRegister.CashRegisterSettings.SlipPrintingSettings.MerchantCopyEnabled = c.merchantCopy;
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    const auto before = printer_->All().size();
    // Leaving a slip out because of the settings counts as success, so only the number of
    // printouts tells the cases apart.
    ASSERT_TRUE(printing_->Area<Issuing>().PrintSlip(ctx_, "pos-1", c.isCopy, false, true));
    EXPECT_EQ(printer_->All().size(), before + (c.printed ? 1 : 0));
  }
  // The last case left slip printing on, so this call gets as far as looking up the slip, and an
  // unknown id is an error.
  EXPECT_TRUE(printing_->Area<Issuing>().PrintSlip(
      ctx_, "missing", true, false, true).error().Is(InternalErrors::ErrNotFound));
}

}  // namespace
}  // namespace Logic
