/*
 * Exercises the record codec end to end through Encode, Decode and DecodeInto, mostly by comparing
 * whole output texts and whole error messages, so a change in key order, escaping or wording shows
 * up at once. The plain records declared between the tests carry the field tables that the codec
 * follows in both directions. Tests share those record types and the filled-in value from
 * sample(), but no value that one of them changes, so their order does not matter. The tables are
 * also checked while compiling: a member added to one of these records without a row stops the
 * build.
 */
#include "libs/platform/json/codec.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::json::codec_test {
namespace {

using namespace std::chrono_literals;

// Used only as an inline member, plain in Everything and optional in WithOptionalInline, so its
// two keys stand directly among the outer record's keys.
struct Audit {
  std::string CreatedBy;
  Time CreatedAt;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&Audit::CreatedBy>("created_by"), Field<&Audit::CreatedAt>("created_at"));
  }
  friend bool operator==(const Audit&, const Audit&) = default;
};

// The expected error messages below quote this type's name and its keys, so renaming either
// changes those texts as well.
struct Line {
  std::string Name;
  std::int64_t Quantity = 0;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&Line::Name>("name"), Field<&Line::Quantity>("quantity"));
  }
  friend bool operator==(const Line&, const Line&) = default;
};

// The enum codec passes through the underlying type, so a colour is a plain int32 number in JSON:
// Blue is written as 2, not as a name.
enum class Colour : std::int32_t { None = 0, Red = 1, Blue = 2 };

// Mixes the scalar, time, id, byte, raw, list, map, optional, enum and inline kinds in one record.
// EncodedJSON cannot join them: its codec has no Read, and a Field<> row needs both directions.
struct Everything {
  ObjectId Id;
  std::string Name;
  std::int64_t Amount = 0;
  std::int32_t Small = 0;
  std::uint8_t Byte = 0;
  bool Flag = false;
  double Ratio = 0;
  Time At;
  Duration Wait{};
  Bytes Payload;
  RawJSON Extra;
  List<Line> Lines;
  List<std::string> Tags;
  Map<std::int64_t> Counts;
  std::optional<Line> Maybe;
  Colour Paint = Colour::None;
  Audit Modification;
  std::string Untagged;
  template <int = 0>
  static constexpr auto JsonFields() {
    // Row order is the key order of the expected texts. The Inline<> row therefore places
    // created_by and created_at right after paint, with no key for Modification itself.
    return Fields(Field<&Everything::Id>("id"), Field<&Everything::Name>("name"),
                  Field<&Everything::Amount>("amount"), Field<&Everything::Small>("small"),
                  Field<&Everything::Byte>("byte"), Field<&Everything::Flag>("flag"),
                  Field<&Everything::Ratio>("ratio"), Field<&Everything::At>("at"), Field<&Everything::Wait>("wait"),
                  Field<&Everything::Payload>("payload"), Field<&Everything::Extra>("extra"),
                  Field<&Everything::Lines>("lines"), Field<&Everything::Tags>("tags"),
                  Field<&Everything::Counts>("counts"), Field<&Everything::Maybe>("maybe"),
                  Field<&Everything::Paint>("paint"), Inline<&Everything::Modification>(),
                  Field<&Everything::Untagged>("Untagged", NoTag));
  }
  // Lets the round-trip test compare the whole record in one check. A friend function leaves the
  // struct an aggregate, which the member count relies on.
  friend bool operator==(const Everything&, const Everything&) = default;
};

