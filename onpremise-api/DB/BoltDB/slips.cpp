// Slips of card-terminal, card-scheme and wallet transactions: stored once under the UUID the payment
// code gave them, read back for printing and reprinting.
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/payments_store.h"

namespace BoltDB {

using platform::Context;
using platform::Result;
using platform::kv::Txn;

Result<void> PaymentsStore::CreatePosSlip(const Context& ctx, const DataStructures::PosSlip& slip) {
  // The key is the UUID inside the slip's outcome. Writing a second slip with the same UUID
  // replaces the first, and an empty UUID makes the write fail.
  return update(ctx, "CreatePosSlip", [&](Txn& tx) { return writeAt(tx, {kSlips}, slip.PosSlipOutcome.Uuid, slip); });
}

Result<DataStructures::PosSlip> PaymentsStore::GetPosSlipById(const Context& ctx, const std::string& slipId) {
  // An unknown id gives a not-found error, which is also reported because view defaults to
  // Reports::All.
  return view(ctx, "GetPosSlipById", [&](Txn& tx) { return recordAt<DataStructures::PosSlip>(tx, {kSlips}, slipId); });
}

Result<void> PaymentsStore::CreateMojeKarteSlip(const Context& ctx, const DataStructures::MojeKarteSlip& slip) {
  // These slips have a bucket of their own, so a UUID also used in kSlips neither overwrites nor
  // finds a slip of the other kind.
  return update(ctx, "CreateMojeKarteSlip", [&](Txn& tx) { return writeAt(tx, {kMojeKarteSlips}, slip.Uuid, slip); });
}

Result<DataStructures::MojeKarteSlip> PaymentsStore::GetMojeKarteSlipById(const Context& ctx,
                                                                          const std::string& slipId) {
  return view(ctx, "GetMojeKarteSlipById",
              [&](Txn& tx) { return recordAt<DataStructures::MojeKarteSlip>(tx, {kMojeKarteSlips}, slipId); });
}

}  // namespace BoltDB
