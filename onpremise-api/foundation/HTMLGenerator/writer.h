// The HTML fragment writer of the report previews. A fragment is plain mark-up appended piece by piece to
// one growing text: lines in `div` or `span` elements with class names, line breaks, and tables with an
// optional header row and an optional total row. No document frame and no style rules: the front end
// that shows the fragment styles the classes " ft0 " to " ft6 ", " bold ", " left ", " center ",
// " right " and the bold table cells.
//
// Every text the writer is given (lines, cells, and the texts of the column specs) is escaped on the way
// in (html.h); mark-up reaches it only as Html made by Html's builders. Nothing is ever removed,
// replaced or reordered. No operation fails: a cell of a "SUM" or "AVG" column that does not read as a
// number is reported to the error tracker (without request breadcrumbs) and left out of the total; an
// empty or "/" cell there is skipped unreported.
//
// Totals are exact: cells are read as decimals with six places and added in fixed point, so 0.30, -0.10
// and -0.20 total 0.00, never -0.00. A total is shown with two decimals, halves to even.
//
// Thread safety: a writer belongs to the one preview call that made it; the presets are constants.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "onpremise-api/foundation/HTMLGenerator/header.h"
#include "onpremise-api/foundation/HTMLGenerator/html.h"
#include "onpremise-api/foundation/HTMLGenerator/report_headers.h"

namespace HTMLGenerator {

// The style of one line of text: Size 1 to 6 gives " ft1 " to " ft6 ", any other " ft0 "; Bold adds
// " bold "; Alignment "left" gives " left ", "center" gives " center ", any other text " right ".
struct Options {
  bool Bold = false;
  int Size = 0;
  std::string_view Alignment;
};

inline constexpr Options TitleCenter{true, 6, "center"};        // the title of every preview
inline constexpr Options MediumTitleCenter{true, 4, "center"};  // centred medium headings
inline constexpr Options Title{true, 4, "left"};                // section and group titles
inline constexpr Options MiniTitle{true, 2, "left"};            // small headings above tables
inline constexpr Options Right{false, 0, "right"};              // the lines of the report headers
inline constexpr Options Left{false, 2, "left"};                // plain left-aligned text
inline constexpr Options MediumTitleLeft{true, 4, "left"};      // left-aligned medium headings
inline constexpr Options LeftBold{true, 2, "left"};             // bold left-aligned text (as MiniTitle)

// An invisible, unselectable letter: keeps an empty cell of a currency column as high as the others
// without showing the sign.
inline constexpr std::string_view transparentText = "<span style='color: transparent; user-select: none;'>a</span>";

inline constexpr std::string_view kContentType = "text/html; charset=utf-8";

// A finished fragment: the whole text, held in memory, and its content type.
struct Fragment {
  std::string Text;
  std::string ContentType;
};

class Writer {
 public:
  // "<div class='" + class + "'>" + text + "</div>".
  void WriteStringOptions(const Html& text, const Options& options);
  // "<span class='" + class + "'>" + text + "</span>": a run inside the current line.
  void WriteStringOptionsSameLine(const Html& text, const Options& options);
  // WriteStringOptions, then one "<br>".
  void WriteStringOptionsNL(const Html& text, const Options& options);
  // "<br>" `count` times; nothing for zero or less.
  void WriteNL(std::int64_t count);
  // One table. `body` holds the cells row by row, cell i in column i mod the number of column specs; a
  // last row short of cells is left without its closing tag. The header row, and the total row (when a
  // column has a footer), only with `displayHeader`. With no column spec there is no column to place a
  // cell in: the body is left out.
  void WriteTable(std::span<const Html> body, std::span<const Header> header, bool displayHeader);
  // Five "<br>", then the fragment with the content type "text/html; charset=utf-8". The text moves
  // into the fragment: the writer is done with.
  Fragment GenerateHTML();

  // Each field on its own right-aligned line (an empty field still gives its empty line):
  // ClientName, TimeFrame, BusinessUnit, Employee, CashRegister, then one "<br>".
  void GenerateReportHeader(const ReportHeader& header);
  // ClientName, EndTime, WarehouseName, Employee; no line break after them.
  void GenerateStockReportHeader(const StockReportHeader& header);
  // ClientName, TimeFrame, Employee; no line break after them.
  void GenerateEmployeesTimeHeader(const EmployeesTime& header);

  // The fragment so far.
  const std::string& Content() const { return content; }

 private:
  std::string content;
};

// A writer with an empty fragment.
Writer New();

}  // namespace HTMLGenerator
