// The record JSON codec: one generic writer and reader driven by each record's field table.
//
// A record is a plain struct with a static field table:
//
//   struct Buyer {
//     platform::ObjectId Id;
//     std::string Name;
//     platform::List<std::string> Tags;
//     ModificationInfo Modification;
//     template <int = 0>
//     static constexpr auto JsonFields() {
//       using namespace platform::json;
//       return Fields(Field<&Buyer::Id>("id"), Field<&Buyer::Name>("name"),
//                     Field<&Buyer::Tags>("tags", OmitEmpty), Inline<&Buyer::Modification>());
//     }
//   };
//
// Writing: one object, keys in table order (inline records put their keys at the outer level); a key
// marked OmitEmpty is left out when the value is false, 0, "", an empty list or map, an absent optional
// or an empty byte payload (never for times, object ids or records); maps with sorted keys; no white
// space; '<', '>', '&' escaped. Times are RFC 3339 in their own zone, object ids 24 hex digits, durations
// nanoseconds, bytes base64, RawJSON compacted, EncodedJSON as it is (it is never read). A key given by
// two inline records at the same depth is written by neither unless exactly one of them names it
// explicitly (NoTag marks a key that is only the field's name); an outer key hides an inner one.
//
// Reading: keys match exactly first, then without regard to ASCII case; unknown keys are skipped; an
// absent key keeps the field's value; null keeps a plain value and clears lists, maps, optionals and
// bytes; a wrong JSON kind fails the whole decode with "json: cannot unmarshal string into field
// Record.key of type int64"; integers must be integral and in range.
//
// The table is a function template (with a defaulted parameter, so callers still write T::JsonFields())
// so that its rows are instantiated only in units that encode or decode the record, not in every unit
// that merely includes its header: most units pass records around without coding them. A class local to a
// function cannot have a member template; its table stays a plain function, which the codec takes as well.
//
// Types with their own JSON form define `void WriteJSON(json::Writer&) const` and
// `bool ReadJSON(json::Reader&)` (and optionally `bool IsEmptyJSON() const` for OmitEmpty).
//
// Coverage: a member missing from the table would silently vanish from the store, the wire and the
// cloud, so every table is checked at compile time, wherever it is used (a record's plan or an Inline<>
// of it): each row names a member of the record itself, no member twice, and the rows together with the
// members named in `JsonKeptOut()` account for every member the record has (an Inline<> member is one
// member). A member that deliberately stays out of JSON is named there, each with a comment saying why:
//
//     // kept out: rebuilt from Lines after every load, never stored
//     static constexpr auto JsonKeptOut() { return platform::json::KeptOut<&Bill::Totals>(); }
//
// Members are counted by aggregate initialisation, which only works for aggregates without base
// classes. A record that is not one (a constructor, a private member, a base class) cannot be counted;
// rather than pass unchecked it fails to compile until it says so itself, with the reason and the
// promise that its table is kept complete by hand (a record that can be counted may not say so):
//
//     // uncounted: has a constructor that validates Code; keep the table complete by hand
//     static constexpr bool JsonUncounted = true;
//
// Reference and bit-field members have no member pointer, so they can be neither encoded nor kept
// out: records hold neither.
//
// Thread safety: Encode and Decode may run concurrently; the per-type tables are built once, safely.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/pfr/tuple_size.hpp>

#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/base64.h"
#include "libs/platform/json/reader.h"
#include "libs/platform/json/values.h"
#include "libs/platform/json/writer.h"
#include "libs/platform/time/duration.h"
#include "libs/platform/time/time.h"

