// Journal writers of open-bill edits: each builds its payload from the bill before and after the change
// and writes it through createJournalEvent on the bill as the change left it.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/tabs/tabs.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using platform::Context;

// The result points into `bill` and is valid only as long as that bill is neither changed nor
// destroyed. It is null when the bill has no such line, which callers read as added or removed by
// the edit.
const OrderProducts* lineOf(const OrderBill& bill, const std::string& lineUuid) {
  auto it = std::find_if(bill.Products.begin(), bill.Products.end(),
                         [&](const OrderProducts& line) { return line.ProductUUId == lineUuid; });
  return it == bill.Products.end() ? nullptr : &*it;
}

// Pairs the uuid of the line with the id and name of the product passed in. The writers below pass
// the catalogue's product, so a name changed on the line does not show up in this reference.
rec::JournalProductData catalogueReference(const std::string& lineUuid, const DataStructures::Product& product) {
  return {lineUuid, product.Id, product.Name};
}

// Accepts null so that a line missing from the earlier bill counts as one without options.
platform::List<rec::JournalOptionData> optionReferences(const OrderProducts* line) {
  platform::List<rec::JournalOptionData> references = platform::List<rec::JournalOptionData>::Empty();
  if (!line) return references;
  for (const auto& option : line->SelectedOptions) references.push_back(option.ToJournalOptionData());
  return references;
}

// No course gives nullopt, so a journal entry can show a course being set or taken off as well as
// one replaced by another.
std::optional<rec::JournalCourseMenuData> courseReference(const OrderProducts& line) {
  if (!line.CourseMenu) return std::nullopt;
  return rec::JournalCourseMenuData{line.CourseMenu->Id, line.CourseMenu->Name};
}

}  // namespace

// Shared first step of the name, note, course, quantity and discount writers. It copies the line
// from both bills and reads the catalogue's product, so the result stays usable without the bills.
// Callers must test Found before using the rest.
TabJournal::LineBeforeAfter TabJournal::getProductFromOldAndNewOrderBill(const Context& ctx,
                                                                         const std::string& lineUuid,
                                                                         const OrderBill& before,
                                                                         const OrderBill& after) {
  auto span = platform::tracing::StartSpan(ctx, "getProductFromOldAndNewOrderBill", kSpanType);
  LineBeforeAfter found;
  const OrderProducts* old = lineOf(before, lineUuid);
  // A line only in the new bill returns here with nothing filled in; one only in the old bill
  // returns below with Before filled. Both leave Found unset, so the writers skip lines that an
  // edit added or removed.
  if (!old) return found;
  found.Before = *old;
  const OrderProducts* changed = lineOf(after, lineUuid);
  if (!changed) return found;
  found.After = *changed;
  // Set before the catalogue is read: Found means that both bills hold the line, not that Product
  // was read. Without a database or after a failed read, Product keeps its initial value.
  found.Found = true;
  const auto trigger = journal.journalTrigger(span.Ctx());
  if (!trigger->database) return found;
  // Looked up by the product id of the line before the change, not after it.
  if (auto product = catalogue.GetProductById(span.Ctx(), *trigger->database, old->Product.Id)) {
    found.Product = std::move(*product);
  }
  return found;
}

void TabJournal::createJournalEventAddItem(const Context& ctx, const JournalBill& bill, const platform::Time& at,
                                           const DataStructures::Product& product, const std::string& lineUuid,
                                           std::int64_t) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalEventAddItem", kSpanType);
  journal.createJournalEvent(span.Ctx(), bill, at, rec::Journal::ProductAdded, catalogueReference(lineUuid, product));
}

