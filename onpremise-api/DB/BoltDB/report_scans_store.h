// BoltDB::ReportScansStore: the store area DB::ReportScans (DB/report_scans.h) on the shared store (store.h):
// the report sums and lists made from the issued bills of a period. Its operations are in turnover_scans.cpp,
// end_of_day_scan.cpp, bill_list_scans.cpp, most_sold_scan.cpp, report_scan_visit.cpp.
//
// The end of day reads the open tables and the open bills without a table through DB::OpenBills, and the
// most-sold list looks its products up through DB::Catalogue, each a store operation of its own after the
// walk. Both are given to the constructor (BoltDB gives its own areas), so those reads answer as a caller's
// reads would.
//
// Each operation does what DB/report_scans.h says, in the shape of operation.h; the class holds only the Store
// and the areas it is given.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "onpremise-api/DB/BoltDB/store.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/report_scans.h"

namespace BoltDB {

class ReportScansStore : public virtual ::DB::ReportScans, protected StoreArea {
 public:
  ReportScansStore(Store& store, ::DB::OpenBills& openBills, ::DB::Catalogue& catalogue)
      : StoreArea(store), openBills_(openBills), catalogue_(catalogue) {}

  platform::Result<::DB::CashRegisterTurnoverScan> GetCashRegisterTurnover(const platform::Context& ctx,
                                                                           const platform::ObjectId& employeeId,
                                                                           const platform::Time& startTime,
                                                                           const platform::Time& endTime,
                                                                           const std::string& cashRegisterId) override;
  platform::Result<platform::List<DataStructures::PaymentTypesGroupTurnover>> GetPaymentTypesTurnover(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime, const std::string& onpremiseId) override;
  platform::Result<platform::List<DataStructures::PaymentTypesGroupTurnover>> GetPaymentTypesEmployeeTurnover(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime, const std::string& onPremiseId) override;
  platform::Result<platform::List<DataStructures::PaymentTypesGroupTurnover>> GetPaymentTypesTogether(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) override;
  platform::Result<platform::List<DataStructures::CategoriesTurnover>> GetCategoriesTurnover(
      const platform::Context& ctx, const platform::ObjectId& employeeId,
      const platform::List<platform::ObjectId>& allowedCategories, bool canViewAllCategories,
      const platform::Time& startTime, const platform::Time& endTime) override;
  ::DB::EndOfDayScan GetEndOfDayTurnover(const platform::Context& ctx, const platform::ObjectId& employeeId,
                                         const platform::Time& startTime, const platform::Time& endTime,
                                         const std::string& onpremiseId, const std::string& taxCertified) override;
  platform::Result<platform::List<DataStructures::ReversalBillsTurnover>> GetReversalBillsTurnover(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) override;
  platform::Result<platform::List<DataStructures::IssuedBillsWithNotes>> GetIssuedBillsWithNotes(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) override;
  platform::Result<platform::List<DataStructures::IssuedBillsWithNotes>> GetIssuedBillsWithInvoiceNotes(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) override;
  platform::Result<platform::List<DataStructures::BillsWithDiscounts>> GetBillsWithDiscounts(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) override;
  platform::Result<platform::List<DataStructures::BillsWithTips>> GetBillsWithTips(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime) override;
  platform::Result<void> VisitIssuedBills(const platform::Context& ctx, const platform::ObjectId& employeeId,
                                          const platform::Time& startTime, const platform::Time& endTime,
                                          const std::function<void(DataStructures::IssuedBill&&)>& visit) override;
  platform::Result<void> VisitIssuedBillsBackward(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& startTime,
      const platform::Time& endTime, const std::function<void(std::size_t)>& reserve,
      const std::function<void(DataStructures::IssuedBill&&)>& visit) override;
  platform::Result<platform::List<DataStructures::TipPrintouts>> GetTipAmountTurnover(
      const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime,
      const platform::ObjectId& employeeId, const std::string& onpremiseId) override;
  platform::Result<platform::List<DataStructures::TipCashRegisterPrintouts>> GetTipAmountByCashRegistersTurnover(
      const platform::Context& ctx, const platform::Time& startTime, const platform::Time& endTime,
      const platform::ObjectId& employeeId, const std::string& onpremiseId) override;
  platform::Result<platform::List<DataStructures::MostSoldProductByEmployee>> GetMostSoldProductByEmployee(
      const platform::Context& ctx, const std::string& database, const platform::Time& startTime,
      const platform::Time& endTime) override;

 private:
  // The shape of every report scan: span, fold of the period's bills, finish (report_scan.h, which
  // defines it).
  template <class Tables, class Finish>
  auto scanIssuedBills(const platform::Context& ctx, std::string_view operation, const platform::Time& start,
                       const platform::Time& end, const Tables& tables, Finish&& finish);
  // Both visits of the period's bills (report_scan_visit.cpp): `backward` walks from the last key, and
  // `reserve`, when given, is told the period's stored size first.
  platform::Result<void> visitIssuedBills(const platform::Context& ctx, std::string_view operation,
                                          const platform::ObjectId& employeeId, const platform::Time& startTime,
                                          const platform::Time& endTime, bool backward,
                                          const std::function<void(std::size_t)>* reserve,
                                          const std::function<void(DataStructures::IssuedBill&&)>& visit);

  ::DB::OpenBills& openBills_;
  ::DB::Catalogue& catalogue_;
};

}  // namespace BoltDB
