// Discounts staff put on a line or a bill (always one of the catalogue's predefined discounts) and
// their removal. Which value a line records is decided here; how line, option, buyer and bill discounts
// combine into prices is the price rule's business.
#include <utility>

#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/tabs/bill_edit.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
namespace {

using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;
using edits::DiscountCheck;
using edits::EditRules;
using edits::runEdit;

// Discounts on the whole bill: the discount permission first, no line check.
EditRules BillDiscountRules() {
  // Shared by AddDiscountToBill and DeleteDiscountBill, so that putting a bill discount on and
  // taking it off stay under the same rules.
  EditRules rules;
  rules.lineCheck = false;
  rules.discountCheck = DiscountCheck::BeforeRead;
  return rules;
}

// The text says that a higher discount is already chosen on the bill; AddDiscountToBill returns it
// when the buyer's own discount beats the requested one.
const platform::Error ErrLowerThanBuyerDiscount = platform::Error::New("Na računu je že izbran višji popust");

}  // namespace

// Takes the larger of the staff's and the automatic discount, bounded by the product's maximum
// when that is enabled. With a maximum of 20, the pair 10 and 15 gives 15, while 10 and 30 gives
// 20 typed max_discount. The pair 20 and 5 gives 20 typed predefined, since only going above the
// maximum counts.
Tabs::ChosenDiscount Tabs::chooseLineDiscount(
    std::int64_t predefined, std::int64_t automatic,
    const std::optional<DataStructures::AdditionalProductOptions>& productOptions) {
  // One value above the maximum is enough, because the larger of the two would then be above it as
  // well. Without product options, or with the maximum switched off, there is no bound.
  if (productOptions && productOptions->MaxDiscountEnabled &&
      (predefined > productOptions->MaxDiscount || automatic > productOptions->MaxDiscount)) {
    return {productOptions->MaxDiscount, "max_discount"};
  }
  // The type is predefined whichever value wins: 10 from staff and 15 automatic are recorded as
  // 15, predefined.
  return {automatic > predefined ? automatic : predefined, "predefined"};
}

// The reads run inside the change, on the context runEdit hands to it, and the write comes last. A
// failed read therefore returns its error before this change has written anything.
Result<OrderBill> Tabs::AddDiscountToBillItem(const Context& outer, const std::string& billUuid,
                                               const std::string& productItemUUID,
                                               const platform::ObjectId& discountId) {
  auto span = platform::tracing::StartSpan(outer, "DiscountToBillItem", kSpanType);
  EditRules rules;
  rules.discountCheck = DiscountCheck::AfterRead;
  auto change = [&](const Context& ctx, const OrderBill&) -> Result<OrderBill> {
    auto config = schema.GetDatabaseConfig(ctx);
    if (!config) return Fail(config.error());
    const std::string& database = config->CurrentlyUsedDatabase;
    auto predefined = catalogue.GetPredefinedDiscountById(ctx, database, discountId);
    if (!predefined) return Fail(predefined.error());
    auto line = openBills.GetItemOnBillByUuid(ctx, billUuid, productItemUUID);
    if (!line) return Fail(line.error());
    // The line has to be read first, since the automatic discount is looked up by the line's
    // product id.
    auto automatic = catalogue.GetDiscountForProductFromModificator(ctx, database, line->Product.Id);
    if (!automatic) return Fail(automatic.error());
    const auto chosen = chooseLineDiscount(predefined->Discount, *automatic, line->AdditionalProductOptions);
    // The true is the flag that DeleteDiscountBillItem passes as false to keep a discount on the
    // line and off its options.
    return openBills.AddDiscountToBillItem(ctx, billUuid, productItemUUID, chosen.Value, true, chosen.Type);
  };
  // The change borrows this call's arguments by reference, whereas the journal callback holds its
  // own copy of the line uuid and so does not depend on the caller's string.
  return runEdit(editSteps(), openBills, span.Ctx(), rules, billUuid, productItemUUID, change,
                 [this, productItemUUID](const Context& task, const platform::Time& at,
                                                   const OrderBill& before, const OrderBill& after) {
                   tabJournal.createJournalItemDiscountUpdated(task, after, at, productItemUUID, before, after);
                 });
}

