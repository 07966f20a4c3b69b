// Endpoint: a route's handler made from the operation it calls and the inputs it declares, so that the
// work every handler shares is written once:
//
//   1. path parameters are read by name in the order the path names them and parsed by kind (Text, Id,
//      Int, UInt); the first failure answers 400 with the parser's message (Id can answer another status and
//      report the failure; Text refuses what path_texts.h says) and ends the request;
//   2. then the body is decoded into its record (Body<T>); a failure answers 400 with the decoder's
//      message, and so does an identifier of the body that body_identifiers.h refuses; where the route
//      asks for it, the record is encoded again as indented JSON and kept in the request context under
//      "payload" for error reports;
//   3. the operation is called with the request context first and the inputs in their declared order;
//   4. its Result becomes the answer: a value is encoded as JSON with 200 (an EncodedJSON is sent as it
//      is), after the secrets of a record that holds them are blanked (DataStructures/answer_secrets.h),
//      a Result<void> is an empty 200,
//      an error is answered with the JSON error object and the status of the route's Failures
//      (statuses.h).
//
// The operation is a member function of an area of the business logic (&Logic::Tabs::AddItemToBill) or
// of its core, or any callable taking (Area&, const platform::Context&, inputs...) and returning a
// platform::Result, where Area is an area, the core, or the root (Logic::Root) for a handler that
// needs more than one of them. The endpoint holds the root, so the area outlives every request.
//
// Endpoint::Params names the path parameters the handler reads; the route table refuses, at
// registration, a route whose pattern lacks one of them (a misspelt name would otherwise read as "").
//
// Thread safety: the handler of an Endpoint may run on any number of threads at once.
#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "libs/CommonLib/Decimal/decimal.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/DataStructures/answer_secrets.h"
#include "onpremise-api/HTTP_API/body_identifiers.h"
#include "onpremise-api/HTTP_API/path_texts.h"
#include "onpremise-api/HTTP_API/router.h"
#include "onpremise-api/HTTP_API/statuses.h"
#include "onpremise-api/Logic/areas.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace HTTP_API {

// ---- inputs ----

// A path parameter passed on as text. With `Required`, an empty text answers 400 with that message before
// the operation runs; a text the store or the cloud cannot take answers 400 as path_texts.h says.
struct Text {
  std::string_view Name;
  std::string_view Required = {};
};

// A path parameter parsed as an object id (24 hexadecimal digits). A failure answers `Status` with the
// parser's message (or with `Text` when the route fixes one) and, with `Report`, files an error report.
struct Id {
  std::string_view Name;
  unsigned Status = 400;
  bool Report = false;
  std::string_view Text = {};
};

// A path parameter parsed as a signed 64-bit decimal integer.
struct Int {
  std::string_view Name;
};

// A path parameter parsed as an unsigned 64-bit decimal integer: digits only, no sign.
struct UInt {
  std::string_view Name;
};

// How a decoded body is kept for error reports: not at all, or indented by a tab or by two blanks.
enum class Payload { None, Tabs, Spaces };

// The request body decoded into T. Redact, when set, blanks secrets (card codes, wallet cards) in the copy
// kept for error reports; the operation still gets the body as sent.
//
// T is the whole record the route's body is, never a cut-down copy holding only what the operation uses:
// a key the copy lacked would be skipped unchecked, so a body with a value of the wrong kind under it
// would be taken. Keys T lacks are skipped; a key left out, or null for a plain value, leaves the zero
// value, as the front ends have always relied on.
template <class T>
struct Body {
  Payload Keep = Payload::None;
  void (*Redact)(T&) = nullptr;
};

// A fixed argument of the operation.
template <class T>
struct Value {
  T V;
};

// How each kind of input is read. Read answers the request and returns false on failure.
template <class In>
struct Input;

