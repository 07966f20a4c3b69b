/*
 * Compares and reads the custom data of bill lines, and reduces a priced option to its journal
 * form. Line comparison and transaction lookup share one helper that yields a value's text or
 * nothing. The request check tests keys alone.
 */
#include "onpremise-api/DataStructures/open_bill.h"

namespace DataStructures {
namespace {

// The text a custom-data value holds, or nothing when the value is of another JSON kind (or broken).
std::optional<std::string> textValue(const platform::RawJSON& value) {
  platform::json::Reader r(value.text);
  if (r.Peek() != platform::json::Kind::String) return std::nullopt;
  std::string text;
  if (!r.ReadString(text) || !r.Finish()) return std::nullopt;
  return text;
}

}  // namespace

CommonLib::DataStructures::JournalOptionData ProductOrderOptionBill::ToJournalOptionData() const {
  return {.OptionId = ProductId, .OptionName = Name};
}

bool OrderProducts::IsCustomDataEqual(const OrderProducts& other) const {
  // Equal sizes let the loop walk one side only; otherwise {a} against {a, b} would pass, as b is
  // never looked up.
  if (CustomData.size() != other.CustomData.size()) return false;
  for (const auto& [key, value] : CustomData) {
    const auto mine = textValue(value);
    if (!mine) return false;
    const auto found = other.CustomData.find(key);
    if (found == other.CustomData.end()) return false;
    const auto theirs = textValue(found->second);
    if (!theirs || *mine != *theirs) return false;
  }
  return true;
}

std::string OrderProducts::FuelTransactionId() const {
  const auto found = CustomData.find(std::string(CustomDataDomsTransactionId));
  if (found == CustomData.end()) return {};
  return textValue(found->second).value_or(std::string());
}

bool OptionsWithAdditionalOptions::IsFuelLine() const {
  // A numeric transaction id passes here, yet FuelTransactionId on a line with that data returns
  // an empty string.
  return CustomData.contains(CustomDataDomsTransactionId) && CustomData.contains(CustomDataDomsFuelPumpId);
}

}  // namespace DataStructures
