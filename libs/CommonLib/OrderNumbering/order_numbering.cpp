#include "libs/CommonLib/OrderNumbering/order_numbering.h"

namespace OrderNumbering {

std::string Format(std::string_view prefix, std::int64_t sequence) {
  // sequence - 1 cannot overflow for sequence >= 1, so INT64_MAX is as safe as any other value.
  const std::int64_t number = sequence >= 1 ? (sequence - 1) % SequenceMax + 1 : 1;
  std::string text;
  text.reserve(prefix.size() + 3);
  text += '#';
  text += prefix;
  text += static_cast<char>('0' + number / 10);
  text += static_cast<char>('0' + number % 10);
  return text;
}

}  // namespace OrderNumbering
