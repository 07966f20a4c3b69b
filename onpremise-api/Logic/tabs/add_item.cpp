// Adding products to open bills: an equal unprinted line takes the item, else a new line is added; and
// the merge of equal lines for tickets and splits.
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "libs/platform/ids/uuid.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/chosen_options.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/one_write.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/core/text.h"
#include "onpremise-api/Logic/tabs/bill_edit.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/BillLogic/bill_logic.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::OrderProducts;
using platform::Context;
using platform::Fail;
using platform::Result;

// The bill priced by the price rule inside the store write that takes the item: the line and the prices it
// changes land in one durable commit, never the one without the other.
const DB::BillFinish priced = [](DataStructures::OrderBill& bill) { bill = BillLogic::CalculateBillPrice(std::move(bill)); };

// Quantities count hundredths of a piece, so 100 is one piece and 250 is two and a half.
constexpr std::int64_t kOnePiece = 100;

// What both branches need before they look at the bill's lines.
struct LineSetup {
  // Taken from the catalogue, with the custom name already in place of its own when the request
  // gave one.
  DataStructures::Product Product;
  bool MayJoin = true;       // false: the product's category always gets a new line
  std::int64_t Quantity = 0;  // to add, hundredths
};

// Takes the product by value, renames it if asked, and settles whether it may join a line and how
// much to add. A configuration that can't be read fails the whole add, because the join rule would
// be unknown.
Result<LineSetup> setUpLine(DB::Configuration& configuration, const Context& ctx, const std::string& database,
                            DataStructures::Product product, const std::string& customName,
                            bool requiredQuantityInput, std::int64_t quantity) {
  LineSetup setup;
  setup.Product = std::move(product);
  if (!customName.empty()) setup.Product.Name = customName;
  auto config = configuration.GetCashRegisterConfig(ctx, database);
  if (!config) return Fail(config.error());
  // The configuration lists categories as hex text, so the id is turned into the same form before
  // the search.
  const std::string category = setup.Product.ProductCategory.Id.Hex();
  const auto& notJoined = config->ProductCategoriesToNotJoin;
  setup.MayJoin = std::find(notJoined.begin(), notJoined.end(), category) == notJoined.end();
  // The request's quantity counts only for products that ask for one. With quantity 300 and the
  // flag off, 100 is added; with the flag on, 300.
  setup.Quantity = requiredQuantityInput ? quantity : kOnePiece;
  return setup;
}

// The discount is in hundredths of a percent, so 10000 is the whole price. A price of 1250 with
// discount 1000 gives 9000 * 1250 / 10000 = 1125. Multiplying first keeps the precision, and the
// division drops the fraction: 999 with discount 1500 gives 849. A zero or negative discount
// leaves the price as it is.
std::int64_t discounted(std::int64_t price, std::int64_t discount) {
  return discount > 0 ? (10000 - discount) * price / 10000 : price;
}

// A new line of the product with the fields both kinds of line share.
Result<OrderProducts> newLine(const Context& ctx, const DataStructures::Product& product, std::int64_t price,
                              std::int64_t modificator, std::int64_t quantity, const platform::Time& now,
                              const platform::Time& later) {
  // The uuid comes first, since it is the one step here that can fail; after it the line is only
  // filled in.
  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());
  OrderProducts line;
  line.Product.Id = product.Id;
  line.Product.Name = product.Name;
  line.Product.VATGroup.Id = product.VATGroup.Id;
  line.Product.VATGroup.Name = product.VATGroup.Name;
  line.Product.VATGroup.Percentage = product.VATGroup.Percentage;
  line.Product.ProductCategory = product.ProductCategory;
  line.Product.AdditionalOptions = product.AdditionalOptions;
  line.Product.PrinterIds = product.PrinterIds;
  line.Product.ExternalId = product.ExternalId;
  line.Product.InvoiceName = product.InvoiceName;
  line.ProductUUId = std::move(*uuid);
  line.Quantity = quantity;
  // The undiscounted price is kept beside the discounted one, because the search for equal lines
  // compares the original price and the discount separately.
  line.OriginalPrice = price;
  line.Discount = modificator;
  line.Price = discounted(price, modificator);
  // Starts from the discounted price alone. The callers add option and packaging amounts on top,
  // so this must be set before they run.
  line.TotalPrice = line.Price;
  line.SelectedOptions = platform::List<DataStructures::ProductOrderOptionBill>::Empty();
  line.AdditionalOrderOptions = platform::List<DataStructures::AdditionalOrderOption>::Empty();
  line.Timestamp = now;
  line.LastEditTimestamp = later;
  // A new line is the only member of its own list; JoinSameOrderBillProducts appends the uuids of
  // the lines it folds in. It reads line.ProductUUId because the local uuid has been moved from by
  // now.
  line.JoinedProductsUuid = platform::List<std::string>{line.ProductUUId};
  line.CourseMenu = product.CourseMenu;
  line.AddedByEmployee = usercontext::GetUserId(ctx);
  line.AdditionalProductOptions = product.AdditionalProductOptions;
  line.ExternalId = product.ExternalId;
  return line;
}