// Builds a new value on each call, so a test may change its own copy and call again for the
// original. No member is left at its default, so a field lost on the way shows as a difference.
Everything sample() {
  Everything e;
  e.Id = ObjectId::FromHex("5f3a9c1b2d4e6f708192a3b4").value();
  e.Name = "Kava <mala> & \"velika\"";
  e.Amount = -1234567;
  e.Small = -7;
  // The largest uint8, the upper edge of the range that the reader accepts for this field.
  e.Byte = 255;
  e.Flag = true;
  e.Ratio = 0.1;
  e.At = Time::Parse("2024-03-01T09:05:00.25+01:00").value();
  // Durations are written in nanoseconds: 90 times 1000000000 gives the 90000000000 in the
  // expected text.
  e.Wait = 90s;
  // Three bytes make four base64 digits: the 6-bit groups 000000, 010000, 001011 and 111111 are 0,
  // 16, 11 and 63, hence "AQL/".
  e.Payload = Bytes("\x01\x02\xff");
  e.Extra = RawJSON(R"({"a": [1, 2]})");
  e.Lines = {Line{"čaj", 150}, Line{"", 0}};
  // Filled but empty, so it is written as [] where a never-filled list would give null.
  e.Tags = List<std::string>::Empty();
  // Given as b, then a; the expected text has a first because map keys come out sorted.
  e.Counts = {{"b", 2}, {"a", 1}};
  e.Maybe = Line{"x", 1};
  e.Paint = Colour::Blue;
  e.Modification = Audit{"ana", Time::Unix(0)};
  e.Untagged = "u";
  return e;
}

TEST(Codec, EveryFieldKindEncodesToItsExactTextAndRoundTrips) {
  const Everything e = sample();
  const std::string want =
      R"({"id":"5f3a9c1b2d4e6f708192a3b4","name":"Kava \u003cmala\u003e \u0026 \"velika\"","amount":-1234567,)"
      R"("small":-7,"byte":255,"flag":true,"ratio":0.1,"at":"2024-03-01T09:05:00.25+01:00","wait":90000000000,)"
      R"("payload":"AQL/","extra":{"a":[1,2]},"lines":[{"name":"čaj","quantity":150},{"name":"","quantity":0}],)"
      R"("tags":[],"counts":{"a":1,"b":2},"maybe":{"name":"x","quantity":1},"paint":2,)"
      R"("created_by":"ana","created_at":"1970-01-01T00:00:00Z","Untagged":"u"})";
  const auto text = Encode(e);
  ASSERT_TRUE(text.has_value()) << text.error().Message();
  EXPECT_EQ(*text, want);

  auto back = Decode<Everything>(*text);
  ASSERT_TRUE(back.has_value()) << back.error().Message();
  Everything expected = e;
  expected.Extra = RawJSON(R"({"a":[1,2]})");  // passes through compacted
  EXPECT_EQ(*back, expected);
  EXPECT_EQ(back->At.Format(), "2024-03-01T09:05:00.25+01:00");  // the offset survives
}

TEST(Codec, ZeroRecordWritesNullForNeverFilledValuesAndZeroForTimesAndIds) {
  // The list and map codecs write null only when the value is both null and empty. Plain strings
  // have no null state and give "".
  EXPECT_EQ(Encode(Everything{}).value(),
            R"({"id":"000000000000000000000000","name":"","amount":0,"small":0,"byte":0,"flag":false,"ratio":0,)"
            R"("at":"0001-01-01T00:00:00Z","wait":0,"payload":null,"extra":null,"lines":null,"tags":null,)"
            R"("counts":null,"maybe":null,"paint":0,"created_by":"","created_at":"0001-01-01T00:00:00Z","Untagged":""})");
  // A list that was filled and emptied again stays a list.
  List<int> emptied{1};
  emptied.erase(emptied.begin());
  EXPECT_EQ(Encode(emptied).value(), "[]");
}

// Each row here is marked OmitEmpty, so any key still written for a zero value belongs to a type
// whose IsEmpty always answers false.
struct Sparse {
  std::string Text;
  std::int64_t Number = 0;
  bool Flag = false;
  List<int> Items;
  Map<std::string> Names;
  std::optional<Line> Maybe;
  Time At;
  ObjectId Id;
  Bytes Payload;
  Line Nested;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&Sparse::Text>("text", OmitEmpty), Field<&Sparse::Number>("number", OmitEmpty),
                  Field<&Sparse::Flag>("flag", OmitEmpty), Field<&Sparse::Items>("items", OmitEmpty),
                  Field<&Sparse::Names>("names", OmitEmpty), Field<&Sparse::Maybe>("maybe", OmitEmpty),
                  Field<&Sparse::At>("at", OmitEmpty), Field<&Sparse::Id>("id", OmitEmpty),
                  Field<&Sparse::Payload>("payload", OmitEmpty), Field<&Sparse::Nested>("nested", OmitEmpty));
  }
};