namespace platform::json {

enum FieldFlags : unsigned {
  OmitEmpty = 1u << 0,
  NoTag = 1u << 1,  // the key is the field's own name, not an explicit JSON key
};

// The unqualified name of T, for messages ("OrderBill").
template <class T>
constexpr std::string_view TypeName() {
  std::string_view f = __PRETTY_FUNCTION__;
  const auto start = f.find("T = ") + 4;
  auto end = f.find_first_of(";]", start);
  f = f.substr(start, end - start);
  int angle = 0;
  std::size_t lastColon = std::string_view::npos;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '<') ++angle;
    if (f[i] == '>') --angle;
    if (angle == 0 && f[i] == ':' && i + 1 < f.size() && f[i + 1] == ':') lastColon = i + 1;
  }
  return lastColon == std::string_view::npos ? f : f.substr(lastColon + 1);
}

template <class T, class = void>
struct Codec;

struct Plan;

// One row of a record's field table. Built by Field<> and Inline<>; the functions are type-erased
// accessors of the member on a pointer to the record.
struct FieldDesc {
  std::string_view key;
  unsigned flags = 0;
  bool isInline = false;
  // Identities of the member and of the record it belongs to, for the coverage check.
  const void* member = nullptr;
  const void* owner = nullptr;
  void (*write)(Writer&, const void*) = nullptr;
  bool (*read)(Reader&, void*) = nullptr;
  bool (*isEmpty)(const void*) = nullptr;
  // Inline fields: the inner record (nullptr when an optional inner record is absent), created on
  // demand for reading, and the inner record's own table.
  const void* (*innerConst)(const void*) = nullptr;
  void* (*innerMut)(void*) = nullptr;
  std::span<const FieldDesc> (*innerFields)() = nullptr;
};

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using Class = C;
  using Type = T;
};

// One object per member and per record type; only their addresses are used, as identities that a
// constant expression can compare.
template <auto M>
inline constexpr char kMemberTag = 0;
template <class T>
inline constexpr char kTypeTag = 0;

template <class T>
concept Record = requires { T::JsonFields(); };

// ---- coverage: every member of a record is in its table or deliberately kept out ----

// A member of a record that is deliberately not encoded (see JsonKeptOut above).
struct KeptOutMember {
  const void* member = nullptr;
  const void* owner = nullptr;
};

template <auto... M>
constexpr std::array<KeptOutMember, sizeof...(M)> KeptOut() {
  return {KeptOutMember{&kMemberTag<M>, &kTypeTag<typename MemberOf<decltype(M)>::Class>}...};
}

// Converts only to a proper base class of T: T{BaseProbe<T>{}} compiles when T is an aggregate with a
// base class (bases come first in aggregate initialisation), which the counting cannot handle.
template <class T>
struct BaseProbe {
  template <class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
  operator B&() const;
};

// Whether the members of T can be counted by aggregate initialisation.
template <class T>
concept CountableMembers = std::is_aggregate_v<T> && !requires { T{BaseProbe<T>{}}; };

template <class T>
concept DeclaresUncounted = requires {
  { T::JsonUncounted } -> std::convertible_to<bool>;
} && T::JsonUncounted;

template <class T>
constexpr auto KeptOutOf() {
  if constexpr (requires { T::JsonKeptOut(); }) {
    return T::JsonKeptOut();
  } else {
    return std::array<KeptOutMember, 0>{};
  }
}

// What a record's table and kept-out list say about its members.
struct Coverage {
  bool foreign = false;   // a row or kept-out entry names a member of another type
  bool repeated = false;  // a member named twice (two rows, or a row and a kept-out entry)
  std::size_t named = 0;  // distinct members named
};

template <Record T>
constexpr Coverage CoverageOf() {
  const auto fields = T::JsonFields();
  const auto keptOut = KeptOutOf<T>();
  std::array<const void*, std::tuple_size_v<decltype(fields)> + std::tuple_size_v<decltype(keptOut)>> seen{};
  Coverage c;
  auto note = [&](const void* member, const void* owner) {
    if (owner != &kTypeTag<T>) c.foreign = true;
    for (std::size_t i = 0; i < c.named; ++i) {
      if (seen[i] == member) {
        c.repeated = true;
        return;
      }
    }
    seen[c.named++] = member;
  };
  for (const FieldDesc& f : fields) note(f.member, f.owner);
  for (const KeptOutMember& k : keptOut) note(k.member, k.owner);
  return c;
}