// Attaches the packaging the product asks for, when the configuration has it enabled.
Result<void> attachPackaging(DB::Payments& paymentRecords, const Context& ctx, const std::string& database, OrderProducts& line) {
  // A missing configuration means there is no packaging to attach, which is not a failure. Other
  // read errors stop the add before anything is stored.
  auto config = paymentRecords.GetReturnablePackagingConfiguration(ctx, database);
  if (!config) {
    if (config.error().Is(InternalErrors::ErrNotFound)) return {};
    return Fail(config.error());
  }
  // Both sides have to agree: the product must ask for packaging and the configuration must have
  // it enabled. Otherwise the line stays as it was.
  if (!line.AdditionalProductOptions || !line.AdditionalProductOptions->ReturnablePackagingEnabled ||
      !config->ReturnablePackagingEnabled) {
    return {};
  }
  for (const auto& type : config->ReturnablePackagings) {
    // The first type with the product's packaging id is used. If none has it, the loop runs out
    // and the line goes on without packaging.
    if (type.Id != line.AdditionalProductOptions->ReturnablePackagingId) continue;
    auto uuid = platform::NewUUID();
    if (!uuid) return Fail(uuid.error());
    DataStructures::ReturnablePackagingItem item;
    item.UUId = std::move(*uuid);
    item.ReturnablePackagingId = type.Id;
    item.ReturnablePackagingName = type.ReturnablePackagingName;
    item.Quantity = line.Quantity;
    item.PricePerUnit = type.Price;
    // The line quantity is in hundredths, hence the division: 250 pieces-in-hundredths at 20 each
    // give 250 * 20 / 100 = 50. This is why line.Quantity has to be set before the packaging is
    // attached.
    item.TotalPrice = line.Quantity * type.Price / 100;
    line.TotalPrice += item.TotalPrice;
    line.ReturnablePackaging = std::move(item);
    return {};
  }
  return {};
}

// Whether the candidate line carries the request's options: the same (option, group) keys with the same
// first quantities, and the same additional option names in the same order.
bool sameOptions(const OrderProducts& candidate, const std::map<std::string, std::int64_t>& wanted,
                 const platform::List<DataStructures::AdditionalOrderOption>& additional) {
  // The held options are reduced to the request's form and passed through the same
  // removeDuplicateValues, so repeated options are folded alike on both sides before they are
  // compared.
  platform::List<DataStructures::Option> held;
  for (const auto& option : candidate.SelectedOptions) held.push_back({option.ProductId, option.GroupId, option.Quantity});
  const auto heldQuantities = removeDuplicateValues(held).second;
  // With equal sizes, finding every wanted key below also proves that the candidate holds no extra
  // one.
  if (heldQuantities.size() != wanted.size()) return false;
  for (const auto& [key, quantity] : wanted) {
    auto it = heldQuantities.find(key);
    if (it == heldQuantities.end() || it->second != quantity) return false;
  }
  if (candidate.AdditionalOrderOptions.size() != additional.size()) return false;
  // Names are compared position by position, so the same two names in swapped order count as
  // different and the item gets another line.
  for (std::size_t i = 0; i < additional.size(); ++i) {
    if (candidate.AdditionalOrderOptions[i].Name != additional[i].Name) return false;
  }
  return true;
}

// Two lines without a course match, and a line with a course never matches one without. Only when
// both have one do the ids decide.
bool sameCourse(const OrderProducts& a, const OrderProducts& b) {
  if (!a.CourseMenu || !b.CourseMenu) return !a.CourseMenu && !b.CourseMenu;
  return a.CourseMenu->Id == b.CourseMenu->Id;
}

