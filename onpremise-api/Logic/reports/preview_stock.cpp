// The stock previews of the business unit's warehouse as the cloud reports it: each item with its
// amount (the stock on the day, or the current stock), and the inventory sheet with room for the
// counted amount.
#include <cstdint>
#include <string>
#include <vector>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/platform/time/time.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/reports/preview_format.h"
#include "onpremise-api/Logic/reports/reports.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using HTMLGenerator::Header;
using HTMLGenerator::Html;

// Millionths in one whole unit, the scale in which writeStock hands amounts to
// RoundToFullPrecision: one and a half units are 1500000.
constexpr std::int64_t kMicros = 1000000;

}  // namespace

// The factor is how many stored units make one shown unit. An unknown unit gives 0, which both
// writers below take as the sign to leave the item out. The stock types are fetched on each call,
// so once per item written.
std::int64_t Reports::GetStockTypeFactor(const std::string& convertUnit) {
  const auto types = backoffice.GetStockTypes();
  const auto found = types.find(convertUnit);
  return found == types.end() ? 0 : found->second.Factor;
}

// Turns the items of one group into a flat list of three cells each, in the column order of
// GetStockPreview: code, name, amount with unit.
std::vector<Html> Reports::writeStock(const platform::List<DataStructures::StockItems>& stockItems) {
  std::vector<Html> cells;
  for (const auto& item : stockItems) {
    const std::int64_t factor = GetStockTypeFactor(item.Unit);
    // Besides leaving out items of an unknown unit, this keeps the divisions below from dividing
    // by zero.
    if (factor == 0) continue;
    // Stock × 10^6 ÷ factor as millionths, without the product overflowing: the whole units and the rest
    // are scaled apart.
    const std::int64_t whole = item.Stock / factor;
    // Division truncates toward zero, so the rest has the sign of the stock: -1250 with factor
    // 1000 gives whole -1 and rest -250.
    const std::int64_t rest = item.Stock % factor;
    // Scales the rest by splitting the million by the factor. Rest 250 of 1000 gives 250 * 1000 +
    // 0 = 250000; rest 2 of 3 gives 2 * 333333 + 2 * 1 / 3 = 666666, cut rather than rounded.
    const std::int64_t scaledRest = rest * (kMicros / factor) + rest * (kMicros % factor) / factor;
    std::string amount;
    // Whole parts beyond 9223372036854 either way are put together as text. The rest loses its
    // sign there because to_string(whole) has already written the minus.
    if (whole > INT64_MAX / kMicros || whole < INT64_MIN / kMicros) {
      // Beyond what millionths hold: the whole units, then the decimals of the rest ("0.25" gives ".25").
      amount = std::to_string(whole) + NumberRounding::RoundToFullPrecision(scaledRest < 0 ? -scaledRest : scaledRest).substr(1);
    } else {
      // Both parts have the same sign, so they simply add up: -1 and -250000 give -1250000, which
      // stands for -1.25.
      amount = NumberRounding::RoundToFullPrecision(whole * kMicros + scaledRest);
    }
    cells.emplace_back(item.ProductCode);
    cells.emplace_back(item.Name);
    cells.emplace_back(preview::join(amount, " ", item.Unit));
  }
  return cells;
}

// The inventory sheet's counterpart of writeStock, with four cells per item. The factor serves
// only to leave out the same items as there; the stock amount itself is not printed.
std::vector<Html> Reports::writeStockItems(const platform::List<DataStructures::StockItems>& stockItems) {
  std::vector<Html> cells;
  for (const auto& item : stockItems) {
    if (GetStockTypeFactor(item.Unit) == 0) continue;
    cells.emplace_back(item.ProductCode);
    cells.emplace_back(item.Name);
    cells.emplace_back(std::string(30, ' '));  // the place for the counted amount
    cells.emplace_back(item.Unit);
  }
  return cells;
}

