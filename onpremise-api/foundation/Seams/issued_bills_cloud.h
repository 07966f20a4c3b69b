// IssuedBillsCloud: what the issuing of bills asks of the cloud: fiscal signing of an issued bill, the
// own-consumption bill, the cloud's issued bills by bill code and the open bill behind one, the buyer put
// on an issued bill, and the charge of a bill to a hotel room.
//
// Absent form (AbsentIssuedBillsCloud): every call answers "cloud link: <operation>: not available"; the
// signing's confirmation is then ConfirmationIssuedBill::Failed().
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/wallet.h"

namespace Seams {

// The cloud's answer to an issued bill sent for signing. A failed call (or a bill that does not encode)
// carries the error and the code -1 with an empty message and no fiscal codes; otherwise no error and
// the cloud's code, message and fiscal codes, whatever the code.
struct SentIssuedBill {
  DataStructures::ConfirmationIssuedBill Confirmation;
  platform::Error Err;
};

class IssuedBillsCloud {
 public:
  virtual ~IssuedBillsCloud() = default;

  // Sends an issued bill for fiscal signing.
  virtual SentIssuedBill SendIssuedBill(const platform::Context& ctx, const DataStructures::IssuedBill& bill) = 0;
  // Sends an own-consumption bill; answers the cloud's version of it. A refusal fails with the cloud's text.
  virtual platform::Result<DataStructures::IssuedBill> SendBillOwnConsumption(const platform::Context& ctx,
                                                                              const DataStructures::IssuedBill& bill) = 0;
  // The cloud's issued bills of one bill code; nothing is stored.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByCodeFromCloud(
      const platform::Context& ctx, const std::string& billCode) = 0;
  // The open bill an issued bill was made from, as the cloud keeps it (`issuedBillUuid` names the issued
  // bill); nothing is stored. A failed call or an answer that does not convert is returned.
  virtual platform::Result<DataStructures::OrderBill> GetBillByUUID(const platform::Context& ctx,
                                                                    const std::string& issuedBillUuid) = 0;
  // Asks the cloud to put the buyer on the issued bill; answers the changed bill, which the link has
  // stored. The cloud's refusal fails with its message.
  virtual platform::Result<DataStructures::IssuedBill> ChangeBuyerGrpc(const platform::Context& ctx,
                                                                       const std::string& issuedBillUuid,
                                                                       const platform::ObjectId& buyerId) = 0;
  // Charges a bill to a hotel room. Success only when the cloud confirms the charge; its refusal (any
  // non-zero code) fails, unreported, with the cloud's message as the error's text. A failed call is
  // returned with its gRPC status (code 14 when the cloud can't be reached) and reported by the link.
  virtual platform::Result<void> ChargeRoom(const platform::Context& ctx,
                                            const DataStructures::ChargeRequest& request) = 0;
};

class AbsentIssuedBillsCloud : public virtual IssuedBillsCloud {
 public:
  SentIssuedBill SendIssuedBill(const platform::Context& ctx, const DataStructures::IssuedBill& bill) override;
  platform::Result<DataStructures::IssuedBill> SendBillOwnConsumption(const platform::Context& ctx,
                                                                      const DataStructures::IssuedBill& bill) override;
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByCodeFromCloud(
      const platform::Context& ctx, const std::string& billCode) override;
  platform::Result<DataStructures::OrderBill> GetBillByUUID(const platform::Context& ctx,
                                                            const std::string& issuedBillUuid) override;
  platform::Result<DataStructures::IssuedBill> ChangeBuyerGrpc(const platform::Context& ctx,
                                                               const std::string& issuedBillUuid,
                                                               const platform::ObjectId& buyerId) override;
  platform::Result<void> ChargeRoom(const platform::Context& ctx, const DataStructures::ChargeRequest& request) override;
};

}  // namespace Seams
