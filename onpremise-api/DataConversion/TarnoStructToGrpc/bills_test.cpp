// Open and issued bills to the cloud: round trips record -> message -> record with every carried field
// set to a distinct value (so a dropped or misnumbered field shows), the fields that are deliberately
// not carried, and the outbound rules of each converter.
#include <gtest/gtest.h>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/buyers.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/employees.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/ingredients.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/issued_bills.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/open_bills.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/products.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/returnable_packaging.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/room_info.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/buyers.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/employees.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/ingredients.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/issued_bills.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/open_bills.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/products.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/returnable_packaging.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/room_info.h"
#include "onpremise-api/DataConversion/fixtures_for_testing.h"
#include "testing/support/reports.h"

namespace TarnoStructToGrpc::bills_test {
namespace {

using test_support::ReportCollector;
using DataConversion::testing::Id;
using DataConversion::testing::RequestContext;
using platform::Time;
namespace msg = TarnoEndpointAPI_gRPC;
namespace in = TarnoGrpcToStruct;

// An ObjectId has 12 bytes, so its hex form has 24 digits. Unset ids are expected in this form,
// not as an empty string.
constexpr std::string_view kZeroHex = "000000000000000000000000";

// The value is raw JSON text that is not checked here. A JSON string therefore needs its own
// quotes, as in "\"7\"", and broken text such as "{" can be stored and fails only when a converter
// encodes it.
DataStructures::FreeJSONObject freeJSON(std::string key, std::string value) {
  DataStructures::FreeJSONObject m;
  m[key] = platform::RawJSON(std::move(value));
  return m;
}

// Takes the ids n to n + 4, so other ids in the same record must stay outside that range;
// issuedBill() calls it with 10 and continues at 20.
DataStructures::Employee employee(int n) {
  DataStructures::Employee e;
  e.Id = Id(n);
  e.Name = "Ana";
  // Set so that an empty access_pin in the message proves the PIN was left out, not that there was
  // none.
  e.AccessPIN = "4321";
  e.PrintName = "Ana K.";
  e.TaxNumber = "12345678";
  e.IsEmployeeForeign = true;
  e.EmployeePermissionGroup.Id = Id(n + 1);
  e.EmployeePermissionGroup.Name = "Waiters";
  e.EmployeePermissionGroup.Permissions = {3, 17, 42};
  e.EmployeePermissionGroup.EnabledCategories = {Id(n + 2), Id(n + 3)};
  e.EmployeePermissionGroup.EnabledPaymentTypes = {Id(n + 4)};
  // One entry for each of the five rights that the EmployeeOut test looks for. The numbers 10 to
  // 50 differ, so two swapped rights break the comparison, and the made-up types "x" and "y" must
  // come back as they are.
  e.EmployeePermissionGroup.TimeLimitedPermissions = {{"enabled", 10},
                                                      {"disabled", 20},
                                                      {"enabled_for_limited_time", 30},
                                                      {"x", 40},
                                                      {"y", 50}};
  e.Language = "sl";
  e.Color = "#abcdef";
  return e;
}

// What a round trip keeps of an employee: no PIN (never sent) and no enabled payment types.
DataStructures::Employee employeeAfterTrip(DataStructures::Employee e) {
  e.AccessPIN.clear();
  e.EmployeePermissionGroup.EnabledPaymentTypes = platform::List<platform::ObjectId>::Empty();
  return e;
}

// Takes the ids n to n + 14, so two lines of one bill need starting numbers at least 15 apart to
// keep their ids distinct; openBill() uses 100, 200 and 300.
DataStructures::OrderProducts line(int n) {
  DataStructures::OrderProducts l;
  l.Product.Id = Id(n);
  l.Product.Name = "Soup " + std::to_string(n);
  l.Product.VATGroup = {Id(n + 1), "Reduced", 950};
  l.Product.ProductCategory = {Id(n + 2), "Starters", Id(n + 3)};
  l.Product.AdditionalOptions = freeJSON("hot", "true");
  l.Product.PrinterIds = {Id(n + 4), Id(n + 5)};
  l.Product.ExternalId = "ext-product";
  l.Product.InvoiceName = "Soup of the day";
  l.ProductUUId = "line-" + std::to_string(n);
  l.Quantity = 250;
  l.Notes = "no onions";
  l.Discount = 1000;
  l.DiscountCanBeTransferred = true;
  l.DiscountType = "predefined";
  DataStructures::ProductOrderOptionBill option;
  option.ProductId = Id(n + 6);
  option.GroupId = Id(n + 7);
  option.Name = "Bread";
  option.TotalPrice = 2000001;
  option.Price = 1000001;
  option.OriginalPrice = 1200001;
  option.Discount = 1100;
  option.IgnoreOnReceipt = true;
  option.Quantity = 2;
  option.Timestamp = Time::Unix(1700000100);
  option.DontMultiplyOptionPriceWithQuantity = true;
  option.IgnoreOnReceiptButCountForStock = true;
  l.SelectedOptions = {option};
  l.TotalPrice = 9000002;
  l.Price = 4000003;
  l.OriginalPrice = 4500004;
  l.Printed = true;
  l.Timestamp = Time::Unix(1700000001);
  // The 345 ms are there because the last edit travels in milliseconds. The other two times of a
  // line travel in seconds and are given as whole seconds, or the comparison after the trip would
  // fail.
  l.LastEditTimestamp = Time::UnixMilli(1700000002345);
  l.AdditionalOrderOptions = {{"warm", 3, Id(n + 8)}};
  l.BillCreatedBy = Id(n + 9);
  l.JoinedProductsUuid = {"joined-a", "joined-b"};
  l.CourseMenu = DataStructures::CourseMenu{Id(n + 10), "Starter", "S", 1};
  l.AddedByEmployee = Id(n + 11);
  l.PrintedChangeTimestamp = Time::Unix(1700000003);
  l.UserSkippedPrinting = true;
  l.AdditionalProductOptions = DataStructures::AdditionalProductOptions{true, 500, true, Id(n + 12), Id(n + 13), "allowed"};
  l.ReturnablePackaging = DataStructures::ReturnablePackagingItem{"pack-" + std::to_string(n), Id(n + 14), "Bottle", 300,
                                                                  150000, 450000};
  l.CustomData = freeJSON("doms_fuel_pump_id", "\"7\"");
  return l;
}

// Only the line's own external id is reset. The one inside the product, "ext-product", is carried
// and must come back.
DataStructures::OrderProducts lineAfterTrip(DataStructures::OrderProducts l) {
  l.ExternalId.clear();
  return l;
}

DataStructures::OrderBill openBill() {
  DataStructures::OrderBill b;
  b.UUId = "bill-uuid";
  b.TableId = Id(1);
  b.Products = {line(100), line(200)};
  b.Discount = 700;
  // The two lines add up to 2 x 9000002 = 18000004, one less than this, so a converter that
  // computed the total instead of copying it would fail the comparison.
  b.TotalPrice = 18000005;
  // Both the discount 500 and the text "info" are filled in although the open bill's reader keeps
  // only the first; openBillAfterTrip() removes the text from the expected record.
  b.Buyer = DataStructures::BuyerOnBill{Id(2), "Firma d.o.o.", "Main 1", "SI", "SI123", 500, Id(3), "info", 2};
  b.NotIssued = true;
  b.Notes = "window seat";
  b.Timestamp = Time::Unix(1700000010);
  b.LastEditTimestamp = Time::UnixMilli(1700000011999);
  b.BillNote = DataStructures::BillNote{"Note", "Birthday"};
  b.InvoiceNote = "PO 42";
  b.BillCreatedBy = Id(4);
  b.BillCreatedByEmployee = Id(5);
  DataStructures::DeletedOrderProduct removed;
  removed.ProductId = Id(6);
  removed.ProductUUID = "removed-line";
  removed.Name = "Salad";
  removed.Quantity = 100;
  // The option's price stays 0 because it is not sent; RemovedLinesGoOutWithoutOptionPrices covers
  // a price that is set.
  removed.OrderOptions = {{Id(7), "Dressing", 2, 0}};
  removed.AdditionalOrderOptions = {{"cold", 1, Id(8)}};
  removed.OriginalQuantity = 300;
  removed.Notes = "sent back";
  removed.Price = 2500000;
  b.DeletedOrderProducts = {removed};
  // Packaging lines have the same type as product lines, so they share the line converter and the
  // same adjustment after the trip.
  b.ReturnablePackagingItems = {line(300)};
  b.SourceType = "pos";
  b.Type = "closed_by_employee";
  b.OrderNumber = "A-17";
  return b;
}

// Works on its own copy, so the caller's bill stays as it was sent. The buyer is read without a
// check, so the bill passed in must have one.
DataStructures::OrderBill openBillAfterTrip(DataStructures::OrderBill b) {
  for (auto& l : b.Products) l = lineAfterTrip(l);
  for (auto& l : b.ReturnablePackagingItems) l = lineAfterTrip(l);
  b.Buyer->AdditionalInfo.clear();  // open bills take the discount, not the additional info
  // The bill's own type is not sent. The type in an archived bill's message is the kind of removal
  // instead.
  b.Type.clear();
  return b;
}

// Whole records are compared, so a new field that openBill() fills must be handled by both
// converters or reset in openBillAfterTrip(). A new field left at its default here would go
// unnoticed.
TEST(OpenBillRoundTrip, EveryCarriedFieldComesBack) {
  const auto ctx = RequestContext();
  const DataStructures::OrderBill bill = openBill();
  // Created before the conversions so that it sees their reports; a successful trip must produce
  // none.
  test_support::ReportCollector reports;
  auto out = ConvertOrderBill(ctx, bill);
  ASSERT_TRUE(out);
  auto back = in::ConvertOpenTab(ctx, *out);
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(*back, openBillAfterTrip(bill));
  EXPECT_EQ(reports.Count(), 0u);
}

TEST(OpenBillRoundTrip, OpenTablesAndDeletedLines) {
  const auto ctx = RequestContext();
  DataStructures::OpenTable table;
  table.TableId = Id(1);
  table.RoomId = Id(2);
  table.RoomName = "Terrace";
  table.TableName = "T4";
  table.Timestamp = Time::Unix(1700000000);
  table.TotalPrice = 5;
  table.NumOfBills = 2;
  table.UserId = Id(3);
  table.LastEditTimestamp = Time::UnixMilli(1700000000777);
  table.Hidden = true;
  table.Colors = {"red"};
  // The reader takes a pointer, and the address of a temporary can't be taken directly, hence the
  // cast to a const reference. The temporary lives until the end of this full statement, which is
  // long enough for the call but not for keeping the pointer.
  auto back = in::ConvertOpenTable(ctx, &static_cast<const msg::OpenTable&>(ConvertOpenTable(ctx, table)));
  // The outer test is for a failed conversion and the inner one for an absent table, which is why
  // the record is reached with two dereferences below.
  ASSERT_TRUE(back && *back);
  DataStructures::OpenTable want = table;
  want.TotalPrice = 0;
  want.NumOfBills = 0;
  want.Colors = {};
  EXPECT_EQ(**back, want) << "total, bill count and colours are not carried";
}

TEST(OpenBillOut, TimesDropTheirFractionsAndNeverSetIdsAreZeros) {
  DataStructures::OrderBill bill;
  // One nanosecond short of the next second, so rounding instead of cutting would give 1700000001.
  // In the same way 123456789 ns must shrink to 123 ms in the next line.
  bill.Timestamp = Time::Unix(1700000000, 999999999);
  bill.LastEditTimestamp = Time::Unix(1700000000, 123456789);
  auto out = ConvertOrderBill(RequestContext(), bill);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->timestamp(), 1700000000);
  EXPECT_EQ(out->last_edit_timestamp(), 1700000000123);
  EXPECT_EQ(out->bill_created_by(), kZeroHex);
  EXPECT_EQ(out->bill_created_by_employee(), kZeroHex);
  EXPECT_EQ(out->table_id(), kZeroHex);
  EXPECT_FALSE(out->has_buyer()) << "a bill without a buyer sends none";
  EXPECT_FALSE(out->has_bill_note());
  auto back = in::ConvertOpenTab(RequestContext(), *out);
  ASSERT_TRUE(back);
  // The cut fractions are lost for good: the record returns with whole seconds here and with 123
  // ms for the last edit.
  EXPECT_EQ(back->Timestamp, Time::Unix(1700000000));
  EXPECT_EQ(back->LastEditTimestamp, Time::UnixMilli(1700000000123));
  // The 24 zeros are read back as the zero id and do not count as a malformed one.
  EXPECT_TRUE(back->BillCreatedBy.IsZero());
  EXPECT_FALSE(back->Buyer);

