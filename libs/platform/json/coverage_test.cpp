// The compile-time check that a record's field table accounts for every member. Its verdicts are
// constants, so most cases here are static_asserts on CoversAllMembers and CountableMembers; the tests
// at the end encode the records the check accepts, which only compiles when the check lets them through.
#include "libs/platform/json/codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace platform::json::coverage_test {
namespace {

struct Audit {
  std::string CreatedBy;
  template <int = 0>
  static constexpr auto JsonFields() { return Fields(Field<&Audit::CreatedBy>("created_by")); }
};

struct Signature {
  std::string SignedBy;
  template <int = 0>
  static constexpr auto JsonFields() { return Fields(Field<&Signature::SignedBy>("signed_by")); }
};

struct Full {
  std::string Name;
  std::int64_t Quantity = 7;  // a default member initialiser is still one member
  List<std::string> Tags;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&Full::Name>("name"), Field<&Full::Quantity>("quantity"), Field<&Full::Tags>("tags"));
  }
};
static_assert(CountableMembers<Full>);
static_assert(CoversAllMembers<Full>());

struct MissingOne {
  std::string Name;
  std::int64_t Quantity = 0;
  template <int = 0>
  static constexpr auto JsonFields() { return Fields(Field<&MissingOne::Name>("name")); }
};
static_assert(!CoversAllMembers<MissingOne>());

// Two keys for one member fill the table to the member count but still leave a member out.
struct SameMemberTwice {
  std::string Name;
  std::string Note;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&SameMemberTwice::Name>("name"), Field<&SameMemberTwice::Name>("title"));
  }
};
static_assert(!CoversAllMembers<SameMemberTwice>());

struct WithKeptOut {
  std::string Name;
  std::int64_t Cached = 0;
  template <int = 0>
  static constexpr auto JsonFields() { return Fields(Field<&WithKeptOut::Name>("name")); }
  // kept out: recomputed from Name whenever it is needed
  static constexpr auto JsonKeptOut() { return KeptOut<&WithKeptOut::Cached>(); }
};
static_assert(CoversAllMembers<WithKeptOut>());

struct KeptOutAndEncoded {
  std::string Name;
  std::string Note;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&KeptOutAndEncoded::Name>("name"), Field<&KeptOutAndEncoded::Note>("note"));
  }
  static constexpr auto JsonKeptOut() { return KeptOut<&KeptOutAndEncoded::Note>(); }
};
static_assert(!CoversAllMembers<KeptOutAndEncoded>());

// An inline record is one member of the outer record, whatever number of keys it brings.
struct WithInline {
  std::string Name;
  Audit Modification;
  std::optional<Signature> Approval;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&WithInline::Name>("name"), Inline<&WithInline::Modification>(),
                  Inline<&WithInline::Approval>());
  }
};
static_assert(CoversAllMembers<WithInline>());

struct InlineMissing {
  std::string Name;
  Audit Modification;
  template <int = 0>
  static constexpr auto JsonFields() { return Fields(Inline<&InlineMissing::Modification>()); }
};
static_assert(!CoversAllMembers<InlineMissing>());

// A row for another record's member fills a slot without covering a member of this one.
struct BorrowsARow {
  std::string Name;
  template <int = 0>
  static constexpr auto JsonFields() { return Fields(Field<&Audit::CreatedBy>("created_by")); }
};
static_assert(!CoversAllMembers<BorrowsARow>());

// Records whose first element is itself a record, a list or an optional are still counted (the base
// class probe must not mistake them for a base).
struct NestedFirst {
  Audit Modification;
  std::optional<Full> Maybe;
  List<Full> Lines;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&NestedFirst::Modification>("modification"), Field<&NestedFirst::Maybe>("maybe"),
                  Field<&NestedFirst::Lines>("lines"));
  }
};
static_assert(CountableMembers<NestedFirst>);
static_assert(CoversAllMembers<NestedFirst>());

// Records whose members cannot be counted: never reported as covered.
struct WithConstructor {
  explicit WithConstructor(std::string name = "") : Name(std::move(name)) {}
  std::string Name;
  template <int = 0>
  static constexpr auto JsonFields() { return Fields(Field<&WithConstructor::Name>("name")); }
};
static_assert(!CountableMembers<WithConstructor>);
static_assert(!CoversAllMembers<WithConstructor>());

class WithPrivateMember {
 public:
  std::string Name;
  template <int = 0>
  static constexpr auto JsonFields() { return Fields(Field<&WithPrivateMember::Name>("name")); }

 private:
  int hidden_ = 0;
};
static_assert(!CountableMembers<WithPrivateMember>);

struct WithBase : Audit {
  std::string Name;
  template <int = 0>
  static constexpr auto JsonFields() { return Fields(Field<&WithBase::Name>("name")); }
};
static_assert(std::is_aggregate_v<WithBase>);
static_assert(!CountableMembers<WithBase>);
static_assert(!CoversAllMembers<WithBase>());

struct Uncounted {
  Uncounted() = default;
  std::string Name;
  template <int = 0>
  static constexpr auto JsonFields() { return Fields(Field<&Uncounted::Name>("name")); }
  // uncounted: has a constructor; keep the table complete by hand
  static constexpr bool JsonUncounted = true;
};
static_assert(DeclaresUncounted<Uncounted>);
static_assert(!DeclaresUncounted<WithConstructor>);

TEST(Coverage, AcceptedRecordsEncodeWithoutTheirKeptOutMembers) {
  EXPECT_EQ(Encode(WithKeptOut{"a", 42}).value(), R"({"name":"a"})");
  EXPECT_EQ(Encode(WithInline{"a", {"ana"}, Signature{"iva"}}).value(),
            R"({"name":"a","created_by":"ana","signed_by":"iva"})");
  Uncounted u;
  u.Name = "a";
  EXPECT_EQ(Encode(u).value(), R"({"name":"a"})");

  // Reading leaves a kept-out member as it was.
  WithKeptOut into{"", 42};
  ASSERT_TRUE(DecodeInto(R"({"name":"b","Cached":1})", into).has_value());
  EXPECT_EQ(into.Name, "b");
  EXPECT_EQ(into.Cached, 42);
}

}  // namespace
}  // namespace platform::json::coverage_test
