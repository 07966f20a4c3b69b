/*
 * Pins how cash register and business unit messages, and the smaller configurations around them,
 * become records. validUnit and validRegister build messages that convert, and the tests then
 * spoil or fill single fields. For bad ids, three outcomes are kept apart with the help of a
 * ReportCollector: failing without a report, failing with one report, and carrying on with a zero
 * id. Further tests hold the difference between absent and empty parts, and the fact that a time
 * of 0 is the epoch and not an unset time.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/register_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testing/support/reports.h"
#include "testing/support/values.h"

namespace TarnoGrpcToStruct::register_settings_test {
namespace {

namespace msg = TarnoEndpointAPI_gRPC;
using test_support::Id;

// Expected for texts of the wrong length, the empty one included. A text of the right length with
// a bad digit gives the hex message that is written out in the cases below.
constexpr std::string_view kInvalidId = "the provided hex string is not a valid ObjectID";
// No two ids are alike, and those of the register message end in a1 to a3 while those of the unit
// end in b1 to b4. An id that lands in the wrong field is therefore noticed.
const std::string kRegister = "65f0000000000000000000a1";
const std::string kClient = "65f0000000000000000000a2";
const std::string kPrinter = "65f0000000000000000000a3";
const std::string kUnit = "65f0000000000000000000b1";
const std::string kWarehouse = "65f0000000000000000000b2";
const std::string kLogo = "65f0000000000000000000b3";
const std::string kTransferTable = "65f0000000000000000000b4";

// The smallest unit that converts, plus a readable logo. Dropping the id, the warehouse or the
// transfer table makes the conversion fail, dropping the logo does not.
msg::BusinessUnit validUnit() {
  msg::BusinessUnit unit;
  unit.set_id(kUnit);
  unit.set_warehouse_id(kWarehouse);
  unit.set_logo_id(kLogo);
  // Also makes the receipt configuration present. Clearing that sub-message later removes the
  // required transfer table along with it.
  unit.mutable_receipt_config()->set_informative_invoice_transfer_table(kTransferTable);
  return unit;
}

// The smallest register that converts: its three required ids and a valid unit. Each call returns
// a new message, so tests can change theirs freely.
msg::CashRegisterWithBusinessUnit validRegister() {
  msg::CashRegisterWithBusinessUnit reg;
  reg.set_id(kRegister);
  reg.set_client_id(kClient);
  reg.set_printer_id(kPrinter);
  *reg.mutable_business_unit() = validUnit();
  return reg;
}

// Covers the register's own ids and those of the nested unit, which fail the register just the
// same. The cases that spoil two parts use texts with different messages, which makes the order
// visible. No case may cause a report, since the error is only handed back.
TEST(ConvertCashRegisterWithBusinessUnit, RequiredIdsFailInOrderWithoutReport) {
  struct Case {
    const char* name;
    std::function<void(msg::CashRegisterWithBusinessUnit&)> spoil;
    std::string wantError;
  } cases[] = {
      {"empty id", [](auto& m) { m.set_id(""); }, std::string(kInvalidId)},
      {"bad client id", [](auto& m) { m.set_client_id("65f0000000000000000000ag"); }, "encoding/hex: invalid byte: U+0067 'g'"},
      {"id checked before client id",
       [](auto& m) {
         // An empty id gives the length message and the client id would give the hex one, so the
         // length message shows that the id was read first.
         m.set_id("");
         m.set_client_id("65f0000000000000000000ag");
       },
       std::string(kInvalidId)},
      {"empty printer id", [](auto& m) { m.set_printer_id(""); }, std::string(kInvalidId)},
      {"no business unit", [](auto& m) { m.clear_business_unit(); }, std::string(kInvalidId)},
      {"business unit without warehouse", [](auto& m) { m.mutable_business_unit()->set_warehouse_id(""); },
       std::string(kInvalidId)},
      {"business unit without receipt configuration",
       [](auto& m) { m.mutable_business_unit()->clear_receipt_config(); }, std::string(kInvalidId)},
      {"printer checked before business unit",
       [](auto& m) {
         // The other way round: the hex message can only come from the printer id, because a
         // missing unit would give the length message. It proves that the printer is checked
         // before the unit.
         m.set_printer_id("65f0000000000000000000ag");
         m.clear_business_unit();
       },
       "encoding/hex: invalid byte: U+0067 'g'"},
  };
  for (const auto& c : cases) {
    auto m = validRegister();
    c.spoil(m);
    // Made after the message has been spoiled and before the conversion, one for each case, so the
    // count covers this conversion alone.
    test_support::ReportCollector reports;
    auto got = ConvertCashRegisterWithBusinessUnit(platform::Context(), m);
    // Ends the whole test on a wrong success, because error() in the next line needs a failed
    // result.
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().Message(), c.wantError) << c.name;
    EXPECT_EQ(reports.Count(), 0u) << c.name;
  }
}

// Fills the message and compares field by field. Two fields are set on purpose although the
// converter does not read them: the logo id and the disabled flag.
TEST(ConvertCashRegisterWithBusinessUnit, CopiesFieldsAndLeavesDisabledToTheStatus) {
  auto m = validRegister();
  m.set_created_at(1700000000);
  m.set_cash_register_id("BL-3");
  m.set_client_tax_number(12345678);
  m.set_client_name("Gostilna");
  m.set_is_tax_payer(true);
  m.set_local_network(true);
  m.set_enable_sync(true);
  // Not a readable id. If the converter parsed it as a required id, the conversion would fail, and
  // it has to succeed here.
  m.set_logo_id("not read at all");
  // Must not reach the record: Disabled is expected to be false below in spite of this.
  m.set_disabled(true);
  m.set_language("sl");
  m.set_timezone("Europe/Ljubljana");
  m.set_returnable_packaging_enabled(true);
  m.set_country(705);
  m.mutable_currency_config()->set_full_name("Euro");
  m.mutable_currency_config()->set_print_string("€");
  m.mutable_currency_config()->set_print_string_text("EUR");
  m.mutable_currency_config()->set_print_text_position("right");
  m.set_client_address("Glavna 1");
  m.set_allow_negative_bill_amount(true);
  m.mutable_client()->set_alias("gost");
  m.set_order_prefix("A");
  auto* settings = m.mutable_cash_register_settings();
  settings->set_stay_logged_in("always");
  settings->set_work_with_tables(true);
  settings->set_order_option_settings("popup");
  settings->set_product_display_groups_max_lines_enabled(true);
  settings->set_product_display_groups_max_lines(4);
  settings->set_time_tracking_device(true);
  settings->mutable_slip_printing_settings()->set_enabled(true);
  settings->mutable_slip_printing_settings()->set_merchant_copy_enabled(true);
  settings->mutable_slip_printing_settings()->set_customer_copy_option("ask");
  settings->set_work_with_tables_option("rooms");
  // The flag and the provider are not enough by themselves. The terminal data set two lines
  // further down makes the whole configuration usable, as the next test shows by leaving it out.
  settings->mutable_pos_integration_configuration()->set_pos_integration(true);
  settings->mutable_pos_integration_configuration()->set_provider("Besteron");
  settings->mutable_pos_integration_configuration()->mutable_besteron()->set_tid("T1");

  auto got = ConvertCashRegisterWithBusinessUnit(platform::Context(), m);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(got->Id, Id(kRegister));
  EXPECT_EQ(got->ClientId, Id(kClient));
  EXPECT_EQ(got->PrinterId, Id(kPrinter));
  EXPECT_EQ(got->BusinessUnit.Id, Id(kUnit));
  EXPECT_EQ(got->CreatedAt, platform::Time::Unix(1700000000));
  // A time read from seconds must also carry the machine's zone, not just the right instant.
  EXPECT_EQ(got->CreatedAt.Location(), platform::Zone::Local());
  EXPECT_EQ(got->CashRegisterId, "BL-3");
  EXPECT_EQ(got->ClientTaxNumber, 12345678);
  EXPECT_EQ(got->ClientName, "Gostilna");
  EXPECT_TRUE(got->IsTaxPayer && got->LocalNetwork && got->EnableSync && got->ReturnablePackagingEnabled &&
              got->AllowNegativeBillAmount);
  EXPECT_FALSE(got->Disabled) << "the enabled status travels in the register's status";
  EXPECT_EQ(got->Language, "sl");
  EXPECT_EQ(got->Timezone, "Europe/Ljubljana");
  EXPECT_EQ(got->Country, 705);
  // In the order of the record: full name, print string, its text form, position.
  EXPECT_EQ(got->CurrencyConfig, (DataStructures::CurrencyConfig{"Euro", "€", "EUR", "right"}));
  EXPECT_EQ(got->ClientAddress, "Glavna 1");
  EXPECT_EQ(got->Client.Alias, "gost");
  EXPECT_EQ(got->OrderPrefix, "A");
  const auto& s = got->CashRegisterSettings;
  EXPECT_EQ(s.StayLoggedIn, "always");
  EXPECT_TRUE(s.WorkWithTables && s.ProductDisplayGroupsMaxLinesEnabled && s.TimeTrackingDevice);
  EXPECT_EQ(s.OrderOptionSettings, "popup");
  EXPECT_EQ(s.ProductDisplayGroupsMaxLines, 4);
  // Enabled, merchant copy, then the customer copy option as text.
  EXPECT_EQ(s.SlipPrintingSettings, (DataStructures::SlipPrintingSettings{true, true, "ask"}));
  EXPECT_EQ(s.WorkWithTablesOption, "rooms");
  EXPECT_TRUE(s.PosIntegrationConfiguration.PosIntegration);
  EXPECT_EQ(s.PosIntegrationConfiguration.Provider, "Besteron");
  EXPECT_EQ(s.PosIntegrationConfiguration.GetTid(), "T1");
}

// Unusable terminal settings are no error: the register converts and the configuration equals a
// default one. That holds for the integration flag and the provider too, so the record does not
// claim an integration that has no data behind it.
TEST(ConvertCashRegisterWithBusinessUnit, TerminalConfigurationWithoutUsableDataKeepsTheDefaults) {
  struct Case {
    const char* name;
    std::function<void(msg::CashRegisterSettings&)> set;
  } cases[] = {
      {"absent", [](auto&) {}},
      {"no terminal data",
       [](auto& s) {
         // The same two values as in the test before, but without the terminal data. Neither may
         // survive in the record.
         s.mutable_pos_integration_configuration()->set_pos_integration(true);
         s.mutable_pos_integration_configuration()->set_provider("Besteron");
       }},
  };
  for (const auto& c : cases) {
    auto m = validRegister();
    // Calling the mutable accessor makes the register settings present in both cases, so in the
    // "absent" case only the terminal configuration inside them is missing.
    c.set(*m.mutable_cash_register_settings());
    auto got = ConvertCashRegisterWithBusinessUnit(platform::Context(), m);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->CashRegisterSettings.PosIntegrationConfiguration, DataStructures::PosIntegrationConfiguration{})
        << c.name;
  }
}

// Three kinds of unreadable logo: empty, too short, and the right length with a bad digit. The
// first failing check differs between them, yet the result is the same zero id without a report.
TEST(ConvertBusinessUnit, LogoIsLenientAndSilent) {
  for (const std::string logo : {"", "abc", "65f0000000000000000000bg"}) {
    auto m = validUnit();
    m.set_logo_id(logo);
    test_support::ReportCollector reports;
    auto got = ConvertBusinessUnit(platform::Context(), m);
    ASSERT_TRUE(got) << logo;
    EXPECT_TRUE(got->LogoId.IsZero()) << logo;
    EXPECT_EQ(reports.Count(), 0u) << logo;
  }
  // The counterpart: a readable logo does arrive, so the zero ids above come from the texts and
  // not from a field that is never filled.
  auto got = ConvertBusinessUnit(platform::Context(), validUnit());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->LogoId, Id(kLogo));
}

// Sets values in the unit and its sub-messages and compares the sub-records as a whole. A flag in
// the wrong position of a sub-record breaks the comparison when its neighbour has another value.
TEST(ConvertBusinessUnit, CopiesTheSubTablesAndTakesLineSpacingFromTheReceipt) {
  auto m = validUnit();
  m.set_name("Center");
  m.set_business_unit_code("PP1");
  m.set_cadastral_number(11);
  m.set_building_number(12);
  m.set_building_section_number(13);
  m.set_street("Glavna");
  m.set_house_number("1");
  m.set_house_number_additional("a");
  m.set_community("Ljubljana");
  m.set_city("Ljubljana");
  m.set_postal_code("1000");
  m.set_confirmed_with_furs(true);
  // Deliberately different from the receipt's 2 below. The record must show 2, so the unit's own
  // value is not the source.
  m.set_line_spacing(5);
  auto* receipt = m.mutable_receipt_config();
  receipt->set_table_and_room(true);
  // Has no place in the expected receipt record: convertReceiptConfig does not read it.
  receipt->set_unused_add_x_to_quantity(true);
  receipt->set_payment_type_table(true);
  receipt->set_payment_type_table_header(true);
  receipt->set_additional_spaces(true);
  receipt->set_print_header_lines_table(true);
  receipt->set_line_spacing(2);
  receipt->set_informative_invoice_type("pdf");
  // Only two of the seven turnover flags are set, the fourth and the last in the record. The
  // expected value below therefore shows their positions and not just that they are copied.
  m.mutable_turnover_config()->set_vat_statement(true);
  m.mutable_turnover_config()->set_receipt_reversal_count_per_payment_type(true);
  m.set_skip_print_order_modal(true);
  auto* foreign = m.mutable_foreign_company_invoice_config();
  foreign->set_enabled(true);
  foreign->set_company_name("Ltd");
  // The largest unsigned 64-bit number, 2^64 - 1. It survives only if no step on the way goes
  // through a signed or narrower type, or through a double, which would round it.
  foreign->set_tax_number(18446744073709551615ULL);
  // Another value than the company's number, so that company and issuer cannot be exchanged
  // unnoticed.
  foreign->set_issuer_tax_number(42);
  m.set_show_log_time_help_modal(true);
  m.set_supergroups_enabled(true);
  m.set_supergroups_position("top");
  m.set_printer_footer("Hvala");
  m.set_printer_header("Dobrodošli");
  m.set_show_product_price(true);
  m.set_show_pinpad_cash_change(true);
  // Set alone, so that it must come out as the last of four flags.
  m.mutable_order_numbering_config()->set_print_on_bill(true);

  auto got = ConvertBusinessUnit(platform::Context(), m);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(got->Name, "Center");
  EXPECT_EQ(got->BusinessUnitCode, "PP1");
  // 11 + 12 + 13 = 36; a number that is not copied lowers the sum.
  EXPECT_EQ(got->CadastralNumber + got->BuildingNumber + got->BuildingSectionNumber, 36);
  // The parts are joined in the order street, number, addition, giving "Glavna", "1" and "a" in a
  // row.
  EXPECT_EQ(got->Street + got->HouseNumber + got->HouseNumberAdditional, "Glavna1a");
  EXPECT_EQ(got->Community + got->City + got->PostalCode, "LjubljanaLjubljana1000");
  EXPECT_EQ(got->WarehouseId, Id(kWarehouse));
  EXPECT_TRUE(got->ConfirmedWithFURS);
  // Five flags, then the line spacing of the receipt, the invoice type, and the transfer table
  // that validUnit supplied as text and that arrives as an id.
  EXPECT_EQ(got->ReceiptConfig, (DataStructures::ReceiptConfig{true, true, true, true, true, 2, "pdf", Id(kTransferTable)}));
  EXPECT_EQ(got->TurnoverConfig, (DataStructures::TurnoverConfig{false, false, false, true, false, false, true}));
  EXPECT_TRUE(got->SkipPrintOrderModal);
  EXPECT_TRUE(got->ForeignCompanyInvoiceConfig.Enabled);
  EXPECT_EQ(got->ForeignCompanyInvoiceConfig.CompanyName, "Ltd");
  EXPECT_EQ(got->ForeignCompanyInvoiceConfig.TaxNumber, 18446744073709551615ULL);
  EXPECT_EQ(got->ForeignCompanyInvoiceConfig.IssuerTaxNumber, 42u);
  EXPECT_TRUE(got->ShowLogTimeHelpModal && got->SupergroupsEnabled && got->ShowProductPrice && got->ShowPinpadCashChange);
  EXPECT_EQ(got->SupergroupsPosition, "top");
  EXPECT_EQ(got->PrinterFooter, "Hvala");
  EXPECT_EQ(got->PrinterHeader, "Dobrodošli");
  EXPECT_EQ(got->OrderNumberingConfig, (DataStructures::OrderNumberingConfig{false, false, false, true}));
}

// validUnit sets no closing time, so the field reads as 0 seconds.
TEST(ConvertBusinessUnit, ClosingTimeZeroIsTheEpochInTheLocalZone) {
  auto got = ConvertBusinessUnit(platform::Context(), validUnit());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->ClosingTime, platform::Time::Unix(0));
  // The epoch is a real time, not the zero value of the type. Code that uses the record cannot
  // take IsZero() as "no closing time".
  EXPECT_FALSE(got->ClosingTime.IsZero());
  EXPECT_EQ(got->ClosingTime.Location(), platform::Zone::Local());
}

// Three states: absent, present without exception ids, and present with one unreadable id. The
// first must not be confused with the second.
TEST(ConvertBusinessUnit, WorkTimeConfiguration) {
  {
    auto got = ConvertBusinessUnit(platform::Context(), validUnit());
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->EmployeeWorkTimeConfig) << "absent stays absent";
  }
  {
    auto m = validUnit();
    m.mutable_employee_work_time_config()->set_require_table_closure_before_end_work(true);
    auto got = ConvertBusinessUnit(platform::Context(), m);
    // Checks the outer result and the optional inside it together, because the lines below
    // dereference both.
    ASSERT_TRUE(got && got->EmployeeWorkTimeConfig);
    EXPECT_TRUE(got->EmployeeWorkTimeConfig->RequireTableClosureBeforeEndWork);
    // Present without ids gives an empty list, while the absent configuration above gives no list
    // at all.
    EXPECT_FALSE(got->EmployeeWorkTimeConfig->TableClosureExceptionIds.IsNull()) << "no ids: an empty list";
    EXPECT_TRUE(got->EmployeeWorkTimeConfig->TableClosureExceptionIds.empty());
  }
  {
    auto m = validUnit();
    m.mutable_employee_work_time_config()->add_table_closure_exception_ids(kLogo);
    // Not an id, but the list keeps a zero id in its place and the conversion succeeds. The one
    // report sets it apart from the unit's logo, where a bad text is silent.
    m.mutable_employee_work_time_config()->add_table_closure_exception_ids("table-7");
    test_support::ReportCollector reports;
    auto got = ConvertBusinessUnit(platform::Context(), m);
    ASSERT_TRUE(got && got->EmployeeWorkTimeConfig);
    EXPECT_EQ(got->EmployeeWorkTimeConfig->TableClosureExceptionIds,
              (platform::List<platform::ObjectId>{Id(kLogo), platform::ObjectId()}));
    EXPECT_EQ(reports.Count(), 1u) << "one plain report for the bad exception id";
  }
}

// Converts three inputs: a null pointer, an empty message and a filled one. Null lists stand for
// "no configuration", and a present message must give lists even without mappings.
TEST(ConvertDomsConfig, AbsentHasNoListsPresentHasListsWithLenientIds) {
  const auto absent = ConvertDomsConfig(nullptr);
  EXPECT_EQ(absent, DataStructures::DomsConfig{});
  EXPECT_TRUE(absent.ProductMappings.IsNull() && absent.PosIdMappings.IsNull());

  msg::DomsConfig empty;
  const auto noMappings = ConvertDomsConfig(&empty);
  EXPECT_FALSE(noMappings.ProductMappings.IsNull() || noMappings.PosIdMappings.IsNull());

  msg::DomsConfig m;
  m.set_ip("10.0.0.5");
  m.set_protocol("jpl");
  m.set_enabled(true);
  m.set_price_updating_enabled(true);
  auto* product = m.add_product_mappings();
  product->set_doms_product_id("3");
  // An unreadable product id. The mapping stays in the list with its own number "3" and the zero
  // id, so the list does not get shorter.
  product->set_product_id("diesel");
  auto* pos = m.add_pos_id_mappings();
  pos->set_pos_id("21");
  // A readable register id, showing that the zero id above is due to the text and not to mappings
  // in general.
  pos->set_cash_register_id(kRegister);
  test_support::ReportCollector reports;
  const auto got = ConvertDomsConfig(&m);
  EXPECT_EQ(got.Ip, "10.0.0.5");
  EXPECT_EQ(got.Protocol, "jpl");
  EXPECT_TRUE(got.Enabled && got.PriceUpdatingEnabled);
  EXPECT_EQ(got.ProductMappings, (platform::List<DataStructures::DomsProductMapping>{{"3", platform::ObjectId()}}));
  EXPECT_EQ(got.PosIdMappings, (platform::List<DataStructures::DomsPosIdMapping>{{"21", Id(kRegister)}}));
  EXPECT_EQ(reports.Count(), 0u) << "a bad mapping id is silent";
}

TEST(ConvertCashRegisterStatus, AbsentIsEnabledAtTheEpoch) {
  // A default instance is what a protobuf getter returns for an absent message, so this is how a
  // missing status reaches the converter.
  const auto absent = ConvertCashRegisterStatus(platform::Context(), msg::cashRegisterStatus::default_instance());
  EXPECT_FALSE(absent.Disabled);
  EXPECT_EQ(absent.Timestamp, platform::Time::Unix(0));
  EXPECT_EQ(absent.Timestamp.Location(), platform::Zone::Local());

  msg::cashRegisterStatus m;
  m.set_disabled(true);
  m.set_timestamp(1700000000);
  const auto got = ConvertCashRegisterStatus(platform::Context(), m);
  EXPECT_TRUE(got.Disabled);
  EXPECT_EQ(got.Timestamp, platform::Time::Unix(1700000000));
}

// The key is copied as text and the converter does not examine it, so a damaged key is not noticed
// at this stage. Only the id can fail the conversion.
TEST(ConvertFursCertificate, CopiesTheKeyTextUnparsedAndFailsSilentlyOnTheId) {
  msg::Certificate m;
  m.set_id(kClient);
  m.set_private_key_pkcs8("not a key at all");
  m.set_valid_until(1800000000);
  auto got = ConvertFursCertificate(platform::Context(), m);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Id, Id(kClient));
  EXPECT_EQ(got->PrivateKeyPkcs8, "not a key at all");
  EXPECT_EQ(got->ValidUntil, platform::Time::Unix(1800000000));

  // The same message with nothing but the id emptied, so the failure is due to the id. The
  // collector comes after the good conversion and counts the bad one alone.
  m.set_id("");
  test_support::ReportCollector reports;
  auto bad = ConvertFursCertificate(platform::Context(), m);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), kInvalidId);
  EXPECT_EQ(reports.Count(), 0u);
}

// The opposite of the register and the certificate: these two converters report a bad id
// themselves, once, and return it as well.
TEST(RegisterConfigurations, AFailingIdIsReportedOnce) {
  struct Case {
    const char* name;
    // The two converters return different record types. Reducing each result to its error lets one
    // table hold both.
    std::function<platform::Error()> convert;
  } cases[] = {
      {"web config",
       [] {
         // Has no id set, and the empty text is unreadable.
         auto got = ConvertWebConfig(platform::Context(), msg::WebConfig::default_instance());
         return got ? platform::Error() : got.error();
       }},
      {"register config",
       [] {
         auto got = ConvertCashRegisterConfig(platform::Context(), msg::cashRegisterConfiguration::default_instance());
         return got ? platform::Error() : got.error();
       }},
  };
  for (const auto& c : cases) {
    test_support::ReportCollector reports;
    const auto err = c.convert();
    EXPECT_EQ(err.Message(), kInvalidId) << c.name;
    // Compares the complete list of messages, which checks the number and the text together: one
    // report, with the same words as the returned error.
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{std::string(kInvalidId)}) << c.name;
  }
}

// Covers the successful path of the web, register and integration configurations.
TEST(RegisterConfigurations, CopyTheirFields) {
  msg::WebConfig web;
  web.set_id(kClient);
  web.set_currency("EUR");
  web.set_number_input_type(2);
  web.set_currency_symbol_position("after");
  web.set_allowed_to_enter_custom_discount(true);
  web.set_decimal_separator(",");
  web.set_theme("dark");
  auto gotWeb = ConvertWebConfig(platform::Context(), web);
  ASSERT_TRUE(gotWeb);
  // The record has the symbol position ("after") before the number input type (2), unlike the
  // setters above.
  EXPECT_EQ(*gotWeb, (DataStructures::WebConfig{Id(kClient), "EUR", "after", 2, true, ",", "dark"}));

  msg::cashRegisterConfiguration reg;
  reg.set_id(kRegister);
  // Not read by the converter, and no field of the result is expected to reflect it.
  reg.set_print_informative_invoice_unused(true);
  // Would turn into a zero id with a report if the list were parsed as ids. It must come back
  // unchanged, next to a text that does look like an id.
  reg.add_product_categories_to_not_join("not-an-id");
  reg.add_product_categories_to_not_join(kLogo);
  test_support::ReportCollector reports;
  auto gotReg = ConvertCashRegisterConfig(platform::Context(), reg);
  ASSERT_TRUE(gotReg);
  EXPECT_EQ(gotReg->ProductCategoriesToNotJoin, (platform::List<std::string>{"not-an-id", kLogo}));
  // ConvertCashRegisterConfig does not set this field, so the record's default remains.
  EXPECT_FALSE(gotReg->BiggerFontForMidOrderPrint);
  EXPECT_EQ(reports.Count(), 0u) << "the category texts are not parsed";

  // A message without the switch must give false, and the conversion still succeeds.
  auto noSwitch = ConvertIntegrationsConfig(platform::Context(), msg::IntegrationsConfig::default_instance());
  ASSERT_TRUE(noSwitch);
  EXPECT_FALSE(noSwitch->KorvalisIntegrationEnabled);
  msg::IntegrationsConfig on;
  on.set_korvalis_integration_enabled(true);
  // Dereferenced without a check before it, which works because this converter has no failing
  // path.
  EXPECT_TRUE(ConvertIntegrationsConfig(platform::Context(), on)->KorvalisIntegrationEnabled);
}

}  // namespace
}  // namespace TarnoGrpcToStruct::register_settings_test
