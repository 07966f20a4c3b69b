// Open and issued bills from the cloud, with the nested employees, buyers, packaging lines and room
// information: the order of required ids, absent messages, JSON in bytes, list failures and the reports
// each failure makes.
#include <gtest/gtest.h>

#include <functional>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/bill_lines.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/buyers.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/employees.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/issued_bills.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/open_bills.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/returnable_packaging.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/room_info.h"
#include "onpremise-api/DataConversion/fixtures_for_testing.h"
#include "testing/support/reports.h"

namespace TarnoGrpcToStruct::bills_test {
namespace {

using test_support::ReportCollector;
using DataConversion::testing::Hex;
using DataConversion::testing::Id;
using DataConversion::testing::RequestContext;
namespace msg = TarnoEndpointAPI_gRPC;

// Compared by exact equality with the returned error. The tests below get this same text for an
// empty id and for short texts such as "bad" or "7", so it shows that an id failed but not which
// one; the row name has to tell that.
constexpr std::string_view kInvalidId = "the provided hex string is not a valid ObjectID";

// Builds a line that converts without error, so a test can break one thing and know the cause. It
// takes the ids n to n + 4: lineMessage(10) has product 10, sub-category 11, main category 12,
// creator 13 and adding employee 14. Calls within one bill should therefore keep n at least five
// apart, as 10 and 20 do.
msg::OrderProduct lineMessage(int n) {
  msg::OrderProduct l;
  auto* product = l.mutable_product();
  product->set_id(Hex(n));
  product->set_name("Tea");
  product->mutable_product_category()->set_id(Hex(n + 1));
  product->mutable_product_category()->set_main_category_id(Hex(n + 2));
  // Must be valid JSON: the table below shows that an empty text here makes the whole tab fail.
  product->set_additional_options("{}");
  l.set_product_uuid("line-" + std::to_string(n));
  l.set_bill_created_by(Hex(n + 3));
  l.set_added_by_employee(Hex(n + 4));
  return l;
}

// The smallest open bill these tests rely on to convert. It has its own ids 1 to 3, and two lines
// so that a failure can be placed in either the first or the second. Buyer, note, course and
// packaging are left out, and the tests add them where needed.
msg::OrderBill billMessage() {
  msg::OrderBill b;
  b.set_uuid("bill-1");
  b.set_table_id(Hex(1));
  b.set_bill_created_by(Hex(2));
  b.set_bill_created_by_employee(Hex(3));
  *b.add_products() = lineMessage(10);
  *b.add_products() = lineMessage(20);
  return b;
}

// One way to spoil a good bill. The change is applied to a new billMessage(), so a row describes
// just its difference from a bill that converts.
struct Case {
  std::string name;
  std::function<void(msg::OrderBill&)> change;
  // An exact count, not a minimum: a converter that starts or stops reporting its own failure
  // breaks the row even when the returned error stays the same.
  std::size_t wantReports;
  // False for the row that fails in the JSON decoder, whose wording the test does not pin down.
  bool wantInvalidId = true;
};

// A single bad step anywhere costs the whole tab; there is no partial result. The counts show who
// reports: failures of the bill's own ids and of the line option ids expect 0, while a bad course,
// VAT group, sub-category or packaging line expects 1, made on the way up.
TEST(OpenTabIn, EachRequiredStepFailsTheWholeTab) {
  // Several rows create a nested message and leave its id empty, since presence alone makes the id
  // required. The buyer differs: an empty id there means no buyer, so that row sets id 9 and fails
  // at the discount id that is still empty.
  const Case cases[] = {
      {"table id", [](msg::OrderBill& b) { b.set_table_id(""); }, 0},
      {"buyer discount id", [](msg::OrderBill& b) { b.mutable_buyer()->set_id(Hex(9)); }, 0},
      {"line without product (its id is reported plainly)", [](msg::OrderBill& b) { b.mutable_products(1)->clear_product(); },
       1},
      {"line without the adding employee", [](msg::OrderBill& b) { b.mutable_products(1)->set_added_by_employee(""); }, 0},
      {"line without its creator", [](msg::OrderBill& b) { b.mutable_products(0)->set_bill_created_by(""); }, 0},
      {"line option product id",
       [](msg::OrderBill& b) { b.mutable_products(0)->add_selected_options()->set_group_id(Hex(5)); }, 0},
      {"line option group id",
       [](msg::OrderBill& b) { b.mutable_products(0)->add_selected_options()->set_product_id(Hex(5)); }, 0},
      {"line free option group id",
       [](msg::OrderBill& b) { b.mutable_products(0)->add_additional_order_options()->set_name("x"); }, 0},
      {"line course id", [](msg::OrderBill& b) { b.mutable_products(0)->mutable_course_menu(); }, 1},
      {"line packaging id", [](msg::OrderBill& b) { b.mutable_products(0)->mutable_returnable_packaging(); }, 0},
      {"line product with empty additional options",
       [](msg::OrderBill& b) { b.mutable_products(0)->mutable_product()->set_additional_options(""); }, 1, false},
      {"line product VAT group id",
       [](msg::OrderBill& b) { b.mutable_products(0)->mutable_product()->mutable_vat_group()->set_id("7"); }, 1},
      {"line product without sub-category",
       [](msg::OrderBill& b) { b.mutable_products(0)->mutable_product()->clear_product_category(); }, 1},
      {"bill creator", [](msg::OrderBill& b) { b.set_bill_created_by(""); }, 0},
      {"bill creating employee", [](msg::OrderBill& b) { b.set_bill_created_by_employee(""); }, 0},
      {"removed line product id", [](msg::OrderBill& b) { b.add_deleted_order_products(); }, 0},
      {"removed line option product id",
       [](msg::OrderBill& b) {
         // The product id is filled in first, because the row above shows that an empty one
         // already fails. With 6 in place, the failure has to come from the empty option.
         auto* removed = b.add_deleted_order_products();
         removed->set_product_id(Hex(6));
         removed->add_order_options();
       },
       0},
      {"packaging line", [](msg::OrderBill& b) { b.add_returnable_packaging_items(); }, 1},
  };
  for (const auto& c : cases) {
    // Built anew for each row, so that changes do not pile up and hide which one caused the
    // failure.
    msg::OrderBill bill = billMessage();
    c.change(bill);
    // Created before the conversion and limited to this pass of the loop, so the count covers one
    // row.
    test_support::ReportCollector reports;
    auto got = ConvertOpenTab(RequestContext(), bill);
    ASSERT_FALSE(got) << c.name;
    if (c.wantInvalidId) {
      EXPECT_EQ(got.error().Message(), kInvalidId) << c.name;
    }
    EXPECT_EQ(reports.Count(), c.wantReports) << c.name;
  }
  EXPECT_FALSE(ConvertOpenTab(RequestContext(), msg::OrderBill())) << "an absent bill fails at its table id";
}

// The counterpart of the table above: parts that may be missing, empty or malformed while the tab
// still converts. Ids in a list are lenient where single required ids are not.
TEST(OpenTabIn, OptionalPartsAndLenientIds) {
  msg::OrderBill bill = billMessage();
  // The message is now present and has a name, but its id is empty. The buyer converter looks at
  // the id before the discount id, so this gives no buyer instead of a failure on the missing
  // discount.
  bill.mutable_buyer()->set_name("no id");
  // Calling the mutable accessor is enough to make the note present, which tests an empty note as
  // opposed to an absent one.
  bill.mutable_bill_note();
  auto* product = bill.mutable_products(0)->mutable_product();
  // The bad text comes first and the good one second, which proves that the conversion goes on
  // past a bad entry.
  product->add_printer_ids("not an id");
  product->add_printer_ids(Hex(7));
  auto* options = bill.mutable_products(1)->mutable_additional_product_options();
  // Setting one plain field makes the options present while both ids inside stay empty, so the
  // checks below see how empty ids are read.
  options->set_max_discount(10);
  test_support::ReportCollector reports;
  auto got = ConvertOpenTab(RequestContext(), bill);
  // The streamed message is evaluated only when the assertion fails, so error() is not called on a
  // successful result.
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_FALSE(got->Buyer) << "a buyer with an empty id is none";
  EXPECT_FALSE(got->BillNote) << "an empty note is dropped";
  EXPECT_EQ(got->Type, "");
  EXPECT_EQ(got->Products[0].Product.VATGroup, DataStructures::VATGroup{}) << "no VAT group is the zero group";
  // The bad entry keeps its place as the zero id, so positions in the record still match those in
  // the message.
  EXPECT_EQ(got->Products[0].Product.PrinterIds, (platform::List<platform::ObjectId>{platform::ObjectId(), Id(7)}));
  EXPECT_EQ(reports.Count(), 1u) << "the bad printer id only";
  ASSERT_TRUE(got->Products[1].AdditionalProductOptions);
  EXPECT_TRUE(got->Products[1].AdditionalProductOptions->ReturnablePackagingId.IsZero());
  EXPECT_TRUE(got->Products[1].AdditionalProductOptions->PreferredReportsPaymentTypeId.IsZero())
      << "a line without a preferred payment type does not fail the exchange";
  EXPECT_FALSE(got->Products[0].CourseMenu);
  EXPECT_FALSE(got->Products[0].ReturnablePackaging);
}

// Custom data arrives as JSON text in a bytes field. Empty bytes and "null" both give a null map,
// "{}" gives a present map without entries, and an array or a cut-off text fails with one report.
// Unlike the product's additional options, empty bytes are accepted here.
TEST(OpenTabIn, LineCustomDataIsDecodedOnlyWhenPresent) {
  struct DataCase {
    std::string bytes;
    // For rows with wantOk false the loop stops before wantPresent and wantSize are read, so their
    // values there have no effect.
    bool wantOk, wantPresent;
    std::size_t wantSize, wantReports;
  } cases[] = {
      {"", true, false, 0, 0},
      {"null", true, false, 0, 0},
      {"{}", true, true, 0, 0},
      {R"({"doms_fuel_pump_id":"3","n":1})", true, true, 2, 0},
      {"[1]", false, false, 0, 1},
      {"{", false, false, 0, 1},
  };
  for (const auto& c : cases) {
    msg::OrderProduct line = lineMessage(1);
    line.set_custom_data(c.bytes);
    test_support::ReportCollector reports;
    auto got = ConvertOrderProduct(RequestContext(), line);
    ASSERT_EQ(got.has_value(), c.wantOk) << c.bytes;
    EXPECT_EQ(reports.Count(), c.wantReports) << c.bytes;
    // A failed result holds no record, so the checks on CustomData must not be reached.
    if (!got) continue;
    // Both checks are needed: "null" and "{}" have size 0 alike, and only IsNull tells them apart.
    EXPECT_EQ(!got->CustomData.IsNull(), c.wantPresent) << c.bytes;
    EXPECT_EQ(got->CustomData.size(), c.wantSize) << c.bytes;
  }
}

// The two list converters handle failure differently. Tabs come back as a Value together with an
// Err, so a caller can still use what was converted; tables come back as a plain result that holds
// either the full list or the error.
TEST(OpenTabIn, ListsOfTabsKeepWhatCameBeforeAndListsOfTablesKeepNothing) {
  const auto ctx = RequestContext();
  DataConversion::Repeated<msg::OrderBill> bills;
  *bills.Add() = billMessage();
  bills.Add()->set_table_id(Hex(4));  // no creator ids
  *bills.Add() = billMessage();
  auto tabs = ConvertOpenTabs(ctx, bills);
  EXPECT_EQ(tabs.Err.Message(), kInvalidId);
  // The list has its full length even though the second bill failed. Slot 0 is converted, slot 1
  // is the failed bill, and slot 2 stays at its default although its message is valid, because the
  // conversion stopped at the failure.
  ASSERT_EQ(tabs.Value.size(), 3u);
  EXPECT_EQ(tabs.Value[0].UUId, "bill-1");
  EXPECT_EQ(tabs.Value[1], DataStructures::OrderBill{});
  EXPECT_EQ(tabs.Value[2], DataStructures::OrderBill{});

  DataConversion::Repeated<msg::OpenTable> tables;
  for (int i = 0; i < 3; ++i) {
    auto* t = tables.Add();
    // The bad id goes in the middle: the tables get the ids 1, "bad" and 3, so there are good
    // entries both before and after the failure.
    t->set_table_id(i == 1 ? "bad" : Hex(i + 1));
    t->set_room_id(Hex(9));
  }
  auto got = ConvertOpenTables(ctx, tables);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Message(), kInvalidId);
  // Only the bad id is replaced; the same list then converts in full, which shows that this one
  // entry caused the failure.
  tables.Mutable(1)->set_table_id(Hex(2));
  auto all = ConvertOpenTables(ctx, tables);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 3u);
}

