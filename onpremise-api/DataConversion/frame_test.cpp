/*
 * Pins down the edge behaviour of the conversion helpers: ids, times, JSON held in bytes, the
 * name-change policy and the list runners. Several tests are tables whose rows give an input and
 * the result wanted from each variant of a helper, so the differences between variants can be read
 * across a row. Where reporting matters, a collector counts the reports made while the helpers
 * run. The list tests also check what is left in the result after an element fails.
 */
#include "onpremise-api/DataConversion/frame.h"

#include <gtest/gtest.h>

#include "onpremise-api/DataStructures/catalogue.h"
#include "testing/support/reports.h"

namespace DataConversion {
namespace {

constexpr std::string_view kZeroHex = "000000000000000000000000";
// Compared with the whole error message, so a change of wording in the id reader breaks these
// tests.
constexpr std::string_view kInvalidId = "the provided hex string is not a valid ObjectID";

TEST(ConversionIds, OutIsLowerCaseAndTheZeroIdIsTwentyFourZeros) {
  EXPECT_EQ(IdToGrpc(platform::ObjectId()), kZeroHex);
  // Upper-case input shows that the case of the text is not kept: the id holds only the value, and
  // writing it gives lower case.
  auto id = IdFromGrpc("5F3A9C1B2D4E6F708192A3B4");
  ASSERT_TRUE(id);
  EXPECT_EQ(IdToGrpc(*id), "5f3a9c1b2d4e6f708192a3b4");
}

TEST(ConversionIds, InboundRulesPerKindOfField) {
  const std::string valid = "5f3a9c1b2d4e6f708192a3b4";
  // One text goes through all three readers. The columns part at the empty text, which only the
  // required reader refuses, and at malformed texts, which only the lenient reader accepts.
  struct Case {
    std::string text;
    std::string wantRequired;  // hex of the id, or the error text
    std::string wantOptional;
    std::string wantLenient;
  } cases[] = {
      {valid, valid, valid, valid},
      {"5F3A9C1B2D4E6F708192A3B4", valid, valid, valid},
      {std::string(kZeroHex), std::string(kZeroHex), std::string(kZeroHex), std::string(kZeroHex)},
      {"", std::string(kInvalidId), std::string(kZeroHex), std::string(kZeroHex)},
      {"5f3a", std::string(kInvalidId), std::string(kInvalidId), std::string(kZeroHex)},
      {valid + "0", std::string(kInvalidId), std::string(kInvalidId), std::string(kZeroHex)},
      {"5f3a9c1b2d4e6f708192a3bg", "encoding/hex: invalid byte: U+0067 'g'", "encoding/hex: invalid byte: U+0067 'g'",
       std::string(kZeroHex)},
  };
  // Folds a result into one string, hex on success and message on failure, so a single comparison
  // covers both outcomes.
  auto text = [](const platform::Result<platform::ObjectId>& r) { return r ? r->Hex() : r.error().Message(); };
  for (const auto& c : cases) {
    // Created anew for each row, so the count below belongs to this text's three reads alone.
    test_support::ReportCollector reports;
    EXPECT_EQ(text(IdFromGrpc(c.text)), c.wantRequired) << c.text;
    EXPECT_EQ(text(OptionalIdFromGrpc(c.text)), c.wantOptional) << c.text;
    EXPECT_EQ(LenientIdFromGrpc(c.text).Hex(), c.wantLenient) << c.text;
    EXPECT_EQ(reports.Count(), 0u) << "id reading reports nothing itself: " << c.text;
  }
}

TEST(ConversionIds, ListsKeepLengthAndOrderAndReportEachBadText) {
  const std::string a = "5f3a9c1b2d4e6f708192a3b4", b = "0123456789abcdef01234567";
  Repeated<std::string> texts;
  // Good and bad texts alternate, so a dropped or shifted element would show up at the wrong
  // index.
  for (auto t : {a, std::string("bad"), b, std::string("")}) *texts.Add() = t;
  test_support::ReportCollector reports;
  const auto ids = IdsFromGrpc(texts);
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids[0].Hex(), a);
  EXPECT_TRUE(ids[1].IsZero());
  EXPECT_EQ(ids[2].Hex(), b);
  EXPECT_TRUE(ids[3].IsZero());
  // One report for "bad" and one for the empty text, which counts as bad in a list although
  // OptionalIdFromGrpc accepts it.
  EXPECT_EQ(reports.Count(), 2u);

