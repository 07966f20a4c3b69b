/*
 * Builds the starting values of the cash-up records: a version stamp, a fresh open cash-up and the
 * default settings. Lists are set to empty ones explicitly, because a list left alone would be
 * null.
 */
#include "onpremise-api/DataStructures/deposit_specification.h"

namespace DataStructures {

ModificationInfo DepositSpecificationData::GetNew(const platform::ObjectId& userId) {
  return ModificationInfo::GetNew(userId);
}

DepositSpecification DepositSpecification::GetNew(const platform::ObjectId& employeeId) {
  // Taken once and copied twice; two separate calls could yield different instants.
  const DataStructures::ModificationInfo stamp = DataStructures::ModificationInfo::GetNew(employeeId);
  // Id and BusinessUnitId keep their defaults, so the caller has to fill them in.
  DepositSpecification cashUp;
  cashUp.Status = DepositSpecificationStatus(DepositSpecificationStatusOpen);
  cashUp.Data.Expenses = platform::List<DepositSpecificationExpense>::Empty();
  cashUp.Data.FinalAmounts = platform::List<DepositSpecificationFinalAmount>::Empty();
  cashUp.Data.ModificationInfo = stamp;
  cashUp.DataHistory = platform::List<DepositSpecificationData>::Empty();
  cashUp.ModificationInfo = stamp;
  return cashUp;
}

DepositSpecificationConfig DepositSpecificationConfig::GetEmpty() {
  DepositSpecificationConfig config;
  // The member itself starts as an empty string.
  config.DepositSpecificationPaymentType.ShowDifference = "never";
  config.PaymentTypesToShowAtClosing = platform::List<DataStructures::DepositSpecificationPaymentType>::Empty();
  return config;
}

}  // namespace DataStructures