TEST(Codec, OmitEmptyLeavesOutEmptyValuesButNeverTimesIdsOrRecords) {
  EXPECT_EQ(Encode(Sparse{}).value(),
            R"({"at":"0001-01-01T00:00:00Z","id":"000000000000000000000000","nested":{"name":"","quantity":0}})");
  Sparse s;
  s.Items = List<int>::Empty();  // empty but not null: still omitted
  s.Names = Map<std::string>::Empty();
  // A present optional counts as filled even when the record inside is all zero, because its
  // IsEmpty looks only at has_value().
  s.Maybe = Line{};
  s.Number = -1;
  EXPECT_EQ(Encode(s).value(),
            R"({"number":-1,"maybe":{"name":"","quantity":0},"at":"0001-01-01T00:00:00Z",)"
            R"("id":"000000000000000000000000","nested":{"name":"","quantity":0}})");
}

TEST(Codec, StringEscapingTable) {
  struct Case {
    std::string in;
    std::string want;
  } cases[] = {
      {"plain", R"("plain")"},
      {"<a href='x'>&</a>", R"("\u003ca href='x'\u003e\u0026\u003c/a\u003e")"},
      {"quote\" back\\ slash/", R"("quote\" back\\ slash/")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"line\u2028para\u2029", R"("line\u2028para\u2029")"},
      {"šđčćž €", "\"šđčćž €\""},
      {"\xff" "bad\xc3", R"("\ufffdbad\ufffd")"},
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // an encoded surrogate is not UTF-8
      {"\x7f", "\"\x7f\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.in).value(), c.want) << c.in;
}

// A long string is escaped piece by piece; no piece boundary may split a sequence or change how it is
// escaped, and the text must not reserve room for the worst case of the whole string. The unit is 15
// bytes, so over 64 KB every offset of it meets a boundary, whatever the piece size.
TEST(Codec, LongStringsEscapeLikeShortOnesWithoutWorstCaseRoom) {
  struct Case {
    std::string unit;
    std::string want;
  } cases[] = {
      // ASCII, '<', a 3-byte and a 4-byte sequence, a stray continuation byte, U+2028, a newline, a
      // truncated lead byte.
      {"a<\xe2\x82\xac\xf0\x9f\x98\x80\x80\xe2\x80\xa8\n\xc3",
       "a\\u003c\xe2\x82\xac\xf0\x9f\x98\x80\\ufffd\\u2028\\n\\ufffd"},
      {"abcdefghijklmn\xc3\xa9", "abcdefghijklmn\xc3\xa9"},
  };
  for (const auto& c : cases) {
    // The expected text is built in step with the input, one escaped unit per raw unit, between an
    // opening quote here and a closing one after the loop.
    std::string in, want = "\"";
    while (in.size() < 64 * 1024) {
      in += c.unit;
      want += c.want;
    }
    want += '"';
    auto got = Encode(in);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, want) << c.want;
    // One input byte can grow to six, as '<' does, so worst-case room for 64 KB would be about
    // 393000 bytes. The second unit escapes nothing and yields 65538 bytes, which sets its bound
    // at 196612, well below that.
    EXPECT_LE(got->capacity(), 2 * got->size() + 64 * 1024) << c.want;
  }

  // Re-escaping a long value given as JSON text takes the same way.
  std::string valid;
  while (valid.size() < 64 * 1024) valid += "a<\xe2\x82\xac\xf0\x9f\x98\x80\xe2\x80\xa8\n";
  // This text is already compact and escaped, so Compact must return it byte for byte.
  const std::string text = Encode(valid).value();
  std::string compacted;
  Writer(compacted).Compact(text);
  EXPECT_EQ(compacted, text);
}

