/*
 * Turns lists of bills, tips and card terminal totals into printer-service messages. Table rows
 * are flattened: the cells of each row follow one another in a single body with no row marker, so
 * the number and order of the Add calls in a loop define the columns, and a change there shifts
 * every later cell for the receiver. The bill lists start from one shared template and the two tip
 * turnovers from another; the withdrawal slip and the reconciliation build their messages
 * directly. Input order is kept except in the slip, which merges and sorts by payment type.
 */
#include "onpremise-api/DataConversion/PrinterService/bill_lists.h"

#include <fmt/format.h>

#include <map>

#include "onpremise-api/DataConversion/PrinterService/cells.h"

namespace PrinterService {
namespace {

using cells::Add;
using cells::Money;

// The fields every bill-list message shares.
template <class Message>
Message billList(const std::string& employeeName, const DataStructures::TimePeriod& timePeriod) {
  // The message type can't be deduced from the arguments, so callers name it. It must have an
  // author and a time period field.
  Message message;
  message.set_author(employeeName);
  *message.mutable_time_period() = cells::Period(timePeriod);
  return message;
}

// Shared by the tips per employee and per cash register. The two group types differ only in the
// field that names the group, so the caller passes a function that picks it; both must offer
// PaymentTypes with a type and an amount.
template <class Groups, class Name>
PrintService::TipsPerPaymentTypesByCashRegisterTurnover tipsMessage(const Groups& groups,
                                                                    const DataStructures::TimePeriod& timePeriod,
                                                                    bool printOnlyForThisCashRegister,
                                                                    const std::string& title, const std::string& author,
                                                                    Name name) {
  PrintService::TipsPerPaymentTypesByCashRegisterTurnover message;
  message.set_title(title);
  message.set_author(author);
  for (const auto& group : groups) {
    auto* out = message.add_tips_per_payment_types();
    out->set_name(name(group));
    // Two cells for each payment type, name then amount. A group without payment types is still
    // sent, with its name and no cells.
    for (const auto& tip : group.PaymentTypes) {
      Add(out->mutable_body(), tip.PaymentType);
      Add(out->mutable_body(), Money(tip.Amount));
    }
  }
  // The flag is only passed on; it filters no groups here.
  message.set_print_only_cash_register(printOnlyForThisCashRegister);
  *message.mutable_time_period() = cells::Period(timePeriod);
  return message;
}

}  // namespace

// Four cells a row: bill, employee, time, total. The time goes through Clock, whereas the lists
// with notes and with tips use DateTime.
PrintService::ReversalBillsTurnover ConvertReversalBillsTurnover(
    const platform::List<DataStructures::ReversalBillsTurnover>& rows, const std::string& employeeName,
    const DataStructures::TimePeriod& timePeriod) {
  auto message = billList<PrintService::ReversalBillsTurnover>(employeeName, timePeriod);
  for (const auto& row : rows) {
    Add(message.mutable_body(), row.BillIdentifier);
    Add(message.mutable_body(), row.Employee);
    Add(message.mutable_body(), cells::Clock(row.Timestamp));
    Add(message.mutable_body(), Money(row.TotalPrice));
  }
  return message;
}

// Five cells a row, the note last. The note is added for each row without a test for empty text,
// so that the columns of the following rows stay aligned.
PrintService::IssuedBillsWithNotes ConvertIssuedBillsWithNotes(
    const platform::List<DataStructures::IssuedBillsWithNotes>& rows, const std::string& employeeName,
    const DataStructures::TimePeriod& timePeriod, const std::string& title) {
  auto message = billList<PrintService::IssuedBillsWithNotes>(employeeName, timePeriod);
  for (const auto& row : rows) {
    Add(message.mutable_body(), row.BillIdentifier);
    Add(message.mutable_body(), row.Employee);
    Add(message.mutable_body(), cells::DateTime(row.Timestamp));
    Add(message.mutable_body(), Money(row.TotalPrice));
    Add(message.mutable_body(), row.Note);
  }
  message.set_title(title);
  return message;
}

// Three cells a row, with no time among them. The discount is formatted as a money amount, not as
// a percentage.
PrintService::BillsWithDiscounts ConverBillsWithDiscounts(const platform::List<DataStructures::BillsWithDiscounts>& rows,
                                                          const std::string& employeeName,
                                                          const DataStructures::TimePeriod& timePeriod) {
  auto message = billList<PrintService::BillsWithDiscounts>(employeeName, timePeriod);
  for (const auto& row : rows) {
    Add(message.mutable_body(), row.BillIdentifier);
    Add(message.mutable_body(), row.Employee);
    Add(message.mutable_body(), Money(row.DiscountValue));
  }
  return message;
}

// Four cells a row: bill, employee, date and time, tip. The bill's total is not part of it.
PrintService::BillsWithTips ConverBillsWithTips(const platform::List<DataStructures::BillsWithTips>& rows,
                                                const std::string& employeeName,
                                                const DataStructures::TimePeriod& timePeriod) {
  auto message = billList<PrintService::BillsWithTips>(employeeName, timePeriod);
  for (const auto& row : rows) {
    Add(message.mutable_body(), row.BillIdentifier);
    Add(message.mutable_body(), row.Employee);
    Add(message.mutable_body(), cells::DateTime(row.Timestamp));
    Add(message.mutable_body(), Money(row.TipValue));
  }
  return message;
}

PrintService::TipsPerPaymentTypesByCashRegisterTurnover ConvertTipsAmountTurnover(
    const platform::List<DataStructures::TipPrintouts>& groups, const DataStructures::TimePeriod& timePeriod,
    bool printOnlyForThisCashRegister, const std::string& title, const std::string& author) {
  return tipsMessage(groups, timePeriod, printOnlyForThisCashRegister, title, author,
                     [](const DataStructures::TipPrintouts& g) { return g.EmployeeName; });
}

PrintService::TipsPerPaymentTypesByCashRegisterTurnover ConvertTipsAmountByCashRegisterTurnover(
    const platform::List<DataStructures::TipCashRegisterPrintouts>& groups,
    const DataStructures::TimePeriod& timePeriod, bool printOnlyForThisCashRegister, const std::string& title,
    const std::string& author) {
  return tipsMessage(groups, timePeriod, printOnlyForThisCashRegister, title, author,
                     [](const DataStructures::TipCashRegisterPrintouts& g) { return g.CashRegister; });
}

// Adds up the tips of all groups by payment type and lists the employees concerned. With Cash
// 1'000'000 and Card 500'000 in one group and Cash 2'000'000 in another, the body gets Card with
// 500'000, then Cash with 3'000'000, and the sum is 3'500'000.
PrintService::TipWithdrawalSlip ConvertTipWithdrawalSlip(const platform::List<DataStructures::TipPrintouts>& groups,
                                                         const std::string& author, bool printOnlyThisCashRegister) {
  PrintService::TipWithdrawalSlip message;
  // The ordered map gives the slip a stable order by name, whatever the order of the groups; a
  // type seen for the first time starts at 0.
  std::map<std::string, std::int64_t> perPaymentType;
  std::int64_t sum = 0;
  for (const auto& group : groups) {
    // The flag only leaves out the names; the group's amounts still count below. Names are added
    // once per group, without merging equal ones.
    if (!printOnlyThisCashRegister) message.add_employees(group.EmployeeName);
    for (const auto& tip : group.PaymentTypes) {
      perPaymentType[tip.PaymentType] += tip.Amount;
      sum += tip.Amount;
    }
  }
  // Here name and amount share one cell, unlike the tip turnovers, which use two.
  for (const auto& [name, amount] : perPaymentType) Add(message.mutable_body(), name + ": " + Money(amount));
  // The sum is set even without any tips, as the formatted zero.
  message.set_sum_tips(Money(sum));
  message.set_author(author);
  return message;
}

// Flattens the nested totals into three cells per payment total: type, amount, count. The boundary
// between one transaction total and the next is not kept, and a total without payment totals adds
// nothing.
PrintService::Reconciliation ConvertReconciliation(const DataStructures::ReconciliationPOIResponse& reconciliation,
                                                   const std::string& reconciliationType) {
  PrintService::Reconciliation message;
  for (const auto& total : reconciliation.ReconciliationToPOIResponse.ReconciliationResponse.TransactionTotals) {
    for (const auto& payment : total.PaymentTotals) {
      Add(message.mutable_body(), payment.TransactionType);
      // The amount is formatted directly with two decimals, 12.5 as 12.50, and not through Money,
      // which the lists above use for their integer amounts.
      Add(message.mutable_body(), fmt::format("{:.2f}", payment.TransactionAmount));
      Add(message.mutable_body(), std::to_string(payment.TransactionCount));
    }
  }
  message.set_type(reconciliationType);
  return message;
}

}  // namespace PrinterService
