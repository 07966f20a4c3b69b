/*
 * Strips the service path from a remote method's name and looks the rest up in a constant table,
 * falling back to one default.
 */
#include "onpremise-api/foundation/CustomTimeout/custom_timeout.h"

#include <array>
#include <chrono>
#include <string>
#include <utility>

namespace CustomTimeout {
namespace {

using namespace std::chrono_literals;

constexpr platform::Duration kDefault = 30s;

// The size must equal the number of rows: spare rows would have an empty name and match an empty
// method ahead of the default.
constexpr std::array<std::pair<std::string_view, platform::Duration>, 18> kTable = {{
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
    {"ChargeRoom", 45s},
    {"GetUpdatedBillsFromCloudById", 70s},
    {"TestPosIntegrationConfig", 5s},
    {"HandlePosIntegrationPayment", 660s},
    {"HandlePosIntegrationRevert", 660s},
    {"HandlePosIntegrationRefund", 660s},
}};

}  // namespace

platform::Duration GetEndpointTimeout(std::string_view method) {
  std::string name(method);
  // Each search resumes at the cut, where the erase has moved the following text; every pass
  // shortens the name, so the loop ends.
  for (auto at = name.find(kServicePrefix); at != std::string::npos; at = name.find(kServicePrefix, at)) {
    name.erase(at, kServicePrefix.size());
  }
  for (const auto& [listed, timeout] : kTable) {
    if (listed == name) return timeout;
  }
  return kDefault;
}

}  // namespace CustomTimeout