// NaN has no JSON number, and year 10000 does not fit the four-digit year of RFC 3339, so both
// must come back as errors rather than as malformed text.
TEST(Codec, NumbersAndTimesThatCannotBeWrittenFailTheEncode) {
  EXPECT_EQ(Encode(1e21).value(), "1e+21");
  EXPECT_EQ(Encode(1e-7).value(), "1e-7");
  EXPECT_EQ(Encode(123456.5).value(), "123456.5");
  EXPECT_EQ(Encode(-0.0).value(), "-0");
  EXPECT_FALSE(Encode(std::numeric_limits<double>::quiet_NaN()).has_value());
  EXPECT_FALSE(Encode(Time::Date(10000, 1, 1, 0, 0, 0, 0, Zone())).has_value());
  // The lowest int64 has no positive counterpart in the same type, so a writer that simply negated
  // it would overflow.
  EXPECT_EQ(Encode(std::numeric_limits<std::int64_t>::min()).value(), "-9223372036854775808");
}

// Key clashes between inline records follow one rule: the shallowest field wins; at the same depth an
// explicitly keyed field beats one known only by its name; two equal claims drop the key entirely.
struct InnerA {
  std::string Shared;
  std::string OnlyA;
  std::string Named;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&InnerA::Shared>("shared"), Field<&InnerA::OnlyA>("only_a"),
                  Field<&InnerA::Named>("Named", NoTag));
  }
};
struct InnerB {
  std::string Shared;
  std::string Outer;
  std::string Named;
  template <int = 0>
  static constexpr auto JsonFields() {
    // Same key as InnerA's Named row but without NoTag, so this one counts as explicit and wins
    // the tie.
    return Fields(Field<&InnerB::Shared>("shared"), Field<&InnerB::Outer>("outer"), Field<&InnerB::Named>("Named"));
  }
};
struct Clash {
  std::string Outer;
  InnerA A;
  InnerB B;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&Clash::Outer>("outer"), Inline<&Clash::A>(), Inline<&Clash::B>());
  }
};

TEST(Codec, InlineKeyClashesResolveByDepthThenByExplicitKey) {
  Clash c;
  c.Outer = "top";
  c.A = InnerA{"a-shared", "a-only", "a-named"};
  c.B = InnerB{"b-shared", "b-outer", "b-named"};
  // Outer hides B's "outer" by depth, the two explicit "shared" rows cancel each other, "only_a"
  // has no rival, and B's explicit "Named" beats A's.
  EXPECT_EQ(Encode(c).value(), R"({"outer":"top","only_a":"a-only","Named":"b-named"})");

  // Reading follows the same resolved list: "shared" belongs to no field and is skipped like an
  // unknown key, and "outer" reaches only the top member.
  auto back = Decode<Clash>(R"({"outer":"o","shared":"s","only_a":"x","Named":"n"})");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Outer, "o");
  EXPECT_EQ(back->B.Outer, "");
  EXPECT_EQ(back->A.Shared, "");
  EXPECT_EQ(back->B.Shared, "");
  EXPECT_EQ(back->A.OnlyA, "x");
  EXPECT_EQ(back->B.Named, "n");
}

struct WithOptionalInline {
  std::string Name;
  std::optional<Audit> Modification;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&WithOptionalInline::Name>("name"), Inline<&WithOptionalInline::Modification>());
  }
};

// InlineTarget gives a null pointer for an absent optional when writing, and creates the record
// when a key inside it has to be stored.
TEST(Codec, AbsentOptionalInlineRecordWritesNoKeysAndIsMadeWhenReadingItsKeys) {
  EXPECT_EQ(Encode(WithOptionalInline{"n", std::nullopt}).value(), R"({"name":"n"})");
  auto back = Decode<WithOptionalInline>(R"({"created_by":"ana"})");
  ASSERT_TRUE(back.has_value());
  ASSERT_TRUE(back->Modification.has_value());
  EXPECT_EQ(back->Modification->CreatedBy, "ana");
}

