/*
 * Answers each packaging call with an immediate failure, so single sends, pushes and reports
 * behave alike while no cloud link is built. No argument is read and no stored record is touched,
 * so nothing gets marked sent. The error wraps ErrNotAvailable with kCloudLink and the method's
 * name: a caller can test it with CloudUnreachable, and its text still tells which call failed.
 * That name is a string literal, so renaming a method means changing its text too.
 */
#include "onpremise-api/foundation/Seams/packaging_cloud.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

platform::Result<void> AbsentPackagingCloud::AddReturnablePackaging(const platform::Context&,
                                                                    const DataStructures::ReturnablePackagingOnBill&) {
  return platform::Fail(NotAvailable(kCloudLink, "AddReturnablePackaging"));
}
platform::Result<void> AbsentPackagingCloud::CreateReturnablePackagingIssuedBill(const platform::Context&,
                                                                                 const DataStructures::IssuedBill&) {
  return platform::Fail(NotAvailable(kCloudLink, "CreateReturnablePackagingIssuedBill"));
}
// Fails even when nothing is unsent, since the store is not asked first.
platform::Result<void> AbsentPackagingCloud::SyncReturnablePackaging(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "SyncReturnablePackaging"));
}
platform::Result<void> AbsentPackagingCloud::SyncReturnablePackagingIssuedBills(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "SyncReturnablePackagingIssuedBills"));
}
platform::Result<platform::List<DataStructures::ReturnablePackagingStatus>>
AbsentPackagingCloud::GetReturnablePackagingStatuses(const platform::Context&, const platform::ObjectId&) {
  // A failed Result instead of an empty list keeps "the cloud was not asked" apart from "the cloud
  // has no statuses".
  return platform::Fail(NotAvailable(kCloudLink, "GetReturnablePackagingStatuses"));
}
platform::Result<platform::List<DataStructures::ReturnablePackagingStatistics>>
AbsentPackagingCloud::GetReturnablePackagingStatistics(const platform::Context&, const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetReturnablePackagingStatistics"));
}
platform::Result<platform::List<DataStructures::ReturnablePackagingForBill>>
AbsentPackagingCloud::GetReturnablePackagingsForBill(const platform::Context&, const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetReturnablePackagingsForBill"));
}
platform::Result<platform::List<DataStructures::PaymentTypeOnBill>>
AbsentPackagingCloud::GetReturnablePackagingPaymentTypes(const platform::Context&, const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetReturnablePackagingPaymentTypes"));
}
// From here on the id is a cash register's, in the reports above a business unit's; both are a
// plain ObjectId, so the compiler does not catch a mix-up.
platform::Result<platform::List<DataStructures::ReturnablePackagingDetails>>
AbsentPackagingCloud::GetReturnablePackagingDetailsByCashRegisterId(const platform::Context&,
                                                                    const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetReturnablePackagingDetailsByCashRegisterId"));
}
platform::Result<platform::List<DataStructures::ReturnablePackagingTurnover>>
AbsentPackagingCloud::GetReturnablePackagingByPaymentTypesTurnover(const platform::Context&,
                                                                   const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetReturnablePackagingByPaymentTypesTurnover"));
}

}  // namespace Seams
