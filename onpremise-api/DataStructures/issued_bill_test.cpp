/*
 * Pins the JSON text of the issued-bill records, since stored bills and other programs depend on
 * the exact keys, their order and the way empty values are written. Two builders make a filled
 * line and a bill that holds it, and two golden strings give their expected text, the bill's
 * string being built around the line's. Most tests pass a record and its text to ExpectGoldenJSON,
 * which checks both directions; the others search the encoded text or decode a fragment. A change
 * to a builder therefore needs the same change in its golden string.
 */
#include "onpremise-api/DataStructures/issued_bill.h"

#include <gtest/gtest.h>

#include <string>

#include "onpremise-api/DataStructures/golden_json_test.h"
#include "testing/support/values.h"

namespace DataStructures::issued_bill_test {
namespace {

using golden_json::ExpectGoldenJSON;
using test_support::At;
using test_support::Id;

// Returns a new line on each call, so a test may alter its copy freely. AdditionalProductOptions
// and ReturnablePackaging stay unset on purpose of the golden text, which expects null for both.
IssuedProduct sampleLine() {
  IssuedProduct line;
  line.ProductId = Id("65e1b0000000000000000001");
  line.ProductUUId = "9a4c1f3e-0b7d-4f5e-8a61-2c3d4e5f6a7b";
  line.ProductCode = "K-1";
  line.Name = "Kava & mleko";
  // The values are positional: id, name, rate, tax amount. The rate 2200 is 22 %, and 22 % of the
  // net 1800000 set below is 396000.
  line.VATGroup = {Id("65e1b0000000000000000002"), "DDV 22", 2200, 396000};
  // 3 % of the same net is 54000. Net and both taxes add up to the line's total: 1800000 + 396000
  // + 54000 = 2250000.
  line.ConsumptionTaxGroup = VATGroupWithTaxAmount{Id("65e1b0000000000000000003"), "PNP 3", 300, 54000};
  line.ProductCategory = {Id("65e1b0000000000000000004"), "Napitki", Id("65e1b0000000000000000005")};
  // RawJSON carries ready JSON text, so the array appears in the output as an array and not as a
  // quoted string.
  line.AdditionalOptions = {{"flags", platform::RawJSON("[1,2]")}};
  ProductIngredient milk;
  milk.Ingredient.Id = Id("65e1b0000000000000000006");
  milk.Ingredient.Name = "Mleko";
  milk.Ingredient.AmountType = "volume";
  milk.Ingredient.Packaging = 1000;
  milk.Ingredient.PackagingUnit = "ml";
  // An ingredient's group takes three values, without a tax amount, so its golden object ends at
  // "percentage".
  milk.Ingredient.VATGroup = {Id("65e1b0000000000000000002"), "DDV 22", 2200};
  milk.SelectedUnitType = "ml";
  milk.Quantity = 50;
  line.Ingredient = {milk};
  // In hundredths, so this is 1.5 items: 1500000 per item times 1.5 gives the total 2250000, and
  // 1200000 times 1.5 gives the net 1800000.
  line.Quantity = 150;
  line.Notes = "vroče";
  // 1000 is 10 %: 2500000 before the discount less 250000 is the total 2250000.
  line.Discount = 1000;
  line.TotalPrice = 2250000;
  line.PricePerItem = 1500000;
  line.TotalPriceWithoutVat = 1800000;
  line.PricePerItemWithoutVat = 1200000;
  line.TotalPriceWithoutDiscount = 2500000;
  // 2500000 / 1.5 is 1666666.67, cut to a whole number. Multiplying back gives 2499999, so the
  // total cannot be recovered from this price.
  line.PricePerItemWithoutDiscount = 1666666;
  line.IgnoreOnReceiptButCountForStock = true;
  line.ExternalId = "ext-1";
  // This key is marked OmitEmpty in the table, so it needs an entry to appear at all. The quotes
  // belong to the raw JSON text; without them x would not be a JSON value.
  line.CustomData = {{"note", platform::RawJSON(R"("x")")}};
  line.InvoiceName = "Kava";
  return line;
}

// A std::string and not a bare literal, so that the bill's golden text can be joined around it
// with +. It must stay defined above kBillGolden: globals of one file are initialized in order,
// and the bill's text reads this one while it is built.
const std::string kLineGolden =
    R"({"product_id":"65e1b0000000000000000001","product_uuid":"9a4c1f3e-0b7d-4f5e-8a61-2c3d4e5f6a7b",)"
    R"("product_code":"K-1","name":"Kava \u0026 mleko",)"
    R"("vat_group":{"id":"65e1b0000000000000000002","name":"DDV 22","percentage":2200,"tax_amount":396000},)"
    R"("consumption_tax_group":{"id":"65e1b0000000000000000003","name":"PNP 3","percentage":300,"tax_amount":54000},)"
    R"("product_category":{"id":"65e1b0000000000000000004","name":"Napitki","main_category_id":"65e1b0000000000000000005"},)"
    R"("additional_options":{"flags":[1,2]},)"
    R"("ingredient":[{"ingredient":{"id":"65e1b0000000000000000006","name":"Mleko","amount_type":"volume",)"
    R"("packaging":1000,"packaging_unit":"ml","vat_group":{"id":"65e1b0000000000000000002","name":"DDV 22",)"
    R"("percentage":2200},"ingredient_category_id":"000000000000000000000000",)"
    R"("main_category_id":"000000000000000000000000","category_name":""},"selected_unit_type":"ml","quantity":50}],)"
    R"("quantity":150,"notes":"vroče","discount":1000,"total_price":2250000,"price_per_item":1500000,)"
    R"("total_price_without_vat":1800000,"price_per_item_without_vat":1200000,)"
    R"("total_price_without_discount":2500000,"price_per_item_without_discount":1666666,)"
    R"("ignore_on_receipt_but_count_for_stock":true,"additional_product_options":null,"returnable_packaging":null,)"
    R"("external_id":"ext-1","custom_data":{"note":"x"},"invoice_name":"Kava"})";

// Fills the nested records and leaves some members at their defaults, so one text shows both
// forms. Id stays zero and is written as 24 zeros, and Buyer stays unset and is written as null.
IssuedBill sampleBill() {
  IssuedBill bill;
  bill.UUId = "1f0e2d3c-4b5a-4968-8776-655443322110";
  bill.OriginalUUId = "0a0b0c0d-4b5a-4968-8776-655443322110";
  bill.CustomNumberingId = "R";
  bill.BillIdentifier = 17;
  bill.BillBusinessUnitId = "PP1";
  bill.BillCashRegisterId = "BL1";
  bill.Discount = 500;
  // Only the id and name are set; the golden text spells out the defaults of the rest, such as the
  // year 0001 for a time and null for the colors.
  OpenTable table;
  table.TableId = Id("65e1b0000000000000000007");
  table.TableName = "T1";
  bill.Table = table;
  bill.Employee.Id = Id("65e1b0000000000000000008");
  bill.Employee.Name = "Ana";
  bill.Employee.PrintName = "Ana K.";
  bill.Employee.EmployeePermissionGroup.Permissions = {1, 7};
  // The other four time limits stay unset and are still written, each with an empty type and a
  // limit of 0.
  bill.Employee.EmployeePermissionGroup.TimeLimitedPermissions.ReversalBills = {"enabled_for_limited_time", 600};
  bill.Products = {sampleLine()};
  bill.TotalPrice = 2250000;
  bill.TotalPriceWithoutVat = 1800000;
  bill.TotalPriceWithoutDiscount = 2500000;
  // The total before discount less the total: 2500000 - 2250000 = 250000.
  bill.DiscountValue = 250000;
  // An explicit Empty() list is written as [], whereas a list left at its default is written as
  // null. The older-form test below covers the null case.
  bill.PaymentTypes = platform::List<PaymentTypeOnBill>::Empty();
  bill.Notes = "n";
  bill.CertificateId = Id("65e1b0000000000000000009");
  bill.Timestamp = At("2024-03-01T09:05:00+01:00");
  // The fraction and the +01:00 offset must both come back as given: the time is neither rounded
  // to seconds nor turned into UTC.
  bill.LastEditTimestamp = At("2024-03-01T09:06:00.25+01:00");
  bill.SendToCloud = true;
  bill.RoomInfo = IssuedBillRoomInfo{"101", "acc-5"};
  bill.CopyNumber = 1;
  bill.PrinterHeader = "Bar <Sonce>";
  bill.PrinterFooter = "Hvala";
  bill.BillNote = BillNote{"A-17", ""};
  bill.OrderNumber = "A-17";
  bill.LogoId = Id("65e1b000000000000000000a");
  bill.ChangeIndex = 3;
  bill.ReturnablePackagingItems = platform::List<IssuedProduct>::Empty();
  // The entries are deliberately not in key order here: the map is written sorted, as eor,
  // qr_code, zoi.
  bill.Fiscalization = FiscalizationData{"si", {{"zoi", "abc"}, {"eor", "e-1"}, {"qr_code", "123"}}};
  bill.FiscalizationConfirmed = true;
  // The first tax number is larger than the signed 64-bit maximum 9223372036854775807, so it
  // passes only if the codec handles the full unsigned range without going through a signed or
  // floating-point number.
  bill.ForeignCompanyInvoiceConfig = {true, "Firma GmbH", "Str. 1", 12345678901234567890u, true, "Izdajatelj", "Cesta 2",
                                      98765432, false};
  return bill;
}

// The line's golden text goes between the brackets of "products", so a change to the line's
// expected text carries over to the bill.
const std::string kBillGolden =
    R"({"id":"000000000000000000000000","uuid":"1f0e2d3c-4b5a-4968-8776-655443322110",)"
    R"("original_uuid":"0a0b0c0d-4b5a-4968-8776-655443322110","custom_numbering_id":"R","bill_identifier":17,)"
    R"("bill_busines_unit_id":"PP1","bill_cash_register_id":"BL1","discount":500,)"
    R"("table":{"table_id":"65e1b0000000000000000007","room_id":"000000000000000000000000","room_name":"",)"
    R"("table_name":"T1","timestamp":"0001-01-01T00:00:00Z","total_price":0,"num_of_bills":0,)"
    R"("user_id":"000000000000000000000000","last_edit_timestamp":"0001-01-01T00:00:00Z","hidden":false,)"
    R"("colors":null},"buyer":null,)"
    R"("employee":{"id":"65e1b0000000000000000008","name":"Ana","access_pin":"","print_name":"Ana K.",)"
    R"("tax_number":"","is_employee_foreign":false,)"
    R"("employee_permission_group":{"id":"000000000000000000000000","name":"","permissions":[1,7],)"
    R"("enabled_categories":null,"enabled_payment_types":null,)"
    R"("time_limited_permissions":{"reversal_bills":{"type":"enabled_for_limited_time","time_limit":600},)"
    R"("delete_order":{"type":"","time_limit":0},"edit_ordered_products":{"type":"","time_limit":0},)"
    R"("change_buyer":{"type":"","time_limit":0},"change_payment_type":{"type":"","time_limit":0}}},)"
    R"("language":"","color":""},"products":[)" +
    kLineGolden +
    R"(],"total_price":2250000,"total_price_without_vat":1800000,"total_price_without_discount":2500000,)"
    R"("discount_value":250000,"payment_types":[],"notes":"n","reversal_bill":false,"reversal_bill_reason":"",)"
    R"("parent_id":"","certificate_id":"65e1b0000000000000000009","timestamp":"2024-03-01T09:05:00+01:00",)"
    R"("last_edit_timestamp":"2024-03-01T09:06:00.25+01:00","send_to_cloud":true,"subsequent_submit":false,)"
    R"("room_info":{"room_id":"101","account_id":"acc-5"},"copy_number":1,"send_to_furs":false,)"
    R"("printer_header":"Bar \u003cSonce\u003e","printer_footer":"Hvala",)"
    R"("bill_note":{"title":"A-17","description":""},"invoice_note":"","order_number":"A-17",)"
    R"("logo_id":"65e1b000000000000000000a","tip_included_as_product":false,"change_index":3,)"
    R"("returnable_packaging_items":[],)"
    R"("fiscalization":{"country":"si","data":{"eor":"e-1","qr_code":"123","zoi":"abc"}},)"
    R"("fiscalization_confirmed":true,)"
    R"("foreign_company_invoice_config":{"enabled":true,"company_name":"Firma GmbH","company_address":"Str. 1",)"
    R"("tax_number":12345678901234567890,"is_tax_payer":true,"issuer_company_name":"Izdajatelj",)"
    R"("issuer_company_address":"Cesta 2","issuer_tax_number":98765432,"issuer_is_tax_payer":false}})";

TEST(IssuedBillRecords, BillWithEveryPartMatchesItsGoldenText) { ExpectGoldenJSON(sampleBill(), kBillGolden); }

TEST(IssuedBillRecords, BillWithoutFiscalCodesWritesNullAndUnconfirmed) {
  IssuedBill bill = sampleBill();
  // Both members are set in the sample, so the null and the false found below come from these two
  // changes.
  bill.Fiscalization.reset();
  bill.FiscalizationConfirmed = false;
  const std::string text = platform::json::Encode(bill).value();
  // One search string holds both keys, so it also proves that they stand next to each other and in
  // this order.
  EXPECT_NE(text.find(R"("fiscalization":null,"fiscalization_confirmed":false,)"), std::string::npos) << text;
}

TEST(IssuedBillRecords, StoredBillKeepsTheBusinessUnitKeyAsSpelled) {
  // The other keys are missing from this text; decoding still succeeds and they keep their
  // defaults.
  const auto bill = platform::json::Decode<IssuedBill>(R"({"uuid":"u","bill_busines_unit_id":"PP9"})").value();
  EXPECT_EQ(bill.BillBusinessUnitId, "PP9");
  const std::string text = platform::json::Encode(bill).value();
  EXPECT_NE(text.find(R"("bill_busines_unit_id":"PP9")"), std::string::npos) << text;
  // The stored key has a single s before the underscore, so this search does not match it; it
  // would match a second key in the usual spelling.
  EXPECT_EQ(text.find("business_unit"), std::string::npos) << text;
}

TEST(IssuedBillRecords, OlderStoredFormHoldsTheSlovenianCodesAtTheTop) {
  // Earlier stored bills: codes after "original_uuid", no "order_number", no foreign-company setting.
  IssuedBillOld old;
  old.UUId = "u";
  old.OriginalUUId = "o";
  // The three codes have members of their own in this form. Fiscalization stays unset, so the text
  // shows the codes at the top and "fiscalization" as null.
  old.Eor = "e-1";
  old.Zoi = "abc";
  old.Qr = "123";
  old.BillIdentifier = 5;
  old.SendToFurs = true;
  // Everything not set above appears with its default: lists and optionals as null, ids as zeros,
  // times as the year 0001.
  ExpectGoldenJSON(
      old,
      R"({"id":"000000000000000000000000","uuid":"u","original_uuid":"o","eor":"e-1","zoi":"abc","qr":"123",)"
      R"("custom_numbering_id":"","bill_identifier":5,"bill_busines_unit_id":"","bill_cash_register_id":"",)"
      R"("discount":0,"table":null,"buyer":null,)"
      R"("employee":{"id":"000000000000000000000000","name":"","access_pin":"","print_name":"","tax_number":"",)"
      R"("is_employee_foreign":false,"employee_permission_group":{"id":"000000000000000000000000","name":"",)"
      R"("permissions":null,"enabled_categories":null,"enabled_payment_types":null,)"
      R"("time_limited_permissions":{"reversal_bills":{"type":"","time_limit":0},)"
      R"("delete_order":{"type":"","time_limit":0},"edit_ordered_products":{"type":"","time_limit":0},)"
      R"("change_buyer":{"type":"","time_limit":0},"change_payment_type":{"type":"","time_limit":0}}},)"
      R"("language":"","color":""},"products":null,"total_price":0,"total_price_without_vat":0,)"
      R"("total_price_without_discount":0,"discount_value":0,"payment_types":null,"notes":"",)"
      R"("reversal_bill":false,"reversal_bill_reason":"","parent_id":"","certificate_id":"000000000000000000000000",)"
      R"("timestamp":"0001-01-01T00:00:00Z","last_edit_timestamp":"0001-01-01T00:00:00Z","send_to_cloud":false,)"
      R"("subsequent_submit":false,"room_info":null,"copy_number":0,"send_to_furs":true,"printer_header":"",)"
      R"("printer_footer":"","bill_note":null,"invoice_note":"","logo_id":"000000000000000000000000",)"
      R"("tip_included_as_product":false,"change_index":0,"returnable_packaging_items":null,"fiscalization":null,)"
      R"("fiscalization_confirmed":false})");
}

// The records are filled by position, so reordering members of a struct breaks these lines or
// their texts. A failed ASSERT inside the helper leaves only the helper, and the records after it
// are still checked.
TEST(IssuedBillRecords, SmallRecordsMatchTheirGoldenTexts) {
  // 22 % of the net 10000000 is 2200000, which makes the gross 12200000. The text also pins
  // "has_consumption_tax_group", which differs from the member's name.
  ExpectGoldenJSON(Tax{2200, 10000000, 12200000, 2200000, true, 300, 300000},
                   R"({"tax_percentage":2200,"net":10000000,"gross":12200000,"tax_amount":2200000,)"
                   R"("has_consumption_tax_group":true,"consumption_tax_percentage":300,"consumption_tax_amount":300000})");
  // The bill number is a string in this report row and so is quoted, unlike the integer of
  // IssuedBill. The member Note is written under "bill_note".
  ExpectGoldenJSON(IssuedBillsWithNotes{"Ana", 12200000, At("2024-03-01T09:05:00+01:00"), "za s sabo", "17"},
                   R"({"employee":"Ana","total_price":12200000,"timestamp":"2024-03-01T09:05:00+01:00",)"
                   R"("bill_note":"za s sabo","bill_identifier":"17"})");
  ExpectGoldenJSON(FURSCertificate{Id("65e1b000000000000000000b"), "MIIE-key", At("2026-01-31T23:59:59Z")},
                   R"({"id":"65e1b000000000000000000b","private_key_pkcs8":"MIIE-key","valid_until":"2026-01-31T23:59:59Z"})");
  // Eleven strings in a row would let two swapped fields compile unnoticed; each value here is
  // different, so a swap changes the text.
  ExpectGoldenJSON(UjpRecipient{"12345678", "1", "2", "Občina", "Trg 1", "Ljubljana", "SI", "SI56", "BIC1", "BIC2", "B"},
                   R"({"tax_id":"12345678","ident_no":"1","prorup_ident":"2","name":"Občina","address":"Trg 1",)"
                   R"("city":"Ljubljana","country":"SI","account_no":"SI56","payment_bic":"BIC1","recipient_bic":"BIC2",)"
                   R"("rec_type":"B"})");
  ExpectGoldenJSON(Client{"sonce"}, R"({"alias":"sonce"})");
  // The Croatian codes use the same map, and the sorted output puts qr_code between jir and zki.
  ExpectGoldenJSON(FiscalizationData{"hr", {{"jir", "j"}, {"zki", "z"}, {"qr_code", "q"}}},
                   R"({"country":"hr","data":{"jir":"j","qr_code":"q","zki":"z"}})");
}

TEST(IssuedBillRecords, ConsumptionTaxFollowsThePresenceOfItsGroup) {
  IssuedProduct line = sampleLine();
  EXPECT_TRUE(line.HasConsumptionTax());
  line.ConsumptionTaxGroup = VATGroupWithTaxAmount{};  // a 0 % group is still a second tax
  EXPECT_TRUE(line.HasConsumptionTax());
  line.ConsumptionTaxGroup.reset();
  EXPECT_FALSE(line.HasConsumptionTax());
  // A stored null decodes to an empty optional, not to a group with zero values, which would count
  // as a second tax.
  const auto stored = platform::json::Decode<IssuedProduct>(R"({"consumption_tax_group":null})").value();
  EXPECT_FALSE(stored.HasConsumptionTax());
}

}  // namespace
}  // namespace DataStructures::issued_bill_test
