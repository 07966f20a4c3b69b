// RegisterSettings: this installation's cash register as the business logic reads it (the register with
// its business unit, its printer and configuration records, its marks and times), and what the register
// itself does: open its drawer, print a test page, and reset the installation.
//
// The readers take the catalogue set in use (a failure to read its name is reported and returned) and
// return the store's answer as it comes, its not-found included.
//
// Thread safety: every operation may be called from any number of threads at once; exitProcess is set
// before the root is shared.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/business_unit.h"
#include "onpremise-api/DataStructures/printers.h"
#include "onpremise-api/DataStructures/register_notices.h"
#include "onpremise-api/DataStructures/register_settings.h"

namespace DB {
class Catalogue;
class Configuration;
class Schema;
}  // namespace DB
namespace MutexLock {
class SharedStatus;
}
namespace Seams {
class CloudClock;
class PrintDispatcher;
}  // namespace Seams

namespace Logic {

class CatalogueSet;
class Clock;

class RegisterSettings {
 public:
  RegisterSettings(CatalogueSet& catalogueSet, DB::Schema& schema, DB::Configuration& configuration,
                   DB::Catalogue& catalogue, Seams::CloudClock& cloud, Seams::PrintDispatcher& printer,
                   MutexLock::SharedStatus& status, const Clock& clock);
  RegisterSettings(const RegisterSettings&) = delete;
  RegisterSettings& operator=(const RegisterSettings&) = delete;

  // This installation's cash register with its business unit.
  platform::Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegister(const platform::Context& ctx);
  // The store's catalogue version (DB::Catalogue::GetCatalogueVersion): what was read from the set in
  // use, the cash register included, may be kept for as long as it stays the same.
  std::uint64_t CatalogueVersion();
  platform::Result<DataStructures::WebConfig> GetWebConfig(const platform::Context& ctx);
  // The printer of this installation's cash register.
  platform::Result<DataStructures::PrinterConfig> GetPrinterConfig(const platform::Context& ctx);
  platform::Result<DataStructures::CashRegisterConfig> GetCashRegisterConfig(const platform::Context& ctx);
  platform::Result<DataStructures::TipsConfiguration> GetTipConfiguration(const platform::Context& ctx);
  platform::Result<DataStructures::CourseMenuConfiguration> GetCourseMenuConfiguration(const platform::Context& ctx);
  // The business unit's forecourt configuration.
  platform::Result<DataStructures::DomsConfig> getDOMSConfiguration(const platform::Context& ctx);
  // Whether the business unit is confirmed with the tax authority; a failed register read is reported.
  platform::Result<bool> IsCashRegisterConfirmedWithFURSLocal(const platform::Context& ctx);
  // The deleted mark; the empty mark when never set.
  platform::Result<DataStructures::CashRegisterDeleted> GetCashRegisterDeleted(const platform::Context& ctx);
  // The last successful sync time; the zero time before the first sync round.
  platform::Time GetCashRegisterLastSyncTime(const platform::Context& ctx);
  // Environment VERSION when present (even empty), else "dev".
  platform::Result<std::string> GetCashRegisterVersion(const platform::Context& ctx);
  // Milliseconds between the cloud's clock and the local one, never negative: measured and stored while
  // the cloud is connected, else the stored value (0 when none was ever stored).
  platform::Result<std::int64_t> GetServerTime(const platform::Context& ctx);
  // The drawer-opening pulse (the printer service's CashDrawer message with `delay`) on the register's
  // printer. Store and print errors are returned as they come.
  platform::Result<void> OpenCashDrawer(const platform::Context& ctx, std::int64_t delay);
  // A test page (an empty payload) on the register's printer. Store and print errors are returned as
  // they come.
  platform::Result<void> GetTestPrintout(const platform::Context& ctx);
  // Closes the store, removes its file and ends the process with status 0 about 100 ms later, so the
  // answer goes out first. A removal that fails is returned and the process ends with status 1 as well,
  // rather than serve on a closed store.
  platform::Result<void> ResetCashRegister(const platform::Context& ctx);

  // Ends the process with a status (ResetCashRegister); the default flushes the output and exits. Tests
  // set another.
  std::function<void(int status)> exitProcess;

 private:
  CatalogueSet& catalogueSet;
  DB::Schema& schema;
  DB::Configuration& configuration;
  DB::Catalogue& catalogue;
  Seams::CloudClock& cloud;
  Seams::PrintDispatcher& printer;
  MutexLock::SharedStatus& status;
  const Clock& clock;
};

}  // namespace Logic
