/*
 * Copies a snapshot of the fuel station into its protobuf message, station fields first, then
 * grades, then pumps through their own converter. Parts a pump may lack are tested before they are
 * touched, so that the receiver can tell a missing part from one full of zeros. Nothing is looked
 * up or kept between calls.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/doms_gas_station_state.h"

namespace TarnoStructToGrpc {

namespace pb = TarnoEndpointAPI_gRPC;
namespace cds = CommonLib::DataStructures;

pb::DomsPump domsPumpToGrpc(const cds::DomsPump& pump) {
  pb::DomsPump out;
  out.set_fuel_pump_id(pump.FuelPumpId);
  out.set_state_name(pump.StateName);
  out.set_main_state(pump.MainState);
  out.set_online(pump.Online);
  out.set_in_error(pump.InError);
  out.set_locked_by_pos(pump.LockedByPos);
  out.set_lock_id(pump.LockId);
  // Calling mutable_error() already creates the sub-message, even if nothing is set in it. It
  // therefore has to stay inside the test; outside it, a pump without an error would arrive with
  // an empty one. The same holds for the running fuelling and the totals below.
  if (pump.Error) {
    auto* error = out.mutable_error();
    error->set_code(pump.Error->Code);
    error->set_code_name(pump.Error->CodeName);
    error->set_date_and_time(pump.Error->DateAndTime);
    error->set_pump_error_code(pump.Error->PumpErrorCode);
  }
  if (pump.ActiveFueling) {
    auto* fueling = out.mutable_active_fueling();
    fueling->set_grade_id(pump.ActiveFueling->GradeId);
    fueling->set_volume(pump.ActiveFueling->Volume);
    fueling->set_amount(pump.ActiveFueling->Amount);
    fueling->set_flow_rate(pump.ActiveFueling->FlowRate);
  }
  for (const auto& transaction : pump.Transactions) {
    auto* t = out.add_transactions();
    t->set_transaction_id(transaction.TransactionId);
    t->set_lock_id(transaction.LockId);
    t->set_grade_id(transaction.GradeId);
    t->set_volume(transaction.Volume);
    t->set_amount(transaction.Amount);
    t->set_is_error(transaction.IsError);
  }
  if (pump.Totals) {
    auto* totals = out.mutable_totals();
    totals->set_grand_volume(pump.Totals->GrandVolume);
    totals->set_grand_amount(pump.Totals->GrandAmount);
    for (const auto& grade : pump.Totals->Grades) {
      auto* g = totals->add_grades();
      g->set_grade_id(grade.GradeId);
      g->set_volume(grade.Volume);
      g->set_amount(grade.Amount);
    }
  }
  return out;
}

pb::DomsGasStationState ConvertDomsGasStationState(const cds::DomsGasStationState& state) {
  pb::DomsGasStationState out;
  out.set_cash_register_name(state.CashRegisterName);
  out.set_enabled(state.Enabled);
  out.set_connected(state.Connected);
  out.set_host(state.Host);
  out.set_protocol(state.Protocol);
  out.set_pos_id(state.PosId);
  out.set_version(state.Version);
  out.set_currency(state.Currency);
  out.set_last_error(state.LastError);
  out.set_state_timestamp(state.StateTimestamp.UnixMilli());
  // Without the test, a station that never had an error would send the zero time as a number that
  // looks like a recorded moment.
  if (!state.LastErrorTimestamp.IsZero()) out.set_last_error_timestamp(state.LastErrorTimestamp.UnixMilli());
  for (const auto& grade : state.Grades) {
    auto* g = out.add_grades();
    g->set_grade_id(grade.GradeId);
    g->set_name(grade.Name);
    // An unmapped grade leaves the product id empty, while its product name and price are still
    // copied, so readers must test the id and not the name.
    if (grade.IsMapped()) g->set_product_id(grade.ProductId.Hex());
    g->set_product_name(grade.ProductName);
    g->set_price(grade.Price);
  }
  for (const auto& pump : state.Pumps) *out.add_pumps() = domsPumpToGrpc(pump);
  return out;
}

}  // namespace TarnoStructToGrpc
