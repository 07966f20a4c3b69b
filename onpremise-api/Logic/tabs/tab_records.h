// The records the open-bill operations of Tabs answer: what opening a bill and adding an item answer, a
// table with its bills, the discount a line records, and the encoded bill details with their printer.
//
// Thread safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/DataStructures/open_bill.h"

namespace Logic {

// What opening a bill answers: every open table (null for a bill without a table) and the table's bills.
struct OpenedBill {
  platform::List<DataStructures::OpenTable> Tables;
  platform::List<DataStructures::OrderBill> Bills;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OpenedBill;
    return Fields(Field<&T::Tables>("tables"), Field<&T::Bills>("bills"));
  }
};

// What adding an item answers: the line that took the item and the priced bill (both empty when the
// bill was left alone).
struct AddedItem {
  std::string ItemUuid;
  DataStructures::OrderBill Bill;
};

// One open table (none for the nil id) and its bills.
struct OpenTableWithBills {
  std::optional<DataStructures::OpenTable> Table;
  platform::List<DataStructures::OrderBill> Bills;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = OpenTableWithBills;
    return Fields(Field<&T::Table>("table"), Field<&T::Bills>("bills"));
  }
};

// The value and type a line records for its discount (Tabs::chooseLineDiscount).
struct ChosenLineDiscount {
  std::int64_t Value = 0;
  std::string Type;
};

// The encoded message of the bill details, the printer to print it on and the table of the bill it was
// built from (for the journal).
struct BillDetailsPrintData {
  std::string DataToSend;
  platform::ObjectId PrinterId;
  platform::ObjectId TableId;
};

}  // namespace Logic
