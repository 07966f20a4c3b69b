/*
 * Checks how Wolt configurations, order bills, orders and options are converted from gRPC messages
 * into the on-premise structs. The fixtures build messages that convert without error, and a test
 * then spoils or extends its own copy, so a failure can be traced to that one change. Two ways of
 * failing are pinned: a configuration comes back empty or with nil ids and is counted through the
 * report collector, while an order returns an error the caller must check. The tests also fix the
 * difference between a null list, an empty list, an absent text and an empty text, because the
 * JSON encoding shows it.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/delivery_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "libs/platform/json/codec.h"
#include "testing/support/reports.h"
#include "testing/support/values.h"

namespace TarnoGrpcToStruct::delivery_platform_test {
namespace {

namespace msg = TarnoEndpointAPI_gRPC;
using test_support::Id;

// Compared with the whole error message, so a converter that added the name of the failing field
// or line in front would break these tests.
constexpr std::string_view kInvalidId = "the provided hex string is not a valid ObjectID";
// Each id ends in a different number, so a converter that mixed up two id fields would fail the
// equality checks instead of passing by accident.
const std::string kPaymentType = "65f000000000000000000b01";
const std::string kCashPaymentType = "65f000000000000000000b02";
const std::string kDeliveryProduct = "65f000000000000000000b03";
const std::string kUnit = "65f000000000000000000b04";
const std::string kRegister = "65f000000000000000000b05";
const std::string kProduct = "65f000000000000000000b06";
const std::string kGroup = "65f000000000000000000b07";
const std::string kCategory = "65f000000000000000000b08";
const std::string kMainCategory = "65f000000000000000000b09";

// The text of a Unix time in seconds or milliseconds as the converters hold it: in the machine's zone.
std::string localSeconds(std::int64_t s) { return DataConversion::TimeFromSeconds(s).Format(); }
// Expected times go through the same helpers as the converters, which keeps the JSON comparison
// independent of the machine's time zone. The unit has to match the field: 1709629200 is in
// seconds, 1709629230500 in milliseconds.
std::string localMillis(std::int64_t ms) { return DataConversion::TimeFromMillis(ms).Format(); }

// Gives every id the converter insists on a valid value, so it converts without a report. Tests
// that expect a failure start here and damage one field.
msg::WoltConfig validConfig() {
  msg::WoltConfig m;
  m.set_id("cfg-1");
  m.set_wolt_auth_key("auth-secret");
  m.set_wolt_api_key("api-secret");
  m.set_wolt_venue_id("venue-9");
  m.set_business_unit_id(kUnit);
  m.add_cash_registers(kRegister);
  m.set_wolt_payment_type_id(kPaymentType);
  m.set_reject_reason_missing_items("Ni na zalogi");
  m.set_reject_reason_venue_closing_soon("Zapiramo");
  m.set_reject_reason_too_busy("Gneča");
  m.set_notification_type("sound");
  m.set_notification_sound("bell");
  m.set_number_of_beeps(3);
  m.set_printing_location_configuration("kitchen");
  m.set_font(2);
  m.set_wolt_enabled(true);
  m.set_printer_type(1);
  // Differs on purpose from the layout's own size of 14 used further down, so a mix-up of the two
  // sizes would show.
  m.set_font_size(99);
  m.set_delivery_product_id(kDeliveryProduct);
  m.set_cash_payment_type_id(kCashPaymentType);
  return m;
}

// Also proves that a fully valid message raises no report, which the failure tests rely on when
// they count reports.
TEST(ConvertWoltConfiguration, CopiesTheSettingsButNotTheCredentials) {
  const auto m = validConfig();
  // Created before the conversion, so that anything reported while it runs is counted.
  test_support::ReportCollector reports;
  const auto got = ConvertWoltConfiguration(&m);
  EXPECT_EQ(reports.Count(), 0u);
  EXPECT_TRUE(got.WoltAuthKey.empty()) << "the platform's credentials are not kept";
  EXPECT_TRUE(got.WoltApiKey.empty());
  EXPECT_EQ(got.WoltVenueId, "venue-9");
  EXPECT_EQ(got.BusinessUnitId, Id(kUnit));
  EXPECT_EQ(got.CashRegisters, (platform::List<platform::ObjectId>{Id(kRegister)}));
  EXPECT_EQ(got.WoltPaymentTypeId, Id(kPaymentType));
  EXPECT_EQ(got.CashPaymentTypeId, Id(kCashPaymentType));
  EXPECT_EQ(got.DeliveryProductId, Id(kDeliveryProduct));
  // Joining the three texts with a separator checks them in one comparison and still catches two
  // reasons that were swapped.
  EXPECT_EQ(got.RejectReasonMissingItems + "|" + got.RejectReasonVenueClosingSoon + "|" + got.RejectReasonTooBusy,
            "Ni na zalogi|Zapiramo|Gneča");
  EXPECT_EQ(got.NotificationType, "sound");
  EXPECT_EQ(got.NotificationSound, "bell");
  EXPECT_EQ(got.NumberOfBeeps, 3);
  EXPECT_EQ(got.PrintingLocationConfiguration, "kitchen");
  EXPECT_EQ(got.Font, 2);
  EXPECT_TRUE(got.WoltEnabled);
  EXPECT_EQ(got.PrinterType, 1);
  EXPECT_EQ(got.PrintedOrderConfig, DataStructures::PrintedOrderConfig{}) << "no layout: zero, also with a font";
}

// The layout's font comes from the configuration around it (2), while its size comes from the
// layout itself: 14, not the 99 set on the outer message.
TEST(ConvertWoltConfiguration, ALayoutTakesTheEnclosingFont) {
  auto m = validConfig();
  m.mutable_printed_order_config()->set_font_size(14);
  m.mutable_printed_order_config()->set_beep_number(2);
  m.mutable_printed_order_config()->set_pin("1234");
  const auto got = ConvertWoltConfiguration(&m);
  EXPECT_EQ(got.PrintedOrderConfig.Font, 2);
  EXPECT_EQ(got.PrintedOrderConfig.FontSize, 14);
  EXPECT_EQ(got.PrintedOrderConfig.BeepNumber, 2);
  EXPECT_EQ(got.PrintedOrderConfig.Pin, "1234");
}

// Single ids are all or nothing: one that does not parse discards the whole configuration,
// including the fields that were fine. The cases cover empty text, text that is no id at all, and
// an id of the right length that ends in the non-hex digit g.
TEST(ConvertWoltConfiguration, OneBadSingleIdGivesTheEmptyConfigurationWithOneReport) {
  struct Case {
    const char* name;
    // Receives the case's own copy of the valid configuration, so damage from one case does not
    // carry over to the next.
    std::function<void(msg::WoltConfig&)> spoil;
  } cases[] = {
      {"payment type", [](auto& m) { m.set_wolt_payment_type_id(""); }},
      {"cash payment type", [](auto& m) { m.set_cash_payment_type_id(""); }},
      {"delivery product", [](auto& m) { m.set_delivery_product_id("product"); }},
      {"business unit", [](auto& m) { m.set_business_unit_id("65f000000000000000000b0g"); }},
      {"the first bad one is the one reported",
       [](auto& m) {
         // Two ids are bad here, yet the test still expects one report, which shows that
         // conversion stops at the first failure.
         m.set_cash_payment_type_id("");
         m.set_business_unit_id("");
       }},
  };
  for (const auto& c : cases) {
    auto m = validConfig();
    c.spoil(m);
    // A bad register id raises a report of its own, so converting the registers would push the
    // count to 2. The expected count of 1 proves that the single ids are checked first and end the
    // conversion.
    m.add_cash_registers("bad");  // not reached
    // A new collector for each case starts the count again; a shared one would add up the reports
    // of earlier cases.
    test_support::ReportCollector reports;
    const auto got = ConvertWoltConfiguration(&m);
    EXPECT_EQ(got, DataStructures::WoltConfig{}) << c.name;
    EXPECT_EQ(reports.Count(), 1u) << c.name;
  }
  test_support::ReportCollector reports;
  // A null message must be accepted without a crash and take the same path as a message whose
  // first required id is empty.
  EXPECT_EQ(ConvertWoltConfiguration(nullptr), DataStructures::WoltConfig{});
  EXPECT_EQ(reports.Count(), 1u) << "an absent configuration has no payment type";
}

// Registers are treated more gently than single ids: a bad entry keeps its place as a nil id and
// the rest of the configuration survives. Here "one", a valid id and "" become nil, the valid id
// and nil, with two reports.
TEST(ConvertWoltConfiguration, BadRegisterIdsBecomeTheNilIdEachReported) {
  auto m = validConfig();
  m.clear_cash_registers();
  m.add_cash_registers("one");
  m.add_cash_registers(kRegister);
  m.add_cash_registers("");
  test_support::ReportCollector reports;
  const auto got = ConvertWoltConfiguration(&m);
  EXPECT_EQ(got.CashRegisters, (platform::List<platform::ObjectId>{platform::ObjectId(), Id(kRegister), platform::ObjectId()}));
  EXPECT_EQ(reports.Count(), 2u);
  // Shows that the remaining settings were still filled in after the bad registers, unlike the
  // case of a bad single id.
  EXPECT_TRUE(got.WoltEnabled);

  // With no registers the list is empty but not null, so a reader of the struct can tell it from a
  // list that was never filled.
  m.clear_cash_registers();
  EXPECT_FALSE(ConvertWoltConfiguration(&m).CashRegisters.IsNull()) << "none: an empty list";
}

// Holds the product, category and main category ids and leaves the VAT group out; orders built
// from it still convert, so a missing group is no error on a line.
msg::WoltOrderProducts validLine(const std::string& uuid) {
  msg::WoltOrderProducts line;
  line.set_product_uuid(uuid);
  auto* product = line.mutable_product();
  product->set_id(kProduct);
  product->mutable_product_category()->set_id(kCategory);
  product->mutable_product_category()->set_main_category_id(kMainCategory);
  product->set_additional_options("{}");
  return line;
}

// Two lines, so that a test can spoil the second and show what happens to a good line that comes
// before it.
msg::WoltOrderBill validOrder(const std::string& woltId) {
  msg::WoltOrderBill order;
  order.set_wolt_id(woltId);
  *order.add_products() = validLine("l1");
  *order.add_products() = validLine("l2");
  return order;
}

// An order is never returned with some of its lines missing: a bad id anywhere in a line fails the
// whole order. The cases leave an id unset, which reads as empty text and so gives the same error
// as a malformed one.
TEST(ConvertGrpcToWoltOrderBill, AFailingLineGivesTheZeroOrder) {
  struct Case {
    const char* name;
    std::function<void(msg::WoltOrderProducts&)> spoil;
  } cases[] = {
      {"selected option without group",
       [](auto& l) {
         auto* o = l.add_selected_options();
         o->set_product_id(kProduct);
       }},
      {"selected option without product",
       [](auto& l) {
         auto* o = l.add_selected_options();
         o->set_group_id(kGroup);
       }},
      {"free option without group", [](auto& l) { l.add_additional_order_options()->set_name("brez čebule"); }},
      {"line without product", [](auto& l) { l.clear_product(); }},
  };
  for (const auto& c : cases) {
    auto order = validOrder("w1");
    // Index 1 is the second line, so the first has nothing wrong with it when the failure occurs
    // and must still not reach the caller.
    c.spoil(*order.mutable_products(1));
    auto got = ConvertGrpcToWoltOrderBill(&order);
    // ASSERT rather than EXPECT, because reading error() below only makes sense when the result
    // holds one.
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().Message(), kInvalidId) << c.name;
  }
}

// A list of orders fails differently from a single order: the result carries both an error and the
// orders converted so far. Callers have to look at the error even when the list has entries.
TEST(ConvertGrpcToWoltOrderBills, ReturnTheOrdersBeforeTheFailingOne) {
  DataConversion::Repeated<msg::WoltOrderBill> orders;
  *orders.Add() = validOrder("w1");
  *orders.Add() = validOrder("w2");
  // The third of four orders fails, so the list must hold w1 and w2. The valid w4 after it is not
  // converted either, which tells stopping apart from skipping.
  auto bad = validOrder("w3");
  bad.mutable_products(1)->add_selected_options()->set_product_id(kProduct);
  *orders.Add() = bad;
  *orders.Add() = validOrder("w4");
  auto got = ConvertGrpcToWoltOrderBills(orders);
  EXPECT_EQ(got.Err.Message(), kInvalidId);
  // Has to stop the test on a wrong size, since the next lines index into the list.
  ASSERT_EQ(got.Value.size(), 2u);
  EXPECT_EQ(got.Value[0].WoltId, "w1");
  EXPECT_EQ(got.Value[1].WoltId, "w2");

  DataConversion::Repeated<msg::WoltOrderBill> none;
  auto empty = ConvertGrpcToWoltOrderBills(none);
  EXPECT_TRUE(empty.Ok());
  EXPECT_FALSE(empty.Value.IsNull()) << "no orders: an empty list";
}

// The two timestamps use different units: the first counts seconds, the last edit counts
// milliseconds. The message has no lines and no platform order, which also shows that both may be
// missing.
TEST(ConvertGrpcToWoltOrderBill, TimesAndDuration) {
  msg::WoltOrderBill m;
  m.set_timestamp(0);
  m.set_last_edit_timestamp(123);
  m.set_preorder_duration(900);
  auto got = ConvertGrpcToWoltOrderBill(&m);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Timestamp, platform::Time::Unix(0)) << "0 is the epoch, not the zero time";
  EXPECT_EQ(got->LastEditTimestamp, platform::Time::UnixMilli(123));
  EXPECT_EQ(got->LastEditTimestamp.Location(), platform::Zone::Local());
  // The duration is carried over as a plain count without scaling, so 900 goes in and 900 comes
  // out in the JSON.
  EXPECT_EQ(got->PreorderDuration, platform::Duration(900));
  // The comma in the searched text closes the number; without it 9000 would match as well.
  EXPECT_NE(platform::json::Encode(*got).value().find(R"("preorder_duration":900,)"), std::string::npos);
}

// An absent platform order and an empty one must stay distinguishable: the first leaves the
// optional texts unset, the second sets them to empty strings. The nested pre-order and cash
// payment depend on their own presence instead.
TEST(ConvertGrpcToWoltOrder, OptionalPartsFollowTheirMessages) {
  {
    const auto absent = ConvertGrpcToWoltOrder(nullptr);
    EXPECT_EQ(absent, DataStructures::WoltOrder{});
    EXPECT_FALSE(absent.ConsumerComment || absent.AttributionId || absent.CompanyTaxId || absent.LoyaltyCardNumber);
  }
  msg::WoltOrder m;
  auto got = ConvertGrpcToWoltOrder(&m);
  EXPECT_EQ(got.ConsumerComment, std::optional<std::string>(""));
  EXPECT_EQ(got.AttributionId, std::optional<std::string>(""));
  EXPECT_EQ(got.CompanyTaxId, std::optional<std::string>(""));
  EXPECT_EQ(got.LoyaltyCardNumber, std::optional<std::string>(""));
  EXPECT_FALSE(got.PreOrder);
  EXPECT_FALSE(got.CashPayment);
  // Items and fee parts stay null when the message has none, unlike the cash registers of a
  // configuration, which become an empty list.
  EXPECT_TRUE(got.Items.IsNull());
  EXPECT_TRUE(got.Fees.Parts.IsNull());

  // Setting a field through the mutable accessor makes the nested message present, which is what
  // turns the two optional parts on.
  m.mutable_pre_order()->set_preorder_time(1700000000);
  m.mutable_pre_order()->set_pre_order_status("waiting");
  m.mutable_cash_payment()->mutable_cash_amount()->set_amount(2500);
  m.mutable_cash_payment()->mutable_cash_amount()->set_currency("EUR");
  got = ConvertGrpcToWoltOrder(&m);
  // Both optionals are dereferenced below, so the test must end here if either is unset.
  ASSERT_TRUE(got.PreOrder && got.CashPayment);
  EXPECT_EQ(got.PreOrder->PreorderTime, platform::Time::Unix(1700000000));
  EXPECT_EQ(got.PreOrder->PreOrderStatus, "waiting");
  EXPECT_EQ(got.CashPayment->CashAmount, (DataStructures::WoltPrice{2500, "EUR"}));
}

// Two options that differ only in their price breakdown must convert to equal structs. The
// discount of 20 is set only on the copy, so any trace of it in the result would break the
// equality.
TEST(ConvertGrpcToWoltOption, ThePriceBreakdownIsNotCarried) {
  msg::WoltOption plain;
  plain.set_id("o1");
  plain.mutable_price()->set_amount(150);
  auto withBreakdown = plain;
  withBreakdown.mutable_price_breakdown()->mutable_total_discounts()->set_amount(20);
  EXPECT_EQ(ConvertGrpcToWoltOption(&plain), ConvertGrpcToWoltOption(&withBreakdown));
  EXPECT_EQ(ConvertGrpcToWoltOption(&plain).PosId, std::optional<std::string>(""));
  // A null option leaves the text unset, while a present option without one gives an empty string.
  EXPECT_FALSE(ConvertGrpcToWoltOption(nullptr).PosId);
}

// Compares the complete JSON text, so a renamed key, a changed order of fields or a null that
// turns into [] fails here. Whoever changes the structs or their encoding has to update the
// expected text too.
TEST(ConvertGrpcToWoltOrderBill, GoldenJSONOfAConvertedOrder) {
  msg::WoltOrderBill m;
  m.set_uuid("b9a1c2d3-0000-4000-8000-000000000001");
  m.set_wolt_id("wolt-77");
  m.set_discount(1000);
  m.set_total_price(12500000);
  m.set_total_price_without_vat(10245901);
  m.set_total_price_without_discount(13888888);
  m.set_discount_value(1388888);
  m.set_delivery_fee(2500000);
  m.set_notes("Zvonec ne dela");
  m.set_timestamp(1709629200);
  m.set_last_edit_timestamp(1709629260123);
  m.set_preorder_duration(900000000000);
  // This flag appears in the JSON under the slightly different key updated_after_accept.
  m.set_update_after_accept(true);
  m.set_is_valid(true);

  auto* line = m.add_products();
  auto* product = line->mutable_product();
  product->set_id(kProduct);
  product->set_name("Burger");
  product->mutable_vat_group()->set_id(kGroup);
  product->mutable_vat_group()->set_name("9,5 %");
  product->mutable_vat_group()->set_percentage(950);
  product->mutable_product_category()->set_id(kCategory);
  product->mutable_product_category()->set_name("Hrana");
  product->mutable_product_category()->set_main_category_id(kMainCategory);
  // Sent as text but expected in the JSON as a nested object, not as a quoted string with escapes.
  product->set_additional_options(R"({"spicy":true})");
  product->add_printer_ids(kRegister);
  product->set_external_id("ext-1");
  product->set_invoice_name("Burger klasik");
  line->set_product_uuid("line-1");
  line->set_quantity(200);
  line->set_total_price(12500000);
  line->set_price(6250000);
  line->set_printed(true);
  line->set_timestamp(1709629200);
  line->set_last_edit_timestamp(1709629230500);
  line->set_is_valid(true);
  line->set_original_price(6250000);
  // Only some of the option's fields are set; the expected text lists the others with zero or
  // empty values, so unset fields are written out and not left away.
  auto* option = line->add_selected_options();
  option->set_product_id(kProduct);
  option->set_group_id(kGroup);
  option->set_name("Sir");
  option->set_price(500000);
  option->set_quantity(1);
  option->set_timestamp(1709629200);
  option->mutable_wolt_metadata_option()->set_id("opt-1");
  option->mutable_wolt_metadata_option()->set_value("cheddar");
  option->set_is_valid(true);
  auto* item = line->mutable_wolt_metadata_product();
  item->set_id("item-1");
  item->set_count(2);
  item->set_name("Burger");
  item->mutable_item_price()->mutable_unit_price()->set_amount(625);
  item->mutable_item_price()->mutable_unit_price()->set_currency("EUR");

  // Once this message is present, its unset texts are expected as "" and not as null, and its
  // unset times as the epoch.
  auto* order = m.mutable_wolt_metadata_order_bill();
  order->set_id("wolt-77");
  order->set_consumer_name("Ana");
  order->set_created_at(1709629100);
  order->set_type("delivery");
  order->mutable_delivery()->set_self_delivery(true);
  // Only the latitude is set, which shows that the longitude is still written, as 0.
  order->mutable_delivery()->mutable_location()->mutable_coordinates()->set_lat(46.05);

  auto got = ConvertGrpcToWoltOrderBill(&m);
  ASSERT_TRUE(got) << got.error().Message();
  const auto json = platform::json::Encode(*got);
  ASSERT_TRUE(json) << json.error().Message();
  // Prices that were never set appear with amount 0 and an empty currency; the fragment is reused
  // wherever the expected text has such a price.
  const std::string zeroPrice = R"({"amount":0,"currency":""})";
  const std::string zeroBreakdown = R"({"total_before_discounts":)" + zeroPrice + R"(,"total_discounts":)" + zeroPrice +
                                    R"(,"subtotal_basket_discounts":)" + zeroPrice + R"(,"subtotal_item_discounts":)" +
                                    zeroPrice + "}";
  // A time field left at 0 converts to the epoch in local time, so this text stands for the
  // delivery time, the pickup estimate and the modification time.
  const std::string epoch = localSeconds(0);
  // Built in the order in which the encoder writes the fields. Empty lists are not uniform:
  // options, parts and items are null, while additional_order_options is [].
  const std::string want =
      R"({"uuid":"b9a1c2d3-0000-4000-8000-000000000001","wolt_id":"wolt-77","products":[{"product":{"id":")" +
      kProduct + R"(","name":"Burger","vat_group":{"id":")" + kGroup + R"(","name":"9,5 %","percentage":950},)" +
      R"("product_category":{"id":")" + kCategory + R"(","name":"Hrana","main_category_id":")" + kMainCategory +
      R"("},"additional_options":{"spicy":true},"printer_ids":[")" + kRegister +
      R"("],"external_id":"ext-1","invoice_name":"Burger klasik"},"product_uuid":"line-1","quantity":200,"notes":"",)" +
      R"("selected_options":[{"product_id":")" + kProduct + R"(","group_id":")" + kGroup +
      R"(","name":"Sir","total_price":0,"price":500000,"discount":0,"total_price_without_vat":0,)" +
      R"("price_per_item_without_vat":0,"total_price_without_discount":0,"price_per_item_without_discount":0,)" +
      R"("ignore_on_receipt":false,"quantity":1,"timestamp":")" + localSeconds(1709629200) +
      R"(","wolt_metadata_option":{"id":"opt-1","name":"","value":"cheddar","price":)" + zeroPrice +
      R"(,"vat_percentage":0,"price_breakdown":)" + zeroBreakdown +
      R"(,"pos_id":"","count":0,"value_pos_id":""},"is_valid":true}],"total_price":12500000,"price":6250000,)" +
      R"("discount":0,"total_price_without_vat":0,"price_per_item_without_vat":0,"total_price_without_discount":0,)" +
      R"("price_per_item_without_discount":0,"printed":true,"timestamp":")" + localSeconds(1709629200) +
      R"(","last_edit_timestamp":")" + localMillis(1709629230500) +
      R"(","additional_order_options":[],"wolt_metadata_product":{"id":"item-1","item_type":"","count":2,"pos_id":"",)" +
      R"("sku":"","gtin":"","options":null,"item_price":{"unit_price":{"amount":625,"currency":"EUR"},"base_price":)" +
      zeroPrice + R"(,"vat_percentage":0,"total":)" + zeroPrice + R"(,"price_breakdown":{"total_before_discounts":)" +
      zeroPrice + R"(,"total_discounts":)" + zeroPrice + R"(,"subtotal_basket_discounts":)" + zeroPrice +
      R"(,"subtotal_item_discounts":)" + zeroPrice + R"(,"base_price_before_discounts":)" + zeroPrice +
      R"(,"unit_price_before_discounts":)" + zeroPrice + R"(,"subtotal_options_basket_discounts":)" + zeroPrice +
      R"(,"subtotal_options_item_discounts":)" + zeroPrice +
      R"(}},"name":"Burger","category":{"id":"","name":""},"is_bundle_offer":false},"is_valid":true,)" +
      R"("original_price":6250000}],"discount":1000,"total_price":12500000,"total_price_without_vat":10245901,)" +
      R"("total_price_without_discount":13888888,"discount_value":1388888,"notes":"Zvonec ne dela","timestamp":")" +
      localSeconds(1709629200) + R"(","last_edit_timestamp":")" + localMillis(1709629260123) +
      R"(","delivery_fee":2500000,"wolt_metadata_order_bill":{"id":"wolt-77","venue":{"id":"","name":"",)" +
      R"("external_venue_id":""},"basket_price":{"total":)" + zeroPrice + R"(,"price_breakdown":)" + zeroBreakdown +
      R"(},"delivery":{"status":"","type":"","time":")" + epoch +
      R"(","location":{"street_address":"","apartment":"","city":"","country":"","coordinates":{"lon":0,"lat":46.05},)" +
      R"("formatted_address":""},"self_delivery":true},"fees":{"total":)" + zeroPrice + R"(,"price_breakdown":)" +
      zeroBreakdown + R"(,"parts":null},"items":null,"created_at":")" + localSeconds(1709629100) +
      R"(","consumer_comment":"","consumer_name":"Ana","consumer_phone_number":"","pickup_eta":")" + epoch +
      R"(","attribution_id":"","type":"delivery","pre_order":null,"order_number":"","order_status":"",)" +
      R"("modified_at":")" + epoch +
      R"(","company_tax_id":"","loyalty_card_number":"","cash_payment":null},"preorder_duration":900000000000,)" +
      R"("updated_after_accept":true,"is_valid":true})";
  EXPECT_EQ(*json, want);
}

// Complements the full comparison with the parts that are missing altogether: an order without
// lines gives null, and without a platform order the optional texts are null instead of "".
TEST(ConvertGrpcToWoltOrderBill, EmptyPartsInJSON) {
  msg::WoltOrderBill m;
  auto empty = ConvertGrpcToWoltOrderBill(&m);
  ASSERT_TRUE(empty);
  const auto json = platform::json::Encode(*empty).value();
  EXPECT_NE(json.find(R"("products":null)"), std::string::npos) << "no lines: null";
  EXPECT_NE(json.find(R"("consumer_comment":null)"), std::string::npos) << "no platform order: absent texts";
  EXPECT_NE(json.find(R"("attribution_id":null)"), std::string::npos);

  // Within a line the two option lists are empty and not null, although the order's own list of
  // lines is null when there are none.
  auto withLine = validOrder("w1");
  auto got = ConvertGrpcToWoltOrderBill(&withLine);
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->Products[0].SelectedOptions.IsNull()) << "no selected options: an empty list";
  EXPECT_FALSE(got->Products[0].AdditionalOrderOptions.IsNull());
}

}  // namespace
}  // namespace TarnoGrpcToStruct::delivery_platform_test
