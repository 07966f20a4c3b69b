#include "onpremise-api/HTTP_API/body_identifiers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "onpremise-api/HTTP_API/path_texts.h"

namespace HTTP_API {
namespace {

using DataStructures::OrderBill;
using DataStructures::OrderProducts;

// Texts at the rule's edges. A decoded JSON body never holds invalid UTF-8 (its reader makes U+FFFD of a
// stray byte), so the record is built here with the bytes a path could have sent.
const struct {
  std::string name;
  std::string text;
} kTexts[] = {
    {"empty", ""},
    {"a uuid", "2b1c6f0e-6f8e-4c55-9b55-0d7f3a4c9e11"},
    {"letters beyond ASCII", "\xc5\xa1\xe2\x82\xac"},
    {"the longest", std::string(502, 'a')},
    {"one byte past the longest", std::string(503, 'a')},
    {"a stray byte", "line-\xff"},
    {"an encoded surrogate", "\xed\xa0\x80"},
    {"cut in the middle of a character", "ab\xc5"},
};

// Each identifier of each body, put in a body that holds one valid line besides.
const struct {
  std::string where;
  std::string words;  // how a refusal names it
  std::function<std::optional<std::string>(const std::string&)> refusal;
} kPlaces[] = {
    {"a bill's uuid", "bill uuid",
     [](const std::string& t) {
       OrderBill bill;
       bill.UUId = t;
       return IdentifiersRefusal(platform::List<OrderBill>{OrderBill{}, bill});
     }},
    {"a bill's line", "product uuid",
     [](const std::string& t) {
       OrderBill bill;
       bill.Products = {OrderProducts{}, OrderProducts{}};
       bill.Products[1].ProductUUId = t;
       return IdentifiersRefusal(platform::List<OrderBill>{bill});
     }},
    {"a uuid joined into a bill's line", "joined products uuid",
     [](const std::string& t) {
       OrderBill bill;
       bill.Products = {OrderProducts{}};
       bill.Products[0].JoinedProductsUuid = {"line-1", t};
       return IdentifiersRefusal(platform::List<OrderBill>{bill});
     }},
    {"a bill's packaging line", "product uuid",
     [](const std::string& t) {
       OrderBill bill;
       bill.ReturnablePackagingItems = {OrderProducts{}};
       bill.ReturnablePackagingItems[0].ProductUUId = t;
       return IdentifiersRefusal(platform::List<OrderBill>{bill});
     }},
    {"a bill's removed line", "product uuid",
     [](const std::string& t) {
       OrderBill bill;
       bill.DeletedOrderProducts = {DataStructures::DeletedOrderProduct{}};
       bill.DeletedOrderProducts[0].ProductUUID = t;
       return IdentifiersRefusal(platform::List<OrderBill>{bill});
     }},
    {"a line of a list of lines", "product uuid",
     [](const std::string& t) {
       OrderProducts line;
       line.ProductUUId = t;
       return IdentifiersRefusal(platform::List<OrderProducts>{OrderProducts{}, line});
     }},
    {"a uuid joined into a line of a list of lines", "joined products uuid",
     [](const std::string& t) {
       OrderProducts line;
       line.JoinedProductsUuid = {t};
       return IdentifiersRefusal(platform::List<OrderProducts>{line});
     }},
    {"a bill to move", "bill uuid",
     [](const std::string& t) {
       DataStructures::MoveTablesRequest move;
       move.Bills = {"tab-1", t};
       return IdentifiersRefusal(move);
     }},
};

// Every identifier of every body is refused exactly where a path parameter would be, and named.
TEST(BodyIdentifiers, EachIdentifierOfEachBodyMeetsThePathTextsRule) {
  for (const auto& place : kPlaces) {
    for (const auto& t : kTexts) {
      SCOPED_TRACE(place.where + ", " + t.name);
      const auto refused = place.refusal(t.text);
      const auto asPath = PathTextRefusal("item_uuid", t.text);
      ASSERT_EQ(refused.has_value(), asPath.has_value()) << refused.value_or("(taken)");
      if (!refused) continue;
      const bool tooLong = asPath == "item uuid too long";
      EXPECT_EQ(*refused, place.words + (tooLong ? " too long" : " in the body is not valid UTF-8"));
    }
  }
}

}  // namespace
}  // namespace HTTP_API
