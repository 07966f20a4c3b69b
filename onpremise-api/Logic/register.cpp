/*
 * Reads the cash register with its business unit through inCatalogue, which hands the callback the
 * database to query.
 */
#include "onpremise-api/Logic/controller.h"

namespace Logic {

platform::Result<DataStructures::CashRegisterWithBusinessUnit> Controller::GetCashRegister(
    const platform::Context& ctx) {
  return inCatalogue(ctx, "GetCashRegister", [&](const platform::Context& ctx, const std::string& database) {
    return db->GetCashRegister(ctx, database);
  });
}

}  // namespace Logic