template <class T>
constexpr std::size_t MemberCount() {
  return boost::pfr::tuple_size_v<T>;
}

// True when T's table and kept-out list name each of its members exactly once and nothing else.
template <Record T>
constexpr bool CoversAllMembers() {
  if constexpr (!CountableMembers<T>) {
    return false;
  } else {
    constexpr Coverage c = CoverageOf<T>();
    return !c.foreign && !c.repeated && c.named == MemberCount<T>();
  }
}

// The table of T, once its coverage is proven; a failure names T in the instantiation notes.
template <Record T>
constexpr auto CheckedFields() {
  constexpr Coverage c = CoverageOf<T>();
  static_assert(!c.foreign, "json: every row of a record's field table (and of JsonKeptOut) must name a member of "
                            "that record itself");
  static_assert(!c.repeated, "json: a record's field table and JsonKeptOut must name each member only once");
  if constexpr (CountableMembers<T>) {
    static_assert(!DeclaresUncounted<T>,
                  "json: JsonUncounted is only for records whose members cannot be counted; this one can, drop it");
    constexpr std::size_t members = MemberCount<T>();
    constexpr std::size_t named = c.named;
    static_assert(named == members,
                  "json: a record's field table must cover every member of the record: give each missing member a "
                  "Field<> or Inline<> row, or name it in JsonKeptOut() with a comment saying why it stays out of "
                  "JSON");
  } else {
    static_assert(DeclaresUncounted<T>,
                  "json: the members of this record cannot be counted (it is not an aggregate, or it has a base "
                  "class): declare `static constexpr bool JsonUncounted = true;` with a comment saying why, and "
                  "keep its field table complete by hand");
  }
  return T::JsonFields();
}

template <Record T>
inline constexpr auto kFieldsOf = CheckedFields<T>();

template <class... F>
constexpr auto Fields(F... fields) {
  return std::array<FieldDesc, sizeof...(F)>{fields...};
}

template <auto M>
constexpr FieldDesc Field(std::string_view key, unsigned flags = 0) {
  using C = typename MemberOf<decltype(M)>::Class;
  using T = typename MemberOf<decltype(M)>::Type;
  FieldDesc d;
  d.key = key;
  d.flags = flags;
  d.member = &kMemberTag<M>;
  d.owner = &kTypeTag<C>;
  d.write = [](Writer& w, const void* c) { Codec<T>::Write(w, static_cast<const C*>(c)->*M); };
  d.read = [](Reader& r, void* c) { return Codec<T>::Read(r, static_cast<C*>(c)->*M); };
  d.isEmpty = [](const void* c) { return Codec<T>::IsEmpty(static_cast<const C*>(c)->*M); };
  return d;
}

template <class T>
struct InlineTarget {
  using Type = T;
  static const T* Get(const T& v) { return &v; }
  static T* Make(T& v) { return &v; }
};
template <class T>
struct InlineTarget<std::optional<T>> {
  using Type = T;
  static const T* Get(const std::optional<T>& v) { return v ? &*v : nullptr; }
  static T* Make(std::optional<T>& v) {
    if (!v) v.emplace();
    return &*v;
  }
};

// A record (or optional record) member whose keys stand at the outer level.
template <auto M>
constexpr FieldDesc Inline() {
  using C = typename MemberOf<decltype(M)>::Class;
  using T = typename MemberOf<decltype(M)>::Type;
  using Inner = typename InlineTarget<T>::Type;
  static_assert(Record<Inner>, "Inline<> needs a record with a field table");
  FieldDesc d;
  d.isInline = true;
  d.member = &kMemberTag<M>;
  d.owner = &kTypeTag<C>;
  d.innerConst = [](const void* c) -> const void* { return InlineTarget<T>::Get(static_cast<const C*>(c)->*M); };
  d.innerMut = [](void* c) -> void* { return InlineTarget<T>::Make(static_cast<C*>(c)->*M); };
  d.innerFields = [] { return std::span<const FieldDesc>(kFieldsOf<Inner>); };
  return d;
}

