// The one sequence every edit of an open bill runs: the permission checks in their order, the bill read,
// the edit's own preparation and store change, pricing, then the push and the journal task (neither
// awaited). The edits differ only in what their EditRules declare and in their change and writer.
//
// Each fact is read once for the whole sequence: the bill (read first, so the line check judges it and
// the change gets it), the catalogue set's name and the acting employee (each at its first use, shared
// by the checks and the change).
//
// The whole sequence is one write of the store (OneWrite::inOneWrite): its reads and writes share one
// transaction and one durable commit, the bill is decoded once, and the push and journal task start once
// the write is on disk. An edit that fails leaves the store as it was.
//
// Used inside the tabs folder only; the caller holds whatever lock its route holds.
//
// Thread safety: runEdit keeps no state; it may run on any number of threads at once.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/employees.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/Logic/core/bill_pricing.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/one_write.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace DB {
class OpenBills;
}

namespace Logic::edits {

// The pieces of the core the sequence calls.
struct Steps {
  Permissions& permissions;
  BillPricing& billPricing;
  Journal& journal;
  TabPushes& tabPushes;
  OneWrite& oneWrite;
  CatalogueSet& catalogueSet;
  Staff& staff;
};

// The catalogue set's name and the acting employee of one run of the sequence, each read at its first
// use and then kept (a failure too: it is answered again, not read again).
class Reads {
 public:
  Reads(const Steps& steps, const platform::Context& ctx) : steps(steps), ctx(ctx) {}
  const platform::Result<std::string>& database();
  const platform::Result<DataStructures::Employee>& employee();
  // What of these was read and found, for the journal task (Journal::startJournalWriter); valid while this
  // object lives.
  JournalKnown journalKnown() const;

 private:
  const Steps& steps;
  const platform::Context& ctx;
  std::optional<platform::Result<std::string>> set;
  std::optional<platform::Result<DataStructures::Employee>> acting;
};

// Where the discount permission is judged: not at all, before the bill is read, or after the read and
// before the table check.
enum class DiscountCheck { None, BeforeRead, AfterRead };

struct EditRules {
  // canEditPrintedItems on the bill and line, before anything is read.
  bool lineCheck = true;
  DiscountCheck discountCheck = DiscountCheck::None;
  // canEdit on the bill's table, refused with tableRefusal.
  bool tableCheck = true;
  platform::Error tableRefusal = InternalErrors::ErrNoPermissionEditTable;
  // A bill from an external source is left alone: nothing is checked after the read, nothing changed,
  // pushed or journalled, and the answer is an empty bill (no uuid).
  bool leaveExternal = false;
  // Prices the changed bill (and stores the priced bill) before it is pushed and answered.
  bool price = true;
  // The push is started before the journal task (their relative order shows in the push stream tests).
  bool pushBeforeJournal = false;
};

// The edit's preparation and store change, given the bill as read before it; answers the changed bill.
using Change = std::function<platform::Result<DataStructures::OrderBill>(const platform::Context&,
                                                                         const DataStructures::OrderBill& before)>;
// The edit's journal writer, run in a task with the bill before and the answered bill; empty for edits
// that journal nothing (or that start their own event inside their change).
using Writer = std::function<void(const platform::Context&, const platform::Time&, const DataStructures::OrderBill&,
                                  const DataStructures::OrderBill&)>;

platform::Result<DataStructures::OrderBill> runEdit(const Steps& steps, DB::OpenBills& openBills, const platform::Context& ctx,
                                                    const EditRules& rules, const std::string& billUuid,
                                                    const std::string& itemUuid, const Change& change, Writer writer);
// The same with a change that also reads what the sequence read (the catalogue set's name).
using ChangeWithReads = std::function<platform::Result<DataStructures::OrderBill>(
    const platform::Context&, const DataStructures::OrderBill& before, Reads& reads)>;
platform::Result<DataStructures::OrderBill> runEdit(const Steps& steps, DB::OpenBills& openBills,
                                                    const platform::Context& ctx, const EditRules& rules,
                                                    const std::string& billUuid, const std::string& itemUuid,
                                                    const ChangeWithReads& change, Writer writer);

// A change that is only the store's call: the store's answer is the changed bill.
template <class Store>
Change storeChange(Store store) {
  return [store = std::move(store)](const platform::Context& ctx, const DataStructures::OrderBill&) {
    return store(ctx);
  };
}

}  // namespace Logic::edits
