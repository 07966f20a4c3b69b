/*
 * Pins the timeout of each listed method by its bare name, of one by its full path, and the
 * default for names the table lacks.
 */
#include "onpremise-api/foundation/CustomTimeout/custom_timeout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace CustomTimeout {
namespace {

using namespace std::chrono_literals;

TEST(GetEndpointTimeout, ListedMethodsByNameOrPathOthersThirtySeconds) {
  // Among the 30 s rows, one differs from a listed name only in case and one only by a trailing
  // blank, so folding or trimming the name would fail here.
  struct Case {
    std::string method;
    platform::Duration want;
  } cases[] = {
      {"SendDataForExchange", 2s},
      {"SayHelloWorld", 3s},
      {"SayHelloWorldLongString", 3s},
      {"SyncProcessPayments", 5s},
      {"SendPrintRequest", 5s},
      {"GetServerTime", 2s},
      {"GetCashRegisterStatus", 2s},
      {"CreateNewBuyer", 3s},
      {"GetBuyerData", 3s},
      {"GetStockForCurrentBusinessUnit", 10s},
      {"GetRealTimeStockForCurrentBusinessUnit", 10s},
      {"GetUpdatedBillsFromCloud", 70s},
      {"GetUpdatedBillsFromCloudById", 70s},
      {"ChargeRoom", 45s},
      {"TestPosIntegrationConfig", 5s},
      {"HandlePosIntegrationPayment", 660s},
      {"HandlePosIntegrationRevert", 660s},
      {"HandlePosIntegrationRefund", 660s},
      // The full path, as the transport names a call.
      {"/TarnoEndpointAPI_gRPC.TarnoEndpointAPI_gRPC/SayHelloWorld", 3s},
      // Not listed, or not exactly the listed name.
      {"GetProducts", 30s},
      {"ExchangeData", 30s},
      {"sayhelloworld", 30s},
      {"SayHelloWorld ", 30s},
      {"", 30s},
  };
  // The method is printed on a mismatch, since all rows share this one expectation line.
  for (const auto& c : cases) EXPECT_EQ(GetEndpointTimeout(c.method), c.want) << c.method;
}

}  // namespace
}  // namespace CustomTimeout
