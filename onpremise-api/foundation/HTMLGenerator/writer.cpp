/*
 * Builds preview mark-up by appending to the one string a writer owns, so the order of calls is
 * the order on the page. Lines arrive as Html, already escaped, while the texts of the column
 * specs are escaped where a table is written. Tables copy their cells through unchanged and, for
 * summed or averaged columns, also read them back as exact millionths; rounding happens once, when
 * the total row is written. GenerateHTML has to be the last call, because it moves the string out.
 */
#include "onpremise-api/foundation/HTMLGenerator/writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "libs/CommonLib/Decimal/decimal.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/sentry/capture.h"

namespace HTMLGenerator {
namespace {

// Every class carries its own blank on both sides, so the pieces can be joined in any combination;
// a bold size 6 title gets two blanks between its classes. Alignment is compared exactly, so
// "Left" falls through to right.
std::string classText(const Options& options) {
  std::string text;
  if (options.Size >= 1 && options.Size <= 6) {
    text += " ft";
    text += static_cast<char>('0' + options.Size);
    text += ' ';
  } else {
    text += " ft0 ";
  }
  if (options.Bold) text += " bold ";
  if (options.Alignment == "left") {
    text += " left ";
  } else if (options.Alignment == "center") {
    text += " center ";
  } else {
    text += " right ";
  }
  return text;
}

// Amounts in millionths, wide enough that no sum of int64 cells overflows.
using Micros = __int128;

// A cell of a summed column as millionths. Empty and "/" cells are no number and no fault: they stand
// for "nothing here". Anything else that does not read is reported, as a float parser would word it.
std::optional<Micros> summand(const std::string& cell) {
  if (cell.empty() || cell == "/") return std::nullopt;
  // Both searches give the same position for one point and the same "not found" for none; "1.2.3"
  // gives 1 and 3 and is refused even if the parser accepts it.
  const bool onePointAtMost = cell.find('.') == cell.rfind('.');
  auto value = Decimal::Parse(cell);
  if (onePointAtMost && value) return Micros{*value};
  const char* why = value || !value.error().Is(Decimal::ErrRange) ? "invalid syntax" : "value out of range";
  platform::sentry::CaptureException(
      platform::Error::New("strconv.ParseFloat: parsing \"" + cell + "\": " + why));
  return std::nullopt;
}

// `micros` ÷ `divisor` with two decimals, halves to even; never "-0.00".
std::string twoDecimals(Micros micros, std::int64_t divisor) {
  // Scaling the unit by the divisor divides and rounds in a single step. Cells 1 and 2 over two
  // rows: 3000000 / 20000 is 150 hundredths, shown as 1.50. The divisor must be above zero.
  const Micros unit = Micros{divisor} * 10000;  // millionths per hundredth, times the divisor
  bool negative = micros < 0;
  Micros magnitude = negative ? -micros : micros;
  Micros hundredths = magnitude / unit;
  const Micros rest = magnitude % unit;
  // 0.125 leaves 12 with a rest of exactly half and stays at 0.12, as 12 is even; 0.135 leaves 13
  // and goes up to 0.14.
  if (2 * rest > unit || (2 * rest == unit && hundredths % 2 == 1)) ++hundredths;
  // Must follow the rounding: only then is it known that -0.004 shows as zero and loses its sign.
  if (hundredths == 0) negative = false;
  std::string digits;
  // Digits come out lowest first, hence the insertion at the front; the test for empty digits
  // gives a zero whole part its "0".
  for (Micros whole = hundredths / 100; whole > 0 || digits.empty(); whole /= 10) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
  }
  const int cents = static_cast<int>(hundredths % 100);
  digits += '.';
  digits += static_cast<char>('0' + cents / 10);
  digits += static_cast<char>('0' + cents % 10);
  return negative ? "-" + digits : digits;
}

// `prepend` + text with a leading minus moved in front of it, then `append`.
std::string signFirst(std::string_view prepend, std::string_view text, std::string_view append) {
  std::string out;
  // With "€" in front, "-5.00" becomes "-€5.00" and not "€-5.00".
  if (!text.empty() && text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  out += prepend;
  out += text;
  out += append;
  return out;
}

}  // namespace

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A single pass over the input never looks at its own output, so the ampersands it writes are
  // not escaped again.
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&#34;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

Writer New() { return Writer(); }

void Writer::WriteStringOptions(const Html& text, const Options& options) {
  content += "<div class='" + classText(options) + "'>";
  content += text.Markup();
  content += "</div>";
}

void Writer::WriteStringOptionsSameLine(const Html& text, const Options& options) {
  content += "<span class='" + classText(options) + "'>";
  content += text.Markup();
  content += "</span>";
}

void Writer::WriteStringOptionsNL(const Html& text, const Options& options) {
  WriteStringOptions(text, options);
  WriteNL(1);
}

void Writer::WriteNL(std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) content += "<br>";
}

