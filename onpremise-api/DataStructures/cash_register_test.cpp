/*
 * Fixes the JSON form of the records that describe a register, its business unit, notices,
 * printers, rooms and installation, and checks the few rules those records carry themselves. The
 * JSON tests compare a filled record with its full expected text, so an added, renamed or
 * reordered key fails there. The later tests cover the business day across closing time and clock
 * changes, the visibility window of a notice, and the protocol and POS id lookups. One sample
 * register serves both the first JSON test and the business-day tests.
 */
#include "onpremise-api/DataStructures/cash_register.h"

#include <gtest/gtest.h>

#include <string>

#include "onpremise-api/DataStructures/golden_json_test.h"
#include "testing/support/values.h"

namespace DataStructures {
namespace {

using golden_json::ExpectGoldenJSON;
using test_support::At;
using test_support::Id;

// Builds a new register on each call, so a test may change its copy freely. The first JSON test
// spells out the whole result, so a changed value here needs the same change in that text; the
// business-day tests depend on the time zone and the closing time.
CashRegisterWithBusinessUnit sampleRegister() {
  CashRegisterWithBusinessUnit r;
  r.Id = Id("65f000000000000000000061");
  r.CreatedAt = At("2023-05-01T10:00:00Z");
  r.ClientId = Id("65f000000000000000000062");
  r.CashRegisterId = "BL1";
  r.ClientTaxNumber = 12345678;
  // A reference, so that the assignments below fill the unit inside the returned register; a copy
  // would be lost.
  BusinessUnit& u = r.BusinessUnit;
  u.Id = Id("65f000000000000000000063");
  u.Name = "Gostilna";
  u.CadastralNumber = 1234;
  u.BuildingNumber = 56;
  u.BuildingSectionNumber = 7;
  u.Street = "Glavna";
  u.HouseNumber = "1";
  u.HouseNumberAdditional = "a";
  u.Community = "Ljubljana";
  u.City = "Ljubljana";
  u.PostalCode = "1000";
  u.BusinessUnitCode = "PP1";
  // The closing time is a moment on 1 January 1970 of which the clock reading counts: 3 * 3600
  // seconds is 03:00 UTC, written to JSON as 1970-01-01T03:00:00Z.
  u.ClosingTime = platform::Time::Unix(3 * 3600);
  u.ConfirmedWithFURS = true;
  u.TurnoverConfig.VATStatement = true;
  u.PrinterFooter = "Hvala";
  u.ShowProductPrice = true;
  u.EmployeeWorkTimeConfig = EmployeeWorkTimeConfig{true, {Id("65f000000000000000000064")}};
  // The POS id mapping names the id this register itself was given above, while the product
  // mapping has an id of its own. The initialisers are positional, so a member inserted into these
  // structs shifts the values after it.
  u.DomsConfig = DomsConfig{true, "10.0.0.5", "jpl", false, {DomsProductMapping{"01", Id("65f000000000000000000065")}},
                            {DomsPosIdMapping{"2", Id("65f000000000000000000061")}}};
  u.OrderNumberingConfig = OrderNumberingConfig{true, false, true, false};
  r.ClientName = "Gostilna d.o.o.";
  r.IsTaxPayer = true;
  r.Timezone = "Europe/Ljubljana";
  r.EnableSync = true;
  r.Language = "sl";
  r.CashRegisterSettings.WorkWithTables = true;
  r.CashRegisterSettings.PosIntegrationConfiguration.PosIntegration = true;
  r.CashRegisterSettings.PosIntegrationConfiguration.Provider = "Besteron";
  // Raw JSON is embedded as it stands: the expected text has an object under "data", not a quoted
  // string with escapes.
  r.CashRegisterSettings.PosIntegrationConfiguration.Data = platform::RawJSON(R"({"ip_address":"10.0.0.7","tid":"T1"})");
  r.CashRegisterSettings.SlipPrintingSettings = SlipPrintingSettings{true, false, "ask"};
  r.Country = 705;
  // The four texts are, in order, full name, print string, its text form and the print position.
  // They share one type, so a swapped pair compiles and shows up only in the expected JSON.
  r.CurrencyConfig = CurrencyConfig{"Euro", "€", "EUR", "right"};
  r.Client.Alias = "GOST";
  r.OrderPrefix = "A";
  return r;
}

TEST(CashRegisterJSON, RegisterWithBusinessUnitWritesTheListedKeysInOrder) {
  // Members the sample leaves unset are still written: flags as false, numbers as 0, texts as ""
  // and ids as 24 zeros, as with warehouse_id and printer_id.
  ExpectGoldenJSON(
      sampleRegister(),
      R"({"id":"65f000000000000000000061","created_at":"2023-05-01T10:00:00Z","client_id":"65f000000000000000000062",)"
      R"("cash_register_id":"BL1","client_tax_number":12345678,)"
      R"("business_unit":{"id":"65f000000000000000000063","name":"Gostilna","cadastral_number":1234,"building_number":56,)"
      R"("building_section_number":7,"street":"Glavna","house_number":"1","house_number_additional":"a",)"
      R"("community":"Ljubljana","city":"Ljubljana","postal_code":"1000","business_unit_code":"PP1",)"
      R"("closing_time":"1970-01-01T03:00:00Z","warehouse_id":"000000000000000000000000","confirmed_with_furs":true,)"
      R"("logo_id":"000000000000000000000000",)"
      R"("receipt_config":{"table_and_room":false,"payment_type_table":false,"payment_type_table_header":false,)"
      R"("additional_spaces":false,"print_header_lines_table":false,"line_spacing":0,"informative_invoice_type":"",)"
      R"("informative_invoice_transfer_table":"000000000000000000000000"},)"
      R"("turnover_config":{"issued_bills_counters":false,"turnover_payment_types":false,"turnover_display_groups":false,)"
      R"("vat_statement":true,"employee_payment_type_turnover":false,"open_tables":false,)"
      R"("receipt_reversal_count_per_payment_type":false},)"
      R"("skip_print_order_modal":false,)"
      R"("foreign_company_invoice_config":{"enabled":false,"company_name":"","company_address":"","tax_number":0,)"
      R"("is_tax_payer":false,"issuer_company_name":"","issuer_company_address":"","issuer_tax_number":0,)"
      R"("issuer_is_tax_payer":false},)"
      R"("show_log_time_help_modal":false,"supergroups_enabled":false,"supergroups_position":"",)"
      R"("printer_footer":"Hvala","printer_header":"","show_product_price":true,"show_pinpad_cash_change":false,)"
      R"("employee_work_time_config":{"require_table_closure_before_end_work":true,)"
      R"("table_closure_exception_ids":["65f000000000000000000064"]},)"
      R"("doms_config":{"enabled":true,"ip":"10.0.0.5","protocol":"jpl","price_updating_enabled":false,)"
      R"("product_mappings":[{"doms_product_id":"01","product_id":"65f000000000000000000065"}],)"
      R"("pos_id_mappings":[{"pos_id":"2","cash_register_id":"65f000000000000000000061"}]},)"
      R"("order_numbering_config":{"enabled":true,"print_on_order":false,"print_on_payment":true,"print_on_bill":false}},)"
      R"("client_name":"Gostilna d.o.o.","is_tax_payer":true,"disabled":false,"timezone":"Europe/Ljubljana",)"
      R"("returnable_packaging_enabled":false,"printer_id":"000000000000000000000000","local_network":false,)"
      R"("enable_sync":true,"language":"sl",)"
      R"("cash_register_settings":{"stay_logged_in":"","work_with_tables":true,"order_option_settings":"",)"
      R"("product_display_groups_max_lines_enabled":false,"product_display_groups_max_lines":0,)"
      R"("pos_integration_configuration":{"pos_integration":true,"provider":"Besteron",)"
      R"("data":{"ip_address":"10.0.0.7","tid":"T1"}},)"
      R"("time_tracking_device":false,)"
      R"("slip_printing_settings":{"enabled":true,"merchant_copy_enabled":false,"customer_copy_option":"ask"},)"
      R"("work_with_tables_option":""},)"
      R"("country":705,"currency_config":{"full_name":"Euro","print_string":"€","print_string_text":"EUR",)"
      R"("print_text_position":"right"},"client_address":"","allow_negative_bill_amount":false,)"
      R"("client":{"alias":"GOST"},"order_prefix":"A"})");
}

// Writes the same notice twice, first without and then with its optional members, so that the two
// texts together show which keys may be missing and where they stand when present.
TEST(CashRegisterJSON, NoticesCarryTheirStampAtTheTopLevelAndOmitEmptyKeys) {
  CashRegisterNotice notice;
  notice.Id = Id("65f000000000000000000071");
  notice.ClientId = Id("65f000000000000000000062");
  notice.Title = "Inventura";
  // An explicitly empty list and a list never set differ in JSON: tag_ids is written as [],
  // whereas the untouched permission_ids and attachment_ids are written as null.
  notice.TagIds = platform::List<platform::ObjectId>::Empty();
  notice.BusinessUnitIds = {Id("65f000000000000000000063")};
  notice.Visible = true;
  notice.Content = "Jutri ob 8h";
  // The order is created at, created by, last edited at, last edited by. These four keys stand
  // beside the notice's own and not in a nested object.
  notice.ModificationInfo = {At("2024-03-01T09:00:00+01:00"), Id("65f000000000000000000072"),
                             At("2024-03-02T09:00:00+01:00"), Id("65f000000000000000000073")};
  ExpectGoldenJSON(notice,
                   R"({"id":"65f000000000000000000071","client_id":"65f000000000000000000062","title":"Inventura",)"
                   R"("tag_ids":[],"business_unit_ids":["65f000000000000000000063"],"permission_ids":null,)"
                   R"("visible_from":"0001-01-01T00:00:00Z","visible_to":"0001-01-01T00:00:00Z","visible":true,)"
                   R"("attachment_ids":null,"content":"Jutri ob 8h",)"
                   R"("created_at":"2024-03-01T09:00:00+01:00","created_by":"65f000000000000000000072",)"
                   R"("last_edited_at":"2024-03-02T09:00:00+01:00","last_edited_by":"65f000000000000000000073"})");

  // The name, the tags and the files have no key in the first text; from here on they are set, and
  // each key appears at its own place between the others instead of at the end.
  notice.CreatedByName = "Ana";
  notice.Tags = {NoticeTag{"t1", "Nujno", "red"}};
  // The stamp of the file is left unset on purpose: its four keys are expected with the zero time
  // and the zero id.
  CashRegisterNoticeFile file;
  file.Id = Id("65f000000000000000000074");
  file.DisplayName = "seznam.pdf";
  file.MinioObject = "notices/seznam.pdf";
  file.Extension = "pdf";
  file.ContentType = "application/pdf";
  file.FileSize = 2048;
  notice.Files = {file};
  // Clearing the stamp does not remove its keys. Unlike the optional members above, they are
  // written with 0001-01-01T00:00:00Z and 24 zeros.
  notice.ModificationInfo = {};
  ExpectGoldenJSON(notice,
                   R"({"id":"65f000000000000000000071","client_id":"65f000000000000000000062","created_by_name":"Ana",)"
                   R"("title":"Inventura","tag_ids":[],"tags":[{"id":"t1","text":"Nujno","color":"red"}],)"
                   R"("business_unit_ids":["65f000000000000000000063"],"permission_ids":null,)"
                   R"("visible_from":"0001-01-01T00:00:00Z","visible_to":"0001-01-01T00:00:00Z","visible":true,)"
                   R"("attachment_ids":null,"content":"Jutri ob 8h",)"
                   R"("files":[{"id":"65f000000000000000000074","display_name":"seznam.pdf",)"
                   R"("minio_object":"notices/seznam.pdf","extension":"pdf","content_type":"application/pdf",)"
                   R"("file_size":2048,"created_at":"0001-01-01T00:00:00Z","created_by":"000000000000000000000000",)"
                   R"("last_edited_at":"0001-01-01T00:00:00Z","last_edited_by":"000000000000000000000000"}],)"
                   R"("created_at":"0001-01-01T00:00:00Z","created_by":"000000000000000000000000",)"
                   R"("last_edited_at":"0001-01-01T00:00:00Z","last_edited_by":"000000000000000000000000"})");
}

TEST(CashRegisterJSON, RecordsWithKeysThatDifferFromTheirFieldNames) {
  // This record and the next hold the same kinds of values, a flag and a time, but name the flag
  // differently: "status" here and "deleted" there.
  ExpectGoldenJSON(CashRegisterStatus{true, At("2024-03-01T12:00:00Z")},
                   R"({"status":true,"timestamp":"2024-03-01T12:00:00Z"})");
  ExpectGoldenJSON(CashRegisterDeleted{true, At("2024-03-01T12:00:00Z")},
                   R"({"deleted":true,"timestamp":"2024-03-01T12:00:00Z"})");
  ExpectGoldenJSON(QuickPaymentTypesConfig{true, platform::List<PaymentType>::Empty()},
                   R"({"enabled":true,"quick_payment_types":[]})");
  Filter filter;
  filter.Timestamp = Dates{At("2024-03-01T00:00:00+01:00"), At("2024-03-02T00:00:00+01:00")};
  // Holds an id although its key is "employee.name"; the dot is part of one flat key and does not
  // open a nested object.
  filter.Employee = Id("65f000000000000000000081");
  filter.ReversalBill = 1;
  // The price is text in this record, so "12.50" keeps its trailing zero.
  filter.TotalPrice = "12.50";
  // Two unset references look different here: the table is written as null, the payment type as an
  // id of 24 zeros.
  ExpectGoldenJSON(filter,
                   R"({"timestamp":{"start":"2024-03-01T00:00:00+01:00","end":"2024-03-02T00:00:00+01:00"},)"
                   R"("employee.name":"65f000000000000000000081","table":null,"reversal_bill":1,)"
                   R"("payment_types":"000000000000000000000000","total_price":"12.50"})");
  filter.Table = Id("65f000000000000000000082");
  // Only the table has changed since the full comparison above, so looking for that one key and
  // value is enough.
  EXPECT_EQ(platform::json::Encode(filter).value().find(R"("table":"65f000000000000000000082")") != std::string::npos,
            true);
  // The first member has no key in the expected text, so the values in the braces run one place
  // ahead of the keys: the second one is written as logo_id.
  ExpectGoldenJSON(Logo{"", Id("65f000000000000000000083"), "aGk=", 200, "logo"},
                   R"({"logo_id":"65f000000000000000000083","image_base64":"aGk=","size":200,"name":"logo"})");
}

// A collection of smaller records, each compared on its own. Many are built by position, which
// makes the order of the struct members part of what is tested.
TEST(CashRegisterJSON, ConfigurationRecords) {
  OnPremiseData data;
  data.Id = Id("65f000000000000000000091");
  data.OnPremiseUUID = "7d1c0c4e-0b7a-4a53-9a43-5b0c7c1c2f10";
  data.OnPremiseToken = "secret";
  data.OnPremiseName = "Blagajna 1";
  data.CashRegisterId = Id("65f000000000000000000061");
  data.Registered = true;
  // Set explicitly because the expected text has [] here; a list never set is written as null, as
  // the printer further down shows.
  data.Errors = platform::List<std::string>::Empty();
  data.MandatoryFieldsCount = 3;
  ExpectGoldenJSON(data,
                   R"({"id":"65f000000000000000000091","on_premise_uuid":"7d1c0c4e-0b7a-4a53-9a43-5b0c7c1c2f10",)"
                   R"("on_premise_token":"secret","on_premise_name":"Blagajna 1","cash_register_id":"65f000000000000000000061",)"
                   R"("registered":true,"adopted":false,"errors":[],"successful_first_download":false,"reassigned":false,)"
                   R"("downloaded_reassigned_data":false,"mandatory_fields_count":3})");
  // The form meant for the front end is a smaller record than the one above: it has no key for the
  // token, the UUID or the ids, so the "secret" set earlier has no place in it. A field added here
  // becomes part of that output.
  ExpectGoldenJSON(OnPremiseDataFrontend{"Blagajna 1", true, false, {"x"}, true, 3},
                   R"({"on_premise_name":"Blagajna 1","registered":true,"adopted":false,"errors":["x"],)"
                   R"("successful_first_download":true,"mandatory_fields_count":3})");

  TipsConfiguration tips;
  tips.Enabled = true;
  // In order: from, to, input type, the flag for showing both types, and the list of tips. The
  // first two bound the interval the tips belong to.
  tips.TipsArray = {IntervalConfig{0, 50000000, 1, true, {500, 1000}}};
  tips.VATGroup = VATGroup{Id("65f000000000000000000092"), "DDV 22", 2200};
  tips.Name = "Napitnina";
  ExpectGoldenJSON(tips,
                   R"({"enabled":true,"manual_input":false,"advance_input":false,"tips_array":[{"from":0,"to":50000000,)"
                   R"("input_type":1,"display_both_types":true,"tips":[500,1000]}],"automatic_tips":false,)"
                   R"("tip_included_as_product":false,"vat_group":{"id":"65f000000000000000000092","name":"DDV 22",)"
                   R"("percentage":2200},"automatic_payment_type_id":"000000000000000000000000","name":"Napitnina"})");

  PrinterConfig printer;
  printer.Id = Id("65f000000000000000000093");
  printer.Name = "Kuhinja";
  printer.Interface = "tcp://10.0.0.9";
  // The JSON key has the same spelling as this member, seperate_item. The expected text holds it
  // fixed, so changing the spelling of the key changes the stored form.
  printer.PrintedOrderConfig.SeperateItem = true;
  // The text is written although type_of_order_enabled stays false; the flag and the text are
  // independent in the JSON.
  printer.PrintedOrderConfig.TypeOfOrder = "Za s seboj";
  // The lists of this printer were never set, so subcategories, allowed_work_premises and
  // allowed_cash_registers are null, while the nested order settings are written in full with
  // their zeros.
  ExpectGoldenJSON(printer,
                   R"({"id":"65f000000000000000000093","name":"Kuhinja","paper_width_type":0,"interface":"tcp://10.0.0.9",)"
                   R"("interface_type":0,"business_unit":"000000000000000000000000","subcategories":null,)"
                   R"("printer_header":"","printer_footer":"","print_qr_code_native":false,)"
                   R"("cash_register":"000000000000000000000000","printed_order_config":{"font_size":0,"font":0,)"
                   R"("company_info":false,"timestamp":false,"employee":false,"table":false,"price_per_item":false,)"
                   R"("total_price":false,"type_of_order_enabled":false,"type_of_order":"Za s seboj",)"
                   R"("bigger_font_for_printed_order":false,"seperate_item":true,"beep_sound":false,"beep_number":0,)"
                   R"("printer_type":0,"pin":"","beep_duration":0},"maximum_logo_size":0,)"
                   R"("logo_id":"000000000000000000000000","font":0,"font_size":0,"allowed_work_premises":null,)"
                   R"("allowed_cash_registers":null,"line_spacing":0,"select_work_premises":false,)"
                   R"("has_automatic_cutter":false,"additional_empty_lines":0})");

  ExpectGoldenJSON(CashRegisterConfig{Id("65f000000000000000000094"), {"65f000000000000000000003"}, true},
                   R"({"id":"65f000000000000000000094","product_categories_to_not_join":["65f000000000000000000003"],)"
                   R"("bigger_font_for_mid_order_print":true})");
  ExpectGoldenJSON(WebConfig{Id("65f000000000000000000095"), "EUR", "right", 1, true, ",", "dark"},
                   R"({"id":"65f000000000000000000095","currency":"EUR","currency_symbol_position":"right",)"
                   R"("number_input_type":1,"allowed_to_enter_custom_discount":true,"decimal_separator":",","theme":"dark"})");
  // The hotel's name is a single text above the list; each room carries its own id as well as a
  // separate text room_id.
  ExpectGoldenJSON(HotelRooms{"Hotel Lipa", {HotelRoom{Id("65f000000000000000000096"), "r1", "Hiša A", "101", "acc-1"}}},
                   R"({"hotel":"Hotel Lipa","rooms":[{"id":"65f000000000000000000096","room_id":"r1",)"
                   R"("premise_name":"Hiša A","room_name":"101","account_id":"acc-1"}]})");
  // A room without tables is given an empty list, so the expected text has [] and not null.
  ExpectGoldenJSON(Room{Id("65f000000000000000000097"), "Terasa", platform::List<Table>::Empty(), 2},
                   R"({"id":"65f000000000000000000097","name":"Terasa","tables":[],"order_index":2})");
  ExpectGoldenJSON(DBInfo{"GOST", "Blagajna 1", "Gostilna", "PP1", "database_A", true, 1},
                   R"({"client":"GOST","cash_register_name":"Blagajna 1","business_unit_name":"Gostilna",)"
                   R"("business_unit_code":"PP1","db_name":"database_A","active":true,"id":1})");
  // The backup database comes before the one in use. Both are plain texts, so exchanging them
  // compiles and only this comparison would tell.
  ExpectGoldenJSON(CurrentDatabaseConfig{Id("65f000000000000000000098"), "database_B", "database_A"},
                   R"({"id":"65f000000000000000000098","backup_database":"database_B","currently_used_database":"database_A"})");
  // 13:00:00+01:00 is 12:00:00 UTC, one second behind the server's 12:00:01, which matches the -1.
  // The number is given here and not computed: the test covers the written form only, including
  // that both times keep their own offsets.
  ExpectGoldenJSON(ServerTime{At("2024-03-01T12:00:01Z"), At("2024-03-01T13:00:00+01:00"), -1},
                   R"({"server_time":"2024-03-01T12:00:01Z","on_premise_time":"2024-03-01T13:00:00+01:00","difference":-1})");
  ExpectGoldenJSON(ConnectionStatus{true, At("2024-03-01T12:00:00Z")},
                   R"({"status":true,"last_successful_connection":"2024-03-01T12:00:00Z"})");
  ExpectGoldenJSON(TableColorConfig{Id("65f000000000000000000099"), "occupied", "employee"},
                   R"({"id":"65f000000000000000000099","type":"occupied","color_type":"employee"})");
  // Pins the default itself as well as the key: the integration is off until something turns it
  // on.
  ExpectGoldenJSON(IntegrationsConfig::GetDefault(), R"({"korvalis_integration_enabled":false})");
  ExpectGoldenJSON(Token{"t"}, R"({"token":"t"})");
  ExpectGoldenJSON(Login{"1234"}, R"({"access_pin":"1234"})");
  ExpectGoldenJSON(TaxNumber{"12345678"}, R"({"tax_number":"12345678"})");
}

// A business day runs from one closing time to the next and is named after the date it starts on.
// With closing at 03:00, 02:30 on 10 March still belongs to 9 March, and 03:00:00 sharp opens 10
// March.
TEST(BusinessDay, StartsAtTheClosingTimeInTheRegistersZone) {
  CashRegisterWithBusinessUnit r = sampleRegister();  // Europe/Ljubljana, closing 03:00

  // Inputs come with different offsets, while the wanted start is always in the register's zone.
  // The spring rows make 30 March 23 hours long and the autumn rows make 26 October 25 hours long,
  // so stepping back a fixed 24 hours from the next closing would miss both starts.
  struct Case {
    const char* at;
    const char* wantStart;
    const char* wantKey;
  } cases[] = {
      {"2024-03-10T02:30:00+01:00", "2024-03-09T03:00:00+01:00", "2024-03-09"},
      {"2024-03-10T02:59:59.999+01:00", "2024-03-09T03:00:00+01:00", "2024-03-09"},
      {"2024-03-10T03:00:00+01:00", "2024-03-10T03:00:00+01:00", "2024-03-10"},
      {"2024-03-10T23:59:59+01:00", "2024-03-10T03:00:00+01:00", "2024-03-10"},
      {"2024-03-10T01:30:00Z", "2024-03-09T03:00:00+01:00", "2024-03-09"},  // 02:30 there
      {"2024-01-01T00:30:00+01:00", "2023-12-31T03:00:00+01:00", "2023-12-31"},
      // Spring change (02:00 CET -> 03:00 CEST): one UTC minute apart, two business days.
      {"2024-03-31T00:59:00Z", "2024-03-30T03:00:00+01:00", "2024-03-30"},
      {"2024-03-31T01:00:00Z", "2024-03-31T03:00:00+02:00", "2024-03-31"},
      {"2024-04-01T00:59:00Z", "2024-03-31T03:00:00+02:00", "2024-03-31"},
      // Autumn change: 02:30 happens twice, both times before the closing.
      {"2024-10-27T00:30:00Z", "2024-10-26T03:00:00+02:00", "2024-10-26"},
      {"2024-10-27T01:30:00Z", "2024-10-26T03:00:00+02:00", "2024-10-26"},
      {"2024-10-27T02:00:00Z", "2024-10-27T03:00:00+01:00", "2024-10-27"},
  };
  for (const auto& c : cases) {
    // Comparing the formatted text checks the offset along with the moment; two equal moments in
    // different zones would not pass.
    EXPECT_EQ(r.StartOfBusinessDayAt(At(c.at)).Format(), c.wantStart) << c.at;
    EXPECT_EQ(r.BusinessDayKey(At(c.at)), c.wantKey) << c.at;
  }
}

// Moves the closing time and the zone away from the sample's values step by step on one register,
// so the order matters: each block relies on what the blocks before it have set.
TEST(BusinessDay, ClosingTimeAndZoneEdges) {
  CashRegisterWithBusinessUnit r = sampleRegister();

  r.BusinessUnit.ClosingTime = At("1970-01-01T02:00:00+01:00");  // only the UTC clock reading counts: 01:00
  // With closing at 01:00, one minute before it is still the previous day; the next line takes the
  // closing moment itself, which already starts the new one.
  EXPECT_EQ(r.BusinessDayKey(At("2024-03-10T00:59:00+01:00")), "2024-03-09");
  EXPECT_EQ(r.StartOfBusinessDayAt(At("2024-03-10T01:00:00+01:00")).Format(), "2024-03-10T01:00:00+01:00");

  r.BusinessUnit.ClosingTime = platform::Time::Unix(0);  // midnight: the calendar day
  EXPECT_EQ(r.BusinessDayKey(At("2024-03-10T00:00:00+01:00")), "2024-03-10");
  EXPECT_EQ(r.BusinessDayKey(At("2024-03-09T23:59:59+01:00")), "2024-03-09");
  // 23:30 UTC is past midnight in Ljubljana, so the date comes from the register's zone and not
  // from the offset of the given time.
  EXPECT_EQ(r.BusinessDayKey(At("2024-03-09T23:30:00Z")), "2024-03-10");  // 00:30 in the register's zone

  // No zone, or one the database does not know: the given time's own zone.
  r.BusinessUnit.ClosingTime = platform::Time::Unix(3 * 3600);
  // An empty zone name and an unknown one must behave alike and raise no error.
  for (const char* zone : {"", "Mars/Olympus_Mons"}) {
    r.Timezone = zone;
    // In the sample's zone this moment is 22:30 on 9 March, which would give the same date, so the
    // +05:00 in the wanted text is what proves that the given time's own zone was used.
    EXPECT_EQ(r.StartOfBusinessDayAt(At("2024-03-10T02:30:00+05:00")).Format(), "2024-03-09T03:00:00+05:00") << zone;
    EXPECT_EQ(r.BusinessDayKey(At("2024-03-10T03:30:00Z")), "2024-03-10") << zone;
  }
}

// A notice shows only when its flag is set and the time lies within the bounds. The row with from
// and to both equal to the tested moment shows that both ends are included, and the last row shows
// that a cleared flag wins over a matching window.
TEST(CashRegisterNotice, IsVisibleWithinInclusiveBounds) {
  const auto t = At("2024-03-10T12:00:00Z");
  const auto before = At("2024-03-10T11:59:59Z");
  const auto after = At("2024-03-10T12:00:01Z");
  // The zero time stands for a bound that is not set, so a notice with neither bound depends on
  // its flag alone.
  const platform::Time none;
  struct Case {
    bool visible;
    platform::Time from, to;
    bool want;
  } cases[] = {
      {true, none, none, true},     {false, none, none, false}, {true, t, t, true},
      {true, after, none, false},   {true, none, before, false}, {true, before, after, true},
      {false, before, after, false},
  };
  for (const auto& c : cases) {
    CashRegisterNotice n;
    n.Visible = c.visible;
    n.VisibleFrom = c.from;
    n.VisibleTo = c.to;
    // The tested moment is passed in, which keeps the result independent of the clock.
    EXPECT_EQ(n.IsVisible(t), c.want) << c.visible << " " << c.from.Format() << " " << c.to.Format();
  }
  // Returns a stamp and not a notice. Creation and last edit must be the same moment, which two
  // separate clock readings would not guarantee.
  const auto stamp = CashRegisterNotice::GetNew(Id("65f0000000000000000000a1"));
  EXPECT_EQ(stamp.CreatedAt, stamp.LastEditedAt);
  EXPECT_EQ(stamp.LastEditedBy, Id("65f0000000000000000000a1"));
  EXPECT_EQ(CashRegisterNoticeFile::GetNew(Id("65f0000000000000000000a1")).CreatedBy, Id("65f0000000000000000000a1"));
}

TEST(DomsConfig, ProtocolAndPosIdLookups) {
  // The protocol is matched exactly: "JPL" and " jpl" give an empty text just as the unknown "tcp"
  // does. Upper case and spaces are not forgiven here, unlike in the names of card transaction
  // statuses.
  for (const auto& [protocol, want] : std::initializer_list<std::pair<const char*, const char*>>{
           {"jpl", "jpl"}, {"binary", "binary"}, {"JPL", ""}, {" jpl", ""}, {"", ""}, {"tcp", ""}}) {
    DomsConfig c;
    c.Protocol = protocol;
    EXPECT_EQ(c.GetProtocol(), want) << '"' << protocol << '"';
  }

  DomsConfig c;
  const auto mine = Id("65f0000000000000000000b1");
  // The register is listed twice, after an entry that belongs to another one. The lookup must pass
  // over "7" and return "3", the first match in list order, and not "4".
  c.PosIdMappings = {DomsPosIdMapping{"7", Id("65f0000000000000000000b2")}, DomsPosIdMapping{"3", mine},
                     DomsPosIdMapping{"4", mine}};
  EXPECT_EQ(c.GetPOSIDForCashRegister(mine), "3");
  // A register without a mapping gives no value at all, which the caller can tell from a mapping
  // with an empty POS id.
  EXPECT_EQ(c.GetPOSIDForCashRegister(Id("65f0000000000000000000b3")), std::nullopt);
}

}  // namespace
}  // namespace DataStructures
