/*
 * Runs PrintInformativeInvoice against the fixture's store with a recording printer in place of a
 * real one, then checks three results: the decoded printout, the journal and where the open bill
 * ends up. SetUp stores the catalogue, the employee, the premises and a default register; a test
 * stores its own register over that when it needs other settings, then the tab, and then prints.
 * Journal events are written in the background, so they are read after a wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/context/background.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "testing/support/recording_printer.h"

namespace Logic::informative_invoice_test {
namespace {

namespace rec = CommonLib::DataStructures;
using namespace std::chrono_literals;

// Amounts are in millionths of the currency unit: 3 * kUnit prints as "3.00".
constexpr std::int64_t kUnit = 1000000;
const platform::ObjectId kPrinter = Id("0000000000000000000000a1");
const platform::ObjectId kAna = Id("0000000000000000000000e1");
const platform::ObjectId kTable = Id("0000000000000000000000b1");
const platform::ObjectId kTransfer = Id("0000000000000000000000b2");
// Belongs to no stored room, so it stands for a transfer table that the premises do not know.
const platform::ObjectId kNowhere = Id("0000000000000000000000b9");
const platform::ObjectId kBeer = Id("64b000000000000000000001");
const platform::ObjectId kFries = Id("64b000000000000000000002");
const platform::ObjectId kSauce = Id("64b000000000000000000003");
constexpr std::string_view kTab = "tab-1";

// A catalogue product with its rate in hundredths of a percent. The tax amount stays 0 here, since
// it is worked out for the line when the bill is joined.
DataStructures::Product product(const platform::ObjectId& id, std::string name, std::int64_t vat) {
  DataStructures::Product p;
  p.Id = id;
  p.Name = std::move(name);
  p.VATGroup = {.Id = Id("64b0000000000000000000a1"), .Name = "DDV", .Percentage = vat, .TaxAmount = 0};
  return p;
}

// An ordered line. Quantity is in hundredths of a piece (200 is two beers) and discount in
// hundredths of a percent (1000 takes 0.40 off 4.00). It carries no VAT group: the rates on the
// printout come from the stored product with the same id.
DataStructures::OrderProducts line(const platform::ObjectId& id, std::string name, std::int64_t quantity,
                                   std::int64_t price, std::int64_t discount = 0) {
  DataStructures::OrderProducts l;
  l.Product.Id = id;
  l.Product.Name = std::move(name);
  // Reads the name back from the product because the parameter has been moved from by now.
  l.ProductUUId = "line-" + l.Product.Name;
  l.Quantity = quantity;
  l.OriginalPrice = price;
  l.Discount = discount;
  return l;
}

class InformativeInvoiceTest : public RootTest {
 protected:
  // The base set-up must run first, as it provides the store and context used below; the root is
  // then replaced by one that prints to the recorder.
  void SetUp() override {
    RootTest::SetUp();
    root_ = PrintingTo(printer_);

    auto sauce = product(kSauce, "Sauce", 2200);
    // A second tax at 5 percent gives the sauce a tax row of its own, A1, beside the beer's A at
    // the same VAT rate.
    sauce.ConsumptionTaxGroup =
        DataStructures::VATGroupWithTaxAmount{.Id = Id("64b0000000000000000000a2"), .Name = "Sladkor",
                                              .Percentage = 500, .TaxAmount = 0};
    ASSERT_TRUE(db_->CreateProducts(ctx_, {product(kBeer, "Beer", 2200), product(kFries, "Fries", 950), sauce}, kSet));

    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana Novak";
    // Differs from Name so that the served text shows which of the two is printed.
    ana.PrintName = "Ana N.";
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana}, kSet));

    DataStructures::Room terrace;
    terrace.Id = Id("0000000000000000000000d1");
    terrace.Name = "Terasa";
    DataStructures::Table table;
    table.Id = kTable;
    table.Name = "Miza 5";
    terrace.Tables.push_back(table);
    // The same object is changed and pushed again; the list already holds its own copy of the
    // first table.
    table.Id = kTransfer;
    table.Name = "Šank";
    terrace.Tables.push_back(table);
    ASSERT_TRUE(db_->CreateWorkPremises(ctx_, {terrace}, kSet));

    StoreRegister(true, "");
  }

  // The journal writers still use the root and the store, so they must finish before the base
  // class takes these down.
  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    RootTest::TearDown();
  }

  // Uses one register id throughout, so a later call puts new settings in place of those from
  // SetUp. Without a transfer table the id is zero.
  void StoreRegister(bool taxPayer, std::string informativeType, platform::ObjectId transferTable = {}) {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("0000000000000000000000c1");
    cashRegister.CashRegisterId = "BL-1";
    cashRegister.PrinterId = kPrinter;
    cashRegister.IsTaxPayer = taxPayer;
    cashRegister.BusinessUnit.City = "Ljubljana";
    cashRegister.BusinessUnit.ReceiptConfig.PrintHeaderLinesTable = true;
    cashRegister.BusinessUnit.ReceiptConfig.InformativeInvoiceType = std::move(informativeType);
    cashRegister.BusinessUnit.ReceiptConfig.InformativeInvoiceTransferTable = transferTable;
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  }

  // The tab: beer with a sauce that counts for stock only, and discounted fries, on `table` (opened there).
  void StoreTab(const platform::ObjectId& table, bool openTable = true) {
    // With openTable false the bill names a table that has no open-table record, which is how a
    // test makes the table read fail.
    DataStructures::OrderBill bill;
    bill.UUId = std::string(kTab);
    bill.TableId = table;
    // Hours before the time of printing, so that the printed date shows which of the two was used.
    bill.Timestamp = At("2024-06-15T09:00:00Z");
    DataStructures::ProductOrderOptionBill sauce;
    sauce.ProductId = kSauce;
    sauce.Name = "Sauce";
    // Counted per piece of the product, in whole units: one sauce on each of two beers prints as
    // "2".
    sauce.Quantity = 1;
    // A real price on purpose: the printout must still show 0.00 for a stock-only option.
    sauce.OriginalPrice = kUnit;
    sauce.IgnoreOnReceiptButCountForStock = true;
    auto beer = line(kBeer, "Beer", 200, 3 * kUnit);
    beer.SelectedOptions = {sauce};
    // The fries come to 4.00 less 10 percent, 3.60; at 9.5 percent VAT that is 3.29 net and 0.31
    // tax.
    bill.Products = {beer, line(kFries, "Fries", 100, 4 * kUnit, 1000)};
    bill.Buyer = DataStructures::BuyerOnBill{};
    bill.Buyer->Name = "Podjetje d.o.o.";
    bill.Buyer->Address = "Cesta 1";
    bill.Buyer->TaxNumber = "12345678";
    bill.Buyer->Type = 1;
    bill.Notes = "brez ledu";
    bill.InvoiceNote = "Rok plačila 8 dni";
    ASSERT_TRUE(db_->CreateBill(ctx_, bill));
    if (!openTable || table.IsZero()) return;
    DataStructures::OpenTable open;
    open.TableId = table;
    open.RoomName = "Terasa";
    open.TableName = "Miza 5";
    open.NumOfBills = 1;
    ASSERT_TRUE(db_->CreateTable(ctx_, open));
  }

  // Decodes the single expected printout. It uses EXPECT because an ASSERT cannot be used in a
  // function that returns a value, and gives back an empty invoice when nothing was printed, so
  // the caller's checks fail instead of indexing an empty list.
  PrintService::InformativeInvoice Printed() {
    const auto all = printer_->All();
    EXPECT_EQ(all.size(), 1u);
    PrintService::InformativeInvoice invoice;
    if (all.empty()) return invoice;
    EXPECT_EQ(all[0].reportType, DataStructures::InformativePrintout);
    EXPECT_EQ(all[0].printer, kPrinter);
    EXPECT_TRUE(invoice.ParseFromString(all[0].payload));
    return invoice;
  }

  // Waits for the background writers before reading, then gives each event as its action and the
  // open tab's UUId.
  std::vector<std::string> JournalActions() {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    std::vector<std::string> actions;
    if (auto read = db_->GetJournalEvents(ctx_)) {
      for (const auto& event : read->Events) actions.push_back(event.Action + " " + event.OpenTabUUID);
    }
    return actions;
  }

  std::shared_ptr<test_support::RecordingPrinter> printer_ = std::make_shared<test_support::RecordingPrinter>();
};

TEST_F(InformativeInvoiceTest, TaxPayersInvoiceOfATabOnATable) {
  StoreTab(kTable);
  now_ = At("2024-06-15T12:34:56Z");
  ASSERT_TRUE(issuing().PrintInformativeInvoice(As(kAna), std::string(kTab)));

  const auto invoice = Printed();
  // Every line prints, the stock-only sauce too (options join first, stock-only ones free); the discount
  // column shows because the fries have one.
  EXPECT_EQ(Chunk(invoice.products(), 6), (Rows{{"Sauce", "2", "0.00", "", "0.00", "A1"},
                                                {"Beer", "2", "3.00", "", "6.00", "A"},
                                                {"Fries", "1", "4.00", "0.40", "3.60", "B"}}));
  // Rows follow the text order of their rate keys. Two beers at 3.00 make 6.00, which at 22
  // percent is 4.92 net and 1.08 tax.
  EXPECT_EQ(Chunk(invoice.taxes(), 7), (Rows{{"A", "22", "0", "4.92", "1.08", "0.00", "6.00"},
                                             {"A1", "22", "5", "0.00", "0.00", "0.00", "0.00"},
                                             {"B", "9.50", "0", "3.29", "0.31", "0.00", "3.60"}}));
  EXPECT_EQ(invoice.total_price(), "9.60");  // the bill's total leaves stock-only lines out
  EXPECT_EQ(invoice.served(), "Ana N., Miza 5, Terasa");
  EXPECT_EQ(invoice.buyer().name(), "Podjetje d.o.o.");
  EXPECT_EQ(invoice.buyer().address(), "Cesta 1");
  EXPECT_EQ(invoice.buyer().tax_number(), "12345678");
  EXPECT_EQ(invoice.buyer().type(), 1);
  EXPECT_EQ(invoice.notes(), "brez ledu");
  EXPECT_EQ(invoice.invoice_note(), "Rok plačila 8 dni");
  EXPECT_EQ(invoice.date(), At("2024-06-15T12:34:56Z").Unix());  // printed now, not opened
  EXPECT_EQ(invoice.city(), "Ljubljana");
  EXPECT_TRUE(invoice.is_tax_payer());
  EXPECT_TRUE(invoice.print_discount_on_informative_invoice());
  EXPECT_TRUE(invoice.print_header_lines_table());
  EXPECT_TRUE(invoice.has_consumption_tax());

  // Comparing the whole list also proves that the print wrote a single event.
  EXPECT_EQ(JournalActions(), std::vector<std::string>{"order_info_receipt_printed tab-1"});
  EXPECT_TRUE(db_->GetBillById(ctx_, std::string(kTab)));  // no transfer configured
}

TEST_F(InformativeInvoiceTest, NonTaxPayersTabWithoutTable) {
  StoreRegister(false, "");
  // A zero table id, so no table is read and the served text is the employee's print name alone.
  StoreTab(platform::ObjectId());
  ASSERT_TRUE(issuing().PrintInformativeInvoice(As(kAna), std::string(kTab)));

  const auto invoice = Printed();
  EXPECT_EQ(Chunk(invoice.products(), 6), (Rows{{"Sauce", "2", "0.00", "", "0.00", ""},
                                                {"Beer", "2", "3.00", "", "6.00", ""},
                                                {"Fries", "1", "4.00", "0.40", "3.60", ""}}));
  // No consumption-tax columns and no labels without a tax payer.
  EXPECT_EQ(Chunk(invoice.taxes(), 5), (Rows{{"", "22", "4.92", "1.08", "6.00"},
                                             {"", "22", "0.00", "0.00", "0.00"},
                                             {"", "9.50", "3.29", "0.31", "3.60"}}));
  EXPECT_EQ(invoice.served(), "Ana N.");
  EXPECT_FALSE(invoice.is_tax_payer());
  // False although the sauce has a consumption-tax group, since the register is no tax payer.
  EXPECT_FALSE(invoice.has_consumption_tax());
}

// The first three cases each stop at a different check of the transfer; the last passes them all.
TEST_F(InformativeInvoiceTest, TransferOnlyForPrintAndTransferToATableOfThePremises) {
  const struct {
    const char* name;
    std::string type;
    platform::ObjectId table;
    bool moves;
  } cases[] = {
      {"another type", "print", kTransfer, false},
      {"print and transfer, nil table", "print_and_transfer", platform::ObjectId(), false},
      {"print and transfer, table of no room", "print_and_transfer", kNowhere, false},
      {"print and transfer, table of the premises", "print_and_transfer", kTransfer, true},
  };
  // The moving case must stay last: it leaves a re-keyed bill on the transfer table, which the
  // delete below does not reach, and the other cases expect that table to be empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (void)db_->DeleteOpenTabBill(ctx_, std::string(kTab));  // the previous case's, when it stayed
    StoreRegister(true, c.type, c.table);
    StoreTab(kTable);
    ASSERT_TRUE(issuing().PrintInformativeInvoice(As(kAna), std::string(kTab)));
    EXPECT_EQ(static_cast<bool>(db_->GetBillById(ctx_, std::string(kTab))), !c.moves);
    auto there = db_->GetBillsForTableById(ctx_, kTransfer);
    ASSERT_TRUE(there);
    if (!c.moves) {
      EXPECT_TRUE(there->empty());
      continue;
    }
    ASSERT_EQ(there->size(), 1u);
    const auto& moved = there->front();
    // The move gives the bill a new UUId, which is why the lookup under the old one finds nothing.
    EXPECT_NE(moved.UUId, kTab);
    // Beer and fries; the sauce is an option of the beer and not a line of its own.
    ASSERT_EQ(moved.Products.size(), 2u);
    for (const auto& l : moved.Products) {
      // Both marks are set before the move, so the lines arrive on the transfer table as already
      // dealt with.
      EXPECT_TRUE(l.Printed) << l.Product.Name;
      EXPECT_TRUE(l.UserSkippedPrinting) << l.Product.Name;
    }
    // The event names the bill as printed, although it was re-keyed before the writer ran.
    const auto actions = JournalActions();
    EXPECT_NE(std::find(actions.begin(), actions.end(), "order_info_receipt_printed tab-1"), actions.end());
  }
}

TEST_F(InformativeInvoiceTest, FailuresPrintNothingOrKeepTheBill) {
  // No such bill: the store's not-found, nothing printed or journalled.
  auto missing = issuing().PrintInformativeInvoice(As(kAna), "nobody");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(InternalErrors::ErrNotFound));

  // A tab on a table that is not open: the table read fails before printing.
  StoreTab(kTable, false);
  // The bill and the employee are found, and the call then stops at the table.
  EXPECT_FALSE(issuing().PrintInformativeInvoice(As(kAna), std::string(kTab)));
  // No employee on the request.
  EXPECT_FALSE(issuing().PrintInformativeInvoice(ctx_, std::string(kTab)));
  EXPECT_TRUE(printer_->All().empty());
  // The event is started after all reads and the encoding, so none of these three failures leaves
  // one.
  EXPECT_TRUE(JournalActions().empty());

  // The printer fails: the fixed message, the event written all the same, the bill left on its table.
  ASSERT_TRUE(db_->DeleteOpenTabBill(ctx_, std::string(kTab)));
  // The transfer is fully configured here, so a bill that stays put shows that the failed print
  // stopped the move.
  StoreRegister(true, "print_and_transfer", kTransfer);
  StoreTab(kTable);
  printer_->FailWith(platform::Error::New("printer offline"));
  auto failed = issuing().PrintInformativeInvoice(As(kAna), std::string(kTab));
  ASSERT_FALSE(failed);
  // The caller gets this message in place of the printer's own "printer offline".
  EXPECT_EQ(failed.error().Message(), "Prišlo je do napake pri tiskanju računa");
  EXPECT_EQ(JournalActions(), std::vector<std::string>{"order_info_receipt_printed tab-1"});
  auto kept = db_->GetBillById(ctx_, std::string(kTab));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->TableId, kTable);
  // Neither marked nor moved: the step that marks the lines belongs to the transfer, which was not
  // reached.
  EXPECT_FALSE(kept->Products[0].Printed);
}

}  // namespace
}  // namespace Logic::informative_invoice_test