// Does its own lookup instead of using getProductFromOldAndNewOrderBill, because a line that is
// new on the bill is journalled here too, with an empty list of old options. `known` lets a caller
// that already holds the product spare the catalogue read.
void TabJournal::createJournalItemOrderOptionUpdated(const Context& ctx, const JournalBill& bill,
                                                     const platform::Time& at, const std::string& lineUuid,
                                                     const OrderBill& before, const OrderBill& after,
                                                     const DataStructures::Product* known) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalItemOrderOptionUpdated", kSpanType);
  const OrderProducts* changed = lineOf(after, lineUuid);
  // A line gone from the new bill has no options left to report.
  if (!changed) return;
  const OrderProducts* old = lineOf(before, lineUuid);
  auto oldOptions = optionReferences(old);
  auto newOptions = optionReferences(changed);
  // The comparison is made only for a line that was there before; a new line is journalled even
  // when it has no options.
  if (old) {
    // The same option ids as often as before: a reorder or a price change is no change of options.
    auto ids = [](const platform::List<rec::JournalOptionData>& options) {
      std::vector<platform::ObjectId> out;
      for (const auto& o : options) out.push_back(o.OptionId);
      std::sort(out.begin(), out.end());
      return out;
    };
    // Sorting makes the order irrelevant while repeats still count: A, B against B, A is no
    // change, but A, A, B against A, B is one. A set would miss the second case.
    if (ids(oldOptions) == ids(newOptions)) return;
  }
  // Holds the product when it has to be read here. It lives at function level because the payload
  // below uses it after the block that fills it has ended.
  std::optional<DataStructures::Product> read;
  if (!known) {
    const auto trigger = journal.journalTrigger(span.Ctx());
    // Here a missing database or a failed product read ends the call without an event, so `read`
    // is filled whenever the code below falls back to it.
    if (!trigger->database) return;
    auto product = catalogue.GetProductById(span.Ctx(), *trigger->database, changed->Product.Id);
    if (!product) return;
    read = std::move(*product);
  }
  // `known` wins when given; otherwise `read` holds a value, as the returns above guarantee.
  journal.createJournalEvent(span.Ctx(), bill, at, rec::Journal::ProductOptionsUpdated,
                     rec::JournalProductOptionsUpdatedData{catalogueReference(lineUuid, known ? *known : *read),
                                                           std::move(oldOptions), std::move(newOptions)});
}

// The reference carries the catalogue's name, while the old and new names come from the product
// data stored on the line. A line renamed from Soup to Soup of the day shows both of those,
// whatever the catalogue calls it.
void TabJournal::createJournalItemNameUpdated(const Context& ctx, const JournalBill& bill,
                                              const platform::Time& at, const std::string& lineUuid,
                                              const OrderBill& before, const OrderBill& after) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalItemNameUpdated", kSpanType);
  auto line = getProductFromOldAndNewOrderBill(span.Ctx(), lineUuid, before, after);
  if (!line.Found) return;
  journal.createJournalEvent(span.Ctx(), bill, at, rec::Journal::ProductNameUpdated,
                     rec::JournalProductNameUpdatedData{catalogueReference(lineUuid, line.Product),
                                                        line.Before.Product.Name, line.After.Product.Name});
}

// Writes the event whenever both bills hold the line. It does not compare the notes, so deciding
// whether an edit is worth an event is up to the caller.
void TabJournal::createJournalItemNoteUpdated(const Context& ctx, const JournalBill& bill,
                                              const platform::Time& at, const std::string& lineUuid,
                                              const OrderBill& before, const OrderBill& after) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalItemNoteUpdated", kSpanType);
  auto line = getProductFromOldAndNewOrderBill(span.Ctx(), lineUuid, before, after);
  if (!line.Found) return;
  journal.createJournalEvent(span.Ctx(), bill, at, rec::Journal::ProductNotesUpdated,
                     rec::JournalProductNotesUpdatedData{catalogueReference(lineUuid, line.Product), line.Before.Notes,
                                                         line.After.Notes});
}

