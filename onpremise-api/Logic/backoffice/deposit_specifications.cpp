// The daily cash-up (DepositSpecification) of an employee: its settings, expected amounts, saves with
// their version history, and the exchange with the cloud.
#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/deposit_specifications.h"
#include "onpremise-api/DB/report_scans.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/deposits_packaging.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::DepositSpecification;
using DataStructures::DepositSpecificationConfig;
using DataStructures::DepositSpecificationFinalAmount;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;
using FinalAmounts = platform::List<DepositSpecificationFinalAmount>;

constexpr std::string_view kUpdateDepositSpecification = "update_deposit_specification";

// The closed status matters twice in a save: on the stored cash-up it can block editing, on the
// incoming one it raises FinalizationIndex.
bool isClosed(const DepositSpecification& deposit) {
  return deposit.Status == DataStructures::DepositSpecificationStatusClosed;
}

// The takings per payment type of the bills folded in. A name a bill carries wins over the catalogue's:
// the newest bill's (by Timestamp) among those that name the type, the first in walk order among bills of
// one instant, the first payment within a bill.
struct takingsByType {
  // All three maps are keyed by payment type. Names and NamedAt gain their entries together, while
  // Sums also holds types that no bill has named.
  std::map<ObjectId, std::int64_t> Sums;
  std::map<ObjectId, std::string> Names;
  std::map<ObjectId, platform::Time> NamedAt;

  void Add(const DataStructures::IssuedBill& bill) {
    for (const auto& payment : bill.PaymentTypes) {
      // Added before the name is looked at, so payments without a name still count towards the
      // takings.
      Sums[payment.PaymentTypeID] += payment.TotalPrice;
      if (payment.Name.empty()) continue;
      // try_emplace leaves an earlier time in place, and the strict comparison keeps the first
      // name on a tie. Names A at 10:00, B at 12:00 and C at 11:00, met in that order, leave B.
      auto [at, fresh] = NamedAt.try_emplace(payment.PaymentTypeID, bill.Timestamp);
      if (fresh || bill.Timestamp > at->second) {
        at->second = bill.Timestamp;
        Names[payment.PaymentTypeID] = payment.Name;
      }
    }
  }
};

// The payment types a cash-up shows, in order: the drawer's type (unless nil), then the settings' types
// without repeats.
std::vector<ObjectId> shownPaymentTypes(const DepositSpecificationConfig& config) {
  // With drawer type D and settings A, D, A, B the result is D, A, B. The list is searched at each
  // insertion, which keeps the order that a set would lose.
  std::vector<ObjectId> shown;
  const auto add = [&](const ObjectId& id) {
    if (std::ranges::find(shown, id) == shown.end()) shown.push_back(id);
  };
  if (!config.DepositSpecificationPaymentType.PaymentTypeId.IsZero()) {
    add(config.DepositSpecificationPaymentType.PaymentTypeId);
  }
  for (const auto& type : config.PaymentTypesToShowAtClosing) add(type.PaymentTypeId);
  return shown;
}

}  // namespace

Result<DepositSpecificationConfig> Backoffice::GetDepositSpecificationConfiguration(const Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetDepositSpecificationConfiguration",
                     [&](const Context& ctx, const std::string& database) -> Result<DepositSpecificationConfig> {
                       auto config = configuration.GetDepositSpecificationConfiguration(ctx, database);
                       // Missing settings are an answer here, not an error.
                       // calculateExpectedAmounts and the save read the settings directly and do
                       // fail when there are none.
                       if (!config && config.error().Is(InternalErrors::ErrNotFound)) {
                         return DepositSpecificationConfig::GetEmpty();
                       }
                       return config;
                     });
}

