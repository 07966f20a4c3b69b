/*
 * Serves the cash register's settings and status, and carries out its drawer, test print and reset
 * actions. Settings are read through catalogueSet.inCatalogue, which gives each callback a context
 * and a database name to pass to configuration. Print jobs take their target from the PrinterId of
 * the register read there. The clock gap joins three collaborators: status decides whether the
 * cloud is asked, clock gives the local time and configuration keeps the result. A reset closes
 * the store through schema, deletes its file and then ends the process by way of exitProcess.
 */
#include "onpremise-api/Logic/core/register_settings.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/platform/log/log.h"
#include "libs/platform/sentry/client.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DB/store_path.h"
#include "onpremise-api/DataStructures/report_types.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/cloud_clock.h"
#include "onpremise-api/foundation/Seams/print_dispatcher.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

// Ends the process without running static destructors or atexit handlers. Nothing would flush
// pending error reports and log lines after that, so both are flushed first, with 2 seconds and 1
// second given for it.
void exitNow(int status) {
  platform::sentry::Flush(std::chrono::seconds(2));
  platform::log::Flush(std::chrono::seconds(1));
  // Requests may still run on other threads; nothing is torn down under them.
  std::_Exit(status);
}

}  // namespace

// Where a member and a parameter share a name, the name in the parentheses means the parameter.
// exitProcess starts as exitNow, and ResetCashRegister ends the process through that member, not
// by calling exitNow itself.
RegisterSettings::RegisterSettings(CatalogueSet& catalogueSet, DB::Schema& schema, DB::Configuration& configuration,
                                   DB::Catalogue& catalogue, Seams::CloudClock& cloud, Seams::PrintDispatcher& printer,
                                   MutexLock::SharedStatus& status, const Clock& clock)
    : exitProcess(exitNow),
      catalogueSet(catalogueSet),
      schema(schema),
      configuration(configuration),
      catalogue(catalogue),
      cloud(cloud),
      printer(printer),
      status(status),
      clock(clock) {}

// Asks the catalogue directly: no database name is needed, no span is opened and there is no error
// for the caller to handle.
std::uint64_t RegisterSettings::CatalogueVersion() { return catalogue.GetCatalogueVersion(); }

platform::Result<DataStructures::CashRegisterWithBusinessUnit> RegisterSettings::GetCashRegister(
    const platform::Context& ctx) {
  // The lambda's own ctx hides the method's, so configuration is called with the context that
  // inCatalogue supplies. Keep it that way in new callbacks, or the read would run under the outer
  // context.
  return catalogueSet.inCatalogue(ctx, "GetCashRegister",
                                  [&](const platform::Context& ctx, const std::string& database) {
                                    return configuration.GetCashRegister(ctx, database);
                                  });
}

platform::Result<DataStructures::WebConfig> RegisterSettings::GetWebConfig(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetWebConfig", [&](const platform::Context& ctx, const std::string& database) {
    return configuration.GetWebConfig(ctx, database);
  });
}

platform::Result<DataStructures::PrinterConfig> RegisterSettings::GetPrinterConfig(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetPrinterConfig",
                                  [&](const platform::Context& ctx,
                                      const std::string& database) -> platform::Result<DataStructures::PrinterConfig> {
                                    // The printer's configuration is found by the id stored in the
                                    // register, so the register comes first and its error ends the
                                    // lookup. Both reads use one database name, so id and
                                    // configuration come from the same catalogue.
                                    auto cashRegister = configuration.GetCashRegister(ctx, database);
                                    if (!cashRegister) return platform::Fail(cashRegister.error());
                                    return configuration.GetPrinterConfigById(ctx, database, cashRegister->PrinterId);
                                  });
}

platform::Result<DataStructures::CashRegisterConfig> RegisterSettings::GetCashRegisterConfig(
    const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetCashRegisterConfig",
                                  [&](const platform::Context& ctx, const std::string& database) {
                                    return configuration.GetCashRegisterConfig(ctx, database);
                                  });
}

platform::Result<DataStructures::TipsConfiguration> RegisterSettings::GetTipConfiguration(
    const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetTipConfiguration",
                                  [&](const platform::Context& ctx, const std::string& database) {
                                    return configuration.GetTipConfiguration(ctx, database);
                                  });
}

platform::Result<DataStructures::CourseMenuConfiguration> RegisterSettings::GetCourseMenuConfiguration(
    const platform::Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "GetCourseMenuConfiguration",
                                  [&](const platform::Context& ctx, const std::string& database) {
                                    return configuration.GetCourseMenuConfiguration(ctx, database);
                                  });
}

platform::Result<DataStructures::DomsConfig> RegisterSettings::getDOMSConfiguration(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(
      ctx, "GetDOMSConfiguration",
      [&](const platform::Context& ctx, const std::string& database) -> platform::Result<DataStructures::DomsConfig> {
        // There is no separate read for this configuration: it is part of the register's business
        // unit, so the whole register is loaded and the one member is moved out of the local
        // result.
        auto cashRegister = configuration.GetCashRegister(ctx, database);
        if (!cashRegister) return platform::Fail(cashRegister.error());
        return std::move(cashRegister->BusinessUnit.DomsConfig);
      });
}

platform::Result<bool> RegisterSettings::IsCashRegisterConfirmedWithFURSLocal(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(
      ctx, "IsCashRegisterConfirmedWithFURSLocal",
      [&](const platform::Context& ctx, const std::string& database) -> platform::Result<bool> {
        auto cashRegister = configuration.GetCashRegister(ctx, database);
        if (!cashRegister) {
          // A failed read is captured here as well as returned. The result has three outcomes:
          // confirmed, not confirmed, and unknown because the register could not be read.
          CustomSentry::CaptureError(ctx, cashRegister.error());
          return platform::Fail(cashRegister.error());
        }
        return cashRegister->BusinessUnit.ConfirmedWithFURS;
      });
}

