// The forecourt-controller client. New builds a Client for one controller; Connect logs on, settles the
// decimals, fills the state cache and starts the supervisor (reconnection and periodic re-reading, when
// enabled); Close ends it for good. Close cancels what the supervisor is doing and, unless it is called
// from the supervisor itself (a callback it runs), returns only once the supervisor has ended: after it,
// the supervisor neither reconnects nor re-reads nor calls back.
//
// Every request goes through `request`, which takes the current transport under a short read lock and
// calls it without the lock, so a reconnection may replace the transport while an old request still waits
// on the old one (that request then fails with ErrNotConnected). Request failures come back unchanged:
// ErrNotConnected, a RejectError, "doms: timeout waiting for X response", the context's error.
//
// Callbacks (OnDisconnect, OnStateChange, OnEvent) are read under their own lock and run after it is
// released, under a fault guard, on the task that caused them: a transport's reading task for events and
// lost connections, the supervisor, or the caller. A callback may register callbacks or call the client.
//
// Thread safety: every operation may be called from any thread at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/DOMS/event.h"
#include "libs/DOMS/records.h"
#include "libs/DOMS/state.h"
#include "libs/DOMS/transport.h"
#include "libs/DOMS/values/replies.h"

namespace DOMS {

// What the station logic uses of a client; fakeable.
class DOMSClient {
 public:
  virtual ~DOMSClient() = default;
  virtual platform::Result<void> ChangeFcPriceSet(const platform::Context& ctx, const PriceSet& set,
                                                  const std::string& userID) = 0;
  virtual platform::Result<void> ClearFpError(const platform::Context& ctx, const std::string& fpID,
                                              const std::string& code) = 0;
  virtual platform::Result<void> ClearTransaction(const platform::Context& ctx, const std::string& fpID,
                                                  const std::string& transSeqNo, const std::string& volumeRaw,
                                                  const std::string& moneyRaw,
                                                  const std::vector<std::int64_t>& referenceNo) = 0;
  virtual platform::Result<void> Close() = 0;
  virtual platform::Result<void> CloseFp(const platform::Context& ctx, const std::string& fpID) = 0;
  virtual platform::Result<CollectedTransaction> CollectTransaction(const platform::Context& ctx,
                                                                    const std::string& fpID,
                                                                    const std::string& transSeqNo) = 0;
  virtual ::DOMS::Config Config() const = 0;
  virtual platform::Result<void> Connect(const platform::Context& ctx) = 0;
  virtual ::DOMS::Decimals Decimals() const = 0;
  virtual std::vector<Grade> Grades() const = 0;
  virtual bool IsConnected() const = 0;
  virtual platform::Result<void> OpenFp(const platform::Context& ctx, const std::string& fpID) = 0;
  virtual PriceSet Prices() const = 0;
  virtual std::vector<FpStatus> Pumps() const = 0;
  virtual platform::Result<FcStatus> ReadFcStatus(const platform::Context& ctx) = 0;
  virtual platform::Result<FpError> ReadFpError(const platform::Context& ctx, const std::string& fpID) = 0;
  virtual platform::Result<FpGradeTotals> ReadFpGradeTotals(const platform::Context& ctx, const std::string& fpID) = 0;
  virtual State Snapshot() const = 0;
  virtual std::vector<TransactionBufferEntry> Transactions(const std::string& fpID) const = 0;
  virtual platform::Result<void> UnlockTransaction(const platform::Context& ctx, const std::string& fpID,
                                                   const std::string& transSeqNo) = 0;
  virtual std::string Version() const = 0;
};

class Client final : public DOMSClient, public std::enable_shared_from_this<Client> {
 public:
  using DisconnectHandler = std::function<void(const platform::Error& cause)>;
  using StateHandler = std::function<void(const State&)>;

  // Use New.
  struct token {};
  Client(token, ::DOMS::Config cfg);
  ~Client() override;

  // --- life cycle ---
  ::DOMS::Config Config() const override { return cfg_; }
  std::string AccessCode() const { return buildAccessCode(cfg_); }
  platform::Result<void> Connect(const platform::Context& ctx) override;
  platform::Result<void> Close() override;
  bool IsConnected() const override { return current()->IsConnected(); }
  std::string Version() const override { return current()->Version(); }
  ::DOMS::FcInfo FcInfo() const { return current()->FcInfo(); }
  ::DOMS::Decimals Decimals() const override;
  void OnDisconnect(DisconnectHandler cb);
  void OnStateChange(StateHandler cb);
  void OnEvent(EventHandler handler);

