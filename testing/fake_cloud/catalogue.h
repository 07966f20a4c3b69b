// A small venue's data as the cloud serves it for a full download, programmed into a FakeCloud: the
// cash register (with a printer, its business unit confirmed with the tax authority), one room with one
// table, one employee, two payment types, one tax rate, `products` products priced by one price list,
// and the greeting "World". Data sets not named answer the fake's default empty reply.
//
// Every id is fixed (below) so that tests can look the records up after the download.
//
// Thread safety: as FakeCloud (programming may happen while it serves).
#pragma once

#include <string_view>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "testing/fake_cloud/fake_cloud.h"

namespace fake_cloud {

inline constexpr std::string_view kCatalogueCashRegisterId = "00000000000000000000c0c1";
inline constexpr std::string_view kCataloguePrinterId = "00000000000000000000c0c2";
inline constexpr std::string_view kCatalogueVatGroupId = "00000000000000000000c0c3";
inline constexpr std::string_view kCatalogueEmployeeId = "00000000000000000000c0c4";
inline constexpr std::string_view kCatalogueTableId = "00000000000000000000c0c5";
inline constexpr std::string_view kCatalogueCashPaymentTypeId = "00000000000000000000c0e1";
inline constexpr std::string_view kCatalogueCardPaymentTypeId = "00000000000000000000c0e2";
inline constexpr std::string_view kCatalogueVatGroupName = "Standard rate";
inline constexpr std::string_view kCatalogueCashRegisterName = "Bar counter";

// The cash register message the catalogue serves.
TarnoEndpointAPI_gRPC::CashRegisterWithBusinessUnit CatalogueCashRegister(bool enableSync);
// `count` products with ids ...d0000001 onwards, each priced by the catalogue's price list.
TarnoEndpointAPI_gRPC::Products CatalogueProducts(int count);
TarnoEndpointAPI_gRPC::PriceListItems CataloguePriceListItems(int count);
// The employee Ana (PIN 1234) of the group Waiters, with the right to edit every table (102).
TarnoEndpointAPI_gRPC::Employees CatalogueEmployees();
// Cash (...c0e1) and card (...c0e2), active, with the tax certification as given.
TarnoEndpointAPI_gRPC::PaymentTypes CataloguePaymentTypes(bool taxCertified);

void ServeCatalogue(FakeCloud& cloud, int products = 3, bool enableSync = false);

}  // namespace fake_cloud