// Type 0 asks for the stock on the day and type 1 for the current stock. The header, the title and
// the cloud call all follow this one value.
Reports::Preview Reports::GetStockPreview(const platform::Context& outer, std::int64_t stockType) {
  auto span = platform::tracing::StartSpan(outer, "GetStockPreview", kSpanType);
  const platform::Context& ctx = span.Ctx();
  // The cloud is asked before the register is read.
  auto database = catalogueSet.currentDatabase(ctx);
  if (!database) return platform::Fail(database.error());
  // Starts as a successful empty list, so a type other than 0 and 1 passes the error check below
  // and ends in the placeholder row.
  platform::Result<platform::List<DataStructures::StockGroup>> stock = platform::List<DataStructures::StockGroup>();
  if (stockType == 0) stock = reportsCloud.GetWarehouseStockGrpc(ctx);
  if (stockType == 1) stock = reportsCloud.GetWarehouseStockCurrentGrpc(ctx);
  if (!stock) return platform::Fail(stock.error());
  auto cashRegister = configuration.GetCashRegister(ctx, *database);
  if (!cashRegister) return platform::Fail(cashRegister.error());
  // Sorted in place, ahead of the loop that writes the groups in list order.
  sortStock(*stock);

  const std::string language = usercontext::GetLocaleCode(ctx);
  const auto text = [&](std::string_view key) { return localization.GetLocale(language, key); };
  const std::vector<Header> columns{preview::column(text("ingredient.ingredient_code")),
                                    preview::column(text("ingredient.ingredient")),
                                    preview::column(text("ingredient.quantity"))};
  auto header = GenerateStockReportHeader(ctx, cashRegister->ClientName, stockType, cashRegister->BusinessUnit.Id,
                                          cashRegister->BusinessUnit.Name);
  if (!header) return platform::Fail(header.error());
  auto w = HTMLGenerator::New();
  w.GenerateStockReportHeader(*header);
  // The else branch takes type 0 and any unknown type alike, so type 2 also gets the title with
  // today's date.
  if (stockType == 1) {
    w.WriteStringOptionsNL(HTMLGenerator::UpperCase(text("inventory_sheet.current_stock")), HTMLGenerator::TitleCenter);
  } else {
    w.WriteStringOptionsNL(preview::join(text("ingredient.stock_on_day"), " ", preview::dayMonthYear(clock.now().UTC())),
                           HTMLGenerator::TitleCenter);
  }
  // One cell for each of the three columns, so an empty stock shows a full row.
  if (stock->empty()) w.WriteTable(std::vector<Html>{"/", "/", "0"}, columns, true);
  for (const auto& group : *stock) {
    w.WriteStringOptionsNL(group.Name, HTMLGenerator::Title);
    // A group whose items are all left out by writeStock still gets its title and a table without
    // rows.
    w.WriteTable(writeStock(group.Items), columns, true);
    w.WriteNL(1);
  }
  return w.GenerateHTML();
}

// Follows the same order of reads as GetStockPreview but has no choice of stock type: it always
// uses the stock on the day. An empty stock gives just the header and title, with no placeholder
// row.
Reports::Preview Reports::GetInventorySheetPreview(const platform::Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "GetInventorySheetPreview", kSpanType);
  const platform::Context& ctx = span.Ctx();
  auto database = catalogueSet.currentDatabase(ctx);
  if (!database) return platform::Fail(database.error());
  auto stock = reportsCloud.GetWarehouseStockGrpc(ctx);
  if (!stock) return platform::Fail(stock.error());
  auto cashRegister = configuration.GetCashRegister(ctx, *database);
  if (!cashRegister) return platform::Fail(cashRegister.error());
  sortStock(*stock);

  const std::string language = usercontext::GetLocaleCode(ctx);
  const auto text = [&](std::string_view key) { return localization.GetLocale(language, key); };
  // These four columns must match the cells of writeStockItems, where the third is the blank for
  // the counted amount.
  const std::vector<Header> columns{preview::column(text("general.code")), preview::column(text("general.title")),
                                    preview::column(text("inventory_sheet.entry_amount")),
                                    preview::column(text("general.unit"))};
  // The literal 0 is the stock type for the stock on the day, in step with the cloud call above.
  auto header = GenerateStockReportHeader(ctx, cashRegister->ClientName, 0, cashRegister->BusinessUnit.Id,
                                          cashRegister->BusinessUnit.Name);
  if (!header) return platform::Fail(header.error());
  auto w = HTMLGenerator::New();
  w.GenerateStockReportHeader(*header);
  w.WriteStringOptionsNL(text("inventory_sheet.inventory_sheet"), HTMLGenerator::TitleCenter);
  for (const auto& group : *stock) {
    w.WriteStringOptionsNL(group.Name, HTMLGenerator::MiniTitle);
    w.WriteTable(writeStockItems(group.Items), columns, true);
    w.WriteNL(1);
  }
  w.WriteNL(2);
  return w.GenerateHTML();
}

}  // namespace Logic
