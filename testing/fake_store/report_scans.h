// UnfakedReportScans: DB::ReportScans (the report sums and lists made from the issued bills of a period) with every
// operation answering "fake store: <operation>: not faked" (unfaked.h); the end of day, which answers no Result,
// answers a scan whose Failure says so. Tests derive from it and override what the code under test may call.
//
// Thread safety: as the overrides a test adds; the unfaked operations keep no state.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "onpremise-api/DB/report_scans.h"
#include "testing/fake_store/unfaked.h"

namespace fake_store {

// Answers requests for report sums and lists with an error that names the operation, so that a
// report built on a forgotten fake fails and does not print zeros. The overrides ignore their
// arguments, the period included, and return the answer of unfaked as their Result.
// GetEndOfDayTurnover has no Result to return and carries the error inside its scan, and the two
// visiting methods report it without calling back. No bills are held and no method calls another,
// so a test has to supply matching figures wherever two reports are compared.
class UnfakedReportScans : public DB::ReportScans {
 public:
  // Two times in a row: an override that swaps them compiles, and a fake that filters by period
  // would then find nothing. The value is one DB::CashRegisterTurnoverScan, not a list like most
  // of the reports below.
  platform::Result<DB::CashRegisterTurnoverScan> GetCashRegisterTurnover(const platform::Context&,
                                                                         const platform::ObjectId&,
                                                                         const platform::Time&, const platform::Time&,
                                                                         const std::string&) override {
    return unfaked("GetCashRegisterTurnover");
  }
  platform::Result<platform::List<DataStructures::PaymentTypesGroupTurnover>> GetPaymentTypesTurnover(
      const platform::Context&, const platform::ObjectId&, const platform::Time&, const platform::Time&,
      const std::string&) override {
    return unfaked("GetPaymentTypesTurnover");
  }
  // Same signature as GetPaymentTypesTurnover, so the name in the error tells which of the two was
  // asked for. GetPaymentTypesTogether answers the same list type but takes no string.
  platform::Result<platform::List<DataStructures::PaymentTypesGroupTurnover>> GetPaymentTypesEmployeeTurnover(
      const platform::Context&, const platform::ObjectId&, const platform::Time&, const platform::Time&,
      const std::string&) override {
    return unfaked("GetPaymentTypesEmployeeTurnover");
  }
  platform::Result<platform::List<DataStructures::PaymentTypesGroupTurnover>> GetPaymentTypesTogether(
      const platform::Context&, const platform::ObjectId&, const platform::Time&, const platform::Time&) override {
    return unfaked("GetPaymentTypesTogether");
  }
  // A list of ids and a bool come before the period. An empty list is not treated specially here;
  // an override has to decide what it selects.
  platform::Result<platform::List<DataStructures::CategoriesTurnover>> GetCategoriesTurnover(
      const platform::Context&, const platform::ObjectId&, const platform::List<platform::ObjectId>&, bool,
      const platform::Time&, const platform::Time&) override {
    return unfaked("GetCategoriesTurnover");
  }
  DB::EndOfDayScan GetEndOfDayTurnover(const platform::Context&, const platform::ObjectId&, const platform::Time&,
                                       const platform::Time&, const std::string&, const std::string&) override {
    // The return type is no Result, so the error cannot be returned directly. The scan is built
    // first, and Failure is the one member given a value here.
    DB::EndOfDayScan scan;
    // Copies just the err part out of the answer of unfaked. Without this line the scan would come
    // back without the "not faked" error, and the caller could take its other members for real
    // figures.
    scan.Failure = unfaked("GetEndOfDayTurnover").err;
    return scan;
  }
  platform::Result<platform::List<DataStructures::ReversalBillsTurnover>> GetReversalBillsTurnover(
      const platform::Context&, const platform::ObjectId&, const platform::Time&, const platform::Time&) override {
    return unfaked("GetReversalBillsTurnover");
  }
  platform::Result<platform::List<DataStructures::IssuedBillsWithNotes>> GetIssuedBillsWithNotes(
      const platform::Context&, const platform::ObjectId&, const platform::Time&, const platform::Time&) override {
    return unfaked("GetIssuedBillsWithNotes");
  }
  platform::Result<platform::List<DataStructures::IssuedBillsWithNotes>> GetIssuedBillsWithInvoiceNotes(
      const platform::Context&, const platform::ObjectId&, const platform::Time&, const platform::Time&) override {
    return unfaked("GetIssuedBillsWithInvoiceNotes");
  }
  platform::Result<platform::List<DataStructures::BillsWithDiscounts>> GetBillsWithDiscounts(
      const platform::Context&, const platform::ObjectId&, const platform::Time&, const platform::Time&) override {
    return unfaked("GetBillsWithDiscounts");
  }
  platform::Result<platform::List<DataStructures::BillsWithTips>> GetBillsWithTips(const platform::Context&,
                                                                                   const platform::ObjectId&,
                                                                                   const platform::Time&,
                                                                                   const platform::Time&) override {
    return unfaked("GetBillsWithTips");
  }
  // The period comes first here and the ObjectId after it, unlike in the reports above.
  // GetTipAmountByCashRegistersTurnover keeps this order but answers TipCashRegisterPrintouts.
  platform::Result<platform::List<DataStructures::TipPrintouts>> GetTipAmountTurnover(const platform::Context&,
                                                                                      const platform::Time&,
                                                                                      const platform::Time&,
                                                                                      const platform::ObjectId&,
                                                                                      const std::string&) override {
    return unfaked("GetTipAmountTurnover");
  }
  platform::Result<platform::List<DataStructures::TipCashRegisterPrintouts>> GetTipAmountByCashRegistersTurnover(
      const platform::Context&, const platform::Time&, const platform::Time&, const platform::ObjectId&,
      const std::string&) override {
    return unfaked("GetTipAmountByCashRegistersTurnover");
  }
  // The first argument is a string, where the other reports for a period take an ObjectId or begin
  // with the times.
  platform::Result<platform::List<DataStructures::MostSoldProductByEmployee>> GetMostSoldProductByEmployee(
      const platform::Context&, const std::string&, const platform::Time&, const platform::Time&) override {
    return unfaked("GetMostSoldProductByEmployee");
  }
  // The visitor is not called, not even once, so code that adds up bills in it ends with its
  // starting sums and has to check the Result. An override must pass an rvalue, as the visitor
  // takes IssuedBill&&. Moving a stored bill into it leaves that bill in a moved-from state, so
  // pass a copy if the test scans again.
  platform::Result<void> VisitIssuedBills(const platform::Context&, const platform::ObjectId&, const platform::Time&,
                                          const platform::Time&,
                                          const std::function<void(DataStructures::IssuedBill&&)>&) override {
    return unfaked("VisitIssuedBills");
  }
  // Neither function is called: not the one taking a std::size_t, nor the one taking a bill. Both
  // can be empty std::function objects, and calling an empty one throws std::bad_function_call, so
  // an override should test them unless its caller passes both.
  platform::Result<void> VisitIssuedBillsBackward(const platform::Context&, const platform::ObjectId&,
                                                  const platform::Time&, const platform::Time&,
                                                  const std::function<void(std::size_t)>&,
                                                  const std::function<void(DataStructures::IssuedBill&&)>&) override {
    return unfaked("VisitIssuedBillsBackward");
  }
};

}  // namespace fake_store
