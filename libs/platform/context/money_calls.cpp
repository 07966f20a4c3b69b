/*
 * Tracks money-moving calls from admission until their hold goes, so that a stop can refuse new
 * ones and wait for those under way. BeginMoneyCall finds the registry and the work in the
 * context, gets a hold from the registry and hands it to the work, whose End gives it back. A
 * hold's destructor calls release, which wakes Await once nothing is out. Close has to come before
 * Await, or calls can still be admitted during the wait.
 */
#include "libs/platform/context/money_calls.h"

#include <algorithm>
#include <utility>

#include "libs/platform/context/stop.h"

namespace platform {
namespace {

const ContextKey kMoneyCalls("money calls");
const ContextKey kMoneyWork("money work");

}  // namespace

// Moving leaves the source without an owner, so its destructor releases nothing.
MoneyCallHold::MoneyCallHold(MoneyCallHold&& other) noexcept
    : owner_(std::move(other.owner_)), id_(std::exchange(other.id_, 0)) {}

MoneyCallHold& MoneyCallHold::operator=(MoneyCallHold&& other) noexcept {
  if (this != &other) {
    // The call held so far is given back first; otherwise it would stay in out_ and Await would
    // run to its deadline.
    if (owner_) owner_->release(id_);
    owner_ = std::move(other.owner_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

MoneyCallHold::~MoneyCallHold() {
  if (owner_) owner_->release(id_);
}

Result<MoneyCallHold> MoneyCalls::Begin(std::string what, std::string check) {
  std::lock_guard lock(mu_);
  if (closed_) return Fail(ErrStopping);
  const std::uint64_t id = ++lastId_;
  out_.emplace(id, Call{std::move(what), std::move(check), std::chrono::steady_clock::now()});
  // The hold shares ownership, so the registry outlives it; this needs a MoneyCalls already owned
  // by a shared_ptr.
  return MoneyCallHold(shared_from_this(), id);
}

void MoneyCalls::Close() {
  std::lock_guard lock(mu_);
  closed_ = true;
}

std::vector<MoneyCalls::Out> MoneyCalls::Await(SteadyTime deadline) {
  std::unique_lock lock(mu_);
  settled_.wait_until(lock, deadline, [&] { return out_.empty(); });
  const auto now = std::chrono::steady_clock::now();
  std::vector<Out> left;
  // Ids grow with time: the first is the longest out.
  for (const auto& [id, call] : out_) {
    left.push_back({call.what, call.check, std::chrono::duration_cast<Duration>(now - call.since)});
  }
  return left;
}

std::size_t MoneyCalls::OutNow() const {
  std::lock_guard lock(mu_);
  return out_.size();
}

void MoneyCalls::release(std::uint64_t id) {
  std::lock_guard lock(mu_);
  if (out_.erase(id) != 0 && out_.empty()) settled_.notify_all();
}

void MoneyWork::Keep(MoneyCallHold hold) {
  std::lock_guard lock(mu_);
  if (!ended_) holds_.push_back(std::move(hold));
}

bool MoneyWork::Holds() const {
  std::lock_guard lock(mu_);
  return !holds_.empty();
}

void MoneyWork::End() {
  // Declared outside the locked block so that the holds' destructors, which take the registry's
  // mutex, run after mu_ is freed.
  std::vector<MoneyCallHold> released;
  {
    std::lock_guard lock(mu_);
    ended_ = true;
    released.swap(holds_);
  }
}

Context WithMoneyCalls(const Context& ctx, std::shared_ptr<MoneyCalls> calls) {
  return ctx.WithValue(kMoneyCalls, std::move(calls));
}

Context WithMoneyWork(const Context& ctx, std::shared_ptr<MoneyWork> work) {
  return ctx.WithValue(kMoneyWork, std::move(work));
}

Result<MoneyCallHold> BeginMoneyCall(const Context& ctx, std::string what, std::string check) {
  const auto* calls = ctx.ValueAs<std::shared_ptr<MoneyCalls>>(kMoneyCalls);
  const auto* work = ctx.ValueAs<std::shared_ptr<MoneyWork>>(kMoneyWork);
  const bool ofWork = work != nullptr && *work;
  // A further call of work already waited for finishes what the first began (a charge given back).
  if (ofWork && (*work)->Holds()) return MoneyCallHold();
  if (calls == nullptr || !*calls) {
    if (StopCame(ctx)) return Fail(ErrStopping);
    return MoneyCallHold();
  }
  auto hold = (*calls)->Begin(std::move(what), std::move(check));
  // A refusal, or a hold that no work keeps, goes to the caller as it is.
  if (!hold || !ofWork) return hold;
  (*work)->Keep(std::move(*hold));
  return MoneyCallHold();
}

}  // namespace platform
