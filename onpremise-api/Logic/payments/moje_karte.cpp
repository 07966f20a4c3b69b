// The card scheme's client: balance query and capture, JSON over HTTP with a Basic credential.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "libs/CommonLib/Http/http.h"
#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/platform/json/base64.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/payments/money_call.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {

using DataStructures::MojeKarteCaptureRequest;
using DataStructures::MojeKarteCaptureResponse;
using DataStructures::MojeKarteHeader;
using DataStructures::MojeKarteInfoCapture;
using DataStructures::MojeKarteInfoResponse;
using DataStructures::MojeKartePayment;
using platform::Context;
using platform::Fail;
using platform::Result;

namespace {

// The settings' base address with one trailing "/" cut, then the call's path.
std::string schemeUrl(const DataStructures::MyCardsConfig& config, std::string_view path) {
  std::string url = config.URL;
  // The paths passed in start with "/", so a slash kept here would be doubled. The empty test must
  // come first, because back() on an empty string is undefined.
  if (!url.empty() && url.back() == '/') url.pop_back();
  url += path;
  return url;
}

// Both the balance query and the capture identify the till through this header. Id is the same 1
// in each request, so it can't tell two captures apart; the RefId of the payment part does that.
MojeKarteHeader requestHeader(const DataStructures::MyCardsConfig& config) {
  return MojeKarteHeader{.MerchantID = config.MerchantId, .DeviceID = config.DeviceId, .Id = 1};
}

// One POST to the scheme and the decoded 200 reply. The credential stays in the header only.
template <class Reply, class Body>
Result<Reply> postToScheme(const Context& ctx, const DataStructures::MyCardsConfig& config, std::string_view path,
                           const Body& body) {
  auto encoded = platform::json::Encode(body);
  if (!encoded) {
    CustomSentry::CaptureError(ctx, encoded.error());
    return Fail(encoded.error());
  }
  const Http::Header header{
      {"Content-Type", "application/json"},
      {"Authorization", "Basic " + platform::Base64Encode(config.Username + ":" + config.Password)},
  };
  // The encoded body is moved into the call, so `encoded` must not be read after this line.
  Http::CallResult answer = Http::Call(ctx, "POST", schemeUrl(config, path), std::move(*encoded), header);
  if (answer.StatusCode == 0) {
    // Http::Call has reported it already.
    return Fail(answer.Err);
  }
  // Tested before Err, so any other status gives this one fixed error, whatever else the answer
  // holds. The body is dropped and nothing is reported at this point.
  if (answer.StatusCode != 200) return Fail(InternalErrors::ErrHttpRequestFailed);
  if (!answer.Err.Empty()) {
    CustomSentry::CaptureError(ctx, answer.Err);
    return Fail(answer.Err);
  }
  // A decoded reply only means that the scheme answered. Its ResultCode is not looked at here, so
  // a refused card comes back as a successful Result and the caller has to check the code.
  auto reply = platform::json::Decode<Reply>(answer.Body);
  if (!reply) {
    CustomSentry::CaptureError(ctx, reply.error());
    return Fail(reply.error());
  }
  return reply;
}

// Charges and reversals share this call and differ only in the sign of the amount: 10.0 takes
// money from the card, -10.0 gives it back.
Result<MojeKarteCaptureResponse> capture(const Context& ctx, const std::string& ccNo,
                                         const DataStructures::MyCardsConfig& config, double amount,
                                         const std::string& refId) {
  // When the money call can't begin, nothing is sent. The bill operations already hold one of
  // their own when they get here, so these calls nest.
  auto out = BeginMoneyCall(ctx, MoneyPeer::CardScheme, (amount < 0 ? "reversal " : "capture ") + refId);
  if (!out) return Fail(out.error());
  MojeKarteCaptureRequest request;
  request.Request.Header = requestHeader(config);
  request.Request.Payment = MojeKartePayment{.CcNo = ccNo, .Pin = "", .Amount = amount, .RefId = refId};
  return postToScheme<MojeKarteCaptureResponse>(ctx, config, "/APIPayment/Capture", request);
}

}  // namespace

// Turns money units, millionths, into the scheme's decimal number by way of a text with two
// decimals. A half goes to the even digit: 12'345'000 becomes 12.34, while 12'345'100 is past the
// half and becomes 12.35.
Result<double> MojeKarteAmount(std::int64_t amount) {
  const std::string text = NumberRounding::RoundToNDecimals(amount, 2);
  double value = 0;
  // from_chars ignores the locale, so the decimal point is read the same way on each machine.
  // Comparing `end` with the end of the text rejects a number followed by anything else.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    return Fail(platform::Error::New("amount " + text + " is not a number"));
  }
  return value;
}

Result<std::int64_t> MoneyFromMojeKarte(double value) {
  // Rounding is needed because a double can lie just below the decimal it stands for: truncating
  // 12339999.999 would lose a unit of 12.34.
  const double units = std::round(value * 1'000'000.0);
  // 2^63 is exactly representable; anything at or past it (or NaN) does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  // The lower bound is inclusive because -2^63 fits the integer; the cast below would be undefined
  // outside this range.
  if (!(units < kLimit && units >= -kLimit)) {
    return Fail(platform::Error::New("card balance out of range"));
  }
  return static_cast<std::int64_t>(units);
}

// Moves no money, so unlike a capture it doesn't go through BeginMoneyCall. A card the scheme
// doesn't know is still a success here, with the reason in the reply's ResultCode.
Result<MojeKarteInfoResponse> Payments::GetMojeKarteBalance(
    const Context& outer, const std::string& ccNo, const std::optional<DataStructures::MyCardsConfig>& myCardsConfig) {
  auto span = platform::tracing::StartSpan(outer, "GetMojeKarteBalance", kSpanType);
  if (!myCardsConfig) return Fail(InternalErrors::ErrMyCardsConfigNotFound);
  MojeKarteInfoCapture request;
  request.Request.Header = requestHeader(*myCardsConfig);
  request.Request.Payment.CcNo = ccNo;
  return postToScheme<MojeKarteInfoResponse>(span.Ctx(), *myCardsConfig, "/APIPayment/Info", request);
}

// The amount goes out with the sign it has, so the caller must have ruled out negative ones.
// Success only means that a reply was decoded; the ResultCode says whether the card was charged.
Result<MojeKarteCaptureResponse> Payments::SendPaymentToMojeKarte(
    const Context& outer, const std::string& ccNo, const std::optional<DataStructures::MyCardsConfig>& myCardsConfig,
    double amount, const std::string& refId) {
  auto span = platform::tracing::StartSpan(outer, "SendPaymentToMojeKarte", kSpanType);
  if (!myCardsConfig) return Fail(InternalErrors::ErrMyCardsConfigNotFound);
  return capture(span.Ctx(), ccNo, *myCardsConfig, amount, refId);
}

Result<MojeKarteCaptureResponse> Payments::SendReversalToMojeKarte(
    const Context& outer, const std::string& ccNo, const std::optional<DataStructures::MyCardsConfig>& myCardsConfig,
    double amount, const std::string& refId) {
  auto span = platform::tracing::StartSpan(outer, "SendReversalToMojeKarte", kSpanType);
  if (!myCardsConfig) return Fail(InternalErrors::ErrMyCardsConfigNotFound);
  // Callers pass the positive amount to give back and the sign is turned here. An amount that is
  // already negative would become a charge.
  return capture(span.Ctx(), ccNo, *myCardsConfig, -amount, refId);
}

}  // namespace Logic