// ---- record plans: the flattened, clash-resolved field list of a record type ----

struct PlanEntry {
  std::string key;       // as matched when reading
  std::string rendered;  // ",\"key\":" escaped, as written (without the comma for the first key)
  unsigned flags = 0;
  std::vector<const FieldDesc*> steps;  // inline hops from the outer record, in order
  const FieldDesc* leaf = nullptr;
};

struct Plan {
  std::string_view typeName;
  std::vector<PlanEntry> entries;

  // REQUIRES: hint < entries.size() or hint == entries.size(). Returns nullptr for an unknown key.
  const PlanEntry* Find(std::string_view key, std::size_t& hint) const;
};

// Whether the reader takes the key `read` for a field keyed `key` when no field matches exactly: the two
// are equal without regard to ASCII case.
bool KeysMatch(std::string_view read, std::string_view key);

Plan BuildPlan(std::string_view typeName, std::span<const FieldDesc> fields);
void WriteRecord(Writer& w, const Plan& plan, const void* record);
bool ReadRecord(Reader& r, const Plan& plan, void* record);

template <Record T>
const Plan& PlanOf() {
  static const Plan plan = BuildPlan(TypeName<T>(), std::span<const FieldDesc>(kFieldsOf<T>));
  return plan;
}

// ---- codecs ----

template <class T>
concept CustomJSON = requires(const T& c, T& m, Writer& w, Reader& r) {
  { c.WriteJSON(w) };
  { m.ReadJSON(r) } -> std::convertible_to<bool>;
};

template <class T>
bool IsEmptyValue(const T& v) {
  return Codec<T>::IsEmpty(v);
}

template <class T>
std::string TypeNameOf() {
  if constexpr (requires { Codec<T>::Name(); }) {
    return std::string(Codec<T>::Name());
  } else {
    return std::string(TypeName<T>());
  }
}

template <Record T>
struct Codec<T, std::enable_if_t<!CustomJSON<T>>> {
  static void Write(Writer& w, const T& v) { WriteRecord(w, PlanOf<T>(), &v); }
  static bool Read(Reader& r, T& v) {
    if (r.TryNull()) return true;
    return !r.Failed() && ReadRecord(r, PlanOf<T>(), &v);
  }
  static bool IsEmpty(const T&) { return false; }
};

template <CustomJSON T>
struct Codec<T> {
  static void Write(Writer& w, const T& v) { v.WriteJSON(w); }
  static bool Read(Reader& r, T& v) { return v.ReadJSON(r); }
  static bool IsEmpty(const T& v) {
    if constexpr (requires { v.IsEmptyJSON(); }) {
      return v.IsEmptyJSON();
    } else {
      return false;
    }
  }
};

template <>
struct Codec<bool> {
  static std::string_view Name() { return "bool"; }
  static void Write(Writer& w, bool v) { w.Bool(v); }
  static bool Read(Reader& r, bool& v) { return r.TryNull() ? true : r.ReadBool(v); }
  static bool IsEmpty(bool v) { return !v; }
};