TEST(Codec, ReadingIsLenient) {
  Everything e = sample();
  // Exact key first, then without regard to case; unknown keys (nested too) are skipped; absent keys keep
  // their values; null keeps plain values and clears lists, maps, optionals and bytes.
  auto r = DecodeInto(R"( { "NAME" : "upper", "Amount": 5, "unknown": {"deep": [1, {"x": null}]}, "flag": null,
                          "tags": null, "maybe": null, "payload": null, "at": null, "id": null,
                          "CREATED_BY": "marko" } )",
                      e);
  ASSERT_TRUE(r.has_value()) << r.error().Message();
  EXPECT_EQ(e.Name, "upper");
  EXPECT_EQ(e.Amount, 5);
  // Started as true in sample(), so this tells a kept value from one that null had reset to false.
  EXPECT_TRUE(e.Flag);
  EXPECT_TRUE(e.Tags.IsNull());
  EXPECT_FALSE(e.Maybe.has_value());
  EXPECT_TRUE(e.Payload.null);
  EXPECT_EQ(e.At, sample().At);
  EXPECT_EQ(e.Id, sample().Id);
  // Its key is absent from the text, so the value from sample() must remain.
  EXPECT_EQ(e.Small, -7);
  EXPECT_EQ(e.Modification.CreatedBy, "marko");
  EXPECT_EQ(e.Lines, sample().Lines);

  // With both spellings present, the exact one is what the field ends with when it comes last.
  auto both = Decode<Line>(R"({"Name":"folded","name":"exact"})");
  EXPECT_EQ(both->Name, "exact");
  // Escaped keys and values, surrogate pairs and lone surrogates.
  auto escaped = Decode<Line>(R"({"n\u0061me":"\u010d\ud83c\udf7a\ud800x\/"})");
  ASSERT_TRUE(escaped.has_value());
  EXPECT_EQ(escaped->Name, "č\xF0\x9F\x8D\xBA\xEF\xBF\xBDx/");
}

TEST(Codec, ObjectIdsReadFromTheirForms) {
  struct Case {
    const char* json;
    const char* wantHex;  // nullptr: fails
    const char* message;
  } cases[] = {
      {R"({"id":"5f3a9c1b2d4e6f708192a3b4"})", "5f3a9c1b2d4e6f708192a3b4", nullptr},
      {R"({"id":""})", "000000000000000000000000", nullptr},
      {R"({"id":{"$oid":"5f3a9c1b2d4e6f708192a3b4"}})", "5f3a9c1b2d4e6f708192a3b4", nullptr},
      {R"({"id":"5f3a"})", nullptr, "cannot unmarshal into an ObjectID, the length must be 24 but it is 4"},
      {R"({"id":"5f3a9c1b2d4e6f708192a3bz"})", nullptr, "encoding/hex: invalid byte: U+007A 'z'"},
      {R"({"id":12})", nullptr, "json: cannot unmarshal number into field Holder.id of type ObjectID"},
  };
  // TypeName cuts everything up to the last "::", so even this local type appears as plain
  // "Holder" in the expected message.
  struct Holder {
    ObjectId Id;
    static constexpr auto JsonFields() { return Fields(Field<&Holder::Id>("id")); }
  };
  for (const auto& c : cases) {
    auto h = Decode<Holder>(c.json);
    if (c.wantHex != nullptr) {
      ASSERT_TRUE(h.has_value()) << c.json << ": " << h.error().Message();
      EXPECT_EQ(h->Id.Hex(), c.wantHex);
    } else {
      ASSERT_FALSE(h.has_value()) << c.json;
      EXPECT_EQ(h.error().Message(), c.message);
    }
  }
}

