/*
 * Turns single values between the form the records hold and the form the messages carry: object
 * ids, times and the name-change policy, plus two helpers that report an error and hand it back.
 * The readers of one id differ in what an unreadable text becomes, an error or the zero id. The
 * "OrZero" and "OrUnset" time forms handle the value 0 themselves and otherwise give what the
 * plain forms give. Nothing is kept between calls.
 */
#include "onpremise-api/DataConversion/frame.h"

#include <vector>

#include "libs/CommonLib/CommonFunctions/common_functions.h"
#include "libs/platform/sentry/capture.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"

namespace DataConversion {

platform::Error ReportWithBreadcrumbs(const platform::Context& ctx, platform::Error err) {
  CustomSentry::CaptureError(ctx, err);
  return err;
}

// Handing the error back lets a caller report and fail in one expression, as GetTimePeriod does.
platform::Error ReportPlain(platform::Error err) {
  platform::sentry::CaptureException(err);
  return err;
}

std::string IdToGrpc(const platform::ObjectId& id) { return id.Hex(); }

platform::Result<platform::ObjectId> IdFromGrpc(std::string_view text) { return platform::ObjectId::FromHex(text); }

platform::Result<platform::ObjectId> OptionalIdFromGrpc(std::string_view text) {
  // This test has to come first, because FromHex rejects the empty text like any other wrong
  // length.
  if (text.empty()) return platform::ObjectId();
  return platform::ObjectId::FromHex(text);
}

platform::ObjectId LenientIdFromGrpc(std::string_view text) {
  // The error is dropped here, so the caller cannot tell an unreadable text from 24 zeros.
  auto id = platform::ObjectId::FromHex(text);
  return id ? *id : platform::ObjectId();
}

void IdsToGrpc(const platform::List<platform::ObjectId>& ids, Repeated<std::string>* out) {
  // Reserve takes the total capacity, so the present size is added; the ids are appended after
  // what the field already holds.
  out->Reserve(out->size() + static_cast<int>(ids.size()));
  for (const auto& id : ids) *out->Add() = id.Hex();
}

platform::List<platform::ObjectId> IdsFromGrpc(const Repeated<std::string>& texts) {
  return platform::List<platform::ObjectId>(
      CommonFunctions::ArrayToPrimitiveObjectId(std::vector<std::string>(texts.begin(), texts.end())));
}

std::int64_t TimeToSeconds(const platform::Time& t) { return t.Unix(); }
std::int64_t TimeToMillis(const platform::Time& t) { return t.UnixMilli(); }

platform::Time TimeFromSeconds(std::int64_t seconds) { return platform::Time::Unix(seconds, 0, platform::Zone::Local()); }
platform::Time TimeFromMillis(std::int64_t milliseconds) {
  return platform::Time::UnixMilli(milliseconds, platform::Zone::Local());
}

std::int64_t TimeToSecondsOrZero(const platform::Time& t) { return t.IsZero() ? 0 : t.Unix(); }
std::int64_t TimeToMillisOrZero(const platform::Time& t) { return t.IsZero() ? 0 : t.UnixMilli(); }
// Here 0 means "not set", so a time within the first second of 1970, sent as 0, also comes back as
// the zero time.
platform::Time TimeFromSecondsOrUnset(std::int64_t seconds) {
  return seconds == 0 ? platform::Time() : TimeFromSeconds(seconds);
}
platform::Time TimeFromMillisOrUnset(std::int64_t milliseconds) {
  return milliseconds == 0 ? platform::Time() : TimeFromMillis(milliseconds);
}

TarnoEndpointAPI_gRPC::NameChangePolicy NameChangePolicyToGrpc(std::string_view policy) {
  namespace policies = DataStructures::NameChangePolicy;
  // The comparison is exact: "Allowed" with a capital matches neither line and ends as not
  // allowed.
  if (policy == policies::Allowed) return TarnoEndpointAPI_gRPC::NAME_CHANGE_ALLOWED;
  if (policy == policies::Required) return TarnoEndpointAPI_gRPC::NAME_CHANGE_REQUIRED;
  return TarnoEndpointAPI_gRPC::NAME_CHANGE_NOT_ALLOWED;
}

// Takes a plain number, so a value outside the known ones, such as 7, still gets an answer through
// the default branch.
std::string NameChangePolicyFromGrpc(int value) {
  switch (value) {
    case TarnoEndpointAPI_gRPC::NAME_CHANGE_ALLOWED:
      return std::string(DataStructures::NameChangePolicy::Allowed);
    case TarnoEndpointAPI_gRPC::NAME_CHANGE_REQUIRED:
      return std::string(DataStructures::NameChangePolicy::Required);
    default:
      return std::string(DataStructures::NameChangePolicy::NotAllowed);
  }
}

}  // namespace DataConversion