template <class T>
constexpr std::string_view IntName() {
  if constexpr (std::is_signed_v<T>) {
    if constexpr (sizeof(T) == 1) return "int8";
    else if constexpr (sizeof(T) == 2) return "int16";
    else if constexpr (sizeof(T) == 4) return "int32";
    else return "int64";
  } else {
    if constexpr (sizeof(T) == 1) return "uint8";
    else if constexpr (sizeof(T) == 2) return "uint16";
    else if constexpr (sizeof(T) == 4) return "uint32";
    else return "uint64";
  }
}

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static std::string_view Name() { return IntName<T>(); }
  static void Write(Writer& w, T v) {
    if constexpr (std::is_signed_v<T>) w.Int(v);
    else w.Uint(v);
  }
  static bool Read(Reader& r, T& v) {
    if (r.TryNull()) return true;
    if constexpr (std::is_signed_v<T>) {
      std::int64_t x;
      if (!r.ReadInt(x, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), Name())) return false;
      v = static_cast<T>(x);
    } else {
      std::uint64_t x;
      if (!r.ReadUint(x, std::numeric_limits<T>::max(), Name())) return false;
      v = static_cast<T>(x);
    }
    return true;
  }
  static bool IsEmpty(T v) { return v == 0; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
  using U = std::underlying_type_t<T>;
  static void Write(Writer& w, T v) { Codec<U>::Write(w, static_cast<U>(v)); }
  static bool Read(Reader& r, T& v) {
    U u = static_cast<U>(v);
    if (!Codec<U>::Read(r, u)) return false;
    v = static_cast<T>(u);
    return true;
  }
  static bool IsEmpty(T v) { return static_cast<U>(v) == 0; }
};

template <>
struct Codec<double> {
  static std::string_view Name() { return "float64"; }
  static void Write(Writer& w, double v) { w.Double(v); }
  static bool Read(Reader& r, double& v) { return r.TryNull() ? true : r.ReadDouble(v, Name()); }
  static bool IsEmpty(double v) { return v == 0; }
};

template <>
struct Codec<std::string> {
  static std::string_view Name() { return "string"; }
  static void Write(Writer& w, const std::string& v) { w.String(v); }
  static bool Read(Reader& r, std::string& v) { return r.TryNull() ? true : r.ReadString(v); }
  static bool IsEmpty(const std::string& v) { return v.empty(); }
};

template <>
struct Codec<Time> {
  static std::string_view Name() { return "Time"; }
  static void Write(Writer& w, const Time& v);
  static bool Read(Reader& r, Time& v);
  static bool IsEmpty(const Time&) { return false; }
};

template <>
struct Codec<ObjectId> {
  static std::string_view Name() { return "ObjectID"; }
  static void Write(Writer& w, const ObjectId& v);
  static bool Read(Reader& r, ObjectId& v);
  static bool IsEmpty(const ObjectId&) { return false; }
};

template <>
struct Codec<Duration> {
  static std::string_view Name() { return "Duration"; }
  static void Write(Writer& w, Duration v) { w.Int(v.count()); }
  static bool Read(Reader& r, Duration& v) {
    std::int64_t n = v.count();
    if (r.TryNull()) return true;
    if (!r.ReadInt(n, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), Name())) return false;
    v = Duration(n);
    return true;
  }
  static bool IsEmpty(Duration v) { return v.count() == 0; }
};

template <>
struct Codec<Bytes> {
  static std::string_view Name() { return "[]uint8"; }
  static void Write(Writer& w, const Bytes& v);
  static bool Read(Reader& r, Bytes& v);
  static bool IsEmpty(const Bytes& v) { return v.data.empty(); }
};

template <>
struct Codec<RawJSON> {
  static std::string_view Name() { return "RawMessage"; }
  static void Write(Writer& w, const RawJSON& v);
  static bool Read(Reader& r, RawJSON& v);
  static bool IsEmpty(const RawJSON& v) { return v.text.empty(); }
};

template <>
struct Codec<EncodedJSON> {
  static void Write(Writer& w, const EncodedJSON& v) { w.Raw(v.text); }
  static bool IsEmpty(const EncodedJSON& v) { return v.text.empty(); }
};

