// Seams: the interfaces through which the business logic reaches the collaborators that live in their own
// packages: the cloud link (one seam per area of what the business logic asks of the cloud, below), the
// print dispatcher (print_dispatcher.h) and the localisation bundle (localization.h); and the absent form
// of each (errors.h says what an absent form answers).
//
// CloudLink is the union of the cloud seams: the cloud link (gRPCLogic::CloudLink) implements every one
// of them, the way BoltDB implements every store area, and whoever holds the whole link passes it where
// one seam is asked for. Each seam inherits virtually, so that AbsentCloud, the composition of the
// seams' absent forms, takes each operation from its seam's absent form.
//
//   seam               header                 its callers
//   CloudLinkState     cloud_link_state.h     the link area (and the composition root's hooks)
//   CloudClock         cloud_clock.h          the core's register settings
//   CatalogueRefresh   catalogue_refresh.h    the link area (refresh), the tab engine (a right limited in time)
//   SyncRoundCloud     sync_round_cloud.h     the link area's sync round
//   TabPushesCloud     tab_pushes_cloud.h     the core's tab pushes, the back office's cash-up push
//   FrontEndNotices    front_end_notices.h    the tab engine, the link area
//   JournalsCloud      journals_cloud.h       the core's journal frame
//   IssuedBillsCloud   issued_bills_cloud.h   issuing, the core's archived bills
//   TerminalsCloud     terminals_cloud.h      the cloud payment provider
//   BuyersCloud        buyers_cloud.h         the back office's buyers and tax-number look-ups
//   BackofficeCloud    backoffice_cloud.h     the back office (notices, time events, cash-ups, reservations)
//   ReportsCloud       reports_cloud.h        the reports (schedules, warehouse stock)
//   DeliveryCloud      delivery_cloud.h       the delivery area, the link area (active orders)
//   PackagingCloud     packaging_cloud.h      the delivery area, issuing, the reports, the link area
//   PrintRelay         print_relay.h          the print dispatcher
//   ForecourtCloud     forecourt_cloud.h      the forecourt area
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <memory>

#include "onpremise-api/foundation/Seams/backoffice_cloud.h"
#include "onpremise-api/foundation/Seams/buyers_cloud.h"
#include "onpremise-api/foundation/Seams/catalogue_refresh.h"
#include "onpremise-api/foundation/Seams/cloud_clock.h"
#include "onpremise-api/foundation/Seams/cloud_link_state.h"
#include "onpremise-api/foundation/Seams/delivery_cloud.h"
#include "onpremise-api/foundation/Seams/errors.h"
#include "onpremise-api/foundation/Seams/forecourt_cloud.h"
#include "onpremise-api/foundation/Seams/front_end_notices.h"
#include "onpremise-api/foundation/Seams/issued_bills_cloud.h"
#include "onpremise-api/foundation/Seams/journals_cloud.h"
#include "onpremise-api/foundation/Seams/localization.h"
#include "onpremise-api/foundation/Seams/packaging_cloud.h"
#include "onpremise-api/foundation/Seams/print_dispatcher.h"
#include "onpremise-api/foundation/Seams/print_relay.h"
#include "onpremise-api/foundation/Seams/reports_cloud.h"
#include "onpremise-api/foundation/Seams/sync_round_cloud.h"
#include "onpremise-api/foundation/Seams/tab_pushes_cloud.h"
#include "onpremise-api/foundation/Seams/terminals_cloud.h"

namespace Seams {

class CloudLink : public virtual CloudLinkState,
                  public virtual CloudClock,
                  public virtual CatalogueRefresh,
                  public virtual SyncRoundCloud,
                  public virtual TabPushesCloud,
                  public virtual FrontEndNotices,
                  public virtual JournalsCloud,
                  public virtual IssuedBillsCloud,
                  public virtual TerminalsCloud,
                  public virtual BuyersCloud,
                  public virtual BackofficeCloud,
                  public virtual ReportsCloud,
                  public virtual DeliveryCloud,
                  public virtual PackagingCloud,
                  public virtual PrintRelay,
                  public virtual ForecourtCloud {
 public:
  ~CloudLink() override = default;
};

// The cloud link while none is built: every seam in its absent form (every call answers "cloud link:
// <operation>: not available", notices are dropped, hooks kept nowhere). Test doubles derive from it and
// override only what a test needs, so they keep compiling as the seams grow.
class AbsentCloud : public CloudLink,
                    public AbsentCloudLinkState,
                    public AbsentCloudClock,
                    public AbsentCatalogueRefresh,
                    public AbsentSyncRoundCloud,
                    public AbsentTabPushesCloud,
                    public AbsentFrontEndNotices,
                    public AbsentJournalsCloud,
                    public AbsentIssuedBillsCloud,
                    public AbsentTerminalsCloud,
                    public AbsentBuyersCloud,
                    public AbsentBackofficeCloud,
                    public AbsentReportsCloud,
                    public AbsentDeliveryCloud,
                    public AbsentPackagingCloud,
                    public AbsentPrintRelay,
                    public AbsentForecourtCloud {};

std::shared_ptr<CloudLink> AbsentCloudLink();

}  // namespace Seams