  // A default Time is the start of year 1, not the epoch, so times that were never set go out as
  // large negative numbers. Neither value below fits in 32 bits.
  DataStructures::OrderBill never;
  auto zero = ConvertOrderBill(RequestContext(), never);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->timestamp(), -62135596800);
  EXPECT_EQ(zero->last_edit_timestamp(), -62135596800000);
}

TEST(OpenBillOut, ALineThatCannotBeEncodedCostsItsBillOnly) {
  const auto ctx = RequestContext();
  DataStructures::OrderBill bad = openBill();
  // Only the second line is spoiled, so the bill must fail even though its first line converts.
  bad.Products[1].CustomData = freeJSON("broken", "{");
  {
    test_support::ReportCollector reports;
    EXPECT_FALSE(ConvertOrderBill(ctx, bad));
    // The line converter makes the report. A count of 2 would mean that the bill converter
    // reported the same error again on its way up.
    EXPECT_EQ(reports.Count(), 1u) << "the custom-data error is reported once";
  }
  DataStructures::OrderBill badPackaging = openBill();
  badPackaging.ReturnablePackagingItems[0].Product.AdditionalOptions = freeJSON("broken", "[");
  EXPECT_FALSE(ConvertOrderBill(ctx, badPackaging));

  // The bad bill stands between two good ones to show that the list goes on after a failure and
  // that positions are kept: out[i] still belongs to bills[i]. This list has no error flag, so a
  // caller can notice the failure only by the empty message.
  platform::List<DataStructures::OrderBill> bills{openBill(), bad, openBill()};
  const auto out = ConvertOrderBills(ctx, bills);
  ASSERT_EQ(out.size(), 3);
  EXPECT_EQ(out[0].uuid(), "bill-uuid");
  EXPECT_EQ(out[1].SerializeAsString(), "") << "an empty message holds the failing bill's place";
  EXPECT_EQ(out[2].uuid(), "bill-uuid");

  DataStructures::DeletedProduct removed;
  removed.Product = bad.Products[1];
  auto deleted = ConvertDeletedProduct(ctx, removed);
  EXPECT_FALSE(deleted);
  // Unlike the list of bills, this one tells the caller about the failure through Ok() and stops
  // there. The list keeps its full length of three, but the entry after the failing one stays
  // empty although its input is the same as the first.
  auto list = ConvertDeletedProducts(ctx, {DataStructures::DeletedProduct{}, removed, DataStructures::DeletedProduct{}});
  EXPECT_FALSE(list.Ok());
  ASSERT_EQ(list.Value.size(), 3);
  EXPECT_EQ(list.Value[2].SerializeAsString(), "");
}