void Writer::WriteTable(std::span<const Html> body, std::span<const Header> header, bool displayHeader) {
  const std::size_t columns = header.size();
  content += "<table>";
  bool showFooter = false;
  if (displayHeader) {
    content += "<tr>";
    for (const auto& column : header) {
      content += "<th class='" + Escape(column.Alignment) + "'>" + Escape(column.Name) + "</th>";
      // Looked at only while the header row is written, which is why a table without that row has
      // no total row either.
      if (!column.Footer.empty()) showFooter = true;
    }
    content += "</tr>";
  }

  std::vector<Micros> totals(columns, 0);
  if (columns > 0) {
    for (std::size_t i = 0; i < body.size(); ++i) {
      const std::size_t column = i % columns;
      const Header& spec = header[column];
      const std::string& cell = body[i].Markup();
      if (column == 0) content += "<tr>";
      std::string prepend = Escape(spec.Prepend);
      std::string append = Escape(spec.Append);
      // The letter replaces only a sign the column really has, so a column without signs keeps a
      // truly empty cell.
      if (cell.empty()) {
        if (!prepend.empty()) prepend = transparentText;
        if (!append.empty()) append = transparentText;
      }
      content += "<td class='" + Escape(spec.Alignment) + "'>" + signFirst(prepend, cell, append) + "</td>";
      if ((i + 1) % columns == 0) content += "</tr>";
      if (spec.Footer == "SUM" || spec.Footer == "AVG") {
        // SUM and AVG add up alike and differ only in the divisor used for the total row.
        if (const auto value = summand(cell)) totals[column] += *value;
      }
    }
  }

  if (showFooter) {
    // Integer division counts complete rows only: five cells in two columns make two rows. The
    // divisor is this row count, not the number of cells that could be read.
    const auto rows = static_cast<std::int64_t>(columns == 0 ? 0 : body.size() / columns);
    content += "<tr>";
    for (std::size_t column = 0; column < columns; ++column) {
      const Header& spec = header[column];
      const std::string append = spec.HideAppendFooter ? std::string() : Escape(spec.Append);
      if (spec.Footer == "SUM") {
        content += "<td class='bold'>" + signFirst(Escape(spec.Prepend), twoDecimals(totals[column], 1), append) +
                   "</td>";
      } else if (spec.Footer == "AVG") {
        // An average over no row is shown as zero rather than divided by nothing.
        const std::string average = rows == 0 ? twoDecimals(0, 1) : twoDecimals(totals[column], rows);
        // The doubled blank in this tag and the next is part of the output the tests compare byte
        // for byte.
        content += "<td  class='bold'>" + signFirst(Escape(spec.Prepend), average, append) + "</td>";
      } else {
        content += "<td  class='bold'>" + Escape(spec.Footer) + "</td>";
      }
    }
    content += "</tr>";
  }
  content += "</table>";
}

Fragment Writer::GenerateHTML() {
  WriteNL(5);
  return Fragment{std::move(content), std::string(kContentType)};
}

void Writer::GenerateReportHeader(const ReportHeader& header) {
  WriteStringOptions(header.ClientName, Right);
  WriteStringOptions(header.TimeFrame, Right);
  WriteStringOptions(header.BusinessUnit, Right);
  WriteStringOptions(header.Employee, Right);
  WriteStringOptions(header.CashRegister, Right);
  WriteNL(1);
}

void Writer::GenerateStockReportHeader(const StockReportHeader& header) {
  WriteStringOptions(header.ClientName, Right);
  WriteStringOptions(header.EndTime, Right);
  WriteStringOptions(header.WarehouseName, Right);
  WriteStringOptions(header.Employee, Right);
}

void Writer::GenerateEmployeesTimeHeader(const EmployeesTime& header) {
  WriteStringOptions(header.ClientName, Right);
  WriteStringOptions(header.TimeFrame, Right);
  WriteStringOptions(header.Employee, Right);
}

}  // namespace HTMLGenerator
