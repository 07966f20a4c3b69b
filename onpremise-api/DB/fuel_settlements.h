// DB::FuelSettlements: the fuel transactions an issued bill sold, kept from just before the issued bill is
// stored until the forecourt controller has cleared them (root bucket "fuel_settlements"). A record holds
// what the clear needs (pump, sequence number, the collected raw volume and money) so that the clear never
// depends on the forecourt client's cache, and survives a restart between the issue and the clear.
//
// Callers may assume:
// - Records are keyed by issued-bill uuid, pump id and sequence number; a second create under the same
//   key replaces the first. A group create stores all of its records in one write, or none.
// - A listing answers every record in key order (an empty list for a missing bucket); the first record
//   that does not decode fails it.
// - A delete of a key that is not stored is no error.
//
// Every operation follows the store's conventions (db.h).
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"

namespace DB {

struct FuelSettlement {
  std::string IssuedBillUUId;
  std::string OpenBillUUId;
  std::string FuelPumpId;
  std::string TransSeqNo;
  std::string VolumeRaw;  // as the controller reported them when the transaction was collected
  std::string MoneyRaw;
  // The fuel line, for the journal of the clear.
  std::string ProductUUId;
  std::string ProductId;
  std::string ProductName;
  platform::Time CreatedAt;

  // Issued-bill uuid, pump id and sequence number, joined by "/".
  std::string Key() const { return IssuedBillUUId + "/" + FuelPumpId + "/" + TransSeqNo; }

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = FuelSettlement;
    return Fields(Field<&T::IssuedBillUUId>("issued_bill_uuid"), Field<&T::OpenBillUUId>("open_bill_uuid"),
                  Field<&T::FuelPumpId>("fuel_pump_id"), Field<&T::TransSeqNo>("trans_seq_no"),
                  Field<&T::VolumeRaw>("volume_raw"), Field<&T::MoneyRaw>("money_raw"),
                  Field<&T::ProductUUId>("product_uuid"), Field<&T::ProductId>("product_id"),
                  Field<&T::ProductName>("product_name"), Field<&T::CreatedAt>("created_at"));
  }
  friend bool operator==(const FuelSettlement&, const FuelSettlement&) = default;
};

class FuelSettlements {
 public:
  virtual ~FuelSettlements() = default;

  virtual platform::Result<void> CreateFuelSettlements(const platform::Context& ctx,
                                                       const platform::List<FuelSettlement>& records) = 0;
  virtual platform::Result<platform::List<FuelSettlement>> GetFuelSettlements(const platform::Context& ctx) = 0;
  virtual platform::Result<void> DeleteFuelSettlement(const platform::Context& ctx, const FuelSettlement& record) = 0;
};

}  // namespace DB
