// PackagingCloud: returnable packaging as the cloud keeps it: the movements and packaging bills sent one
// by one or all unsent ones in one push, and the cloud's packaging reports. The delivery area's packaging
// services, the issuing of bills, the reports and the link area's schedule call them.
//
// One call each; a failed call is reported by the link and returned.
//
// Absent form (AbsentPackagingCloud): every call answers "cloud link: <operation>: not available".
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/staff.h"

namespace Seams {

class PackagingCloud {
 public:
  virtual ~PackagingCloud() = default;

  // Sends one stored packaging movement and, once the cloud took it, marks the stored record sent.
  virtual platform::Result<void> AddReturnablePackaging(const platform::Context& ctx,
                                                        const DataStructures::ReturnablePackagingOnBill& packaging) = 0;
  // Sends one packaging bill (CreateReturnablePackagingIssuedBill); nothing is marked here. A bill that does
  // not convert is returned unreported.
  virtual platform::Result<void> CreateReturnablePackagingIssuedBill(const platform::Context& ctx,
                                                                     const DataStructures::IssuedBill& bill) = 0;
  // Every packaging record of bills (every packaging bill) not yet sent, in one push, also when there is
  // none; then each is marked sent in list order. A failed push marks nothing; a marking failure is
  // returned and leaves the later ones unsent, for the next push to carry again.
  virtual platform::Result<void> SyncReturnablePackaging(const platform::Context& ctx) = 0;
  virtual platform::Result<void> SyncReturnablePackagingIssuedBills(const platform::Context& ctx) = 0;

  // The cloud's packaging reports, nothing stored: by business unit ...
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingStatus>> GetReturnablePackagingStatuses(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) = 0;
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingStatistics>>
  GetReturnablePackagingStatistics(const platform::Context& ctx, const platform::ObjectId& businessUnitId) = 0;
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingForBill>> GetReturnablePackagingsForBill(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) = 0;
  // (the payment types that packaging may be paid with)
  virtual platform::Result<platform::List<DataStructures::PaymentTypeOnBill>> GetReturnablePackagingPaymentTypes(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) = 0;
  // ... and by cash register.
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingDetails>>
  GetReturnablePackagingDetailsByCashRegisterId(const platform::Context& ctx,
                                                const platform::ObjectId& cashRegisterId) = 0;
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingTurnover>>
  GetReturnablePackagingByPaymentTypesTurnover(const platform::Context& ctx,
                                               const platform::ObjectId& cashRegisterId) = 0;
};

class AbsentPackagingCloud : public virtual PackagingCloud {
 public:
  platform::Result<void> AddReturnablePackaging(const platform::Context& ctx,
                                                const DataStructures::ReturnablePackagingOnBill& packaging) override;
  platform::Result<void> CreateReturnablePackagingIssuedBill(const platform::Context& ctx,
                                                             const DataStructures::IssuedBill& bill) override;
  platform::Result<void> SyncReturnablePackaging(const platform::Context& ctx) override;
  platform::Result<void> SyncReturnablePackagingIssuedBills(const platform::Context& ctx) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingStatus>> GetReturnablePackagingStatuses(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingStatistics>> GetReturnablePackagingStatistics(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingForBill>> GetReturnablePackagingsForBill(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) override;
  platform::Result<platform::List<DataStructures::PaymentTypeOnBill>> GetReturnablePackagingPaymentTypes(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingDetails>>
  GetReturnablePackagingDetailsByCashRegisterId(const platform::Context& ctx,
                                                const platform::ObjectId& cashRegisterId) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingTurnover>>
  GetReturnablePackagingByPaymentTypesTurnover(const platform::Context& ctx,
                                               const platform::ObjectId& cashRegisterId) override;
};

}  // namespace Seams