// Works out what should be there for each shown payment type: the employee's takings in the
// business day, plus the start amount less expenses for the drawer's type alone. With a start of
// 10000, expenses of 2500 and drawer takings of 40000 the drawer expects 47500; another type with
// takings of 15000 expects just 15000. It stores nothing; the callers put the result into the
// cash-up.
Result<FinalAmounts> Backoffice::calculateExpectedAmounts(const Context& ctx, const std::string& database,
                                                          const ObjectId& employeeId,
                                                          const DepositSpecification& deposit) {
  auto span = platform::tracing::StartSpan(ctx, "calculateExpectedAmounts", kSpanType);
  auto config = configuration.GetDepositSpecificationConfiguration(span.Ctx(), database);
  if (!config) return Fail(config.error());
  // When switched off, the entries come back as they were given and no bills are read.
  if (!config->Enabled) return deposit.Data.FinalAmounts;

  auto cashRegister = configuration.GetCashRegister(span.Ctx(), database);
  if (!cashRegister) return Fail(cashRegister.error());
  // The period comes from the register's business day, not from any date in the cash-up.
  const auto [start, end] = businessDay.GetStartEndTime(*cashRegister);

  std::int64_t expenses = 0;
  for (const auto& expense : deposit.Data.Expenses) expenses += expense.Amount;

  // The cash-up's unit id only decides whether to filter at all; the bills themselves are matched
  // by the register's unit code. Callers must therefore set BusinessUnitId before calling.
  const bool everyUnit = deposit.BusinessUnitId.IsZero();
  const std::string& unitCode = cashRegister->BusinessUnit.BusinessUnitCode;
  takingsByType takings;
  // Bills are folded in one by one as they are visited, so the day's bills are never gathered in a
  // list here.
  auto walked = reportScans.VisitIssuedBills(span.Ctx(), employeeId, start, end, [&](DataStructures::IssuedBill&& bill) {
    if (everyUnit || bill.BillBusinessUnitId == unitCode) takings.Add(bill);
  });
  if (!walked) return Fail(walked.error());
  const auto& sums = takings.Sums;
  auto& names = takings.Names;

  auto paymentTypes = catalogue.GetPaymentTypes(span.Ctx(), database);
  if (!paymentTypes) return Fail(paymentTypes.error());
  for (const auto& type : *paymentTypes) {
    // Indexing creates an empty name for a type no bill named, and the catalogue then fills it; a
    // name taken from a bill is left alone.
    if (auto& name = names[type.Id]; name.empty()) name = type.Name;
  }

  // The cash-up's own entries by type (the last of a repeated type counts) keep what the front end
  // entered; only the expected amount is the system's.
  std::map<ObjectId, DepositSpecificationFinalAmount> entered;
  for (const auto& entry : deposit.Data.FinalAmounts) entered[entry.PaymentTypeId] = entry;

  const ObjectId& drawerType = config->DepositSpecificationPaymentType.PaymentTypeId;
  // Read once, so all entries created in this run carry the same time.
  const platform::Time at = clock.now();
  FinalAmounts result = FinalAmounts::Empty();
  // Only shown types reach the result. Takings of other types, and entries the cash-up holds for
  // them, are left out.
  for (const ObjectId& id : shownPaymentTypes(*config)) {
    auto existing = entered.find(id);
    // An entry that already exists is taken whole, its name included, so the names gathered above
    // serve only new entries. A type named neither by a bill nor by the catalogue gets an empty
    // name.
    DepositSpecificationFinalAmount entry =
        existing != entered.end() ? existing->second : DepositSpecificationFinalAmount{id, names[id], 0, 0, at};
    const auto sum = sums.find(id);
    // Replaces the amount even in an existing entry. A type without takings counts as 0, and the
    // drawer can go negative: no start amount, no takings and expenses of 500 give -500.
    entry.Amount = (sum != sums.end() ? sum->second : 0) +
                   (id == drawerType ? deposit.Data.StartAmount - expenses : 0);
    result.push_back(std::move(entry));
  }
  return result;
}

