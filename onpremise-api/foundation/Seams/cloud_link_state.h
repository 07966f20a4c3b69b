// CloudLinkState: the cloud link's own state as the link area of the business logic drives it: the
// connection (probe, dial), the command stream and the interval scheduler's stop signal, the cloud's view
// of this register, and the hooks through which the link calls back into the business logic (set once by
// the composition root).
//
// Absent form (AbsentCloudLinkState): the calls answer "cloud link: <operation>: not available"; the
// stream and scheduler controls do nothing, hooks are kept nowhere, and the scheduler's stop signal is
// given already (nothing could ever give it later).
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/cash_register.h"

namespace DataStructures {
struct OpenTable;
struct WoltOrderBill;
}  // namespace DataStructures

namespace Seams {

// Functions of the business logic that the cloud link calls back. A hook left empty is skipped.
struct CloudHooks {
  // The sync round; the flag asks the cloud to send the result to every cash register.
  std::function<platform::Result<void>(const platform::Context&, bool sendToAll)> syncWithCloud;
  // Starts the interval scheduler after the first successful full download, on a thread of the business
  // logic's own, and returns at once.
  std::function<void(const platform::Context&)> startIntervalSync;
  // Prints a delivery order's ticket (with `firstTime`, only its lines not printed yet).
  std::function<platform::Result<void>(const platform::Context&, const std::string& database, bool firstTime,
                                       const DataStructures::WoltOrderBill&)>
      printWoltOrder;
  // Pushes a table that the link opened here for a received bill, when and as the business logic pushes
  // its own tables; returns at once.
  std::function<void(const DataStructures::OpenTable&)> pushOpenedTable;
  // Run in this order at the end of every full download that switched the catalogue set; the first error
  // becomes the download's.
  std::vector<std::function<platform::Result<void>(const platform::Context&)>> initFuncs;
};

class CloudLinkState {
 public:
  virtual ~CloudLinkState() = default;

  virtual void SetHooks(CloudHooks hooks) = 0;

  // Probes reachability and the installation's token: the cloud's answer ("World" when all is well),
  // "error" without error for any failed call, except the cloud's refusal of the token, which fails with
  // the refusal's text.
  virtual platform::Result<std::string> SayHelloWorld(const platform::Context& ctx) = 0;
  // For an adopted installation: dials the cloud with the stored token and runs the full download;
  // otherwise nothing.
  virtual platform::Result<void> EstablishConnection(const platform::Context& ctx) = 0;
  // Starts the command-stream keeper unless one runs; returns at once.
  virtual void ConnectGrpcStream() = 0;
  // Ends the open command stream; ends the interval scheduler's loop. Each acts once per signal.
  virtual void DisableSyncing() = 0;
  virtual void DisableIntervalSyncing() = 0;
  // Clears the flag that says a stream attempt runs, when the link is found lost.
  virtual void ClearSyncingEnabled() = 0;
  // A fresh stop signal for the interval scheduler, replacing the last: a context that is done once
  // DisableIntervalSyncing runs.
  virtual platform::Context NewIntervalSyncingSignal() = 0;

  // This cash register's disabled status as the cloud holds it.
  virtual platform::Result<DataStructures::CashRegisterStatus> GetCashRegisterStatus(
      const platform::Context& ctx) = 0;
};

class AbsentCloudLinkState : public virtual CloudLinkState {
 public:
  void SetHooks(CloudHooks hooks) override;
  platform::Result<std::string> SayHelloWorld(const platform::Context& ctx) override;
  platform::Result<void> EstablishConnection(const platform::Context& ctx) override;
  void ConnectGrpcStream() override;
  void DisableSyncing() override;
  void DisableIntervalSyncing() override;
  void ClearSyncingEnabled() override;
  platform::Context NewIntervalSyncingSignal() override;
  platform::Result<DataStructures::CashRegisterStatus> GetCashRegisterStatus(const platform::Context& ctx) override;
};

}  // namespace Seams