  // --- requests ---
  platform::Result<FpStatus> ReadFpStatus(const platform::Context& ctx, const std::string& fpID);
  platform::Result<std::vector<FpStatus>> ReadAllFpStatus(const platform::Context& ctx);
  platform::Result<void> OpenFp(const platform::Context& ctx, const std::string& fpID) override;
  platform::Result<void> CloseFp(const platform::Context& ctx, const std::string& fpID) override;
  platform::Result<void> AuthorizeFp(const platform::Context& ctx, const std::string& fpID, const AuthorizeParams& p);
  platform::Result<void> CancelFpAuth(const platform::Context& ctx, const std::string& fpID);
  platform::Result<FpError> ReadFpError(const platform::Context& ctx, const std::string& fpID) override;
  platform::Result<void> ClearFpError(const platform::Context& ctx, const std::string& fpID,
                                      const std::string& code) override;
  platform::Result<TgError> ReadTgError(const platform::Context& ctx, const std::string& tgID);
  platform::Result<void> ClearTgError(const platform::Context& ctx, const std::string& tgID, const std::string& code);
  platform::Result<std::vector<Grade>> ReadGrades(const platform::Context& ctx);
  platform::Result<PriceStatus> ReadPriceStatus(const platform::Context& ctx);
  platform::Result<PriceSet> ReadPriceSet(const platform::Context& ctx);
  platform::Result<void> ChangeFcPriceSet(const platform::Context& ctx, const PriceSet& set,
                                          const std::string& userID) override;
  platform::Result<FcStatus> ReadFcStatus(const platform::Context& ctx) override;
  platform::Result<FpGradeTotals> ReadFpGradeTotals(const platform::Context& ctx, const std::string& fpID) override;
  platform::Result<std::vector<TransactionBufferEntry>> ReadTransactionBuffer(const platform::Context& ctx,
                                                                              const std::string& fpID);
  platform::Result<CollectedTransaction> CollectTransaction(const platform::Context& ctx, const std::string& fpID,
                                                            const std::string& transSeqNo) override;
  platform::Result<void> ClearTransaction(const platform::Context& ctx, const std::string& fpID,
                                          const std::string& transSeqNo, const std::string& volumeRaw,
                                          const std::string& moneyRaw,
                                          const std::vector<std::int64_t>& referenceNo) override;
  platform::Result<void> UnlockTransaction(const platform::Context& ctx, const std::string& fpID,
                                           const std::string& transSeqNo) override;
  // Volume and money of the running fuelling, raw.
  platform::Result<std::pair<std::string, std::string>> ReadFuellingData(const platform::Context& ctx,
                                                                          const std::string& fpID);

  // --- the state cache ---
  State Snapshot() const override { return store_.snapshot(); }
  std::vector<FpStatus> Pumps() const override { return Snapshot().Pumps; }
  std::pair<FpStatus, bool> Pump(const std::string& fpID) const { return Snapshot().Pump(fpID); }
  std::vector<Grade> Grades() const override { return Snapshot().Grades; }
  std::vector<TransactionBufferEntry> Transactions(const std::string& fpID) const override;
  PriceSet Prices() const override { return Snapshot().Prices; }

  // The one path of every request: the current transport's Request, its answer unchanged.
  platform::Result<message> request(const platform::Context& ctx, std::string_view name, std::string_view subCode,
                                    std::string_view data);

 private:
  friend std::shared_ptr<Client> New(::DOMS::Config cfg);

  std::shared_ptr<transport> makeTransport();
  std::shared_ptr<transport> current() const;
  platform::Result<void> connectTransport(const platform::Context& ctx);
  platform::Result<void> command(const platform::Context& ctx, std::string_view name, std::string_view subCode,
                                 std::string_view data);
  void handleDisconnect(const platform::Error& cause);
  void fireStateChange();
  void dispatchEvent(const message& msg);
  void applyToStore(const message& msg);
  void seedState(const platform::Context& ctx, bool withGrades);
  void startSupervisor();
  void superLoop();
  void reconnectLoop();
  void reconcile();
  bool isClosed() const;
  // Waits up to `d` for superStop; true when it was closed.
  bool waitStop(Duration d);

  const ::DOMS::Config cfg_;
  const std::shared_ptr<Logger> log_;

  mutable std::shared_mutex transportMu_;
  std::shared_ptr<transport> transport_;

  mutable std::mutex eventMu_;
  EventHandler eventHandler_;
  mutable std::mutex decMu_;
  ::DOMS::Decimals decimals_;
  mutable std::mutex discMu_;
  DisconnectHandler onDisconnect_;
  mutable std::mutex stateHandlerMu_;
  StateHandler stateHandler_;

  stateStore store_;

  // The supervisor's work runs under this context; Close cancels it, so that a dial or a request the
  // supervisor waits on ends at once.
  const std::pair<platform::Context, platform::CancelFunc> superCtx_ = platform::Context::Background().WithCancel();
  // superStop (closed once) and reconnectCh (room for one signal), one lock for both, and the supervisor's
  // thread (started once; Close takes it to join).
  mutable std::mutex superMu_;
  std::condition_variable superCv_;
  bool superStop_ = false;        // GUARDED_BY(superMu_)
  bool reconnectSignal_ = false;  // GUARDED_BY(superMu_)
  std::thread supervisor_;        // GUARDED_BY(superMu_)

  mutable std::mutex closedMu_;
  bool closed_ = false;
};

// A client with the defaults applied; does not connect and never fails.
std::shared_ptr<Client> New(::DOMS::Config cfg);

}  // namespace DOMS
