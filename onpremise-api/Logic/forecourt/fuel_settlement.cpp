// Settling a bill's fuel lines around its issue: collected (locked) before, recorded in the store just
// before the issued bill is stored, cleared from that record after, and unlocked on a way out that did
// not store the bill. The record outlives a failed clear and a restart; the retry finishes it.
#include <algorithm>
#include <cctype>
#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/fuel_settlements.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/Logic/forecourt/fuel_lines.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {

using CommonLib::DataStructures::GasStationJournalTransactionClearedData;
using CommonLib::DataStructures::GasStationJournalTransactionData;
using DataStructures::OrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;
namespace GasStationJournal = CommonLib::DataStructures::GasStationJournal;

namespace {

// The controller's answer for a transaction that is not (or no longer) in the pump's buffer.
bool noSuchTransaction(const platform::Error& err) {
  // Lowered first so the match doesn't depend on the answer's casing. The lambda takes unsigned
  // char because tolower on a negative char is undefined.
  std::string text = err.Message();
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find("no such transaction") != std::string::npos;
}

// The null test must come first. The answer holds for this moment only: the connection may drop
// right after, so callers still handle a failing call.
bool connected(const std::shared_ptr<DOMS::DOMSClient>& client) { return client && client->IsConnected(); }

// A refusal for a transaction the pump's buffer no longer holds: an earlier request took effect although
// its answer was lost. The binary protocol's refusals carry no text, so the client's cache tells.
bool gone(const platform::Error& err, DOMS::DOMSClient& client, const DB::FuelSettlement& record) {
  if (noSuchTransaction(err)) return true;
  // An error that is not a refusal, such as a lost connection, says nothing about the buffer, so
  // the transaction counts as still there and its record is kept for another try.
  if (!DOMS::IsRejectError(err)) return false;
  for (const auto& entry : client.Transactions(record.FuelPumpId)) {
    if (entry.TransSeqNo == record.TransSeqNo) return false;
  }
  return true;
}

}  // namespace