TEST(OpenBillOut, ArchivedBillsCarryTheRemovalKindAndTheirEmployee) {
  const auto ctx = RequestContext();
  DataStructures::DeletedOrderBill archived;
  archived.OrderBill = openBill();
  // The 900 ms must be cut, not rounded up to 1700000501.
  archived.DeletedTimestamp = Time::Unix(1700000500, 900000000);
  archived.Type = "removed_by_employee";
  auto out = ConvertDeletedOrderBill(ctx, archived);
  ASSERT_TRUE(out);
  // openBill() has the type "closed_by_employee", so the two possible sources of this field can be
  // told apart.
  EXPECT_EQ(out->type(), "removed_by_employee") << "the removal kind, not the bill's own type";
  EXPECT_EQ(out->deleted_timestamp(), 1700000500);
  EXPECT_FALSE(out->has_employee());
  EXPECT_EQ(out->uuid(), "bill-uuid");
  EXPECT_EQ(out->table_id(), Id(1).Hex());
  EXPECT_EQ(out->products_size(), 2);
  EXPECT_EQ(out->total_price(), 18000005);
  EXPECT_EQ(out->buyer().id(), Id(2).Hex());
  EXPECT_TRUE(out->not_issued());
  EXPECT_EQ(out->notes(), "window seat");
  EXPECT_EQ(out->timestamp(), 1700000010);
  EXPECT_EQ(out->last_edit_timestamp(), 1700000011999);
  EXPECT_EQ(out->bill_note().description(), "Birthday");
  EXPECT_EQ(out->source_type(), "pos");

  // The same archived bill again, now with an employee, so that only the presence of that part
  // changes between the two conversions.
  archived.Employee = employee(50);
  auto withEmployee = ConvertDeletedOrderBill(ctx, archived);
  ASSERT_TRUE(withEmployee && withEmployee->has_employee());
  EXPECT_EQ(withEmployee->employee().id(), Id(50).Hex());
  EXPECT_EQ(withEmployee->employee().access_pin(), "") << "a PIN never travels in a bill record";

  const auto list = ConvertDeletedOrderBills(ctx, {archived, archived});
  EXPECT_EQ(list.size(), 2);
}

