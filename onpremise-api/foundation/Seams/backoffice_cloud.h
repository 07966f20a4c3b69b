// BackofficeCloud: what the back office's services ask of the cloud: the register's notices, the time
// events logged at this register, the daily cash-ups and the tables the reservation service holds
// reserved. One call each; nothing is stored here, the business logic keeps the store.
//
// Absent form (AbsentBackofficeCloud): every call answers "cloud link: <operation>: not available".
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/delivery.h"
#include "onpremise-api/DataStructures/staff.h"

// The cloud message of a cash-up. Only declared here: the generated schema header is very large, and the
// units that build this message include it themselves.
namespace TarnoEndpointAPI_gRPC {
class DepositSpecification;
}  // namespace TarnoEndpointAPI_gRPC

namespace Seams {

class BackofficeCloud {
 public:
  virtual ~BackofficeCloud() = default;

  // The cloud's complete notice list. A failed call is reported by the link and returned.
  virtual platform::Result<platform::List<DataStructures::CashRegisterNotice>> GetCashRegisterNoticesArrayGrpc(
      const platform::Context& ctx) = 0;
  // Sends one time event logged at this register; sent only while connected, a failure reported by the
  // link and returned.
  virtual platform::Result<void> LogEmployeeTimeEvent(const platform::Context& ctx,
                                                      const DataStructures::TimeEvent& event) = 0;
  // The cash-up saved at this register, as the cloud message, in the cloud's store. A failed call is
  // returned unreported (the caller reports).
  virtual platform::Result<void> CreateOrUpdateDepositSpecification(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::DepositSpecification& deposit) = 0;
  // The minute exchange: sends `today` (this register's cash-ups of the business day) and answers the
  // cloud's cash-ups of the day (possibly none). A failed call is reported and returned.
  virtual platform::Result<platform::List<DataStructures::DepositSpecification>> GetDepositSpecificationsArrayGrpc(
      const platform::Context& ctx, const platform::List<DataStructures::DepositSpecification>& today) = 0;
  // The tables the reservation service holds reserved for this business unit, as the cloud answers them;
  // a failed call is returned (reported by the link).
  virtual platform::Result<platform::List<DataStructures::ResvoReservedTable>> GetResvoReservedTables(
      const platform::Context& ctx) = 0;
};

class AbsentBackofficeCloud : public virtual BackofficeCloud {
 public:
  platform::Result<platform::List<DataStructures::CashRegisterNotice>> GetCashRegisterNoticesArrayGrpc(
      const platform::Context& ctx) override;
  platform::Result<void> LogEmployeeTimeEvent(const platform::Context& ctx,
                                              const DataStructures::TimeEvent& event) override;
  platform::Result<void> CreateOrUpdateDepositSpecification(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::DepositSpecification& deposit) override;
  platform::Result<platform::List<DataStructures::DepositSpecification>> GetDepositSpecificationsArrayGrpc(
      const platform::Context& ctx, const platform::List<DataStructures::DepositSpecification>& today) override;
  platform::Result<platform::List<DataStructures::ResvoReservedTable>> GetResvoReservedTables(
      const platform::Context& ctx) override;
};

}  // namespace Seams
