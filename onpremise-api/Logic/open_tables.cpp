/*
 * Answers the query for open tables requiring closure with a not-available error, reading no
 * store.
 */
#include "onpremise-api/Logic/controller.h"

namespace Logic {

platform::Result<platform::List<DataStructures::OpenTable>> Controller::GetOpenTablesRequiringClosure(
    const platform::Context&) {
  return platform::Fail(Seams::NotAvailable("open tables", "GetOpenTablesRequiringClosure"));
}

}  // namespace Logic
