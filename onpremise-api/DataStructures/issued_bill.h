// Issued-bill records: the fiscal, numbered and permanent bill with its lines and taxes, its fiscal codes,
// the tax sums per rate, the foreign-company invoice setting, the fiscal signing certificate, public-sector
// e-invoice recipients, the client of a cash register, and the earlier stored form of an issued bill.
//
// Every record is a plain value with its JSON field table (libs/platform/json/codec.h). Stored bills, the
// cloud and the front ends rely on the keys exactly as listed, spelling included: "bill_busines_unit_id"
// of `IssuedBill`, "has_consumption_tax_group" of `Tax` and "bill_note" of `IssuedBillsWithNotes`.
//
// `FURSCertificate::PrivateKeyPkcs8` is a signing secret: it rests only in the store file (readable by
// its owner alone) and must never reach a log, an error report or an HTTP answer.
//
// Units: amounts with 6 implied decimals, line quantities in hundredths, rates and discounts in
// hundredths of a percent.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/buyers.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/employees.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/returnable_packaging.h"

namespace DataStructures {

// A line of an issued bill (also a returnable-packaging line of one).
struct IssuedProduct {
  platform::ObjectId ProductId;
  std::string ProductUUId;
  std::string ProductCode;
  std::string Name;
  VATGroupWithTaxAmount VATGroup;
  std::optional<VATGroupWithTaxAmount> ConsumptionTaxGroup;
  DataStructures::ProductSubcategory ProductCategory;
  FreeJSONObject AdditionalOptions;
  platform::List<ProductIngredient> Ingredient;
  std::int64_t Quantity = 0;  // hundredths
  std::string Notes;
  std::int64_t Discount = 0;
  std::int64_t TotalPrice = 0;
  std::int64_t PricePerItem = 0;
  std::int64_t TotalPriceWithoutVat = 0;
  std::int64_t PricePerItemWithoutVat = 0;
  std::int64_t TotalPriceWithoutDiscount = 0;
  std::int64_t PricePerItemWithoutDiscount = 0;
  bool IgnoreOnReceiptButCountForStock = false;
  std::optional<DataStructures::AdditionalProductOptions> AdditionalProductOptions;
  std::optional<ReturnablePackagingItem> ReturnablePackaging;
  std::string ExternalId;
  FreeJSONObject CustomData;
  std::string InvoiceName;

  // True when the line carries a second tax (consumption tax).
  bool HasConsumptionTax() const;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = IssuedProduct;
    return Fields(Field<&T::ProductId>("product_id"), Field<&T::ProductUUId>("product_uuid"),
                  Field<&T::ProductCode>("product_code"), Field<&T::Name>("name"), Field<&T::VATGroup>("vat_group"),
                  Field<&T::ConsumptionTaxGroup>("consumption_tax_group"),
                  Field<&T::ProductCategory>("product_category"), Field<&T::AdditionalOptions>("additional_options"),
                  Field<&T::Ingredient>("ingredient"), Field<&T::Quantity>("quantity"), Field<&T::Notes>("notes"),
                  Field<&T::Discount>("discount"), Field<&T::TotalPrice>("total_price"),
                  Field<&T::PricePerItem>("price_per_item"), Field<&T::TotalPriceWithoutVat>("total_price_without_vat"),
                  Field<&T::PricePerItemWithoutVat>("price_per_item_without_vat"),
                  Field<&T::TotalPriceWithoutDiscount>("total_price_without_discount"),
                  Field<&T::PricePerItemWithoutDiscount>("price_per_item_without_discount"),
                  Field<&T::IgnoreOnReceiptButCountForStock>("ignore_on_receipt_but_count_for_stock"),
                  Field<&T::AdditionalProductOptions>("additional_product_options"),
                  Field<&T::ReturnablePackaging>("returnable_packaging"), Field<&T::ExternalId>("external_id"),
                  Field<&T::CustomData>("custom_data", OmitEmpty), Field<&T::InvoiceName>("invoice_name"));
  }
  friend bool operator==(const IssuedProduct&, const IssuedProduct&) = default;
};

// The fiscal codes of a bill: for "si" the keys "eor", "zoi" and "qr_code", for "hr" "jir", "zki" and
// "qr_code".
struct FiscalizationData {
  std::string Country;  // "si" or "hr"
  platform::Map<std::string> Data;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = FiscalizationData;
    return Fields(Field<&T::Country>("country"), Field<&T::Data>("data"));
  }
  friend bool operator==(const FiscalizationData&, const FiscalizationData&) = default;
};

// The cloud's answer to an issued bill sent for fiscal signing: its code (0 accepted; -1 when the call
// itself failed), its message and the fiscal codes it signed.
struct ConfirmationIssuedBill {
  std::int64_t Error = 0;
  std::string Message;
  platform::Map<std::string> FiscalizationData;

