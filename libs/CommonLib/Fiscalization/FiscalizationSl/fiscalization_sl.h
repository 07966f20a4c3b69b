// The Slovenian protective code (ZOI) of a bill and its 60-digit QR number.
//
// GetZOI signs tax number + local "dd.MM.yyyy HH:mm:ss" issue time + invoice number + business premise
// id + electronic device id + amount with RSA PKCS#1 v1.5 over SHA-256 and returns the MD5 of the
// signature as 32 lower-case hexadecimal digits. The amount is money with 6 implied decimals, signed as
// the two-decimal text of NumberRounding::Round (half to even, "-3.50"). The key text is standard base64
// of an unencrypted PKCS#8 RSA key; a non-RSA key fails with "wrong private key format", other key and
// signing errors are returned as they come. The key never appears in an error.
//
// Times are read in the machine's local zone, whatever zone the given time carries; `localZone` stands
// for that zone only so that tests do not depend on the machine they run on.
//
// Thread safety: pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"
#include "libs/platform/time/time.h"

namespace FiscalizationSl {

platform::Result<std::string> GetZOI(std::int64_t taxNumber, const platform::Time& issueTime,
                                     std::string_view invoiceNumber, std::string_view businessPremiseId,
                                     std::string_view electronicDeviceId, std::int64_t invoiceAmount,
                                     std::string_view privateKeyPkcs8,
                                     const platform::Zone& localZone = platform::Zone::Local());

// The ZOI as a decimal number zero-padded to 39 digits, the tax number, the local issue time as
// "yyMMddHHmmss" and a check digit (digit sum mod 10). Fails only when `zoi` is not at most 32
// hexadecimal digits, which GetZOI never produces.
platform::Result<std::string> GetQRCodeData(std::string_view zoi, std::int64_t taxNumber,
                                            const platform::Time& issueTime,
                                            const platform::Zone& localZone = platform::Zone::Local());

}  // namespace FiscalizationSl
