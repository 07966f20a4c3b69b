// The absent cloud link as each seam sees it: every seam's operations reach that seam's absent form, which
// names the operation and counts as an unreachable cloud, and background work is skipped without error.
#include "onpremise-api/foundation/Seams/seams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/DataStructures/cash_register.h"

namespace Seams {
namespace {

// The error of a call that must fail, or an empty error when it succeeded.
template <class T>
platform::Error errorOf(const platform::Result<T>& result) {
  return result ? platform::Error() : result.error();
}

TEST(AbsentCloudTest, EachSeamAnswersFromItsOwnAbsentForm) {
  const auto link = AbsentCloudLink();
  const platform::Context ctx = platform::Context::Background();
  // Through the narrow seam reference, as the part that holds only that seam calls it.
  struct Case {
    std::string want;
    std::function<platform::Error()> call;
  } cases[] = {
      {"cloud link: SayHelloWorld: not available",
       [&, &seam = static_cast<CloudLinkState&>(*link)] { return errorOf(seam.SayHelloWorld(ctx)); }},
      {"cloud link: GetServerTime: not available",
       [&, &seam = static_cast<CloudClock&>(*link)] { return errorOf(seam.GetServerTime(ctx)); }},
      {"cloud link: RefreshDatabase: not available",
       [&, &seam = static_cast<CatalogueRefresh&>(*link)] { return errorOf(seam.RefreshDatabase(ctx)); }},
      {"cloud link: SyncWithCloud: not available",
       [&, &seam = static_cast<SyncRoundCloud&>(*link)] { return errorOf(seam.SyncWithCloud(ctx, false)); }},
      {"cloud link: SendDataForExchange: not available",
       [&, &seam = static_cast<TabPushesCloud&>(*link)] {
         return errorOf(seam.SendDataForExchange(ctx, "x", "updateTab"));
       }},
      {"cloud link: SyncJournalEvents: not available",
       [&, &seam = static_cast<JournalsCloud&>(*link)] { return errorOf(seam.SyncJournalEvents(ctx)); }},
      {"cloud link: GetBillByUUID: not available",
       [&, &seam = static_cast<IssuedBillsCloud&>(*link)] { return errorOf(seam.GetBillByUUID(ctx, "b1")); }},
      {"cloud link: TestPosIntegrationConfig: not available",
       [&, &seam = static_cast<TerminalsCloud&>(*link)] { return errorOf(seam.TestPosIntegrationConfig(ctx)); }},
      {"cloud link: GetBuyerData: not available",
       [&, &seam = static_cast<BuyersCloud&>(*link)] { return errorOf(seam.GetBuyerData(ctx, "12345678")); }},
      {"cloud link: GetCashRegisterNoticesArrayGrpc: not available",
       [&, &seam = static_cast<BackofficeCloud&>(*link)] {
         return errorOf(seam.GetCashRegisterNoticesArrayGrpc(ctx));
       }},
      {"cloud link: GetWarehouseStockGrpc: not available",
       [&, &seam = static_cast<ReportsCloud&>(*link)] { return errorOf(seam.GetWarehouseStockGrpc(ctx)); }},
      {"cloud link: GetWoltMenu: not available",
       [&, &seam = static_cast<DeliveryCloud&>(*link)] { return errorOf(seam.GetWoltMenu(ctx)); }},
      {"cloud link: SyncReturnablePackaging: not available",
       [&, &seam = static_cast<PackagingCloud&>(*link)] { return errorOf(seam.SyncReturnablePackaging(ctx)); }},
      {"cloud link: SendPrintRequest: not available",
       [&, &seam = static_cast<PrintRelay&>(*link)] { return errorOf(seam.SendPrintRequest(ctx, {})); }},
  };
  for (const auto& c : cases) {
    const platform::Error err = c.call();
    EXPECT_TRUE(err.Is(ErrNotAvailable)) << c.want;
    EXPECT_EQ(err.Message(), c.want);
    EXPECT_TRUE(CloudUnreachable(err)) << c.want;
  }
}

TEST(AbsentCloudTest, WhatWouldRunInTheBackgroundIsSkipped) {
  const auto link = AbsentCloudLink();
  // Dropped, kept nowhere, stopped: none of these may fail or block.
  static_cast<FrontEndNotices&>(*link).NotifyFrontEnds("refreshAll", "");
  static_cast<CloudLinkState&>(*link).SetHooks({});
  static_cast<CloudLinkState&>(*link).ConnectGrpcStream();
  static_cast<CloudLinkState&>(*link).DisableSyncing();
  EXPECT_FALSE(static_cast<CatalogueRefresh&>(*link).TimeLimitedPermissionEnabled());
  // The scheduler's stop signal is given already, as nothing could give it later.
  EXPECT_TRUE(static_cast<CloudLinkState&>(*link).NewIntervalSyncingSignal().Done());
}

}  // namespace
}  // namespace Seams
