/*
 * Pins the JSON text of open bills, their product lines, tables and request bodies, and checks a
 * few helpers on those records. Two builders fill a product line and a bill, and a golden string
 * stands beside each of them; the bill's text embeds the line's. A third string holds the keys of
 * a default bill without braces, so that tests can wrap, extend or nest it. Records go with their
 * text to ExpectGoldenJSON, and are encoded or decoded directly where the text alone cannot give
 * the same record back. A builder and its golden string must change together. The last tests cover
 * custom data equality, fuel lines and the journal data of an option.
 */
#include "onpremise-api/DataStructures/open_bill.h"

#include <gtest/gtest.h>

#include <string>

#include "onpremise-api/DataStructures/golden_json_test.h"
#include "testing/support/values.h"

namespace DataStructures::open_bill_test {
namespace {

using golden_json::ExpectGoldenJSON;
using test_support::At;
using test_support::Id;

// The text is JSON, not a plain value, so a string needs its own quotes: raw("2") is the number 2,
// while raw(R"("2")") is the string 2.
platform::RawJSON raw(std::string text) { return platform::RawJSON(std::move(text)); }

// The text of an id that was never set: 24 zero digits. The bill move test searches for it and
// replaces exactly 24 characters, so the length matters there.
constexpr const char* kZeroId = "000000000000000000000000";

// Fills nearly every part of a line, so that each optional object shows up in the text.
// BillCreatedBy, ExternalId and UserSkippedPrinting keep their defaults on purpose of the text:
// kLineGolden expects a zero id, an empty string and false for them. The bill, the removed line,
// the equality test and the journal test all build on this one record.
OrderProducts sampleLine() {
  OrderProducts line;
  line.Product.Id = Id("65e1a0000000000000000002");
  line.Product.Name = "Kava <s> mlekom";
  line.Product.VATGroup = {Id("65e1a0000000000000000003"), "DDV 22", 2200};
  line.Product.ProductCategory = {Id("65e1a0000000000000000004"), "Napitki", Id("65e1a0000000000000000005")};
  // Filled with "size" before "cup", yet the golden text has "cup" first: free-form keys come out
  // sorted, not in the order they were added. CustomData below shows the same. The values keep
  // their kind, a number for "size" and a string for "cup".
  line.Product.AdditionalOptions = {{"size", raw("2")}, {"cup", raw(R"("large")")}};
  line.Product.PrinterIds = {Id("65e1a0000000000000000006")};
  line.Product.ExternalId = "ext-1";
  line.Product.InvoiceName = "Kava";
  line.ProductUUId = "9a4c1f3e-0b7d-4f5e-8a61-2c3d4e5f6a7b";
  // Quantities carry two implied decimals, so 150 is 1.50.
  line.Quantity = 150;
  line.Notes = "vroče";
  line.Discount = 1000;
  line.DiscountCanBeTransferred = true;
  line.DiscountType = "predefined";
  ProductOrderOptionBill option;
  option.ProductId = Id("65e1a0000000000000000007");
  option.GroupId = Id("65e1a0000000000000000008");
  option.Name = "Med";
  // The option's figures agree with one another: 250000 less a discount of 2000, that is 20.00 %,
  // gives a price of 200000, and two of them make 400000. Nothing here computes them, so whoever
  // changes one should adjust the rest.
  option.TotalPrice = 400000;
  option.Price = 200000;
  option.OriginalPrice = 250000;
  option.Discount = 2000;
  option.Quantity = 2;
  // The half second has to come out as ".5", without padding zeros. LastEditTimestamp below covers
  // the other end with nine digits of fraction, and Timestamp covers a time with no fraction at
  // all.
  option.Timestamp = At("2024-03-01T09:05:00.5+01:00");
  option.DontMultiplyOptionPriceWithQuantity = true;
  line.SelectedOptions = {option};
  // The line's figures also fit together: 2000000 less 10.00 % is 1800000, plus 400000 for the
  // option gives 2200000, and 1.50 of that makes 3300000.
  line.TotalPrice = 3300000;
  line.Price = 2200000;
  line.OriginalPrice = 2000000;
  line.Printed = true;
  line.Timestamp = At("2024-03-01T09:05:00+01:00");
  line.LastEditTimestamp = At("2024-03-01T09:07:30.123456789+01:00");
  line.AdditionalOrderOptions = {{"brez sladkorja", 1, Id("65e1a0000000000000000008")}};
  line.JoinedProductsUuid = {"9a4c1f3e-0b7d-4f5e-8a61-2c3d4e5f6a7b"};
  line.CourseMenu = CourseMenu{Id("65e1a000000000000000000a"), "Glavna jed", "G", 2};
  line.AddedByEmployee = Id("65e1a0000000000000000009");
  // Given in UTC, while the other times have an offset of +01:00. The golden text keeps each as it
  // was given, "Z" here and "+01:00" there, so a conversion to one common zone would be noticed.
  line.PrintedChangeTimestamp = At("2024-03-01T08:07:31Z");
  line.AdditionalProductOptions = AdditionalProductOptions{true, 5000, true, Id("65e1a000000000000000000b"),
                                                           Id("65e1a000000000000000000c"), "allowed"};
  line.ReturnablePackaging = ReturnablePackagingItem{"", Id("65e1a000000000000000000b"), "Steklenica", 100, 100000, 150000};
  // Both values are JSON strings although they look like numbers. That matters to the equality
  // test, which compares this line with a stored one and counts only strings as equal.
  line.CustomData = {{"doms_transaction_id", raw(R"("77")")}, {"doms_fuel_pump_id", raw(R"("3")")}};
  return line;
}

// Keys in the order the record lists them; nested keys likewise.
const std::string kLineGolden =
    R"({"product":{"id":"65e1a0000000000000000002","name":"Kava \u003cs\u003e mlekom",)"
    R"("vat_group":{"id":"65e1a0000000000000000003","name":"DDV 22","percentage":2200},)"
    R"("product_category":{"id":"65e1a0000000000000000004","name":"Napitki","main_category_id":"65e1a0000000000000000005"},)"
    R"("additional_options":{"cup":"large","size":2},"printer_ids":["65e1a0000000000000000006"],)"
    R"("external_id":"ext-1","invoice_name":"Kava"},)"
    R"("product_uuid":"9a4c1f3e-0b7d-4f5e-8a61-2c3d4e5f6a7b","quantity":150,"notes":"vroče","discount":1000,)"
    R"("discount_can_be_transferred":true,"discount_type":"predefined",)"
    R"("selected_options":[{"product_id":"65e1a0000000000000000007","group_id":"65e1a0000000000000000008",)"
    R"("name":"Med","total_price":400000,"price":200000,"original_price":250000,"discount":2000,)"
    R"("ignore_on_receipt":false,"quantity":2,"timestamp":"2024-03-01T09:05:00.5+01:00",)"
    R"("dont_multiply_option_price_with_quantity":true,"ignore_on_receipt_but_count_for_stock":false}],)"
    R"("total_price":3300000,"price":2200000,"original_price":2000000,"printed":true,)"
    R"("timestamp":"2024-03-01T09:05:00+01:00","last_edit_timestamp":"2024-03-01T09:07:30.123456789+01:00",)"
    R"("additional_order_options":[{"name":"brez sladkorja","quantity":1,"group_id":"65e1a0000000000000000008"}],)"
    R"("bill_created_by":"000000000000000000000000","joined_products_uuid":["9a4c1f3e-0b7d-4f5e-8a61-2c3d4e5f6a7b"],)"
    R"("course_menu":{"id":"65e1a000000000000000000a","name":"Glavna jed","short_label":"G","index":2},)"
    R"("added_by_employee":"65e1a0000000000000000009","printed_change_timestamp":"2024-03-01T08:07:31Z",)"
    R"("user_skipped_printing":false,)"
    R"("additional_product_options":{"max_discount_enabled":true,"max_discount":5000,)"
    R"("returnable_packaging_enabled":true,"returnable_packaging_id":"65e1a000000000000000000b",)"
    R"("preferred_reports_payment_type_id":"65e1a000000000000000000c","name_change_policy":"allowed"},)"
    R"("returnable_packaging":{"uuid":"","returnable_packaging_id":"65e1a000000000000000000b",)"
    R"("returnable_packaging_name":"Steklenica","quantity":100,"price_per_unit":100000,"total_price":150000},)"
    R"("external_id":"","custom_data":{"doms_fuel_pump_id":"3","doms_transaction_id":"77"}})";

// Fills the optional buyer and bill note, and holds one line and one deleted line. Tests that need
// a variation change their own copy, since each call builds a new bill.
OrderBill sampleBill() {
  OrderBill bill;
  bill.UUId = "1f0e2d3c-4b5a-4968-8776-655443322110";
  bill.TableId = Id("65e1a0000000000000000001");
  bill.Products = {sampleLine()};
  bill.Discount = 500;
  bill.TotalPrice = 3300000;
  // The empty text after the discount id is still expected in the JSON, as "additional_info":"".
  // An empty string inside an object that is present does not drop its key.
  bill.Buyer = BuyerOnBill{Id("65e1a000000000000000000d"), "Podjetje d.o.o.", "Cesta 1", "SI", "SI12345678",
                           1500, Id("65e1a000000000000000000e"), "", 2};
  bill.NotIssued = true;
  bill.Notes = "miza ob oknu";
  bill.Timestamp = At("2024-03-01T09:00:00+01:00");
  bill.LastEditTimestamp = At("2024-03-01T09:07:30.123456789+01:00");
  bill.BillNote = BillNote{"A-17", "naročilo"};
  bill.InvoiceNote = "hvala";
  bill.BillCreatedBy = Id("65e1a000000000000000000f");
  bill.BillCreatedByEmployee = Id("65e1a0000000000000000009");
  DeletedOrderProduct removed;
  removed.ProductId = Id("65e1a0000000000000000002");
  removed.ProductUUID = "0b1c2d3e-4f50-4617-8293-a4b5c6d7e8f9";
  removed.Name = "Kava";
  removed.Quantity = 100;
  removed.OrderOptions = {{Id("65e1a0000000000000000007"), "Med", 1, 200000}};
  // An explicitly empty list is expected as [], whereas a list that was never filled is expected
  // as null. ReturnablePackagingItems below relies on the same difference, and kZeroBillKeys shows
  // the null form.
  removed.AdditionalOrderOptions = platform::List<AdditionalOrderOption>::Empty();
  removed.OriginalQuantity = 200;
  removed.Price = 2000000;
  removed.CourseMenu = CourseMenu{Id("65e1a000000000000000000a"), "Glavna jed", "G", 2};
  bill.DeletedOrderProducts = {removed};
  bill.ReturnablePackagingItems = platform::List<OrderProducts>::Empty();
  bill.SourceType = "wolt";
  bill.Type = "closed_by_employee";
  bill.OrderNumber = "A-17";
  return bill;
}

// Joined at start-up from kLineGolden, which therefore has to stay defined above it: objects at
// namespace scope in one file are initialised in the order of their definitions. The archive test
// cuts the "type" key out of this text and removes its last character, so it must keep ending in a
// single closing brace.
const std::string kBillGolden =
    R"({"uuid":"1f0e2d3c-4b5a-4968-8776-655443322110","table_id":"65e1a0000000000000000001","products":[)" +
    kLineGolden +
    R"(],"discount":500,"total_price":3300000,)"
    R"("buyer":{"id":"65e1a000000000000000000d","name":"Podjetje d.o.o.","address":"Cesta 1","country":"SI",)"
    R"("tax_number":"SI12345678","predefined_discount":1500,"predefined_discount_id":"65e1a000000000000000000e",)"
    R"("additional_info":"","type":2},)"
    R"("not_issued":true,"notes":"miza ob oknu","timestamp":"2024-03-01T09:00:00+01:00",)"
    R"("last_edit_timestamp":"2024-03-01T09:07:30.123456789+01:00","bill_note":{"title":"A-17","description":"naročilo"},)"
    R"("invoice_note":"hvala","bill_created_by":"65e1a000000000000000000f",)"
    R"("bill_created_by_employee":"65e1a0000000000000000009",)"
    R"("deleted_order_products":[{"product_id":"65e1a0000000000000000002",)"
    R"("product_uuid":"0b1c2d3e-4f50-4617-8293-a4b5c6d7e8f9","name":"Kava","quantity":100,)"
    R"("order_options":[{"product_id":"65e1a0000000000000000007","name":"Med","quantity":1,"price":200000}],)"
    R"("additional_order_options":[],"original_quantity":200,"notes":"","price":2000000,)"
    R"("course_menu":{"id":"65e1a000000000000000000a","name":"Glavna jed","short_label":"G","index":2}}],)"
    R"("returnable_packaging_items":[],"source_type":"wolt","type":"closed_by_employee","order_number":"A-17"})";

// A bill that was never filled in: no buyer key, a null note, null lists, zero times and ids.
const std::string kZeroBillKeys =
    R"("uuid":"","table_id":"000000000000000000000000","products":null,"discount":0,"total_price":0,)"
    R"("not_issued":false,"notes":"","timestamp":"0001-01-01T00:00:00Z","last_edit_timestamp":"0001-01-01T00:00:00Z",)"
    R"("bill_note":null,"invoice_note":"","bill_created_by":"000000000000000000000000",)"
    R"("bill_created_by_employee":"000000000000000000000000","deleted_order_products":null,)"
    R"("returnable_packaging_items":null,"source_type":"","type":"","order_number":"")";

// Since kBillGolden contains kLineGolden, a change to the JSON of a product line shows up here as
// well as in the removed line test.
TEST(OpenBillRecords, BillWithEveryPartMatchesItsGoldenText) { ExpectGoldenJSON(sampleBill(), kBillGolden); }

// Absence takes two forms, and the choice belongs to each field. A missing buyer, course, product
// options or custom data drops its key, while a missing bill note or returnable packaging is
// written as null. Plain values are written in any case, as zero, false, an empty string, a zero
// id or the year 1 time.
TEST(OpenBillRecords, AbsentPartsAreLeftOutOrWrittenNull) {
  ExpectGoldenJSON(OrderBill{}, "{" + kZeroBillKeys + "}");
  // A line without course, product options, packaging or custom data.
  ExpectGoldenJSON(OrderProducts{},
               R"({"product":{"id":"000000000000000000000000","name":"",)"
               R"("vat_group":{"id":"000000000000000000000000","name":"","percentage":0},)"
               R"("product_category":{"id":"000000000000000000000000","name":"","main_category_id":"000000000000000000000000"},)"
               R"("additional_options":null,"printer_ids":null,"external_id":"","invoice_name":""},)"
               R"("product_uuid":"","quantity":0,"notes":"","discount":0,"discount_can_be_transferred":false,)"
               R"("discount_type":"","selected_options":null,"total_price":0,"price":0,"original_price":0,)"
               R"("printed":false,"timestamp":"0001-01-01T00:00:00Z","last_edit_timestamp":"0001-01-01T00:00:00Z",)"
               R"("additional_order_options":null,"bill_created_by":"000000000000000000000000",)"
               R"("joined_products_uuid":null,"added_by_employee":"000000000000000000000000",)"
               R"("printed_change_timestamp":"0001-01-01T00:00:00Z","user_skipped_printing":false,)"
               R"("returnable_packaging":null,"external_id":""})");
  // Custom data that was filled and emptied is still left out.
  OrderProducts emptied;
  emptied.CustomData = FreeJSONObject::Empty();
  // Only the text is checked. Nothing in it can tell an emptied object from one that was never
  // there, so reading it back could not say which of the two the line had.
  EXPECT_EQ(platform::json::Encode(emptied).value().find("custom_data"), std::string::npos);
}

// The archive has a "type" of its own and also lifts the bill's keys to its level, where the bill
// has a "type" too. Two equal keys cannot stand in one object, so the outer one hides the inner
// one. The expected text is derived from kBillGolden in three steps: drop the bill's type, open
// the end of the object, and append the archive's keys.
TEST(OpenBillRecords, ArchivedBillPutsTheBillKeysAtItsOwnLevel) {
  DeletedOrderBill archived;
  archived.OrderBill = sampleBill();
  archived.OrderBill.Type.clear();  // the archive's own "type" stands for it
  archived.DeletedTimestamp = At("2024-03-01T10:00:00+01:00");
  archived.Type = "removed_by_system";
  std::string golden = kBillGolden;
  // The 28 characters are the whole pair with its trailing comma: 6 for the quoted key, 1 for the
  // colon, 20 for the quoted value and 1 for the comma. Searching for the value too avoids the
  // buyer's "type":2, which comes earlier. If the pair is not found, replace throws
  // std::out_of_range, so a changed sample type must be changed here as well.
  golden.replace(golden.find(R"("type":"closed_by_employee",)"), 28, "");
  // Takes off the closing brace so that the archive's keys can follow "order_number". The text
  // appended next begins with a comma and brings the brace back.
  golden.pop_back();
  golden += R"(,"deleted_timestamp":"2024-03-01T10:00:00+01:00","employee":null,"type":"removed_by_system"})";
  ExpectGoldenJSON(archived, golden);

  // The bill's own type has no key of its own here: the archive's type is written, and read back
  // into the archive, not into the bill.
  archived.OrderBill.Type = "closed_by_employee";
  EXPECT_EQ(platform::json::Encode(archived).value(), golden);
  const auto back = platform::json::Decode<DeletedOrderBill>(golden).value();
  EXPECT_EQ(back.Type, "removed_by_system");
  // The value set before encoding is gone: the text has no place for it, so the decoded bill has
  // its default. This is why the round trip above starts from a cleared type.
  EXPECT_EQ(back.OrderBill.Type, "");
}

// The status is one more key at the end of the bill's own object, not an object around the bill,
// hence the comma straight after kZeroBillKeys.
TEST(OpenBillRecords, BillWithPaymentStatusIsTheBillKeysPlusPartiallyPayed) {
  ExpectGoldenJSON(OrderBillWithPaymentStatus{OrderBill{}, true}, "{" + kZeroBillKeys + R"(,"partially_payed":true})");
}

TEST(OpenBillRecords, BillMoveIsKeyedByFieldNames) {
  // OldValue stays a default bill, so its text is kZeroBillKeys unchanged, and the two halves
  // differ only in the table id.
  JournalOrderMovedRequest moved;
  moved.NewValue.TableId = Id("65e1a0000000000000000001");
  std::string newKeys = kZeroBillKeys;
  // Only the first zero id is replaced. That is "table_id", because it comes before
  // "bill_created_by" and "bill_created_by_employee" in kZeroBillKeys; moving the keys there would
  // change which id this line sets.
  newKeys.replace(newKeys.find(kZeroId), 24, "65e1a0000000000000000001");
  ExpectGoldenJSON(moved, R"({"OldValue":{)" + kZeroBillKeys + R"(},"NewValue":{)" + newKeys + "}}");
}

TEST(OpenBillRecords, RemovedLineTableAndOpenTableMatchTheirGoldenTexts) {
  DeletedProduct removed;
  removed.BillUuid = "1f0e2d3c-4b5a-4968-8776-655443322110";
  // Only the id and name are set, and the text still lists the whole employee, down to each time
  // limit in the permission group. The employee is a plain member here; in the archived bill above
  // it may be absent and is then null.
  removed.Employee.Id = Id("65e1a0000000000000000009");
  removed.Employee.Name = "Ana";
  removed.Product = sampleLine();
  removed.DeletedTime = At("2024-03-01T09:30:00+01:00");
  ExpectGoldenJSON(removed,
               R"({"bill_uuid":"1f0e2d3c-4b5a-4968-8776-655443322110",)"
               R"("employee":{"id":"65e1a0000000000000000009","name":"Ana","access_pin":"","print_name":"",)"
               R"("tax_number":"","is_employee_foreign":false,)"
               R"("employee_permission_group":{"id":"000000000000000000000000","name":"","permissions":null,)"
               R"("enabled_categories":null,"enabled_payment_types":null,)"
               R"("time_limited_permissions":{"reversal_bills":{"type":"","time_limit":0},)"
               R"("delete_order":{"type":"","time_limit":0},"edit_ordered_products":{"type":"","time_limit":0},)"
               R"("change_buyer":{"type":"","time_limit":0},"change_payment_type":{"type":"","time_limit":0}}},)"
               R"("language":"","color":""},"product":)" +
                   kLineGolden + R"(,"deleted_time":"2024-03-01T09:30:00+01:00"})");

  OpenTable open;
  open.TableId = Id("65e1a0000000000000000001");
  open.RoomId = Id("65e1a0000000000000000010");
  open.RoomName = "Terasa";
  open.TableName = "T1";
  open.Timestamp = At("2024-03-01T09:00:00+01:00");
  open.TotalPrice = 3300000;
  open.NumOfBills = 2;
  open.UserId = Id("65e1a0000000000000000009");
  open.LastEditTimestamp = At("2024-03-01T09:07:30+01:00");
  open.Hidden = true;
  open.Colors = {"#112233", "#aabbcc"};
  ExpectGoldenJSON(open,
               R"({"table_id":"65e1a0000000000000000001","room_id":"65e1a0000000000000000010","room_name":"Terasa",)"
               R"("table_name":"T1","timestamp":"2024-03-01T09:00:00+01:00","total_price":3300000,"num_of_bills":2,)"
               R"("user_id":"65e1a0000000000000000009","last_edit_timestamp":"2024-03-01T09:07:30+01:00",)"
               R"("hidden":true,"colors":["#112233","#aabbcc"]})");

  // Whole values are expected without a decimal point, 20 and 100, while 10.5, 50.25 and 0.5 keep
  // their fractions.
  ExpectGoldenJSON(Table{Id("65e1a0000000000000000001"), "T1", 2, {1, 2, 3}, 10.5, 20, 100, 50.25, 0.5, false, "red", 90},
               R"({"id":"65e1a0000000000000000001","name":"T1","shape_type":2,"chairs":[1,2,3],"x":10.5,"y":20,)"
               R"("x_size":100,"y_size":50.25,"r":0.5,"hidden":false,"color":"red","angle":90})");
}

TEST(OpenBillRecords, RequestBodiesMatchTheirGoldenTexts) {
  // The first text has no "price", "custom_data" or "custom_name", because these are left out
  // while unset. The two flags are written even when false.
  OptionsWithAdditionalOptions add;
  add.OrderOptions.Options = {{Id("65e1a0000000000000000007"), Id("65e1a0000000000000000008"), 2}};
  add.AdditionalOrderOptions = platform::List<AdditionalOrderOption>::Empty();
  add.Quantity = 100;
  ExpectGoldenJSON(add,
               R"({"order_options":{"options":[{"id":"65e1a0000000000000000007","group_id":"65e1a0000000000000000008",)"
               R"("quantity":2}]},"additional_order_options":[],"no_predefined_price":false,)"
               R"("required_quantity_input":false,"quantity":100})");
  // The same request is filled further, so the second text differs only by what is set from here
  // on. The price does not go to the end: its key belongs between the additional options and
  // "no_predefined_price".
  add.Price = 1500000;
  add.NoPredefinedPrice = true;
  // A number this time, expected back as 3 without quotes, which shows that a free-form value is
  // passed on in its own kind.
  add.CustomData = {{"doms_fuel_pump_id", raw("3")}};
  add.CustomName = "Plin";
  ExpectGoldenJSON(add,
               R"({"order_options":{"options":[{"id":"65e1a0000000000000000007","group_id":"65e1a0000000000000000008",)"
               R"("quantity":2}]},"additional_order_options":[],"price":1500000,"no_predefined_price":true,)"
               R"("required_quantity_input":false,"quantity":100,"custom_data":{"doms_fuel_pump_id":3},)"
               R"("custom_name":"Plin"})");

  // A missing course leaves an empty object, not "course_menu":null.
  ExpectGoldenJSON(SelectedCourseMenu{}, "{}");
  ExpectGoldenJSON(SelectedCourseMenu{CourseMenu{Id("65e1a000000000000000000a"), "Sladica", "S", 3}},
               R"({"course_menu":{"id":"65e1a000000000000000000a","name":"Sladica","short_label":"S","index":3}})");
  ExpectGoldenJSON(OrderOption{"2x Med", 2, "Med"}, R"({"printed_string":"2x Med","quantity":2,"name":"Med"})");
  // Sums are signed: -1250000 stands for -1.25 and keeps its sign in the text.
  ExpectGoldenJSON(Sum{-1250000}, R"({"total_price":-1250000})");
  ExpectGoldenJSON(MoveTablesRequest{{"a", "b"}}, R"({"bills":["a","b"]})");
  ExpectGoldenJSON(MoveTablesReversal{"napaka"}, R"({"reversal_reason":"napaka"})");
  ExpectGoldenJSON(Note{"brez ledu"}, R"({"note":"brez ledu"})");
  ExpectGoldenJSON(ProductName{"Kava XL"}, R"({"name":"Kava XL"})");
  ExpectGoldenJSON(AdditionalData{"BL1", "PP1", "2024-1-BL1-17"},
               R"({"cash_register":"BL1","business_premise":"PP1","invoice_id":"2024-1-BL1-17"})");
}

TEST(OpenBillRecords, CustomDataEqualityComparesTextValuesOnly) {
  struct Case {
    const char* name;
    FreeJSONObject mine;
    FreeJSONObject theirs;
    bool want;
  } cases[] = {
      {"both absent", {}, {}, true},
      {"absent and emptied", {}, FreeJSONObject::Empty(), true},
      {"same text", {{"k", raw(R"("v")")}}, {{"k", raw(R"("v")")}}, true},
      {"same text, escaped on one side", {{"k", raw(R"("č")")}}, {{"k", raw(R"("\u010d")")}}, true},
      {"different texts", {{"k", raw(R"("v")")}}, {{"k", raw(R"("w")")}}, false},
      {"same number", {{"k", raw("1")}}, {{"k", raw("1")}}, false},
      {"same null", {{"k", raw("null")}}, {{"k", raw("null")}}, false},
      {"same object", {{"k", raw(R"({"a":"b"})")}}, {{"k", raw(R"({"a":"b"})")}}, false},
      {"text against number", {{"k", raw(R"("1")")}}, {{"k", raw("1")}}, false},
      {"different keys", {{"k", raw(R"("v")")}}, {{"j", raw(R"("v")")}}, false},
      {"extra key on the other side", {{"k", raw(R"("v")")}}, {{"k", raw(R"("v")")}, {"j", raw(R"("v")")}}, false},
      {"extra key on this side", {{"k", raw(R"("v")")}, {"j", raw(R"("v")")}}, {{"k", raw(R"("v")")}}, false},
      {"one side absent", {}, {{"k", raw(R"("v")")}}, false},
  };
  // Each pair is compared in both directions. A comparison that only walked the keys of its own
  // side would accept an extra key on the other side in one direction and refuse it in the other.
  for (const auto& c : cases) {
    OrderProducts a, b;
    a.CustomData = c.mine;
    b.CustomData = c.theirs;
    EXPECT_EQ(a.IsCustomDataEqual(b), c.want) << c.name;
    EXPECT_EQ(b.IsCustomDataEqual(a), c.want) << c.name << " (swapped)";
  }

  // Values as they come from a stored line.
  const auto stored = platform::json::Decode<OrderProducts>(R"({"custom_data":{"doms_transaction_id":"77",
      "doms_fuel_pump_id" : "3"}})").value();
  // The stored text has spaces and a line break between its tokens, which must not count. It also
  // sets nothing but custom data, while the sample line is filled almost completely, so the result
  // depends on custom data alone.
  EXPECT_TRUE(stored.IsCustomDataEqual(sampleLine()));
}

// Presence of the two keys decides, not what they hold: empty strings, a null and a number all
// count. One key without the other is not enough.
TEST(OpenBillRecords, FuelLineNeedsBothForecourtKeys) {
  struct Case {
    const char* name;
    FreeJSONObject customData;
    bool want;
  } cases[] = {
      {"no custom data", {}, false},
      {"only the transaction", {{"doms_transaction_id", raw(R"("77")")}}, false},
      {"only the pump", {{"doms_fuel_pump_id", raw(R"("3")")}}, false},
      {"both, empty values", {{"doms_transaction_id", raw(R"("")")}, {"doms_fuel_pump_id", raw(R"("")")}}, true},
      {"both, any kind", {{"doms_transaction_id", raw("null")}, {"doms_fuel_pump_id", raw("3")}}, true},
  };
  for (const auto& c : cases) {
    OptionsWithAdditionalOptions request;
    request.CustomData = c.customData;
    EXPECT_EQ(request.IsFuelLine(), c.want) << c.name;
  }
}

TEST(OpenBillRecords, PricedOptionNamesItselfForTheJournal) {
  // The journal's id is the option's ProductId, ending in 07, and not its GroupId, ending in 08.
  // The sample gives the two different values so that a mix-up fails the test.
  const auto data = sampleLine().SelectedOptions[0].ToJournalOptionData();
  EXPECT_EQ(data.OptionId, Id("65e1a0000000000000000007"));
  EXPECT_EQ(data.OptionName, "Med");
}

}  // namespace
}  // namespace DataStructures::open_bill_test