  // What a call that did not reach an answer leaves.
  static ConfirmationIssuedBill Failed() {
    ConfirmationIssuedBill c;
    c.Error = -1;
    return c;
  }
  friend bool operator==(const ConfirmationIssuedBill&, const ConfirmationIssuedBill&) = default;
};

// The hotel room charged on a bill.
struct IssuedBillRoomInfo {
  std::string RoomId;
  std::string AccountId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = IssuedBillRoomInfo;
    return Fields(Field<&T::RoomId>("room_id"), Field<&T::AccountId>("account_id"));
  }
  friend bool operator==(const IssuedBillRoomInfo&, const IssuedBillRoomInfo&) = default;
};

// Issuing invoices in the name of a foreign company: a business-unit setting, copied onto bills.
struct ForeignCompanyInvoiceConfig {
  bool Enabled = false;
  std::string CompanyName;
  std::string CompanyAddress;
  std::uint64_t TaxNumber = 0;
  bool IsTaxPayer = false;
  std::string IssuerCompanyName;
  std::string IssuerCompanyAddress;
  std::uint64_t IssuerTaxNumber = 0;
  bool IssuerIsTaxPayer = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ForeignCompanyInvoiceConfig;
    return Fields(Field<&T::Enabled>("enabled"), Field<&T::CompanyName>("company_name"),
                  Field<&T::CompanyAddress>("company_address"), Field<&T::TaxNumber>("tax_number"),
                  Field<&T::IsTaxPayer>("is_tax_payer"), Field<&T::IssuerCompanyName>("issuer_company_name"),
                  Field<&T::IssuerCompanyAddress>("issuer_company_address"),
                  Field<&T::IssuerTaxNumber>("issuer_tax_number"), Field<&T::IssuerIsTaxPayer>("issuer_is_tax_payer"));
  }
  friend bool operator==(const ForeignCompanyInvoiceConfig&, const ForeignCompanyInvoiceConfig&) = default;
};

// A fiscal bill.
struct IssuedBill {
  platform::ObjectId Id;  // zero on bills issued here
  std::string UUId;
  std::string OriginalUUId;  // the open bill it was issued from
  std::string CustomNumberingId;
  std::int64_t BillIdentifier = 0;
  std::string BillBusinessUnitId;  // the business unit's code
  std::string BillCashRegisterId;  // the cash register's label
  std::int64_t Discount = 0;
  std::optional<OpenTable> Table;
  std::optional<BuyerOnBill> Buyer;
  DataStructures::Employee Employee;
  platform::List<IssuedProduct> Products;
  std::int64_t TotalPrice = 0;
  std::int64_t TotalPriceWithoutVat = 0;
  std::int64_t TotalPriceWithoutDiscount = 0;
  std::int64_t DiscountValue = 0;
  platform::List<PaymentTypeOnBill> PaymentTypes;
  std::string Notes;
  bool ReversalBill = false;
  std::string ReversalBillReason;
  std::string ParentId;  // on a reversal, the UUId of the bill it reverses
  platform::ObjectId CertificateId;
  platform::Time Timestamp;
  platform::Time LastEditTimestamp;
  bool SendToCloud = false;
  bool SubsequentSubmit = false;
  std::optional<IssuedBillRoomInfo> RoomInfo;
  std::int64_t CopyNumber = 0;
  bool SendToFurs = false;  // older form of FiscalizationConfirmed, read only by the migration
  std::string PrinterHeader;
  std::string PrinterFooter;
  std::optional<DataStructures::BillNote> BillNote;
  std::string InvoiceNote;
  std::string OrderNumber;
  platform::ObjectId LogoId;
  bool TipIncludedAsProduct = false;
  std::int64_t ChangeIndex = 0;
  platform::List<IssuedProduct> ReturnablePackagingItems;
  std::optional<FiscalizationData> Fiscalization;
  bool FiscalizationConfirmed = false;
  DataStructures::ForeignCompanyInvoiceConfig ForeignCompanyInvoiceConfig;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = IssuedBill;
    return Fields(
        Field<&T::Id>("id"), Field<&T::UUId>("uuid"), Field<&T::OriginalUUId>("original_uuid"),
        Field<&T::CustomNumberingId>("custom_numbering_id"), Field<&T::BillIdentifier>("bill_identifier"),
        Field<&T::BillBusinessUnitId>("bill_busines_unit_id"), Field<&T::BillCashRegisterId>("bill_cash_register_id"),
        Field<&T::Discount>("discount"), Field<&T::Table>("table"), Field<&T::Buyer>("buyer"),
        Field<&T::Employee>("employee"), Field<&T::Products>("products"), Field<&T::TotalPrice>("total_price"),
        Field<&T::TotalPriceWithoutVat>("total_price_without_vat"),
        Field<&T::TotalPriceWithoutDiscount>("total_price_without_discount"),
        Field<&T::DiscountValue>("discount_value"), Field<&T::PaymentTypes>("payment_types"),
        Field<&T::Notes>("notes"), Field<&T::ReversalBill>("reversal_bill"),
        Field<&T::ReversalBillReason>("reversal_bill_reason"), Field<&T::ParentId>("parent_id"),
        Field<&T::CertificateId>("certificate_id"), Field<&T::Timestamp>("timestamp"),
        Field<&T::LastEditTimestamp>("last_edit_timestamp"), Field<&T::SendToCloud>("send_to_cloud"),
        Field<&T::SubsequentSubmit>("subsequent_submit"), Field<&T::RoomInfo>("room_info"),
        Field<&T::CopyNumber>("copy_number"), Field<&T::SendToFurs>("send_to_furs"),
        Field<&T::PrinterHeader>("printer_header"), Field<&T::PrinterFooter>("printer_footer"),
        Field<&T::BillNote>("bill_note"), Field<&T::InvoiceNote>("invoice_note"),
        Field<&T::OrderNumber>("order_number"), Field<&T::LogoId>("logo_id"),
        Field<&T::TipIncludedAsProduct>("tip_included_as_product"), Field<&T::ChangeIndex>("change_index"),
        Field<&T::ReturnablePackagingItems>("returnable_packaging_items"),
        Field<&T::Fiscalization>("fiscalization"), Field<&T::FiscalizationConfirmed>("fiscalization_confirmed"),
        Field<&T::ForeignCompanyInvoiceConfig>("foreign_company_invoice_config"));
  }
  friend bool operator==(const IssuedBill&, const IssuedBill&) = default;
};

