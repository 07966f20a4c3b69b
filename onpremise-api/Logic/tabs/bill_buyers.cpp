// Buyers on bills: putting a buyer on an open bill and taking it off, and refreshing the open bills after
// a buyer record changed.
#include <chrono>
#include <span>
#include <utility>

#include "libs/CommonLib/CommonFunctions/common_functions.h"
#include "libs/platform/context/background.h"
#include "libs/platform/ids/uuid.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/tabs/bill_edit.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::BuyerOnBill;
using DataStructures::IssuedBill;
using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;
using edits::EditRules;
using edits::runEdit;

// The notice reaches the hub within this, or is given up.
constexpr auto kNoticeDeadline = std::chrono::seconds(30);

}  // namespace

// Builds the copy of a buyer that is kept on the bill. The discount is stored as a figure next to
// its id, so the copy does not follow later changes until it is built again.
Result<BuyerOnBill> Tabs::buyerOnBill(DB::Configuration& configuration, DB::Catalogue& catalogue, const Context& ctx,
                                      const std::string& database,
                                            const platform::ObjectId& buyerId) {
  auto buyer = configuration.GetBuyerById(ctx, buyerId);
  if (!buyer) return Fail(buyer.error());
  std::int64_t discount = 0;
  auto predefined = catalogue.GetPredefinedDiscountById(ctx, database, buyer->PredefinedDiscountId);
  // A predefined discount that is not found counts as 0. Other errors stop the edit, since a
  // failed read would otherwise quietly take the buyer's discount away.
  if (predefined) {
    discount = predefined->Discount;
  } else if (!predefined.error().Is(InternalErrors::ErrNotFound)) {
    return Fail(predefined.error());
  }
  BuyerOnBill onBill;
  onBill.Id = buyerId;
  // The texts can be moved because the buyer record is local and is not used as a whole again.
  onBill.Name = std::move(buyer->Name);
  onBill.Address = std::move(buyer->Address);
  onBill.Country = std::move(buyer->Country);
  onBill.TaxNumber = std::move(buyer->TaxNumber);
  onBill.PredefinedDiscount = discount;
  onBill.PredefinedDiscountId = buyer->PredefinedDiscountId;
  onBill.AdditionalInfo = std::move(buyer->AdditionalInfo);
  onBill.Type = buyer->Type;
  return onBill;
}


Result<OrderBill> Tabs::AddBuyerToBill(const Context& outer, const std::string& billUuid,
                                        const platform::ObjectId& buyerId, bool skipEditCheck) {
  auto span = platform::tracing::StartSpan(outer, "AddBuyerToBill", kSpanType);
  EditRules rules;
  rules.lineCheck = false;
  // UpdateBuyerOnOpenBills passes true here, so that a refresh is not held back by the table check
  // that applies to a user's own edit.
  rules.tableCheck = !skipEditCheck;
  rules.tableRefusal = InternalErrors::ErrCantEditTable;
  auto change = [&](const Context& ctx, const OrderBill&) -> Result<OrderBill> {
    auto config = schema.GetDatabaseConfig(ctx);
    if (!config) return Fail(config.error());
    // The buyer is read inside the change and not taken from the caller, so the bill gets the
    // record as it stands when the edit runs.
    auto buyer = buyerOnBill(configuration, catalogue, ctx, config->CurrentlyUsedDatabase, buyerId);
    if (!buyer) return Fail(buyer.error());
    return openBills.AddBuyerToBill(ctx, billUuid, *buyer);
  };
  // The event takes the buyer from both bills, so replacing one buyer with another records the old
  // and the new.
  return runEdit(editSteps(), openBills, span.Ctx(), rules, billUuid, "", change,
                 [this](const Context& task, const platform::Time& at, const OrderBill& before,
                                  const OrderBill& after) {
                   tabJournal.createJournalOrderBuyerUpdated(task, after, at,
                                                  CommonLib::DataStructures::Journal::OrderBuyerUpdated, before.Buyer,
                                                  after.Buyer);
                 });
}

Result<OrderBill> Tabs::DeleteBuyerFromBill(const Context& outer, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "DeleteBuyerFromBill", kSpanType);
  EditRules rules;
  rules.lineCheck = false;
  auto change = [&](const Context& ctx, const OrderBill& before) -> Result<OrderBill> {
    // A bill without a buyer is refused before the store is called, so no write and no deletion
    // event can follow from it.
    if (!before.Buyer) return Fail(InternalErrors::ErrBuyerMissing);
    return openBills.DeleteBuyerFromBill(ctx, billUuid);
  };
  return runEdit(
      editSteps(), openBills, span.Ctx(), rules, billUuid, "", change,
      [this](const Context& task, const platform::Time& at, const OrderBill& before, const OrderBill& after) {
        // The buyer is taken from the bill before the edit, as that is where the removed one can
        // still be found.
        tabJournal.createJournalOrderBuyerDeleted(task, after, at, before.Buyer);
      });
}

// Puts the buyer on each open bill that already has it, by way of AddBuyerToBill. Only the id of
// the passed record is used; the data is read again for every bill.
Result<void> Tabs::UpdateBuyerOnOpenBills(const Context& outer, const DataStructures::Buyer& buyer) {
  auto span = platform::tracing::StartSpan(outer, "UpdateBuyerOnOpenBills", kSpanType);
  const Context& ctx = span.Ctx();
  auto bills = openBills.GetAllOpenBills(ctx);
  if (!bills) return Fail(bills.error());
  // One bill that can't be refreshed must not keep the others on the old data; the first failure is
  // the one worth answering.
  Result<void> first;
  for (const auto& bill : *bills) {
    // Bills without a buyer or with another one are passed over, so the refresh never gives a bill
    // a buyer it did not have.
    if (!bill.Buyer || bill.Buyer->Id != buyer.Id) continue;
    auto refreshed = AddBuyerToBill(ctx, bill.UUId, buyer.Id, true);
    // The result is true until a failure is stored in it, so later failures do not replace the
    // first.
    if (!refreshed && first) first = Fail(refreshed.error());
  }
  // Refused (reported): the front ends see the buyer at their next reload; a notice promises nothing more.
  (void)platform::RunInBackground(ctx, "refreshAll notice", kNoticeDeadline, [&link = frontEndNotices](const Context&) {
    link.NotifyFrontEnds("refreshAll", "");
  });
  // By now the notice has been requested even if some bills failed, because the others may have
  // changed.
  return first;
}

}  // namespace Logic
