// Money calls: the calls to peers that move money (a card payment, refund or reversal at the terminal, a
// hotel room charge, a wallet's or a card scheme's charge, refund or reversal), as the stop of the part
// that runs them sees them.
//
// Once such a call is out, its effect at the peer can't be taken back, nor safely asked for again: a call
// cut off by the stop may have charged a card that the register never records, and the waiter's next step is
// to charge again. So the stop neither starts one nor cuts one short:
//   - Close (the stop's beginning) refuses every money call that would start from then on: Begin answers
//     ErrStopping ("the service is stopping"), and the caller changes nothing for it.
//   - A money call admitted before stays out until its hold goes, and the stop waits for it (Await) for at
//     most the bound it chooses, with what it needs (the store, the peer's connection) still up.
//   - The work that made the call (a request: WithMoneyWork) keeps its holds until it ends, so that the
//     stop waits for the outcome to be recorded and answered, not only for the peer's answer. Its further
//     money calls (a reversal of a charge that could not be recorded) are admitted even after Close: they
//     finish what the first one started.
// A context that carries no MoneyCalls (background work, tests of the logic alone) has its calls admitted
// untracked unless its stop came (platform/context/stop.h), when they are refused as after Close.
//
// Thread safety: every member may be called from any thread. A MoneyWork belongs to its work: Keep from the
// work's threads, End once when the work has ended.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/time/duration.h"

namespace platform {

class MoneyCalls;

// An admitted money call, out until the hold is destroyed (or, for work that keeps it, until the work ends).
class MoneyCallHold {
 public:
  MoneyCallHold() = default;
  MoneyCallHold(MoneyCallHold&& other) noexcept;
  MoneyCallHold& operator=(MoneyCallHold&& other) noexcept;
  MoneyCallHold(const MoneyCallHold&) = delete;
  MoneyCallHold& operator=(const MoneyCallHold&) = delete;
  ~MoneyCallHold();

 private:
  friend class MoneyCalls;
  MoneyCallHold(std::shared_ptr<MoneyCalls> owner, std::uint64_t id) : owner_(std::move(owner)), id_(id) {}
  std::shared_ptr<MoneyCalls> owner_;
  std::uint64_t id_ = 0;
};

// The money calls of one part of the service (the HTTP server's requests).
class MoneyCalls : public std::enable_shared_from_this<MoneyCalls> {
 public:
  // A call still out: what it is, what the front end must check after a restart, for how long it has run.
  struct Out {
    std::string what;
    std::string check;
    Duration running;
  };

  // Admits the call `what` (`check`: what to look at should the stop have to leave it), or refuses it with
  // ErrStopping once Close was called.
  [[nodiscard]] Result<MoneyCallHold> Begin(std::string what, std::string check);
  // From now on every Begin is refused.
  void Close();
  // Waits until no call is out or `deadline` passes; the calls still out then, the longest first.
  std::vector<Out> Await(SteadyTime deadline);
  std::size_t OutNow() const;

 private:
  friend class MoneyCallHold;
  struct Call {
    std::string what;
    std::string check;
    SteadyTime since;
  };
  void release(std::uint64_t id);

  mutable std::mutex mu_;
  std::condition_variable settled_;
  bool closed_ = false;                  // GUARDED_BY(mu_)
  std::uint64_t lastId_ = 0;             // GUARDED_BY(mu_)
  std::map<std::uint64_t, Call> out_;    // GUARDED_BY(mu_)
};

// The money calls' holds of one piece of work (a request), kept until it ends.
class MoneyWork {
 public:
  // Keeps `hold` until End; after End, drops it at once.
  void Keep(MoneyCallHold hold);
  // True once the work holds a money call.
  bool Holds() const;
  // The work has ended: its holds go.
  void End();

 private:
  mutable std::mutex mu_;
  bool ended_ = false;                 // GUARDED_BY(mu_)
  std::vector<MoneyCallHold> holds_;   // GUARDED_BY(mu_)
};

// `ctx` whose money calls `calls` admits and counts.
Context WithMoneyCalls(const Context& ctx, std::shared_ptr<MoneyCalls> calls);
// `ctx` whose money calls `work` keeps until it ends.
Context WithMoneyWork(const Context& ctx, std::shared_ptr<MoneyWork> work);

// Begins a money call for the work `ctx` carries (see the top of this file): the hold to keep until the
// call's outcome is recorded, or ErrStopping when the call must not start. `what` names the call for the
// console ("card payment at the terminal for bill ..."), `check` what the front end must look at after a
// restart should the stop leave it out.
[[nodiscard]] Result<MoneyCallHold> BeginMoneyCall(const Context& ctx, std::string what, std::string check);

}  // namespace platform