// An empty user id gives the zero id, but a user id that is not empty must be valid: "nope" fails
// the table. Table and room ids have no such allowance.
TEST(OpenTableIn, UserIdMayBeEmptyButRoomIdMayNot) {
  const auto ctx = RequestContext();
  // An absent message is a success that holds no table, which callers must tell apart from an
  // error.
  EXPECT_EQ(ConvertOpenTable(ctx, nullptr).value(), std::nullopt);
  struct TableCase {
    std::string table, room, user;
    bool wantOk;
  } cases[] = {
      {Hex(1), Hex(2), "", true},
      {Hex(1), Hex(2), Hex(3), true},
      {Hex(1), Hex(2), "nope", false},
      {Hex(1), "", "", false},
      {"", Hex(2), "", false},
  };
  for (const auto& c : cases) {
    msg::OpenTable t;
    t.set_table_id(c.table);
    t.set_room_id(c.room);
    t.set_user_id(c.user);
    auto got = ConvertOpenTable(ctx, &t);
    ASSERT_EQ(got.has_value(), c.wantOk) << c.table << "/" << c.room << "/" << c.user;
    if (got) {
      // There are two layers to open, the result and the optional inside it. Id(3) can be fixed
      // here because the one successful row with a user has Hex(3).
      EXPECT_EQ((*got)->UserId, c.user.empty() ? platform::ObjectId() : Id(3));
    } else {
      EXPECT_EQ(got.error().Message(), kInvalidId);
    }
  }
}

