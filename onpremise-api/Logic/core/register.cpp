/*
 * Answers questions about the cash register and runs its drawer, test print and reset actions.
 * Configuration reads go through inCatalogue, which hands a callback the context and the database
 * name to use with db. Printing reads the register first, because its PrinterId says where the job
 * goes. The sync time and the connected state come from mutexLock instead of the store.
 * ResetCashRegister ends the process soon after the store has closed, so no further work should be
 * planned after it.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "onpremise-api/DB/store_path.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/core/core.h"
#include "onpremise-api/pkg/CustomSentry/custom_sentry.h"
#include "onpremise-api/pkg/InternalErrors/errors.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"

namespace Logic {

platform::Result<DataStructures::CashRegisterWithBusinessUnit> Core::GetCashRegister(
    const platform::Context& ctx) {
  // The callback's ctx hides the outer one, so the read runs under the context that inCatalogue
  // passes in. The other callbacks here do the same.
  return inCatalogue(ctx, "GetCashRegister", [&](const platform::Context& ctx, const std::string& database) {
    return db->GetCashRegister(ctx, database);
  });
}

platform::Result<DataStructures::WebConfig> Core::GetWebConfig(const platform::Context& ctx) {
  return inCatalogue(ctx, "GetWebConfig", [&](const platform::Context& ctx, const std::string& database) {
    return db->GetWebConfig(ctx, database);
  });
}

platform::Result<DataStructures::PrinterConfig> Core::GetPrinterConfig(const platform::Context& ctx) {
  return inCatalogue(ctx, "GetPrinterConfig",
                     [&](const platform::Context& ctx,
                         const std::string& database) -> platform::Result<DataStructures::PrinterConfig> {
                       // The register holds only the id of its printer, so two reads are needed.
                       // Both use the same database name, which keeps an id of one catalogue from
                       // being looked up in another.
                       auto cashRegister = db->GetCashRegister(ctx, database);
                       if (!cashRegister) return platform::Fail(cashRegister.error());
                       return db->GetPrinterConfigById(ctx, database, cashRegister->PrinterId);
                     });
}

platform::Result<DataStructures::CashRegisterConfig> Core::GetCashRegisterConfig(const platform::Context& ctx) {
  return inCatalogue(ctx, "GetCashRegisterConfig", [&](const platform::Context& ctx, const std::string& database) {
    return db->GetCashRegisterConfig(ctx, database);
  });
}

platform::Result<DataStructures::TipsConfiguration> Core::GetTipConfiguration(const platform::Context& ctx) {
  return inCatalogue(ctx, "GetTipConfiguration", [&](const platform::Context& ctx, const std::string& database) {
    return db->GetTipConfiguration(ctx, database);
  });
}

platform::Result<DataStructures::CourseMenuConfiguration> Core::GetCourseMenuConfiguration(
    const platform::Context& ctx) {
  return inCatalogue(ctx, "GetCourseMenuConfiguration",
                     [&](const platform::Context& ctx, const std::string& database) {
                       return db->GetCourseMenuConfiguration(ctx, database);
                     });
}

platform::Result<DataStructures::DomsConfig> Core::getDOMSConfiguration(const platform::Context& ctx) {
  return inCatalogue(ctx, "GetDOMSConfiguration",
                     [&](const platform::Context& ctx,
                         const std::string& database) -> platform::Result<DataStructures::DomsConfig> {
                       auto cashRegister = db->GetCashRegister(ctx, database);
                       if (!cashRegister) return platform::Fail(cashRegister.error());
                       // The register is local to this callback and dropped on return, so its
                       // DomsConfig is moved out rather than copied.
                       return std::move(cashRegister->BusinessUnit.DomsConfig);
                     });
}

platform::Result<bool> Core::IsCashRegisterConfirmedWithFURSLocal(const platform::Context& ctx) {
  return inCatalogue(ctx, "IsCashRegisterConfirmedWithFURSLocal",
                     [&](const platform::Context& ctx, const std::string& database) -> platform::Result<bool> {
                       auto cashRegister = db->GetCashRegister(ctx, database);
                       if (!cashRegister) {
                         // The failure is reported and also returned. Callers must keep an error
                         // apart from a plain false, which means that the register was read and is
                         // not marked as confirmed.
                         CustomSentry::CaptureError(ctx, cashRegister.error());
                         return platform::Fail(cashRegister.error());
                       }
                       return cashRegister->BusinessUnit.ConfirmedWithFURS;
                     });
}

platform::Result<DataStructures::CashRegisterDeleted> Core::GetCashRegisterDeleted(
    const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetCashRegisterDeleted", kSpanType);
  return db->GetCashRegisterDeleted(span.Ctx());
}

platform::Time Core::GetCashRegisterLastSyncTime(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetCashRegisterLastSyncTime", kSpanType);
  return mutexLock->GetLastSuccessfulSyncTime();
}

platform::Result<std::string> Core::GetCashRegisterVersion(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetCashRegisterVersion", kSpanType);
  // Only an unset VERSION gives "dev"; a variable set to an empty text gives an empty version.
  const char* version = std::getenv("VERSION");
  return std::string(version != nullptr ? version : "dev");
}

// Returns the gap between the cloud clock and the local one in milliseconds, not a time of day.
// While connected, the gap is measured anew and stored; otherwise the last stored gap is the
// answer. A cloud call that fails while connected returns its error and does not fall back to the
// stored gap.
platform::Result<std::int64_t> Core::GetServerTime(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetServerTime", kSpanType);
  if (mutexLock->GetConnectedStatus()) {
    auto cloudMillis = grpc->GetServerTime(span.Ctx());
    if (!cloudMillis) return platform::Fail(cloudMillis.error());
    const auto local = now();
    // The sign is dropped: with the local clock at 10000, a cloud time of 10500 and one of 9500
    // both give 500.
    const std::int64_t difference = std::llabs(*cloudMillis - local.UnixMilli());
    // The two moments are stored together with their gap, the cloud's expressed in the location of
    // the local time so that both read alike.
    auto stored = db->SetServerTime(span.Ctx(), {platform::Time::UnixMilli(*cloudMillis, local.Location()), local,
                                                 difference});
    if (!stored) return platform::Fail(stored.error());
    return difference;
  }
  auto stored = db->GetServerTimeDiff(span.Ctx());
  // Before any gap has been stored the answer is 0, not an error. Other store errors go on to the
  // caller.
  if (!stored && stored.error().Is(InternalErrors::ErrNotFound)) return 0;
  return stored;
}

platform::Result<void> Core::OpenCashDrawer(const platform::Context& ctx, std::int64_t delay) {
  return inCatalogue(ctx, "OpenCashDrawer",
                     [&](const platform::Context& ctx, const std::string& database) -> platform::Result<void> {
                       auto cashRegister = db->GetCashRegister(ctx, database);
                       if (!cashRegister) return platform::Fail(cashRegister.error());
                       // The drawer is opened by a print job: the delay is encoded as the payload
                       // and the job kind tells the printer side what it is for.
                       PrintService::CashDrawer drawer;
                       drawer.set_delay(delay);
                       auto payload = PrinterService_gRPC::Encode(drawer);
                       if (!payload) {
                         CustomSentry::CaptureError(ctx, payload.error());
                         return platform::Fail(payload.error());
                       }
                       return printRequest->Print(ctx, *payload, DataStructures::OpenCashDrawerConst,
                                                  usercontext::GetLocaleCode(ctx), cashRegister->PrinterId);
                     });
}

platform::Result<void> Core::GetTestPrintout(const platform::Context& ctx) {
  return inCatalogue(ctx, "GetTestPrintout",
                     [&](const platform::Context& ctx, const std::string& database) -> platform::Result<void> {
                       // The register is read only for its PrinterId; without it there is no
                       // printer to address, so the error ends the call.
                       auto cashRegister = db->GetCashRegister(ctx, database);
                       if (!cashRegister) return platform::Fail(cashRegister.error());
                       // A test page has no payload.
                       return printRequest->Print(ctx, std::string(), DataStructures::TestPrintout,
                                                  usercontext::GetLocaleCode(ctx), cashRegister->PrinterId);
                     });
}

platform::Result<void> Core::ResetCashRegister(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "ResetCashRegister", kSpanType);
  // The store is closed before its file is removed. If closing fails, nothing has been deleted and
  // no exit is scheduled, so the process keeps running.
  if (auto closed = db->CloseBolt(span.Ctx()); !closed) return closed;
  auto path = DB::StorePath();
  std::error_code removeFailed;
  if (path) {
    // This overload reports failure through the error code instead of throwing. A file that is
    // already gone is no error, so the reset then still ends with status 0.
    std::filesystem::remove(*path, removeFailed);
    // The lock file beside it belongs to the removed store; a new one is made with the next.
    std::error_code ignored;
    if (!removeFailed) std::filesystem::remove(*path + "-lock", ignored);
  }
  // From here the store is closed for good: the process ends either way, after the answer went out, so
  // that a failed removal does not leave a service answering every request with a closed store.
  const int status = path && !removeFailed ? 0 : 1;
  // The thread outlives this call, so it takes copies of exitProcess and status and touches
  // neither this object nor the stack frame. The 100 ms leave time for the answer to go out. It
  // must be detached, as destroying a joinable thread would terminate the process at once.
  std::thread([exit = exitProcess, status] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    exit(status);
  }).detach();
  // The exit is already scheduled when these errors are returned. removeFailed can be set only
  // when a path was found, so the message below may dereference it.
  if (!path) return platform::Fail(path.error());
  if (removeFailed) return platform::Fail("remove " + *path + ": " + removeFailed.message());
  return {};
}

}  // namespace Logic