template <class T>
struct Codec<List<T>> {
  static std::string Name() { return "[]" + TypeNameOf<T>(); }
  static void Write(Writer& w, const List<T>& v) {
    if (v.IsNull() && v.empty()) return w.Null();
    w.Char('[');
    bool first = true;
    for (const auto& item : v) {
      if (!first) w.Char(',');
      first = false;
      Codec<T>::Write(w, item);
    }
    w.Char(']');
  }
  static bool Read(Reader& r, List<T>& v) {
    if (r.TryNull()) {
      v.SetNull();
      return true;
    }
    const Kind k = r.Peek();
    if (k != Kind::Array) return k == Kind::Invalid ? r.Skip() : r.TypeError(JsonKindName(k), Name());
    v.clear();
    v.MarkFilled();
    return r.ReadArray([&] { return Codec<T>::Read(r, v.emplace_back()); });
  }
  static bool IsEmpty(const List<T>& v) { return v.empty(); }
};

template <class V>
struct Codec<Map<V>> {
  static std::string Name() { return "map[string]" + TypeNameOf<V>(); }
  static void Write(Writer& w, const Map<V>& v) {
    if (v.IsNull() && v.empty()) return w.Null();
    w.Char('{');
    bool first = true;
    for (const auto& [key, value] : v) {
      if (!first) w.Char(',');
      first = false;
      w.String(key);
      w.Char(':');
      Codec<V>::Write(w, value);
    }
    w.Char('}');
  }
  static bool Read(Reader& r, Map<V>& v) {
    if (r.TryNull()) {
      v.SetNull();
      return true;
    }
    const Kind k = r.Peek();
    if (k != Kind::Object) return k == Kind::Invalid ? r.Skip() : r.TypeError(JsonKindName(k), Name());
    v.MarkFilled();
    return r.ReadObject([&](std::string_view key) {
      V value{};
      if (!Codec<V>::Read(r, value)) return false;
      v[std::string(key)] = std::move(value);
      return true;
    });
  }
  static bool IsEmpty(const Map<V>& v) { return v.empty(); }
};

template <class T>
struct Codec<std::optional<T>> {
  static std::string Name() { return "*" + TypeNameOf<T>(); }
  static void Write(Writer& w, const std::optional<T>& v) {
    if (!v) return w.Null();
    Codec<T>::Write(w, *v);
  }
  static bool Read(Reader& r, std::optional<T>& v) {
    if (r.TryNull()) {
      v.reset();
      return true;
    }
    if (r.Failed()) return false;
    if (!v) v.emplace();
    return Codec<T>::Read(r, *v);
  }
  static bool IsEmpty(const std::optional<T>& v) { return !v.has_value(); }
};

// ---- entry points ----

// A syntax error anywhere in the text outranks a type error met before it, so that a message always
// names the first thing wrong with the text as a whole.
Error DecodeError(std::string_view text, const Error& err);

template <class T>
Result<void> EncodeTo(const T& value, std::string& out) {
  Writer w(out);
  Codec<T>::Write(w, value);
  if (w.Failed()) return Fail(w.Err());
  return {};
}

template <class T>
Result<std::string> Encode(const T& value) {
  std::string out;
  out.reserve(256);
  if (auto r = EncodeTo(value, out); !r) return Fail(r.error());
  return out;
}

// Decodes into an existing value: absent keys keep what it holds. On error the value may be partly
// changed; decode into a copy when that matters.
template <class T>
Result<void> DecodeInto(std::string_view text, T& value) {
  Reader r(text);
  r.SetRootType(TypeName<T>());
  if (r.Peek() == Kind::Invalid) {
    r.Skip();
    return Fail(r.Err());
  }
  if (!Codec<T>::Read(r, value) || !r.Finish()) return Fail(DecodeError(text, r.Err()));
  return {};
}

template <class T>
Result<T> Decode(std::string_view text) {
  T value{};
  if (auto r = DecodeInto(text, value); !r) return Fail(r.error());
  return value;
}

}  // namespace platform::json
