/*
 * Checks the receipt built from an issued bill, from its printed cells to its header fields. Small
 * builders make product and payment lines with simple made-up splits, the fixture stores the bill
 * and asks for its receipt, and each test compares the result. Storing comes first because the
 * taxes are read back from the store by the bill's uuid. Tests that build several receipts
 * therefore give each bill a uuid of its own. Only the last test skips the storing, to see the
 * look-up fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic::receipt_data_test {
namespace {

using DataStructures::BusinessUnit;
using DataStructures::IssuedBill;
using DataStructures::IssuedProduct;
using DataStructures::PaymentTypeOnBill;
using DataStructures::VATGroupWithTaxAmount;

// One whole currency unit: amounts are held in millionths, so 1500000 prints as "1.50". Quantities
// are in hundredths and rates in hundredths of a percent, so 150 is 1.50 pieces and 950 is 9.50 %.
constexpr std::int64_t kUnit = 1000000;

// A line of `qty` hundredths at `unit` each; the net and VAT split the total as the store would see them.
IssuedProduct Line(std::string name, std::int64_t qty, std::int64_t unit, std::int64_t total, std::int64_t vatRate,
                   std::optional<std::int64_t> consumptionRate = std::nullopt) {
  // Nothing is computed from quantity and unit price: the total is given separately, so a test may
  // pass values that do not multiply out.
  IssuedProduct line;
  line.Name = std::move(name);
  line.Quantity = qty;
  line.PricePerItemWithoutDiscount = unit;
  line.TotalPrice = total;
  // Equal totals before and after discount mean that a line has no discount unless Discounted
  // changes it.
  line.TotalPriceWithoutDiscount = total;
  // Net is half the total and VAT a quarter, whatever the rate. A line of 2.00 gives net 1.00 and
  // VAT 0.50, so its tax row adds up to 1.50 and not to the line's total.
  line.TotalPriceWithoutVat = total / 2;
  line.VATGroup.Percentage = vatRate;
  line.VATGroup.TaxAmount = total / 4;
  // With a consumption tax the missing quarter is filled: 4.00 splits into 2.00, 1.00 and 1.00,
  // and the gross equals the total again.
  if (consumptionRate) {
    line.ConsumptionTaxGroup.emplace();
    line.ConsumptionTaxGroup->Percentage = *consumptionRate;
    line.ConsumptionTaxGroup->TaxAmount = total / 4;
  }
  return line;
}

// Takes the line by value, so it can wrap Line or Discounted in a case table without touching
// another line.
IssuedProduct Hidden(IssuedProduct line) {
  line.IgnoreOnReceiptButCountForStock = true;
  return line;
}

IssuedProduct Discounted(IssuedProduct line, std::int64_t discount) {
  // Raises the price before discount and leaves the paid total alone. For a reversal the discount
  // is negative: a total of -3.00 with -1.00 gives -4.00 before discount.
  line.TotalPriceWithoutDiscount = line.TotalPrice + discount;
  return line;
}

// Kind 0 is the ordinary bill, titled "Racun"; hidden payments are stored but not printed.
PaymentTypeOnBill Payment(std::string name, std::int64_t total, std::int64_t kind = 0, bool hidden = false) {
  PaymentTypeOnBill line;
  line.Name = std::move(name);
  line.TotalPrice = total;
  line.PaymentType = kind;
  line.Hidden = hidden;
  return line;
}

// Builds bills and receipts on top of the shared fixture, which supplies the store, the context
// and the issuing logic.
class ReceiptDataTest : public RootTest {
 protected:
  // Unit, register, number and time are fixed, so by default the identifier is "PP1-BL2-17". The
  // payment of 10.00 is not tied to the lines, and the bill's TotalPrice is left for the test to
  // set.
  IssuedBill Bill(std::string uuid, std::vector<IssuedProduct> lines) {
    IssuedBill bill;
    bill.UUId = std::move(uuid);
    bill.BillBusinessUnitId = "PP1";
    bill.BillCashRegisterId = "BL2";
    bill.BillIdentifier = 17;
    bill.Timestamp = At("2024-06-15T10:30:00Z");
    for (auto& line : lines) bill.Products.push_back(std::move(line));
    bill.PaymentTypes.push_back(Payment("Gotovina", 10 * kUnit));
    return bill;
  }

  // Stores the bill and builds its receipt.
  PrintService::Receipt Receipt(const IssuedBill& bill, bool taxPayer, bool isCopy = false, bool hasSlip = false) {
    // Has to come before the receipt is asked for, since the overload called next reads the taxes
    // of the stored bill.
    EXPECT_TRUE(db_->CreateIssuedBill(ctx_, bill));
    auto receipt = issuing().GetIssuedBillData(ctx_, bill, unit_, taxPayer, isCopy, hasSlip);
    // The error text is only evaluated when the check fails, so a good result is never asked for
    // its error.
    EXPECT_TRUE(receipt) << receipt.error().Message();
    return receipt ? *receipt : PrintService::Receipt();
  }

  // Starts with default settings; a test changes it before calling Receipt, which passes it on as
  // it is.
  BusinessUnit unit_;
};

// ---- line, tax-summary and payment cells ----

TEST_F(ReceiptDataTest, CellsByCase) {
  // One bill with the rows expected from it. The two flags are also used to choose the row widths
  // when the flat cell lists are cut up.
  struct Case {
    const char* name;
    std::vector<IssuedProduct> lines;
    bool taxPayer;
    Rows products;
    Rows taxes;  // in any order
    bool discountColumn;
    bool consumptionTax;
  };
  // In the first case the second line of 3.00 has net 1.50, VAT 0.75 and consumption tax 0.75. The
  // five-cell row has no column for the last, yet its gross of 3.00 includes it. In the last case
  // amounts are summed before rounding: VAT of 0.03125 and 0.03375 gives 0.065, rounded half-even
  // to 0.06, while gross 0.195 becomes 0.20, although the printed 0.13 and 0.06 would add up to
  // 0.19. The line totals 0.125 and 0.135 go to 0.12 and 0.14 by the same rule.
  const Case cases[] = {
      {"non-taxpayer: no labels, 5-cell tax rows even with a consumption tax",
       {Line("Kava", 100, 2 * kUnit, 2 * kUnit, 2200), Line("Sok", 200, 1500000, 3 * kUnit, 950, 500)},
       false,
       {{"Kava", "1", "2.00", "2.00", ""}, {"Sok", "2", "1.50", "3.00", ""}},
       {{"", "22", "1.00", "0.50", "1.50"}, {"", "9.50", "1.50", "0.75", "3.00"}},
       false,
       false},
      {"labels A A B1, consumption-tax columns in every row",
       {Line("Kava", 100, 2 * kUnit, 2 * kUnit, 2200), Line("Caj", 100, 2 * kUnit, 2 * kUnit, 2200),
        Line("Pivo", 100, 4 * kUnit, 4 * kUnit, 950, 500)},
       true,
       {{"Kava", "1", "2.00", "2.00", "A"}, {"Caj", "1", "2.00", "2.00", "A"}, {"Pivo", "1", "4.00", "4.00", "B1"}},
       {{"A", "22", "0", "2.00", "1.00", "0.00", "3.00"}, {"B1", "9.50", "5", "2.00", "1.00", "1.00", "4.00"}},
       false,
       true},
      {"hidden line: not printed, still opens the discount column and keeps its tax row unlabelled",
       {Line("Kava", 100, 2 * kUnit, 2 * kUnit, 2200), Hidden(Discounted(Line("Vrc", 100, kUnit, kUnit, 950), kUnit))},
       true,
       {{"Kava", "1", "2.00", "", "2.00", "A"}},
       {{"A", "22", "1.00", "0.50", "1.50"}, {"", "9.50", "0.50", "0.25", "0.75"}},
       true,
       false},
      {"reversal: negative differences show no discount, quantities keep their sign",
       {Discounted(Line("Kava", -150, 2 * kUnit, -3 * kUnit, 2200), -kUnit)},
       true,
       {{"Kava", "-1.50", "2.00", "-3.00", "A"}},
       {{"A", "22", "-1.50", "-0.75", "-2.25"}},
       false,
       false},
      {"half-even totals, full-precision unit price, whole quantity, discount cell only where there is one",
       {Discounted(Line("A1", 300, 1125000, 125000, 2200), 2 * kUnit), Line("A2", 150, 90000, 135000, 2200)},
       true,
       {{"A1", "3", "1.125", "2.00", "0.12", "A"}, {"A2", "1.50", "0.09", "", "0.14", "A"}},
       {{"A", "22", "0.13", "0.06", "0.20"}},
       true,
       false},
  };
  // All cases share one store, so the counter gives each bill its own uuid and with it its own
  // taxes.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto receipt = Receipt(Bill("cells-" + std::to_string(n++), c.lines), c.taxPayer);
    EXPECT_EQ(receipt.print_discount_on_receipt(), c.discountColumn);
    EXPECT_EQ(receipt.has_consumption_tax(), c.consumptionTax);
    // The width follows the expected flag. If the receipt disagreed, cells would slide into
    // neighbouring rows and the comparison would fail.
    EXPECT_EQ(Chunk(receipt.products(), c.discountColumn ? 6 : 5), c.products);
    auto taxes = Chunk(receipt.taxes(), c.consumptionTax ? 7 : 5);
    auto expected = c.taxes;
    // Tax rows are promised in no order, so both sides are sorted; the expected rows are copied
    // first because the case is const.
    std::ranges::sort(taxes);
    std::ranges::sort(expected);
    EXPECT_EQ(taxes, expected);
  }
}

// An invoice name replaces the product name, and a line without one falls back to it. The hidden
// payment of 0.50 disappears with both its cells, while the total stays at 3.00.
TEST_F(ReceiptDataTest, InvoiceNameAndHiddenPayments) {
  auto line = Line("Kava", 100, 2 * kUnit, 2 * kUnit, 2200);
  line.InvoiceName = "Espresso";
  auto bill = Bill("names", {line, Line("Sok", 100, kUnit, kUnit, 2200)});
  bill.TotalPrice = 3 * kUnit;
  bill.PaymentTypes = {Payment("Gotovina", 1 * kUnit), Payment("Vracilo embalaze", 500000, 0, true),
                       Payment("Kartica", 1500000)};
  const auto receipt = Receipt(bill, true);
  // Two lines of five cells each, as there is no discount column; the second name is therefore at
  // index 5. The size is asserted because reading past the end would be invalid.
  ASSERT_EQ(receipt.products_size(), 10);
  EXPECT_EQ(receipt.products(0), "Espresso");
  EXPECT_EQ(receipt.products(5), "Sok");
  EXPECT_EQ(std::vector<std::string>(receipt.payment_types().begin(), receipt.payment_types().end()),
            (std::vector<std::string>{"Gotovina", "1.00", "Kartica", "1.50"}));
  EXPECT_EQ(receipt.total_price(), "3.00");
}

// ---- header fields ----

TEST_F(ReceiptDataTest, FieldsOfAFullBill) {
  // Nearly every optional part is filled, with values that differ from one another, so that a
  // field copied into the wrong place shows up.
  auto bill = Bill("full", {Line("Kava", 100, 2 * kUnit, 2 * kUnit, 2200)});
  bill.CustomNumberingId = "HOTEL";
  bill.TotalPrice = 2 * kUnit;
  bill.Employee.PrintName = "Ana N.";
  bill.Notes = "brez sladkorja";
  bill.InvoiceNote = "Rok placila 8 dni";
  bill.PrinterHeader = "Glava";
  bill.PrinterFooter = "Noga";
  bill.CopyNumber = 2;
  bill.OrderNumber = "A-042";
  bill.LogoId = Id("65a1b2c3d4e5f60718293a4b");
  bill.Buyer.emplace();
  bill.Buyer->Name = "Podjetje d.o.o.";
  bill.Buyer->Address = "Cesta 1";
  bill.Buyer->TaxNumber = "12345678";
  bill.Buyer->Type = 2;
  bill.RoomInfo = DataStructures::IssuedBillRoomInfo{.RoomId = "204", .AccountId = "acc"};
  bill.Table.emplace();
  bill.Table->TableId = Id("00000000000000000000ab01");
  bill.Table->RoomName = "Terasa";
  bill.Table->TableName = "5";
  bill.Fiscalization = DataStructures::FiscalizationData{
      .Country = "si", .Data = {{"eor", "E-1"}, {"zoi", "z0"}, {"qr_code", "0123"}}};
  bill.ForeignCompanyInvoiceConfig = {.Enabled = true, .CompanyName = "Foreign Ltd", .CompanyAddress = "Street 2",
                                      .TaxNumber = 99887766, .IsTaxPayer = true, .IssuerCompanyName = "Issuer",
                                      .IssuerCompanyAddress = "Road 3", .IssuerTaxNumber = 11223344,
                                      .IssuerIsTaxPayer = true};
  unit_.City = "Bled";
  unit_.ReceiptConfig.TableAndRoom = true;
  unit_.ReceiptConfig.PaymentTypeTable = true;
  unit_.ReceiptConfig.AdditionalSpaces = true;
  unit_.ReceiptConfig.PrintHeaderLinesTable = true;
  unit_.ReceiptConfig.LineSpacing = 3;
  // Both switches are on, the only combination that prints the order number.
  unit_.OrderNumberingConfig = {.Enabled = true, .PrintOnBill = true};

  const auto r = Receipt(bill, true, /*isCopy=*/true, /*hasSlip=*/true);
  EXPECT_EQ(r.bill_identificator(), "HOTEL-PP1-BL2-17");
  EXPECT_EQ(r.bill_type(), "Racun");
  EXPECT_EQ(r.served(), "Ana N.");
  EXPECT_EQ(r.notes(), "brez sladkorja");
  EXPECT_EQ(r.invoice_note(), "Rok placila 8 dni");
  EXPECT_EQ(r.printer_header(), "Glava");
  EXPECT_EQ(r.printer_footer(), "Noga");
  // The stored copy number 2 is printed as 3.
  EXPECT_EQ(r.copy_number(), 3);
  EXPECT_EQ(r.order_number(), "A-042");
  EXPECT_EQ(r.logo_id(), "65a1b2c3d4e5f60718293a4b");
  EXPECT_EQ(r.date(), At("2024-06-15T10:30:00Z").Unix());
  EXPECT_EQ(r.city(), "Bled");
  EXPECT_TRUE(r.is_copy());
  EXPECT_TRUE(r.has_slip());
  EXPECT_TRUE(r.is_tax_payer());
  EXPECT_FALSE(r.is_reversal());
  EXPECT_EQ(r.parent_identificator(), "");
  EXPECT_EQ(r.room_name(), "204");
  EXPECT_EQ(r.table_name(), "Terasa - 5");
  // Asserted, since the fields of an absent buyer would read as empty defaults and only confuse
  // the output.
  ASSERT_TRUE(r.has_buyer());
  EXPECT_EQ(r.buyer().name(), "Podjetje d.o.o.");
  EXPECT_EQ(r.buyer().address(), "Cesta 1");
  EXPECT_EQ(r.buyer().tax_number(), "12345678");
  EXPECT_EQ(r.buyer().type(), 2);
  ASSERT_TRUE(r.has_fiscalization());
  EXPECT_EQ(r.fiscalization().country(), "si");
  // Decoded before comparing, so that the test depends on the entries and not on how the JSON text
  // orders or spaces them.
  auto data = platform::json::Decode<platform::Map<std::string>>(r.fiscalization().data());
  ASSERT_TRUE(data) << r.fiscalization().data();
  EXPECT_EQ(*data, bill.Fiscalization->Data);
  // The codes travel only in the fiscal data.
  EXPECT_EQ(r.zoi(), "");
  EXPECT_EQ(r.eor(), "");
  EXPECT_EQ(r.qr(), "");
  EXPECT_FALSE(r.send_to_furs());
  const auto& rc = r.receipt_config();
  EXPECT_TRUE(rc.table_and_room());
  EXPECT_TRUE(rc.payment_type_table());
  // The one receipt switch not set above; it would come out true if a neighbouring setting were
  // copied into it.
  EXPECT_FALSE(rc.payment_type_table_header());
  EXPECT_TRUE(rc.additional_spaces());
  EXPECT_TRUE(rc.print_header_lines_table());
  EXPECT_EQ(rc.line_spacing(), 3);
  const auto& fc = r.foreign_company_invoice_config();
  EXPECT_TRUE(fc.enabled());
  EXPECT_EQ(fc.company_name(), "Foreign Ltd");
  EXPECT_EQ(fc.company_address(), "Street 2");
  EXPECT_EQ(fc.tax_number(), 99887766u);
  EXPECT_TRUE(fc.is_tax_payer());
  EXPECT_EQ(fc.issuer_company_name(), "Issuer");
  EXPECT_EQ(fc.issuer_company_address(), "Road 3");
  EXPECT_EQ(fc.issuer_tax_number(), 11223344u);
  EXPECT_TRUE(fc.issuer_is_tax_payer());
}