  Repeated<std::string> out;
  IdsToGrpc(ids, &out);
  // The way back does not restore the bad texts: both have become the zero id and go out as 24
  // zeros.
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.end()),
            (std::vector<std::string>{a, std::string(kZeroHex), b, std::string(kZeroHex)}));
}

TEST(ConversionTimes, OutRoundsTowardTheEarlierInstantAndTheZeroTimeKeepsItsInstant) {
  // Rounding is down, not toward zero: -1500 ms is -1.5 s and gives -2, not -1. In the last row,
  // one second before the epoch plus 999999 ns is -999.000001 ms, which gives -1000.
  struct Case {
    platform::Time time;
    std::int64_t wantSeconds, wantMillis;
  } cases[] = {
      {platform::Time(), -62135596800, -62135596800000},
      {platform::Time::Unix(0), 0, 0},
      {platform::Time::Unix(1700000000, 999999999), 1700000000, 1700000000999},
      {platform::Time::Unix(1700000000, 1500000), 1700000000, 1700000000001},
      // before 1970 the fraction still drops toward the earlier instant
      {platform::Time::UnixMilli(-1500), -2, -1500},
      {platform::Time::Unix(-1, 999999), -1, -1000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeToSeconds(c.time), c.wantSeconds) << c.time.Format();
    EXPECT_EQ(TimeToMillis(c.time), c.wantMillis) << c.time.Format();
  }
}

TEST(ConversionTimes, InIsTheInstantInTheLocalZoneAndZeroIsTheEpoch) {
  // Nanoseconds count forward from the second even before 1970, so -1 ms is second -1 plus
  // 999000000 ns. The two large negative inputs are the instant of the zero time and must read
  // back as exactly that.
  struct Case {
    platform::Time got, want;
  } cases[] = {
      {TimeFromSeconds(0), platform::Time::Unix(0)},
      {TimeFromMillis(0), platform::Time::Unix(0)},
      {TimeFromSeconds(-62135596800), platform::Time()},
      {TimeFromMillis(-62135596800000), platform::Time()},
      {TimeFromMillis(1700000000123), platform::Time::Unix(1700000000, 123000000)},
      {TimeFromMillis(-1), platform::Time::Unix(-1, 999000000)},
      {TimeFromSeconds(-86400), platform::Time::Unix(-86400)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.want) << c.got.Format();
    // The zone is checked on its own, apart from the instant compared above.
    EXPECT_EQ(c.got.Location(), platform::Zone::Local());
  }
  // In the plain form 0 is a real instant; only the "OrUnset" forms read it as a time never set.
  EXPECT_FALSE(TimeFromSeconds(0).IsZero());
}

TEST(ConversionTimes, MillisecondsSurviveAMillisecondsRoundTripAndDropInSeconds) {
  const platform::Time in = TimeFromMillis(1700000000123);
  EXPECT_EQ(TimeToMillis(in), 1700000000123);
  EXPECT_EQ(TimeToSeconds(in), 1700000000);
  // The 123 ms are gone after passing through seconds, so a field carried in seconds cannot return
  // the time it was given.
  EXPECT_EQ(TimeFromSeconds(TimeToSeconds(in)), platform::Time::Unix(1700000000));
}

TEST(ConversionTimes, UnsetFormsMapTheZeroTimeToZeroAndBack) {
  EXPECT_EQ(TimeToSecondsOrZero(platform::Time()), 0);
  EXPECT_EQ(TimeToMillisOrZero(platform::Time()), 0);
  // One nanosecond after second -5 still rounds down to -5; a time before 1970 is not mistaken for
  // one never set.
  EXPECT_EQ(TimeToSecondsOrZero(platform::Time::Unix(-5, 1)), -5);
  EXPECT_EQ(TimeToMillisOrZero(platform::Time::Unix(1, 2000000)), 1002);
  EXPECT_TRUE(TimeFromSecondsOrUnset(0).IsZero());
  EXPECT_TRUE(TimeFromMillisOrUnset(0).IsZero());
  // The direct neighbours of 0, here -1 and 1, are ordinary instants; only 0 itself is special.
  EXPECT_EQ(TimeFromSecondsOrUnset(-1), platform::Time::Unix(-1));
  EXPECT_EQ(TimeFromMillisOrUnset(1), platform::Time::UnixMilli(1));
}