// Decides whether a line can be folded into one already in the joined list. Quantity, uuids and
// timestamps are left out on purpose, since those are what the merge adds up or keeps from the
// first line; a difference in any compared field keeps the lines apart.
bool equalForJoin(const OrderProducts& x, const OrderProducts& r) {
  if (x.Product.Id != r.Product.Id || x.Product.Name != r.Product.Name || x.Notes != r.Notes ||
      x.Discount != r.Discount || x.DiscountCanBeTransferred != r.DiscountCanBeTransferred ||
      x.OriginalPrice != r.OriginalPrice || !sameCourse(x, r) || !x.IsCustomDataEqual(r) ||
      x.SelectedOptions.size() != r.SelectedOptions.size() ||
      x.AdditionalOrderOptions.size() != r.AdditionalOrderOptions.size()) {
    return false;
  }
  // Options are looked up wherever they stand in the other line, so picking the same options in
  // another order does not prevent a merge.
  for (const auto& o : x.SelectedOptions) {
    const bool held = std::any_of(r.SelectedOptions.begin(), r.SelectedOptions.end(), [&](const auto& p) {
      return p.ProductId == o.ProductId && p.Quantity == o.Quantity && p.OriginalPrice == o.OriginalPrice &&
             p.Discount == o.Discount && p.IgnoreOnReceipt == o.IgnoreOnReceipt;
    });
    if (!held) return false;
  }
  // The same search for the additional options, which here are matched by quantity and group as
  // well as by name.
  for (const auto& o : x.AdditionalOrderOptions) {
    const bool held = std::any_of(r.AdditionalOrderOptions.begin(), r.AdditionalOrderOptions.end(), [&](const auto& p) {
      return p.Name == o.Name && p.Quantity == o.Quantity && p.GroupId == o.GroupId;
    });
    if (!held) return false;
  }
  return true;
}

}  // namespace

// What AddItemToBill's change took: the catalogue set it read, the catalogue product (its id and name, for
// the journal) and the line that took the item.
struct Tabs::TakenItem {
  // Must be set before addItem runs, which reads the database name from here.
  std::string database;
  DataStructures::Product product;
  // The uuid of the raised line or of the new one; it stays empty until addItem has succeeded.
  std::string line;
};

// Runs the add as one edit through runEdit. The change fills the shared TakenItem by way of
// addItem, and both the answer and the journal callback read it afterwards, so the two name the
// same line.
Result<AddedItem> Tabs::AddItemToBill(const Context& outer, const std::string& billUuid,
                                      const platform::ObjectId& itemId,
                                      DataStructures::OptionsWithAdditionalOptions body) {
  auto span = platform::tracing::StartSpan(outer, "AddItemToBill", kSpanType);
  edits::EditRules rules;
  rules.leaveExternal = true;
  rules.price = false;  // the store's change prices the bill inside its own write
  rules.pushBeforeJournal = true;
  // What the change took, for the answer and the journal task; a change the store runs again starts afresh.
  auto taken = std::make_shared<TakenItem>();
  // This lambda captures the request by reference and may run more than once, so nothing in it may
  // move out of body. Resetting the shared record first keeps a repeated run from mixing with the
  // one before.
  auto change = [&](const Context& ctx, const DataStructures::OrderBill&,
                    edits::Reads& reads) -> Result<DataStructures::OrderBill> {
    *taken = TakenItem{};
    const auto& database = reads.database();
    if (!database) return Fail(database.error());
    taken->database = *database;
    auto added = addItem(ctx, billUuid, itemId, body, *taken);
    if (!added) return Fail(added.error());
    // Only the bill goes back to runEdit; the line uuid has already been put in the shared record
    // by addItem.
    return std::move(added->Bill);
  };
  // The same test as in addItem, repeated here because the journal callback needs the answer after
  // the change is over.
  const bool withOptions = !body.OrderOptions.Options.empty() || !body.AdditionalOrderOptions.empty();
  // The journal callback holds the shared pointer and its own copies of the flag and the quantity,
  // so it needs nothing from this stack frame apart from what it is passed. Capturing body by
  // reference instead would tie it to the life of this call.
  auto bill = edits::runEdit(editSteps(), openBills, span.Ctx(), rules, billUuid, "", edits::ChangeWithReads(change),
                             [this, taken, withOptions, quantity = body.Quantity](
                                 const Context& task, const platform::Time& at, const DataStructures::OrderBill& before,
                                 const DataStructures::OrderBill& after) {
                               tabJournal.createJournalEventAddItem(task, after, at, taken->product, taken->line,
                                                                    quantity);
                               // An item with options leaves a second event after the first,
                               // comparing the bill before and after on the line that took it.
                               if (withOptions) {
                                 tabJournal.createJournalItemOrderOptionUpdated(task, after, at, taken->line, before,
                                                                                after, &taken->product);
                               }
                             });
  if (!bill) return Fail(bill.error());
  if (bill->UUId.empty()) return AddedItem{};  // a bill from an external source, left alone
  // The line uuid is copied, not moved, because the journal callback shares the same record and
  // may still read it.
  return AddedItem{taken->line, std::move(*bill)};
}