TEST(OpenBillOut, RemovedLinesGoOutWithoutOptionPrices) {
  const auto ctx = RequestContext();
  auto removed = openBill().DeletedOrderProducts[0];
  // The fixture has 0 here, which would hide the loss of the price. With 999 the expected record
  // has to be reset to 0 below, and the course is set and reset for the same reason.
  removed.OrderOptions[0].Price = 999;
  removed.CourseMenu = DataStructures::CourseMenu{Id(9), "x", "y", 1};
  // Gives the message itself and not a result, since a removed line has no step that reports
  // failure; reading it back can fail and is checked.
  const auto out = ConvertDeletedOrderProduct(ctx, removed);
  auto back = in::ConvertDeletedOrderProduct(ctx, &out);
  ASSERT_TRUE(back);
  auto want = removed;
  want.OrderOptions[0].Price = 0;
  want.CourseMenu.reset();
  EXPECT_EQ(*back, want);
}

// Takes the ids n to n + 11, so the starting numbers 100, 200 and 300 in issuedBill() do not
// overlap.
DataStructures::IssuedProduct issuedLine(int n) {
  DataStructures::IssuedProduct l;
  l.ProductId = Id(n);
  l.ProductUUId = "issued-" + std::to_string(n);
  l.ProductCode = "P" + std::to_string(n);
  l.Name = "Coffee";
  l.VATGroup = {Id(n + 1), "Standard", 2200, 45000};
  l.ConsumptionTaxGroup = DataStructures::VATGroupWithTaxAmount{Id(n + 2), "Sugar", 500, 1200};
  l.ProductCategory = {Id(n + 3), "Drinks", Id(n + 4)};
  l.AdditionalOptions = freeJSON("size", "\"large\"");
  DataStructures::ProductIngredient ingredient;
  ingredient.Ingredient.Id = Id(n + 5);
  ingredient.Ingredient.Name = "Beans";
  ingredient.Ingredient.AmountType = "g";
  ingredient.Ingredient.Packaging = 1000;
  ingredient.Ingredient.PackagingUnit = "bag";
  ingredient.Ingredient.VATGroup = {Id(n + 6), "Reduced", 950};
  ingredient.Ingredient.IngredientCategoryId = Id(n + 7);
  ingredient.Ingredient.MainCategoryId = Id(n + 8);
  ingredient.Ingredient.CategoryName = "Coffee beans";
  ingredient.SelectedUnitType = "g";
  ingredient.Quantity = 18;
  l.Ingredient = {ingredient};
  l.Quantity = 200;
  l.Notes = "oat milk";
  l.Discount = 300;
  // The six prices end in the digits 1 to 6, so a swap of two of them or a loss of the last digit
  // shows up in the comparison.
  l.TotalPrice = 5000001;
  l.PricePerItem = 2500002;
  l.TotalPriceWithoutVat = 4000003;
  l.PricePerItemWithoutVat = 2000004;
  l.TotalPriceWithoutDiscount = 5200005;
  l.PricePerItemWithoutDiscount = 2600006;
  l.IgnoreOnReceiptButCountForStock = true;
  l.AdditionalProductOptions = DataStructures::AdditionalProductOptions{true, 900, true, Id(n + 9), Id(n + 10), "required"};
  l.ReturnablePackaging = DataStructures::ReturnablePackagingItem{"cup", Id(n + 11), "Cup", 100, 50000, 50000};
  l.ExternalId = "ext-coffee";
  l.CustomData = freeJSON("doms_transaction_id", "\"55\"");
  l.InvoiceName = "Coffee large";
  return l;
}

