// The floor: open tables with the colours of the employees serving them, a table's bills, the colouring
// rule, the tables an employee must close before ending work; and the opening and closing of an
// open-table record that the moves and splits share with the removal of bills.
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::Employee;
using DataStructures::OpenTable;
using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;

// Colour look-ups are short store reads: a few threads overlap them without a thread per table.
constexpr std::size_t kColourThreads = 8;

bool seesAllTables(const Employee& employee) {
  return DataStructures::HoldsPermission(employee.EmployeePermissionGroup, DataStructures::PermissionEditAllTables);
}

// A table opened by another employee; one opened by nobody belongs to everyone.
bool othersTable(const OpenTable& table, const Employee& acting) {
  return !table.UserId.IsZero() && table.UserId != acting.Id;
}

// What an employee who may not see another's table sees of its bill.
void hideMoney(OrderBill& bill) {
  // Alters the copy being returned, not the stored bill. Amounts, lines, buyer and discount go,
  // while fields such as the uuid, the table and the note remain. Since the result looks like an
  // empty bill, code that decides whether a bill is empty must read the store and not an answer
  // treated this way.
  bill.TotalPrice = 0;
  bill.Products = platform::List<DataStructures::OrderProducts>::Empty();
  bill.Buyer.reset();
  bill.Discount = 0;
}

// Runs `work` for every index in [0, count) on at most kColourThreads threads (the caller's among them),
// all on one context derived from `ctx` that is cancelled at the first failure; that failure is returned.
Result<void> forEachConcurrently(const Context& ctx, std::size_t count,
                                 const std::function<Result<void>(std::size_t, const Context&)>& work) {
  auto [shared, cancel] = ctx.WithCancel();
  // Each thread takes its next index from this shared counter, so no index is worked on twice and
  // a slow one does not hold up the rest.
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> finished{0};
  std::mutex mu;
  std::optional<platform::Error> first;
  auto run = [&] {
    // The context is checked before each new index. Work already under way is not stopped from
    // here; it has to notice the cancellation through the context it was given.
    for (std::size_t i = next++; i < count && !shared.Done(); i = next++) {
      auto done = work(i, shared);
      if (done) {
        // Counts successes only. The comparison at the end uses this to tell a complete run from
        // one in which the threads stopped early without recording an error.
        ++finished;
        continue;
      }
      std::lock_guard lock(mu);
      // Keeps the first failure and drops later ones, which may be mere consequences of the
      // cancellation that follows.
      if (!first) first = done.error();
      cancel();
      return;
    }
  };
  std::vector<std::thread> helpers;
  // Counting starts at 1 because the calling thread does a share too: 3 indexes start 2 helpers,
  // 100 start 7, and 0 or 1 start none.
  for (std::size_t t = 1; t < std::min(count, kColourThreads); ++t) {
    try {
      // Each helper gets a copy of the closure, but the closure holds references, so all of them
      // share the same counters, mutex and error. Those locals must outlive the threads, which the
      // joins below make certain.
      helpers.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // fewer threads only make it slower
    }
  }
  run();
  // After the joins no other thread can touch `first`, which is why it is read below without the
  // mutex.
  for (auto& helper : helpers) helper.join();
  if (first) return Fail(*first);
  // The caller's context ended before every index was done.
  if (finished.load() < count) return Fail(ctx.Err());
  return {};
}

}  // namespace

Result<platform::List<std::string>> Tabs::getTableColorsByTableId(const Context& ctx,
                                                                        const platform::List<Employee>& employees,
                                                                        const OpenTable& table) {
  auto span = platform::tracing::StartSpan(ctx, "getTableColorsByTableId", kSpanType);
  auto bills = openBills.GetBillsForTableById(span.Ctx(), table.TableId);
  if (!bills) return Fail(bills.error());
  // A set, so several bills opened by one employee count once. Bills by A, A and B leave {A, B},
  // and each match erases its id while the employees are walked through.
  std::set<ObjectId> creators;
  for (const auto& bill : *bills) creators.insert(bill.BillCreatedByEmployee);
  auto colors = platform::List<std::string>::Empty();
  for (const auto& employee : employees) {
    // Each employee once, however many bills they opened; employees no longer stored add nothing.
    if (creators.erase(employee.Id) > 0) colors.push_back(employee.Color);
  }
  // Sorting makes the answer independent of the order in which employees are stored. Equal colours
  // are not merged: two employees with the same colour yield it twice.
  std::sort(colors.begin(), colors.end());
  return colors;
}

