/*
 * Builds the protobuf messages of one small, consistent venue and stores them in a FakeCloud as
 * the standing replies of its download methods. The records refer to each other by fixed ids, so
 * an id used in one message has to match the record served in another. The builders return a fresh
 * message on each call, which lets a test change a copy and program it over the one ServeCatalogue
 * stored.
 */
#include "testing/fake_cloud/catalogue.h"

#include <cstdio>
#include <string>

namespace fake_cloud {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;

// These ids link records inside this file. Their endings, c0d1 to c0d7, differ from those in the
// header, so that no two records share an id.
constexpr std::string_view kClientId = "00000000000000000000c0d1";
constexpr std::string_view kBusinessUnitId = "00000000000000000000c0d2";
constexpr std::string_view kWarehouseId = "00000000000000000000c0d3";
constexpr std::string_view kRoomId = "00000000000000000000c0d4";
constexpr std::string_view kPermissionGroupId = "00000000000000000000c0d5";
constexpr std::string_view kPriceListId = "00000000000000000000c0d6";
constexpr std::string_view kCategoryId = "00000000000000000000c0d7";

// The `n`-th id of a series: `prefix` then n in hex, 24 digits in all.
std::string seriesId(char prefix, int n) {
  char id[25];
  // One prefix character and 23 zero-padded hex digits fill the 24 places, and the 25th byte holds
  // the terminator. For 'd' and 10 the id is d, 22 zeros and a. The prefix has to be a hex digit
  // for the whole id to be hex.
  std::snprintf(id, sizeof id, "%c%023x", prefix, n);
  return id;
}

}  // namespace

pb::CashRegisterWithBusinessUnit CatalogueCashRegister(bool enableSync) {
  pb::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.set_id(std::string(kCatalogueCashRegisterId));
  cashRegister.set_client_id(std::string(kClientId));
  cashRegister.set_cash_register_id(std::string(kCatalogueCashRegisterName));
  cashRegister.set_printer_id(std::string(kCataloguePrinterId));
  cashRegister.set_client_name("Catalogue Test d.o.o.");
  cashRegister.set_enable_sync(enableSync);
  cashRegister.set_language("sl");
  auto* unit = cashRegister.mutable_business_unit();
  unit->set_id(std::string(kBusinessUnitId));
  unit->set_name("Main hall");
  unit->set_warehouse_id(std::string(kWarehouseId));
  unit->set_confirmed_with_furs(true);
  // Has to name the table that ServeCatalogue puts into GetWorkPremises, or the reference leads
  // nowhere.
  unit->mutable_receipt_config()->set_informative_invoice_transfer_table(std::string(kCatalogueTableId));
  return cashRegister;
}

pb::Products CatalogueProducts(int count) {
  pb::Products products;
  // Counting starts at 1 and an id depends on i alone, so a larger count only adds products and
  // leaves the earlier ids as they were. A count of 0 gives an empty list.
  for (int i = 1; i <= count; ++i) {
    auto* product = products.add_products();
    product->set_id(seriesId('d', i));
    product->set_name("Product " + std::to_string(i));
    product->set_product_code("P-" + std::to_string(i));
    product->set_additional_options("{}");
    // The product carries its own copy of the tax group; id, name and percentage have to stay
    // equal to those ServeCatalogue sends for GetVATGroups.
    auto* vat = product->mutable_vat_group();
    vat->set_id(std::string(kCatalogueVatGroupId));
    vat->set_name(std::string(kCatalogueVatGroupName));
    vat->set_percentage(2200);
    auto* category = product->mutable_product_category();
    category->set_id(std::string(kCategoryId));
    category->set_name("Drinks");
    category->set_main_category_id(std::string(kCategoryId));
  }
  return products;
}

pb::PriceListItems CataloguePriceListItems(int count) {
  pb::PriceListItems items;
  for (int i = 1; i <= count; ++i) {
    auto* item = items.add_items();
    item->set_id(seriesId('e', i));
    // The same series as the product ids, so item i prices product i. With equal counts, each
    // product has exactly one price.
    item->set_item_id(seriesId('d', i));
    item->set_price_list_id(std::string(kPriceListId));
    // Each product gets a different price, 101, 102 and 103 for three, so a test can tell when
    // prices are mixed up.
    item->set_price(100 + i);
  }
  return items;
}

pb::Employees CatalogueEmployees() {
  pb::Employees employees;
  auto* employee = employees.add_employees();
  employee->set_id(std::string(kCatalogueEmployeeId));
  employee->set_name("Ana");
  employee->set_access_pin("1234");
  auto* group = employee->mutable_employee_permission_group();
  group->set_id(std::string(kPermissionGroupId));
  group->set_name("Waiters");
  group->add_permissions(102);
  return employees;
}

pb::PaymentTypes CataloguePaymentTypes(bool taxCertified) {
  pb::PaymentTypes paymentTypes;
  for (auto [id, name] : {std::pair{kCatalogueCashPaymentTypeId, "Cash"}, std::pair{kCatalogueCardPaymentTypeId, "Card"}}) {
    auto* type = paymentTypes.add_payment_types();
    type->set_id(std::string(id));
    type->set_name(name);
    type->set_active(true);
    type->set_tax_certification(taxCertified);
    type->set_additional_options("{}");
  }
  return paymentTypes;
}

// SetReply serializes the message at once, so the locals here may go afterwards. It replaces only
// the standing reply: a queued answer is still served first, and a status or delay set earlier for
// the method stays in force. Each call locks separately, so a download running meanwhile may see
// old and new data together.
void ServeCatalogue(FakeCloud& cloud, int products, bool enableSync) {
  pb::HelloWorld world;
  world.set_message("World");
  cloud.SetReply("SayHelloWorld", world);
  cloud.SetReply("GetCashRegister", CatalogueCashRegister(enableSync));

  pb::WorkPremises premises;
  auto* room = premises.add_rooms();
  room->set_id(std::string(kRoomId));
  room->set_name("Terrace");
  auto* table = room->add_tables();
  table->set_id(std::string(kCatalogueTableId));
  table->set_name("1");
  cloud.SetReply("GetWorkPremises", premises);

  cloud.SetReply("GetEmployees", CatalogueEmployees());

  // Neither payment type is tax certified by default; a test that needs it programs
  // CataloguePaymentTypes(true) after this call.
  cloud.SetReply("GetPaymentTypes", CataloguePaymentTypes(false));

  pb::VATGroups vatGroups;
  auto* vat = vatGroups.add_vat_groups();
  vat->set_id(std::string(kCatalogueVatGroupId));
  vat->set_name(std::string(kCatalogueVatGroupName));
  vat->set_percentage(2200);
  cloud.SetReply("GetVATGroups", vatGroups);

  cloud.SetReply("GetProducts", CatalogueProducts(products));

  pb::PriceLists priceLists;
  auto* list = priceLists.add_price_lists();
  list->set_id(std::string(kPriceListId));
  list->set_name("Regular");
  list->set_active(true);
  // Both flags are set and no dates or hours are filled in, so the list does not depend on when
  // the test runs.
  list->mutable_valid_conditions()->set_is_valid_infinite(true);
  list->mutable_valid_conditions()->set_is_whole_day(true);
  cloud.SetReply("GetPriceLists", priceLists);
  // Takes the same count as GetProducts above; a smaller one would leave the last products without
  // a price.
  cloud.SetReply("GetPriceListItems", CataloguePriceListItems(products));
}

}  // namespace fake_cloud
