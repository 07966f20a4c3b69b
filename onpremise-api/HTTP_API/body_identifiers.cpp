/*
 * Walks a decoded body in a fixed order and returns at the first uuid refused, so that order
 * decides which of several bad uuids the answer names. Bare lists of lines and the lines inside a
 * bill go through the same overload, which keeps one rule for both.
 */
#include "onpremise-api/HTTP_API/body_identifiers.h"

#include "onpremise-api/HTTP_API/path_texts.h"

namespace HTTP_API {
namespace {

using DataStructures::OrderBill;
using DataStructures::OrderProducts;

std::optional<std::string> lineRefusal(const OrderProducts& line) {
  if (auto refused = BodyIdentifierRefusal("product_uuid", line.ProductUUId)) return refused;
  // With a valid own uuid and joined uuids "line-1" and one of 503 bytes, the result is "joined
  // products uuid too long".
  for (const auto& joined : line.JoinedProductsUuid) {
    if (auto refused = BodyIdentifierRefusal("joined_products_uuid", joined)) return refused;
  }
  return std::nullopt;
}

std::optional<std::string> billRefusal(const OrderBill& bill) {
  if (auto refused = BodyIdentifierRefusal("bill_uuid", bill.UUId)) return refused;
  if (auto refused = IdentifiersRefusal(bill.Products)) return refused;
  if (auto refused = IdentifiersRefusal(bill.ReturnablePackagingItems)) return refused;
  for (const auto& removed : bill.DeletedOrderProducts) {
    if (auto refused = BodyIdentifierRefusal("product_uuid", removed.ProductUUID)) return refused;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> IdentifiersRefusal(const platform::List<OrderBill>& bills) {
  for (const auto& bill : bills) {
    if (auto refused = billRefusal(bill)) return refused;
  }
  // An empty list gets here without a check and passes.
  return std::nullopt;
}

std::optional<std::string> IdentifiersRefusal(const platform::List<OrderProducts>& lines) {
  for (const auto& line : lines) {
    if (auto refused = lineRefusal(line)) return refused;
  }
  return std::nullopt;
}

std::optional<std::string> IdentifiersRefusal(const DataStructures::MoveTablesRequest& move) {
  for (const auto& uuid : move.Bills) {
    if (auto refused = BodyIdentifierRefusal("bill_uuid", uuid)) return refused;
  }
  return std::nullopt;
}

}  // namespace HTTP_API