platform::Result<DataStructures::CashRegisterDeleted> RegisterSettings::GetCashRegisterDeleted(
    const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetCashRegisterDeleted", kSpanType);
  return configuration.GetCashRegisterDeleted(span.Ctx());
}

platform::Time RegisterSettings::GetCashRegisterLastSyncTime(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetCashRegisterLastSyncTime", kSpanType);
  // The time is taken from the shared status, not from the store, so this call needs no database
  // and cannot return an error.
  return status.GetLastSuccessfulSyncTime();
}

platform::Result<std::string> RegisterSettings::GetCashRegisterVersion(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetCashRegisterVersion", kSpanType);
  // getenv returns null for an unset variable, and a string must not be built from null; "dev"
  // takes its place. An empty VERSION is passed on as it is.
  const char* version = std::getenv("VERSION");
  return std::string(version != nullptr ? version : "dev");
}

// Despite its name, this yields a difference in milliseconds. Connected, it asks the cloud, stores
// the new difference and returns it; not connected, it returns the stored one. When the cloud or
// the write fails, the caller gets that error even if an older difference is stored.
platform::Result<std::int64_t> RegisterSettings::GetServerTime(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetServerTime", kSpanType);
  if (status.GetConnectedStatus()) {
    auto cloudMillis = cloud.GetServerTime(span.Ctx());
    if (!cloudMillis) return platform::Fail(cloudMillis.error());
    // The local clock is read after the cloud has answered, so the time that the answer took to
    // arrive counts towards the difference.
    const auto local = clock.now();
    // Only the size of the difference is kept, not which clock is ahead: cloud 7000 and local 7250
    // give 250, as do cloud 7250 and local 7000.
    const std::int64_t difference = std::llabs(*cloudMillis - local.UnixMilli());
    auto stored = configuration.SetServerTime(
        span.Ctx(), {platform::Time::UnixMilli(*cloudMillis, local.Location()), local, difference});
    if (!stored) return platform::Fail(stored.error());
    return difference;
  }
  auto stored = configuration.GetServerTimeDiff(span.Ctx());
  // Nothing stored yet counts as no difference, so a register that has not been connected so far
  // gets 0. This test singles out ErrNotFound; other errors are returned with the stored result
  // below.
  if (!stored && stored.error().Is(InternalErrors::ErrNotFound)) return 0;
  return stored;
}

platform::Result<void> RegisterSettings::OpenCashDrawer(const platform::Context& ctx, std::int64_t delay) {
  return catalogueSet.inCatalogue(
      ctx, "OpenCashDrawer", [&](const platform::Context& ctx, const std::string& database) -> platform::Result<void> {
        auto cashRegister = configuration.GetCashRegister(ctx, database);
        if (!cashRegister) return platform::Fail(cashRegister.error());
        // The delay travels inside an encoded CashDrawer message. An encoding failure is captured
        // and returned before anything is sent to the printer.
        PrintService::CashDrawer drawer;
        drawer.set_delay(delay);
        auto payload = PrinterService_gRPC::Encode(drawer);
        if (!payload) {
          CustomSentry::CaptureError(ctx, payload.error());
          return platform::Fail(payload.error());
        }
        return printer.Print(ctx, *payload, DataStructures::OpenCashDrawerConst, usercontext::GetLocaleCode(ctx),
                             cashRegister->PrinterId);
      });
}

platform::Result<void> RegisterSettings::GetTestPrintout(const platform::Context& ctx) {
  return catalogueSet.inCatalogue(
      ctx, "GetTestPrintout", [&](const platform::Context& ctx, const std::string& database) -> platform::Result<void> {
        // The locale comes from the request's context, but the target printer is known only from
        // the stored register, hence this read.
        auto cashRegister = configuration.GetCashRegister(ctx, database);
        if (!cashRegister) return platform::Fail(cashRegister.error());
        // A test page has no payload.
        return printer.Print(ctx, std::string(), DataStructures::TestPrintout, usercontext::GetLocaleCode(ctx),
                             cashRegister->PrinterId);
      });
}

platform::Result<void> RegisterSettings::ResetCashRegister(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "ResetCashRegister", kSpanType);
  // Closing has to come before the file is deleted. This is the only failure that leaves the
  // process running: it returns before the removal and before the exit thread is started.
  if (auto closed = schema.CloseBolt(span.Ctx()); !closed) return closed;
  auto path = DB::StorePath();
  std::error_code removeFailed;
  if (path) {
    // With an error code argument, remove does not throw on file system errors. A missing file
    // leaves the code clear, so it counts as removed: the lock file is still tried and the exit
    // status is 0.
    std::filesystem::remove(*path, removeFailed);
    // The lock file beside it belongs to the removed store; a new one is made with the next.
    std::error_code ignored;
    if (!removeFailed) std::filesystem::remove(*path + "-lock", ignored);
  }
  // From here the store is closed for good: the process ends either way, after the answer went out, so
  // that a failed removal does not leave a service answering every request with a closed store.
  const int status = path && !removeFailed ? 0 : 1;
  // exitProcess and status are captured by value because the thread runs on after this method has
  // returned. The wait lets the answer leave before the process ends. Without detach, the
  // destructor of the still joinable thread would call std::terminate right here.
  std::thread([exit = exitProcess, status] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    exit(status);
  }).detach();
  // The caller still learns why a reset failed, though the process is about to end with status 1.
  // The removal message can use the path, since removeFailed stays clear when no path was found.
  if (!path) return platform::Fail(path.error());
  if (removeFailed) return platform::Fail("remove " + *path + ": " + removeFailed.message());
  return {};
}

}  // namespace Logic