Result<OrderBill> Tabs::AddDiscountToBill(const Context& outer, const std::string& billUuid,
                                           const platform::ObjectId& discountId) {
  auto span = platform::tracing::StartSpan(outer, "AddDiscountToBill", kSpanType);
  auto change = [&](const Context& ctx, const OrderBill& before) -> Result<OrderBill> {
    auto config = schema.GetDatabaseConfig(ctx);
    if (!config) return Fail(config.error());
    const std::string& database = config->CurrentlyUsedDatabase;
    auto predefined = catalogue.GetPredefinedDiscountById(ctx, database, discountId);
    if (!predefined) return Fail(predefined.error());
    // Only a buyer with a predefined discount sets a lower limit. A bill without a buyer, or whose
    // buyer has a zero discount id, takes whichever predefined discount is asked for.
    if (before.Buyer && !before.Buyer->PredefinedDiscountId.IsZero()) {
      auto buyers = catalogue.GetPredefinedDiscountById(ctx, database, before.Buyer->PredefinedDiscountId);
      // A buyer's discount the catalogue no longer has is passed over.
      if (!buyers && !buyers.error().Is(InternalErrors::ErrNotFound)) return Fail(buyers.error());
      // Equal is allowed: against a buyer's 15, a request of 10 is refused while 15 and 20 go
      // through.
      if (buyers && predefined->Discount < buyers->Discount) return Fail(ErrLowerThanBuyerDiscount);
    }
    return openBills.AddDiscountToBill(ctx, billUuid, predefined->Discount);
  };
  return runEdit(
      editSteps(), openBills, span.Ctx(), BillDiscountRules(), billUuid, "", change,
      [this](const Context& task, const platform::Time& at, const OrderBill& before, const OrderBill& after) {
        tabJournal.createJournalOrderDiscountUpdated(task, after, at, before, after);
      });
}

// Removal has two steps: the discount is deleted, then the product's automatic one, if it has one
// now, is written in its place. The journal compares the bill before both steps with the bill
// after them.
Result<OrderBill> Tabs::DeleteDiscountBillItem(const Context& outer, const std::string& billUUID,
                                                const std::string& productItemUUID) {
  auto span = platform::tracing::StartSpan(outer, "DeleteDiscountBillItem", kSpanType);
  EditRules rules;
  rules.discountCheck = DiscountCheck::BeforeRead;
  auto change = [&](const Context& ctx, const OrderBill&) -> Result<OrderBill> {
    // The delete must come before the automatic discount is written, or it would take that one
    // away again.
    auto after = openBills.DeleteDiscountBillItem(ctx, billUUID, productItemUUID);
    if (!after) return Fail(after.error());
    auto config = schema.GetDatabaseConfig(ctx);
    if (!config) return Fail(config.error());
    auto line = openBills.GetItemOnBillByUuid(ctx, billUUID, productItemUUID);
    if (!line) return Fail(line.error());
    auto automatic = catalogue.GetDiscountForProductFromModificator(ctx, config->CurrentlyUsedDatabase, line->Product.Id);
    if (!automatic) return Fail(automatic.error());
    // With zero, the bill as the delete left it is the result. Otherwise `after` becomes the
    // outcome of the second write, so its error is returned too and its bill shows the restored
    // discount.
    if (*automatic != 0) {
      // The product's own time-bound discount comes back; it stays on the line, not on its options.
      after = openBills.AddDiscountToBillItem(ctx, billUUID, productItemUUID, *automatic, false, "modificator");
    }
    return after;
  };
  return runEdit(editSteps(), openBills, span.Ctx(), rules, billUUID, productItemUUID, change,
                 [this, productItemUUID](const Context& task, const platform::Time& at,
                                                   const OrderBill& before, const OrderBill& after) {
                   tabJournal.createJournalItemDiscountUpdated(task, after, at, productItemUUID, before, after);
                 });
}

Result<OrderBill> Tabs::DeleteDiscountBill(const Context& outer, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "DeleteDiscountBill", kSpanType);
  // Nothing is put back here, unlike on a line, so the change is a single store call and needs no
  // catalogue read.
  return runEdit(
      editSteps(), openBills, span.Ctx(), BillDiscountRules(), billUuid, "",
      edits::storeChange([&](const Context& ctx) { return openBills.DeleteDiscountBill(ctx, billUuid); }),
      [this](const Context& task, const platform::Time& at, const OrderBill& before, const OrderBill& after) {
        tabJournal.createJournalOrderDiscountUpdated(task, after, at, before, after);
      });
}

}  // namespace Logic
