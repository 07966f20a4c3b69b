/*
 * Checks the writer by comparing its mark-up as exact text, so every blank, quote and unclosed row
 * in the expected strings counts. Most tests make a fresh writer for each case, because content
 * only ever grows, and read it back through Content. Where faults in cells matter, a Reports
 * object stands in for the error tracker for the length of a scope and collects the messages. The
 * table and rounding tests together fix the rules for signs, empty cells, totals and averages.
 */
#include "onpremise-api/foundation/HTMLGenerator/writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/platform/sentry/capture.h"

namespace HTMLGenerator {
namespace {

// Made a std::string so that it can be joined with the other expected pieces by +, which a
// string_view does not offer.
const std::string kTransparent(transparentText);

// Collects what the writer reports while it lives.
class Reports {
 public:
  // The hook holds a pointer to this object, so it must not stay installed once the object is
  // gone. The earlier hook is kept so that it can be put back.
  Reports() {
    previous_ = platform::sentry::SetCaptureHookForTesting(
        [this](const platform::Error& err) { messages.push_back(err.Message()); });
  }
  // Runs before the members are destroyed, so no report can reach a dead vector.
  ~Reports() { platform::sentry::SetCaptureHookForTesting(previous_); }
  std::vector<std::string> messages;

 private:
  platform::sentry::CaptureHook previous_;
};

TEST(HTMLWriter, LinesCarryTheClassTextOfTheirOptions) {
  // The odd rows cover the fallbacks: sizes 7 and -1 lie outside 1 to 6 and give ft0, while "Left"
  // and an empty alignment both give right.
  struct Case {
    Options options;
    std::string want;
  } cases[] = {
      {TitleCenter, "<div class=' ft6  bold  center '>x</div>"},
      {Right, "<div class=' ft0  right '>x</div>"},
      {MiniTitle, "<div class=' ft2  bold  left '>x</div>"},
      {Options{false, 7, "Left"}, "<div class=' ft0  right '>x</div>"},
      {Options{false, 1, ""}, "<div class=' ft1  right '>x</div>"},
      {Options{true, -1, "center"}, "<div class=' ft0  bold  center '>x</div>"},
  };
  for (const auto& c : cases) {
    auto w = New();
    w.WriteStringOptions("x", c.options);
    EXPECT_EQ(w.Content(), c.want);
  }
  // Three line breaks are expected in the end: one from the NL variant, none for 0 and -3, two for
  // 2.
  auto w = New();
  w.WriteStringOptionsSameLine("a", Left);
  w.WriteStringOptionsNL("b", MediumTitleLeft);
  w.WriteNL(0);
  w.WriteNL(-3);
  w.WriteNL(2);
  EXPECT_EQ(w.Content(),
            "<span class=' ft2  left '>a</span><div class=' ft4  bold  left '>b</div><br><br><br>");
}

TEST(HTMLWriter, EveryTextIsEscapedOnceAndMarkupOnlyByItsBuilders) {
  // Holds all five characters that Escape replaces, so one string is enough to test each
  // replacement.
  const std::string hostile = "<script>&'\"";
  const std::string escaped = "&lt;script&gt;&amp;&#39;&#34;";
  EXPECT_EQ(Escape("plain text 12.50 €"), "plain text 12.50 €");
  EXPECT_EQ(Escape(hostile), escaped);
  EXPECT_EQ(Escape("&amp;"), "&amp;amp;");  // a text is a text, even when it looks escaped
  EXPECT_EQ(Html::Bold(hostile).Markup(), "<b>" + escaped + "</b>");
  EXPECT_EQ(Html::EndOfLine(hostile).Markup(), escaped + " <br>");
  EXPECT_EQ(Html::EndOfClosedLine(hostile).Markup(), escaped + " <br/>");

  auto w = New();
  w.WriteStringOptions(hostile, Left);
  // Bold has escaped the text already; the writer must add its mark-up as it is, or the ampersands
  // would be escaped a second time.
  w.WriteStringOptionsSameLine(Html::Bold(hostile), Left);
  // The same string fills each text field of the column. As a footer it is neither "SUM" nor
  // "AVG", so it also goes through the branch that shows the footer as literal text.
  Header column{hostile, hostile, hostile, false, hostile, hostile};
  // One column makes each cell a row: the first shows both signs around the text, the second is
  // empty and gets the invisible letter twice, once for each sign.
  const std::vector<Html> body{hostile, ""};
  w.WriteTable(body, std::vector<Header>{column}, true);
  EXPECT_EQ(w.Content(),
            "<div class=' ft2  left '>" + escaped + "</div><span class=' ft2  left '><b>" + escaped +
                "</b></span><table><tr><th class='" + escaped + "'>" + escaped + "</th></tr><tr><td class='" +
                escaped + "'>" + escaped + escaped + escaped + "</td></tr><tr><td class='" + escaped + "'>" +
                kTransparent + kTransparent + "</td></tr><tr><td  class='bold'>" + escaped + "</td></tr></table>");
}

TEST(HTMLWriter, UpperCaseUsesTheFullUnicodeMapping) {
  EXPECT_EQ(UpperCase("plačilna sredstva"), "PLAČILNA SREDSTVA");
  // One letter becomes two, which a mapping character by character could not give.
  EXPECT_EQ(UpperCase("straße"), "STRASSE");
  EXPECT_EQ(UpperCase("i"), "I");  // no Turkish dotted I
  EXPECT_EQ(UpperCase(""), "");
  // The byte 0xff occurs nowhere in UTF-8. The "a" must stay lower case as well, since the text is
  // returned whole and not converted in part.
  EXPECT_EQ(UpperCase("\xff<a>"), "\xff<a>");  // not UTF-8: left alone (still escaped when written)
}

TEST(HTMLWriter, TablesByteForByte) {
  // The values follow the field order of Header: name, prepend, append, HideAppendFooter, footer,
  // alignment.
  const Header label{"Vrsta", "", "", false, "Skupaj:", ""};
  const Header amountRight{"Znesek", "", "€", false, "SUM", ""};
  const Header amountLeft{"Znesek", "€", "", false, "SUM", ""};
  const Header bare{"Znesek", "", "", false, "SUM", ""};
  const Header plain{"Ime", "", "", false, "", ""};
  const Header average{"Povp", "", "x", false, "AVG", ""};
  const Header hidden{"Kos", "", "x", true, "SUM", ""};
  const std::string headRow2 = "<tr><th class=''>Vrsta</th><th class=''>Znesek</th></tr>";
  // In the expected total rows, a literal or averaged cell has two blanks before its class and a
  // summed cell has one, just as the writer emits them.
  struct Case {
    const char* name;
    std::vector<Html> body;
    std::vector<Header> header;
    bool displayHeader;
    std::string want;
  } cases[] = {
      {"empty body with a summed column shows the zero total and the literal footer",
       {}, {label, amountRight}, true,
       "<table>" + headRow2 + "<tr><td  class='bold'>Skupaj:</td><td class='bold'>0.00€</td></tr></table>"},
      {"zero total with the sign in front", {}, {label, amountLeft}, true,
       "<table>" + headRow2 + "<tr><td  class='bold'>Skupaj:</td><td class='bold'>€0.00</td></tr></table>"},
      {"no footers, no total row", {}, {plain}, true, "<table><tr><th class=''>Ime</th></tr></table>"},
      {"no header row and no total row without displayHeader", {"a", "1.00"}, {label, amountRight}, false,
       "<table><tr><td class=''>a</td><td class=''>1.00€</td></tr></table>"},
      {"minus first, then the sign, for cells and totals", {"a", "-5.00"}, {label, amountLeft}, true,
       "<table>" + headRow2 +
           "<tr><td class=''>a</td><td class=''>-€5.00</td></tr><tr><td  class='bold'>Skupaj:</td>"
           "<td class='bold'>-€5.00</td></tr></table>"},
      {"empty cells: the sign becomes invisible, a bare column stays empty", {"", ""}, {plain, amountRight}, false,
       "<table><tr><td class=''></td><td class=''>" + kTransparent + "</td></tr></table>"},
      {"a short last row stays open", {"1", "2", "3", "4", "5"}, {plain, plain}, false,
       "<table><tr><td class=''>1</td><td class=''>2</td></tr><tr><td class=''>3</td><td class=''>4</td></tr>"
       "<tr><td class=''>5</td></table>"},
      {"sums exactly", {"1.10", "2.20", "3.30"}, {bare}, true,
       "<table><tr><th class=''>Znesek</th></tr><tr><td class=''>1.10</td></tr><tr><td class=''>2.20</td></tr>"
       "<tr><td class=''>3.30</td></tr><tr><td class='bold'>6.60</td></tr></table>"},
      {"a total that cancels out is 0.00, not -0.00", {"0.30", "-0.10", "-0.20"}, {bare}, true,
       "<table><tr><th class=''>Znesek</th></tr><tr><td class=''>0.30</td></tr><tr><td class=''>-0.10</td></tr>"
       "<tr><td class=''>-0.20</td></tr><tr><td class='bold'>0.00</td></tr></table>"},
      {"a bare total", {"12.30"}, {bare}, true,
       "<table><tr><th class=''>Znesek</th></tr><tr><td class=''>12.30</td></tr>"
       "<tr><td class='bold'>12.30</td></tr></table>"},
      {"average over complete rows, two-blank cell", {"a", "1", "b", "2", "c"}, {plain, average}, true,
       "<table><tr><th class=''>Ime</th><th class=''>Povp</th></tr><tr><td class=''>a</td><td class=''>1x</td></tr>"
       "<tr><td class=''>b</td><td class=''>2x</td></tr><tr><td class=''>c</td><tr><td  class='bold'></td>"
       "<td  class='bold'>1.50x</td></tr></table>"},
      {"average over no row is zero", {}, {average}, true,
       "<table><tr><th class=''>Povp</th></tr><tr><td  class='bold'>0.00x</td></tr></table>"},
      {"HideAppendFooter keeps the sign off the total only", {"2"}, {hidden}, true,
       "<table><tr><th class=''>Kos</th></tr><tr><td class=''>2x</td></tr><tr><td class='bold'>2.00</td></tr>"
       "</table>"},
      {"no column spec: nowhere to place a cell", {"a", "b"}, {}, true, "<table><tr></tr></table>"},
      {"alignment is the cells' class", {"a"}, {Header{"N", "", "", false, "", "right"}}, true,
       "<table><tr><th class='right'>N</th></tr><tr><td class='right'>a</td></tr></table>"},
  };
  // Each case gets its own collector, which must stay empty: blank cells are skipped in silence,
  // and words such as "a" stand in columns without a sum or average, where cells are never parsed.
  for (const auto& c : cases) {
    Reports reports;
    auto w = New();
    w.WriteTable(c.body, c.header, c.displayHeader);
    EXPECT_EQ(w.Content(), c.want) << c.name;
    EXPECT_TRUE(reports.messages.empty()) << c.name;
  }
}

TEST(HTMLWriter, CellsThatAreNoNumberAreReportedAndLeftOut) {
  const Header bare{"Znesek", "", "", false, "SUM", ""};
  Reports reports;
  auto w = New();
  // 1.00 and 2.50 make the 3.50 expected below. "abc" and "1.2.3" are reported in cell order,
  // while the empty cell and "/" leave no message.
  const std::vector<Html> body{"1.00", "abc", "", "/", "1.2.3", "2.50"};
  w.WriteTable(body, std::vector<Header>{bare}, true);
  EXPECT_NE(w.Content().find("<td class='bold'>3.50</td>"), std::string::npos) << w.Content();
  EXPECT_EQ(reports.messages, (std::vector<std::string>{"strconv.ParseFloat: parsing \"abc\": invalid syntax",
                                                        "strconv.ParseFloat: parsing \"1.2.3\": invalid syntax"}));
}

TEST(HTMLWriter, TotalsRoundHalvesToEvenAndDoNotOverflow) {
  const Header bare{"Znesek", "", "", false, "SUM", ""};
  // The first two rows are exact halves, going to the even neighbour: 12 stays, 13 becomes 14. The
  // negative half rounds by magnitude, and -0.004 becomes a zero without a sign. In the last row
  // each cell is the largest int64 in millionths, so their sum only fits the wider type.
  struct Case {
    std::vector<Html> body;
    std::string want;
  } cases[] = {
      {{"0.125"}, "0.12"},
      {{"0.135"}, "0.14"},
      {{"-0.125"}, "-0.12"},
      {{"-0.004"}, "0.00"},
      {{"9223372036854.775807", "9223372036854.775807"}, "18446744073709.55"},
  };
  for (const auto& c : cases) {
    auto w = New();
    w.WriteTable(c.body, std::vector<Header>{bare}, true);
    // Only the total cell has the class "bold", so the search cannot match the body cell that
    // holds the same number.
    EXPECT_NE(w.Content().find("<td class='bold'>" + c.want + "</td>"), std::string::npos) << w.Content();
  }
}

TEST(HTMLWriter, HeadersAndTheFinishedFragment) {
  auto w = New();
  // The values follow the fields (business unit, cash register, time frame, client, employee), but
  // the lines are written client first. The empty cash register still gives an empty line.
  w.GenerateReportHeader({"BU", "", "TF", "Client", "Emp"});
  EXPECT_EQ(w.Content(),
            "<div class=' ft0  right '>Client</div><div class=' ft0  right '>TF</div><div class=' ft0  right '>BU"
            "</div><div class=' ft0  right '>Emp</div><div class=' ft0  right '></div><br>");
  auto s = New();
  // Warehouse, end time, client and employee go in; client, end time, warehouse and employee come
  // out, with no line break after them.
  s.GenerateStockReportHeader({"W", "E", "C", "G"});
  EXPECT_EQ(s.Content(),
            "<div class=' ft0  right '>C</div><div class=' ft0  right '>E</div><div class=' ft0  right '>W</div>"
            "<div class=' ft0  right '>G</div>");
  auto t = New();
  t.GenerateEmployeesTimeHeader({"C", "T", "G"});
  EXPECT_EQ(t.Content(),
            "<div class=' ft0  right '>C</div><div class=' ft0  right '>T</div><div class=' ft0  right '>G</div>");

  // The writer is a temporary that is gone after this statement; the fragment stays valid because
  // it owns both of its strings.
  const auto fragment = New().GenerateHTML();
  EXPECT_EQ(fragment.Text, "<br><br><br><br><br>");
  EXPECT_EQ(fragment.ContentType, "text/html; charset=utf-8");
}

}  // namespace
}  // namespace HTMLGenerator