// Either course may be absent: moving a line from no course to one gives nullopt as the old value
// and the course's id and name as the new one.
void TabJournal::createJournalProductCourseUpdated(const Context& ctx, const JournalBill& bill,
                                                   const platform::Time& at, const std::string& lineUuid,
                                                   const OrderBill& before, const OrderBill& after) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalProductCourseUpdated", kSpanType);
  auto line = getProductFromOldAndNewOrderBill(span.Ctx(), lineUuid, before, after);
  if (!line.Found) return;
  journal.createJournalEvent(span.Ctx(), bill, at, rec::Journal::ProductCourseUpdated,
                     rec::JournalProductCourseUpdatedData{catalogueReference(lineUuid, line.Product),
                                                          courseReference(line.Before), courseReference(line.After)});
}

// Carries both absolute quantities, not the difference: going from 2 to 5 is written as 2 and 5. A
// line that left the bill gives no event here, since it is no longer found in `after`.
void TabJournal::createJournalItemQuantityUpdated(const Context& ctx, const JournalBill& bill,
                                                  const platform::Time& at, const std::string& lineUuid,
                                                  const OrderBill& before, const OrderBill& after) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalItemQuantityUpdated", kSpanType);
  auto line = getProductFromOldAndNewOrderBill(span.Ctx(), lineUuid, before, after);
  if (!line.Found) return;
  journal.createJournalEvent(span.Ctx(), bill, at, rec::Journal::ProductQuantityUpdated,
                     rec::JournalProductQuantityChangedData{catalogueReference(lineUuid, line.Product),
                                                            line.Before.Quantity, line.After.Quantity});
}

// Serves both putting a discount on a line and taking it off. The type goes along with each value
// because the same number can come from different sources: a predefined 10 replaced by the
// product's own 10 differs only in its type.
void TabJournal::createJournalItemDiscountUpdated(const Context& ctx, const JournalBill& bill,
                                                  const platform::Time& at, const std::string& lineUuid,
                                                  const OrderBill& before, const OrderBill& after) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalItemDiscountUpdated", kSpanType);
  auto line = getProductFromOldAndNewOrderBill(span.Ctx(), lineUuid, before, after);
  if (!line.Found) return;
  journal.createJournalEvent(span.Ctx(), bill, at, rec::Journal::ProductDiscountUpdated,
                     rec::JournalProductDiscountUpdatedData{catalogueReference(lineUuid, line.Product),
                                                            line.Before.Discount, line.Before.DiscountType,
                                                            line.After.Discount, line.After.DiscountType});
}

// Needs no line lookup and no catalogue read, so nothing here returns early. Setting and deleting
// a bill discount both end up here, and the two values alone tell them apart.
void TabJournal::createJournalOrderDiscountUpdated(const Context& ctx, const JournalBill& bill,
                                                   const platform::Time& at, const OrderBill& before,
                                                   const OrderBill& after) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalOrderDiscountUpdated", kSpanType);
  journal.createJournalEvent(span.Ctx(), bill, at, rec::Journal::OrderDiscountUpdated,
                     rec::JournalOrderDiscountUpdatedData{before.Discount, after.Discount});
}

// Takes a table id and a bill uuid instead of a bill, and so goes through storeJournalEvent
// directly, not through createJournalEvent.
void TabJournal::createJournalTableClosed(const Context& ctx, const platform::ObjectId& tableId,
                                          const std::string& billUuid, const platform::Time& at) {
  // A zero id means that there is no table to close, so neither a span nor an event is made.
  if (tableId.IsZero()) return;
  auto span = platform::tracing::StartSpan(ctx, "createJournalTableClosed", kSpanType);
  journal.storeJournalEvent(span.Ctx(), at, rec::Journal::TableClosed, rec::JournalEmptyData{}, tableId, billUuid);
}

// The event has an empty payload: a reprint changes nothing on the bill, so there is no before and
// after to compare.
void TabJournal::createJournalOrderReprinted(const Context& ctx, const JournalBill& bill,
                                             const platform::Time& at) {
  auto span = platform::tracing::StartSpan(ctx, "createJournalOrderReprinted", kSpanType);
  journal.createJournalEvent(span.Ctx(), bill, at, rec::Journal::OrderReprinted, rec::JournalEmptyData{});
}

}  // namespace Logic