// The counterpart of the full bill: what is absent must stay empty or unset, and a name or number
// that is present must not print when its condition is not met.
TEST_F(ReceiptDataTest, FieldsOfABareBill) {
  auto bill = Bill("bare", {Line("Kava", 100, 2 * kUnit, 2 * kUnit, 2200)});
  bill.OrderNumber = "A-043";
  bill.Table.emplace();  // no table id
  bill.Table->RoomName = "Terasa";
  bill.Table->TableName = "5";
  // The order number is switched on for the other printouts but not for the bill, so those
  // switches must not let it through.
  unit_.OrderNumberingConfig = {.Enabled = true, .PrintOnOrder = true, .PrintOnPayment = true, .PrintOnBill = false};

  const auto r = Receipt(bill, false);
  EXPECT_EQ(r.bill_identificator(), "PP1-BL2-17");
  EXPECT_EQ(r.copy_number(), 1);
  EXPECT_EQ(r.order_number(), "");
  EXPECT_EQ(r.table_name(), "");
  EXPECT_EQ(r.room_name(), "");
  // An unset logo id is sent as its 24 hex zeros.
  EXPECT_EQ(r.logo_id(), std::string(24, '0'));
  EXPECT_FALSE(r.has_buyer());
  EXPECT_FALSE(r.has_fiscalization());
  // Always sent, so the printer service never has to tell an absent setting from a cleared one.
  EXPECT_TRUE(r.has_receipt_config());
  EXPECT_TRUE(r.has_foreign_company_invoice_config());
  EXPECT_FALSE(r.foreign_company_invoice_config().enabled());

  // The reverse combination: printing on the bill is on, but numbering as a whole is off.
  unit_.OrderNumberingConfig = {.Enabled = false, .PrintOnBill = true};
  // The bill was stored once already, and Receipt stores it again, so it needs a new uuid.
  bill.UUId = "bare-2";
  EXPECT_EQ(Receipt(bill, false).order_number(), "");
}