// Reads the product once, fixes the price and discount, then looks for lines already on the bill
// that could take the item. The search differs by branch: without options the store answers with
// at most one line, with options it gives candidates that are still to be compared.
Result<AddedItem> Tabs::addItem(const Context& ctx, const std::string& billUuid, const platform::ObjectId& itemId,
                                const DataStructures::OptionsWithAdditionalOptions& body, TakenItem& taken) {
  // A reference into the caller's record, so that record must not be reset while this runs.
  const std::string& database = taken.database;
  // Trimming makes a custom name of nothing but spaces count as empty, and the product then keeps
  // its catalogue name.
  const std::string customName = trimSpace(body.CustomName);
  // The product, its price and its discount, read once for the search of an equal line and the new line.
  auto forLine = catalogue.GetProductForLine(ctx, database, itemId, !body.NoPredefinedPrice);
  if (!forLine) return Fail(forLine.error());
  // Copied out before the product is moved into one of the branches below. The journal gets this
  // name even when the line carries a custom one.
  const std::string catalogueName = forLine->Product.Name;
  taken.product.Id = forLine->Product.Id;
  taken.product.Name = catalogueName;
  // An open price comes from the request and takes no catalogue discount. A request price of 500
  // therefore gives a line with original price 500 and discount 0, while a catalogue price of 1000
  // with discount 1000 ends at 900.
  const std::int64_t price = body.NoPredefinedPrice ? body.Price : forLine->Price;
  const std::int64_t modificator = body.NoPredefinedPrice ? 0 : forLine->Discount;

  // Either kind of option is enough for the second branch, which can compare options; the first
  // one never looks at them.
  const bool withOptions = !body.OrderOptions.Options.empty() || !body.AdditionalOrderOptions.empty();
  Result<AddedItem> added;
  if (!withOptions) {
    auto equal = openBills.CheckItemsOnBillByIdAndPrice(ctx, billUuid, itemId, price, modificator, catalogueName);
    if (!equal) return Fail(equal.error());
    // A forecourt sale is one pump transaction and keeps a line of its own.
    const bool found = equal->has_value() && !body.IsFuelLine();
    // When nothing was found an empty line is passed as a placeholder; ItemHasNoOptions reads that
    // argument only when found is true.
    added = ItemHasNoOptions(ctx, database, billUuid, found, price, found ? **equal : OrderProducts{}, modificator,
                             body.RequiredQuantityInput, body.Quantity, body.CustomData, customName,
                             std::move(forLine->Product));
  } else {
    // The store narrows the lines by product, price, discount and name. The options are left to
    // sameOptions, so more than one candidate can come back.
    auto candidates =
        openBills.CheckItemsOnBillByIdPriceAndOptions(ctx, billUuid, itemId, price, modificator, catalogueName);
    if (!candidates) return Fail(candidates.error());
    added = ItemHasOptions(ctx, database, billUuid, !candidates->empty(), price, *candidates, body, modificator,
                           body.RequiredQuantityInput, body.Quantity, customName, itemId,
                           std::move(forLine->Product));
  }
  // Recorded only on success, so a failed add leaves no line for the journal to point at.
  if (added) taken.line = added->ItemUuid;
  return added;
}

