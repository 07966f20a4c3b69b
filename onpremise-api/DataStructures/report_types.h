// The local report types, the numbers that the print dispatcher, the cloud's print requests and the
// printouts use, and the print request that carries one to a printer of another cash register.
//
// The print request uses the plain JSON form, every key written.
//
// Thread safety: plain values; const access from many threads is safe.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"

namespace DataStructures {

// A print job for a printer of another cash register, sent through the cloud. Type is a local
// report type (below); Data is written as base64.
struct PrintRequest {
  platform::ObjectId PrinterId;
  std::int64_t Type = 0;
  std::string Uuid;
  platform::Bytes Data;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = DataStructures::PrintRequest;
    return Fields(Field<&T::PrinterId>("printer_id"), Field<&T::Type>("type"), Field<&T::Uuid>("uuid"),
                  Field<&T::Data>("data"));
  }
  friend bool operator==(const DataStructures::PrintRequest&, const DataStructures::PrintRequest&) = default;
};

// Local report types: the numbers that the print dispatcher, the cloud's print requests and the
// printouts use.
inline constexpr std::int64_t InvalidConst = -1;
inline constexpr std::int64_t InvoiceConst = 0;
inline constexpr std::int64_t PrintedOrderConst = 1;
inline constexpr std::int64_t ProductsByEmployeeConst = 2;
inline constexpr std::int64_t EmployeeTurnoverConst = 3;
inline constexpr std::int64_t ProductsTurnoverConst = 4;
inline constexpr std::int64_t CategoriesTurnoverConst = 5;
inline constexpr std::int64_t CashRegisterTurnoverConst = 6;
inline constexpr std::int64_t PaymentTypesTurnoverConst = 7;
inline constexpr std::int64_t ReversalBillsTurnoverConst = 8;
inline constexpr std::int64_t BillsWithDiscountsConst = 9;
inline constexpr std::int64_t StockConst = 10;
inline constexpr std::int64_t EndOfDayTurnoverConst = 11;
inline constexpr std::int64_t RawTextConst = 12;
inline constexpr std::int64_t OpenCashDrawerConst = 13;
inline constexpr std::int64_t TestPrintout = 14;
inline constexpr std::int64_t InformativePrintout = 15;
inline constexpr std::int64_t PrintChangedProducts = 16;
inline constexpr std::int64_t InventorySheetPrintout = 17;
inline constexpr std::int64_t SlipPrintout = 18;
inline constexpr std::int64_t EmployeeTime = 19;
inline constexpr std::int64_t TipsPerPaymentTypesPrintout = 20;
inline constexpr std::int64_t TipWithdrawalSlipPrintout = 21;
inline constexpr std::int64_t BillsWithTipsConst = 22;
inline constexpr std::int64_t MojeKarteSlipPrintout = 23;
inline constexpr std::int64_t ReconciliationPrintout = 24;
inline constexpr std::int64_t ReturnablePackagingPrintout = 25;
inline constexpr std::int64_t ReturnablePackagingStatePrintout = 26;
inline constexpr std::int64_t ReturnablePackagingTurnoverPrintout = 27;
inline constexpr std::int64_t WoltPrintOrder = 28;
inline constexpr std::int64_t PrinterBeep = 29;
inline constexpr std::int64_t MostSoldProductByEmployeePrintout = 30;
inline constexpr std::int64_t IssuedBillsWithNotesPrintout = 31;
inline constexpr std::int64_t OpenTables = 32;
inline constexpr std::int64_t OpenTablesEmployee = 33;
inline constexpr std::int64_t DepositSpecificationPrintout = 34;
inline constexpr std::int64_t BillDetailsPrintout = 35;
inline constexpr std::int64_t BillDetailsIngredientsPrintout = 36;
inline constexpr std::int64_t EmployeeSchedulePrintout = 37;
inline constexpr std::int64_t AllEmployeesSchedulePrintout = 38;
inline constexpr std::int64_t OrderNumberSlipPrintout = 39;

}  // namespace DataStructures