Result<platform::List<OpenTable>> Tabs::GetOpenTables(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "GetOpenTables", kSpanType);
  const Context ctx = span.Ctx();
  auto tables = openBills.GetOpenTables(ctx);
  if (!tables) return Fail(tables.error());
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;
  auto acting = configuration.GetEmployeeById(ctx, database, usercontext::GetUserId(ctx));
  if (!acting) return Fail(acting.error());
  auto employees = configuration.GetEmployees(ctx, database);
  if (!employees) return Fail(employees.error());

  // Each task writes the colours of its own table only, and the employee list is shared for
  // reading. One failed look-up fails the whole answer, so a list with some colours missing is not
  // returned.
  auto coloured = forEachConcurrently(ctx, tables->size(), [&](std::size_t i, const Context& task) -> Result<void> {
    auto colors = getTableColorsByTableId(task, *employees, (*tables)[i]);
    if (!colors) return Fail(colors.error());
    (*tables)[i].Colors = std::move(*colors);
    return {};
  });
  if (!coloured) return Fail(coloured.error());

  // Other employees' tables stay in the list with their names and colours; only the total is set
  // to zero. A table without an opener keeps its total for everyone.
  if (!seesAllTables(*acting)) {
    for (auto& table : *tables) {
      if (othersTable(table, *acting)) table.TotalPrice = 0;
    }
  }
  tables->MarkFilled();
  return tables;
}

Result<Tabs::OpenTableWithBills> Tabs::GetOpenTableById(const Context& outer, const ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(outer, "GetOpenTableById", kSpanType);
  const Context ctx = span.Ctx();
  OpenTableWithBills answer;
  // The nil id stands for bills without a table. No record is looked up for it, so `answer.Table`
  // stays unset, and that steers the early return further down.
  if (!tableId.IsZero()) {
    auto table = openBills.GetOpenTableById(ctx, tableId);
    if (!table) return Fail(table.error());
    answer.Table = std::move(*table);
  }
  auto bills = openBills.GetBillsForTableById(ctx, tableId);
  if (!bills) return Fail(bills.error());
  answer.Bills = std::move(*bills);
  answer.Bills.MarkFilled();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  auto acting = configuration.GetEmployeeById(ctx, config->CurrentlyUsedDatabase, usercontext::GetUserId(ctx));
  if (!acting) return Fail(acting.error());
  // Bills without a table have no opener to compare with, so they are returned in full, with
  // neither colours nor hiding. The acting employee must still be found before this point is
  // reached.
  if (!answer.Table) return answer;

  auto employees = configuration.GetEmployees(ctx, config->CurrentlyUsedDatabase);
  if (!employees) return Fail(employees.error());
  auto colors = getTableColorsByTableId(ctx, *employees, *answer.Table);
  if (!colors) return Fail(colors.error());
  answer.Table->Colors = std::move(*colors);
  // The table's total and its bills are hidden together; zeroing just one of them would still
  // reveal the amount through the other.
  if (!seesAllTables(*acting) && othersTable(*answer.Table, *acting)) {
    answer.Table->TotalPrice = 0;
    for (auto& bill : answer.Bills) hideMoney(bill);
  }
  return answer;
}

