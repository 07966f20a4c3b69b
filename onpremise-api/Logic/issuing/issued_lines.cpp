// Joined lines and taxes of issued bills: an open bill lists orders, an issued bill lists products. Equal
// products (same product, unit price, discount and name) become one line with the summed quantity,
// priced options become lines of their own, and every line that is not stock-only is priced and taxed.
//
// Arithmetic: multiply first, then divide, truncating toward zero; products are formed in 128 bits and
// an amount beyond the int64 range (only from amounts far past any real sale) is clamped, keeping its
// sign, instead of wrapping round to a plausible wrong value.
#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "libs/platform/ids/uuid.h"
#include "libs/platform/json/reader.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/core/text.h"
#include "onpremise-api/Logic/issuing/issuing.h"

namespace Logic {
namespace {

using DataStructures::IssuedProduct;
using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using platform::Context;
using platform::Fail;
using platform::Result;

using Wide = __int128;

constexpr std::int64_t kFull = 10000;    // 100 % in hundredths of a percent
constexpr std::int64_t kOnePiece = 100;   // line quantity of one piece

std::int64_t fit(Wide v) {
  constexpr Wide lo = std::numeric_limits<std::int64_t>::min();
  constexpr Wide hi = std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

// a × b / c, truncated toward zero. The factors are int64 values or differences of two, so their
// product fits 128 bits.
std::int64_t mulDiv(Wide a, Wide b, Wide c) { return fit(a * b / c); }

// A forecourt transaction sits on the line: its custom data names one by a non-empty text.
bool isFuelLine(const OrderProducts& line) {
  const auto found = line.CustomData.find(DataStructures::CustomDataDomsTransactionId);
  if (found == line.CustomData.end()) return false;
  platform::json::Reader r(found->second.text);
  if (r.Peek() != platform::json::Kind::String) return false;
  std::string text;
  return r.ReadString(text) && r.Finish() && !text.empty();
}

// The lines made so far, with the place of each join key.
struct Joiner {
  platform::List<IssuedProduct> lines = platform::List<IssuedProduct>::Empty();
  std::map<std::string, std::size_t, std::less<>> byKey;

  // Joining adds the quantity only: the first line of a key keeps its uuid and every other field.
  void Join(CreatedIssuedProduct created) {
    const auto [at, isNew] = byKey.try_emplace(std::move(created.Key), lines.size());
    if (!isNew) {
      auto& kept = lines[at->second];
      kept.Quantity = fit(Wide{kept.Quantity} + created.Product.Quantity);
      return;
    }
    lines.push_back(std::move(created.Product));
  }
  // Fuel transactions are settled one by one, so their lines never join and are never joined.
  void Append(IssuedProduct line) { lines.push_back(std::move(line)); }
};

}  // namespace

Result<CreatedIssuedProduct> Issuing::CreateIssuedProduct(
    const Context& outer, const std::string& database, const platform::ObjectId& productId,
    const std::string& productName, std::int64_t qty, std::int64_t originalPrice, bool ignoreOnReceiptButCountForStock,
    std::int64_t discount, const std::optional<DataStructures::ReturnablePackagingItem>& returnablePackaging,
    const DataStructures::FreeJSONObject& customData) {
  auto span = platform::tracing::StartSpan(outer, "CreateIssuedProduct", kSpanType);
  auto product = catalogue.GetProductById(span.Ctx(), database, productId);
  if (!product) return Fail(product.error());
  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());

  std::string name = trimSpace(productName);
  if (name.empty()) name = product->Name;
  // A stock-only line is counted for stock but costs nothing on the receipt.
  const std::int64_t unitPrice = ignoreOnReceiptButCountForStock ? 0 : originalPrice;

  CreatedIssuedProduct out;
  IssuedProduct& line = out.Product;
  line.ProductId = productId;
  line.ProductUUId = std::move(*uuid);
  line.ProductCode = product->ProductCode;
  line.Name = name;
  line.VATGroup = {.Id = product->VATGroup.Id, .Name = product->VATGroup.Name,
                   .Percentage = product->VATGroup.Percentage, .TaxAmount = 0};
  if (product->ConsumptionTaxGroup) {
    line.ConsumptionTaxGroup = *product->ConsumptionTaxGroup;
    line.ConsumptionTaxGroup->TaxAmount = 0;
  }
  line.ProductCategory = product->ProductCategory;
  line.AdditionalOptions = product->AdditionalOptions;
  line.Ingredient = product->Ingredients;
  line.Quantity = qty;
  line.Discount = discount;
  line.PricePerItemWithoutDiscount = unitPrice;
  line.PricePerItem = mulDiv(Wide{kFull} - discount, unitPrice, kFull);
  line.IgnoreOnReceiptButCountForStock = ignoreOnReceiptButCountForStock;
  line.AdditionalProductOptions = product->AdditionalProductOptions;
  line.ReturnablePackaging = returnablePackaging;
  line.ExternalId = product->ExternalId;
  line.CustomData = customData;
  line.InvoiceName = product->InvoiceName;