Result<DepositSpecification> Backoffice::GetDepositSpecification(const Context& ctx) {
  return catalogueSet.inCatalogue(
      ctx, "GetDepositSpecification",
      [&](const Context& ctx, const std::string& database) -> Result<DepositSpecification> {
        const ObjectId employeeId = usercontext::GetUserId(ctx);
        auto cashRegister = configuration.GetCashRegister(ctx, database);
        if (!cashRegister) return Fail(cashRegister.error());
        auto deposit =
            depositSpecifications.GetDepositSpecificationByEmployeeId(ctx, database, employeeId, cashRegister->BusinessUnit.Id);
        if (!deposit) {
          if (!deposit.error().Is(InternalErrors::ErrNotFound)) return Fail(deposit.error());
          // With nothing stored, the employee gets a new cash-up carrying the register's unit. It
          // is not saved, and its expected amounts are not calculated.
          DepositSpecification fresh = DepositSpecification::GetNew(employeeId);
          fresh.BusinessUnitId = cashRegister->BusinessUnit.Id;
          return fresh;
        }
        // A positive start amount counts as entered even if the flag is unset. This and the
        // amounts below change only the answer, not the stored record.
        if (!deposit->Data.StartAmountEntered && deposit->Data.StartAmount > 0) deposit->Data.StartAmountEntered = true;
        auto amounts = calculateExpectedAmounts(ctx, database, employeeId, *deposit);
        if (!amounts) return Fail(amounts.error());
        deposit->Data.FinalAmounts = std::move(*amounts);
        return deposit;
      });
}

// Returns the record as stored, without recalculating the expected amounts as
// GetDepositSpecification does.
Result<DepositSpecification> Backoffice::GetDepositSpecificationById(const Context& ctx, const ObjectId& id) {
  return catalogueSet.inCatalogue(ctx, "GetDepositSpecificationById", [&](const Context& ctx, const std::string& database) {
    return depositSpecifications.GetDepositSpecificationById(ctx, database, id);
  });
}

