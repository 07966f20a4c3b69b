// BuyersCloud: the buyers of the business unit as the cloud keeps them: a new buyer, a changed one, the
// pages of changes since an edit stamp, and the look-ups by tax number (a buyer, the public-sector
// e-invoice recipients). The back office's buyer services call them; nothing is stored here.
//
// One call each; a failed call is reported by the link and returned (gRPC code 14 when the cloud can't
// be reached). Buyers come back converted, marked as sent and not edited.
//
// Absent form (AbsentBuyersCloud): every call answers "cloud link: <operation>: not available"; the new
// buyer's answer then carries that error and an empty buyer.
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/staff.h"

namespace Seams {

// The cloud's answer to a new buyer. A refusal carries the cloud's message in Err; only the refusal of a
// buyer the cloud already has ("Buyer already exists") also carries the cloud's own record of that buyer,
// every other refusal an empty buyer. A failed call carries the call's error and an empty buyer; an
// acceptance carries neither.
struct CreatedBuyer {
  DataStructures::Buyer Buyer;
  platform::Error Err;
};

// One page of the cloud's buyer changes; the next page token is empty on the last page.
struct BuyersDeltaPage {
  platform::List<DataStructures::Buyer> Buyers;
  std::string NextPageToken;
};

class BuyersCloud {
 public:
  virtual ~BuyersCloud() = default;

  virtual CreatedBuyer CreateBuyerGrpc(const platform::Context& ctx, const DataStructures::Buyer& buyer) = 0;
  virtual platform::Result<DataStructures::Buyer> UpdateBuyerGrpc(const platform::Context& ctx,
                                                                  const DataStructures::Buyer& buyer) = 0;
  // The buyers changed since `changedSince` (the cloud's edit stamp), one page at a time.
  virtual platform::Result<BuyersDeltaPage> GetBuyersDeltaPageGrpc(const platform::Context& ctx,
                                                                   std::int64_t changedSince,
                                                                   const std::string& pageToken) = 0;
  // The cloud's buyer under `taxNumber`, not stored; the empty buyer (empty tax number) and no error
  // when the cloud holds none.
  virtual platform::Result<DataStructures::Buyer> GetBuyerData(const platform::Context& ctx,
                                                               const std::string& taxNumber) = 0;
  // The public-sector e-invoice recipients registered under a tax number, in the cloud's order.
  virtual platform::Result<platform::List<DataStructures::UjpRecipient>> GetUjpRecipients(
      const platform::Context& ctx, const std::string& taxNumber) = 0;
};

class AbsentBuyersCloud : public virtual BuyersCloud {
 public:
  CreatedBuyer CreateBuyerGrpc(const platform::Context& ctx, const DataStructures::Buyer& buyer) override;
  platform::Result<DataStructures::Buyer> UpdateBuyerGrpc(const platform::Context& ctx,
                                                          const DataStructures::Buyer& buyer) override;
  platform::Result<BuyersDeltaPage> GetBuyersDeltaPageGrpc(const platform::Context& ctx, std::int64_t changedSince,
                                                           const std::string& pageToken) override;
  platform::Result<DataStructures::Buyer> GetBuyerData(const platform::Context& ctx,
                                                       const std::string& taxNumber) override;
  platform::Result<platform::List<DataStructures::UjpRecipient>> GetUjpRecipients(
      const platform::Context& ctx, const std::string& taxNumber) override;
};

}  // namespace Seams
