// Slips of card-terminal, card-scheme and wallet transactions: stored once under the UUID the payment
// code gave them, read back for printing and reprinting.
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using platform::Context;
using platform::Result;
using platform::kv::Txn;

Result<void> BoltDB::CreatePosSlip(const Context& ctx, const DataStructures::PosSlip& slip) {
  return update(ctx, "CreatePosSlip", [&](Txn& tx) { return writeAt(tx, {kSlips}, slip.PosSlipOutcome.Uuid, slip); });
}

Result<DataStructures::PosSlip> BoltDB::GetPosSlipById(const Context& ctx, const std::string& slipId) {
  return view(ctx, "GetPosSlipById", [&](Txn& tx) { return recordAt<DataStructures::PosSlip>(tx, {kSlips}, slipId); });
}

Result<void> BoltDB::CreateMojeKarteSlip(const Context& ctx, const DataStructures::MojeKarteSlip& slip) {
  return update(ctx, "CreateMojeKarteSlip", [&](Txn& tx) { return writeAt(tx, {kMojeKarteSlips}, slip.Uuid, slip); });
}

Result<DataStructures::MojeKarteSlip> BoltDB::GetMojeKarteSlipById(const Context& ctx, const std::string& slipId) {
  return view(ctx, "GetMojeKarteSlipById",
              [&](Txn& tx) { return recordAt<DataStructures::MojeKarteSlip>(tx, {kMojeKarteSlips}, slipId); });
}

}  // namespace BoltDB
