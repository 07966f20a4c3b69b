// Cash-register notices: the cloud's list mirrored in the catalogue set in use, filtered for the acting
// employee at the moment of each read.
#include <algorithm>
#include <utility>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {
namespace {

using DataStructures::CashRegisterNotice;
using platform::Context;
using platform::Fail;
using platform::Result;

// Meant for everyone, or for the employee's permission group among others.
bool permittedFor(const CashRegisterNotice& notice, const DataStructures::Employee& employee) {
  // The empty test is needed because a search through no ids finds nothing, which would hide a
  // notice meant for everyone. With ids {A, B}, an employee of group B passes and one of group C
  // doesn't.
  return notice.PermissionIds.empty() || std::find(notice.PermissionIds.begin(), notice.PermissionIds.end(),
                                                   employee.EmployeePermissionGroup.Id) != notice.PermissionIds.end();
}

}  // namespace

// Reads the whole stored list, then keeps the notices that are visible now and permitted for the
// acting employee, in their stored order.
Result<platform::List<CashRegisterNotice>> Backoffice::GetCashRegisterNotices(const Context& ctx) {
  return catalogueSet.inCatalogue(
      ctx, "GetCashRegisterNotices",
      [&](const Context& ctx, const std::string& database) -> Result<platform::List<CashRegisterNotice>> {
        auto notices = configuration.GetCashRegisterNotices(ctx, database);
        if (!notices) return Fail(notices.error());
        auto shown = platform::List<CashRegisterNotice>::Empty();
        const platform::ObjectId employeeId = usercontext::GetUserId(ctx);
        // Without an acting employee the answer is a successful empty list, not an error, so the
        // count is then 0. GetCashRegisterNoticeById answers ErrNotFound in the same case.
        if (employeeId.IsZero()) return shown;
        auto employee = configuration.GetEmployeeById(ctx, database, employeeId);
        if (!employee) return Fail(employee.error());
        // Read once before the loop, so that every notice is judged at the same instant.
        const platform::Time at = clock.now();
        for (auto& notice : *notices) {
          // The notice is moved out of the local list only after both tests have read it.
          if (notice.IsVisible(at) && permittedFor(notice, *employee)) shown.push_back(std::move(notice));
        }
        return shown;
      });
}

// Counts by running the full filtered read, so the number follows the same rules as the list. Of 5
// stored notices, with 2 not visible now and 1 for another group, it gives 2.
Result<std::int64_t> Backoffice::GetCashRegisterNoticesCount(const Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetCashRegisterNoticesCount", kSpanType);
  auto notices = GetCashRegisterNotices(span.Ctx());
  if (!notices) return Fail(notices.error());
  return static_cast<std::int64_t>(notices->size());
}

// Applies the same two tests as the list, but to a single notice.
Result<CashRegisterNotice> Backoffice::GetCashRegisterNoticeById(const Context& ctx,
                                                                 const platform::ObjectId& noticeId) {
  return catalogueSet.inCatalogue(ctx, "GetCashRegisterNoticeById",
                     [&](const Context& ctx, const std::string& database) -> Result<CashRegisterNotice> {
                       auto notice = configuration.GetCashRegisterNoticeById(ctx, database, noticeId);
                       // An error of the notice read itself is passed on unchanged; the refusals
                       // further down all become ErrNotFound.
                       if (!notice) return Fail(notice.error());
                       // Whatever keeps the notice from this employee, the answer is the one for a missing notice.
                       const platform::ObjectId employeeId = usercontext::GetUserId(ctx);
                       if (employeeId.IsZero()) return Fail(InternalErrors::ErrNotFound);
                       auto employee = configuration.GetEmployeeById(ctx, database, employeeId);
                       // Any failure to read the employee ends as ErrNotFound here, whereas the
                       // list passes that error on.
                       if (!employee) return Fail(InternalErrors::ErrNotFound);
                       if (!notice->IsVisible(clock.now()) || !permittedFor(*notice, *employee)) {
                         return Fail(InternalErrors::ErrNotFound);
                       }
                       return notice;
                     });
}

Result<void> Backoffice::SyncCashRegisterNotices(const Context& ctx) {
  return catalogueSet.inCatalogue(ctx, "SyncCashRegisterNotices",
                     [&](const Context& ctx, const std::string& database) -> Result<void> {
                       // The cloud is asked before the stored list is touched, so a failed call
                       // returns its error and leaves the earlier notices in place.
                       auto notices = backofficeCloud.GetCashRegisterNoticesArrayGrpc(ctx);
                       if (!notices) return Fail(notices.error());
                       // The cloud's list is stored unfiltered, because visibility and permission
                       // depend on the time and the employee of each later read.
                       return configuration.ReplaceCashRegisterNotices(ctx, *notices, database);
                     });
}

// Passes no database name, so unlike the notice reads it doesn't go through inCatalogue and opens
// its own span.
Result<DataStructures::OnPremiseData> Backoffice::GetOnPremiseData(const Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetOnPremiseData", kSpanType);
  return configuration.GetOnPremiseData(span.Ctx());
}

}  // namespace Logic
