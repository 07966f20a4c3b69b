// The conversion frame: what every converter between the shared records and the cloud messages has in
// common. Converters live in TarnoStructToGrpc (record to message) and TarnoGrpcToStruct (message to
// record), one file per domain; they own nothing, keep nothing between calls and never change their
// input, so any thread may call any converter at any time.
//
// Shapes (the context is the caller's request context; it carries the trace and the error-report
// breadcrumbs, and a converter that opens a span hands the span's context to the converters it calls):
//   1. record to message, single:  Msg ConvertX(ctx, const Rec&), or std::optional<Msg> (no message for
//      an absent sub-record or a failure that shows only as the missing message), or Result<Msg>.
//   2. record to message, list:    RepeatedPtrField<Msg> ConvertXs(ctx, const List<Rec>&), one message
//      per record in order; or Partial<RepeatedPtrField<Msg>> when the element converter can fail.
//   3. message to record, single:  Result<Rec> ConvertX(ctx, const Msg&), an absent nested message being
//      read as its default instance; or Result<std::optional<Rec>> ConvertX(ctx, const Msg*) where an
//      absent message (nullptr) gives no record.
//   4. message to record, list:    Partial<List<Rec>> ConvertXs(ctx, const RepeatedPtrField<Msg>&): a list
//      as long as the input, converted in order; the first failure stops it and comes back with the list
//      as far as it was filled (default records at the failing place and after) and that error.
// Some converters take no context (and open no span), as their domain's rules say.
//
// Errors pass up unwrapped: the caller of an outer converter receives the very error of the innermost
// failing step. Each step reports by its own rule: with CustomSentry::CaptureError (request breadcrumbs),
// as a plain report (platform::sentry::CaptureException, no breadcrumbs) or not at all.
//
// Shared value rules:
//   - Object id out: 24 lower-case hex digits, the zero id as 24 zeros. In: exactly 24 hex digits of
//     either case; another length fails with "the provided hex string is not a valid ObjectID", a bad
//     character with an error naming it. Per field an id is required, optional (empty text is the zero
//     id) or lenient (anything unreadable is the zero id, silently). Id lists go through
//     ArrayToPrimitiveObjectId (each bad text the zero id, reported plainly).
//   - Time out: Unix seconds or milliseconds, fixed per field, rounded toward the earlier instant (also
//     before 1970); the zero time goes out as -62135596800 s / -62135596800000 ms. In: the instant that
//     many units after the epoch, in the machine's zone; 0 is the epoch, not the zero time.
//   - A free JSON object carried in bytes: "when present" forms map an absent map to empty bytes and
//     back; "always" forms encode an absent map as null and decode even empty bytes (which fail).
//
// Thread safety: every function here is pure; safe from any thread.
#pragma once

#include <google/protobuf/repeated_field.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"

namespace DataConversion {

// Span types of the three packages; the span's name is the converter's own name.
inline constexpr std::string_view SpanTypeStructToGrpc = "DataConversionTarnoStructToGrpc";
inline constexpr std::string_view SpanTypeGrpcToStruct = "DataConversionTarnoGrpcToStruct";
inline constexpr std::string_view SpanTypeDataConversion = "DataConversion";

template <class T>
using Repeated = google::protobuf::RepeatedPtrField<T>;

// A converter's result that keeps what was converted when a step fails: the value as far as it was
// filled and the failing step's error (empty on success). Lists and a few records come back this way,
// because some callers keep what a failure leaves.
template <class T>
struct Partial {
  T Value{};
  platform::Error Err;