// Absent and empty differ here: nullptr gives a default record without error, while a removed line
// that is present but has no product id fails the tab, as the table above shows.
TEST(OpenTabIn, ARemovedLineThatIsAbsentIsTheDefaultRecord) {
  auto got = ConvertDeletedOrderProduct(RequestContext(), nullptr);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, DataStructures::DeletedOrderProduct{});
}

// Takes the ids n to n + 2, so a line made with 10 has product 10, sub-category 11 and main
// category 12. The options are "{}" because empty text fails to decode.
msg::IssuedProduct issuedLineMessage(int n) {
  msg::IssuedProduct l;
  l.set_product_id(Hex(n));
  l.set_additional_options("{}");
  l.mutable_product_category()->set_id(Hex(n + 1));
  l.mutable_product_category()->set_main_category_id(Hex(n + 2));
  return l;
}

// An issued bill that converts, with one line and one payment. The employee carries a permission
// group with its own id because an employee without one fails the bill.
msg::IssuedBill issuedMessage() {
  msg::IssuedBill b;
  b.set_id(Hex(1));
  b.set_uuid("issued-1");
  b.set_certificate_id(Hex(2));
  b.set_logo_id(Hex(3));
  auto* group = b.mutable_employee()->mutable_employee_permission_group();
  b.mutable_employee()->set_id(Hex(4));
  group->set_id(Hex(5));
  *b.add_products() = issuedLineMessage(10);
  b.add_payment_types()->set_payment_type_id(Hex(6));
  return b;
}

