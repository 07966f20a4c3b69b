// The cashless wallet service's client: balances, charge, fund (refund) and reverse over HTTP with JSON.
#include <cstdlib>

#include "libs/CommonLib/Http/http.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/payments/money_call.h"
#include "onpremise-api/Logic/payments/payments.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
namespace {

using namespace InternalErrors;

constexpr std::string_view kDefaultValueType = "CASH";

// A configured value type code passes through unchanged; only an empty one becomes "CASH", so a
// charge or fund request never goes out with an empty value type.
std::string valueTypeOrDefault(const std::string& code) { return code.empty() ? std::string(kDefaultValueType) : code; }

// An RFID is the holder's id as the tag reads it; anything but unreserved characters is escaped so that it
// stays one path segment ("/" and spaces included) and can never reach another path of the service.
std::string escapeSegment(std::string_view text) {
  // The digits are indexed by a half byte, 0 to 15, and are upper case, the form percent-encoding
  // prefers.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are read as unsigned: as a signed char, a byte above 0x7F would be negative and its
  // shift would index before kHex.
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      // For example "/" is 0x2F: the high half gives '2' and the low half 'F', so "%2F" is
      // written. A multi-byte UTF-8 character is escaped byte by byte, three characters for each.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

// One exchange with the service. Transport failures are reported by Http::Call itself; the device key
// travels only in its header.
Http::CallResult callWallet(const platform::Context& ctx, std::string_view method, const std::string& path,
                            std::optional<std::string> body, const std::string& deviceKey) {
  Http::Header header{{"X-Device-Key", deviceKey}};
  // The content type is set only when there is a body, so the balance query, a GET without one,
  // goes out with the device key alone. This has to come before the call below, which moves the
  // body away.
  if (body) header["Content-Type"] = "application/json";
  return Http::Call(ctx, method, Payments::KastrelCashlessBaseUrl() + path, std::move(body), header);
}

// Decodes the body of a reply already known to be a 200. A decoding failure is captured here
// because the transport itself succeeded, so Http::Call had nothing to report.
template <class T>
platform::Result<T> decodeSuccess(const platform::Context& ctx, const Http::CallResult& answer,
                                  std::string_view what) {
  auto decoded = platform::json::Decode<T>(answer.Body);
  if (!decoded) {
    auto err = platform::Error::Wrap(decoded.error(), "decoding the cashless wallet's " + std::string(what));
    CustomSentry::CaptureError(ctx, err);
    return platform::Fail(err);
  }
  return decoded;
}

// The booking calls share everything but path and body.
platform::Result<DataStructures::KastrelCashlessLedgerResult> book(const platform::Context& ctx,
                                                                   const std::string& path, const std::string& body,
                                                                   const std::string& deviceKey) {
  // Nothing is sent when this fails. The result is held in a local until the function returns, so
  // it spans the exchange and the decoding of the reply.
  auto out = BeginMoneyCall(ctx, MoneyPeer::Wallet, "booking " + path);
  if (!out) return platform::Fail(out.error());
  auto answer = callWallet(ctx, "POST", path, body, deviceKey);
  // A transport failure is passed on as it is, before the status is looked at. Turned into one of
  // the wallet's own errors, it would be read by the payment code as a refusal with nothing
  // booked.
  if (!answer.Err.Empty()) return platform::Fail(answer.Err);
  if (answer.StatusCode != 200) {
    return platform::Fail(Payments::mapKastrelCashlessError(answer.Body, answer.StatusCode));
  }
  return decodeSuccess<DataStructures::KastrelCashlessLedgerResult>(ctx, answer, "booking reply");
}

// Charge and fund send the same request and differ only in the path. The reversal has a request of
// its own and goes to book() directly.
platform::Result<DataStructures::KastrelCashlessLedgerResult> ledger(
    const platform::Context& ctx, const std::string& path, const std::string& deviceKey, const std::string& rfid,
    const std::string& valueTypeCode, std::int64_t amount, const std::string& externalId,
    const std::string& idempotencyKey) {
  if (deviceKey.empty()) return platform::Fail(ErrKastrelCashlessConfigNotFound);
  DataStructures::KastrelCashlessLedgerRequest request{rfid, valueTypeOrDefault(valueTypeCode), amount, externalId,
                                                       idempotencyKey};
  auto body = platform::json::Encode(request);
  if (!body) return platform::Fail(body.error());
  return book(ctx, path, *body, deviceKey);
}

}  // namespace

std::string Payments::KastrelCashlessBaseUrl() {
  const char* set = std::getenv("KASTREL_CASHLESS_API_BASE_URL");
  // An unset variable and an empty one both fall back to the default base.
  std::string base = (set != nullptr && *set != '\0') ? std::string(set) : std::string(kKastrelCashlessDefaultBase);
  // Paths passed to callWallet begin with a slash, so a trailing one here would double it: "base/"
  // and "/charge" would give "base//charge".
  if (base.ends_with('/')) base.pop_back();
  return base;
}

// The status decides first; the body's error code matters only for a 422, and its message only for
// the general failure at the end.
platform::Error Payments::mapKastrelCashlessError(std::string_view body, int status) {
  DataStructures::KastrelCashlessErrorResponse reply;
  // A body that doesn't decode, such as a proxy's HTML page, leaves the default-constructed reply
  // in place, and the status is still mapped.
  if (auto decoded = platform::json::Decode<DataStructures::KastrelCashlessErrorResponse>(body)) reply = *decoded;
  switch (status) {
    case 401:
      return ErrKastrelCashlessUnauthorized;
    case 403:
      return ErrKastrelCashlessHolderBlocked;
    case 404:
      return ErrKastrelCashlessTransactionNotFound;
    // Code 6 means insufficient funds and code 9 a booking that can't be reversed; a 422 with
    // another code leaves the switch and becomes the general failure with the service's message.
    case 422:
      if (reply.Error.Code == 6) return ErrKastrelCashlessInsufficientFunds;
      if (reply.Error.Code == 9) return ErrKastrelCashlessNotReversible;
      break;
    default:
      break;
  }
  // The separator stays even when the service gave no message: the front ends expect the one form.
  return platform::Error::WithDetail(ErrKastrelCashlessPaymentFailed, reply.Error.Message);
}

platform::Result<DataStructures::KastrelCashlessBalancesResult> Payments::GetKastrelCashlessBalances(
    const platform::Context& ctx, const std::string& deviceKey, const std::string& rfid) {
  auto span = platform::tracing::StartSpan(ctx, "GetKastrelCashlessBalances", kSpanType);
  if (deviceKey.empty()) return platform::Fail(ErrKastrelCashlessConfigNotFound);
  // An empty RFID would leave an empty path segment, "/holders//balances", so it is refused before
  // a request is made.
  if (rfid.empty()) return platform::Fail(ErrKastrelCashlessRfidNotValid);
  auto answer = callWallet(span.Ctx(), "GET", "/holders/" + escapeSegment(rfid) + "/balances", std::nullopt,
                           deviceKey);
  if (!answer.Err.Empty()) return platform::Fail(answer.Err);
  // Here a 404 is about the holder, so it is caught before the shared mapping, which would report
  // a missing transaction.
  if (answer.StatusCode == 404) return platform::Fail(ErrKastrelCashlessHolderNotFound);
  if (answer.StatusCode != 200) return platform::Fail(mapKastrelCashlessError(answer.Body, answer.StatusCode));
  return decodeSuccess<DataStructures::KastrelCashlessBalancesResult>(span.Ctx(), answer, "balances");
}

platform::Result<DataStructures::KastrelCashlessLedgerResult> Payments::ChargeKastrelCashless(
    const platform::Context& ctx, const std::string& deviceKey, const std::string& rfid,
    const std::string& valueTypeCode, std::int64_t amount, const std::string& billUuid,
    const std::string& idempotencyKey) {
  auto span = platform::tracing::StartSpan(ctx, "ChargeKastrelCashless", kSpanType);
  // The bill's UUID travels as the request's external id. The idempotency key is the caller's
  // choice and has to stay the same when one payment is retried.
  return ledger(span.Ctx(), "/charge", deviceKey, rfid, valueTypeCode, amount, billUuid, idempotencyKey);
}

platform::Result<DataStructures::KastrelCashlessLedgerResult> Payments::FundKastrelCashless(
    const platform::Context& ctx, const std::string& deviceKey, const std::string& rfid,
    const std::string& valueTypeCode, std::int64_t amount, const std::string& externalId,
    const std::string& idempotencyKey) {
  auto span = platform::tracing::StartSpan(ctx, "FundKastrelCashless", kSpanType);
  // The amount is sent as given, so the caller passes the positive sum to credit: the refund turns
  // a payment of -500 into 500 first.
  return ledger(span.Ctx(), "/fund", deviceKey, rfid, valueTypeCode, amount, externalId, idempotencyKey);
}

platform::Result<DataStructures::KastrelCashlessLedgerResult> Payments::ReverseKastrelCashless(
    const platform::Context& ctx, const std::string& deviceKey, const std::string& transactionId,
    const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(ctx, "ReverseKastrelCashless", kSpanType);
  if (deviceKey.empty()) return platform::Fail(ErrKastrelCashlessConfigNotFound);
  // The key is derived from the transaction, so each attempt to reverse "T1" sends "T1:reverse",
  // whether it comes from the reversal, a failed payment's clean-up or the wipe of a bill.
  DataStructures::KastrelCashlessReverseRequest request{transactionId, billUuid, transactionId + ":reverse"};
  auto body = platform::json::Encode(request);
  if (!body) return platform::Fail(body.error());
  return book(span.Ctx(), "/reverse", *body, deviceKey);
}

}  // namespace Logic
