// Edits of one attribute of a line or of a bill's notes: options, course, name, notes, invoice note.
// Every member runs one sequence (runEdit); they differ in their checks, their store change, whether
// they price the bill and which journal event they write.
#include <utility>

#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/chosen_options.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/text.h"
#include "onpremise-api/Logic/tabs/bill_edit.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;

using edits::EditRules;
using edits::runEdit;
using edits::storeChange;

}  // namespace

// The option check and the store write both sit in `change`, so a failed look-up of the
// configuration or the line, or a refused option, returns before the store's update is called.
// `change` captures the arguments by reference and is therefore valid only while this call is
// running.
Result<OrderBill> Tabs::UpdateOrderOptionsOnItemBill(const Context& outer, const std::string& billUuid,
                                                          const std::string& itemUuid,
                                                          DataStructures::OptionsWithAdditionalOptions body) {
  auto span = platform::tracing::StartSpan(outer, "UpdateOrderOptionsOnItemBill", kSpanType);
  auto change = [&](const Context& ctx, const OrderBill&) -> Result<OrderBill> {
    auto config = schema.GetDatabaseConfig(ctx);
    if (!config) return Fail(config.error());
    // The request names the line but not its product, and the options are checked against the
    // product, so the stored line is read first to supply the product id.
    auto line = openBills.GetItemOnBillByUuid(ctx, billUuid, itemUuid);
    if (!line) return Fail(line.error());
    // Only the chosen options are reduced to distinct values; the additional options reach the
    // check and the store just as the request gave them.
    const auto options = removeDuplicateValues(body.OrderOptions.Options).first;
    auto selected = CheckSelectedOptions(ctx, config->CurrentlyUsedDatabase, options, line->Product.Id,
                                         body.AdditionalOrderOptions);
    if (!selected) return Fail(selected.error());
    // `selected`, the result of the check, is what gets stored, not the ids the request carried.
    return openBills.UpdateOrderOptionsOnItemBill(ctx, billUuid, itemUuid, *selected, body.AdditionalOrderOptions);
  };
  // The empty braces keep the default EditRules. The journal callback copies `itemUuid` and uses
  // the context it is handed, so it does not depend on this call's arguments or span; `after` is
  // passed twice, once as the bill the event belongs to and once as the new state to compare with
  // `before`.
  return runEdit(editSteps(), openBills, span.Ctx(), {}, billUuid, itemUuid, change,
                 [this, itemUuid](const Context& task, const platform::Time& at, const OrderBill& before,
                                            const OrderBill& after) {
                   tabJournal.createJournalItemOrderOptionUpdated(task, after, at, itemUuid, before, after);
                 });
}

Result<OrderBill> Tabs::UpdateCourseMenuOnItemBill(const Context& outer, const std::string& billUuid,
                                                        const std::string& itemUuid,
                                                        std::optional<DataStructures::CourseMenu> courseMenu) {
  auto span = platform::tracing::StartSpan(outer, "UpdateCourseMenuOnItemBill", kSpanType);
  EditRules rules;
  // No other edit in this file sets this flag, so a change to how runEdit treats it shows up here
  // and not in the neighbouring edits.
  rules.pushBeforeJournal = true;
  // storeChange wraps a store call that needs no look at the bill, so the callable takes just the
  // context. An unset `courseMenu` is passed on as it is; nothing here refuses it or replaces it.
  return runEdit(editSteps(), openBills, span.Ctx(), rules, billUuid, itemUuid, storeChange([&](const Context& ctx) {
                   return openBills.UpdateCourseMenuOnBillItem(ctx, billUuid, itemUuid, courseMenu);
                 }),
                 [this, itemUuid](const Context& task, const platform::Time& at, const OrderBill& before,
                                            const OrderBill& after) {
                   tabJournal.createJournalProductCourseUpdated(task, after, at, itemUuid, before, after);
                 });
}

