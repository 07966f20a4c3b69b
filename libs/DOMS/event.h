// Event: an unsolicited controller message as an event handler receives it, with typed readers of its
// body. The As... readers do not look at the name.
//
// Thread safety: plain values.
#pragma once

#include <string>
#include <vector>

#include "libs/DOMS/parse.h"
#include "libs/platform/json/codec.h"

namespace DOMS {

struct Event {
  std::string Name;
  std::string SubCode;
  std::string Data;  // the body's JSON text

  template <class T>
  platform::Result<void> Unmarshal(T& target) const {
    return platform::json::DecodeInto(Data.empty() ? std::string_view("{}") : std::string_view(Data), target);
  }

  bool IsFpStatus() const { return Name == "FpStatus_resp"; }
  bool IsTransactionBuffer() const { return Name == "FpSupTransBufStatus_resp"; }
  bool IsPriceStatus() const { return Name == "FcPriceSetStatus_resp"; }
  bool IsFcStatus() const { return Name == "FcStatus_resp"; }

  platform::Result<FpStatus> AsFpStatus() const { return parseFpStatus(Data); }
  platform::Result<std::vector<TransactionBufferEntry>> AsTransactionBuffer() const { return parseTransBuffer(Data); }
  platform::Result<PriceStatus> AsPriceStatus() const { return parsePriceStatus(Data); }
};

using EventHandler = std::function<void(const Event&)>;

}  // namespace DOMS