  bool Ok() const { return Err.Empty(); }
  // For the callers that drop what a failure leaves.
  platform::Result<T> ToResult() && {
    if (!Err.Empty()) return platform::Fail(std::move(Err));
    return std::move(Value);
  }
};

// ---- reporting ----

// Reports `err` with the request's breadcrumbs (CustomSentry::CaptureError) and returns it.
platform::Error ReportWithBreadcrumbs(const platform::Context& ctx, platform::Error err);
// Reports `err` without breadcrumbs and returns it.
platform::Error ReportPlain(platform::Error err);

// ---- object ids ----

std::string IdToGrpc(const platform::ObjectId& id);
// Required: the text must be 24 hexadecimal digits.
platform::Result<platform::ObjectId> IdFromGrpc(std::string_view text);
// Optional: the empty text is the zero id, any other text is required.
platform::Result<platform::ObjectId> OptionalIdFromGrpc(std::string_view text);
// Lenient: a text that does not read is the zero id, without error or report.
platform::ObjectId LenientIdFromGrpc(std::string_view text);

void IdsToGrpc(const platform::List<platform::ObjectId>& ids, Repeated<std::string>* out);
// Through ArrayToPrimitiveObjectId: same length and order, each bad text the zero id and reported.
platform::List<platform::ObjectId> IdsFromGrpc(const Repeated<std::string>& texts);

// ---- times ----

std::int64_t TimeToSeconds(const platform::Time& t);
std::int64_t TimeToMillis(const platform::Time& t);
// In the machine's zone.
platform::Time TimeFromSeconds(std::int64_t seconds);
platform::Time TimeFromMillis(std::int64_t milliseconds);
// For the fields whose rules send 0 for a time never set and read 0 as a time never set.
std::int64_t TimeToSecondsOrZero(const platform::Time& t);
std::int64_t TimeToMillisOrZero(const platform::Time& t);
platform::Time TimeFromSecondsOrUnset(std::int64_t seconds);
platform::Time TimeFromMillisOrUnset(std::int64_t milliseconds);

// ---- free JSON objects carried in bytes (M is a platform::Map) ----

// Absent map: empty bytes.
template <class M>
platform::Result<std::string> EncodeJSONWhenPresent(const M& map) {
  if (map.IsNull()) return std::string();
  return platform::json::Encode(map);
}

// Absent map: the text null.
template <class M>
platform::Result<std::string> EncodeJSONAlways(const M& map) {
  return platform::json::Encode(map);
}

// Empty bytes and null give an absent map; {} a present, empty one.
template <class M>
platform::Result<M> DecodeJSONWhenPresent(std::string_view bytes) {
  if (bytes.empty()) return M();
  return platform::json::Decode<M>(bytes);
}

// Decodes even empty bytes, which fail with the decoder's syntax error; null gives an absent map.
template <class M>
platform::Result<M> DecodeJSONAlways(std::string_view bytes) {
  return platform::json::Decode<M>(bytes);
}

// ---- lists of plain values ----

// A copy of repeated texts or numbers; an empty input leaves the list absent.
template <class T, class R>
platform::List<T> CopyListFromGrpc(const R& repeated) {
  platform::List<T> out;
  for (const auto& v : repeated) out.push_back(static_cast<T>(v));
  return out;
}

// The same, but an empty input gives a present, empty list.
template <class T, class R>
platform::List<T> CopyListFromGrpcPresent(const R& repeated) {
  auto out = CopyListFromGrpc<T>(repeated);
  out.MarkFilled();
  return out;
}

template <class T, class R>
void CopyListToGrpc(const platform::List<T>& list, R* out) {
  for (const auto& v : list) {
    if constexpr (std::is_same_v<R, Repeated<std::string>>) {
      *out->Add() = v;
    } else {
      out->Add(v);
    }
  }
}

// ---- name-change policy ----

// "allowed" 1, "required" 2, any other text 0.
TarnoEndpointAPI_gRPC::NameChangePolicy NameChangePolicyToGrpc(std::string_view policy);
// 1 "allowed", 2 "required", any other number "not_allowed".
std::string NameChangePolicyFromGrpc(int value);

// ---- list runners ----

// Shape 4: converts each message with `convert` (a function of one message returning Result<Rec>) into a
// list as long as the input; the first failure stops it with the list as filled so far.
template <class Rec, class Msg, class F>
Partial<platform::List<Rec>> ConvertEach(const Repeated<Msg>& messages, F&& convert) {
  Partial<platform::List<Rec>> out;
  out.Value.resize(static_cast<std::size_t>(messages.size()));
  for (int i = 0; i < messages.size(); ++i) {
    platform::Result<Rec> rec = convert(messages.Get(i));
    if (!rec) {
      out.Err = rec.error();
      return out;
    }
    out.Value[static_cast<std::size_t>(i)] = std::move(*rec);
  }
  return out;
}

// Shape 2 with a failing element converter (a function of one record returning Result<Msg>): one
// message per record; the first failure stops it, leaving empty messages at the failing place and after.
template <class Msg, class Rec, class F>
Partial<Repeated<Msg>> ConvertEachToGrpc(const platform::List<Rec>& records, F&& convert) {
  Partial<Repeated<Msg>> out;
  out.Value.Reserve(static_cast<int>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) out.Value.Add();
  for (std::size_t i = 0; i < records.size(); ++i) {
    platform::Result<Msg> msg = convert(records[i]);
    if (!msg) {
      out.Err = msg.error();
      return out;
    }
    *out.Value.Mutable(static_cast<int>(i)) = std::move(*msg);
  }
  return out;
}

// Shape 2 with an element converter that cannot fail (a function of one record returning the message,
// or std::optional of it): one message per record in order, an empty message where none was made.
template <class Msg, class Rec, class F>
Repeated<Msg> ConvertAllToGrpc(const platform::List<Rec>& records, F&& convert) {
  Repeated<Msg> out;
  out.Reserve(static_cast<int>(records.size()));
  for (const auto& record : records) {
    auto msg = convert(record);
    if constexpr (std::is_same_v<decltype(msg), std::optional<Msg>>) {
      *out.Add() = msg ? std::move(*msg) : Msg();
    } else {
      *out.Add() = std::move(msg);
    }
  }
  return out;
}

}  // namespace DataConversion
