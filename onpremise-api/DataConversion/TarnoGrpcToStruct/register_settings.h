// The cash register and what it is set up with, message to record: the register with its business unit
// (address, receipt, turnover, foreign-invoice, order-numbering, work-time and forecourt settings), the
// register's enabled status, the fiscal signing certificate, the front ends' display settings, the
// register's own settings and the integration switches. One direction only.
//
// Kinds of id fields: required (24 hex digits, anything else fails the converter), lenient (a text
// that does not read is the zero id, silently) and id lists (ArrayToPrimitiveObjectId: each bad text the
// zero id, reported plainly). Times are Unix seconds read into the machine's zone (0 is the epoch).
// Message fields not named below are not read; record fields not named keep their defaults.
//
// ConvertCashRegisterWithBusinessUnit (span): `id`, `client_id`, `printer_id` (required, in this order),
//   then the business unit by ConvertBusinessUnit; an absent business unit is read as an empty one and so
//   fails on its id. The first failure gives the default record and that error, not reported. The
//   register's own label is copied as text; `logo_id` and `disabled` are not read (`Disabled` stays
//   false: the enabled status travels in CashRegisterStatus). Currency, client alias and slip settings
//   are copied (absent: empty); the payment-terminal configuration goes through FromProto, and when that
//   gives none (absent, no terminal data, or data of a kind it does not handle) the record keeps the
//   defaults: not integrated, empty provider, no data.
// ConvertBusinessUnit (span): `id`, `warehouse_id` (required), `logo_id` (lenient) and the receipt
//   configuration's transfer-table id (required), in this order; an absent receipt configuration fails on
//   that empty id. Failures are not reported. Line spacing comes from the receipt configuration (the
//   unit's own `line_spacing` and currency configuration are not read). Turnover, foreign-invoice and
//   order-numbering settings are copied (absent: all false / empty).
// ConvertEmployeeWorkTimeConfig: absent stays absent; exception ids as an id list ([] when none).
// ConvertDomsConfig: absent gives the default record (no mapping lists); present gives lists ([] when
//   none) whose product and register ids are lenient. Never fails.
// ConvertCashRegisterStatus (span): flag and time copied; never fails; an absent message (the default
//   instance) gives not disabled at the epoch.
// ConvertFursCertificate (span): `id` required, not reported; the key text copied as it comes, unparsed.
// ConvertWebConfig (span): `id` required, a failure reported with CaptureError; the rest copied.
// ConvertCashRegisterConfig (span): `id` required, reported with CaptureError; the category ids copied as
//   texts, unparsed (none: no list); `BiggerFontForMidOrderPrint` stays false.
// ConvertIntegrationsConfig (span): the one switch copied; never fails.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/business_unit.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/register_notices.h"
#include "onpremise-api/DataStructures/register_settings.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::CashRegisterWithBusinessUnit> ConvertCashRegisterWithBusinessUnit(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::CashRegisterWithBusinessUnit& cashRegister);

platform::Result<DataStructures::BusinessUnit> ConvertBusinessUnit(const platform::Context& ctx,
                                                                    const TarnoEndpointAPI_gRPC::BusinessUnit& unit);

std::optional<DataStructures::EmployeeWorkTimeConfig> ConvertEmployeeWorkTimeConfig(
    const TarnoEndpointAPI_gRPC::EmployeeWorkTimeConfig* config);

DataStructures::DomsConfig ConvertDomsConfig(const TarnoEndpointAPI_gRPC::DomsConfig* config);

DataStructures::CashRegisterStatus ConvertCashRegisterStatus(const platform::Context& ctx,
                                                             const TarnoEndpointAPI_gRPC::cashRegisterStatus& status);

platform::Result<DataStructures::FURSCertificate> ConvertFursCertificate(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::Certificate& certificate);

platform::Result<DataStructures::WebConfig> ConvertWebConfig(const platform::Context& ctx,
                                                              const TarnoEndpointAPI_gRPC::WebConfig& config);

platform::Result<DataStructures::CashRegisterConfig> ConvertCashRegisterConfig(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::cashRegisterConfiguration& config);

platform::Result<DataStructures::IntegrationsConfig> ConvertIntegrationsConfig(
    const platform::Context& ctx, const TarnoEndpointAPI_gRPC::IntegrationsConfig& config);

}  // namespace TarnoGrpcToStruct
