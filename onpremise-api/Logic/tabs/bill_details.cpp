// The bill details printouts: an open bill's history and its ingredient totals on the register's printer.
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataConversion/PrinterService/bill_details.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using platform::Context;
using platform::Fail;
using platform::Result;

// Whole pieces of a quantity in hundredths, never fewer than one: half a portion still uses a portion.
std::int64_t wholePieces(std::int64_t hundredths) { return std::max<std::int64_t>(1, hundredths / 100); }

// A figure too large for 64 bits stays at the largest one instead of wrapping into a negative total.
std::int64_t timesSaturated(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  // The builtin returns true when the result does not fit in 64 bits, so the product is used only
  // when it is exact.
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::int64_t>::max();
  return product;
}
// The same limit for sums, so a total that has reached the maximum stays there as more is added.
std::int64_t plusSaturated(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::numeric_limits<std::int64_t>::max();
  return sum;
}

// The sum for one ingredient over the whole bill. Its texts come from the first entry met.
struct RunningTotal {
  std::string Name;
  std::string CategoryName;
  std::int64_t TotalQty = 0;
  std::string PackagingUnit;
};

// Adds one product's ingredients to the shared totals, each multiplied by the number of pieces. An
// ingredient used by several products ends up in one total because the key is its id.
void addIngredients(std::map<std::string, RunningTotal>& totals, const DataStructures::Product& product,
                    std::int64_t multiplier) {
  for (const auto& entry : product.Ingredients) {
    // Entries without an id have no key; they would all fall together under one total.
    if (entry.Ingredient.Id.IsZero()) continue;
    auto [total, created] = totals.try_emplace(entry.Ingredient.Id.Hex());
    if (created) {
      total->second.Name = entry.Ingredient.Name;
      total->second.CategoryName = entry.Ingredient.CategoryName;
      total->second.PackagingUnit = entry.Ingredient.PackagingUnit;
    }
    const std::int64_t amount = timesSaturated(multiplier, entry.Quantity);
    // For a multiplier of 2 and an entry of 30 the total grows by 60. Amounts of zero or less are
    // not added, though the ingredient is already in the map and is still listed.
    if (amount > 0) total->second.TotalQty = plusSaturated(total->second.TotalQty, amount);
  }
}

}  // namespace

// Works in three steps: collect the distinct product ids, read the products in parallel, then add
// up the ingredients in a single thread. The totals therefore need no lock.
platform::List<DataStructures::BillDetailsIngredient> Tabs::aggregateOrderIngredients(
    const Context& ctx, const std::string& database, const DataStructures::OrderBill& bill) {
  std::vector<platform::ObjectId> ids;
  {
    std::set<platform::ObjectId> seen;
    const auto collect = [&](const platform::ObjectId& id) {
      // Each id is kept once, so a product on three lines is read from the catalogue a single
      // time.
      if (seen.insert(id).second) ids.push_back(id);
    };
    for (const auto& line : bill.Products) {
      collect(line.Product.Id);
      for (const auto& option : line.SelectedOptions) collect(option.ProductId);
    }
  }

  // Each reading task fills only its own slot, and all are joined before the slots are read.
  std::vector<std::optional<DataStructures::Product>> read(ids.size());
  {
    // A jthread joins when it is destroyed, so the end of this block waits for all reads. The
    // slots must not be read before that.
    std::vector<std::jthread> tasks;
    tasks.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // The index is captured by value because the loop changes it while the thread runs; what is
      // captured by reference outlives this block.
      auto task = [&, i] {
        try {
          auto product = catalogue.GetProductById(ctx, database, ids[i]);
          if (product) read[i] = std::move(*product);
        } catch (...) {
          // A product that cannot be read adds nothing; a fault in one read must not end the process.
        }
      };
      try {
        // The thread gets a copy of the task, so the original can still be called below if no
        // thread could be started.
        tasks.emplace_back(task);
      } catch (const std::system_error&) {
        task();  // no thread to spare: read it here
      }
    }
  }
  // Holds pointers into the slots, so that vector must not be resized or changed while the map is
  // in use.
  std::map<platform::ObjectId, const DataStructures::Product*> products;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (read[i]) products.emplace(ids[i], &*read[i]);
  }

  std::map<std::string, RunningTotal> totals;
  for (const auto& line : bill.Products) {
    auto product = products.find(line.Product.Id);
    // A line whose product could not be read is skipped together with its options, and the rest of
    // the bill is still counted.
    if (product == products.end()) continue;
    // A line quantity of 250 counts as 2 pieces and one of 50 as 1.
    const std::int64_t lineMultiplier = wholePieces(line.Quantity);
    addIngredients(totals, *product->second, lineMultiplier);
    for (const auto& option : line.SelectedOptions) {
      auto optionProduct = products.find(option.ProductId);
      if (optionProduct == products.end() || optionProduct->second->Ingredients.empty()) continue;
      // Options are counted per piece of the line: a line of 300 with an option of 200 gives 3 * 2
      // = 6, so an ingredient entry of 10 adds 60.
      addIngredients(totals, *optionProduct->second, timesSaturated(lineMultiplier, wholePieces(option.Quantity)));
    }
  }

  auto result = platform::List<DataStructures::BillDetailsIngredient>::Empty();
  // The map is ordered by the hex id, so the ingredients come out in the same order on each
  // printout of the same bill.
  for (auto& [id, total] : totals) {
    result.push_back({std::move(total.Name), std::move(total.CategoryName), total.TotalQty,
                      std::move(total.PackagingUnit)});
  }
  return result;
}

