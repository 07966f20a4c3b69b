// JournalSync: the sending passes of the two journals, the cloud link's SyncJournalEvents and
// SyncGasStationJournalEvents. A pass runs over the store (DB::Journals), the journal conversion
// (TarnoStructToGrpc) and one send call that the cloud link gives it: its call of the remote method with
// the link's call metadata and deadline. Without a client, the link's call answers its error.
//
// A pass (span "SyncJournalEvents" or "SyncGasStationJournalEvents", type "Logic") handles at most five
// batches, one after the other, each from the first key again:
//   1. read the pending events (the first 100 records; a read failure ends the pass with it);
//   2. convert them one by one; records the store could not read and events that do not convert are
//      moved, key and stored text unchanged, in one write into the journal's quarantine bucket, and each
//      record moved is reported once (journal, key, error); one that an overlapping pass moved first is
//      neither moved nor reported again;
//   3. with nothing left to send, end when nothing was moved either (none pend), else go on to the next
//      batch;
//   4. send the rest in one request; a failed call ends the pass with its error and nothing is deleted;
//   5. keep, in batch order, the events whose uuid the reply accepts (accepted uuids naming no event of
//      the batch are ignored; the reply's error and message are not read); none kept ends the pass;
//   6. delete the kept events (a failure ends the pass with it).
// So a pass sends at most 500 events; what the cloud did not accept stays pending for the next pass. No
// call is retried and nothing is reported but the moved records (the store reports its own failures).
//
// Thread safety: passes take no lock and may overlap, over one journal or both: each deletes what the
// cloud accepted, and deleting or moving a record already gone is no error.
#pragma once

#include <functional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"

namespace DB {
class Journals;
}  // namespace DB

namespace JournalSync {

// The most batches one pass sends.
inline constexpr int kMaxBatches = 5;

using SendJournalEventsCall = std::function<platform::Result<TarnoEndpointAPI_gRPC::ConfirmationJournalEvents>(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::JournalEvents& request)>;
using SendGasStationJournalEventsCall =
    std::function<platform::Result<TarnoEndpointAPI_gRPC::ConfirmationGasStationJournalEvents>(
        const platform::Context& ctx, const TarnoEndpointAPI_gRPC::GasStationJournalEvents& request)>;

platform::Result<void> SyncJournalEvents(const platform::Context& ctx, DB::Journals& store,
                                         const SendJournalEventsCall& send);
platform::Result<void> SyncGasStationJournalEvents(const platform::Context& ctx, DB::Journals& store,
                                                   const SendGasStationJournalEventsCall& send);

}  // namespace JournalSync
