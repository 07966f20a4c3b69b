// The two journals, record to message: pending cash-register and fuel-station journal events become the
// cloud's JournalEvent and GasStationJournalEvent messages that the journals' sending pass sends.
//
// Common fields are copied; ids go out as 24 hexadecimal digits (the nil id as 24 zeros), the timestamp
// as Unix milliseconds (its offset does not matter). The payload sets the one member of the message's
// choice `data` that the code names, filled from the keys of the payload record that the code names:
// whatever the payload holds in memory, it is read as that record (through its JSON form when it holds
// another), so a payload of the wrong shape fails with the decoder's error. The actions without payload
// set their member to an empty EmptyData; "order_invoice_notes_updated" goes out as
// `invoice_notes_updated`; `buyer_created` and `order_buyer_deleted` are set even without a buyer, holding
// an empty message; any other absent reference leaves its field unset, an absent list gives an empty one.
// A code outside the tables fails with "unhandled journal event action %q" or "unhandled gas station
// journal event type %q".
//
// ConvertJournalEvents and ConvertGasStationJournalEvents convert a batch whole or not at all: the first
// failing event fails the batch, and nothing comes back. They open a span named after themselves (type
// "DataConversion"); the single-event converters open none. Nothing here reports: the caller does.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include "libs/CommonLib/DataStructures/gas_station_journal.h"
#include "libs/CommonLib/DataStructures/journal.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/json/values.h"
#include "onpremise-api/DataConversion/frame.h"

namespace TarnoStructToGrpc {

platform::Result<DataConversion::Repeated<TarnoEndpointAPI_gRPC::JournalEvent>> ConvertJournalEvents(
    const platform::Context& ctx, const platform::List<CommonLib::DataStructures::JournalEvent>& events);
platform::Result<TarnoEndpointAPI_gRPC::JournalEvent> ConvertJournalEvent(
    const platform::Context& ctx, const CommonLib::DataStructures::JournalEvent& event);

platform::Result<DataConversion::Repeated<TarnoEndpointAPI_gRPC::GasStationJournalEvent>>
ConvertGasStationJournalEvents(const platform::Context& ctx,
                               const platform::List<CommonLib::DataStructures::GasStationJournalEvent>& events);
platform::Result<TarnoEndpointAPI_gRPC::GasStationJournalEvent> ConvertGasStationJournalEvent(
    const platform::Context& ctx, const CommonLib::DataStructures::GasStationJournalEvent& event);

}  // namespace TarnoStructToGrpc
