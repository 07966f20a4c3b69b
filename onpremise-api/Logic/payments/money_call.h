// The money calls of the payments area (a card payment, refund or reversal at the terminal, a wallet's or a
// card scheme's charge, refund or reversal) as the stop sees them: each begins with BeginMoneyCall
// (platform/context/money_calls.h), which refuses it with "the service is stopping" once the stop has begun,
// and the operation then changes nothing. An operation begins one before its first change, so that a
// refusal finds nothing to undo; its steps that call the peer begin one again, which the operation's own
// admits.
//
// Thread safety: free functions of no state.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/context/money_calls.h"
#include "libs/platform/errors/error.h"

namespace Logic {

enum class MoneyPeer { Terminal, Wallet, CardScheme };

// `what` names the call on the console ("card payment for bill ..."), with the peer's name added.
[[nodiscard]] platform::Result<platform::MoneyCallHold> BeginMoneyCall(const platform::Context& ctx, MoneyPeer peer,
                                                                       const std::string& what);

}  // namespace Logic
