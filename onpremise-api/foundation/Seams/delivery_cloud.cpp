/*
 * Turns down the delivery platform's operations when there is no cloud link. Each method returns a
 * failed Result at once, with an error built from kCloudLink and the operation's own name; no
 * argument is checked, no order is stored and no state is shared. The name is a literal in each
 * method, so a renamed or copied method needs its literal changed as well.
 */
#include "onpremise-api/foundation/Seams/delivery_cloud.h"

#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

platform::Result<DataStructures::WoltMenuFrontend> AbsentDeliveryCloud::GetWoltMenu(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetWoltMenu"));
}
platform::Result<void> AbsentDeliveryCloud::UpdateWoltMenuItems(
    const platform::Context&, const platform::List<DataStructures::WoltMenuChangeItem>&) {
  // The list is not looked at, so an empty one fails like a full one.
  return platform::Fail(NotAvailable(kCloudLink, "UpdateWoltMenuItems"));
}
platform::Result<void> AbsentDeliveryCloud::UpdateWoltMenuOptions(
    const platform::Context&, const platform::List<DataStructures::WoltMenuChangeOption>&) {
  return platform::Fail(NotAvailable(kCloudLink, "UpdateWoltMenuOptions"));
}
platform::Result<DataStructures::WoltOrderBill> AbsentDeliveryCloud::AcceptWoltOrder(
    const platform::Context&, const DataStructures::WoltAcceptOrder&) {
  // The caller gets no order back, and whatever is stored under this id stays as it was.
  return platform::Fail(NotAvailable(kCloudLink, "AcceptWoltOrder"));
}
platform::Result<DataStructures::WoltOrderBill> AbsentDeliveryCloud::AcceptWoltOrderSelfDelivery(
    const platform::Context&, const DataStructures::WoltAcceptOrder&) {
  // Carries its own name, so the error text tells this accept from the plain one.
  return platform::Fail(NotAvailable(kCloudLink, "AcceptWoltOrderSelfDelivery"));
}
platform::Result<DataStructures::WoltOrderBill> AbsentDeliveryCloud::RejectWoltOrder(
    const platform::Context&, const DataStructures::WoltRejectOrder&) {
  // No configured reason text is looked up first, so this error comes back whatever the code or
  // reason, and never ErrNotFound.
  return platform::Fail(NotAvailable(kCloudLink, "RejectWoltOrder"));
}
platform::Result<DataStructures::WoltOrderBill> AbsentDeliveryCloud::ConfirmWoltPreorder(const platform::Context&,
                                                                                         const std::string&,
                                                                                         platform::Duration) {
  // The duration is not checked either: zero or a negative one gives the same error.
  return platform::Fail(NotAvailable(kCloudLink, "ConfirmWoltPreorder"));
}
platform::Result<DataStructures::WoltOrderBill> AbsentDeliveryCloud::MarkWoltOrderAsReady(const platform::Context&,
                                                                                          const std::string&) {
  return platform::Fail(NotAvailable(kCloudLink, "MarkWoltOrderAsReady"));
}
platform::Result<DataStructures::WoltOrderBill> AbsentDeliveryCloud::MarkWoltOrderAsDelivered(
    const platform::Context&, const std::string&) {
  return platform::Fail(NotAvailable(kCloudLink, "MarkWoltOrderAsDelivered"));
}
platform::Result<void> AbsentDeliveryCloud::GetActiveWoltOrders(const platform::Context&) {
  // Returning success would claim that the stored orders had been replaced by the active ones;
  // with the failure they stay untouched.
  return platform::Fail(NotAvailable(kCloudLink, "GetActiveWoltOrders"));
}
platform::Result<platform::List<DataStructures::WoltOrderBill>> AbsentDeliveryCloud::GetWoltOrdersFromTimestamp(
    const platform::Context&, platform::Time) {
  // An empty list would mean that no orders came in since that time, so the call has to fail
  // instead.
  return platform::Fail(NotAvailable(kCloudLink, "GetWoltOrdersFromTimestamp"));
}
platform::Result<DataStructures::WoltVenueData> AbsentDeliveryCloud::GetWoltVenueData(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetWoltVenueData"));
}
platform::Result<DataStructures::WoltVenueOpeningStatus> AbsentDeliveryCloud::UpdateWoltVenueOpeningStatus(
    const platform::Context&, const DataStructures::WoltVenueOpeningStatus&) {
  // The error is all a caller can go by, because the status is empty even after a successful call.
  return platform::Fail(NotAvailable(kCloudLink, "UpdateWoltVenueOpeningStatus"));
}

}  // namespace Seams