Result<platform::List<DataStructures::OrderBillWithPaymentStatus>> Tabs::GetBillsForOpenTable(
    const Context& outer, const ObjectId& tableId) {
  auto span = platform::tracing::StartSpan(outer, "GetBillsForOpenTable", kSpanType);
  const Context ctx = span.Ctx();
  auto answer = platform::List<DataStructures::OrderBillWithPaymentStatus>::Empty();
  auto table = openBills.GetOpenTableById(ctx, tableId);
  if (!table) {
    // Not found has two outcomes: a real table that is not open gives an empty list, while the nil
    // id goes on to get a record created. Any other store error is passed to the caller.
    if (!table.error().Is(InternalErrors::ErrNotFound)) return Fail(table.error());
    if (!tableId.IsZero()) return answer;
    // The bills without a table are always gathered under a record of the nil id.
    OpenTable withoutTable;
    // Just the time is set. The record keeps the default table and user ids, and with a nil user
    // the table counts as nobody's, so the hiding at the end does not apply to it.
    withoutTable.Timestamp = clock.now();
    if (auto created = openBills.CreateTable(ctx, withoutTable); !created) return Fail(created.error());
    table = std::move(withoutTable);
  }
  auto bills = openBills.GetBillsForTableById(ctx, tableId);
  if (!bills) return Fail(bills.error());
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  for (auto& bill : *bills) {
    // An error reading payments does not fail the answer; the bill is then reported as not partly
    // paid. The look-up has to come before the bill is moved into the answer, because it needs the
    // bill's uuid.
    auto payments = paymentRecords.GetProcessPaymentsFrontend(ctx, config->CurrentlyUsedDatabase, bill.UUId);
    const bool partiallyPayed = payments && !payments->empty();
    answer.push_back({std::move(bill), partiallyPayed});
  }
  auto acting = configuration.GetEmployeeById(ctx, config->CurrentlyUsedDatabase, usercontext::GetUserId(ctx));
  if (!acting) return Fail(acting.error());
  // Hiding comes last and works on the bills inside the answer. The partly paid flag sits beside
  // the bill and remains visible.
  if (!seesAllTables(*acting) && othersTable(*table, *acting)) {
    for (auto& bill : answer) hideMoney(bill.OrderBill);
  }
  return answer;
}

Result<DataStructures::TableColorConfig> Tabs::GetTableColorConfiguration(const Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetTableColorConfiguration",
                     [this](const Context& ctx, const std::string& database) -> Result<DataStructures::TableColorConfig> {
                       auto config = configuration.GetTableColorConfiguration(ctx, database);
                       // Only a missing configuration is replaced by the "no_color" default. Other
                       // errors go back to the caller, so a failed read is not mistaken for a
                       // register without colours.
                       if (config || !config.error().Is(InternalErrors::ErrNotFound)) return config;
                       DataStructures::TableColorConfig none;
                       none.ColorType = "no_color";
                       return none;
                     });
}

Result<bool> Tabs::isEmployeeResponsibleForOpenTable(const Context& ctx, const OpenTable& table,
                                                          const ObjectId& employeeId) {
  auto span = platform::tracing::StartSpan(ctx, "isEmployeeResponsibleForOpenTable", kSpanType);
  // The opener is responsible without any look at the bills, which saves a store read. Anyone else
  // is responsible as soon as a single bill on the table was created by them.
  if (table.UserId == employeeId) return true;
  auto bills = openBills.GetBillsForTableById(span.Ctx(), table.TableId);
  if (!bills) return Fail(bills.error());
  return std::any_of(bills->begin(), bills->end(),
                     [&](const OrderBill& bill) { return bill.BillCreatedByEmployee == employeeId; });
}

Result<platform::List<OpenTable>> Tabs::GetOpenTablesRequiringClosure(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "GetOpenTablesRequiringClosure", kSpanType);
  const Context ctx = span.Ctx();
  auto required = platform::List<OpenTable>::Empty();
  auto cashRegister = registerSettings.GetCashRegister(ctx);
  if (!cashRegister) return Fail(cashRegister.error());
  const auto& settings = cashRegister->BusinessUnit.EmployeeWorkTimeConfig;
  // An absent work-time configuration counts the same as a switched-off rule: the list comes back
  // empty, before tables or premises are read.
  if (!settings || !settings->RequireTableClosureBeforeEndWork) return required;

  // The nil id is exempt from the start, so the group of bills without a table never keeps an
  // employee from ending work. The configured exceptions are added to it.
  std::set<ObjectId> exempt{ObjectId()};
  exempt.insert(settings->TableClosureExceptionIds.begin(), settings->TableClosureExceptionIds.end());
  auto tables = openBills.GetOpenTables(ctx);
  if (!tables) return Fail(tables.error());
  auto premises = GetWorkPremises(ctx);
  if (!premises) return Fail(premises.error());
  // Collects the table ids of all rooms in this register's premises; an open table outside this
  // set is skipped below.
  std::set<ObjectId> known;
  for (const auto& room : *premises) {
    for (const auto& table : room.Tables) known.insert(table.Id);
  }

  const ObjectId acting = usercontext::GetUserId(ctx);
  for (auto& table : *tables) {
    // Tables of other registers' premises are theirs to close.
    if (exempt.contains(table.TableId) || !known.contains(table.TableId)) continue;
    // Asked after the cheap set look-ups, since it may read the table's bills. An error ends the
    // whole request, so an incomplete list is not taken for the full set of tables to close.
    auto responsible = isEmployeeResponsibleForOpenTable(ctx, table, acting);
    if (!responsible) return Fail(responsible.error());
    if (*responsible) required.push_back(std::move(table));
  }
  // Orders by room name and then by table name. Tables equal in both keep the order in which the
  // store gave them.
  std::stable_sort(required.begin(), required.end(), [](const OpenTable& a, const OpenTable& b) {
    return std::tie(a.RoomName, a.TableName) < std::tie(b.RoomName, b.TableName);
  });
  return required;
}

