// Discounts staff put on a line or a bill (always one of the catalogue's predefined discounts) and
// their removal. Which value a line records is decided here; how line, option, buyer and bill discounts
// combine into prices is the price rule's business.
#include <utility>

#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"

namespace Logic {
namespace {

using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;

const platform::Error ErrLowerThanBuyerDiscount = platform::Error::New("Na računu je že izbran višji popust");

}  // namespace

Tabs::ChosenDiscount Tabs::chooseLineDiscount(
    std::int64_t predefined, std::int64_t automatic,
    const std::optional<DataStructures::AdditionalProductOptions>& productOptions) {
  if (productOptions && productOptions->MaxDiscountEnabled &&
      (predefined > productOptions->MaxDiscount || automatic > productOptions->MaxDiscount)) {
    return {productOptions->MaxDiscount, "max_discount"};
  }
  return {automatic > predefined ? automatic : predefined, "predefined"};
}

Result<OrderBill> Tabs::AddDiscountToBillItem(const Context& outer, const std::string& billUuid,
                                                    const std::string& productItemUUID,
                                                    const platform::ObjectId& discountId) {
  auto span = platform::tracing::StartSpan(outer, "DiscountToBillItem", kSpanType);
  const Context& ctx = span.Ctx();
  if (!canEditPrintedItems(ctx, billUuid, productItemUUID)) {
    return Fail(InternalErrors::ErrNoPermissionEditOrderedItems);
  }
  auto before = db->GetBillById(ctx, billUuid);
  if (!before) return Fail(before.error());
  if (!canAddDiscount(ctx)) return Fail(InternalErrors::ErrNoPermissionAddDiscount);
  if (!canEdit(ctx, before->TableId)) return Fail(InternalErrors::ErrNoPermissionEditTable);
  auto config = db->GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  auto predefined = db->GetPredefinedDiscountById(ctx, database, discountId);
  if (!predefined) return Fail(predefined.error());
  auto line = db->GetItemOnBillByUuid(ctx, billUuid, productItemUUID);
  if (!line) return Fail(line.error());
  auto automatic = db->GetDiscountForProductFromModificator(ctx, database, line->Product.Id);
  if (!automatic) return Fail(automatic.error());
  const auto chosen = chooseLineDiscount(predefined->Discount, *automatic, line->AdditionalProductOptions);
  auto after = db->AddDiscountToBillItem(ctx, billUuid, productItemUUID, chosen.Value, true, chosen.Type);
  if (!after) return Fail(after.error());
  auto priced = core.CalculateBillPrice(ctx, std::move(*after));
  if (!priced) return Fail(priced.error());
  startJournalWriter(ctx, [this, billUuid, productItemUUID, before = std::move(*before),
                           after = *priced](const Context& task, const platform::Time& at) {
    createJournalItemDiscountUpdated(task, billUuid, at, productItemUUID, before, after);
  });
  startTabPush(*priced, "updateTab");
  return priced;
}

Result<OrderBill> Tabs::AddDiscountToBill(const Context& outer, const std::string& billUuid,
                                                const platform::ObjectId& discountId) {
  auto span = platform::tracing::StartSpan(outer, "AddDiscountToBill", kSpanType);
  const Context& ctx = span.Ctx();
  if (!canAddDiscount(ctx)) return Fail(InternalErrors::ErrNoPermissionAddDiscount);
  auto before = db->GetBillById(ctx, billUuid);
  if (!before) return Fail(before.error());
  if (!canEdit(ctx, before->TableId)) return Fail(InternalErrors::ErrNoPermissionEditTable);
  auto config = db->GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  auto predefined = db->GetPredefinedDiscountById(ctx, database, discountId);
  if (!predefined) return Fail(predefined.error());
  if (before->Buyer && !before->Buyer->PredefinedDiscountId.IsZero()) {
    auto buyers = db->GetPredefinedDiscountById(ctx, database, before->Buyer->PredefinedDiscountId);
    // A buyer's discount the catalogue no longer has is passed over.
    if (!buyers && !buyers.error().Is(InternalErrors::ErrNotFound)) return Fail(buyers.error());
    if (buyers && predefined->Discount < buyers->Discount) return Fail(ErrLowerThanBuyerDiscount);
  }
  auto after = db->AddDiscountToBill(ctx, billUuid, predefined->Discount);
  if (!after) return Fail(after.error());
  return finishBillDiscount(ctx, billUuid, std::move(*before), std::move(*after));
}

Result<OrderBill> Tabs::DeleteDiscountBillItem(const Context& outer, const std::string& billUUID,
                                                     const std::string& productItemUUID) {
  auto span = platform::tracing::StartSpan(outer, "DeleteDiscountBillItem", kSpanType);
  const Context& ctx = span.Ctx();
  if (!canEditPrintedItems(ctx, billUUID, productItemUUID)) {
    return Fail(InternalErrors::ErrNoPermissionEditOrderedItems);
  }
  if (!canAddDiscount(ctx)) return Fail(InternalErrors::ErrNoPermissionAddDiscount);
  auto before = db->GetBillById(ctx, billUUID);
  if (!before) return Fail(before.error());
  if (!canEdit(ctx, before->TableId)) return Fail(InternalErrors::ErrNoPermissionEditTable);
  auto after = db->DeleteDiscountBillItem(ctx, billUUID, productItemUUID);
  if (!after) return Fail(after.error());
  auto config = db->GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  auto line = db->GetItemOnBillByUuid(ctx, billUUID, productItemUUID);
  if (!line) return Fail(line.error());
  auto automatic = db->GetDiscountForProductFromModificator(ctx, config->CurrentlyUsedDatabase, line->Product.Id);
  if (!automatic) return Fail(automatic.error());
  if (*automatic != 0) {
    // The product's own time-bound discount comes back; it stays on the line, not on its options.
    after = db->AddDiscountToBillItem(ctx, billUUID, productItemUUID, *automatic, false, "modificator");
    if (!after) return Fail(after.error());
  }
  auto priced = core.CalculateBillPrice(ctx, std::move(*after));
  if (!priced) return Fail(priced.error());
  startJournalWriter(ctx, [this, billUUID, productItemUUID, before = std::move(*before),
                           after = *priced](const Context& task, const platform::Time& at) {
    createJournalItemDiscountUpdated(task, billUUID, at, productItemUUID, before, after);
  });
  startTabPush(*priced, "updateTab");
  return priced;
}

Result<OrderBill> Tabs::DeleteDiscountBill(const Context& outer, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "DeleteDiscountBill", kSpanType);
  const Context& ctx = span.Ctx();
  if (!canAddDiscount(ctx)) return Fail(InternalErrors::ErrNoPermissionAddDiscount);
  auto before = db->GetBillById(ctx, billUuid);
  if (!before) return Fail(before.error());
  if (!canEdit(ctx, before->TableId)) return Fail(InternalErrors::ErrNoPermissionEditTable);
  auto after = db->DeleteDiscountBill(ctx, billUuid);
  if (!after) return Fail(after.error());
  return finishBillDiscount(ctx, billUuid, std::move(*before), std::move(*after));
}

Result<OrderBill> Tabs::finishBillDiscount(const Context& ctx, const std::string& billUuid, OrderBill before,
                                                 OrderBill after) {
  auto priced = core.CalculateBillPrice(ctx, std::move(after));
  if (!priced) return Fail(priced.error());
  startJournalWriter(ctx, [this, billUuid, before = std::move(before), after = *priced](const Context& task,
                                                                                      const platform::Time& at) {
    createJournalOrderDiscountUpdated(task, billUuid, at, before, after);
  });
  startTabPush(*priced, "updateTab");
  return priced;
}

}  // namespace Logic
