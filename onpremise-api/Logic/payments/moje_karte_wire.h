// The card scheme's result codes and the conversions between money amounts and the scheme's numbers.
// The JSON bodies of its balance query ("/APIPayment/Info") and its capture ("/APIPayment/Capture") are
// the card-scheme records of DataStructures/wallet.h.
//
// Thread safety: plain values and pure functions.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/errors/error.h"

namespace Logic {

// The scheme's result codes; any other value is a failure.
inline constexpr std::int64_t kMojeKarteResultOk = 0;
inline constexpr std::int64_t kMojeKarteInsufficientFunds = -6;
inline constexpr std::int64_t kMojeKarteInvalidCard = -12;

// A money amount (6 implied decimals) as the scheme's number: rounded half to even to 2 decimals, then
// read as a double (12345678 gives 12.35). Fails only when the rounded text does not read as a number.
platform::Result<double> MojeKarteAmount(std::int64_t amount);

// A scheme number (a balance) as a money amount, rounded to the nearest unit: the scheme's 12.34 is
// 12.339999... as a double, and cutting it would lose a unit. Values beyond the int64 range fail.
platform::Result<std::int64_t> MoneyFromMojeKarte(double value);

}  // namespace Logic
