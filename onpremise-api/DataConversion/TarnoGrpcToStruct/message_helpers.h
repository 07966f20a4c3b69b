// Small shapes that several message-to-record converters of this folder share.
//
// PresentOrNull: a nested message as the "or none" converters take it, null when the field is unset, so
//   that they can tell an absent message from an empty one.
// ConvertAllPresent: one record per message with a converter that cannot fail; the list is present ([])
//   even when there are no messages.
// AppendUntilFailure: the records of the messages before the first one whose conversion fails, and that
//   error; the list stays unset (null) when nothing was appended.
// ReportedWithBreadcrumbs / ReportedPlainly: a step's result passed on unchanged, its failure first
//   reported with CaptureError (request breadcrumbs) or plainly (none).
//
// Thread safety: pure functions.
#pragma once

#include <cstddef>
#include <utility>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/json/values.h"
#include "onpremise-api/DataConversion/frame.h"

namespace TarnoGrpcToStruct {

template <class Msg>
const Msg* PresentOrNull(bool has, const Msg& message) {
  return has ? &message : nullptr;
}

template <class Rec, class Msg, class F>
platform::List<Rec> ConvertAllPresent(const DataConversion::Repeated<Msg>& messages, F&& convert) {
  auto out = platform::List<Rec>::Empty();
  out.reserve(static_cast<std::size_t>(messages.size()));
  for (const auto& m : messages) out.push_back(convert(m));
  return out;
}

template <class Rec, class Msg, class F>
DataConversion::Partial<platform::List<Rec>> AppendUntilFailure(const DataConversion::Repeated<Msg>& messages,
                                                                F&& convert) {
  DataConversion::Partial<platform::List<Rec>> out;
  for (const auto& m : messages) {
    platform::Result<Rec> rec = convert(m);
    if (!rec) {
      out.Err = rec.error();
      return out;
    }
    out.Value.push_back(std::move(*rec));
  }
  return out;
}

template <class T>
platform::Result<T> ReportedWithBreadcrumbs(const platform::Context& ctx, platform::Result<T> result) {
  if (!result) DataConversion::ReportWithBreadcrumbs(ctx, result.error());
  return result;
}

template <class T>
platform::Result<T> ReportedPlainly(platform::Result<T> result) {
  if (!result) DataConversion::ReportPlain(result.error());
  return result;
}

}  // namespace TarnoGrpcToStruct
