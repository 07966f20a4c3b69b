/*
 * Makes three store reads under one 15-second context, each needing the one before it, and passes
 * the resulting register to the function that writes the tags. Nothing is written until the last
 * check has passed, so an early return cannot leave a mix of old and new tags.
 */
#include "onpremise-api/services/SentryTags/sentry_tags.h"

#include <chrono>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/sentry/client.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"

namespace SentryTags {

void Set(DB::Schema& schema, DB::Configuration& configuration) {
  auto [ctx, release] = platform::Context::Background().WithTimeout(std::chrono::seconds(15));
  // The destructor calls the cancel function on each return path, the early ones included. It
  // holds `release` by reference, which works because `release` is declared first and so outlives
  // the guard.
  struct Release {
    platform::CancelFunc& fn;
    ~Release() { fn(); }
  } releaseOnReturn{release};

  // Before the first download there is no current catalogue set to read the register from.
  auto identity = configuration.GetOnPremiseData(ctx);
  // A failed read and a missing first download end the same way.
  if (!identity || !identity->SuccessfulFirstDownload) return;
  auto sets = schema.GetDatabaseConfig(ctx);
  if (!sets) return;
  auto cashRegister = configuration.GetCashRegister(ctx, sets->CurrentlyUsedDatabase);
  if (!cashRegister || cashRegister->Id.IsZero()) return;
  SetCashRegisterData(*cashRegister);
}

void SetCashRegisterData(const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
  platform::sentry::SetTag("CASH_REGISTER_ID", cashRegister.Id.Hex());
  platform::sentry::SetTag("CASH_REGISTER_NAME", cashRegister.CashRegisterId);
  platform::sentry::SetTag("CLIENT_ID", cashRegister.ClientId.Hex());
  platform::sentry::SetTag("CLIENT_TAX_NUMBER", std::to_string(cashRegister.ClientTaxNumber));
  platform::sentry::SetTag("CLIENT_NAME", cashRegister.ClientName);
  platform::sentry::SetTag("CLIENT_ALIAS", cashRegister.Client.Alias);
  platform::sentry::SetTag("PRINTER_ID", cashRegister.PrinterId.Hex());
  platform::sentry::SetTag("IS_TAX_PAYER", cashRegister.IsTaxPayer ? "true" : "false");
}

}  // namespace SentryTags