template <>
struct Input<Text> {
  using Type = std::string;
  static constexpr bool kPath = true;
  static bool Read(const Text& in, Request& r, std::string_view text, std::optional<Type>& out) {
    if (text.empty() && !in.Required.empty()) {
      r.AbortWithError(400, in.Required);
      return false;
    }
    if (auto refused = PathTextRefusal(in.Name, text)) {
      r.AbortWithError(400, *refused);
      return false;
    }
    out.emplace(text);
    return true;
  }
};

template <>
struct Input<Id> {
  using Type = platform::ObjectId;
  static constexpr bool kPath = true;
  static bool Read(const Id& in, Request& r, std::string_view text, std::optional<Type>& out) {
    auto id = platform::ObjectId::FromHex(text);
    if (!id) {
      if (in.Report) CustomSentry::CaptureError(r.Ctx(), id.error());
      r.AbortWithError(in.Status, in.Text.empty() ? std::string_view(id.error().Message()) : in.Text);
      return false;
    }
    out.emplace(*id);
    return true;
  }
};

template <>
struct Input<Int> {
  using Type = std::int64_t;
  static constexpr bool kPath = true;
  static bool Read(const Int&, Request& r, std::string_view text, std::optional<Type>& out) {
    auto number = Decimal::ParseInt(text);
    if (!number) {
      r.AbortWithError(400, number.error().Message());
      return false;
    }
    out.emplace(*number);
    return true;
  }
};

template <>
struct Input<UInt> {
  using Type = std::uint64_t;
  static constexpr bool kPath = true;
  static bool Read(const UInt&, Request& r, std::string_view text, std::optional<Type>& out) {
    std::uint64_t number = 0;
    const char* last = text.data() + text.size();
    const auto [end, failure] = std::from_chars(text.data(), last, number);
    if (text.empty() || failure != std::errc() || end != last) {
      const char* why = failure == std::errc::result_out_of_range ? "value out of range" : "invalid syntax";
      r.AbortWithError(400, "parsing \"" + std::string(text) + "\" as an unsigned integer: " + why);
      return false;
    }
    out.emplace(number);
    return true;
  }
};

template <class T>
struct Input<Body<T>> {
  using Type = T;
  static constexpr bool kPath = false;
  static bool Read(const Body<T>& in, Request& r, std::optional<Type>& out) {
    out.emplace();
    if (!r.BindJSON(*out)) return false;
    if constexpr (requires { IdentifiersRefusal(*out); }) {
      if (auto refused = IdentifiersRefusal(*out)) {
        r.AbortWithError(400, *refused);
        return false;
      }
    }
    if (in.Keep != Payload::None) {
      const char* indent = in.Keep == Payload::Tabs ? "\t" : "  ";
      if (in.Redact) {
        T kept = *out;
        in.Redact(kept);
        r.SetCtx(usercontext::WithPayload(r.Ctx(), kept, indent));
      } else {
        r.SetCtx(usercontext::WithPayload(r.Ctx(), *out, indent));
      }
    }
    return true;
  }
};

template <class T>
struct Input<Value<T>> {
  using Type = T;
  static constexpr bool kPath = false;
  static bool Read(const Value<T>& in, Request&, std::optional<Type>& out) {
    out.emplace(in.V);
    return true;
  }
};

// ---- the endpoint ----

struct Endpoint {
  std::vector<std::string_view> Params;  // the path parameters the handler reads
  Handler Run;
};

// Reprints of a bill or slip that is not stored answer as a success: there is nothing to print.
inline platform::Result<void> PrintedUnlessMissing(platform::Result<void> printed) {
  if (!printed && printed.error().Is(InternalErrors::ErrNotFound)) return {};
  return printed;
}

// A handler written by hand (routes whose answers fit no operation), reading the named parameters.
inline Endpoint Custom(Handler run, std::vector<std::string_view> params = {}) {
  return {std::move(params), std::move(run)};
}

