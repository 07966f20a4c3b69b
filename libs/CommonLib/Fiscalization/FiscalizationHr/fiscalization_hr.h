// The Croatian protective code (ZKI) of a bill and its receipt-check link.
//
// GetZKI signs tax number + local "dd.MM.yyyy HH:mm:ss" issue time + invoice number + business premise
// id + electronic device id + amount with RSA PKCS#1 v1.5 over SHA-1 and returns the MD5 of the
// signature as 32 lower-case hexadecimal digits. The amount is money with 6 implied decimals, signed as
// the two-decimal text of NumberRounding::Round (half to even, "-3.50"). The key text is standard base64
// of an unencrypted PKCS#8 RSA key; a non-RSA key fails with "wrong private key format", other key and
// signing errors are returned as they come. The key never appears in an error. The signed time is read
// in the machine's local zone; `localZone` stands for it only so that tests do not depend on the machine.
//
// Thread safety: pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"
#include "libs/platform/time/time.h"

namespace FiscalizationHr {

// Host of the tax authority's public receipt-check service. It is a setting: the service passes the value
// of the environment variable named below when that is present (even empty), else the built-in host.
inline constexpr const char* kReceiptCheckHostVariable = "FISCALIZATION_HR_RECEIPT_CHECK_HOST";
inline constexpr std::string_view kReceiptCheckHost = "porezna.gov.hr";

platform::Result<std::string> GetZKI(std::int64_t taxNumber, const platform::Time& issueTime,
                                     std::string_view invoiceNumber, std::string_view businessPremiseId,
                                     std::string_view electronicDeviceId, std::int64_t invoiceAmount,
                                     std::string_view privateKeyPkcs8,
                                     const platform::Zone& localZone = platform::Zone::Local());

// "https://" + host + "/rn?zki=" + zki + "&datv=" + yyyyMMdd_HHmm of `date` in its own zone + "&izn=" +
// the amount (money with 6 implied decimals) rounded half to even to whole hundredths, minus sign kept:
// 12.345 gives 1234. Values are inserted unescaped.
std::string GetOfflineQRCodeData(std::string_view zki, const platform::Time& date, std::int64_t amount,
                                 std::string_view host = kReceiptCheckHost);

}  // namespace FiscalizationHr
