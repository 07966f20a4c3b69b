/*
 * Gives the two journal syncs of JournalSync the link's store and a sender built on the link's
 * remote call, and returns their results unchanged.
 */
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "onpremise-api/services/JournalSync/journal_sync.h"

namespace gRPCLogic {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;

platform::Result<void> CloudLink::SyncJournalEvents(const platform::Context& ctx) {
  // The sender holds this, so the link must outlive every use JournalSync makes of it.
  return JournalSync::SyncJournalEvents(
      ctx, *db_, [this](const platform::Context& ctx, const TarnoEndpointAPI_gRPC::JournalEvents& request) {
        return call(ctx, "SendJournalEvents", &Client::SendJournalEvents, request);
      });
}

platform::Result<void> CloudLink::SyncGasStationJournalEvents(const platform::Context& ctx) {
  // Same shape as the plain journal sync, with its own request type and remote method.
  return JournalSync::SyncGasStationJournalEvents(
      ctx, *db_,
      [this](const platform::Context& ctx, const TarnoEndpointAPI_gRPC::GasStationJournalEvents& request) {
        return call(ctx, "SendGasStationJournalEvents", &Client::SendGasStationJournalEvents, request);
      });
}

}  // namespace gRPCLogic