using Free = DataStructures::FreeJSONObject;

TEST(ConversionJSONInBytes, EncodeForms) {
  // The keys are put in as b, then a, while the expected text has a first: the output follows key
  // order, not insertion order.
  Free present;
  present["b"] = platform::RawJSON("[1,2]");
  present["a"] = platform::RawJSON("\"x\"");
  // Free() is an absent map and Free::Empty() a present one without entries. The two encoders
  // differ only for the absent map.
  struct Case {
    Free map;
    std::string wantWhenPresent, wantAlways;
  } cases[] = {
      {Free(), "", "null"},
      {Free::Empty(), "{}", "{}"},
      {present, R"({"a":"x","b":[1,2]})", R"({"a":"x","b":[1,2]})"},
  };
  for (const auto& c : cases) {
    auto whenPresent = EncodeJSONWhenPresent(c.map);
    auto always = EncodeJSONAlways(c.map);
    ASSERT_TRUE(whenPresent && always);
    EXPECT_EQ(*whenPresent, c.wantWhenPresent);
    EXPECT_EQ(*always, c.wantAlways);
  }
}

TEST(ConversionJSONInBytes, DecodeForms) {
  // Absent and EmptyMap are kept apart because the decoders treat null and {} differently. Only
  // the row with empty bytes has different wants for the two decoders.
  enum Want { Absent, EmptyMap, OneEntry, Fails };
  struct Case {
    std::string bytes;
    Want whenPresent, always;
  } cases[] = {
      {"", Absent, Fails},         {"null", Absent, Absent},       {"{}", EmptyMap, EmptyMap},
      {R"({"k":1})", OneEntry, OneEntry}, {"[1]", Fails, Fails},   {"{", Fails, Fails},
      {"\"text\"", Fails, Fails},
  };
  auto check = [](const platform::Result<Free>& got, Want want, const std::string& bytes) {
    if (want == Fails) {
      EXPECT_FALSE(got) << bytes;
      // A failed result holds no map, so the checks below must not run on it.
      return;
    }
    ASSERT_TRUE(got) << bytes << ": " << got.error().Message();
    // The size is 0 for an absent map and for an empty one, so IsNull is what tells them apart.
    EXPECT_EQ(got->IsNull(), want == Absent) << bytes;
    EXPECT_EQ(got->size(), want == OneEntry ? 1u : 0u) << bytes;
  };
  for (const auto& c : cases) {
    check(DecodeJSONWhenPresent<Free>(c.bytes), c.whenPresent, c.bytes);
    check(DecodeJSONAlways<Free>(c.bytes), c.always, c.bytes);
  }
}

TEST(ConversionJSONInBytes, TextMapsRefuseOtherValueKinds) {
  using Texts = platform::Map<std::string>;
  auto ok = DecodeJSONAlways<Texts>(R"({"eor":"abc"})");
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["eor"], "abc");
  // The number is refused, not turned into the text "1".
  EXPECT_FALSE(DecodeJSONAlways<Texts>(R"({"eor":1})"));
}

