// The printer-service schema as the printer service reads it: the file's frame, every message field by
// field, the payload kinds, and the service. The tables below are written from the protocol's field lists,
// not from the .proto file, so a field that drifts in one of them shows here.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.grpc.pb.h"
#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"

namespace PrinterService_gRPC {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// Any message of the schema would lead to the same file descriptor; the envelope is just a
// convenient entry. Descriptors of generated messages live as long as the program, so the
// reference can be kept and the tests need no clean-up.
const FileDescriptor& schemaFile() { return *PrintService::PrintRequest::descriptor()->file(); }

// Each message with its fields as "number name type", ";" between fields; "repeated" before the type of a
// list. A type is a scalar's proto name or a message or enum name of the file.
const std::map<std::string, std::string>& fieldTables() {
  // The map is built on the first call and then shared, so the returned reference stays valid
  // between tests. Each text must equal the output of describe character for character: ascending
  // numbers, single spaces, "; " between fields and none at the end. Where a text runs over
  // several literals, the compiler joins them, so the space after the semicolon has to stand
  // inside the literal before the break. A message name entered twice would be kept once by the
  // map, and the size check of 77 would then fail.
  static const std::map<std::string, std::string> tables = {
      // envelope and settings
      {"PrintRequest",
       "1 printer_config PrinterConfig; 2 business_unit BusinessUnit; 3 report_type ReportType; 4 data bytes; "
       "5 locale string; 6 employee string"},
      {"ResponseStatus", "1 status string"},
      {"PrinterConfig",
       "1 interfaceType uint32; 2 connectionInterface string; 3 width uint32; 4 printer_footer string; "
       "5 printer_header string; 6 print_qr_code_native bool; 7 image_base64 string; 8 font uint32; "
       "9 font_size uint32; 10 line_spacing int64; 11 allowed_work_premises repeated string; "
       "12 allowed_cash_registers repeated string; 13 additional_empty_lines int64"},
      {"BusinessUnit",
       "1 name string; 2 tax_number string; 3 address string; 4 business string; 5 is_tax_payer bool; "
       "6 receipt_config ReceiptConfig; 7 turnover_config TurnoverConfig; 8 country int64; "
       "9 currency_config CurrencyConfig; 10 client_address string"},
      {"ReceiptConfig",
       "1 table_and_room bool; 2 unused_add_x_to_quantity bool; 3 payment_type_table bool; "
       "4 payment_type_table_header bool; 5 additional_spaces bool; 6 print_header_lines_table bool; "
       "7 line_spacing int64"},
      {"TurnoverConfig",
       "1 issued_bills_counters bool; 2 turnover_payment_types bool; 3 turnover_display_groups bool; "
       "4 vat_statement bool; 5 employee_payment_type_turnover bool; 6 open_tables bool; "
       "7 receipt_reversal_count_per_payment_type bool"},
      {"CurrencyConfig",
       "1 full_name string; 2 print_string string; 3 print_string_text string; 4 print_text_position string"},
      // tickets, receipts, slips, device commands, bill details
      {"PrintedOrder",
       "1 order_id string; 2 date int64; 3 products repeated PrintedOrderProduct; 4 table_name string; "
       "5 more_to_order bool; 6 printed_order_config PrintedOrderConfig; 7 total_price string; "
       "8 employee string; 9 name_of_order string; 10 course_menu repeated CourseMenuPrintout; "
       "11 cash_register_origin string; 12 work_premise_origin string; 13 order_number string"},
      {"PrintedOrderProduct",
       "1 product string; 2 quantity int64; 3 options repeated string; 4 notes string; 5 price string"},
      {"CourseMenuPrintout",
       "1 course_menu string; 2 course_menu_short string; 3 printed_order_product repeated PrintedOrderProduct"},
      {"PrintedOrderConfig",
       "1 company_info bool; 2 timestamp bool; 3 employee bool; 4 table bool; 5 price_per_item bool; "
       "6 total_price bool; 7 type_of_order_enabled bool; 8 type_of_order string; "
       "9 bigger_font_for_printed_order bool; 10 seperate_item bool; 11 beep_sound bool; 12 beep_number int64; "
       "13 printer_type int64; 14 pin string; 15 beep_duration int64; 16 font_size int64"},
      {"WoltPrintedOrder",
       "1 order_id string; 2 date int64; 3 products repeated PrintedOrderProduct; 4 more_to_order bool; "
       "5 printed_order_config PrintedOrderConfig; 6 total_price string; 7 consumer_name string; "
       "8 pickup_time int64; 9 order_number string; 10 employee string; 11 delivery_type string; 12 font int64; "
       "13 font_size int64; 14 note string"},
      {"OrderNumberSlip", "1 date int64; 2 order_number string"},
      {"Receipt",
       "1 products repeated string; 2 payment_types repeated string; 3 total_price string; "
       "4 taxes repeated string; 5 served string; 6 bill_identificator string; 7 bill_type string; "
       "8 parent_identificator string; 9 buyer PrintoutBuyer; 10 zoi string; 11 eor string; 12 notes string; "
       "13 qr string; 14 room_name string; 15 is_reversal bool; 16 is_copy bool; 17 date int64; "
       "18 send_to_furs bool; 19 city string; 20 copy_number int64; 21 is_tax_payer bool; "
       "22 print_discount_on_receipt bool; 23 printer_footer string; 24 printer_header string; "
       "25 table_name string; 26 logo_id string; 27 receipt_config ReceiptConfig; 28 has_slip bool; "
       "29 has_consumption_tax bool; 30 fiscalization IssuedBillFiscalization; "
       "31 foreign_company_invoice_config ForeignCompanyInvoiceConfig; 32 invoice_note string; "
       "33 order_number string"},
      {"PrintoutBuyer", "1 name string; 2 address string; 3 tax_number string; 4 type int64"},
      {"IssuedBillFiscalization", "1 country string; 2 data bytes"},
      {"ForeignCompanyInvoiceConfig",
       "1 enabled bool; 2 company_name string; 3 company_address string; 4 tax_number uint64; "
       "5 is_tax_payer bool; 6 issuer_company_name string; 7 issuer_company_address string; "
       "8 issuer_tax_number uint64; 9 issuer_is_tax_payer bool"},
      {"InformativeInvoice",
       "1 products repeated string; 2 total_price string; 3 taxes repeated string; 4 served string; "
       "6 buyer PrintoutBuyer; 7 notes string; 8 date int64; 9 city string; 10 is_tax_payer bool; "
       "11 print_discount_on_informative_invoice bool; 12 print_header_lines_table bool; "
       "13 has_consumption_tax bool; 14 invoice_note string"},
      {"Slip",
       "1 type_of_slip int64; 2 payed_amount string; 3 currency string; 4 card_data CardData; "
       "5 signature_required bool; 6 terminal_id string; 7 copy bool; 8 has_bill bool; 9 timestamp int64; "
       "10 bill_number string; 11 cut_paper bool"},
      {"CardData",
       "1 mode string; 2 card_number_masked string; 3 aid string; 4 application_name string; "
       "5 authorization_code string; 6 sequence_number string"},
      {"MojeKarteSlip", "1 amount string; 2 card_balance string; 3 typeOfSlip int64; 4 cut_paper bool"},
      {"TipWithdrawalSlip",
       "1 author string; 2 body repeated string; 3 sum_tips string; 4 employees repeated string"},
      {"CashDrawer", "1 delay int64"},
      {"PrintBeepConfig", "1 printer_type int64; 2 number_of_beeps int64"},
      {"BillDetails",
       "1 author string; 2 header BillDetailsHeader; 3 items repeated BillDetailsItem; "
       "4 deleted_items repeated BillDetailsDeletedItem; 5 ingredients repeated BillDetailsIngredient"},
      {"BillDetailsHeader",
       "1 created_at_timestamp int64; 2 discount int64; 3 notes string; 4 total_price int64; "
       "5 business_unit_name string; 6 table_name string; 7 table_opened_at_timestamp int64; "
       "8 created_by_employee_name string; 9 buyer_name string"},
      {"BillDetailsItem",
       "1 product_name string; 2 quantity int64; 3 price int64; 4 discount int64; 5 total_price int64; "
       "6 added_at_timestamp int64; 7 employee_name string; 8 printed bool; 9 printed_timestamp int64; "
       "10 notes string"},
      {"BillDetailsDeletedItem",
       "1 product_name string; 2 quantity int64; 3 price int64; 4 discount int64; 5 total_price int64; "
       "6 deleted_at_timestamp int64; 7 employee_name string"},
      {"BillDetailsIngredient",
       "1 name string; 2 category_name string; 3 total_quantity int64; 4 packaging_unit string"},
      // reports
      {"TimePeriod", "1 start_time string; 2 end_time string"},
      {"CashRegisterTurnover",
       "1 author string; 2 body repeated string; 3 print_only_cash_register bool; 4 time_period TimePeriod; "
       "5 has_consumption_tax bool"},
      {"CategoriesTurnover", "1 author string; 2 categories repeated Categories; 3 time_period TimePeriod"},
      {"Categories", "1 text string; 2 body repeated string"},
      {"PaymentTypesTurnover",
       "1 author string; 2 payment_type_turnover repeated PaymentTypeTurnoverObject; "
       "3 print_only_cash_register bool; 4 type string; 5 time_period TimePeriod; 6 has_consumption_tax bool; "
       "7 report_title_key string"},
      {"PaymentTypeTurnoverObject",
       "1 payment_type_turnover repeated PaymentTypeTurnover; 2 body repeated string; 3 name string"},
      {"PaymentTypeTurnover", "1 text string; 2 body repeated string"},
      {"EndOfDayTurnover",
       "1 author string; 2 print_only_cash_register bool; 3 end_of_day_turnover EndOfDayTurnoverObject; "
       "4 time_period TimePeriod; 5 has_consumption_tax bool"},
      {"EndOfDayTurnoverObject",
       "1 payment_types repeated string; 2 categories_turnover repeated string; "
       "3 payment_types_groups repeated PaymentTypeTurnover; 4 payment_types_groups_sum string; "
       "5 vat_groups_turnover repeated string; 6 payment_type_employee_groups repeated PaymentTypeTurnover; "
       "7 open_tables_turnover repeated string; 8 numbering_turnover repeated string; 9 copy_number int64; "
       "10 receipt_reversal_counts repeated PaymentTypeReceiptReversalCount"},
      {"PaymentTypeReceiptReversalCount", "1 payment_type string; 2 receipt_count int64; 3 reversal_count int64"},
      {"ReturnablePackagingTurnover",
       "1 print_only_cash_register bool; 2 payment_types repeated string; "
       "3 returnable_packaging_payment_type repeated ReturnablePackagingPaymentType; 4 author string"},
      {"ReturnablePackagingPaymentType", "1 payment_type string; 2 body repeated string"},
      {"ReversalBillsTurnover", "1 author string; 2 body repeated string; 3 time_period TimePeriod"},
      {"BillsWithDiscounts", "1 author string; 2 body repeated string; 3 time_period TimePeriod"},
      {"BillsWithTips", "1 author string; 2 body repeated string; 3 time_period TimePeriod"},
      {"IssuedBillsWithNotes",
       "1 author string; 2 body repeated string; 3 time_period TimePeriod; 4 title string"},
      {"TipsPerPaymentTypesByCashRegisterTurnover",
       "1 title string; 2 author string; 3 tips_per_payment_types repeated TipsPerPaymentTypesTurnover; "
       "4 print_only_cash_register bool; 5 time_period TimePeriod"},
      {"TipsPerPaymentTypesTurnover", "1 body repeated string; 2 name string"},
      {"Stock", "1 author string; 2 stock_array repeated StockArray; 3 current_stock bool"},
      {"StockArray", "1 text string; 2 body repeated string"},
      {"EmployeeTime",
       "1 author string; 2 time_period TimePeriod; 3 employee_time_object repeated EmployeeTimeObject"},
      {"EmployeeTimeObject",
       "1 employeeName string; 2 work string; 3 lunch string; 4 total string; 5 body repeated string"},
      {"EmployeeScheduleReport",
       "1 author_id string; 2 author string; 3 iso_week int32; 4 week_start_label string; "
       "5 week_end_label string; 6 only_current_employee bool; "
       "7 employee_schedules repeated EmployeeScheduleEntry"},
      {"EmployeeScheduleEntry",
       "1 employee_id string; 2 employee_name string; 3 days repeated EmployeeScheduleDay"},
      {"EmployeeScheduleDay",
       "1 date string; 2 weekday int32; 3 date_label string; 4 shifts repeated EmployeeScheduleShift"},
      {"EmployeeScheduleShift", "1 start string; 2 end string"},
      {"DepositSpecification",
       "1 author string; 2 config DepositSpecificationConfig; 3 data DepositSpecificationData"},
      {"DepositSpecificationConfig",
       "1 deposit_specification_payment_type DepositSpecificationPaymentType; "
       "2 payment_types_to_show_at_closing repeated DepositSpecificationPaymentType"},
      {"DepositSpecificationPaymentType", "1 payment_type_id string; 2 show_difference string"},
      {"DepositSpecificationData",
       "1 start_amount int64; 2 expenses repeated DepositSpecificationExpense; "
       "3 final_amounts repeated DepositSpecificationFinalAmount; 4 finalization_index int64"},
      {"DepositSpecificationExpense", "1 name string; 2 amount int64"},
      {"DepositSpecificationFinalAmount",
       "1 payment_type_id string; 2 payment_type_name string; 3 expected_amount int64; 4 actual_amount int64; "
       "5 difference int64"},
      {"MostSoldProductByEmployee",
       "1 employee_name string; 2 time_period TimePeriod; 3 employees repeated MostSoldProductByEmployeeData; "
       "4 author string"},
      {"MostSoldProductByEmployeeData", "1 employee_name string; 2 products repeated MostSoldProductData"},
      {"MostSoldProductData", "1 product_code string; 2 product_name string; 3 quantity int64; 4 price string"},
      {"OpenTablesEmployeePrintout", "1 employee string; 2 body repeated string; 3 author string"},
      {"ReturnablePackaging",
       "1 packaging repeated Packaging; 2 total_deposit string; 3 total string; 4 type string"},
      {"Packaging", "1 name string; 2 quantity int64; 3 price_per_item string; 4 total string"},
      {"ReturnablePackagingState", "1 author string; 2 body repeated string"},
      {"Reconciliation", "1 body repeated string; 2 type string"},
      // never filled by this service
      {"EmployeeTurnover",
       "1 author string; 2 turnover_cash_register repeated EmployeeTurnoverCashRegister; "
       "3 print_only_cash_register bool; 4 time_period TimePeriod"},
      {"EmployeeTurnoverCashRegister", "1 employee string; 2 body repeated string; 3 total string"},
      {"ProductsTurnover", "1 author string; 2 body repeated string; 3 time_period TimePeriod"},
      {"ProductPerEmployee",
       "1 productsPerEmployee repeated ProductPerEmployeeObject; 2 author string; 3 time_period TimePeriod"},
      {"ProductPerEmployeeObject", "1 employee_name string; 2 body repeated string"},
      {"OpenTablesPrintout", "1 body repeated string; 2 author string"},
      {"ReturnablePackagingStatistics", "1 statistics repeated ReturnablePackagingStatistic"},
      {"ReturnablePackagingStatistic",
       "1 packaging_type_code string; 2 name string; 3 total_number_of_returnable_packaging int64; "
       "4 total_number_of_issued_returnable_packaging int64; "
       "5 total_number_of_returned_returnable_packaging int64; 6 available_returnable_packaging int64; "
       "7 returnable_packaging_to_clean int64"},
  };
  // Returned by reference, so the loop over the tables copies nothing.
  return tables;
}

// The fields of `d` written as the tables write them, in field-number order.
std::string describe(const Descriptor& d) {
  // A descriptor lists its fields in the order of declaration. Keying by number sorts them, so
  // moving a field within the .proto without renumbering it leaves the text the same, while a
  // changed number shows. Numbers are unique within a message, so no entry overwrites another.
  std::map<int, std::string> byNumber;
  for (int i = 0; i < d.field_count(); ++i) {
    const FieldDescriptor* f = d.field(i);
    // message_type() is null unless the field holds a message, and enum_type() is null unless it
    // holds an enum; what remains is a scalar, whose type_name() is its proto keyword, such as
    // "int64". Messages and enums are written with their short name, without the package:
    // report_type in the envelope becomes "3 report_type ReportType".
    std::string type = f->message_type() != nullptr ? f->message_type()->name()
                       : f->enum_type() != nullptr  ? f->enum_type()->name()
                                                    : std::string(f->type_name());
    // The list marker goes between name and type, as in "3 products repeated PrintedOrderProduct".
    // A field that turns from single to repeated therefore changes the text even when name, number
    // and type stay the same.
    byNumber[f->number()] = std::to_string(f->number()) + " " + f->name() + " " +
                            (f->is_repeated() ? "repeated " : "") + type;
  }
  std::string out;
  // The separator is put before every field but the first. TimePeriod starts as "1 start_time
  // string" and then gains "; 2 end_time string"; a message without fields would give an empty
  // text.
  for (const auto& [number, text] : byNumber) out += (out.empty() ? "" : "; ") + text;
  return out;
}

// Names matter here, unlike for fields. gRPC builds the request path from package, service and
// method, "/PrintService.Print/Print", so renaming one of them would send calls to a method that
// the other side does not serve, although the messages would still encode alike.
TEST(PrinterServiceSchema, FileFrame) {
  const FileDescriptor& file = schemaFile();
  // The name is the path that protoc was given, relative to its import root, which is why it does
  // not begin with "libs/CommonLib". Generating the code from another root changes this name even
  // if the schema's content stays as it is.
  EXPECT_EQ(file.name(), "gRPC/PrinterService_gRPC/printerService_gRPC.proto");
  EXPECT_EQ(file.package(), "PrintService");
  // The syntax has effects on the wire: under proto3 a plain scalar that holds zero is left out,
  // and text fields must be valid UTF-8. The tests for empty messages and for presence rest on
  // this.
  EXPECT_EQ(file.syntax(), FileDescriptor::SYNTAX_PROTO3);
  // Without imports, each message or enum that a field refers to is declared in this same schema,
  // so the short names in the tables are enough to identify them.
  EXPECT_EQ(file.dependency_count(), 0);
  // Only top-level messages are counted here. The field test also checks that none has nested
  // types, so together the two cover every message of the schema.
  EXPECT_EQ(file.message_type_count(), 77);
  EXPECT_EQ(file.enum_type_count(), 1);
  // A fatal check, because service(0) below needs a service to exist; the method count is guarded
  // the same way before method(0).
  ASSERT_EQ(file.service_count(), 1);
  const auto* service = file.service(0);
  EXPECT_EQ(service->full_name(), "PrintService.Print");
  ASSERT_EQ(service->method_count(), 1);
  const auto* method = service->method(0);
  EXPECT_EQ(method->name(), "Print");
  // Streaming on neither side makes this a unary call: one PrintRequest goes out and one
  // ResponseStatus comes back. Turning on either flag would change the generated client and server
  // interfaces.
  EXPECT_FALSE(method->client_streaming());
  EXPECT_FALSE(method->server_streaming());
  EXPECT_EQ(method->input_type()->full_name(), "PrintService.PrintRequest");
  EXPECT_EQ(method->output_type()->full_name(), "PrintService.ResponseStatus");
  // The path the printer service serves.
  EXPECT_STREQ(PrintService::Print::service_full_name(), "PrintService.Print");
}

// The tables have 77 distinct names, each must be found in the schema, and FileFrame holds the
// schema to 77 messages. Together these leave no room for a message that is missing from the
// tables or for a table entry without its message. Adding a message thus means a new table entry
// and a new count in both tests.
TEST(PrinterServiceSchema, EveryMessageHasExactlyItsFields) {
  const FileDescriptor& file = schemaFile();
  ASSERT_EQ(fieldTables().size(), 77u);
  for (const auto& [name, fields] : fieldTables()) {
    const Descriptor* d = file.FindMessageTypeByName(name);
    // Fatal, since the descriptor is dereferenced next. The loop ends at the first missing
    // message, whereas a mismatch in the fields is recorded and the remaining messages are still
    // compared.
    ASSERT_NE(d, nullptr) << name;
    EXPECT_EQ(describe(*d), fields) << name;
    // None of the counts can be negative, so a sum of 0 means that each is 0. Nested types and
    // oneofs would not show in the text of describe, so they are excluded here. A proto3
    // "optional" field counts too, because protobuf represents it as a oneof with a single member.
    EXPECT_EQ(d->nested_type_count() + d->enum_type_count() + d->oneof_decl_count(), 0) << name;
    for (int i = 0; i < d->field_count(); ++i) {
      // proto3 without optional: no scalar has explicit presence.
      const FieldDescriptor* f = d->field(i);
      // Singular message fields do have presence and are let through: printer_config can be told
      // apart from an unset one. For a scalar or an enum, presence would let an explicitly set
      // zero be written, so the same values could encode to different bytes.
      EXPECT_FALSE(f->has_presence() && f->message_type() == nullptr) << f->full_name();
    }
  }
}

// The fields go from 4 served straight to 6 buyer. The table shows that gap but can't tell a
// reserved number from one that is merely unused. Reservation is what makes protoc reject a later
// field with number 5, which a reader knowing another meaning for it would misread.
TEST(PrinterServiceSchema, InformativeInvoiceKeepsFieldFiveFree) {
  const Descriptor* d = PrintService::InformativeInvoice::descriptor();
  EXPECT_TRUE(d->IsReservedNumber(5));
  EXPECT_EQ(d->FindFieldByNumber(5), nullptr);
}

// The position in the array is the expected wire number, starting with 0 for InvalidPrintout;
// TestPrintout, for example, stands at 15. A name inserted in the middle would shift the expected
// number of all that follow, so a further type belongs at the end as number 41, with the count and
// the loop limit raised to 42.
TEST(PrinterServiceSchema, ReportTypeHasItsFortyOneWireNumbers) {
  const char* names[] = {
      "InvalidPrintout", "InvoicePrintout", "PrintedOrderPrintout", "ProductsByEmployeePrintout",
      "EmployeeTurnoverPrintout", "ProductsTurnoverPrintout", "CategoriesTurnoverPrintout",
      "CashRegisterTurnoverPrintout", "PaymentTypesTurnoverPrintout", "ReversalBillsTurnoverPrintout",
      "BillsWithDiscountsPrintout", "StockPrintout", "EndOfDayTurnoverPrintout", "RawTextPrintout",
      "OpenCashDrawerPrintout", "TestPrintout", "InformativeInvoicePrintout", "PrintChangedProducts",
      "SlipPrintout", "InventorySheetPrintout", "TipsPerPaymentTypesPrintout", "TipWithdrawalSlipPrintout",
      "BillsWithTipsPrintout", "EmployeeTimePrintout", "MojeKarteSlipPrintout", "ReconciliationPrintout",
      "ReturnablePackagingPrintout", "ReturnablePackagingStatePrintout", "ReturnablePackagingTurnoverPrintout",
      "WoltPrintOrderPrintout", "PrinterBeep", "MostSoldProductByEmployeePrintout",
      "IssuedBillsWithNotesPrintout", "OpenTablesPrint", "OpenTablesEmployeePrint",
      "DepositSpecificationPrintout", "BillDetailsPrintout", "BillDetailsIngredientsPrintout",
      "EmployeeSchedulePrintout", "AllEmployeesSchedulePrintout", "OrderNumberSlipPrintout",
  };
  const auto* e = PrintService::ReportType_descriptor();
  EXPECT_EQ(e->full_name(), "PrintService.ReportType");
  // Exactly 41 values, together with a hit for each number from 0 to 40 in the loop, means that
  // there are no gaps, no numbers above 40 and no second name for a number.
  ASSERT_EQ(e->value_count(), 41);
  for (int number = 0; number < 41; ++number) {
    const auto* v = e->FindValueByNumber(number);
    ASSERT_NE(v, nullptr) << number;
    EXPECT_EQ(v->name(), names[number]) << number;
    // The index is the place in the declaration, so this also requires the enum to be declared in
    // number order.
    EXPECT_EQ(v->index(), number);
  }
}

// Covers all message types without naming them, by building each from its descriptor at run time.
// The second half shows what follows for a request: fields that are left out come back as their
// defaults.
TEST(PrinterServiceWire, ZeroMessagesEncodeToNoBytes) {
  // The factory owns the types and prototypes that it builds and must outlive the messages made
  // from them. It is declared before the loop, and each message is destroyed at the end of its own
  // round.
  google::protobuf::DynamicMessageFactory factory;
  const FileDescriptor& file = schemaFile();
  for (int i = 0; i < file.message_type_count(); ++i) {
    // GetPrototype returns an instance that stays with the factory, while New() hands a fresh
    // message to the caller, hence the unique_ptr around it.
    std::unique_ptr<google::protobuf::Message> m(factory.GetPrototype(file.message_type(i))->New());
    // A new message holds zero scalars, empty lists and unset nested messages, and proto3 writes
    // none of these.
    EXPECT_EQ(m->SerializeAsString(), "") << file.message_type(i)->name();
  }
  // A test page: an envelope whose payload is empty is a whole request.
  PrintService::PrintRequest envelope;
  // TestPrintout has the number 15, so the whole envelope is two bytes: the tag 0x18 for field 3
  // as a varint, then 0x0F.
  envelope.set_report_type(PrintService::TestPrintout);
  PrintService::PrintRequest read;
  ASSERT_TRUE(read.ParseFromString(envelope.SerializeAsString()));
  EXPECT_EQ(read.report_type(), PrintService::TestPrintout);
  EXPECT_EQ(read.data(), "");
  // Unlike the empty data above, which reads the same whether unset or set to nothing, a message
  // field keeps the difference, so its absence can be tested directly.
  EXPECT_FALSE(read.has_printer_config());
}

// Compares against bytes written by hand. Encoding and decoding with the same generated code would
// still agree after a field had been renumbered; fixed bytes would not.
TEST(PrinterServiceWire, KnownBytes) {
  // The drawer kick as the printer service reads it: field 1, varint 100.
  PrintService::CashDrawer drawer;
  drawer.set_delay(100);
  // A tag is the field number shifted left by three bits plus the wire type: 1 * 8 + 0 = 0x08. The
  // value 100 is below 128 and so fits into the single byte 0x64.
  EXPECT_EQ(drawer.SerializeAsString(), std::string("\x08\x64", 2));
  // Lower-camel-case names are only names: numbers decide the wire.
  PrintService::PrinterConfig printer;
  // The generated C++ accessors are all lower case, so interfaceType in the schema is set through
  // set_interfacetype.
  printer.set_interfacetype(3);
  printer.set_connectioninterface("usb");
  // Field 1 gives 0x08 0x03. Field 2 is length-delimited, wire type 2, so its tag is 2 * 8 + 2 =
  // 0x12, followed by the length 3 and the letters "usb": 2 + 2 + 3 = 7 bytes. The escape \x03
  // ends before the "u", which is no hexadecimal digit.
  EXPECT_EQ(printer.SerializeAsString(), std::string("\x08\x03\x12\x03usb", 7));
}

}  // namespace
}  // namespace PrinterService_gRPC
