/*
 * Builds and rewrites the records that hold a line's net change, matched by the line's uuid.
 * recordCancellation first asks findChangeRecord for the line's record and changes it in place;
 * only when there is none does it append one built by changeRecordOf. That lookup is what keeps a
 * line from gaining a second record here, so an append needs it first.
 */
#include "onpremise-api/Logic/tabs/change_records.h"

#include <algorithm>

namespace Logic {

using DataStructures::DeletedOrderProduct;
using DataStructures::OrderProducts;

DeletedOrderProduct changeRecordOf(const OrderProducts& line, std::int64_t quantity, OptionPrices prices) {
  DeletedOrderProduct record;
  record.ProductId = line.Product.Id;
  record.ProductUUID = line.ProductUUId;
  record.Name = line.Product.Name;
  record.Quantity = quantity;
  record.OrderOptions = platform::List<DataStructures::DeletedProductOrderOption>::Empty();
  for (const auto& option : line.SelectedOptions) {
    std::int64_t price = 0;
    if (prices == OptionPrices::AsOnLine) price = option.Price;
    if (prices == OptionPrices::Negated) price = -option.Price;
    record.OrderOptions.push_back({option.ProductId, option.Name, option.Quantity, price});
  }
  record.AdditionalOrderOptions = line.AdditionalOrderOptions;
  record.OriginalQuantity = line.Quantity;
  record.Notes = line.Notes;
  record.Price = line.Price;
  record.CourseMenu = line.CourseMenu;
  return record;
}

DeletedOrderProduct* findChangeRecord(platform::List<DeletedOrderProduct>& records, const std::string& lineUuid) {
  auto it = std::find_if(records.begin(), records.end(),
                         [&](const DeletedOrderProduct& r) { return r.ProductUUID == lineUuid; });
  return it == records.end() ? nullptr : &*it;
}

void recordCancellation(platform::List<DeletedOrderProduct>& records, const OrderProducts& line, OptionPrices prices,
                        bool refreshCourse) {
  if (auto* record = findChangeRecord(records, line.ProductUUId)) {
    // Assigned, not subtracted: with an original of 5 and an earlier change of -2 the record ends
    // at -5, not -7, and a repeated call leaves it at -5.
    record->Quantity = -record->OriginalQuantity;
    if (refreshCourse) record->CourseMenu = line.CourseMenu;
    return;
  }
  records.push_back(changeRecordOf(line, -line.Quantity, prices));
}

}  // namespace Logic