// In 01 the number ends after the 0, so the 1 stands where a comma or brace belongs. 1e3 is
// refused although it equals 1000, and 9223372036854775808 is one above the int64 maximum. The
// last case is an ordinary literal because a raw one would hold the characters \x01 instead of the
// control byte.
TEST(Codec, BadInputFailsWithAClearMessage) {
  struct Case {
    std::string json;
    std::string message;
  } cases[] = {
      {"", "unexpected end of JSON input"},
      {R"({"name":"x")", "unexpected end of JSON input"},
      {R"({"name":"x"} x)", "invalid character 'x' after top-level value"},
      {R"({"name" "x"})", "invalid character '\"' after object key"},
      {R"({"name":"x",})", "invalid character '}' looking for beginning of object key string"},
      {R"({"quantity":01})", "invalid character '1' after object key:value pair"},
      {R"({"name":tru})", "invalid character '}' in literal true (expecting 'e')"},
      {R"({"quantity":"7"})", "json: cannot unmarshal string into field Line.quantity of type int64"},
      {R"({"quantity":1.5})", "json: cannot unmarshal number 1.5 into field Line.quantity of type int64"},
      {R"({"quantity":1e3})", "json: cannot unmarshal number 1e3 into field Line.quantity of type int64"},
      {R"({"quantity":9223372036854775808})",
       "json: cannot unmarshal number 9223372036854775808 into field Line.quantity of type int64"},
      {R"({"name":5})", "json: cannot unmarshal number into field Line.name of type string"},
      {R"([1])", "json: cannot unmarshal array into value of type Line"},
      {"{\"name\":\"a\x01\"}", "invalid character '\\x01' in string literal"},
  };
  for (const auto& c : cases) {
    auto r = Decode<Line>(c.json);
    ASSERT_FALSE(r.has_value()) << c.json;
    EXPECT_EQ(r.error().Message(), c.message) << c.json;
  }
  // Nested paths name the innermost record and the keys from the top.
  auto nested = Decode<Everything>(R"({"lines":[{"quantity":true}]})");
  // The path joins keys only; the position within the list does not appear in it.
  EXPECT_EQ(nested.error().Message(), "json: cannot unmarshal bool into field Line.lines.quantity of type int64");
  // The limits come from the member's own type: 3000000000 would fit an int64 but exceeds the
  // int32 maximum of 2147483647.
  EXPECT_EQ(Decode<Everything>(R"({"small":3000000000})").error().Message(),
            "json: cannot unmarshal number 3000000000 into field Everything.small of type int32");
  EXPECT_EQ(Decode<Everything>(R"({"byte":-1})").error().Message(),
            "json: cannot unmarshal number -1 into field Everything.byte of type uint8");
  EXPECT_FALSE(Decode<Everything>(R"({"at":"yesterday"})").has_value());
  EXPECT_FALSE(Decode<Everything>(R"({"payload":"!!"})").has_value());
}

TEST(Codec, IndentLaysOutOneValuePerLine) {
  Line line{"a,b:{c}", 2};
  EXPECT_EQ(Indent(Encode(line).value(), "\t"), "{\n\t\"name\": \"a,b:{c}\",\n\t\"quantity\": 2\n}");
  // Empty containers stay on one line, and the brace in "\"}" must not close anything: the escaped
  // quote does not end the string.
  EXPECT_EQ(Indent(R"({"a":[],"b":{},"c":[1,{"d":"\"}"}]})", "  "),
            "{\n  \"a\": [],\n  \"b\": {},\n  \"c\": [\n    1,\n    {\n      \"d\": \"\\\"}\"\n    }\n  ]\n}");
}

TEST(Codec, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  // The brackets balance, so depth is the only thing wrong with this text. The exact limit is not
  // pinned: 100 nested arrays must pass and 100000 must fail.
  const std::string deep = "{\"extra\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  auto r = Decode<Everything>(deep);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Message(), "json: exceeded max depth");
  const std::string fine = "{\"extra\":" + std::string(100, '[') + std::string(100, ']') + "}";
  EXPECT_TRUE(Decode<Everything>(fine).has_value());
}

}  // namespace
}  // namespace platform::json::codec_test