// Everything that can be checked without touching the pump comes first: line ids, readiness,
// pending records, product mapping. Then the lines are collected one by one, and a failure part
// way unlocks those already taken. The bill gets its entry in issues only when all its fuel lines
// are held; recordFuelSettlement, clearFuelPumpTransactionIfPresent and
// unlockFuelPumpTransactionIfPresent all work from that entry.
Result<void> Forecourt::lockFuelPumpTransactionForBill(const Context& outer, const OrderBill& bill) {
  auto span = platform::tracing::StartSpan(outer, "lockFuelPumpTransactionForBill", kSpanType);
  const Context& ctx = span.Ctx();
  struct FuelLine {
    // Points into bill.Products, which outlives this call's use of it.
    const DataStructures::OrderProducts* line;
    std::string fuelPumpId;
    std::string transactionId;
  };
  std::vector<FuelLine> lines;
  bool sellsFuel = false;
  // Holds the first bad id instead of returning at once, so that a forecourt that is not ready is
  // reported ahead of a malformed line.
  std::optional<platform::Error> invalid;
  for (const auto& line : bill.Products) {
    auto ids = fuel_lines::Ids(line);
    if (!ids) continue;
    sellsFuel = true;
    if (invalid) continue;
    // A line whose transaction can't be named would be issued without ever being settled.
    if (!ids->TransactionId) {
      invalid = InternalErrors::ErrInvalidDOMSTransactionId;
    } else if (!ids->HasPumpKey || !ids->FuelPumpId) {
      invalid = InternalErrors::ErrInvalidDOMSFuelPumpId;
    } else {
      lines.push_back({&line, *ids->FuelPumpId, *ids->TransactionId});
    }
  }
  // A bill without fuel passes without needing a client, the store or an entry in issues, so the
  // later steps find nothing to do for it.
  if (!sellsFuel) return {};
  if (!isDOMSReadyForCashRegister(ctx)) return Fail(InternalErrors::ErrDOMSNotReadyForFuelOrder);
  // The client may have gone since the gate: a bill must not be issued with fuel nobody locked.
  auto client = domsClient();
  if (!connected(client) || !isDOMSIntegrationEnabled(ctx)) return Fail(InternalErrors::ErrDOMSNotReadyForFuelOrder);
  if (invalid) {
    CustomSentry::CaptureError(ctx, *invalid);
    return Fail(*invalid);
  }
  // A transaction an issued bill sold and the controller has not cleared yet is still locked by this
  // register: collecting it again would sell it twice.
  auto pending = fuelSettlements.GetFuelSettlements(ctx);
  if (!pending) return Fail(pending.error());
  for (const auto& record : *pending) {
    for (const auto& line : lines) {
      if (record.FuelPumpId == line.fuelPumpId && record.TransSeqNo == line.transactionId) {
        return Fail(InternalErrors::ErrFuelPumpTransactionAwaitingClear);
      }
    }
  }
  auto mapping = getDOMSProductMapping(ctx);
  if (!mapping) return Fail(mapping.error());
  // With no mapping stored the map is empty, so no grade is found and each fuel line ends as
  // ErrFuelPumpTransactionChanged, after its transaction has been unlocked again.
  const ProductMapping products = mapping->value_or(ProductMapping());
  const DOMS::Decimals decimals = client->Decimals();

  std::vector<Collected> collected;
  // Gives back what this bill has taken so far and returns the cause. If the third line fails, the
  // first two are unlocked. The outcome of the unlocking is ignored so that it can't hide the
  // reason for the refusal.
  auto refuse = [&](const platform::Error& err) -> Result<void> {
    (void)unlockCollected(ctx, client, bill.UUId, collected);
    return Fail(err);
  };
  for (const auto& [line, fuelPumpId, transactionId] : lines) {
    auto taken = client->CollectTransaction(ctx, fuelPumpId, transactionId);
    if (!taken) {
      CustomSentry::CaptureError(ctx, taken.error());
      return refuse(noSuchTransaction(taken.error()) ? InternalErrors::ErrFuelPumpTransactionNotFound : taken.error());
    }
    // Raw volume and money are kept as the controller gave them, because the later clear sends the
    // same values back. The product's ids and name are copied so the cleared event can be written
    // from the stored record alone.
    Collected got{fuelPumpId, transactionId, taken->VolumeRaw, taken->MoneyRaw, line->ProductUUId,
                  line->Product.Id.Hex(), line->Product.Name};
    // The line must sell what the controller now holds: the grade of its product, its volume, its money.
    auto mapped = products.find(taken->GradeID);
    auto amounts = fuel_lines::Read(decimals, taken->VolumeRaw, taken->MoneyRaw);
    // Price has 6 decimals and quantity is in hundredths, so 1459000 times 2050, divided by 100,
    // is 29909500, or 29.9095. Both sides are rounded to the cent, which makes this 29.91 and
    // matches a transaction of 29.91. The 128-bit product keeps a large price and quantity from
    // overflowing.
    const bool same = mapped != products.end() && mapped->second.Id == line->Product.Id && amounts &&
                      amounts->Quantity == line->Quantity &&
                      fuel_lines::ToCent(static_cast<__int128>(line->Price) * line->Quantity / 100) ==
                          fuel_lines::ToCent(amounts->Money);
    // Added before the mismatch is acted on: this transaction is already locked too, and refuse
    // unlocks only what is in the list.
    collected.push_back(std::move(got));
    if (!same) return refuse(InternalErrors::ErrFuelPumpTransactionChanged);
    startGasStationJournalEvent(ctx, fuelPumpId, bill.UUId, GasStationJournal::TransactionCollected,
                                GasStationJournalTransactionData{transactionId});
  }
  std::lock_guard lock(issuesMutex);
  // The issued-bill id starts empty, which tells the later steps that no settlement record exists
  // yet.
  issues[bill.UUId] = Issue{std::move(collected), {}};
  return {};
}

// Belongs after a successful lock and before the issued bill is stored. A bill without collected
// fuel succeeds with nothing written. The collected list is copied out so that issuesMutex isn't
// held during the store write.
Result<void> Forecourt::recordFuelSettlement(const Context& outer, const OrderBill& bill,
                                             const std::string& issuedBillUuid) {
  auto span = platform::tracing::StartSpan(outer, "recordFuelSettlement", kSpanType);
  std::vector<Collected> collected;
  {
    std::lock_guard lock(issuesMutex);
    auto issue = issues.find(bill.UUId);
    if (issue == issues.end() || issue->second.Taken.empty()) return {};
    collected = issue->second.Taken;
  }
  // Taken once, so all records of the bill carry the same time.
  const platform::Time at = clock.now();
  auto records = platform::List<DB::FuelSettlement>::Empty();
  for (const auto& c : collected) {
    records.push_back({issuedBillUuid, bill.UUId, c.FuelPumpId, c.TransSeqNo, c.VolumeRaw, c.MoneyRaw, c.ProductUUId,
                       c.ProductId, c.ProductName, at});
  }
  // If this write fails, the issued-bill id stays empty and the unlock later gives the
  // transactions back without looking for an issued bill or for records.
  if (auto stored = fuelSettlements.CreateFuelSettlements(span.Ctx(), records); !stored) return Fail(stored.error());
  std::lock_guard lock(issuesMutex);
  // Set only after the records are stored, since the clear and the unlock take a filled id as the
  // sign that records exist.
  issues[bill.UUId].IssuedBillUuid = issuedBillUuid;
  return {};
}

