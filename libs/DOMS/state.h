// The forecourt client's cached picture of the station (stateStore) and its copies (State).
//
// Every change takes the lock for writing, stamps updatedAt and, after releasing it, calls the change
// callback; no callback runs under the lock, so one may see a later state than the change that fired
// it. `snapshot` is a deep copy: the caller may change it freely. Pumps come sorted by id, byte by byte
// ("02" < "1" < "10").
//
// Thread safety: every member may be called from any thread.
#pragma once

#include <functional>
#include <map>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "libs/DOMS/records.h"
#include "libs/DOMS/transport.h"
#include "libs/DOMS/values/replies.h"
#include "libs/platform/time/time.h"

namespace DOMS {

struct State {
  bool Connected = false;
  ::DOMS::FcInfo FcInfo;
  ::DOMS::Decimals Decimals;
  std::vector<Grade> Grades;
  std::vector<FpStatus> Pumps;
  std::map<std::string, std::vector<TransactionBufferEntry>> Transactions;
  PriceSet Prices;
  platform::Time UpdatedAt;

  // The pump's status and true, or an empty status and false.
  std::pair<FpStatus, bool> Pump(std::string_view fpID) const;
  // The name of the first grade with the id, or "".
  std::string GradeName(std::string_view gradeID) const;
};

class stateStore {
 public:
  using Clock = std::function<platform::Time()>;
  stateStore(Clock clock, std::function<void()> onChange) : clock_(std::move(clock)), onChange_(std::move(onChange)) {}

  void setConnected(bool connected, const Decimals& decimals, const ::DOMS::FcInfo& info);
  void setDisconnected();
  void setGrades(std::vector<Grade> grades);
  void setPumps(const std::vector<FpStatus>& pumps);
  void setPump(const FpStatus& pump);
  void setTransactions(const std::string& fpID, std::vector<TransactionBufferEntry> entries);
  void setPrices(PriceSet prices);
  State snapshot() const;

 private:
  template <class F>
  void change(F&& f);

  const Clock clock_;
  const std::function<void()> onChange_;
  mutable std::shared_mutex mu_;
  bool connected_ = false;
  ::DOMS::FcInfo fcInfo_;
  Decimals decimals_;
  std::vector<Grade> grades_;
  std::map<std::string, FpStatus> pumps_;
  std::map<std::string, std::vector<TransactionBufferEntry>> transactions_;
  PriceSet prices_;
  platform::Time updatedAt_;
};

}  // namespace DOMS
