// Besteron: the provider of a card terminal on the venue's network that speaks the SaleToPOI JSON
// protocol (version "3.1") over HTTP. Every operation POSTs one message to "http://" + the configuration's
// "ip_address" and reads one reply; a reversal may add one or two transaction-status queries.
//
// Messages carry every key in the protocol's order; amounts go out rounded to cents, half to even, in
// their shortest decimal form. Replies are read with key names matched without regard to case.
//
// Spacing: after a payment or refund the terminal gets a quiet window (BESTERON_THROTTLE_WINDOW, 10 s)
// before the next request of any kind; any other request first waits BESTERON_MIN_DELAY (2 s). One
// exchange (wait included) is bounded by BESTERON_HTTP_TIMEOUT (120 s). The process holds one Pacer:
// it serialises exchanges (one at a time per process, so the terminal never sees overlapping requests),
// keeps the end of the last payment or refund exchange (failed ones included), and its wait for its turn
// and its spacing count against the exchange's deadline; a request that is cancelled or expired by then
// gives up before sending.
//
// The terminal's HTTP Basic credential is the setting BESTERON_CREDENTIAL (no built-in value). It is a
// secret: it never reaches a log or a report, and without it nothing is sent. It belongs to the terminal,
// as its address does, so each provider takes it when it is made; the spacing and the exchange bound are
// the process's own, taken once with its Pacer.
//
// Thread safety: a Besteron provider may serve any number of threads; the Pacer is thread-safe.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "libs/platform/time/duration.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/services/PaymentProvider/payment_provider.h"

namespace Besteron {

inline const platform::Error ErrPosRefusal = platform::Error::New("REFUSAL");
inline const platform::Error ErrPosWrongPin = platform::Error::New("WRONG_PIN");
inline const platform::Error ErrPosLoggedOut = platform::Error::New("LOGGED_OUT");
inline const platform::Error ErrPosInProgress = platform::Error::New("IN_PROGRESS");
inline const platform::Error ErrPosLicenseExp = platform::Error::New("LICENSE_EXPIRED");
inline const platform::Error ErrPosCurrencyInv = platform::Error::New("CURRENCY_INVALID");
inline const platform::Error ErrPosUnreachable = platform::Error::New("UNREACHABLE_HOST");
inline const platform::Error ErrPosRestriction = platform::Error::New("PAYMENT_RESTRICTION");
inline const platform::Error ErrInvalidTrnReference = platform::Error::New("INVALID_TRN_REFERENCE");
inline const platform::Error ErrPosCardRemoved = platform::Error::New("CARD_REMOVED_PREMATURELY");
inline const platform::Error ErrPosCurrencyMatch = platform::Error::New("CURRENCY_DOES_NOT_MATCH_MERCHANT");
inline const platform::Error ErrPosPaymentFailed = platform::Error::New("PAYMENT_FAILED");
inline const platform::Error ErrReversalFailed = platform::Error::New("REVERSAL_FAILED");
inline const platform::Error ErrGettingTransactionFailed = platform::Error::New("GETTING_TRANSACTION_FAILED");
inline const platform::Error ErrHostNotReachable = platform::Error::New("Host is not reachable");
// Refusals made before anything is sent.
inline const platform::Error ErrNoCredential = platform::Error::New("card terminal credential is not set");
inline const platform::Error ErrBadAddress = platform::Error::New("card terminal address is not host[:port][/path]");

// The error of a terminal's "ErrorCondition" (exact text); PAYMENT_FAILED for any other text.
platform::Error ErrorForCondition(std::string_view condition);

// The duration in the environment variable `name` when it is set, not empty and parses; else `fallback`.
platform::Duration envDuration(const char* name, platform::Duration fallback);

struct Settings {
  platform::Duration ThrottleWindow = std::chrono::seconds(10);
  platform::Duration MinDelay = std::chrono::seconds(2);
  platform::Duration HTTPTimeout = std::chrono::seconds(120);

  // BESTERON_THROTTLE_WINDOW, BESTERON_MIN_DELAY and BESTERON_HTTP_TIMEOUT.
  static Settings FromEnvironment();
};

// BESTERON_CREDENTIAL (Base64 user:password; a secret), empty when unset.
std::string CredentialFromEnvironment();

// The spacing and serialisation of terminal exchanges (see the header). The clock and the sleeper are
// for tests; the sleeper is a plain timer that cancellation does not cut short.
class Pacer {
 public:
  using Clock = std::function<platform::Time()>;
  using Sleeper = std::function<void(platform::Duration)>;

  Pacer(Settings settings, Clock now, Sleeper sleep);
  // The process's own, made on first use from the environment with the real clock.
  static Pacer& Process();

  const Settings& Config() const { return settings_; }

  // Runs `exchange` in its turn after its spacing, under `ctx` (whose deadline bounds the wait for the
  // turn). `moves` says whether the exchange's end becomes the new end of the last payment or refund;
  // it does so whatever the exchange's outcome. Fails without running it when `ctx` ends first.
  platform::Result<void> Run(const platform::Context& ctx, bool moves, const std::function<void()>& exchange);

  // How long a request asked for now waits before sending.
  platform::Duration WaitNow() const;

 private:
  // Takes the turn, waiting while another exchange holds it; fails when `ctx` ends first.
  platform::Result<void> takeTurn(const platform::Context& ctx);
  void passTurn();

  Settings settings_;
  Clock now_;
  Sleeper sleep_;
  std::mutex mu_;
  std::condition_variable turnFree_;
  bool turnTaken_ = false;  // GUARDED_BY(mu_): an exchange (or its spacing) is under way
  std::atomic<std::int64_t> lastTxNanos_;  // Unix nanoseconds
};

class Besteron final : public PaymentProvider::PaymentProvider {
 public:
  // The process's provider for a register's terminal configuration (copied), with the credential that
  // the environment holds now and the process's Pacer.
  static std::shared_ptr<Besteron> New(DataStructures::PosIntegrationConfiguration configuration);
  // `credential`: what follows "Basic " in every request; empty: nothing is sent.
  Besteron(DataStructures::PosIntegrationConfiguration configuration, std::string credential, Pacer& pacer);

  platform::Result<void> GetDiagnosis(const platform::Context& ctx) override;
  platform::Result<DataStructures::ReconciliationPOIResponse> GetPoSReconciliation(
      const platform::Context& ctx, const std::string& reconciliationType) override;
  platform::Result<DataStructures::SaleTransactionStatusResponse> GetTransactionData(
      const platform::Context& ctx, const std::string& transactionUUID) override;
  ::PaymentProvider::SlipResult SendPaymentToPoS(const platform::Context& ctx,
                                                 const DataStructures::CardPaymentRequest& request) override;
  ::PaymentProvider::SlipResult SendRefundToPoS(const platform::Context& ctx,
                                                const DataStructures::CardPaymentRequest& request) override;
  ::PaymentProvider::SlipResult SendReversalToPoS(const platform::Context& ctx,
                                                  const DataStructures::CardPaymentRequest& request) override;

 private:
  template <class Reply, class Message>
  platform::Result<void> makeRequest(const platform::Context& ctx, const Message& message, bool skip, Reply& reply);
  ::PaymentProvider::SlipResult sale(const platform::Context& ctx, const DataStructures::CardPaymentRequest& request,
                                     bool refund);
  DataStructures::MessageHeader header(std::string_view category, std::string serviceId) const;

  const DataStructures::PosIntegrationConfiguration configuration_;
  const std::string credential_;
  Pacer& pacer_;
};

}  // namespace Besteron
