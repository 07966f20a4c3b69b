/*
 * Sends payments, refunds, reversals and status, diagnosis and reconciliation queries as JSON over
 * HTTP to a card terminal and turns the replies into slips or errors. Each message gets its header
 * from header() and goes through makeRequest, which checks credential and address and then lets
 * the Pacer run the POST. The Pacer runs one exchange at a time and delays it by how long ago the
 * last payment or refund ended; adapters made by Besteron::New share one pacer for the whole
 * process. Payments and refunds restart that window, while the other messages only wait for it.
 * makeRequest reports its own failures, so its callers just map them to the errors they return.
 */
#include "onpremise-api/services/PaymentProvider/Besteron/besteron.h"

#include <boost/beast/http/status.hpp>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

#include "libs/platform/http/client.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/sentry/client.h"
#include "onpremise-api/DataStructures/card_terminal.h"
#include "onpremise-api/DataStructures/terminal_requests.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"

namespace Besteron {
namespace {

using DataStructures::CardPaymentRequest;
using DataStructures::PosSlip;
using ::PaymentProvider::SlipResult;

// Compared exactly, case included. Payment, refund, reversal, status and reconciliation replies
// count as accepted only with this text; the diagnosis goes by a flag instead.
constexpr std::string_view kSuccess = "Success";

// Time as a plain integer, the form in which the Pacer keeps its last payment; WaitNow turns it
// back with Time::Unix(0, nanos).
std::int64_t unixNanos(const platform::Time& t) { return t.UnixNano(); }

// "host[:port][/path]": no scheme, no user part, no query, no blanks, so the address names a terminal
// and nothing else.
bool validAddress(std::string_view address) {
  if (address.empty()) return false;
  std::size_t i = 0;
  // The host runs up to the first character that is not a letter, digit, dot, hyphen or
  // underscore. The cast matters because isalnum is undefined for negative char values.
  while (i < address.size() && (std::isalnum(static_cast<unsigned char>(address[i])) || address[i] == '.' ||
                                address[i] == '-' || address[i] == '_')) {
    ++i;
  }
  if (i == 0) return false;
  if (i < address.size() && address[i] == ':') {
    const std::size_t start = ++i;
    while (i < address.size() && std::isdigit(static_cast<unsigned char>(address[i]))) ++i;
    if (i == start || i - start > 5) return false;
  }
  if (i == address.size()) return true;
  // After host and port only a path may follow, so "user@host" fails at the "@" and "host:80x" at
  // the "x".
  if (address[i] != '/') return false;
  for (; i < address.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(address[i]);
    // Refuses blanks, control characters such as line breaks, and bytes outside ASCII, besides the
    // characters that would start a query, a fragment or a user part. The address is put into the
    // URL without escaping, so nothing later would catch them.
    if (ch <= ' ' || ch >= 0x7f || ch == '?' || ch == '#' || ch == '@' || ch == '\\') return false;
  }
  return true;
}

// "2024-03-05T14:07:09" in the time's own zone.
std::string terminalTime(const platform::Time& t) {
  const auto c = t.Civil();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return buf;
}

// If no UUID can be made the result is empty text, not an error.
std::string freshUUID() {
  auto id = platform::NewUUID();
  return id ? *id : std::string();
}

// The slip fields that a payment reply (or a status reply's payment) gives.
void fillFromPayment(PosSlip& slip, const DataStructures::PaymentResponse& payment) {
  // Shared by sale, for approved and declined payments alike, and by the reversal, which passes
  // the payment repeated in a status reply. It overwrites these fields, so what must win over them
  // has to be set after the call.
  const auto& result = payment.PaymentResult;
  const auto& tags = result.ProprietaryTags;
  slip.PosSlipOutcome.FailureReason = payment.Response.ErrorCondition;
  slip.PosSlipOutcome.SignatureRequired = tags.SignatureRequired;
  slip.CardData.Mode = result.PaymentInstrumentData.CardData.EntryMode;
  slip.CardData.CardNumberMasked = result.PaymentInstrumentData.CardData.MaskedPan;
  slip.CardData.AID = tags.Aid;
  slip.CardData.ApplicationName = tags.ApplicationName;
  slip.CardData.AuthorizationCode = tags.AuthorizationCode;
  slip.CardData.SequenceNumber = tags.SequenceNumber;
  slip.PosTransactionInfo.TransactionId = payment.POIData.POITransactionID.TransactionID;
}

}  // namespace

// Exact, case-sensitive lookup: "WRONG_PIN" gives ErrPosWrongPin, while an empty or unlisted
// condition falls through to ErrPosPaymentFailed. So a failed sale always gets an error from here,
// even when the terminal gave no reason.
platform::Error ErrorForCondition(std::string_view condition) {
  static const std::pair<std::string_view, const platform::Error*> kTable[] = {
      {"REFUSAL", &ErrPosRefusal},
      {"WRONG_PIN", &ErrPosWrongPin},
      {"LOGGED_OUT", &ErrPosLoggedOut},
      {"IN_PROGRESS", &ErrPosInProgress},
      {"LICENSE_EXPIRED", &ErrPosLicenseExp},
      {"CURRENCY_INVALID", &ErrPosCurrencyInv},
      {"UNREACHABLE_HOST", &ErrPosUnreachable},
      {"PAYMENT_RESTRICTION", &ErrPosRestriction},
      {"INVALID_TRN_REFERENCE", &ErrInvalidTrnReference},
      {"CARD_REMOVED_PREMATURELY", &ErrPosCardRemoved},
      {"CURRENCY_DOES_NOT_MATCH_MERCHANT", &ErrPosCurrencyMatch},
  };
  for (const auto& [text, err] : kTable) {
    if (text == condition) return *err;
  }
  return ErrPosPaymentFailed;
}

// An unset, empty or unparsable variable gives the fallback silently; a text that parses is taken
// as it stands.
platform::Duration envDuration(const char* name, platform::Duration fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  auto parsed = platform::ParseDuration(text);
  return parsed ? *parsed : fallback;
}

Settings Settings::FromEnvironment() {
  // The defaults are the struct's own initial values; each variable replaces just its own field.
  Settings s;
  s.ThrottleWindow = envDuration("BESTERON_THROTTLE_WINDOW", s.ThrottleWindow);
  s.MinDelay = envDuration("BESTERON_MIN_DELAY", s.MinDelay);
  s.HTTPTimeout = envDuration("BESTERON_HTTP_TIMEOUT", s.HTTPTimeout);
  return s;
}

std::string CredentialFromEnvironment() {
  const char* credential = std::getenv("BESTERON_CREDENTIAL");
  return credential != nullptr ? credential : "";
}

// ---- Pacer ----

Pacer::Pacer(Settings settings, Clock now, Sleeper sleep)
    : settings_(std::move(settings)), now_(std::move(now)), sleep_(std::move(sleep)) {
  // At start the last payment lies exactly one window back, so the first request waits the minimum delay.
  lastTxNanos_.store(unixNanos(now_().Add(-settings_.ThrottleWindow)));
}

Pacer& Pacer::Process() {
  // Built once, on the first call, and thread-safe as a function-local static. The environment is
  // read at that moment, so later changes to the variables have no effect on the running process.
  static Pacer pacer(Settings::FromEnvironment(), [] { return platform::Time::Now(); },
                     [](platform::Duration d) {
                       if (d > platform::Duration::zero()) std::this_thread::sleep_for(d);
                     });
  return pacer;
}

// Within the window after the last payment the wait is what is left of it, otherwise it is
// MinDelay. With a window of 10 s and a payment that ended 4 s ago the wait is 6 s; at exactly 10
// s or more it is MinDelay, because After is strict.
platform::Duration Pacer::WaitNow() const {
  const auto now = now_();
  const auto lastTx = platform::Time::Unix(0, lastTxNanos_.load());
  if (lastTx.After(now.Add(-settings_.ThrottleWindow))) return settings_.ThrottleWindow - now.Sub(lastTx);
  return settings_.MinDelay;
}

platform::Result<void> Pacer::takeTurn(const platform::Context& ctx) {
  // A context's cancellation wakes no one, so a waiter looks at it again every kCancelPoll; its deadline
  // ends the wait on the dot.
  constexpr auto kCancelPoll = std::chrono::milliseconds(20);
  std::unique_lock lock(mu_);
  for (;;) {
    // Checked before the turn, and again after every wake-up, so a caller whose context has ended
    // never takes a turn, not even a free one.
    if (auto err = ctx.Err(); !err.Empty()) return platform::Fail(err);
    if (!turnTaken_) break;
    auto until = std::chrono::steady_clock::now() + kCancelPoll;
    // Wakes at the earlier of the next poll and the deadline: with 5 ms left the wait is 5 ms, not
    // 20. Spurious wake-ups do no harm, as the loop checks everything anew.
    if (const auto deadline = ctx.Deadline(); deadline && *deadline < until) until = *deadline;
    turnFree_.wait_until(lock, until);
  }
  turnTaken_ = true;
  return {};
}

void Pacer::passTurn() {
  {
    // The lock ends with this block, before the notify, so the woken waiter need not block on the
    // mutex at once. One waiter is enough to wake, since only one can take the turn. Turns are not
    // handed out in order of arrival.
    std::lock_guard lock(mu_);
    turnTaken_ = false;
  }
  turnFree_.notify_one();
}

platform::Result<void> Pacer::Run(const platform::Context& ctx, bool moves, const std::function<void()>& exchange) {
  // Waiting for the turn counts against the exchange's deadline; a cancelled request stops waiting.
  if (auto taken = takeTurn(ctx); !taken) return taken;
  // The turn passes on however the exchange ends, a throw included.
  struct Passed {
    // Created only after the turn was taken: a caller that failed in takeTurn must not free a turn
    // that another one holds. It is destroyed after the last payment's time is stored, so the next
    // holder computes its wait from the new value.
    Pacer& pacer;
    ~Passed() { pacer.passTurn(); }
  } passed{*this};
  // The wait happens while the turn is held, so no other exchange can slip in between and make it
  // too short.
  sleep_(WaitNow());
  // The sleep does not watch the context, which may have been cancelled or have run out meanwhile.
  // Checking here keeps a request that nobody waits for any more from reaching the terminal.
  if (auto err = ctx.Err(); !err.Empty()) return platform::Fail(err);
  exchange();
  // Taken after the exchange, so the window counts from its end. The exchange returns nothing to
  // the Pacer, so a failed payment restarts the window just as an approved one does.
  if (moves) lastTxNanos_.store(unixNanos(now_()));
  return {};
}

// ---- Besteron ----

std::shared_ptr<Besteron> Besteron::New(DataStructures::PosIntegrationConfiguration configuration) {
  // The credential is read anew for each adapter, unlike the pacer's settings, which are read
  // once.
  return std::make_shared<Besteron>(std::move(configuration), CredentialFromEnvironment(), Pacer::Process());
}

// The pacer is shared, not owned, and must outlive the adapter.
Besteron::Besteron(DataStructures::PosIntegrationConfiguration configuration, std::string credential, Pacer& pacer)
    : configuration_(std::move(configuration)), credential_(std::move(credential)), pacer_(pacer) {}

// SaleID is new for every message, while the caller chooses the ServiceID: the request's uuid for
// a payment or refund, the original's uuid for a status query, the terminal's transaction id for a
// reversal, and a fresh one for diagnosis and reconciliation.
DataStructures::MessageHeader Besteron::header(std::string_view category, std::string serviceId) const {
  DataStructures::MessageHeader h;
  h.MessageCategory = category;
  h.MessageClass = "Service";
  h.MessageType = "Request";
  h.POIID = configuration_.GetTid();
  h.ProtocolVersion = "3.1";
  h.SaleID = freshUUID();
  h.ServiceID = std::move(serviceId);
  return h;
}

// One exchange with the terminal: Message is encoded, Reply is filled from the body. With skip
// true the exchange still waits for its turn and the pacer's delay but does not restart the
// window. Every failure is reported here before it is returned, so callers need not report it
// again.
template <class Reply, class Message>
platform::Result<void> Besteron::makeRequest(const platform::Context& ctx, const Message& message, bool skip,
                                             Reply& reply) {
  const auto& settings = pacer_.Config();
  // Credential, address and encoding are checked before the pacer is involved, so a request that
  // cannot be sent takes no turn and causes no wait.
  if (credential_.empty()) {
    CustomSentry::CaptureError(ctx, ErrNoCredential);
    return platform::Fail(ErrNoCredential);
  }
  const std::string address = configuration_.GetIpAddress();
  if (!validAddress(address)) {
    CustomSentry::CaptureError(ctx, ErrBadAddress);
    return platform::Fail(ErrBadAddress);
  }
  auto body = platform::json::Encode(message);
  if (!body) {
    CustomSentry::CaptureError(ctx, body.error());
    return platform::Fail(body.error());
  }

  // The timeout covers the whole exchange: waiting for the turn, the pacer's delay and the call
  // itself.
  auto [exchangeCtx, cancel] = ctx.WithTimeout(settings.HTTPTimeout);
  platform::http::Response response;
  auto ran = pacer_.Run(exchangeCtx, !skip, [&] {
    platform::http::Request request;
    request.Method = "POST";
    request.Url = "http://" + address;
    // The body is moved out, which is fine because the pacer calls this function at most once.
    request.Body = std::move(*body);
    request.Headers = {{"Authorization", "Basic " + credential_}, {"Content-Type", "application/json"}};
    request.Timeout = settings.HTTPTimeout;
    // Only what the wait has left over goes to the HTTP call: of a 60 s timeout, 10 s spent
    // waiting leave 50 s. The lower bound of 1 ms keeps the timeout positive if the deadline
    // passes at this very moment.
    if (auto deadline = exchangeCtx.Deadline()) {
      const auto left = std::chrono::duration_cast<platform::Duration>(*deadline - platform::SteadyTime::clock::now());
      request.Timeout = std::max(left, platform::Duration(std::chrono::milliseconds(1)));
    }
    request.Interrupted = [c = exchangeCtx] { return c.Err(); };
    response = platform::http::Do(request);
  });
  cancel();
  if (!ran) {
    CustomSentry::CaptureError(ctx, ran.error());
    return platform::Fail(ran.error());
  }
  // Without an HTTP status there is none to quote, so the client's own error is reported and
  // returned.
  if (response.Status == 0) {
    CustomSentry::CaptureError(ctx, response.Err);
    return platform::Fail(response.Err);
  }
  if (response.Status != 200) {
    const auto reason = boost::beast::http::obsolete_reason(boost::beast::http::int_to_status(response.Status));
    const std::string status = std::to_string(response.Status) + " " + std::string(reason);
    auto scope = platform::sentry::CurrentScope();
    CustomSentry::SetBreadcrumbs(ctx, scope);
    platform::sentry::CaptureMessage("status code is not 200 -> " + status, platform::sentry::Level::Error, scope);
    return platform::Fail("status code is " + status);
  }
  // A reply with status 200 can still carry an error, so this is checked before its body is
  // decoded.
  if (!response.Err.Empty()) {
    CustomSentry::CaptureError(ctx, response.Err);
    return platform::Fail(response.Err);
  }
  // An empty body counts as a completed exchange and leaves reply as the caller made it. Success
  // here therefore never means approval; callers must look at the reply itself.
  if (response.Body.empty()) return {};
  if (auto decoded = platform::json::DecodeInto(response.Body, reply); !decoded) {
    CustomSentry::CaptureError(ctx, decoded.error());
    return platform::Fail(decoded.error());
  }
  return {};
}

platform::Result<void> Besteron::GetDiagnosis(const platform::Context& ctx) {
  DataStructures::DiagnosisPOIRequest message;
  message.SaleToPoiDiagnosisRequest.MessageHeader = header("Diagnosis", freshUUID());
  message.SaleToPoiDiagnosisRequest.DiagnosisRequest.HostDiagnosisFlag = true;
  DataStructures::DiagnosisPOIResponse reply;
  // An exchange that failed keeps its own error; ErrHostNotReachable is for a terminal that
  // answered but reports that it cannot reach its host.
  if (auto r = makeRequest(ctx, message, true, reply); !r) return r;
  if (!reply.SaleToPoiDiagnosisResponse.DiagnosisResponse.HostStatus.IsReachableFlag) {
    return platform::Fail(ErrHostNotReachable);
  }
  return {};
}

platform::Result<DataStructures::ReconciliationPOIResponse> Besteron::GetPoSReconciliation(
    const platform::Context& ctx, const std::string& reconciliationType) {
  DataStructures::ReconciliationPOIRequest message;
  message.ReconciliationToPOIRequest.MessageHeader = header("Reconciliation", freshUUID());
  message.ReconciliationToPOIRequest.ReconciliationRequest.ReconciliationType = reconciliationType;
  DataStructures::ReconciliationPOIResponse reply;
  if (auto r = makeRequest(ctx, message, true, reply); !r) return platform::Fail(r.error());
  if (reply.ReconciliationToPOIResponse.ReconciliationResponse.Response.Result != kSuccess) {
    return platform::Fail(ErrHostNotReachable);
  }
  return reply;
}

platform::Result<DataStructures::SaleTransactionStatusResponse> Besteron::GetTransactionData(
    const platform::Context& ctx, const std::string& transactionUUID) {
  DataStructures::SaleToPOIRequestTransactionStatus message;
  auto& inner = message.SaleToPOITransactionStatusRequest;
  inner.MessageHeader = header("TransactionStatus", transactionUUID);
  inner.TransactionStatusRequest.MessageReference.SaleID = transactionUUID;
  DataStructures::SaleTransactionStatusResponse reply;
  auto r = makeRequest(ctx, message, true, reply);
  // Both kinds of failure become one error for the caller. The cause of a failed exchange is not
  // lost, as makeRequest has reported it already.
  if (!r || reply.SaleToPOITransactionStatusResponse.TransactionStatusResponse.Response.Result != kSuccess) {
    return platform::Fail(ErrGettingTransactionFailed);
  }
  return reply;
}

// Payments and refunds share this path and differ only in the payment type and the slip's codes. A
// slip is returned in every case: after a failure Err is set and the slip still records the
// attempt.
SlipResult Besteron::sale(const platform::Context& ctx, const CardPaymentRequest& request, bool refund) {
  DataStructures::SaleRequest message;
  auto& inner = message.SaleToPOIRequest;
  inner.MessageHeader = header("Payment", request.Uuid);
  inner.PaymentRequest.PaymentData.PaymentType = refund ? "Refund" : "Normal";
  auto& amounts = inner.PaymentRequest.PaymentTransaction.AmountsReq;
  amounts.Currency = "EUR";
  amounts.RequestedAmount = DataStructures::CurrencyUnitsFromMoney(request.Amount);
  amounts.TipAmount = 0;
  inner.PaymentRequest.SaleData.SaleTransactionID.TimeStamp = terminalTime(request.Timestamp);
  // The request's uuid is both ServiceID and transaction id, which ties the terminal's record to
  // this request; a later status query is made with the uuid of the original request.
  inner.PaymentRequest.SaleData.SaleTransactionID.TransactionID = request.Uuid;

  DataStructures::SaleResponse reply;
  auto exchanged = makeRequest(ctx, message, false, reply);
  const auto& payment = reply.SaleToPOIResponse.PaymentResponse;

  SlipResult out;
  auto& slip = out.Slip;
  // Needs both a completed exchange and the terminal's "Success". The reply is read further down
  // in either case, so after a failed exchange the slip is filled from whatever reply holds.
  const bool approved = exchanged && payment.Response.Result == kSuccess;
  if (approved) {
    slip.PosSlipOutcome.Status = DataStructures::PosTransactionStatusSuccess;
    slip.PosSlipOutcome.TypeOfSlip = refund ? 3 : 0;
  } else {
    out.Err = ErrorForCondition(payment.Response.ErrorCondition);
    // TypeOfSlip by outcome: approved payment 0, approved refund 3, failed payment 1, failed
    // refund 4. Only a refund answered with "IN_PROGRESS" is marked in progress; a payment with
    // that condition is marked failed, although its Err is ErrPosInProgress.
    slip.PosSlipOutcome.TypeOfSlip = refund ? 4 : 1;
    slip.PosSlipOutcome.Status = refund && payment.Response.ErrorCondition == "IN_PROGRESS"
                                     ? DataStructures::PosTransactionStatusInProgress
                                     : DataStructures::PosTransactionStatusFailed;
  }
  slip.PosSlipOutcome.Uuid = request.Uuid;
  fillFromPayment(slip, payment);
  slip.PosSlipAmounts.PaidAmount = request.Amount;
  slip.PosSlipAmounts.Currency = "EUR";
  slip.PosTransactionInfo.Timestamp = request.Timestamp;
  slip.PosTransactionInfo.ServiceId = request.Uuid;
  slip.PosTransactionInfo.SaleId = inner.MessageHeader.SaleID;
  slip.PosTransactionInfo.TerminalId = configuration_.GetTid();
  slip.PosTransactionInfo.Vendor = payment.PaymentResult.ProprietaryTags.Brand;
  return out;
}

SlipResult Besteron::SendPaymentToPoS(const platform::Context& ctx, const CardPaymentRequest& request) {
  return sale(ctx, request, false);
}

SlipResult Besteron::SendRefundToPoS(const platform::Context& ctx, const CardPaymentRequest& request) {
  return sale(ctx, request, true);
}

// Makes two requests either way, in an order that depends on the transaction id. If the id is
// given, the reversal goes first and the original's status is queried afterwards for the slip; if
// not, the status query comes first to find the id, and its reply is reused for the slip.
SlipResult Besteron::SendReversalToPoS(const platform::Context& ctx, const CardPaymentRequest& request) {
  std::optional<DataStructures::SaleTransactionStatusResponse> status;
  std::string transactionId = request.TransactionId;
  if (transactionId.empty()) {
    auto queried = GetTransactionData(ctx, request.OriginalUuid);
    // Nothing has been reversed yet, so returning the error with an empty slip is correct here,
    // unlike for the same query further down.
    if (!queried) return {{}, queried.error()};
    status = std::move(*queried);
    transactionId = status->SaleToPOITransactionStatusResponse.TransactionStatusResponse.RepeatedMessageResponse
                        .RepeatedResponseMessageBody.PaymentResponse.POIData.POITransactionID.TransactionID;
  }

  DataStructures::POIReversalRequest message;
  auto& inner = message.SaleToPOIReversalRequest;
  inner.MessageHeader = header("Reversal", transactionId);
  inner.ReversalRequest.OriginalPOITransaction.POITransactionID.TimeStamp = "";
  inner.ReversalRequest.OriginalPOITransaction.POITransactionID.TransactionID = transactionId;
  inner.ReversalRequest.ReversalReason = "CustCancel";
  DataStructures::SaleReversalResponse reply;
  auto exchanged = makeRequest(ctx, message, true, reply);
  const auto& reversal = reply.SaleToPOIReversalResponse.ReversalResponse;
  // Last point at which this method returns an error. Beyond it the terminal has accepted the
  // reversal, and every path returns a slip without Err.
  if (!exchanged || reversal.Response.Result != kSuccess) return {{}, ErrReversalFailed};

  SlipResult out;
  auto& slip = out.Slip;
  slip.PosSlipOutcome.Uuid = request.Uuid;
  slip.PosSlipOutcome.TypeOfSlip = 3;
  slip.PosSlipOutcome.Status = DataStructures::PosTransactionStatusReverted;
  slip.PosSlipAmounts.PaidAmount = request.Amount;
  slip.PosSlipAmounts.Currency = "EUR";
  slip.PosTransactionInfo.Timestamp = request.Timestamp;
  slip.PosTransactionInfo.TerminalId = configuration_.GetTid();

  // Empty only if the caller gave the transaction id; otherwise the reply from before the reversal
  // serves and no further query is sent.
  if (!status) {
    auto queried = GetTransactionData(ctx, request.OriginalUuid);
    if (!queried) {
      // The terminal has reversed the payment already: failing here would make the caller refund the
      // card a second time. The slip then holds what the reversal reply gives.
      CustomSentry::CaptureError(ctx, platform::Error::Wrap(queried.error(), "status after an accepted reversal"));
      const auto& replyHeader = reply.SaleToPOIReversalResponse.MessageHeader;
      slip.PosTransactionInfo.ServiceId = replyHeader.ServiceID;
      slip.PosTransactionInfo.SaleId = replyHeader.SaleID;
      // Prefers the id from the reversal reply and falls back to the one that was sent, so the
      // slip still names the transaction when the reply leaves it out.
      slip.PosTransactionInfo.TransactionId = reversal.POIData.POITransactionID.TransactionID.empty()
                                                  ? transactionId
                                                  : reversal.POIData.POITransactionID.TransactionID;
      return out;
    }
    status = std::move(*queried);
  }
  const auto& statusReply = status->SaleToPOITransactionStatusResponse;
  const auto& repeated = statusReply.TransactionStatusResponse.RepeatedMessageResponse;
  // Card data and transaction id come from the original payment as the terminal repeats it. The
  // status Reverted set above stays, as fillFromPayment does not touch it.
  fillFromPayment(slip, repeated.RepeatedResponseMessageBody.PaymentResponse);
  slip.PosTransactionInfo.ServiceId = statusReply.MessageHeader.ServiceID;
  slip.PosTransactionInfo.SaleId = statusReply.MessageHeader.SaleID;
  return out;
}

}  // namespace Besteron