Result<OrderBill> Tabs::UpdateProductNameOnBillItem(const Context& outer, const std::string& billUuid,
                                                         const std::string& itemUuid,
                                                         DataStructures::ProductName productName) {
  auto span = platform::tracing::StartSpan(outer, "UpdateProductNameOnBillItem", kSpanType);
  // The trimmed copy is both what is tested and what is stored: " Soup " is saved as "Soup", while
  // a name of nothing but spaces becomes empty and is refused before runEdit starts, so the bill
  // is not touched.
  const std::string name = trimSpace(productName.Name);
  if (name.empty()) return Fail(InternalErrors::ErrEmptyProductName);
  EditRules rules;
  // The general line check is switched off because `change` reads the line itself and applies its
  // own, narrower rule about renaming. Pricing is off as well, since a new name alters no amount.
  rules.lineCheck = false;
  rules.price = false;
  auto change = [&](const Context& ctx, const OrderBill&) -> Result<OrderBill> {
    auto line = openBills.GetItemOnBillByUuid(ctx, billUuid, itemUuid);
    if (!line) return Fail(line.error());
    // A line can be renamed only while it is not printed and its product options carry the policy
    // Allowed or Required. A line without product options is refused too, and testing for their
    // presence first is what keeps the policy from being read through an unset value.
    const bool allowed = !line->Printed && line->AdditionalProductOptions &&
                         (line->AdditionalProductOptions->NameChangePolicy == DataStructures::NameChangePolicy::Allowed ||
                          line->AdditionalProductOptions->NameChangePolicy == DataStructures::NameChangePolicy::Required);
    if (!allowed) return Fail(InternalErrors::ErrNameChangeNotAllowed);
    return openBills.UpdateProductNameOnBillItem(ctx, billUuid, itemUuid, name);
  };
  return runEdit(editSteps(), openBills, span.Ctx(), rules, billUuid, itemUuid, change,
                 [this, itemUuid](const Context& task, const platform::Time& at, const OrderBill& before,
                                            const OrderBill& after) {
                   tabJournal.createJournalItemNameUpdated(task, after, at, itemUuid, before, after);
                 });
}

Result<OrderBill> Tabs::AddNoteToBillItem(const Context& outer, const std::string& billUuid,
                                               const std::string& itemUuid, DataStructures::Note note) {
  auto span = platform::tracing::StartSpan(outer, "AddNoteToBillItem", kSpanType);
  EditRules rules;
  // A note has no effect on amounts, so pricing is skipped; the line and table checks keep their
  // defaults. The note text is handed to the store unchanged, an empty one included.
  rules.price = false;
  return runEdit(editSteps(), openBills, span.Ctx(), rules, billUuid, itemUuid, storeChange([&](const Context& ctx) {
                   return openBills.AddNoteToBillItem(ctx, billUuid, itemUuid, note.Note);
                 }),
                 [this, itemUuid](const Context& task, const platform::Time& at, const OrderBill& before,
                                            const OrderBill& after) {
                   tabJournal.createJournalItemNoteUpdated(task, after, at, itemUuid, before, after);
                 });
}

Result<OrderBill> Tabs::DeleteNoteBillItem(const Context& outer, const std::string& billUuid,
                                                const std::string& itemUuid) {
  auto span = platform::tracing::StartSpan(outer, "DeleteNoteBillItem", kSpanType);
  // Default rules apply here, so pricing is not switched off as it is in AddNoteToBillItem. The
  // empty last argument means that no journal callback is given: removing a line's note supplies
  // no event, while adding one does.
  return runEdit(editSteps(), openBills, span.Ctx(), {}, billUuid, itemUuid,
                 storeChange([&](const Context& ctx) { return openBills.DeleteNoteBillItem(ctx, billUuid, itemUuid); }), {});
}

Result<OrderBill> Tabs::AddNoteToBill(const Context& outer, const std::string& billUuid,
                                           DataStructures::BillNote note) {
  auto span = platform::tracing::StartSpan(outer, "AddNoteToBill", kSpanType);
  EditRules rules;
  // The note belongs to the bill and not to a line, which is why the line uuid below is empty and
  // the line check has to be off. The table check and pricing are switched off with it.
  rules.lineCheck = rules.tableCheck = rules.price = false;
  return runEdit(
      editSteps(), openBills, span.Ctx(), rules, billUuid, "",
      storeChange([&](const Context& ctx) { return openBills.AddNoteToBill(ctx, billUuid, note); }),
      [this, note](const Context& task, const platform::Time& at, const OrderBill& before, const OrderBill& after) {
        rec::OrderNoteUpdatedJournalEventPayload payload;
        // The old value starts as a blank note, so a bill that had none is journalled with an
        // empty title and description instead of an unset old value.
        payload.OldValue = rec::JournalBillNote{};
        if (before.BillNote)
          payload.OldValue = rec::JournalBillNote{before.BillNote->Title, before.BillNote->Description};
        // The new value comes from the request's note, copied into the callback, and not from
        // `after`. A change the store makes to the note would not show up in the event.
        payload.NewValue = rec::JournalBillNote{note.Title, note.Description};
        journal.createJournalEvent(task, after, at, rec::Journal::OrderNotesUpdated, std::move(payload));
      });
}

Result<OrderBill> Tabs::DeleteNoteFromBill(const Context& outer, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "DeleteNoteFromBill", kSpanType);
  EditRules rules;
  // There is no line to check, but pricing must stay on: the note is cleared only on the bill
  // returned from the change, and it is the later write of the priced bill that carries the
  // removal into the store. With `price` set to false the titled note would remain there.
  rules.lineCheck = false;
  // The change is written out instead of going through storeChange because the bill has to be
  // altered between the store call and its return to runEdit.
  return runEdit(editSteps(), openBills, span.Ctx(), rules, billUuid, "",
                 [&](const Context& ctx, const OrderBill&) -> Result<OrderBill> {
                   auto stored = openBills.DeleteNoteFromBill(ctx, billUuid);
                   if (!stored) return stored;
                   // The store's change keeps the titled note; the priced bill is written whole without it.
                   stored->BillNote.reset();
                   return stored;
                 },
                 {});
}