// The pairs {0, 1} and {1, 0} show that the order of the payments matters and not just their
// presence. The unknown kind 7 and a bill without payments both give an empty title.
TEST_F(ReceiptDataTest, TitleByKindOfFirstPaymentLine) {
  const struct {
    std::vector<std::int64_t> kinds;
    const char* title;
  } cases[] = {{{0, 1}, "Racun"}, {{1, 0}, "Prenos na sobo"}, {{2}, "Dobavnica"}, {{3}, "Lastna poraba"},
               {{7}, ""},       {{}, ""}};
  int n = 0;
  for (const auto& c : cases) {
    auto bill = Bill("title-" + std::to_string(n++), {Line("Kava", 100, kUnit, kUnit, 2200)});
    // Bill adds a cash payment of kind 0, which would otherwise come first and make every title
    // "Racun".
    bill.PaymentTypes.clear();
    for (auto kind : c.kinds) bill.PaymentTypes.push_back(Payment("P", kUnit, kind));
    EXPECT_EQ(Receipt(bill, true).bill_type(), c.title) << bill.UUId;
  }
}

// ---- reversals and store failures ----

TEST_F(ReceiptDataTest, ReversalNamesItsParentWithoutCustomPrefix) {
  // Parent and reversal carry the same custom prefix. It appears in the reversal's own number,
  // "HOTEL-PP1-BL2-10", but not in the reference to the parent, "PP1-BL2-9".
  auto parent = Bill("parent", {Line("Kava", 100, 2 * kUnit, 2 * kUnit, 2200)});
  parent.CustomNumberingId = "HOTEL";
  parent.BillIdentifier = 9;
  // Stored directly, as only the reversal's receipt is of interest; the parent is found through
  // ParentId.
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, parent));

  auto reversal = Bill("reversal", {Line("Kava", -100, 2 * kUnit, -2 * kUnit, 2200)});
  reversal.CustomNumberingId = "HOTEL";
  reversal.BillIdentifier = 10;
  reversal.ReversalBill = true;
  reversal.ParentId = "parent";
  const auto r = Receipt(reversal, true);
  EXPECT_TRUE(r.is_reversal());
  EXPECT_EQ(r.bill_identificator(), "HOTEL-PP1-BL2-10");
  EXPECT_EQ(r.parent_identificator(), "PP1-BL2-9");

  // A parent the store does not hold is no failure; the reference stays empty.
  reversal.UUId = "orphan-reversal";
  // Only the parent is missing here. The reversal itself is stored under its new uuid, so its
  // taxes are found and the receipt is still built.
  reversal.ParentId = "never-stored";
  const auto orphan = Receipt(reversal, true);
  EXPECT_TRUE(orphan.is_reversal());
  EXPECT_EQ(orphan.parent_identificator(), "");
}

// Calls the logic directly, because the Receipt helper would store the bill first. The bill is no
// reversal, so the error comes from the tax look-up and not from a search for a parent.
TEST_F(ReceiptDataTest, BillMissingFromTheStoreIsAnError) {
  const auto bill = Bill("not-stored", {Line("Kava", 100, kUnit, kUnit, 2200)});
  auto receipt = issuing().GetIssuedBillData(ctx_, bill, unit_, true, false, false);
  // Asserted, so that the error is only read when there is one.
  ASSERT_FALSE(receipt);
  EXPECT_TRUE(receipt.error().Is(InternalErrors::ErrNotFound));
}

}  // namespace
}  // namespace Logic::receipt_data_test
