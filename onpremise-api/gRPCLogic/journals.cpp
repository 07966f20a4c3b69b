#include "onpremise-api/gRPCLogic/controller.h"
#include "onpremise-api/pkg/JournalSync/journal_sync.h"

namespace gRPCLogic {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;

platform::Result<void> Controller::SyncJournalEvents(const platform::Context& ctx) {
  return JournalSync::SyncJournalEvents(
      ctx, *db_, [this](const platform::Context& ctx, const TarnoEndpointAPI_gRPC::JournalEvents& request) {
        return call(ctx, "SendJournalEvents", &Client::SendJournalEvents, request);
      });
}

platform::Result<void> Controller::SyncGasStationJournalEvents(const platform::Context& ctx) {
  return JournalSync::SyncGasStationJournalEvents(
      ctx, *db_,
      [this](const platform::Context& ctx, const TarnoEndpointAPI_gRPC::GasStationJournalEvents& request) {
        return call(ctx, "SendGasStationJournalEvents", &Client::SendGasStationJournalEvents, request);
      });
}

}  // namespace gRPCLogic
