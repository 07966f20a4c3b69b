/*
 * Answers the three report reads at once with a not-available error that names the operation,
 * without reading the arguments.
 */
#include "onpremise-api/foundation/Seams/reports_cloud.h"

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {

// Defining this function needs the complete EmployeesSchedules type for its Result; the seam
// header only declares the class, so the generated gRPC header is included above.
platform::Result<TarnoEndpointAPI_gRPC::EmployeesSchedules> AbsentReportsCloud::GetEmployeesSchedules(
    const platform::Context&, const std::string&, bool, const std::string&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetEmployeesSchedules"));
}
platform::Result<platform::List<DataStructures::StockGroup>> AbsentReportsCloud::GetWarehouseStockGrpc(
    const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetWarehouseStockGrpc"));
}
platform::Result<platform::List<DataStructures::StockGroup>> AbsentReportsCloud::GetWarehouseStockCurrentGrpc(
    const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetWarehouseStockCurrentGrpc"));
}

}  // namespace Seams