// Gathers what the printout shows and encodes it. A failed read stops it, except for the table and
// single products, whose data is then left out.
Result<Tabs::BillDetailsPrintData> Tabs::prepareBillDetailsPrintData(const Context& ctx,
                                                                                 const std::string& billUuid) {
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  // The user who asks for the printout is its author, who may differ from the one who opened the
  // table.
  const platform::ObjectId userId = usercontext::GetUserId(ctx);

  auto bill = openBills.GetBillById(ctx, billUuid);
  if (!bill) return Fail(bill.error());
  auto deleted = GetDeletedProductsByBillUuid(ctx, billUuid);
  if (!deleted) return Fail(deleted.error());
  auto author = configuration.GetEmployeeById(ctx, database, userId);
  if (!author) return Fail(author.error());
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());
  auto employees = configuration.GetEmployees(ctx, database);
  if (!employees) return Fail(employees.error());

  std::map<std::string, std::string> employeeNames;
  for (const auto& employee : *employees) employeeNames.emplace(employee.Id.Hex(), employee.Name);

  // The table only adds to the header: a table that is gone must not stop the printout.
  std::string tableName;
  std::int64_t tableOpenedAt = 0;
  std::string createdByEmployeeName;
  // A zero table id means the bill is not on a table, so the lookup is skipped and the table
  // fields stay empty.
  if (!bill->TableId.IsZero()) {
    if (auto table = openBills.GetOpenTableById(ctx, bill->TableId)) {
      tableName = table->TableName;
      tableOpenedAt = table->Timestamp.Unix();
      // An opener who is not among the employees leaves the name empty and does not fail the
      // printout.
      if (auto opener = employeeNames.find(table->UserId.Hex()); opener != employeeNames.end()) {
        createdByEmployeeName = opener->second;
      }
    }
  }

  const auto ingredients = aggregateOrderIngredients(ctx, database, *bill);
  const auto details =
      PrinterService::ConvertBillDetails(*bill, *deleted, cashRegister->BusinessUnit.Name, tableName, tableOpenedAt,
                                         createdByEmployeeName, author->Name, employeeNames, ingredients);
  auto payload = PrinterService_gRPC::Encode(details);
  if (!payload) {
    // An encoding failure is reported here as well as returned to the caller.
    CustomSentry::CaptureError(ctx, payload.error());
    return Fail(payload.error());
  }
  return BillDetailsPrintData{std::move(*payload), cashRegister->PrinterId, bill->TableId};
}

// Shared by both printouts. The action is a view that the journal task keeps, so it must refer to
// text that outlives this call, such as a constant.
Result<void> Tabs::printBillDetailsAs(const Context& outer, const std::string& billUuid,
                                            std::string_view operation, std::int64_t reportType,
                                            std::string_view action) {
  auto span = platform::tracing::StartSpan(outer, operation, kSpanType);
  const Context& ctx = span.Ctx();
  auto data = prepareBillDetailsPrintData(ctx, billUuid);
  // Leaving here means no event is queued: details that could not be built are not journaled as
  // printed.
  if (!data) return Fail(data.error());
  // The event records that the details were asked for and built, so it is queued before printing and
  // written whatever the printer answers.
  journal.startJournalWriter(ctx, [this, bill = JournalBill(billUuid, data->TableId), action](
                                      const Context& task, const platform::Time& at) {
    journal.createJournalEvent(task, bill, at, action, rec::JournalEmptyData{});
  });
  return printer.Print(ctx, data->DataToSend, reportType, usercontext::GetLocaleCode(ctx), data->PrinterId);
}

Result<void> Tabs::PrintBillDetails(const Context& ctx, const std::string& billUuid) {
  // Both printouts send the same data; the report type and the journal action are what sets them
  // apart.
  return printBillDetailsAs(ctx, billUuid, "PrintBillDetails", DataStructures::BillDetailsPrintout,
                            rec::Journal::OrderDetailsPrinted);
}

Result<void> Tabs::PrintBillDetailsHeaderAndIngredients(const Context& ctx, const std::string& billUuid) {
  return printBillDetailsAs(ctx, billUuid, "PrintBillDetailsHeaderAndIngredients",
                            DataStructures::BillDetailsIngredientsPrintout,
                            rec::Journal::OrderDetailsIngredientsPrinted);
}

}  // namespace Logic
