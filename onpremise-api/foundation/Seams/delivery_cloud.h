// DeliveryCloud: the delivery platform as the cloud relays it: the platform's menu and its switches,
// the order operations, the active orders and the orders since a time, and the venue's status. The
// delivery area calls them; the link area refreshes the active orders on its schedule.
//
// One call each. A failed call is reported by the link and returned with its gRPC status (14 when the
// cloud can't be reached); a record result is then absent. Times go out as Unix seconds, the zero time
// as -62135596800.
//
// Absent form (AbsentDeliveryCloud): every call answers "cloud link: <operation>: not available".
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/delivery.h"

namespace Seams {

class DeliveryCloud {
 public:
  virtual ~DeliveryCloud() = default;

  // The platform's menu with each item's mapping to local products; nothing is stored.
  virtual platform::Result<DataStructures::WoltMenuFrontend> GetWoltMenu(const platform::Context& ctx) = 0;
  // Switch menu items (off until a time) and option values on or off; an empty list is sent too.
  virtual platform::Result<void> UpdateWoltMenuItems(const platform::Context& ctx,
                                                     const platform::List<DataStructures::WoltMenuChangeItem>& items) = 0;
  virtual platform::Result<void> UpdateWoltMenuOptions(
      const platform::Context& ctx, const platform::List<DataStructures::WoltMenuChangeOption>& options) = 0;
  // The order operations, each by the platform's order id. The cloud's answer is the order as it now
  // stands, which the link stores under its platform id (replacing the stored one) before handing it back;
  // an answer that does not convert fails, unreported, and stores nothing; a failed write fails with the
  // store's error. Accept sends the pickup time; the self-delivery accept the delivery time instead.
  virtual platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrder(
      const platform::Context& ctx, const DataStructures::WoltAcceptOrder& accept) = 0;
  virtual platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrderSelfDelivery(
      const platform::Context& ctx, const DataStructures::WoltAcceptOrder& accept) = 0;
  // Sends the code unchanged and, for the codes "ITEMS_UNAVAILABLE" and "VENUE_CLOSING_SOON" and the
  // reason "too-busy", the reason text configured for the platform in the catalogue set in use (also when
  // empty) instead of the given one. Without a readable configuration it fails (ErrNotFound when none is
  // stored) and sends nothing.
  virtual platform::Result<DataStructures::WoltOrderBill> RejectWoltOrder(
      const platform::Context& ctx, const DataStructures::WoltRejectOrder& reject) = 0;
  // The preparation time goes out as the duration's count unchanged.
  virtual platform::Result<DataStructures::WoltOrderBill> ConfirmWoltPreorder(const platform::Context& ctx,
                                                                              const std::string& woltId,
                                                                              platform::Duration duration) = 0;
  virtual platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsReady(const platform::Context& ctx,
                                                                               const std::string& woltId) = 0;
  virtual platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsDelivered(const platform::Context& ctx,
                                                                                   const std::string& woltId) = 0;
  // Replaces every stored delivery order by the cloud's active ones in one write (none: all are deleted).
  // An answer with an order that does not convert fails, unreported, and leaves the stored orders as they
  // are.
  virtual platform::Result<void> GetActiveWoltOrders(const platform::Context& ctx) = 0;
  // The orders since `since`, as the cloud answers them; nothing is stored. An order that does not
  // convert fails the whole answer, unreported.
  virtual platform::Result<platform::List<DataStructures::WoltOrderBill>> GetWoltOrdersFromTimestamp(
      const platform::Context& ctx, platform::Time since) = 0;
  // The venue as the platform reports it (the cloud knows which venue); nothing is stored.
  virtual platform::Result<DataStructures::WoltVenueData> GetWoltVenueData(const platform::Context& ctx) = 0;
  // Sets the venue online or offline until a time. Only the error tells the outcome: the status handed
  // back is always the empty one.
  virtual platform::Result<DataStructures::WoltVenueOpeningStatus> UpdateWoltVenueOpeningStatus(
      const platform::Context& ctx, const DataStructures::WoltVenueOpeningStatus& status) = 0;
};

class AbsentDeliveryCloud : public virtual DeliveryCloud {
 public:
  platform::Result<DataStructures::WoltMenuFrontend> GetWoltMenu(const platform::Context& ctx) override;
  platform::Result<void> UpdateWoltMenuItems(const platform::Context& ctx,
                                             const platform::List<DataStructures::WoltMenuChangeItem>& items) override;
  platform::Result<void> UpdateWoltMenuOptions(
      const platform::Context& ctx, const platform::List<DataStructures::WoltMenuChangeOption>& options) override;
  platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrder(const platform::Context& ctx,
                                                                  const DataStructures::WoltAcceptOrder& accept) override;
  platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrderSelfDelivery(
      const platform::Context& ctx, const DataStructures::WoltAcceptOrder& accept) override;
  platform::Result<DataStructures::WoltOrderBill> RejectWoltOrder(const platform::Context& ctx,
                                                                  const DataStructures::WoltRejectOrder& reject) override;
  platform::Result<DataStructures::WoltOrderBill> ConfirmWoltPreorder(const platform::Context& ctx,
                                                                      const std::string& woltId,
                                                                      platform::Duration duration) override;
  platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsReady(const platform::Context& ctx,
                                                                       const std::string& woltId) override;
  platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsDelivered(const platform::Context& ctx,
                                                                           const std::string& woltId) override;
  platform::Result<void> GetActiveWoltOrders(const platform::Context& ctx) override;
  platform::Result<platform::List<DataStructures::WoltOrderBill>> GetWoltOrdersFromTimestamp(
      const platform::Context& ctx, platform::Time since) override;
  platform::Result<DataStructures::WoltVenueData> GetWoltVenueData(const platform::Context& ctx) override;
  platform::Result<DataStructures::WoltVenueOpeningStatus> UpdateWoltVenueOpeningStatus(
      const platform::Context& ctx, const DataStructures::WoltVenueOpeningStatus& status) override;
};

}  // namespace Seams