// The first row gives the two fields different instants, the milliseconds being 5.123 s later, so
// the winner is visible. Zero and negative milliseconds both fall back to the seconds; with both
// at zero the result is the Unix epoch.
TEST(IssuedBillIn, TheTimeComesFromMillisecondsWhenTheyArePositive) {
  struct TimeCase {
    std::int64_t seconds, millis;
    platform::Time want;
  } cases[] = {
      {1700000000, 1700000005123, platform::Time::UnixMilli(1700000005123)},
      {1700000000, 0, platform::Time::Unix(1700000000)},
      {1700000000, -5, platform::Time::Unix(1700000000)},
      {0, 0, platform::Time::Unix(0)},
  };
  for (const auto& c : cases) {
    msg::IssuedBill b = issuedMessage();
    b.set_timestamp(c.seconds);
    b.set_timestamp_ms(c.millis);
    auto got = ConvertIssuedBillGrpc(RequestContext(), b);
    ASSERT_TRUE(got) << got.error().Message();
    EXPECT_EQ(got->Timestamp, c.want) << c.seconds << "/" << c.millis;
  }
}

// The change index is set to 3 as a counter-check: it shows that fields are carried over, so the
// defaults below are a real outcome. Absent nested messages leave their optionals empty, whereas
// the line's VAT group is a plain value and becomes the zero group.
TEST(IssuedBillIn, WhatTheMessageDoesNotCarryStaysAtItsDefault) {
  msg::IssuedBill b = issuedMessage();
  b.set_change_index(3);
  b.set_eor("ignored");
  auto got = ConvertIssuedBillGrpc(RequestContext(), b);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->ChangeIndex, 3);
  EXPECT_TRUE(got->LastEditTimestamp.IsZero());
  EXPECT_FALSE(got->SendToCloud);
  EXPECT_FALSE(got->SendToFurs);
  EXPECT_FALSE(got->FiscalizationConfirmed);
  EXPECT_FALSE(got->Table);
  EXPECT_FALSE(got->Buyer);
  EXPECT_FALSE(got->RoomInfo);
  EXPECT_FALSE(got->Fiscalization);
  EXPECT_EQ(got->ForeignCompanyInvoiceConfig, DataStructures::ForeignCompanyInvoiceConfig{});
  EXPECT_EQ(got->Products[0].VATGroup, DataStructures::VATGroupWithTaxAmount{}) << "no VAT group is the zero group";
  EXPECT_TRUE(got->Products[0].CustomData.IsNull()) << "empty custom data is none";
  EXPECT_EQ(got->Products[0].ProductCode, "");
}

