// A venue that sells, as the cloud serves it for a full download, programmed into a FakeCloud: the
// catalogue of catalogue.h with its register as a Slovenian one with sync on, a signing certificate (the
// 2048-bit test key, valid until 2100), cash and card as tax-certified payment types, the register's
// printer, its configuration and the tips configuration. A store that downloaded it opens bills, adds the
// catalogue's products, takes payments and issues signed bills.
//
// Thread safety: as FakeCloud (programming may happen while it serves).
#pragma once

#include <string_view>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "testing/fake_cloud/catalogue.h"
#include "testing/fake_cloud/fake_cloud.h"

namespace fake_cloud {

inline constexpr std::string_view kVenueCashPaymentTypeId = kCatalogueCashPaymentTypeId;
inline constexpr std::string_view kVenueCardPaymentTypeId = kCatalogueCardPaymentTypeId;

// The cash register the venue's cloud serves: the catalogue's, as a Slovenian register with sync on.
TarnoEndpointAPI_gRPC::CashRegisterWithBusinessUnit VenueCashRegister();

// Programs `cloud` with the venue, its catalogue holding `products` products.
void ServeVenue(FakeCloud& cloud, int products = 3);

}  // namespace fake_cloud