// The returned bool does not mean success. True says the cash-up is stored here but did not fully
// reach the cloud; false says that everything went through, or that cash-ups are switched off and
// nothing was stored. An error comes only from the steps up to and including the local store.
Result<bool> Backoffice::CreateOrUpdateDepositSpecification(const Context& ctx, DepositSpecification deposit) {
  return catalogueSet.inCatalogue(
      ctx, "CreateOrUpdateDepositSpecification", [&](const Context& ctx, const std::string& database) -> Result<bool> {
        const ObjectId employeeId = usercontext::GetUserId(ctx);
        auto cashRegister = configuration.GetCashRegister(ctx, database);
        if (!cashRegister) return Fail(cashRegister.error());
        auto config = configuration.GetDepositSpecificationConfiguration(ctx, database);
        if (!config) return Fail(config.error());
        // Comes before the amount check, so with cash-ups switched off even a negative start
        // amount gives false, not an error.
        if (!config->Enabled) return false;
        if (deposit.Data.StartAmount < 0) return Fail(InternalErrors::ErrNegativeStartAmount);

        const platform::Time editedAt = clock.now();
        deposit.ModificationInfo.LastEditedAt = editedAt;
        deposit.ModificationInfo.LastEditedBy = employeeId;
        const platform::Time versionAt = clock.now();
        // Overwrites whatever the caller sent: each version records who saved it and when, while
        // the cash-up's own ModificationInfo keeps its first creator.
        deposit.Data.ModificationInfo = {versionAt, employeeId, versionAt, employeeId};

        const ObjectId& unitId = cashRegister->BusinessUnit.Id;
        // Looked up by employee and unit, not by the id in the incoming cash-up, which therefore
        // doesn't decide between a first save and an update.
        auto existing = depositSpecifications.GetDepositSpecificationByEmployeeId(ctx, database, employeeId, unitId);
        if (!existing && !existing.error().Is(InternalErrors::ErrNotFound)) return Fail(existing.error());
        // Looks at the stored status, not the incoming one, so the save that closes a cash-up
        // passes and the next one is refused.
        if (existing && config->DisableEditingSubmittedDepositSpecification && isClosed(*existing)) {
          return Fail(InternalErrors::ErrDepositSpecificationEditingDisabled);
        }

        if (!existing) {
          // Only a null list is replaced, with an empty one; a history sent along with a first
          // save is kept.
          if (deposit.DataHistory.IsNull()) {
            deposit.DataHistory = platform::List<DataStructures::DepositSpecificationData>::Empty();
          }
          deposit.Data.ChangedIndex = 1;
          deposit.Data.FinalizationIndex = 0;
          deposit.ModificationInfo.CreatedBy = employeeId;
          deposit.ModificationInfo.CreatedAt = editedAt;
          deposit.BusinessUnitId = unitId;
        } else {
          // From stored indexes 3 and 1, a closed save gives 4 and 2, an open one 4 and 1.
          deposit.Data.ChangedIndex = existing->Data.ChangedIndex + 1;
          deposit.Data.FinalizationIndex = existing->Data.FinalizationIndex + (isClosed(deposit) ? 1 : 0);
          // Newest first: the third save stores its own data with a history of second, first. The
          // history sent by the caller is discarded. The stored Data is copied, not moved, because
          // StartAmountEntered is still read from it below.
          platform::List<DataStructures::DepositSpecificationData> history{existing->Data};
          for (auto& earlier : existing->DataHistory) history.push_back(std::move(earlier));
          deposit.DataHistory = std::move(history);
          deposit.ModificationInfo.CreatedBy = existing->ModificationInfo.CreatedBy;
          deposit.ModificationInfo.CreatedAt = existing->ModificationInfo.CreatedAt;
          // A stored unit is kept; the register's fills in only where there was none.
          deposit.BusinessUnitId = existing->BusinessUnitId.IsZero() ? unitId : existing->BusinessUnitId;
        }
        // Once set, the flag stays set through later saves, even if the start amount goes back to
        // 0.
        if (!deposit.Data.StartAmountEntered &&
            ((existing && existing->Data.StartAmountEntered) || deposit.Data.StartAmount > 0)) {
          deposit.Data.StartAmountEntered = true;
        }

        // Must follow the choice of unit above, which the calculation reads, and precede the
        // store, so that the system's amounts are kept instead of those sent in.
        auto amounts = calculateExpectedAmounts(ctx, database, employeeId, deposit);
        if (!amounts) return Fail(amounts.error());
        deposit.Data.FinalAmounts = std::move(*amounts);
        if (auto stored = depositSpecifications.CreateOrUpdateDepositSpecification(ctx, database, deposit); !stored) {
          return Fail(stored.error());
        }

        // The cash-up is kept; from here on a failure only tells the front end that the cloud lacks it
        // (the minute exchange carries it up later).
        const TarnoEndpointAPI_gRPC::DepositSpecification message =
            TarnoStructToGrpc::ConvertDepositSpecificationToGrpc(deposit);
        // The push further down is tried only after this call succeeds; on failure the error is
        // reported and the stored cash-up stands.
        if (auto sent = backofficeCloud.CreateOrUpdateDepositSpecification(ctx, message); !sent) {
          CustomSentry::CaptureError(ctx, sent.error());
          return true;
        }
        std::string bytes;
        if (!message.SerializeToString(&bytes)) {
          CustomSentry::CaptureError(ctx, platform::Error::New("cash-up: encoding failed"));
          return true;
        }
        // The link reports a failed push itself.
        return !tabPushesCloud.SendDataForExchange(ctx, bytes, kUpdateDepositSpecification).has_value();
      });
}

// A two-way exchange: today's cash-ups go up, and the cloud's answer replaces them here. A failed
// read or call returns before the replacement, leaving the stored records as they were.
Result<void> Backoffice::SyncDepositSpecifications(const Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "SyncDepositSpecifications",
                     [&](const Context& ctx, const std::string& database) -> Result<void> {
                       auto today = depositSpecifications.GetDepositSpecificationsForToday(ctx, database);
                       if (!today) return Fail(today.error());
                       auto received = backofficeCloud.GetDepositSpecificationsArrayGrpc(ctx, *today);
                       if (!received) return Fail(received.error());
                       // Gets both the list that was sent and the one received, so the store knows
                       // which state the answer was based on.
                       return depositSpecifications.ReplaceDepositSpecificationsForToday(ctx, database, *today, *received);
                     });
}

}  // namespace Logic
