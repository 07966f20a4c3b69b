// Configuration records of the cash register, message to record: printers with their order-ticket
// layout, the daily cash-up settings, the document-number counters, the printer logos and the
// tip settings. One direction only. Id kinds and times as in register_settings.h.
//
// ConvertPrinterConfig (no span): `id`, `logo_id`, `business_unit_id`, `cash_register` in this order,
//   each failure reported with CaptureError and returned with the default record. An empty `logo_id` is
//   the zero logo id, as a business unit's is: a printer without a logo must not fail the printer list,
//   whose failure would leave the register with no printers at all; a malformed non-empty one still
//   fails. Subcategories, premises and registers are id lists; the layout is ConvertPrintedOrderConfig
//   (absent: defaults); `SelectWorkPremises` stays false.
// ConvertPrintedOrderConfig: the order-ticket layout, every field copied; `Font` stays 0 (the layout
//   message has none; a caller that has one sets it).
// ConvertPrinterConfigs (no span): one record per message in order; the first failure stops it and comes
//   back with the list as far as filled.
// ConvertDepositSpecificationConfig (span): the single payment type's id (when that message is present;
//   absent leaves the zero id and empty text), then each listed payment type's id ([] when none), all
//   required, a failure reported with CaptureError and returned with the default record.
// ConvertCounter / ConvertCounters (span): the message has no id, so every conversion gives the record a
//   freshly generated object id; never fail.
// ConvertLogo (span): `logo_id` required, reported with CaptureError; `Id` kept as text, unparsed; the
//   image copied undecoded. ConvertLogos (no span): stops at the first failure, list as far as filled.
// ConvertTipConfiguration (no context): `automatic_payment_type_id` required, not reported; then the tax
//   group (absent: none; a failure returned, reported by the tax-group converter); the intervals ([] when
//   none) by ConvertIntervalConfig, which never fails and copies the tips into a present list.
//
// Thread safety: stateless; safe from any thread (counter ids come from a thread-safe generator).
#pragma once

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/deposit_specification.h"
#include "onpremise-api/DataStructures/printers.h"
#include "onpremise-api/DataStructures/register_settings.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::PrinterConfig> ConvertPrinterConfig(const platform::Context& ctx,
                                                                      const TarnoEndpointAPI_gRPC::PrinterConfig& printer);

DataConversion::Partial<platform::List<DataStructures::PrinterConfig>> ConvertPrinterConfigs(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::PrinterConfig>& printers);

DataStructures::PrintedOrderConfig ConvertPrintedOrderConfig(const TarnoEndpointAPI_gRPC::PrintedOrderConfig& layout);

platform::Result<DataStructures::DepositSpecificationConfig> ConvertDepositSpecificationConfig(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::DepositSpecificationConfig& config);

DataStructures::Counter ConvertCounter(const platform::Context& ctx, const TarnoEndpointAPI_gRPC::Counter& counter);

platform::List<DataStructures::Counter> ConvertCounters(const platform::Context& ctx,
                                                        const DataConversion::Repeated<TarnoEndpointAPI_gRPC::Counter>& counters);

platform::Result<DataStructures::Logo> ConvertLogo(const platform::Context& ctx, const TarnoEndpointAPI_gRPC::Logo& logo);

DataConversion::Partial<platform::List<DataStructures::Logo>> ConvertLogos(
    const platform::Context& ctx, const DataConversion::Repeated<TarnoEndpointAPI_gRPC::Logo>& logos);

platform::Result<DataStructures::TipsConfiguration> ConvertTipConfiguration(const TarnoEndpointAPI_gRPC::Tip& tip);

DataStructures::IntervalConfig ConvertIntervalConfig(const TarnoEndpointAPI_gRPC::IntervalConfig& interval);

}  // namespace TarnoGrpcToStruct