// Clears on the controller first, then deletes the record, then journals. A stop between the first
// two leaves the record behind; the next attempt is then refused, gone() finds the transaction
// absent, and the record is dropped.
Result<void> Forecourt::clearRecord(const Context& ctx, const std::shared_ptr<DOMS::DOMSClient>& client,
                                    const DB::FuelSettlement& record) {
  if (!connected(client)) {
    CustomSentry::CaptureError(ctx, DOMS::ErrNotConnected);
    return Fail(DOMS::ErrNotConnected);
  }
  auto cleared = client->ClearTransaction(ctx, record.FuelPumpId, record.TransSeqNo, record.VolumeRaw,
                                          record.MoneyRaw, {});
  if (!cleared) {
    CustomSentry::CaptureError(ctx, cleared.error());
    // Any failure other than an already absent transaction keeps the record, which is what lets
    // the retry find it.
    if (!gone(cleared.error(), *client, record)) return Fail(cleared.error());
  }
  if (auto dropped = fuelSettlements.DeleteFuelSettlement(ctx, record); !dropped) return Fail(dropped.error());
  // A transaction that was already gone drops its record but writes no cleared event, as this
  // call's clear did not take effect.
  if (!cleared) return {};
  // Built only to turn the recorded raw values into a volume and an amount with the client's
  // decimals.
  DOMS::TransactionBufferEntry entry;
  entry.FpID = record.FuelPumpId;
  entry.TransSeqNo = record.TransSeqNo;
  entry.VolumeRaw = record.VolumeRaw;
  entry.MoneyDueRaw = record.MoneyRaw;
  const auto transaction =
      DataStructures::FuelPumpTransaction::ToFuelPumpTransaction(std::nullopt, client->Decimals(), entry);
  CommonLib::DataStructures::JournalProductData product;
  product.ProductUUID = record.ProductUUId;
  // An id that is not valid hex leaves the field at its default; the event is still written.
  if (auto id = platform::ObjectId::FromHex(record.ProductId)) product.ProductId = *id;
  product.ProductName = record.ProductName;
  startGasStationJournalEvent(
      ctx, record.FuelPumpId, record.OpenBillUUId, GasStationJournal::TransactionCleared,
      GasStationJournalTransactionClearedData{record.TransSeqNo, product, transaction.Volume, transaction.Amount});
  return {};
}

// Acts once recordFuelSettlement has filled in the issued-bill id, and works from the stored
// records, not from the collected list. The entry stays in issues, so
// SettlePendingFuelTransactions goes on skipping this bill until
// unlockFuelPumpTransactionIfPresent removes it.
Result<void> Forecourt::clearFuelPumpTransactionIfPresent(const Context& outer, const OrderBill& bill) {
  auto span = platform::tracing::StartSpan(outer, "clearFuelPumpTransactionIfPresent", kSpanType);
  const Context& ctx = span.Ctx();
  std::string issued;
  {
    std::lock_guard lock(issuesMutex);
    auto issue = issues.find(bill.UUId);
    if (issue == issues.end() || issue->second.IssuedBillUuid.empty()) return {};
    issued = issue->second.IssuedBillUuid;
  }
  auto records = fuelSettlements.GetFuelSettlements(ctx);
  if (!records) return {};  // reported by the store; the retry clears them
  auto client = domsClient();
  for (const auto& record : *records) {
    // The bill is stored whatever the controller answers: a failed clear is the retry's.
    if (record.IssuedBillUUId == issued) (void)clearRecord(ctx, client, record);
  }
  return {};
}

Result<void> Forecourt::unlockCollected(const Context& ctx, const std::shared_ptr<DOMS::DOMSClient>& client,
                                        const std::string& billUuid, const std::vector<Collected>& collected) {
  Result<void> result;
  // A refused unlock is reported and the loop goes on, so one failure doesn't keep the remaining
  // transactions from being tried.
  for (const auto& c : collected) {
    if (!client) break;
    auto unlocked = client->UnlockTransaction(ctx, c.FuelPumpId, c.TransSeqNo);
    if (!unlocked) {
      CustomSentry::CaptureError(ctx, unlocked.error());
      result = Fail(unlocked.error());
      continue;
    }
    result = {};
    startGasStationJournalEvent(ctx, c.FuelPumpId, billUuid, GasStationJournal::TransactionUnlocked,
                                GasStationJournalTransactionData{c.TransSeqNo});
  }
  return result;
}