// The tax of a bill summed per rate.
struct Tax {
  std::int64_t TaxPercentage = 0;  // hundredths of a percent
  std::int64_t Net = 0;
  std::int64_t Gross = 0;
  std::int64_t TaxAmount = 0;
  bool HasConsumptionTax = false;
  std::int64_t ConsumptionTaxPercentage = 0;
  std::int64_t ConsumptionTaxAmount = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Tax;
    return Fields(Field<&T::TaxPercentage>("tax_percentage"), Field<&T::Net>("net"), Field<&T::Gross>("gross"),
                  Field<&T::TaxAmount>("tax_amount"), Field<&T::HasConsumptionTax>("has_consumption_tax_group"),
                  Field<&T::ConsumptionTaxPercentage>("consumption_tax_percentage"),
                  Field<&T::ConsumptionTaxAmount>("consumption_tax_amount"));
  }
  friend bool operator==(const Tax&, const Tax&) = default;
};

// A report row: an issued bill that has a note.
struct IssuedBillsWithNotes {
  std::string Employee;
  std::int64_t TotalPrice = 0;
  platform::Time Timestamp;
  std::string Note;
  std::string BillIdentifier;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = IssuedBillsWithNotes;
    return Fields(Field<&T::Employee>("employee"), Field<&T::TotalPrice>("total_price"),
                  Field<&T::Timestamp>("timestamp"), Field<&T::Note>("bill_note"),
                  Field<&T::BillIdentifier>("bill_identifier"));
  }
  friend bool operator==(const IssuedBillsWithNotes&, const IssuedBillsWithNotes&) = default;
};

// The fiscal signing certificate of the business, as the cloud delivers it.
struct FURSCertificate {
  platform::ObjectId Id;
  std::string PrivateKeyPkcs8;  // secret: see the header comment
  platform::Time ValidUntil;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = FURSCertificate;
    return Fields(Field<&T::Id>("id"), Field<&T::PrivateKeyPkcs8>("private_key_pkcs8"),
                  Field<&T::ValidUntil>("valid_until"));
  }
  friend bool operator==(const FURSCertificate&, const FURSCertificate&) = default;
};

// A public-sector e-invoice recipient.
struct UjpRecipient {
  std::string TaxId;
  std::string IdentNo;
  std::string ProrupIdent;
  std::string Name;
  std::string Address;
  std::string City;
  std::string Country;
  std::string AccountNo;
  std::string PaymentBic;
  std::string RecipientBic;
  std::string RecType;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = UjpRecipient;
    return Fields(Field<&T::TaxId>("tax_id"), Field<&T::IdentNo>("ident_no"), Field<&T::ProrupIdent>("prorup_ident"),
                  Field<&T::Name>("name"), Field<&T::Address>("address"), Field<&T::City>("city"),
                  Field<&T::Country>("country"), Field<&T::AccountNo>("account_no"),
                  Field<&T::PaymentBic>("payment_bic"), Field<&T::RecipientBic>("recipient_bic"),
                  Field<&T::RecType>("rec_type"));
  }
  friend bool operator==(const UjpRecipient&, const UjpRecipient&) = default;
};

