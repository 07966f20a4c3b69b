/*
 * Adds the peer to a money call's name and picks the advice on what to check before the call is
 * repeated, then passes both to the platform's BeginMoneyCall. Its result, a hold or a refusal,
 * goes back unchanged.
 */
#include "onpremise-api/Logic/payments/money_call.h"

namespace Logic {

platform::Result<platform::MoneyCallHold> BeginMoneyCall(const platform::Context& ctx, MoneyPeer peer,
                                                         const std::string& what) {
  switch (peer) {
    case MoneyPeer::Terminal:
      return platform::BeginMoneyCall(ctx, what + " at the card terminal",
                                      "at the terminal (its last transactions) whether it went through before "
                                      "asking for it again");
    case MoneyPeer::Wallet:
      return platform::BeginMoneyCall(ctx, what + " at the cashless wallet",
                                      "the holder's wallet balance and bookings before asking for it again");
    case MoneyPeer::CardScheme:
      return platform::BeginMoneyCall(ctx, what + " at the card scheme",
                                      "the card's balance at the card scheme before asking for it again");
  }
  // Reached only by a value outside the three enumerators, since each case returns; the call is
  // then still registered, with general advice.
  return platform::BeginMoneyCall(ctx, what, "whether it went through before asking for it again");
}

}  // namespace Logic
