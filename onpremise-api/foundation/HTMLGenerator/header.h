// Header: one column of an HTML report table as the business logic describes it; the preview renderer
// turns it into the column's title, its cells' decoration and its footer cell.
//
// Footer: "SUM" sums the column, "AVG" averages it, any other text is shown as it is, empty shows nothing.
// Prepend and Append go before and after every cell value (the currency sign, for amounts).
//
// Thread safety: a plain value.
#pragma once

#include <string>

namespace HTMLGenerator {

struct Header {
  std::string Name;
  std::string Prepend;
  std::string Append;
  bool HideAppendFooter = false;
  std::string Footer;
  std::string Alignment;  // CSS class of the column

  friend bool operator==(const Header&, const Header&) = default;
};

}  // namespace HTMLGenerator