// Each row runs twice, once as a single bill and once as the second bill of a list. Unlike the
// open bill, the issued bill reports a bad id, certificate id or logo id. The buyer row also
// expects 1 where the open bill expects 0, because ConvertBuyerOnBillGrpc reports its own failure.
TEST(IssuedBillIn, FailuresAndTheirReports) {
  struct IssuedCase {
    std::string name;
    std::function<void(msg::IssuedBill&)> change;
    std::size_t wantReports;
    bool wantInvalidId = true;
  } cases[] = {
      {"id", [](msg::IssuedBill& b) { b.set_id(""); }, 1},
      {"certificate id", [](msg::IssuedBill& b) { b.set_certificate_id(""); }, 1},
      {"logo id", [](msg::IssuedBill& b) { b.set_logo_id(""); }, 1},
      {"table room id", [](msg::IssuedBill& b) { b.mutable_table()->set_table_id(Hex(9)); }, 0},
      {"buyer discount id: reported by the buyer converter",
       [](msg::IssuedBill& b) { b.mutable_buyer()->set_id(Hex(9)); }, 1},
      {"employee without group", [](msg::IssuedBill& b) { b.mutable_employee()->clear_employee_permission_group(); },
       0},
      {"line product id", [](msg::IssuedBill& b) { b.mutable_products(0)->set_product_id(""); }, 1},
      {"line with empty additional options",
       [](msg::IssuedBill& b) { b.mutable_products(0)->set_additional_options(""); }, 1, false},
      {"line custom data that is no object", [](msg::IssuedBill& b) { b.mutable_products(0)->set_custom_data("1"); },
       1, false},
      {"line ingredient: three reports",
       [](msg::IssuedBill& b) { b.mutable_products(0)->add_ingredient(); }, 3},
      {"line consumption tax id",
       [](msg::IssuedBill& b) { b.mutable_products(0)->mutable_consumption_tax_group(); }, 1},
      {"packaging line", [](msg::IssuedBill& b) { b.add_returnable_packaging_items(); }, 1},
      {"fiscal data with empty data", [](msg::IssuedBill& b) { b.mutable_fiscalization()->set_country("si"); }, 1,
       false},
      {"fiscal data that are no texts",
       [](msg::IssuedBill& b) { b.mutable_fiscalization()->set_data(R"({"eor":5})"); }, 1, false},
  };
  for (const auto& c : cases) {
    msg::IssuedBill bill = issuedMessage();
    c.change(bill);
    test_support::ReportCollector reports;
    auto got = ConvertIssuedBillGrpc(RequestContext(), bill);
    ASSERT_FALSE(got) << c.name;
    if (c.wantInvalidId) {
      EXPECT_EQ(got.error().Message(), kInvalidId) << c.name;
    }
    EXPECT_EQ(reports.Count(), c.wantReports) << c.name;

    // A good bill goes ahead of the broken one, so the list must return the first intact, keep two
    // slots and still carry an error.
    DataConversion::Repeated<msg::IssuedBill> list;
    *list.Add() = issuedMessage();
    *list.Add() = bill;
    // The first collector is still in scope, but its count has already been checked, so the second
    // run cannot disturb it.
    test_support::ReportCollector listReports;
    auto all = ConvertIssuedBillsGrpc(RequestContext(), list);
    EXPECT_FALSE(all.Ok()) << c.name;
    ASSERT_EQ(all.Value.size(), 2u) << c.name;
    EXPECT_EQ(all.Value[0].UUId, "issued-1") << c.name;
    // The ingredient row, for example, makes three reports alone and four in a list; the table
    // room row makes none alone and one in a list.
    EXPECT_EQ(listReports.Count(), c.wantReports + 1) << c.name << ": the list reports once more";
  }
}

