// Printers with what they print on an order ticket, and the logos they print in each size.
//
// Keys are those the cloud, the stored files and the front ends use.
//
// Thread safety: plain values; const methods may be called from many threads at once.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"

namespace DataStructures {

// Order-ticket settings that PrinterConfig holds under "printed_order_config". Numbers start at 0,
// flags at false and texts empty, so a default object has every option off.
struct PrintedOrderConfig {
  std::int64_t FontSize = 0;
  std::int64_t Font = 0;
  bool CompanyInfo = false;
  bool Timestamp = false;
  bool Employee = false;
  bool Table = false;
  bool PricePerItem = false;
  bool TotalPrice = false;
  // The switch and the text are stored apart: turning the switch off leaves TypeOfOrder as it was,
  // so the text is still there when it is turned on again.
  bool TypeOfOrderEnabled = false;
  std::string TypeOfOrder;
  bool BiggerFontForPrintedOrder = false;
  // The key "seperate_item" has the same spelling and belongs to the stored form, so it must stay
  // as it is even if the member is renamed.
  bool SeperateItem = false;
  bool BeepSound = false;
  std::int64_t BeepNumber = 0;
  std::int64_t PrinterType = 0;
  // Text rather than a number, so a value such as 0042 keeps its leading zeros.
  std::string Pin;
  std::int64_t BeepDuration = 0;

  // As a template, the body is instantiated only in units that use it. Members are listed by hand:
  // a new one takes part in operator== at once, but has no key until it is added here.
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PrintedOrderConfig;
    return Fields(Field<&T::FontSize>("font_size"), Field<&T::Font>("font"), Field<&T::CompanyInfo>("company_info"),
                  Field<&T::Timestamp>("timestamp"), Field<&T::Employee>("employee"), Field<&T::Table>("table"),
                  Field<&T::PricePerItem>("price_per_item"), Field<&T::TotalPrice>("total_price"),
                  Field<&T::TypeOfOrderEnabled>("type_of_order_enabled"), Field<&T::TypeOfOrder>("type_of_order"),
                  Field<&T::BiggerFontForPrintedOrder>("bigger_font_for_printed_order"),
                  Field<&T::SeperateItem>("seperate_item"), Field<&T::BeepSound>("beep_sound"),
                  Field<&T::BeepNumber>("beep_number"), Field<&T::PrinterType>("printer_type"),
                  Field<&T::Pin>("pin"), Field<&T::BeepDuration>("beep_duration"));
  }
  friend bool operator==(const PrintedOrderConfig&, const PrintedOrderConfig&) = default;
};

// One printer's settings, with references to other records held as ids. The ticket settings are
// embedded by value, so copying or comparing a printer covers them too.
struct PrinterConfig {
  platform::ObjectId Id;
  std::string Name;
  std::int64_t PaperWidthType = 0;
  std::string Interface;
  std::int64_t InterfaceType = 0;
  platform::ObjectId BusinessUnit;
  platform::List<platform::ObjectId> Subcategories;
  std::string PrinterHeader;
  std::string PrinterFooter;
  bool PrintQrCodeNative = false;
  platform::ObjectId CashRegister;
  // The type is written with its namespace because the member has the same name and hides it
  // inside this struct.
  DataStructures::PrintedOrderConfig PrintedOrderConfig;
  std::int64_t MaximumLogoSize = 0;
  platform::ObjectId LogoId;
  // Separate from Font and FontSize in PrintedOrderConfig: these are written at the top level, the
  // others inside "printed_order_config", so the equal keys do not clash.
  std::int64_t Font = 0;
  std::int64_t FontSize = 0;
  platform::List<platform::ObjectId> AllowedWorkPremises;
  platform::List<platform::ObjectId> AllowedCashRegisters;
  std::int64_t LineSpacing = 0;
  bool SelectWorkPremises = false;
  bool HasAutomaticCutter = false;
  std::int64_t AdditionalEmptyLines = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = PrinterConfig;
    // No field is marked OmitEmpty, so unset members keep their keys: an unset id is written as 24
    // zeros and an unset list as null.
    return Fields(Field<&T::Id>("id"), Field<&T::Name>("name"), Field<&T::PaperWidthType>("paper_width_type"),
                  Field<&T::Interface>("interface"), Field<&T::InterfaceType>("interface_type"),
                  Field<&T::BusinessUnit>("business_unit"), Field<&T::Subcategories>("subcategories"),
                  Field<&T::PrinterHeader>("printer_header"), Field<&T::PrinterFooter>("printer_footer"),
                  Field<&T::PrintQrCodeNative>("print_qr_code_native"), Field<&T::CashRegister>("cash_register"),
                  Field<&T::PrintedOrderConfig>("printed_order_config"),
                  Field<&T::MaximumLogoSize>("maximum_logo_size"), Field<&T::LogoId>("logo_id"),
                  Field<&T::Font>("font"), Field<&T::FontSize>("font_size"),
                  Field<&T::AllowedWorkPremises>("allowed_work_premises"),
                  Field<&T::AllowedCashRegisters>("allowed_cash_registers"), Field<&T::LineSpacing>("line_spacing"),
                  Field<&T::SelectWorkPremises>("select_work_premises"),
                  Field<&T::HasAutomaticCutter>("has_automatic_cutter"),
                  Field<&T::AdditionalEmptyLines>("additional_empty_lines"));
  }
  friend bool operator==(const PrinterConfig&, const PrinterConfig&) = default;
};

// One size variant of a logo, with the image carried inline as text. Id is a string while LogoId
// is an ObjectId, so the two cannot be swapped by mistake.
struct Logo {
  std::string Id;  // text id of this size variant
  platform::ObjectId LogoId;
  std::string ImageBase64;
  std::int64_t Size = 0;
  std::string Name;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = Logo;
    // Only "id" is left out when empty. A default Logo with Size 2 therefore starts with "logo_id"
    // and still writes "image_base64" and "name" as empty texts.
    return Fields(Field<&T::Id>("id", OmitEmpty), Field<&T::LogoId>("logo_id"),
                  Field<&T::ImageBase64>("image_base64"), Field<&T::Size>("size"), Field<&T::Name>("name"));
  }
  friend bool operator==(const Logo&, const Logo&) = default;
};

}  // namespace DataStructures