// The product code and the ingredients' category names are filled in by issuedLine() but not
// carried. The loop goes by reference because it must change the copy that is returned.
DataStructures::IssuedProduct issuedLineAfterTrip(DataStructures::IssuedProduct l) {
  l.ProductCode.clear();
  for (auto& i : l.Ingredient) i.Ingredient.CategoryName.clear();
  return l;
}

DataStructures::IssuedBill issuedBill() {
  DataStructures::IssuedBill b;
  b.Id = Id(1);
  b.UUId = "issued-uuid";
  b.OriginalUUId = "open-uuid";
  b.CustomNumberingId = "CN-7";
  b.BillIdentifier = 1234;
  b.BillBusinessUnitId = "BU1";
  b.BillCashRegisterId = "CR2";
  b.Discount = 250;
  DataStructures::OpenTable table;
  table.TableId = Id(2);
  table.RoomId = Id(3);
  table.RoomName = "Hall";
  table.TableName = "7";
  table.Timestamp = Time::Unix(1700000020);
  table.UserId = Id(4);
  // A value other than zero, so that the 0 expected in the message proves this time is not sent
  // with the table.
  table.LastEditTimestamp = Time::UnixMilli(1700000021000);
  table.Hidden = true;
  b.Table = table;
  b.Buyer = DataStructures::BuyerOnBill{Id(5), "Buyer", "Street 2", "HR", "HR99", 800, Id(6), "invoice by mail", 1};
  b.Employee = employee(10);
  b.Products = {issuedLine(100), issuedLine(200)};
  // These amounts deliberately do not add up: the lines give 2 x 5000001 = 10000002, and the two
  // totals differ by 11000003 - 10000001 = 1000002, not by DiscountValue. A converter that
  // computed one of them instead of copying it would fail.
  b.TotalPrice = 10000001;
  b.TotalPriceWithoutVat = 8000002;
  b.TotalPriceWithoutDiscount = 11000003;
  b.DiscountValue = 1000004;
  DataStructures::PaymentTypeOnBill payment;
  payment.PaymentTypeID = Id(20);
  payment.Name = "Cash";
  payment.TotalPrice = 10000001;
  payment.FiscalizationData.CroatiaPaymentTypeLabel = "G";
  b.PaymentTypes = {payment};
  b.Notes = "thanks";
  b.ReversalBill = true;
  b.ReversalBillReason = "wrong table";
  b.ParentId = "parent-uuid";
  b.CertificateId = Id(21);
  // The message holds this time twice, in seconds and in milliseconds. The 999 ms come back only
  // if the reader uses the millisecond field; from the seconds it would get 1700000030.
  b.Timestamp = Time::UnixMilli(1700000030999);
  b.LastEditTimestamp = Time::Unix(1700000031);
  b.SendToCloud = true;
  b.SubsequentSubmit = true;
  b.RoomInfo = DataStructures::IssuedBillRoomInfo{"room-12", "acc-9"};
  b.CopyNumber = 2;
  b.SendToFurs = true;
  b.PrinterHeader = "Header";
  b.PrinterFooter = "Footer";
  b.BillNote = DataStructures::BillNote{"Title", "Text"};
  b.InvoiceNote = "invoice note";
  b.OrderNumber = "B-3";
  b.LogoId = Id(22);
  b.TipIncludedAsProduct = true;
  b.ChangeIndex = 3;
  b.ReturnablePackagingItems = {issuedLine(300)};
  b.Fiscalization = DataStructures::FiscalizationData{"si", {{"eor", "e-1"}, {"zoi", "z-1"}}};
  b.FiscalizationConfirmed = true;
  b.ForeignCompanyInvoiceConfig = {true, "Foreign Ltd", "Abroad 1", 111, true, "Issuer", "Here 2", 222, true};
  return b;
}

