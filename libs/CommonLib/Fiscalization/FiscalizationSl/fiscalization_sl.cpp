/*
 * Builds the Slovenian code of a bill and the digit string for its QR code. GetZOI hands the
 * joined bill text to the shared signing code with SHA-256; GetQRCodeData takes the resulting
 * hexadecimal code and needs the same issue time and zone for its time digits to match the signed
 * ones.
 */
#include "libs/CommonLib/Fiscalization/FiscalizationSl/fiscalization_sl.h"

#include <algorithm>

#include "libs/CommonLib/Fiscalization/protective_code.h"

namespace FiscalizationSl {

platform::Result<std::string> GetZOI(std::int64_t taxNumber, const platform::Time& issueTime,
                                     std::string_view invoiceNumber, std::string_view businessPremiseId,
                                     std::string_view electronicDeviceId, std::int64_t invoiceAmount,
                                     std::string_view privateKeyPkcs8, const platform::Zone& localZone) {
  using namespace Fiscalization::detail;
  return ProtectiveCode(EVP_sha256(),
                        SignedText(taxNumber, issueTime, invoiceNumber, businessPremiseId, electronicDeviceId,
                                   invoiceAmount, localZone),
                        privateKeyPkcs8);
}

platform::Result<std::string> GetQRCodeData(std::string_view zoi, std::int64_t taxNumber,
                                            const platform::Time& issueTime, const platform::Zone& localZone) {
  // At most 32 digits keep the value within 128 bits, and so within the 39 decimal digits that the
  // padding below relies on.
  if (zoi.empty() || zoi.size() > 32) return platform::Fail("the protective code is not a 128-bit hexadecimal number");
  unsigned __int128 value = 0;
  for (char ch : zoi) {
    int digit;
    if (ch >= '0' && ch <= '9') digit = ch - '0';
    else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
    else return platform::Fail("the protective code is not a 128-bit hexadecimal number");
    value = value * 16 + static_cast<unsigned>(digit);
  }
  std::string text;
  // Digits come out lowest first, and the loop runs once even for 0. Zeros appended before the
  // reversal therefore end up in front: "ff" gives "552", then 36 zeros, then "0...0255".
  do {
    text += static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  text.append(39 - text.size(), '0');
  std::reverse(text.begin(), text.end());

  // Written without padding, so the total is 60 digits for an eight-digit tax number: 39 + 8 + 12
  // + 1.
  text += std::to_string(taxNumber);
  const platform::CivilTime c = issueTime.In(localZone).Civil();
  using Fiscalization::detail::TwoDigits;
  text += TwoDigits(c.year % 100) + TwoDigits(c.month) + TwoDigits(c.day) + TwoDigits(c.hour) + TwoDigits(c.minute) +
          TwoDigits(c.second);

  // Code 255, tax number 12345678 and time 240305140709 sum to 12 + 36 + 35 = 83, so the check
  // digit is 3.
  int sum = 0;
  for (char ch : text) sum += ch - '0';
  text += static_cast<char>('0' + sum % 10);
  return text;
}

}  // namespace FiscalizationSl
