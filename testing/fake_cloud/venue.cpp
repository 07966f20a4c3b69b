/*
 * Programs a fake cloud with canned replies, each a protobuf message built locally and handed over
 * under the name of the call it answers. The catalogue's replies go in first and the venue's
 * follow. One function builds the register, and the other both serves it and reads it to fill in
 * the printer, so the two replies agree.
 */
#include "testing/fake_cloud/venue.h"

#include <string>

#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "testing/fake_cloud/catalogue.h"

namespace fake_cloud {

namespace pb = ::TarnoEndpointAPI_gRPC;

pb::CashRegisterWithBusinessUnit VenueCashRegister() {
  auto cashRegister = CatalogueCashRegister(true);
  cashRegister.set_country(1);
  cashRegister.set_client_tax_number(12345678);
  // Edits the nested message in place, so whatever else CatalogueCashRegister put there is kept.
  cashRegister.mutable_business_unit()->set_business_unit_code("PP1");
  return cashRegister;
}

void ServeVenue(FakeCloud& cloud, int products) {
  ServeCatalogue(cloud, products, true);
  const auto cashRegister = VenueCashRegister();
  cloud.SetReply("GetCashRegister", cashRegister);
  pb::Certificate certificate;
  certificate.set_id("00000000000000000000c0f1");
  certificate.set_private_key_pkcs8(Fiscalization::testing::kRsaKeyPkcs8);
  certificate.set_valid_until(4102444800);  // 2100
  cloud.SetReply("GetCertificate", certificate);
  cloud.SetReply("GetPaymentTypes", CataloguePaymentTypes(true));
  pb::PrinterConfigs printers;
  auto* printer = printers.add_printer_configs();
  printer->set_id(std::string(kCataloguePrinterId));
  printer->set_name("Bar");
  printer->set_interface_type(1);
  printer->set_interface("usb://front");
  printer->set_cash_register(std::string(kCatalogueCashRegisterId));
  // Read from the register served above, so that printer and register name the same business unit.
  printer->set_business_unit_id(cashRegister.business_unit().id());
  cloud.SetReply("GetPrinterConfigs", printers);
  // Adding an item reads the register's configuration.
  pb::cashRegisterConfiguration configuration;
  configuration.set_id("00000000000000000000c0f2");
  cloud.SetReply("GetCashRegisterConfiguration", configuration);
  // Issuing reads the tips configuration; its automatic payment type is none (the nil id).
  pb::Tip tips;
  tips.set_automatic_payment_type_id("000000000000000000000000");
  cloud.SetReply("GetTipsConfiguration", tips);
}

}  // namespace fake_cloud