// Payments are the exception to the failure table: their error is reported once and then dropped,
// and the bill succeeds. The three payments have the id 6 from the fixture, an empty id and the id
// 8.
TEST(IssuedBillIn, AnUnreadablePaymentDoesNotCostTheBill) {
  msg::IssuedBill bill = issuedMessage();
  bill.add_payment_types()->set_payment_type_id("");
  bill.add_payment_types()->set_payment_type_id(Hex(8));
  test_support::ReportCollector reports;
  auto got = ConvertIssuedBillGrpc(RequestContext(), bill);
  ASSERT_TRUE(got) << got.error().Message();
  ASSERT_EQ(got->PaymentTypes.size(), 3u) << "the bill keeps the list as the payment converter left it";
  EXPECT_EQ(got->PaymentTypes[0].PaymentTypeID, Id(6));
  EXPECT_TRUE(got->PaymentTypes[1].PaymentTypeID.IsZero());
  EXPECT_TRUE(got->PaymentTypes[2].PaymentTypeID.IsZero()) << "the payment after the failure is not converted";
  EXPECT_EQ(reports.Count(), 1u);
}

// Fiscal data must be a JSON object with text values. "null" is accepted and gives a present
// record with a null map, while empty data and a number as value fail in the table above.
TEST(IssuedBillIn, FiscalDataAndRoomInformation) {
  const auto ctx = RequestContext();
  EXPECT_EQ(ConvertFiscalization(nullptr).value(), std::nullopt);
  msg::IssuedBillFiscalization fiscal;
  fiscal.set_country("hr");
  fiscal.set_data("null");
  auto none = ConvertFiscalization(&fiscal);
  // The first test is for success and the second for a record being there; reading Data needs
  // both.
  ASSERT_TRUE(none && *none);
  EXPECT_TRUE((*none)->Data.IsNull());
  fiscal.set_data(R"({"jir":"j-1"})");
  auto one = ConvertFiscalization(&fiscal);
  ASSERT_TRUE(one && *one);
  EXPECT_EQ((*one)->Data, (platform::Map<std::string>{{"jir", "j-1"}}));

  EXPECT_FALSE(ConvertRoomInfo(ctx, nullptr));
  msg::IssuedBillRoomInfo room;
  room.set_room_id("r-1");
  EXPECT_FALSE(ConvertRoomInfo(ctx, &room)) << "no account id, no room information";
  // Room and account ids are carried as text without parsing, so a value that is no ObjectID comes
  // through unchanged.
  room.set_account_id("not-an-object-id");
  EXPECT_EQ(ConvertRoomInfo(ctx, &room), (DataStructures::IssuedBillRoomInfo{"r-1", "not-an-object-id"}));
}