// Ends the issue whether or not the bill was stored, and unlocks only if it was not. Removing the
// entry also hands any records left behind over to the retry, which skips bills still in issues.
Result<void> Forecourt::unlockFuelPumpTransactionIfPresent(const Context& outer, const OrderBill& bill) {
  auto span = platform::tracing::StartSpan(outer, "unlockFuelPumpTransactionIfPresent", kSpanType);
  const Context& ctx = span.Ctx();
  Issue issue;
  {
    std::lock_guard lock(issuesMutex);
    auto found = issues.find(bill.UUId);
    if (found == issues.end()) return {};
    // Taken out and erased under one lock, so of two calls for the same bill only one gets the
    // transactions to unlock.
    issue = std::move(found->second);
    issues.erase(found);
  }
  if (issue.Taken.empty()) return {};
  // Without an issued-bill id no records were written, so the bill can't have been stored and the
  // lookup is skipped.
  if (!issue.IssuedBillUuid.empty()) {
    auto stored = issuedBills.GetIssuedBillById(ctx, issue.IssuedBillUuid);
    // A stored bill sold its transactions: they stay locked for their clear. When the store can't tell,
    // the retry decides.
    if (stored || !stored.error().Is(InternalErrors::ErrNotFound)) return {};
  }
  auto unlocked = unlockCollected(ctx, domsClient(), bill.UUId, issue.Taken);
  // The issued bill doesn't exist, so its records describe no sale and are removed along with the
  // entry.
  if (!issue.IssuedBillUuid.empty()) {
    auto records = fuelSettlements.GetFuelSettlements(ctx);
    if (records) {
      for (const auto& record : *records) {
        if (record.IssuedBillUUId == issue.IssuedBillUuid) (void)fuelSettlements.DeleteFuelSettlement(ctx, record);
      }
    }
  }
  return unlocked;
}

// Finishes records left by failed clears and by restarts. Each one is decided by its issued bill:
// if stored, the transaction is cleared; if not found, it is unlocked; if the store can't tell,
// the record waits for another run.
Result<void> Forecourt::SettlePendingFuelTransactions(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "SettlePendingFuelTransactions", kSpanType);
  const Context& ctx = span.Ctx();
  // A run that overlaps another returns success at once instead of waiting, so two runs don't work
  // on the same records.
  std::unique_lock once(settleMutex, std::try_to_lock);
  if (!once.owns_lock()) return {};
  auto records = fuelSettlements.GetFuelSettlements(ctx);
  if (!records) return Fail(records.error());
  if (records->empty()) return {};
  auto client = domsClient();
  if (!connected(client)) return {};
  std::set<std::string> inProgress;
  {
    // Taken after the records were read, and the order matters. A bill enters issues before its
    // record is written, so a record in the list belongs to a bill that is either still here or
    // already ended. With the snapshot first, a bill begun in between would look abandoned and be
    // unlocked in mid-issue.
    std::lock_guard lock(issuesMutex);
    for (const auto& [openUuid, issue] : issues) inProgress.insert(openUuid);
  }

  Result<void> result;
  for (const auto& record : *records) {
    if (inProgress.contains(record.OpenBillUUId)) continue;
    auto stored = issuedBills.GetIssuedBillById(ctx, record.IssuedBillUUId);
    if (stored) {
      // The first error is kept for the caller while the loop carries on, so one stuck record
      // doesn't hold up those after it.
      if (auto cleared = clearRecord(ctx, client, record); !cleared && result) result = Fail(cleared.error());
      continue;
    }
    if (!stored.error().Is(InternalErrors::ErrNotFound)) {
      if (result) result = Fail(stored.error());
      continue;
    }
    // The issue ended before its bill was stored.
    auto unlocked = client->UnlockTransaction(ctx, record.FuelPumpId, record.TransSeqNo);
    if (!unlocked) {
      CustomSentry::CaptureError(ctx, unlocked.error());
      // A transaction that has already left the buffer needs no unlock, so its record is dropped
      // below like an unlocked one, but without an event.
      if (!gone(unlocked.error(), *client, record)) {
        if (result) result = Fail(unlocked.error());
        continue;
      }
    } else {
      startGasStationJournalEvent(ctx, record.FuelPumpId, record.OpenBillUUId, GasStationJournal::TransactionUnlocked,
                                  GasStationJournalTransactionData{record.TransSeqNo});
    }
    // Deleted last: a run cut short before this point leaves the record, and the next run takes it
    // up again.
    if (auto dropped = fuelSettlements.DeleteFuelSettlement(ctx, record); !dropped && result)
      result = Fail(dropped.error());
  }
  return result;
}

}  // namespace Logic