// The client (company) of a cash register.
struct Client {
  std::string Alias;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Client;
    return Fields(Field<&T::Alias>("alias"));
  }
  friend bool operator==(const Client&, const Client&) = default;
};

// The earlier stored form of an issued bill, read only by the migration that rewrites stored bills: the
// Slovenian codes stood at the top level after "original_uuid", and there was neither an order number nor
// a foreign-company setting.
struct IssuedBillOld {
  platform::ObjectId Id;
  std::string UUId;
  std::string OriginalUUId;
  std::string Eor;  // unique invoice identifier
  std::string Zoi;  // protective code
  std::string Qr;
  std::string CustomNumberingId;
  std::int64_t BillIdentifier = 0;
  std::string BillBusinessUnitId;
  std::string BillCashRegisterId;
  std::int64_t Discount = 0;
  std::optional<OpenTable> Table;
  std::optional<BuyerOnBill> Buyer;
  DataStructures::Employee Employee;
  platform::List<IssuedProduct> Products;
  std::int64_t TotalPrice = 0;
  std::int64_t TotalPriceWithoutVat = 0;
  std::int64_t TotalPriceWithoutDiscount = 0;
  std::int64_t DiscountValue = 0;
  platform::List<PaymentTypeOnBill> PaymentTypes;
  std::string Notes;
  bool ReversalBill = false;
  std::string ReversalBillReason;
  std::string ParentId;
  platform::ObjectId CertificateId;
  platform::Time Timestamp;
  platform::Time LastEditTimestamp;
  bool SendToCloud = false;
  bool SubsequentSubmit = false;
  std::optional<IssuedBillRoomInfo> RoomInfo;
  std::int64_t CopyNumber = 0;
  bool SendToFurs = false;
  std::string PrinterHeader;
  std::string PrinterFooter;
  std::optional<DataStructures::BillNote> BillNote;
  std::string InvoiceNote;
  platform::ObjectId LogoId;
  bool TipIncludedAsProduct = false;
  std::int64_t ChangeIndex = 0;
  platform::List<IssuedProduct> ReturnablePackagingItems;
  std::optional<FiscalizationData> Fiscalization;
  bool FiscalizationConfirmed = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = IssuedBillOld;
    return Fields(
        Field<&T::Id>("id"), Field<&T::UUId>("uuid"), Field<&T::OriginalUUId>("original_uuid"), Field<&T::Eor>("eor"),
        Field<&T::Zoi>("zoi"), Field<&T::Qr>("qr"), Field<&T::CustomNumberingId>("custom_numbering_id"),
        Field<&T::BillIdentifier>("bill_identifier"), Field<&T::BillBusinessUnitId>("bill_busines_unit_id"),
        Field<&T::BillCashRegisterId>("bill_cash_register_id"), Field<&T::Discount>("discount"),
        Field<&T::Table>("table"), Field<&T::Buyer>("buyer"), Field<&T::Employee>("employee"),
        Field<&T::Products>("products"), Field<&T::TotalPrice>("total_price"),
        Field<&T::TotalPriceWithoutVat>("total_price_without_vat"),
        Field<&T::TotalPriceWithoutDiscount>("total_price_without_discount"),
        Field<&T::DiscountValue>("discount_value"), Field<&T::PaymentTypes>("payment_types"),
        Field<&T::Notes>("notes"), Field<&T::ReversalBill>("reversal_bill"),
        Field<&T::ReversalBillReason>("reversal_bill_reason"), Field<&T::ParentId>("parent_id"),
        Field<&T::CertificateId>("certificate_id"), Field<&T::Timestamp>("timestamp"),
        Field<&T::LastEditTimestamp>("last_edit_timestamp"), Field<&T::SendToCloud>("send_to_cloud"),
        Field<&T::SubsequentSubmit>("subsequent_submit"), Field<&T::RoomInfo>("room_info"),
        Field<&T::CopyNumber>("copy_number"), Field<&T::SendToFurs>("send_to_furs"),
        Field<&T::PrinterHeader>("printer_header"), Field<&T::PrinterFooter>("printer_footer"),
        Field<&T::BillNote>("bill_note"), Field<&T::InvoiceNote>("invoice_note"), Field<&T::LogoId>("logo_id"),
        Field<&T::TipIncludedAsProduct>("tip_included_as_product"), Field<&T::ChangeIndex>("change_index"),
        Field<&T::ReturnablePackagingItems>("returnable_packaging_items"),
        Field<&T::Fiscalization>("fiscalization"), Field<&T::FiscalizationConfirmed>("fiscalization_confirmed"));
  }
  friend bool operator==(const IssuedBillOld&, const IssuedBillOld&) = default;
};

}  // namespace DataStructures