// Calls the nested converters directly, so the report counts are their own, without anything a
// bill converter adds.
TEST(NestedIn, EmployeesBuyersAndPackagingLines) {
  const auto ctx = RequestContext();
  msg::Employee employee;
  employee.set_id(Hex(1));
  {
    test_support::ReportCollector reports;
    auto got = ConvertEmployee(ctx, employee);
    ASSERT_FALSE(got) << "an employee without a permission group fails";
    EXPECT_EQ(got.error().Message(), kInvalidId);
    EXPECT_EQ(reports.Count(), 0u) << "employees leave reporting to their callers";
  }
  // The same employee that just failed now gets a group with an id, which is all it lacked.
  auto* group = employee.mutable_employee_permission_group();
  group->set_id(Hex(2));
  group->add_enabled_categories(Hex(3));
  group->add_enabled_categories("bad");
  // An empty entry in an id list counts as bad, just like "bad" above: each gives a zero id and
  // one report, hence the two reports expected below.
  group->add_enabled_payment_types("");
  group->mutable_time_limited_permissions()->mutable_delete_order()->set_type("enabled");
  group->mutable_time_limited_permissions()->mutable_delete_order()->set_time_limit(60);
  employee.set_access_pin("1234");
  test_support::ReportCollector reports;
  auto got = ConvertEmployee(ctx, employee);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->AccessPIN, "1234") << "inbound keeps the PIN";
  const auto& g = got->EmployeePermissionGroup;
  EXPECT_EQ(g.EnabledCategories, (platform::List<platform::ObjectId>{Id(3), platform::ObjectId()}));
  EXPECT_EQ(g.EnabledPaymentTypes, (platform::List<platform::ObjectId>{platform::ObjectId()}));
  EXPECT_EQ(reports.Count(), 2u) << "each bad entry reported, none failing";
  EXPECT_EQ(g.TimeLimitedPermissions.DeleteOrder, (DataStructures::TimeLimitedPermission{"enabled", 60}));
  EXPECT_EQ(g.TimeLimitedPermissions.ReversalBills, DataStructures::TimeLimitedPermission{});
  // Without the time limits the employee still converts, with default limits; only the group
  // itself and its id are required.
  group->clear_time_limited_permissions();
  auto noRights = ConvertEmployee(ctx, employee);
  ASSERT_TRUE(noRights);
  EXPECT_EQ(noRights->EmployeePermissionGroup.TimeLimitedPermissions, DataStructures::TimeLimitedPermissions{});

  msg::BuyerOnBill buyer;
  EXPECT_EQ(ConvertBuyerOnBill(ctx, &buyer).value(), std::nullopt);
  EXPECT_EQ(ConvertBuyerOnBillGrpc(ctx, nullptr).value(), std::nullopt);
  // With an id the buyer counts as present, so the discount id, still empty, becomes required. The
  // same message then goes to both converters to show that they differ in reporting alone.
  buyer.set_id(Hex(5));
  {
    test_support::ReportCollector open;
    EXPECT_FALSE(ConvertBuyerOnBill(ctx, &buyer));
    EXPECT_EQ(open.Count(), 0u);
  }
  {
    test_support::ReportCollector issued;
    EXPECT_FALSE(ConvertBuyerOnBillGrpc(ctx, &buyer));
    EXPECT_EQ(issued.Count(), 1u) << "the issued-bill buyer reports its own failure";
  }

  EXPECT_EQ(ConvertReturnablePackagingItem(nullptr).value(), std::nullopt);
  msg::ReturnablePackagingItem item;
  // The item is present but has no packaging id, so it fails, in contrast to the absent item
  // above.
  item.set_uuid("u");
  auto bad = ConvertReturnablePackagingItem(&item);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), kInvalidId);
}

}  // namespace
}  // namespace TarnoGrpcToStruct::bills_test