// The answer has three forms: an empty optional when the table was already open, the new record
// when it was opened now, or an error. Nothing is pushed here, so the caller has to send the
// "updateTable" push for a returned record.
Result<std::optional<OpenTable>> Tabs::openTableForBills(const Context& ctx, const ObjectId& tableId,
                                                               const ObjectId& userId) {
  auto open = openBills.IsTableOpen(ctx, tableId);
  // Success alone means the table is open; the value inside is not looked at. A closed table is
  // reported as ErrNotFound, and any other error must not lead to a second record being created.
  if (open) return std::optional<OpenTable>();
  if (!open.error().Is(InternalErrors::ErrNotFound)) return Fail(open.error());
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  auto rooms = configuration.GetTableData(ctx, config->CurrentlyUsedDatabase, tableId);
  if (!rooms) {
    // Translated so that callers can tell an unknown table from other things that were not found.
    // An empty list of rooms or tables is treated the same way below, which also guards the calls
    // to front().
    if (rooms.error().Is(InternalErrors::ErrNotFound)) return Fail(InternalErrors::ErrTableNotFound);
    return Fail(rooms.error());
  }
  if (rooms->empty() || rooms->front().Tables.empty()) return Fail(InternalErrors::ErrTableNotFound);
  const auto& room = rooms->front();
  const auto& table = room.Tables.front();
  OpenTable record;
  record.TableId = tableId;
  record.RoomId = room.Id;
  record.RoomName = room.Name;
  record.TableName = table.Name;
  record.Timestamp = clock.now();
  // Whoever triggers the opening becomes the table's owner: the hiding of amounts and the duty to
  // close the table before ending work both compare against this id.
  record.UserId = userId;
  record.Hidden = table.Hidden;
  if (auto created = openBills.CreateTable(ctx, record); !created) return Fail(created.error());
  return std::optional<OpenTable>(std::move(record));
}

// Does not check that the table is empty; the caller has to make sure of that, as
// UpdateTableIdOnBillByUuid does by reading the remaining bills first. The push and the journal
// event follow only once the record has been deleted. `billUuid` names the bill linked to the
// closing and is used for the event alone.
Result<void> Tabs::closeTable(const Context& ctx, const ObjectId& tableId, const std::string& billUuid) {
  if (auto closed = openBills.DeleteTable(ctx, tableId); !closed) return Fail(closed.error());
  tabPushes.startTabPush(TableIdText{tableId.Hex()}, "deleteTable");
  journal.startJournalWriter(ctx, [this, tableId, billUuid](const Context& task, const platform::Time& at) {
    tabJournal.createJournalTableClosed(task, tableId, billUuid, at);
  });
  return {};
}

platform::Result<platform::List<DataStructures::Room>> Tabs::GetWorkPremises(const platform::Context& ctx) {
  // inCatalogue supplies the database name, and the lambda's own `ctx` hides the outer one, so the
  // read runs on the context that inCatalogue hands over.
  return catalogueSet.inCatalogue(ctx, "GetWorkPremises", [&](const platform::Context& ctx, const std::string& database) {
    return configuration.GetWorkPremises(ctx, database);
  });
}

}  // namespace Logic