Result<AddedItem> Tabs::ItemHasNoOptions(const Context& outer, const std::string& database,
                                               const std::string& billUuid, bool found, std::int64_t price,
                                               const OrderProducts& equal, std::int64_t modificator,
                                               bool requiredQuantityInput, std::int64_t quantity,
                                               const DataStructures::FreeJSONObject& customData,
                                               const std::string& customName, DataStructures::Product product) {
  auto span = platform::tracing::StartSpan(outer, "ItemHasNoOptions", kSpanType);
  const Context ctx = span.Ctx();
  auto setup = setUpLine(configuration, ctx, database, std::move(product), customName, requiredQuantityInput, quantity);
  if (!setup) return Fail(setup.error());
  AddedItem added;
  // An equal line is not enough: a product whose category is set not to join still gets a line of
  // its own.
  if (found && setup->MayJoin) {
    // The store is given the new total, not the difference: a line at 200 that takes one more
    // piece is set to 300. The line keeps its uuid, which is also the answer.
    auto raised = openBills.UpdateQtyOnBillItem(ctx, billUuid, equal.ProductUUId, equal.Quantity + setup->Quantity, priced);
    if (!raised) return Fail(raised.error());
    added = {equal.ProductUUId, std::move(*raised)};
  } else {
    auto appended = AddNewItemToBillWithoutOptions(ctx, database, billUuid, price, modificator, setup->Product,
                                                   setup->Quantity, customData);
    if (!appended) return appended;
    added = std::move(*appended);
  }
  return added;
}

Result<AddedItem> Tabs::ItemHasOptions(const Context& outer, const std::string& database,
                                             const std::string& billUuid, bool found, std::int64_t price,
                                             const platform::List<OrderProducts>& candidates,
                                             const DataStructures::OptionsWithAdditionalOptions& body,
                                             std::int64_t modificator, bool requiredQuantityInput,
                                             std::int64_t quantity, const std::string& customName,
                                             const platform::ObjectId& productId, DataStructures::Product product) {
  auto span = platform::tracing::StartSpan(outer, "ItemHasOptions", kSpanType);
  const Context ctx = span.Ctx();
  // One pass gives both forms needed here: the list without duplicates for a new line, and the
  // quantities by key for comparing with the candidates.
  const auto [options, wanted] = removeDuplicateValues(body.OrderOptions.Options);
  auto setup = setUpLine(configuration, ctx, database, std::move(product), customName, requiredQuantityInput, quantity);
  if (!setup) return Fail(setup.error());

  std::optional<AddedItem> added;
  if (found && setup->MayJoin) {
    // The first candidate with the same options takes the whole quantity and the loop stops, so a
    // single add never raises two lines.
    for (const auto& candidate : candidates) {
      if (!sameOptions(candidate, wanted, body.AdditionalOrderOptions)) continue;
      auto raised =
          openBills.UpdateQtyOnBillItem(ctx, billUuid, candidate.ProductUUId, candidate.Quantity + setup->Quantity, priced);
      if (!raised) return Fail(raised.error());
      added = AddedItem{candidate.ProductUUId, std::move(*raised)};
      break;
    }
  }
  // Reached in three cases: no candidates, a category that does not join, or candidates whose
  // options all differ. Each of them ends in a new line.
  if (!added) {
    auto appended = AddNewItemToBillWithOptions(ctx, database, billUuid, price, modificator, setup->Product, options,
                                                productId, body.AdditionalOrderOptions, setup->Quantity);
    if (!appended) return appended;
    added = std::move(*appended);
  }
  return std::move(*added);
}

Result<AddedItem> Tabs::AddNewItemToBillWithoutOptions(const Context& outer, const std::string& database,
                                                             const std::string& billUuid, std::int64_t price,
                                                             std::int64_t modificator,
                                                             const DataStructures::Product& product,
                                                             std::int64_t quantity,
                                                             const DataStructures::FreeJSONObject& customData) {
  auto span = platform::tracing::StartSpan(outer, "AddNewItemToBillWithoutOptions", kSpanType);
  const Context ctx = span.Ctx();
  // A product with required options can't be added without choosing them. The refusal comes before
  // the line is built, so the bill stays untouched, and the text tells the user that required data
  // is not filled in.
  if (product.AdditionalOptions.contains("required")) {
    return Fail(platform::Error::New("Obvezni podatki niso izpolnjeni!"));
  }
  // The clock is read twice: this reading becomes Timestamp, the one in the call below
  // LastEditTimestamp.
  const platform::Time stamp = clock.now();
  auto line = newLine(ctx, product, price, modificator, quantity, stamp, clock.now());
  if (!line) return Fail(line.error());
  line->CustomData = customData;
  // Comes after newLine has set the quantity and before the store write, so the packaging is saved
  // together with its line.
  if (auto attached = attachPackaging(paymentRecords, ctx, database, *line); !attached) return Fail(attached.error());
  auto stored = openBills.AddItemToBill(ctx, billUuid, *line, priced);
  if (!stored) return Fail(stored.error());
  return AddedItem{line->ProductUUId, std::move(*stored)};
}