  out.Key = productId.Hex() + "_" + std::to_string(unitPrice) + "_" + std::to_string(discount) + "_" + name;
  return out;
}

Result<JoinedLines> Issuing::JoinProductsFromOpenTab(const Context& outer, const std::string& database,
                                                        const OrderBill& bill) {
  auto span = platform::tracing::StartSpan(outer, "JoinProductsFromOpenTab", kSpanType);
  const Context& ctx = span.Ctx();

  // Discounts never add up: every line and option takes the largest of its candidates.
  std::int64_t billDiscount = bill.Discount;
  if (bill.Buyer) billDiscount = std::max(billDiscount, bill.Buyer->PredefinedDiscount);

  Joiner joined;
  for (const auto& line : bill.Products) {
    for (const auto& option : line.SelectedOptions) {
      if (option.IgnoreOnReceipt) continue;
      std::int64_t discount = std::max(billDiscount, option.Discount);
      if (line.DiscountCanBeTransferred) discount = std::max(discount, line.Discount);
      // Option quantities are whole counts per piece of the line.
      const std::int64_t quantity = option.DontMultiplyOptionPriceWithQuantity
                                        ? fit(Wide{option.Quantity} * kOnePiece)
                                        : fit(Wide{option.Quantity} * line.Quantity);
      auto created = CreateIssuedProduct(ctx, database, option.ProductId, option.Name, quantity, option.OriginalPrice,
                                         option.IgnoreOnReceiptButCountForStock, discount, std::nullopt, {});
      if (!created) return Fail(created.error());
      joined.Join(std::move(*created));
    }

    std::int64_t discount = std::max(billDiscount, line.Discount);
    // The product's cap limits the line's own discount; options are never capped.
    const auto& extra = line.AdditionalProductOptions;
    if (extra && extra->MaxDiscountEnabled && extra->MaxDiscount < discount) discount = extra->MaxDiscount;
    auto created = CreateIssuedProduct(ctx, database, line.Product.Id, line.Product.Name, line.Quantity,
                                       line.OriginalPrice, false, discount, line.ReturnablePackaging, line.CustomData);
    if (!created) return Fail(created.error());
    if (isFuelLine(line)) {
      joined.Append(std::move(created->Product));
    } else {
      joined.Join(std::move(*created));
    }
  }

  JoinedLines out;
  for (auto& line : joined.lines) {
    // Stock-only lines keep their zero prices and count in no total.
    if (line.IgnoreOnReceiptButCountForStock) continue;
    line = calculateTaxesForIssuedProduct(std::move(line));
    out.Total = fit(Wide{out.Total} + line.TotalPrice);
    out.TotalWithoutVat = fit(Wide{out.TotalWithoutVat} + line.TotalPriceWithoutVat);
    out.TotalWithoutDiscount = fit(Wide{out.TotalWithoutDiscount} + line.TotalPriceWithoutDiscount);
  }
  out.Products = std::move(joined.lines);
  return out;
}

IssuedProduct Issuing::calculateTaxesForIssuedProduct(IssuedProduct product) {
  const std::int64_t consumptionRate = product.ConsumptionTaxGroup ? product.ConsumptionTaxGroup->Percentage : 0;
  const Wide divisor = Wide{kFull} + product.VATGroup.Percentage + consumptionRate;
  const std::int64_t withoutDiscount = mulDiv(product.PricePerItemWithoutDiscount, product.Quantity, kOnePiece);
  const std::int64_t total = mulDiv(Wide{kFull} - product.Discount, withoutDiscount, kFull);

  product.TotalPrice = total;
  product.TotalPriceWithoutDiscount = withoutDiscount;
  if (divisor == 0) {
    // A combined rate of -100 % leaves no net amount to divide out; the line is kept untaxed rather
    // than dividing by zero.
    product.TotalPriceWithoutVat = total;
    product.PricePerItemWithoutVat = product.PricePerItem;
    product.VATGroup.TaxAmount = 0;
    if (product.ConsumptionTaxGroup) product.ConsumptionTaxGroup->TaxAmount = 0;
    return product;
  }
  // Both taxes come from one common net amount: no VAT is charged on the consumption tax.
  const std::int64_t net = mulDiv(total, kFull, divisor);
  product.TotalPriceWithoutVat = net;
  product.PricePerItemWithoutVat = mulDiv(product.PricePerItem, kFull, divisor);
  product.VATGroup.TaxAmount = mulDiv(product.VATGroup.Percentage, net, kFull);
  if (product.ConsumptionTaxGroup) {
    product.ConsumptionTaxGroup->TaxAmount = mulDiv(net, product.ConsumptionTaxGroup->Percentage, kFull);
  }
  return product;
}

}  // namespace Logic
