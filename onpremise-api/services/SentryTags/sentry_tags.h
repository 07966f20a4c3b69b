// SentryTags: the tags that name this installation's cash register and client on every error report.
//
// Set reads the cash register of the current catalogue set from the store (the current set from the
// schema, the register from the configuration) and tags the error tracker's process-wide scope with it. It
// gives up quietly, leaving the tags as they were, when no catalogue has been downloaded yet, when a read
// fails or takes longer than 15 seconds, or when the stored register has no id: missing tags are no error.
// SetCashRegisterData tags the scope with a given register (the cloud link calls it each time it stores a
// downloaded one), replacing earlier values of the same tags.
//
// Thread safety: both may be called from any thread; the error tracker serialises access to its scope,
// and a report carries the tags as they stand when it is made.
#pragma once

#include "onpremise-api/DataStructures/business_unit.h"

namespace DB {
class Configuration;
class Schema;
}  // namespace DB

namespace SentryTags {

void Set(DB::Schema& schema, DB::Configuration& configuration);

// "CASH_REGISTER_ID", "CASH_REGISTER_NAME", "CLIENT_ID", "CLIENT_TAX_NUMBER", "CLIENT_NAME",
// "CLIENT_ALIAS", "PRINTER_ID" and "IS_TAX_PAYER" ("true" or "false").
void SetCashRegisterData(const DataStructures::CashRegisterWithBusinessUnit& cashRegister);

}  // namespace SentryTags