TEST(ConversionNameChangePolicy, MapsBothWays) {
  // The last column is what the number reads back as, not the starting text: "" and "Allowed" both
  // return as "not_allowed".
  struct Case {
    std::string text;
    TarnoEndpointAPI_gRPC::NameChangePolicy wire;
    std::string back;
  } cases[] = {
      {"allowed", TarnoEndpointAPI_gRPC::NAME_CHANGE_ALLOWED, "allowed"},
      {"required", TarnoEndpointAPI_gRPC::NAME_CHANGE_REQUIRED, "required"},
      {"not_allowed", TarnoEndpointAPI_gRPC::NAME_CHANGE_NOT_ALLOWED, "not_allowed"},
      {"", TarnoEndpointAPI_gRPC::NAME_CHANGE_NOT_ALLOWED, "not_allowed"},
      {"Allowed", TarnoEndpointAPI_gRPC::NAME_CHANGE_NOT_ALLOWED, "not_allowed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameChangePolicyToGrpc(c.text), c.wire) << c.text;
    EXPECT_EQ(NameChangePolicyFromGrpc(c.wire), c.back) << c.text;
  }
  // A number that no policy has must still give a valid policy text.
  EXPECT_EQ(NameChangePolicyFromGrpc(7), "not_allowed");
}

TEST(ConversionLists, ConvertEachStopsAtTheFirstFailureKeepingWhatWasFilled) {
  Repeated<std::string> texts;
  for (auto t : {"5f3a9c1b2d4e6f708192a3b4", "bad", "0123456789abcdef01234567"}) *texts.Add() = t;
  // Counts the conversions to show that the third text, though valid, is never tried once the
  // second has failed.
  int calls = 0;
  auto got = ConvertEach<platform::ObjectId>(texts, [&](const std::string& t) {
    ++calls;
    return IdFromGrpc(t);
  });
  EXPECT_EQ(calls, 2) << "the element after the failure is not converted";
  EXPECT_EQ(got.Err.Message(), kInvalidId);
  // The list gets its full length before the first conversion, so it has three places although
  // only one was filled.
  ASSERT_EQ(got.Value.size(), 3u);
  EXPECT_EQ(got.Value[0].Hex(), "5f3a9c1b2d4e6f708192a3b4");
  EXPECT_TRUE(got.Value[1].IsZero());
  EXPECT_TRUE(got.Value[2].IsZero());
  // ToResult can only be called on an rvalue, hence the move; it gives up the filled part and
  // keeps just the error.
  EXPECT_FALSE(std::move(got).ToResult());

  Repeated<std::string> none;
  auto empty = ConvertEach<platform::ObjectId>(none, IdFromGrpc);
  EXPECT_TRUE(empty.Ok());
  // Resizing even to length 0 marks the list as present, unlike CopyListFromGrpc, which leaves it
  // absent for an empty input.
  EXPECT_FALSE(empty.Value.IsNull()) << "a converted list is present even when empty";
}

TEST(ConversionLists, ConvertEachToGrpcLeavesEmptyMessagesFromTheFailureOn) {
  platform::List<std::string> names{"a", "", "c"};
  auto got = ConvertEachToGrpc<TarnoEndpointAPI_gRPC::BillNote>(
      names, [](const std::string& n) -> platform::Result<TarnoEndpointAPI_gRPC::BillNote> {
        // Fails on the middle name, so there is one element before the failure and one after it to
        // look at.
        if (n.empty()) return platform::Fail("empty name");
        TarnoEndpointAPI_gRPC::BillNote note;
        note.set_title(n);
        return note;
      });
  EXPECT_EQ(got.Err.Message(), "empty name");
  // All three messages are added before the first conversion, so the failure leaves the count
  // unchanged.
  ASSERT_EQ(got.Value.size(), 3);
  EXPECT_EQ(got.Value[0].title(), "a");
  EXPECT_EQ(got.Value[1].title(), "");
  EXPECT_EQ(got.Value[2].title(), "");
}

TEST(ConversionLists, PlainCopiesAreAbsentWhenEmptyUnlessAskedToBePresent) {
  google::protobuf::RepeatedField<std::int64_t> none, some;
  // Added in descending order, so a copy that sorted the numbers would be noticed.
  some.Add(3);
  some.Add(1);
  EXPECT_TRUE((CopyListFromGrpc<std::int64_t>(none).IsNull()));
  EXPECT_FALSE((CopyListFromGrpcPresent<std::int64_t>(none).IsNull()));
  EXPECT_EQ((CopyListFromGrpc<std::int64_t>(some)), (platform::List<std::int64_t>{3, 1}));
  google::protobuf::RepeatedField<std::int64_t> back;
  // A field of numbers takes the Add(v) branch of CopyListToGrpc; fields of strings assign through
  // the pointer that Add() returns.
  CopyListToGrpc(platform::List<std::int64_t>{3, 1}, &back);
  EXPECT_EQ(std::vector<std::int64_t>(back.begin(), back.end()), (std::vector<std::int64_t>{3, 1}));
}

}  // namespace
}  // namespace DataConversion
