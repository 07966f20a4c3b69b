/*
 * Uploads stored journal events to the cloud in batches and deletes the ones the cloud confirms by
 * UUID. Both public functions run the same templated loop, and a struct per journal supplies its
 * store calls, conversion and message types. Each batch reads, converts, quarantines what could
 * not be read or converted, sends the rest and deletes what was accepted. Deletion waits for the
 * reply, so a failed send deletes nothing.
 */
#include "onpremise-api/services/JournalSync/journal_sync.h"

#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/journals.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/journal_events.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"

namespace JournalSync {
namespace {

namespace pb = TarnoEndpointAPI_gRPC;
namespace rec = CommonLib::DataStructures;
using platform::Context;
using platform::Fail;
using platform::Result;

constexpr std::string_view kSpanType = "Logic";

// What a pass needs of one journal.
struct CashRegisterJournal {
  using Event = rec::JournalEvent;
  using Request = pb::JournalEvents;
  using Send = SendJournalEventsCall;
  static constexpr std::string_view kOperation = "SyncJournalEvents";
  static constexpr std::string_view kName = "cash-register journal";
  static auto Read(DB::Journals& store, const Context& ctx) { return store.GetJournalEvents(ctx); }
  static auto Convert(const Context& ctx, const Event& e) { return TarnoStructToGrpc::ConvertJournalEvent(ctx, e); }
  static auto Quarantine(DB::Journals& store, const Context& ctx, const std::vector<std::string>& keys) {
    return store.QuarantineJournalEvents(ctx, keys);
  }
  static auto Delete(DB::Journals& store, const Context& ctx, const platform::List<Event>& events) {
    return store.DeleteJournalEvents(ctx, events);
  }
};

// The templates use these members by name, so both structs must offer the same set or the
// instantiation fails to compile.
struct GasStationJournal {
  using Event = rec::GasStationJournalEvent;
  using Request = pb::GasStationJournalEvents;
  using Send = SendGasStationJournalEventsCall;
  static constexpr std::string_view kOperation = "SyncGasStationJournalEvents";
  static constexpr std::string_view kName = "fuel-station journal";
  static auto Read(DB::Journals& store, const Context& ctx) { return store.GetGasStationJournalEvents(ctx); }
  static auto Convert(const Context& ctx, const Event& e) {
    return TarnoStructToGrpc::ConvertGasStationJournalEvent(ctx, e);
  }
  static auto Quarantine(DB::Journals& store, const Context& ctx, const std::vector<std::string>& keys) {
    return store.QuarantineGasStationJournalEvents(ctx, keys);
  }
  static auto Delete(DB::Journals& store, const Context& ctx, const platform::List<Event>& events) {
    return store.DeleteGasStationJournalEvents(ctx, events);
  }
};

// Moves the records that cannot go to the cloud aside and reports each one this pass moved.
template <class Journal>
Result<void> setAside(const Context& ctx, DB::Journals& store, const std::map<std::string, platform::Error>& records) {
  std::vector<std::string> keys;
  for (const auto& [key, err] : records) keys.push_back(key);
  auto moved = Journal::Quarantine(store, ctx, keys);
  // A failure here reports nothing and ends the batch before anything is sent.
  if (!moved) return Fail(moved.error());
  // The store's answer decides what is reported, not the list handed in. Its keys must come from
  // that list, since records.at throws for an unknown one.
  for (const std::string& key : *moved) {
    const std::string where = std::string(Journal::kName) + ": record " + key + " moved to quarantine";
    CustomSentry::CaptureError(ctx, platform::Error::Wrap(records.at(key), where));
  }
  return {};
}

// One batch: true when the pass should go on with the next.
template <class Journal>
Result<bool> sendBatch(const Context& ctx, DB::Journals& store, const typename Journal::Send& send) {
  auto read = Journal::Read(store, ctx);
  if (!read) return Fail(read.error());

  // Keyed by database key, so if a key turns up twice, the first error is kept.
  std::map<std::string, platform::Error> broken;
  for (auto& unreadable : read->Unreadable) broken.emplace(std::move(unreadable.Key), std::move(unreadable.Err));
  typename Journal::Request request;
  platform::List<typename Journal::Event> sent;
  for (auto& event : read->Events) {
    auto message = Journal::Convert(ctx, event);
    if (!message) {
      broken.emplace(event.GetDatabaseKey(), message.error());
      continue;
    }
    *request.add_events() = std::move(*message);
    // Moved only after conversion has read the event. The list mirrors the request, so skipped
    // events are in neither.
    sent.push_back(std::move(event));
  }
  // Runs before the send, so broken records are moved even if the cloud call then fails. With two
  // broken records and no good ones, the batch moves both and returns true; an empty read returns
  // false.
  if (!broken.empty()) {
    if (auto moved = setAside<Journal>(ctx, store, broken); !moved) return Fail(moved.error());
  }
  // Nothing pends once a batch finds nothing, not even a record to move.
  if (sent.empty()) return !broken.empty();

  auto reply = send(ctx, request);
  if (!reply) return Fail(reply.error());
  const std::unordered_set<std::string> accepted(reply->accepted_uuids().begin(), reply->accepted_uuids().end());
  platform::List<typename Journal::Event> confirmed;
  for (auto& event : sent) {
    // Matching by UUID allows partial acceptance: of five events read, one fails conversion, four
    // are sent, three are accepted, and those three are deleted while the fourth is not.
    if (accepted.contains(event.UUID)) confirmed.push_back(std::move(event));
  }
  // The cloud took none: the same events would only be offered again at once.
  if (confirmed.empty()) return false;
  // The cloud has already accepted these events, so a failed delete is returned as an error even
  // though the upload worked.
  if (auto deleted = Journal::Delete(store, ctx, confirmed); !deleted) return Fail(deleted.error());
  return true;
}

template <class Journal>
Result<void> pass(const Context& ctx, DB::Journals& store, const typename Journal::Send& send) {
  auto span = platform::tracing::StartSpan(ctx, Journal::kOperation, kSpanType);
  Result<void> result;
  // Reaching the cap is not an error: the pass ends with success even if the last batch asked for
  // another.
  for (int batch = 0; batch < kMaxBatches; ++batch) {
    auto more = sendBatch<Journal>(span.Ctx(), store, send);
    if (!more) {
      // Leaves the loop instead of returning, so the span is ended on failure too.
      result = Fail(more.error());
      break;
    }
    if (!*more) break;
  }
  span.End();
  return result;
}

}  // namespace

Result<void> SyncJournalEvents(const Context& ctx, DB::Journals& store, const SendJournalEventsCall& send) {
  return pass<CashRegisterJournal>(ctx, store, send);
}

Result<void> SyncGasStationJournalEvents(const Context& ctx, DB::Journals& store,
                                         const SendGasStationJournalEventsCall& send) {
  return pass<GasStationJournal>(ctx, store, send);
}

}  // namespace JournalSync