DataStructures::IssuedBill issuedBillAfterTrip(DataStructures::IssuedBill b) {
  b.Table->LastEditTimestamp = Time::Unix(0);  // not sent, so it comes back as the epoch
  b.Buyer->PredefinedDiscount = 0;             // issued bills take the additional info, not the discount
  b.Employee = employeeAfterTrip(b.Employee);
  for (auto& l : b.Products) l = issuedLineAfterTrip(l);
  for (auto& l : b.ReturnablePackagingItems) l = issuedLineAfterTrip(l);
  // The default Time and not the epoch: the reader leaves this field alone, whereas the table's
  // last edit above is read from a 0 in the message.
  b.LastEditTimestamp = Time();
  // The two send flags, the confirmation and the change index stay behind, while SubsequentSubmit,
  // set next to them in issuedBill(), is carried and must not be reset here.
  b.SendToCloud = false;
  b.SendToFurs = false;
  b.FiscalizationConfirmed = false;
  b.ChangeIndex = 0;
  return b;
}

TEST(IssuedBillRoundTrip, EveryCarriedFieldComesBack) {
  const auto ctx = RequestContext();
  test_support::ReportCollector reports;
  auto out = ConvertIssuedBill(ctx, issuedBill());
  ASSERT_TRUE(out) << out.error().Message();
  auto back = in::ConvertIssuedBillGrpc(ctx, *out);
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(*back, issuedBillAfterTrip(issuedBill()));
  EXPECT_EQ(reports.Count(), 0u);
}