Result<OrderBill> Tabs::AddInvoiceNoteToBill(const Context& outer, const std::string& billUuid,
                                                  const std::string& invoiceNote) {
  auto span = platform::tracing::StartSpan(outer, "AddInvoiceNoteToBill", kSpanType);
  EditRules rules;
  // With the line check, the table check and pricing all off, the edit comes down to the store
  // call and its journal event. The line uuid passed below is empty for the same reason as in
  // AddNoteToBill.
  rules.lineCheck = rules.tableCheck = rules.price = false;
  return runEdit(editSteps(), openBills, span.Ctx(), rules, billUuid, "",
                 storeChange([&](const Context& ctx) { return openBills.AddInvoiceNoteToBill(ctx, billUuid, invoiceNote); }),
                 [this](const Context& task, const platform::Time& at, const OrderBill& before,
                                  const OrderBill& after) {
                   // Both values are read from the bills, before and after the change, so the
                   // event records the invoice note as the store returned it and not as the
                   // request sent it.
                   journal.createJournalEvent(task, after, at, rec::Journal::OrderInvoiceNotesUpdated,
                                      rec::JournalOrderInvoiceNotesUpdatedData{before.InvoiceNote, after.InvoiceNote});
                 });
}

Result<OrderBill> Tabs::AddOptionToBillItem(const Context& outer, const std::string& billUuid,
                                                 const std::string& itemUuid, DataStructures::Options options) {
  auto span = platform::tracing::StartSpan(outer, "AddOptionToBillItem", kSpanType);
  EditRules rules;
  // Replaces the error given when the table check refuses the edit, so callers of this method must
  // expect ErrCantEditTable there; the other edits in this file leave the default error in place.
  rules.tableRefusal = InternalErrors::ErrCantEditTable;
  auto change = [&](const Context& ctx, const OrderBill&) -> Result<OrderBill> {
    auto config = schema.GetDatabaseConfig(ctx);
    if (!config) return Fail(config.error());
    const std::string& database = config->CurrentlyUsedDatabase;
    auto selected = platform::List<DataStructures::ProductOrderOptionBill>::Empty();
    // Every option is looked up and priced before the store is called once with the whole list. A
    // failed look-up on the third option therefore leaves the first two unadded as well.
    // Duplicates are not merged here: the same id sent twice gives two entries.
    for (const auto& option : options.Options) {
      auto price = catalogue.GetPriceForProductFromPriceList(ctx, database, option.Id);
      if (!price) return Fail(price.error());
      auto product = catalogue.GetProductById(ctx, database, option.Id);
      if (!product) return Fail(product.error());
      auto discount = catalogue.GetDiscountForOrderOptionFromModificator(ctx, database, option.Id, option.GroupId);
      if (!discount) return Fail(discount.error());
      DataStructures::ProductOrderOptionBill priced;
      priced.ProductId = option.Id;
      priced.GroupId = option.GroupId;
      priced.Name = product->Name;
      priced.OriginalPrice = *price;
      priced.Discount = *discount;
      // The discount is counted in parts of 10000. With a price of 250 and a discount of 1000 the
      // result is (10000 - 1000) * 250 / 10000 = 225. A zero or negative discount leaves the price
      // as it is. Dividing last matters with whole-number amounts, since dividing first would drop
      // the fraction too early.
      priced.Price = *discount <= 0 ? *price : (10000 - *discount) * *price / 10000;
      priced.Quantity = option.Quantity;
      // The total builds on the discounted unit price, so the 225 from the example above with a
      // quantity of 3 gives 675, while OriginalPrice still holds 250.
      priced.TotalPrice = priced.Price * option.Quantity;
      priced.Timestamp = clock.now();
      selected.push_back(std::move(priced));
    }
    return openBills.AddOptionToBillItem(ctx, billUuid, itemUuid, selected);
  };
  return runEdit(editSteps(), openBills, span.Ctx(), rules, billUuid, itemUuid, change, {});
}

Result<OrderBill> Tabs::DeleteOptionBillItem(const Context& outer, const std::string& billUuid,
                                                  const std::string& itemUuid, const platform::ObjectId& optionId) {
  auto span = platform::tracing::StartSpan(outer, "DeleteOptionBillItem", kSpanType);
  // The option is picked by its id alone; no group id is passed, although AddOptionToBillItem
  // records one. Default rules apply, and without a journal callback no event is supplied.
  return runEdit(
      editSteps(), openBills, span.Ctx(), {}, billUuid, itemUuid,
      storeChange([&](const Context& ctx) { return openBills.DeleteOptionBillItem(ctx, billUuid, itemUuid, optionId); }), {});
}

}  // namespace Logic
