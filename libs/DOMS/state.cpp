/*
 * Keeps the station picture behind one shared mutex and hands out copies of it. The setters only
 * supply the assignment; change() runs it and does the locking, stamping and notifying for them.
 * Lookups on a State scan its own vectors and need no lock.
 */
#include "libs/DOMS/state.h"

#include <algorithm>
#include <mutex>

namespace DOMS {

std::pair<FpStatus, bool> State::Pump(std::string_view fpID) const {
  for (const auto& p : Pumps) {
    if (p.FpID == fpID) return {p, true};
  }
  return {FpStatus{}, false};
}

std::string State::GradeName(std::string_view gradeID) const {
  for (const auto& g : Grades) {
    if (g.ID == gradeID) return g.Name;
  }
  return {};
}

// The clock runs under the exclusive lock, so it must not call back into the store. An empty
// callback is skipped.
template <class F>
void stateStore::change(F&& f) {
  {
    std::unique_lock lock(mu_);
    f();
    updatedAt_ = clock_();
  }
  if (onChange_) onChange_();
}

void stateStore::setConnected(bool connected, const Decimals& decimals, const ::DOMS::FcInfo& info) {
  change([&] {
    connected_ = connected;
    decimals_ = decimals;
    fcInfo_ = info;
  });
}

void stateStore::setDisconnected() {
  change([&] { connected_ = false; });
}

void stateStore::setGrades(std::vector<Grade> grades) {
  change([&] { grades_ = std::move(grades); });
}

// Merges by id: pumps not in the list stay, and one callback covers the whole list.
void stateStore::setPumps(const std::vector<FpStatus>& pumps) {
  change([&] {
    for (const auto& p : pumps) pumps_[p.FpID] = p;
  });
}

void stateStore::setPump(const FpStatus& pump) {
  change([&] { pumps_[pump.FpID] = pump; });
}

// Replaces the pump's whole list; an empty one leaves the key with no entries.
void stateStore::setTransactions(const std::string& fpID, std::vector<TransactionBufferEntry> entries) {
  change([&] { transactions_[fpID] = std::move(entries); });
}

void stateStore::setPrices(PriceSet prices) {
  change([&] { prices_ = std::move(prices); });
}

State stateStore::snapshot() const {
  std::shared_lock lock(mu_);
  State s;
  s.Connected = connected_;
  s.FcInfo = fcInfo_;
  s.Decimals = decimals_;
  s.Grades = grades_;
  for (const auto& [id, p] : pumps_) s.Pumps.push_back(p);
  // std::map over std::string already orders ids byte by byte; sorting again keeps that promise explicit.
  std::sort(s.Pumps.begin(), s.Pumps.end(), [](const FpStatus& a, const FpStatus& b) { return a.FpID < b.FpID; });
  s.Transactions = transactions_;
  s.Prices = prices_;
  s.UpdatedAt = updatedAt_;
  return s;
}

}  // namespace DOMS