TEST(IssuedBillOut, TheRulesOfTheOutboundFields) {
  const auto ctx = RequestContext();
  DataStructures::IssuedBill bill = issuedBill();
  bill.Timestamp = Time::Unix(1700000000, 999000000);
  auto out = ConvertIssuedBill(ctx, bill);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->timestamp(), 1700000000);
  EXPECT_EQ(out->timestamp_ms(), 1700000000999);
  EXPECT_EQ(out->table().last_edit_timestamp(), 0);
  EXPECT_EQ(out->change_index(), 0) << "the change index is never sent";
  EXPECT_EQ(out->employee().access_pin(), "");
  EXPECT_TRUE(out->has_room_info());
  // An exact text comparison, so it depends on the encoder keeping this key order and adding no
  // spaces.
  EXPECT_EQ(out->fiscalization().data(), R"({"eor":"e-1","zoi":"z-1"})");

  DataStructures::IssuedBill bare;
  // The room is given and the account is left empty, since the account decides whether this part
  // is sent.
  bare.RoomInfo = DataStructures::IssuedBillRoomInfo{"room-12", ""};
  bare.Fiscalization = DataStructures::FiscalizationData{"hr", {}};
  auto plain = ConvertIssuedBill(ctx, bare);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->has_table());
  EXPECT_FALSE(plain->has_buyer());
  EXPECT_TRUE(plain->has_employee()) << "always sent";
  EXPECT_FALSE(plain->has_room_info()) << "room information without an account is not sent";
  EXPECT_EQ(plain->fiscalization().country(), "hr");
  EXPECT_EQ(plain->fiscalization().data(), "null") << "fiscal data without a map is always encoded";
  // The configuration is a plain member and not an optional, so its message is present even when
  // nothing in it was set; readers must look at enabled() and not at presence.
  ASSERT_TRUE(plain->has_foreign_company_invoice_config());
  EXPECT_FALSE(plain->foreign_company_invoice_config().enabled());
  EXPECT_EQ(plain->id(), kZeroHex);
  EXPECT_EQ(plain->certificate_id(), kZeroHex);
  EXPECT_EQ(plain->logo_id(), kZeroHex);

  // Here the fiscal data is absent altogether, in contrast to the bare bill above, whose data has
  // a country but no entries.
  DataStructures::IssuedBill noFiscal;
  auto none = ConvertIssuedBill(ctx, noFiscal);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_fiscalization());
}

TEST(IssuedBillOut, ALineThatCannotBeEncodedFailsItsBillAndTheRequest) {
  const auto ctx = RequestContext();
  struct Case {
    std::string name;
    // A plain function pointer is enough because the lambdas capture nothing; a case that captures
    // a variable would not compile with it.
    void (*spoil)(DataStructures::IssuedBill&);
  } cases[] = {
      {"additional options", [](DataStructures::IssuedBill& b) { b.Products[1].AdditionalOptions = freeJSON("x", "{"); }},
      {"custom data", [](DataStructures::IssuedBill& b) { b.Products[0].CustomData = freeJSON("x", "tru"); }},
      {"packaging line", [](DataStructures::IssuedBill& b) {
         b.ReturnablePackagingItems[0].AdditionalOptions = freeJSON("x", "]");
       }},
  };
  for (const auto& c : cases) {
    // A fresh bill for each case keeps the damage of one case from reaching the next, and the
    // collector created below starts each count at zero.
    DataStructures::IssuedBill bad = issuedBill();
    c.spoil(bad);
    test_support::ReportCollector reports;
    EXPECT_FALSE(ConvertIssuedBill(ctx, bad)) << c.name;
    EXPECT_EQ(reports.Count(), 1u) << c.name << ": a plain report where it arises, none above";
    // One bad bill fails the whole list even when a good one comes before it. ConvertOrderBills
    // differs: it leaves an empty message and carries on.
    EXPECT_FALSE(ConvertIssuedBills(ctx, {issuedBill(), bad})) << c.name;
  }
  auto both = ConvertIssuedBills(ctx, {issuedBill(), issuedBill()});
  ASSERT_TRUE(both);
  EXPECT_EQ(both->issuedbills_size(), 2);
}

TEST(EmployeeOut, NoPinNoPaymentTypesAndAllFiveRights) {
  const auto ctx = RequestContext();
  DataStructures::Employee e;
  const auto out = ConvertEmployee(ctx, e);
  EXPECT_EQ(out.id(), kZeroHex);
  ASSERT_TRUE(out.has_employee_permission_group());
  // A reference into out, so out must outlive it. The employee is a default one, which shows that
  // the five rights are created even when nothing was set.
  const auto& rights = out.employee_permission_group().time_limited_permissions();
  EXPECT_TRUE(out.employee_permission_group().has_time_limited_permissions());
  EXPECT_TRUE(rights.has_reversal_bills() && rights.has_delete_order() && rights.has_edit_ordered_products() &&
              rights.has_change_buyer() && rights.has_change_payment_type());

  const auto full = ConvertEmployee(ctx, employee(1));
  EXPECT_EQ(full.access_pin(), "");
  // employee(1) has one enabled payment type, so a size of 0 shows that it was dropped.
  EXPECT_EQ(full.employee_permission_group().enabled_payment_types_size(), 0);
  auto back = in::ConvertEmployee(ctx, full);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, employeeAfterTrip(employee(1)));
}

