/*
 * Checks counter and order numbering, business-day windows, table headers and two list helpers.
 * Most tests build on the RootTest fixture: they set now_, reach the class under test through
 * piece<T>(), and compare its result, in places also the counter stored in db_ or the entries in
 * reports_. Counters advance in db_ from call to call, so the steps inside a numbering test depend
 * on their order. The numbering and business-day tests belong together, because order numbers are
 * kept under the business date, which runs from closing time to closing time in the register's
 * zone. The plain TEST cases call their helpers directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "onpremise-api/Logic/core/chosen_options.h"
#include "onpremise-api/Logic/core/printed_cells.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using DataStructures::CashRegisterWithBusinessUnit;
using DataStructures::Option;
using platform::Time;
using platform::Zone;

// A register in `zone` whose business day closes at hour:minute; the closing time is stored, as the
// cloud sends it, on some date and in some offset, and only its UTC clock counts.
CashRegisterWithBusinessUnit Register(std::string zone, std::string_view closing) {
  // Fields not set here keep their defaults. Order numbering is off by default, so a test that
  // expects numbers has to switch on OrderNumberingConfig.Enabled itself.
  CashRegisterWithBusinessUnit r;
  r.Timezone = std::move(zone);
  // The parse result is dereferenced without a check, so closing must be a valid timestamp.
  r.BusinessUnit.ClosingTime = *Time::Parse(closing);
  return r;
}

// The UTC clock is then used as wall time in the register's zone: a winter day in Ljubljana opens
// at 05:00+01:00, which is 04:00 in UTC.
constexpr std::string_view kClosingFive = "2023-05-10T07:00:00+02:00";  // 05:00 in UTC
// No wall clock reads earlier than 00:00, so with this closing time a business day never steps
// back to the date before.
constexpr std::string_view kClosingMidnight = "0001-01-01T00:00:00Z";

class CountersTest : public RootTest {
 protected:
  // Takes the next number for type and key. A failure is recorded without ending the test, and -1
  // is returned because no step expects it, so the comparison in the caller fails too.
  std::int64_t Next(std::int64_t type, const std::string& key) {
    auto n = piece<Counters>().GetCounter(ctx_, type, key);
    EXPECT_TRUE(n) << n.error().Message();
    return n ? *n : -1;
  }
};

// The table runs in order against one store, so a row's expected number depends on the rows above
// it. Invoices give 1 and 2 in 2024, then 1 in 2025, and going back to 2024 gives 3 because the
// year is part of the counter's identity.
TEST_F(CountersTest, NumbersRestartEveryYearAndKeepTypesAndKeysApart) {
  const struct {
    const char* now;
    std::int64_t type;
    std::string key;
    std::int64_t want;
    const char* why;
  } steps[] = {
      {"2024-06-15T12:00:00Z", Counters::CounterTypeInvoice, "", 1, "a counter starts at 1"},
      {"2024-06-15T12:00:00Z", Counters::CounterTypeInvoice, "default", 2, "the empty key is \"default\""},
      {"2024-06-15T12:00:00Z", 3, "default", 1, "a payment type's kind counts apart"},
      {"2024-06-15T12:00:00Z", 3, "shop", 1, "and so does its own numbering key"},
      {"2024-06-15T12:00:00Z", Counters::CounterTypeEndOfDay, "14.06.2024", 1, "end-of-day copies per date"},
      {"2024-06-15T12:00:00Z", Counters::CounterTypeEndOfDay, "14.06.2024", 2, ""},
      {"2024-06-15T12:00:00Z", Counters::CounterTypeEndOfDay, "15.06.2024", 1, "a new date starts again"},
      {"2024-06-15T12:00:00Z", Counters::CounterTypePosIntegration, "pos_integration_numbering", 1, ""},
      {"2025-06-15T12:00:00Z", Counters::CounterTypeInvoice, "", 1, "a new year starts again"},
      {"2025-06-15T12:00:00Z", Counters::CounterTypePosIntegration, "pos_integration_numbering", 1, ""},
      {"2024-06-16T12:00:00Z", Counters::CounterTypeInvoice, "", 3, "the old year's counter was kept"},
  };
  for (const auto& s : steps) {
    // The year comes from this clock, not from an argument, so it must be set before the number is
    // taken.
    now_ = At(s.now);
    EXPECT_EQ(Next(s.type, s.key), s.want) << s.now << " " << s.type << " " << s.key << ": " << s.why;
  }
  // The stored value is the next number to hand out, not the last one used: three invoices in 2024
  // leave 4, one in 2025 leaves 2. They are found under "default" although some were requested
  // with an empty key.
  EXPECT_EQ(db_->GetCounter(ctx_, "2024", Counters::CounterTypeInvoice, "default")->Value, 4);
  EXPECT_EQ(db_->GetCounter(ctx_, "2025", Counters::CounterTypeInvoice, "default")->Value, 2);

  // Here the caller names the year, so now_, still in 2024, plays no part, and a year without a
  // counter starts at 1.
  auto forYear = piece<Counters>().GetCounterForYear(ctx_, "2019", Counters::CounterTypeInvoice, "");
  ASSERT_TRUE(forYear);
  EXPECT_EQ(*forYear, 1);
}

TEST_F(CountersTest, StoreFailureUsesNoNumber) {
  // Asserted, because the failures expected below mean something only if the store is really
  // closed.
  ASSERT_TRUE(db_->Close());
  EXPECT_FALSE(piece<Counters>().GetCounter(ctx_, Counters::CounterTypeInvoice, ""));
  // Numbering has to be enabled here. With it off, allocateOrderNumber succeeds with an empty text
  // and moves no counter, so the closed store would go unnoticed.
  auto order = piece<Counters>().allocateOrderNumber(ctx_, [] {
    auto r = Register("Europe/Ljubljana", kClosingFive);
    r.BusinessUnit.OrderNumberingConfig.Enabled = true;
    return r;
  }());
  EXPECT_FALSE(order);
}

TEST_F(CountersTest, OrderNumbersCountPerBusinessDayAndCycleAfter99) {
  auto shop = Register("Europe/Ljubljana", kClosingFive);
  shop.BusinessUnit.OrderNumberingConfig.Enabled = true;
  shop.OrderPrefix = "A";
  // Returns the printed order number, or an empty text on failure. An empty text matches none of
  // the expected numbers, so the comparison fails as well.
  const auto next = [&] {
    auto n = piece<Counters>().allocateOrderNumber(ctx_, shop);
    EXPECT_TRUE(n) << n.error().Message();
    return n ? *n : std::string();
  };

  now_ = At("2024-03-10T12:00:00+01:00");
  EXPECT_EQ(next(), "#A01");
  // Makes 97 calls, orders 2 to 98, so that the next one is the 99th. Their texts are dropped, but
  // the lambda still checks that each call succeeded.
  for (int i = 2; i < 99; ++i) next();
  EXPECT_EQ(next(), "#A99");
  EXPECT_EQ(next(), "#A01") << "the 100th order of the day";

  // One minute before closing on the 11th, so this is order 101 of the 10th. It prints as 02,
  // because 100 wraps to 01 and 101 to 02.
  now_ = At("2024-03-11T04:59:00+01:00");
  EXPECT_EQ(next(), "#A02") << "before the closing time the order belongs to the day before";
  // Only the printed number cycles. The stored counter keeps growing, and after 101 orders its
  // next value is 102.
  EXPECT_EQ(db_->GetCounter(ctx_, "2024", Counters::CounterTypeOrderNumber, "2024-03-10")->Value, 102);

  now_ = At("2024-03-11T05:00:00+01:00");
  EXPECT_EQ(next(), "#A01") << "a new business day";

  // At 02:00 on New Year's Day the shop is still in the business day that opened on 31 December.
  // Both parts of the counter's identity, year and date, must therefore come from the business day
  // and not from now_.
  now_ = At("2025-01-01T02:00:00+01:00");
  EXPECT_EQ(next(), "#A01");
  EXPECT_TRUE(db_->GetCounter(ctx_, "2024", Counters::CounterTypeOrderNumber, "2024-12-31"))
      << "counted under the business date and its year, not the calendar's";
}

// Disabled numbering is a success with an empty text, not an error, so callers must tell the two
// apart. The prefix is set to show that it is not printed alone.
TEST_F(CountersTest, NoOrderNumberWhenNumberingIsOff) {
  auto shop = Register("Europe/Ljubljana", kClosingFive);
  shop.OrderPrefix = "A";
  now_ = At("2024-03-10T12:00:00+01:00");
  auto n = piece<Counters>().allocateOrderNumber(ctx_, shop);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, "");
  auto counter = db_->GetCounter(ctx_, "2024", Counters::CounterTypeOrderNumber, "2024-03-10");
  ASSERT_FALSE(counter) << "no counter moved";
  // The exact error matters: it shows that the counter was never created, where another error
  // could mean that the lookup itself had failed.
  EXPECT_TRUE(counter.error().Is(InternalErrors::ErrNotFound));
}

// The identity is read from the time as given, with no step back for a closing time, so the caller
// must pass a time that already lies on the business date. In the second case 23:30 UTC is 00:30
// on 1 January in Ljubljana, which changes both the date and the year.
TEST(OrderNumberCounterIdentity, DateAndYearInTheTimesOwnZone) {
  using Identity = std::pair<std::string, std::string>;
  const auto zone = *Zone::Load("Europe/Ljubljana");
  EXPECT_EQ(Counters::orderNumberCounterIdentity(Time::Date(2024, 12, 31, 5, 0, 0, 0, zone)),
            Identity("2024", "2024-12-31"));
  EXPECT_EQ(Counters::orderNumberCounterIdentity(Time::Parse("2024-12-31T23:30:00Z")->In(zone)),
            Identity("2025", "2025-01-01"));
}

// The offset is applied before the clock is read: 00:30 at -03:00 is 03:30 in UTC, and 07:30 at
// +02:00 is 05:30. The register's zone has no influence on this step.
TEST(ClosingClock, HourAndMinuteReadInUTC) {
  const struct {
    const char* stored;
    int hour, minute;
  } cases[] = {
      {"2023-05-10T07:30:00+02:00", 5, 30},
      {"2023-05-10T23:59:59Z", 23, 59},
      {"2020-01-01T00:30:00-03:00", 3, 30},
      {"0001-01-01T00:00:00Z", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BusinessDay::getClosingHourMinuteForRegister(Register("Europe/Ljubljana", c.stored)),
              (std::pair<int, int>(c.hour, c.minute)))
        << c.stored;
  }
}

class BusinessDayTest : public RootTest {};

// The end is the closing time on the next calendar date, not the start plus 24 hours. From 30
// March 05:00+01:00 to 31 March 05:00+02:00 only 23 hours pass, and adding 24 would end the day at
// 06:00. The start belongs to the day and the end to the next one, as the row exactly at 05:00
// shows.
TEST_F(BusinessDayTest, BusinessDayNowRunsFromClosingToClosingInCalendarDays) {
  const struct {
    const char* zone;
    std::string_view closing;
    const char* now;
    const char* start;
    const char* end;
    const char* why;
  } cases[] = {
      {"Europe/Ljubljana", kClosingFive, "2024-03-10T12:00:00+01:00", "2024-03-10T05:00:00+01:00",
       "2024-03-11T05:00:00+01:00", "after the closing time"},
      {"Europe/Ljubljana", kClosingFive, "2024-03-10T05:00:00+01:00", "2024-03-10T05:00:00+01:00",
       "2024-03-11T05:00:00+01:00", "at the closing time"},
      {"Europe/Ljubljana", kClosingFive, "2024-03-10T04:59:59+01:00", "2024-03-09T05:00:00+01:00",
       "2024-03-10T05:00:00+01:00", "before the closing time: the day before"},
      {"Europe/Ljubljana", kClosingFive, "2024-03-10T03:59:59Z", "2024-03-09T05:00:00+01:00",
       "2024-03-10T05:00:00+01:00", "the clock is read in the register's zone"},
      {"Europe/Ljubljana", kClosingFive, "2024-03-30T12:00:00+01:00", "2024-03-30T05:00:00+01:00",
       "2024-03-31T05:00:00+02:00", "clocks go forward: a day of 23 hours"},
      {"Europe/Ljubljana", kClosingFive, "2024-03-31T04:30:00+02:00", "2024-03-30T05:00:00+01:00",
       "2024-03-31T05:00:00+02:00", "clocks went forward overnight"},
      {"Europe/Ljubljana", kClosingFive, "2024-10-26T12:00:00+02:00", "2024-10-26T05:00:00+02:00",
       "2024-10-27T05:00:00+01:00", "clocks go back: a day of 25 hours"},
      {"Europe/Ljubljana", kClosingFive, "2024-10-27T02:30:00+01:00", "2024-10-26T05:00:00+02:00",
       "2024-10-27T05:00:00+01:00", "in the repeated hour"},
      {"America/New_York", kClosingFive, "2024-03-09T23:00:00-05:00", "2024-03-09T05:00:00-05:00",
       "2024-03-10T05:00:00-04:00", "another zone's change"},
      {"Europe/Ljubljana", kClosingMidnight, "2024-03-10T00:00:00+01:00", "2024-03-10T00:00:00+01:00",
       "2024-03-11T00:00:00+01:00", "closing at midnight: the calendar day"},
  };
  for (const auto& c : cases) {
    now_ = At(c.now);
    const auto [start, end] = piece<BusinessDay>().GetStartEndTime(Register(c.zone, c.closing));
    // Comparing the formatted text checks the offset as well as the instant, so a correct moment
    // expressed in the wrong zone would fail.
    EXPECT_EQ(start.Format(), c.start) << c.why;
    EXPECT_EQ(end.Format(), c.end) << c.why;
  }
}

// An empty zone and an unknown one both fall back to the machine's zone. The expected times are
// worked out from Zone::Local(), so the test holds wherever it runs.
TEST_F(BusinessDayTest, BusinessDayNowInTheMachinesZoneWhenTheRegisterNamesNone) {
  now_ = At("2024-03-10T12:00:00Z");
  const Zone local = Zone::Local();
  const auto clock = now_.In(local).Civil();
  // Comparing the hour alone is enough because closing is at 05:00 sharp. If noon UTC is 04:00
  // locally, back is 1 and the day starts on 9 March.
  const int back = clock.hour < 5 ? 1 : 0;
  const Time start = Time::Date(clock.year, clock.month, clock.day - back, 5, 0, 0, 0, local);
  const Time end = Time::Date(clock.year, clock.month, clock.day - back + 1, 5, 0, 0, 0, local);
  for (const char* zone : {"", "Mars/Olympus_Mons"}) {
    EXPECT_EQ(piece<BusinessDay>().GetStartEndTime(Register(zone, kClosingFive)), (std::pair<Time, Time>(start, end)))
        << zone;
  }
  EXPECT_TRUE((reports_.Count() == 0)) << "the business day now reports nothing";
}

// Whether the window moves a day back is decided by the clock at now_, not by the requested dates.
// With closing at 05:00, a request made at 04:00 for 10 March covers 9 March 05:00 to 10 March
// 05:00, while one made at 05:00 covers the 10th to the 11th. The to date is inclusive, so the
// window ends at the closing time that follows it.
TEST_F(BusinessDayTest, ReportWindowsCoverWholeBusinessDays) {
  const struct {
    const char* zone;
    std::string_view closing;
    const char* now;
    const char* from;
    const char* to;
    const char* start;
    const char* end;
    const char* why;
  } cases[] = {
      {"Europe/Ljubljana", kClosingFive, "2024-05-01T04:00:00+02:00", "2024-03-10", "2024-03-10",
       "2024-03-09T05:00:00+01:00", "2024-03-10T05:00:00+01:00", "before the closing time now: a day back"},
      {"Europe/Ljubljana", kClosingFive, "2024-05-01T05:00:00+02:00", "2024-03-10", "2024-03-10",
       "2024-03-10T05:00:00+01:00", "2024-03-11T05:00:00+01:00", "from the closing time on"},
      {"Europe/Ljubljana", kClosingFive, "2024-05-01T12:00:00+02:00", "2024-03-29", "2024-03-30",
       "2024-03-29T05:00:00+01:00", "2024-03-31T05:00:00+02:00", "ending as clocks go forward"},
      {"Europe/Ljubljana", kClosingFive, "2024-05-01T01:00:00+02:00", "2024-10-27", "2024-10-27",
       "2024-10-26T05:00:00+02:00", "2024-10-27T05:00:00+01:00", "across clocks going back"},
      {"Europe/Ljubljana", kClosingMidnight, "2024-05-01T00:00:00+02:00", "2024-03-10", "2024-03-10",
       "2024-03-10T00:00:00+01:00", "2024-03-11T00:00:00+01:00", "closing at midnight: the calendar day"},
      {"Europe/Ljubljana", kClosingFive, "2024-05-01T12:00:00+02:00", "2024-02-28", "2024-02-29",
       "2024-02-28T05:00:00+01:00", "2024-03-01T05:00:00+01:00", "a leap day"},
      {"", kClosingMidnight, "2024-05-01T12:00:00Z", "2024-03-10", "2024-03-10", "2024-03-10T00:00:00Z",
       "2024-03-11T00:00:00Z", "no zone: the dates are read in UTC"},
  };
  for (const auto& c : cases) {
    now_ = At(c.now);
    auto window = piece<BusinessDay>().ParseStartEndDate(ctx_, c.from, c.to, Register(c.zone, c.closing));
    ASSERT_TRUE(window) << c.why << ": " << window.error().Message();
    EXPECT_EQ(window->first.Format(), c.start) << c.why;
    EXPECT_EQ(window->second.Format(), c.end) << c.why;
  }
  // The rows include one with an empty zone, so a register without a zone is accepted silently
  // here, unlike one with an unknown zone name.
  EXPECT_TRUE((reports_.Count() == 0));
}

// Dates must be exactly in the form YYYY-MM-DD and exist in the calendar: a missing zero, 30
// February, a trailing time and a leading space are all refused. A reversed range is the user's
// mistake and is not reported, while a text that does not parse is.
TEST_F(BusinessDayTest, ReportWindowRefusals) {
  const auto shop = Register("Europe/Ljubljana", kClosingFive);
  const struct {
    const char* from;
    const char* to;
    const char* message;  // empty: ErrStartTimeAfterEndTime, unreported
  } cases[] = {
      {"2024-03-11", "2024-03-10", ""},
      {"2024-3-10", "2024-03-10", "2024-3-10"},
      {"2024-03-10", "2024-02-30", "2024-02-30"},
      {"2024-03-10", "2024-03-10T00:00", "2024-03-10T00:00"},
      {"2024-03-10", " 2024-03-1", " 2024-03-1"},
      {"10.03.2024", "yesterday", "10.03.2024"},
      {"", "2024-03-10", "\"\""},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that the count of one below belongs to this row alone. With two bad
    // dates, as in "10.03.2024" and "yesterday", the first is named and there is still one report.
    reports_.Clear();
    auto window = piece<BusinessDay>().ParseStartEndDate(ctx_, c.from, c.to, shop);
    ASSERT_FALSE(window) << c.from << " " << c.to;
    if (*c.message == '\0') {
      EXPECT_TRUE(window.error().Is(InternalErrors::ErrStartTimeAfterEndTime));
      EXPECT_EQ(window.error().Message(), "start time is after end time");
      EXPECT_TRUE((reports_.Count() == 0));
    } else {
      // The message quotes the refused text, which is why an empty date is looked for as a pair of
      // quotes.
      EXPECT_NE(window.error().Message().find(c.message), std::string::npos) << window.error().Message();
      EXPECT_EQ(reports_.Count(), 1u) << "a date that does not parse is reported";
    }
  }
}

// The window falls back to the machine's zone as GetStartEndTime does, but here the unknown name
// is also reported, once, and the call still succeeds.
TEST_F(BusinessDayTest, ReportWindowInTheMachinesZoneForAnUnknownZoneIsReported) {
  now_ = At("2024-05-01T12:00:00Z");
  const Zone local = Zone::Local();
  const auto clock = now_.In(local).Civil();
  // Only the local hour of now_ matters here, since the dates come from the arguments. If it is
  // before 05:00, both ends move back by one day.
  const int back = clock.hour < 5 ? 1 : 0;
  auto window = piece<BusinessDay>().ParseStartEndDate(ctx_, "2024-03-10", "2024-03-10",
                                               Register("Mars/Olympus_Mons", kClosingFive));
  ASSERT_TRUE(window) << window.error().Message();
  EXPECT_EQ(window->first, Time::Date(2024, 3, 10 - back, 5, 0, 0, 0, local));
  EXPECT_EQ(window->second, Time::Date(2024, 3, 11 - back, 5, 0, 0, 0, local));
  ASSERT_EQ(reports_.Count(), 1u);
  EXPECT_NE(reports_.Messages()[0].find("Mars/Olympus_Mons"), std::string::npos);
}

// The position is matched exactly: "right" puts the sign in Append and "left" in Prepend, while
// "Right" or an empty text leaves both blank.
TEST_F(RootTest, HeaderPlacesTheCurrencySign) {
  const struct {
    const char* position;
    const char* prepend;
    const char* append;
  } cases[] = {{"right", "", "EUR"}, {"left", "EUR", ""}, {"Right", "", ""}, {"", "", ""}};
  for (const auto& c : cases) {
    DataStructures::CurrencyConfig currency;
    currency.PrintString = "EUR";
    currency.PrintTextPosition = c.position;
    const auto header =
        piece<ReportColumns>().GetHeader(ctx_.WithValue(usercontext::CurrencyConfigCtxKey, currency), "Neto", "SUM");
    HTMLGenerator::Header want;
    want.Name = "Neto";
    want.Prepend = c.prepend;
    want.Append = c.append;
    want.Footer = "SUM";
    // Whole headers are compared, so a field that GetHeader fills unexpectedly fails the test too.
    EXPECT_EQ(header, want) << c.position;
  }
  HTMLGenerator::Header bare;
  bare.Name = "Stopnja";
  EXPECT_EQ(piece<ReportColumns>().GetHeader(ctx_, "Stopnja", ""), bare) << "no currency settings in the context: no sign";
}

// Texts of a fake bundle: the key in brackets with the language, so a test sees which key and language.
class Texts final : public Seams::Localization {
 public:
  std::string GetLocale(std::string_view language, std::string_view key) override {
    return "[" + std::string(language) + ":" + std::string(key) + "]";
  }
};

// Builds its own Root, so that the fake bundle replaces the localization while the fixture's store
// is shared. The language must reach the column names from the context alone.
TEST_F(RootTest, TaxRateColumnsInTheRequestsLanguage) {
  Collaborators with;
  with.db = db_;
  with.localization = std::make_shared<Texts>();
  Root c(std::move(with));
  DataStructures::CurrencyConfig currency;
  currency.PrintString = "EUR";
  currency.PrintTextPosition = "right";
  const auto ctx = ctx_.WithValue(usercontext::CurrencyConfigCtxKey, currency).WithValue(usercontext::LocaleCtxKey,
                                                                                          std::string("en"));
  // Flattens each column to name|append|footer and a space, so that one comparison covers texts,
  // signs and column order. Prepend is left out, which suits the "right" position used here.
  auto describe = [](const platform::List<HTMLGenerator::Header>& columns) {
    std::string out;
    for (const auto& h : columns) out += h.Name + "|" + h.Append + "|" + h.Footer + " ";
    return out;
  };
  // The flag adds two columns: consumption after the rate, and consumption tax before the total.
  // Rate and consumption carry no currency sign, and only the total column is summed in the
  // footer.
  EXPECT_EQ(describe(c.Area<ReportColumns>().GetVatGroupHeader(ctx, false)),
            "[en:general.rate]||[en:general.total]: [en:general.net]|EUR| [en:general.vat]|EUR| "
            "[en:general.total]|EUR|SUM ");
  EXPECT_EQ(describe(c.Area<ReportColumns>().GetVatGroupHeader(ctx, true)),
            "[en:general.rate]||[en:general.total]: [en:general.consumption]|| [en:general.net]|EUR| "
            "[en:general.vat]|EUR| [en:general.consumption_tax]|EUR| [en:general.total]|EUR|SUM ");
  const auto amount = c.Area<ReportColumns>().GetAmountHeader(ctx);
  EXPECT_EQ(amount.Name, "[en:general.amount]");
  EXPECT_EQ(amount.Footer, "SUM");
  EXPECT_EQ(amount.Append, "EUR");
}

// An option counts as a duplicate only when both its id and its group repeat, so milk in sides
// survives beside milk in extras. Order is kept, and the first quantity wins without adding up:
// milk in extras stays 2 although a later entry has 3.
TEST(RemoveDuplicateValues, FirstOfEachOptionAndGroupKept) {
  const auto id = [](std::string_view hex) { return *platform::ObjectId::FromHex(hex); };
  const auto milk = id("650000000000000000000001"), sugar = id("650000000000000000000002");
  const auto extras = id("660000000000000000000001"), sides = id("660000000000000000000002");
  const platform::List<Option> options{
      {milk, extras, 2}, {sugar, extras, 1}, {milk, extras, 3}, {milk, sides, 4}, {sugar, extras, 7}};
  const auto [kept, quantities] = removeDuplicateValues(options);
  EXPECT_EQ(kept, (platform::List<Option>{{milk, extras, 2}, {sugar, extras, 1}, {milk, sides, 4}}));
  // The map's key is the option's hex id followed directly by the group's, and code that looks up
  // a quantity must join them in the same order.
  EXPECT_EQ(quantities, (std::map<std::string, std::int64_t>{{milk.Hex() + extras.Hex(), 2},
                                                             {sugar.Hex() + extras.Hex(), 1},
                                                             {milk.Hex() + sides.Hex(), 4}}));
}

TEST(ConvertToStringArray, TextsIntegersAndAmounts) {
  const std::vector<std::any> values{std::string("Kava"),
                                     std::any(5),
                                     std::any(3.0),
                                     std::any(true),
                                     std::any(12.5),
                                     std::any(std::int64_t{-40}),
                                     std::any(std::numeric_limits<std::uint64_t>::max()),
                                     std::any(1000.0),
                                     std::any(2.999),
                                     std::any(1.5f),
                                     std::any(std::string_view("pivo")),
                                     std::any("sok"),
                                     std::any(static_cast<const char*>(nullptr)),
                                     std::any()};
  EXPECT_EQ(convertToStringArray(values),
            (std::vector<std::string>{"Kava", "5", "3", "12.50", "-40", "18446744073709551615", "1000", "3", "pivo",
                                      "sok"}));
}

}  // namespace
}  // namespace Logic
