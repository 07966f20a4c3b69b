/*
 * These tests pin the JSON text of the delivery, venue, menu and reservation records: key order,
 * letter case, number form, and whether an unset value appears as null or loses its key. Small
 * records are compared with a complete literal. Larger ones are encoded once and searched for
 * chosen fragments. The order and the bill are also decoded again and compared through their
 * equality operators, so a field lost on either way shows up as a difference.
 */
#include "onpremise-api/DataStructures/delivery_menu.h"
#include "onpremise-api/DataStructures/delivery_order_bill.h"
#include "onpremise-api/DataStructures/delivery_orders.h"
#include "onpremise-api/DataStructures/delivery_requests.h"
#include "onpremise-api/DataStructures/delivery_venue.h"
#include "onpremise-api/DataStructures/table_reservations.h"

#include <gtest/gtest.h>

#include <chrono>

#include "onpremise-api/DataStructures/golden_json_test.h"
#include "testing/support/values.h"

namespace DataStructures {
namespace {

using namespace std::chrono_literals;
using golden_json::ExpectGoldenJSON;
using test_support::At;

const std::string kZeroTime = R"("0001-01-01T00:00:00Z")";
// The text of a price with nothing set, spliced into the longer expectations below.
const std::string kPrice = R"({"amount":0,"currency":""})";
// Built from kPrice during initialization, which runs in order of definition within a file, so
// kPrice has to stay above it.
const std::string kBreakdown = R"({"total_before_discounts":)" + kPrice + R"(,"total_discounts":)" + kPrice +
                               R"(,"subtotal_basket_discounts":)" + kPrice + R"(,"subtotal_item_discounts":)" + kPrice + "}";

TEST(WoltOrder, OptionalValuesAreNullOrLeftOut) {
  WoltOption option;
  option.Id = "o1";
  // With only Id set, the text has neither "pos_id" nor "deposit": these two keys vanish when
  // unset, while plain values are written as "" or 0.
  const std::string optionJSON = R"({"id":"o1","name":"","value":"","price":)" + kPrice + R"(,"vat_percentage":0,)" +
                                 R"("price_breakdown":)" + kBreakdown + R"(,"count":0,"value_pos_id":""})";
  ExpectGoldenJSON(option, optionJSON);
  // An empty string still counts as set, so "pos_id":"" now appears, in its place between the
  // price breakdown and the count.
  option.PosId = "";
  option.Deposit = WoltDeposit{{250000, "EUR"}, {200000, "EUR"}, 2200};
  EXPECT_EQ(platform::json::Encode(option).value(),
            R"({"id":"o1","name":"","value":"","price":)" + kPrice + R"(,"vat_percentage":0,"price_breakdown":)" +
                kBreakdown +
                R"(,"pos_id":"","count":0,"value_pos_id":"","deposit":{"gross_price":{"amount":250000,"currency":"EUR"},)"
                R"("net_price":{"amount":200000,"currency":"EUR"},"vat_percentage":2200}})");

  WoltItem item;
  item.Id = "i1";
  item.Count = 2;
  item.ItemPrice.VatPercentage = 9.5;
  const std::string itemJSON = platform::json::Encode(item).value();
  // npos means the key occurs nowhere in the text, so an unset deposit is left out rather than
  // written as null.
  EXPECT_EQ(itemJSON.find("\"deposit\""), std::string::npos);
  EXPECT_NE(itemJSON.find(R"("vat_percentage":9.5,)"), std::string::npos);

  WoltOrder order;
  order.Id = "w-1";
  order.CreatedAt = At("2024-03-01T09:05:00Z");
  const std::string orderJSON = platform::json::Encode(order).value();
  // In an order, unlike in an option, unset values keep their keys and are written as null, the
  // item list included.
  for (const char* key : {R"("consumer_comment":null)", R"("pre_order":null)", R"("attribution_id":null)",
                          R"("company_tax_id":null)", R"("loyalty_card_number":null)", R"("cash_payment":null)",
                          R"("items":null)", R"("created_at":"2024-03-01T09:05:00Z")"}) {
    EXPECT_NE(orderJSON.find(key), std::string::npos) << key << " in " << orderJSON;
  }
  // Decoding has to turn each null back into an unset value, or the comparison with the original
  // fails.
  EXPECT_EQ(platform::json::Decode<WoltOrder>(orderJSON).value(), order);
}

TEST(WoltOrderBill, DurationsAreNanoseconds) {
  WoltOrderBill bill;
  bill.Uuid = "b-1";
  bill.WoltId = "w-1";
  // 15 minutes are 900 seconds, hence 900000000000 nanoseconds in the expected text.
  bill.PreorderDuration = 15min;
  bill.IsValid = true;
  const std::string json = platform::json::Encode(bill).value();
  // The fragment ends with the closing brace, so it also proves that "is_valid" is the last key.
  EXPECT_NE(json.find(R"("preorder_duration":900000000000,"updated_after_accept":false,"is_valid":true})"),
            std::string::npos)
      << json;
  // The expected prefix is exactly 62 characters long and stops inside the key after "discount"; a
  // change to the literal needs a new length here.
  EXPECT_EQ(json.substr(0, 62), R"({"uuid":"b-1","wolt_id":"w-1","products":null,"discount":0,"to)");
  EXPECT_EQ(platform::json::Decode<WoltOrderBill>(json).value(), bill);
  ExpectGoldenJSON(WoltOrderChange{"b-1", 20min, "ok"}, R"({"uuid":"b-1","duration":1200000000000,"reason":"ok"})");
}

TEST(WoltVenue, RateLimitKeysKeepTheirLetterCase) {
  WoltRateLimitSettings limits{{5, 10}, {15, 1}};
  ExpectGoldenJSON(limits, R"({"itemsUpdate":{"refresh_rate_in_minutes":5,"limit":10},)"
                           R"("getMenu":{"refresh_rate_in_minutes":15,"limit":1}})");
  WoltVenueConfig config;
  config.RateLimitSettings = limits;
  // Only the optional maximum becomes null; the other two preparation times are plain integers and
  // start at 0. The limits' own text is already pinned above, so it is reused.
  EXPECT_EQ(platform::json::Encode(config).value(),
            R"({"order_api_enabled":false,"menu_api_enabled":false,"prep_time_duration":0,)"
            R"("pre_order_prep_time_duration":0,"max_acceptance_prep_time_duration":null,"rate_limit_settings":)" +
                platform::json::Encode(limits).value() + "}");
  // The +01:00 offset survives encoding; the time is not converted to UTC.
  ExpectGoldenJSON(WoltVenueOpeningStatus{"offline", At("2024-03-01T18:00:00+01:00")},
                   R"({"status":"offline","until":"2024-03-01T18:00:00+01:00"})");
  ExpectGoldenJSON(WoltDeliveryArea{46.05, 14.5}, R"({"lat":46.05,"lng":14.5})");
}

TEST(WoltMenu, OptionalMaximumAndMappingAreLeftOutOnlyWhenAbsent) {
  WoltMenuMultiChoiceConfig choice{{1, 3}, std::nullopt};
  ExpectGoldenJSON(choice, R"({"selection_range":{"min":1,"max":3}})");
  // Zero is a set value, so the key appears; only nullopt drops it.
  choice.MaxSingleSelections = 0;
  ExpectGoldenJSON(choice, R"({"selection_range":{"min":1,"max":3},"max_single_selections":0})");

  WoltMenuInformation info;
  ExpectGoldenJSON(info, "{}");
  // An empty list differs from a null one: it is written as [], whereas the unset list above left
  // no key at all.
  info.Allergens = platform::List<WoltMenuLocalizedText>::Empty();
  ExpectGoldenJSON(info, R"({"allergens":[]})");

  // The {} gives a null list, written as null here, while the trailing nullopt leaves no key. The
  // letter č must come out unescaped.
  WoltMenuCategory category{"c1", platform::List<WoltMenuName>{{"sl", "Pijače"}}, {}, std::nullopt};
  ExpectGoldenJSON(category, R"({"id":"c1","name":[{"lang":"sl","value":"Pijače"}],"item_bindings":null})");
  ExpectGoldenJSON(WoltMenuChangeItem{"x-1", false, At("2024-03-02T00:00:00Z")},
                   R"({"external_id":"x-1","enabled":false,"disabled_until":"2024-03-02T00:00:00Z"})");
  ExpectGoldenJSON(WoltRejectOrder{"w-1", "Zaprto", "VENUE_CLOSED"},
                   R"({"wolt_id":"w-1","reason":"Zaprto","code":"VENUE_CLOSED"})");
}

TEST(Resvo, GoldenJSON) {
  ExpectGoldenJSON(ResvoConfiguration{true, 1800}, R"({"active":true,"show_reserved_tables_before_duration":1800})");
  ExpectGoldenJSON(ResvoReservedTable{"t-4", "#00ff00", At("2024-03-01T19:00:00+01:00"), At("2024-03-01T21:00:00+01:00")},
                   R"({"table_id":"t-4","color":"#00ff00","date_from":"2024-03-01T19:00:00+01:00",)"
                   R"("date_to":"2024-03-01T21:00:00+01:00"})");
}

}  // namespace
}  // namespace DataStructures