namespace endpoint_detail {

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<platform::Result<T>> : std::true_type {};

// Answers the operation's result (step 4 of the header).
template <class T>
void answer(Request& r, platform::Result<T>& result, const Failures& failures) {
  if (!result) {
    const auto a = AnswerFor(result.error(), failures);
    r.AbortWithError(a.Status, a.Text);
    return;
  }
  if constexpr (std::is_void_v<T>) {
    r.Status(200);
  } else if constexpr (std::is_same_v<T, platform::EncodedJSON>) {
    r.TakeJSON(200, std::move(result->text));
  } else {
    if constexpr (DataStructures::HoldsSecrets<T>) DataStructures::BlankSecrets(*result);
    auto json = platform::json::Encode(*result);
    if (!json) {
      r.AbortWithError(500, json.error().Message());
      return;
    }
    r.TakeJSON(200, std::move(*json));
  }
}

// The area an operation is called on: the class of a member function, the first parameter of a callable.
template <class T>
struct FirstParameter;
template <class R, class A, class... Args>
struct FirstParameter<R (*)(A&, Args...)> {
  using Type = A;
};
template <class R, class F, class A, class... Args>
struct FirstParameter<R (F::*)(A&, Args...) const> {
  using Type = A;
};
template <class Op>
struct AreaOf {
  using Type = typename FirstParameter<decltype(&Op::operator())>::Type;
};
template <class R, class A, class... Args>
struct AreaOf<R (A::*)(Args...)> {
  using Type = A;
};
template <class R, class A, class... Args>
struct AreaOf<R (*)(A&, Args...)> {
  using Type = A;
};

// The area `A` of the root, holding the root; the root itself for a handler that takes it.
template <class A>
std::shared_ptr<A> areaOf(std::shared_ptr<Logic::Root> root) {
  if constexpr (std::is_same_v<A, Logic::Root>) {
    return root;
  } else {
    A& area = Logic::AreaOf<A>(*root);
    return std::shared_ptr<A>(std::move(root), &area);
  }
}

}  // namespace endpoint_detail

// The endpoint that calls `op` on its area of `root` with `inputs`; see the header comment.
template <class Op, class... In>
Endpoint Call(std::shared_ptr<Logic::Root> root, Op op, Failures failures, In... inputs) {
  auto c = endpoint_detail::areaOf<typename endpoint_detail::AreaOf<Op>::Type>(std::move(root));
  Endpoint e;
  (
      [&] {
        if constexpr (requires { inputs.Name; }) e.Params.push_back(inputs.Name);
      }(),
      ...);
  e.Run = [c = std::move(c), op, failures = std::move(failures),
           inputs = std::make_tuple(std::move(inputs)...)](Request& r) {
    std::tuple<std::optional<typename Input<In>::Type>...> slots;
    auto readAll = [&]<std::size_t... I>(std::index_sequence<I...>) {
      // Path parameters in the order the path names them, then the body and fixed values.
      for (const auto& [name, text] : r.Params()) {
        const bool ok = ([&] {
          using Kind = Input<std::tuple_element_t<I, std::tuple<In...>>>;
          if constexpr (Kind::kPath) {
            if (std::get<I>(inputs).Name == name && !std::get<I>(slots)) {
              return Kind::Read(std::get<I>(inputs), r, text, std::get<I>(slots));
            }
          }
          return true;
        }() && ...);
        if (!ok) return false;
      }
      return ([&] {
        using Kind = Input<std::tuple_element_t<I, std::tuple<In...>>>;
        if constexpr (!Kind::kPath) return Kind::Read(std::get<I>(inputs), r, std::get<I>(slots));
        return true;
      }() && ...);
    };
    constexpr auto indexes = std::index_sequence_for<In...>{};
    if (!readAll(indexes)) return;
    auto result = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return std::invoke(op, *c, r.Ctx(), std::move(*std::get<I>(slots))...);
    }(indexes);
    static_assert(endpoint_detail::IsResult<decltype(result)>::value, "an operation returns a platform::Result");
    endpoint_detail::answer(r, result, failures);
  };
  return e;
}

}  // namespace HTTP_API
