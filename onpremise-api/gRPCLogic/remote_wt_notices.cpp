/*
 * Answers the buyer and cash register notice calls with a "not available" error naming the call;
 * the arguments are not read and nothing is sent.
 */
#include "onpremise-api/gRPCLogic/controller.h"

namespace gRPCLogic {

Seams::CreatedBuyer Controller::CreateBuyerGrpc(const platform::Context&, const DataStructures::Buyer&) {
  // Not a Result: the error travels beside an empty first member, so a caller has to look at the
  // error itself.
  return {{}, Seams::NotAvailable("cloud link", "CreateBuyerGrpc")};
}

platform::Result<DataStructures::Buyer> Controller::UpdateBuyerGrpc(const platform::Context&,
                                                                    const DataStructures::Buyer&) {
  return platform::Fail(Seams::NotAvailable("cloud link", "UpdateBuyerGrpc"));
}

platform::Result<platform::List<DataStructures::CashRegisterNotice>> Controller::GetCashRegisterNoticesArrayGrpc(
    const platform::Context&) {
  return platform::Fail(Seams::NotAvailable("cloud link", "GetCashRegisterNoticesArrayGrpc"));
}

}  // namespace gRPCLogic