Result<AddedItem> Tabs::AddNewItemToBillWithOptions(
    const Context& outer, const std::string& database, const std::string& billUuid, std::int64_t price,
    std::int64_t modificator, const DataStructures::Product& product, const platform::List<DataStructures::Option>& options,
    const platform::ObjectId& productId, const platform::List<DataStructures::AdditionalOrderOption>& additional,
    std::int64_t quantity) {
  auto span = platform::tracing::StartSpan(outer, "AddNewItemToBillWithOptions", kSpanType);
  const Context ctx = span.Ctx();
  // Turns the requested options into the form kept on the line. It runs before the line is built,
  // so a refused choice stores nothing.
  auto selected = CheckSelectedOptions(ctx, database, options, productId, additional);
  if (!selected) return Fail(selected.error());
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());
  const platform::Time stamp = clock.now();
  auto line = newLine(ctx, product, price, modificator, quantity, stamp, clock.now());
  if (!line) return Fail(line.error());
  line->BillCreatedBy = cashRegister->Id;
  line->SelectedOptions = std::move(*selected);
  line->SelectedOptions.MarkFilled();
  line->AdditionalOrderOptions = additional;
  // Options marked to be ignored on the receipt stay on the line but add nothing to its total.
  // With a price of 900, an option of 100 and an ignored one of 50, the total is 1000.
  for (const auto& option : line->SelectedOptions) {
    if (!option.IgnoreOnReceipt) line->TotalPrice += option.TotalPrice;
  }
  // Packaging is added on top of the option amounts, still ahead of the write that stores the
  // line.
  if (auto attached = attachPackaging(paymentRecords, ctx, database, *line); !attached) return Fail(attached.error());
  auto stored = openBills.AddItemToBill(ctx, billUuid, *line, priced);
  if (!stored) return Fail(stored.error());
  return AddedItem{line->ProductUUId, std::move(*stored)};
}

// Folds equal lines together in the order they first appear. The list is taken by value, so its
// lines can be moved without touching the caller's copy.
Result<platform::List<OrderProducts>> Tabs::JoinSameOrderBillProducts(const Context& outer,
                                                                            platform::List<OrderProducts> lines) {
  auto span = platform::tracing::StartSpan(outer, "JoinSameOrderBillProducts", kSpanType);
  // Held to the end of the merge, so the permission state read below is read under the lock.
  status.LockTimeLimitedPermissionMutex();
  // Releases the mutex however the function is left, including by an exception; it has to stand
  // right after the lock is taken.
  struct Unlock {
    MutexLock::SharedStatus& lock;
    ~Unlock() { lock.UnlockTimeLimitedPermissionMutex(); }
  } unlock{status};
  // While some employee's right to edit ordered lines runs out in time, each line keeps its own time.
  const bool keepApart = catalogueRefresh.TimeLimitedPermissionEnabled();

  platform::List<OrderProducts> joined = platform::List<OrderProducts>::Empty();
  for (auto& line : lines) {
    // The end iterator means no match, so with keepApart set each line is appended as it came.
    // Otherwise the search covers only lines already joined.
    auto into = keepApart ? joined.end()
                          : std::find_if(joined.begin(), joined.end(),
                                         [&](const OrderProducts& r) { return equalForJoin(line, r); });
    if (into == joined.end()) {
      joined.push_back(std::move(line));
      continue;
    }
    // Lines A 100, B 100 and A 200 become A 300 and B 100, with the uuids of both A lines on the
    // first. Keeping the whole list lets a joined line be traced back to those it was made of.
    for (const auto& uuid : line.JoinedProductsUuid) into->JoinedProductsUuid.push_back(uuid);
    // The first line keeps its own uuid, Timestamp and prices; just the quantity, the uuid list
    // and the last edit time change.
    into->Quantity += line.Quantity;
    into->LastEditTimestamp = clock.now();
  }
  return joined;
}

}  // namespace Logic