TEST(SmallPartsRoundTrip, BuyersPackagingRoomInfoAndCatalogueParts) {
  const auto ctx = RequestContext();
  const DataStructures::BuyerOnBill buyer{Id(1), "B", "A", "C", "T", 700, Id(2), "info", 3};
  const auto buyerOut = ConvertBuyerOnBill(ctx, buyer);
  ASSERT_TRUE(buyerOut);
  // The same message goes to both readers. It carries the discount 700 as well as the text "info";
  // the open bill's reader drops the text and the issued bill's reader drops the discount.
  auto openBuyer = in::ConvertBuyerOnBill(ctx, &*buyerOut);
  auto issuedBuyer = in::ConvertBuyerOnBillGrpc(ctx, &*buyerOut);
  ASSERT_TRUE(openBuyer && *openBuyer && issuedBuyer && *issuedBuyer);
  auto wantOpen = buyer;
  wantOpen.AdditionalInfo.clear();
  auto wantIssued = buyer;
  wantIssued.PredefinedDiscount = 0;
  EXPECT_EQ(**openBuyer, wantOpen);
  EXPECT_EQ(**issuedBuyer, wantIssued);
  EXPECT_FALSE(ConvertBuyerOnBill(ctx, std::nullopt));
  DataStructures::BuyerOnBill noDiscount;
  noDiscount.Id = Id(4);
  const auto noDiscountOut = ConvertBuyerOnBill(ctx, noDiscount);
  // The missing discount id is sent as zeros, and the next check makes sure the reader accepts
  // that form instead of failing on it.
  EXPECT_EQ(noDiscountOut->predefined_discount_id(), kZeroHex);
  EXPECT_TRUE(in::ConvertBuyerOnBill(ctx, &*noDiscountOut).has_value());

  const DataStructures::ReturnablePackagingItem item{"u", Id(5), "Crate", 200, 3000000, 6000000};
  const auto itemOut = ConvertReturnablePackagingItemGrpc(item);
  ASSERT_TRUE(itemOut);
  EXPECT_EQ(in::ConvertReturnablePackagingItem(&*itemOut).value(), item);
  EXPECT_FALSE(ConvertReturnablePackagingItemGrpc(std::nullopt));

  const DataStructures::IssuedBillRoomInfo room{"r-1", "a-1"};
  const auto roomOut = ConvertRoomInfo(ctx, room);
  EXPECT_EQ(in::ConvertRoomInfo(ctx, &roomOut), room);

  const DataStructures::AdditionalProductOptions options{true, 1, true, Id(6), Id(7), "required"};
  const auto optionsOut = ConvertAdditionalProductOptions(options);
  ASSERT_TRUE(optionsOut);
  EXPECT_EQ(in::ConvertAdditionalProductOptions(&*optionsOut).value(), options);
  EXPECT_FALSE(ConvertAdditionalProductOptions(std::nullopt));
  // The policy is text in the record and an enum in the message. With "required" above and
  // "allowed" in line(), three texts are tested in both directions.
  const auto notAllowed =
      ConvertAdditionalProductOptions(DataStructures::AdditionalProductOptions{false, 0, false, {}, {}, "not_allowed"});
  EXPECT_EQ(notAllowed->name_change_policy(), msg::NAME_CHANGE_NOT_ALLOWED);
  EXPECT_EQ(in::ConvertAdditionalProductOptions(&*notAllowed).value()->NameChangePolicy, "not_allowed");

  DataStructures::Ingredient ingredient;
  ingredient.Id = Id(8);
  ingredient.CategoryName = "Dairy";
  const auto ingredientOut = ConvertIngredient(ingredient);
  EXPECT_EQ(ingredientOut.ingredient_category_name(), "") << "the category name is not sent";
  ASSERT_TRUE(ingredientOut.has_vat_group()) << "always present, also for the zero group";
  EXPECT_EQ(ingredientOut.vat_group().id(), kZeroHex);

  const DataStructures::ProductOnBill product{};
  const auto productOut = ConvertProductOnBill(product);
  ASSERT_TRUE(productOut);
  // The text is the JSON word null, not an empty string, so the reader is given valid JSON even
  // for a product without options.
  EXPECT_EQ(productOut->additional_options(), "null") << "absent additional options are always encoded";
  EXPECT_TRUE(productOut->has_vat_group());
  EXPECT_EQ(productOut->vat_group().id(), kZeroHex);
}

}  // namespace
}  // namespace TarnoStructToGrpc::bills_test
