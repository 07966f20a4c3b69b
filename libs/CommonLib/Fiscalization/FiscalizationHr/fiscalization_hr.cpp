/*
 * Builds the Croatian code and link of a bill. GetZKI only picks the digest and hands the joined
 * bill text to the shared signing code, while GetOfflineQRCodeData formats a code it is given and
 * neither signs nor checks it.
 */
#include "libs/CommonLib/Fiscalization/FiscalizationHr/fiscalization_hr.h"

#include "libs/CommonLib/Fiscalization/protective_code.h"

namespace FiscalizationHr {

platform::Result<std::string> GetZKI(std::int64_t taxNumber, const platform::Time& issueTime,
                                     std::string_view invoiceNumber, std::string_view businessPremiseId,
                                     std::string_view electronicDeviceId, std::int64_t invoiceAmount,
                                     std::string_view privateKeyPkcs8, const platform::Zone& localZone) {
  using namespace Fiscalization::detail;
  return ProtectiveCode(EVP_sha1(),
                        SignedText(taxNumber, issueTime, invoiceNumber, businessPremiseId, electronicDeviceId,
                                   invoiceAmount, localZone),
                        privateKeyPkcs8);
}

std::string GetOfflineQRCodeData(std::string_view zki, const platform::Time& date, std::int64_t amount,
                                 std::string_view host) {
  using Fiscalization::detail::TwoDigits;
  const platform::CivilTime c = date.Civil();
  std::string year = std::to_string(c.year);
  // TwoDigits can't write a year, so it is padded here to keep the date part at eight digits: year
  // 987 becomes "0987".
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  // 6 implied decimals: rounding to 2 leaves a multiple of 10000, which is exact hundredths.
  const std::int64_t hundredths = NumberRounding::RoundToNDecimalsInt(amount, 2) / 10000;
  std::string link = "https://";
  link += host;
  link += "/rn?zki=";
  link += zki;
  // Minutes end the time; seconds are dropped, not rounded.
  link += "&datv=" + year + TwoDigits(c.month) + TwoDigits(c.day) + "_" + TwoDigits(c.hour) + TwoDigits(c.minute);
  link += "&izn=" + std::to_string(hundredths);
  return link;
}

}  // namespace FiscalizationHr
