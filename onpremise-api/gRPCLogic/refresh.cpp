// The full catalogue refresh: every data set into the spare catalogue set, then the swap. The front ends
// keep reading the current set until the swap, which is one write; a refresh that stops part-way leaves
// the current set as it was.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "onpremise-api/foundation/Allocator/allocator.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using namespace std::chrono_literals;
using platform::Context;
using platform::Fail;
using platform::Result;
using Labels = platform::List<std::string>;

constexpr auto kRefreshTimeout = 150s;

// The labels of the refresh's steps that may fail.
constexpr std::string_view kCashRegister = "CashRegister";
constexpr std::string_view kBusinessUnit = "BusinessUnit";
constexpr std::string_view kPrinterConfig = "PrinterConfig";
constexpr std::string_view kBillsFromCloud = "BillsFromCloud";

// When a data set's failure is listed: never; always; unless the store's "not found"; unless the reply
// was empty (a venue may have none of these, but a failed download must not swap in a set without them).
enum class Listed { Never, Always, UnlessNotFound, UnlessEmpty };

using Loader = Result<void> (CloudLink::*)(const Context&, const std::string&);

struct DataSet {
  Loader load;
  Listed listed;
  std::string_view label;
};

// In the order their tasks start.
const DataSet kDataSets[] = {
    {&CloudLink::GetWorkPremisesGrpc, Listed::UnlessNotFound, "WorkPremises"},
    {&CloudLink::GetHotelRoomsGrpc, Listed::Never, ""},
    {&CloudLink::GetWarehousesGrpc, Listed::Never, ""},
    {&CloudLink::GetTableColorConfiguration, Listed::Never, ""},
    {&CloudLink::GetModificatorsGrpc, Listed::UnlessNotFound, "Modificators"},
    {&CloudLink::GetReturnablePackagingConfiguration, Listed::Never, ""},
    {&CloudLink::GetPrinterConfigsGrpc, Listed::Never, ""},
    {&CloudLink::GetLogos, Listed::Never, ""},
    {&CloudLink::GetCashRegisterConfig, Listed::Never, ""},
    {&CloudLink::GetEmployeesGrpc, Listed::UnlessEmpty, "Employees"},
    {&CloudLink::GetPaymentTypesGrpc, Listed::UnlessEmpty, "PaymentTypes"},
    {&CloudLink::GetQuickPaymentTypesGrpc, Listed::Never, ""},
    {&CloudLink::GetPredefinedDiscountsGrpc, Listed::UnlessNotFound, "PredefinedDiscounts"},
    {&CloudLink::GetVATGroupsGrpc, Listed::UnlessEmpty, "VATGroups"},
    {&CloudLink::GetProductsGrpc, Listed::UnlessEmpty, "Products"},
    {&CloudLink::GetCertificate, Listed::Never, ""},
    {&CloudLink::GetSupergroupDisplayGroupsGrpc, Listed::Never, ""},
    {&CloudLink::GetProductDisplayGroupsGrpc, Listed::Never, ""},
    {&CloudLink::GetPriceListsGrpc, Listed::UnlessEmpty, "PriceLists"},
    {&CloudLink::GetPriceListItemsGrpc, Listed::UnlessEmpty, "PriceListItems"},
    {&CloudLink::GetTipsConfiguration, Listed::Never, ""},
    {&CloudLink::GetCourseMenuConfiguration, Listed::Never, ""},
    {&CloudLink::GetWoltConfiguration, Listed::Never, ""},
    {&CloudLink::GetBuyersGrpc, Listed::Never, ""},
    {&CloudLink::GetIntegrationsConfig, Listed::Never, ""},
    {&CloudLink::GetDepositSpecificationConfigurationGrpc, Listed::Never, ""},
    {&CloudLink::GetDepositSpecificationGrpc, Listed::Never, ""},
    {&CloudLink::GetCashRegisterNoticesGrpc, Listed::Never, ""},
    {&CloudLink::GetResvoConfiguration, Listed::Never, ""},
};

bool isListed(Listed listed, const platform::Error& err) {
  switch (listed) {
    case Listed::Never:
      return false;
    case Listed::Always:
      return true;
    case Listed::UnlessNotFound:
      return !err.Is(InternalErrors::ErrNotFound);
    case Listed::UnlessEmpty:
      return !err.Is(InternalErrors::ErrEmptyDocument);
  }
  return true;
}

// The failure list that parallel steps append to.
class FailureList {
 public:
  void Add(std::string_view label) {
    std::lock_guard lock(mu_);
    labels_.emplace_back(label);
  }
  Labels Take() {
    std::lock_guard lock(mu_);
    labels_.MarkFilled();
    return std::move(labels_);
  }

 private:
  std::mutex mu_;
  Labels labels_;  // GUARDED_BY(mu_)
};

bool holds(const Labels& labels, std::string_view label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

}  // namespace

Result<Labels> CloudLink::RefreshDatabase(const Context&) {
  auto [timed, release] = Context::Background().WithTimeout(kRefreshTimeout);
  auto transaction = platform::tracing::StartTransaction(timed, "RefreshDatabase", "logic");
  if (!mutexLock_->LockRefreshDatabase()) {
    release();
    return Fail(InternalErrors::ErrAlreadyInProgress);
  }
  auto answer = refreshLocked(transaction.Ctx());
  mutexLock_->UnlockRefreshDatabase();
  // The refresh's thirty-odd threads each leave freed pieces of megabyte-sized replies and records in the
  // arena they ran on; without giving back the whole free pages among them, resident memory creeps up
  // from one refresh to the next.
  Allocator::ReturnFreeMemory();
  release();
  return answer;
}

Result<Labels> CloudLink::refreshLocked(const Context& ctx) {
  auto installation = db_->GetOnPremiseData(ctx);
  if (!installation) return Fail(installation.error());
  auto sets = db_->GetDatabaseConfig(ctx);
  if (!sets) return Fail(sets.error());
  const std::string spare = sets->BackupDatabase;
  const std::string current = sets->CurrentlyUsedDatabase;

  if (auto dropped = db_->DropDatabase(ctx, spare); !dropped) return Fail(dropped.error());
  if (auto laidOut = db_->SetUpSchema(ctx, spare); !laidOut) return Fail(laidOut.error());
  if (auto hello = SayHelloWorld(ctx); !hello) return Fail(hello.error());

  FailureList failures;
  auto printerId = GetCashRegisterGrpc(ctx, spare);
  if (!printerId) failures.Add(kCashRegister);
  auto cashRegister = GetCashRegisterFullDataGrpc(ctx);
  if (!cashRegister || !cashRegister->BusinessUnit.ConfirmedWithFURS) failures.Add(kBusinessUnit);
  const bool timeTrackingDevice = cashRegister && cashRegister->CashRegisterSettings.TimeTrackingDevice;
  if ((!printerId || printerId->IsZero()) && !timeTrackingDevice) failures.Add(kPrinterConfig);

  // A failed status leaves the time-limited flag as the last download set it: the spare set holds no
  // employees yet, and clearing the flag would join lines the employees' rights keep apart.
  auto status = GetCashRegisterStatus(ctx);
  if (!status) return Fail(status.error());
  if (status->Disabled) return failures.Take();

  std::vector<std::thread> tasks;
  const bool pullReassigned = installation->Reassigned && !installation->DownloadedReassignedData;
  if (pullReassigned) {
    tasks.emplace_back([&] {
      auto lastId = db_->GetCashRegisterLastSyncId(ctx);
      if (!lastId && !lastId.error().Is(InternalErrors::ErrNotFound)) failures.Add(kBillsFromCloud);
      auto pulled = GetBillsFromOtherCashRegistersById(ctx, lastId ? *lastId : platform::ObjectId());
      if (!pulled) {
        failures.Add(kBillsFromCloud);
        return;
      }
      (void)db_->UpdateCashRegisterLastSyncTime(ctx, platform::Time::Now());
    });
    tasks.emplace_back([&] { (void)GetCounters(ctx); });
  }
  for (const auto& set : kDataSets) {
    tasks.emplace_back([&, set] {
      auto loaded = (this->*set.load)(ctx, spare);
      if (!loaded && isListed(set.listed, loaded.error())) failures.Add(set.label);
    });
  }
  for (auto& task : tasks) task.join();
  Labels labels = failures.Take();

  if (!installation->DownloadedReassignedData) {
    if (holds(labels, kBillsFromCloud)) {
      auto recorded = db_->UpdateOnpremiseErrors(ctx, labels);
      if (!recorded) return Fail(recorded.error());
      return labels;
    }
    if (auto marked = db_->UpdateOnpremiseReassignedFirstDownload(ctx); !marked) return Fail(marked.error());
  }

  const bool blocked =
      std::any_of(labels.begin(), labels.end(), [](const std::string& label) { return label != kBusinessUnit; });
  if (blocked) {
    if (installation->SuccessfulFirstDownload) return labels;
    auto recorded = db_->UpdateOnpremiseErrors(ctx, labels);
    if (!recorded) return Fail(recorded.error());
    return labels;
  }

  if (auto swapped = db_->UpdateDatabaseConfig(ctx, spare, current); !swapped) return Fail(swapped.error());

  auto hooks = hooks_.load();
  if (!installation->SuccessfulFirstDownload) {
    (void)db_->UpdateOnpremiseFirstDownload(ctx, labels);
    // The scheduler runs for as long as the service does, on a thread the business logic owns: no deadline
    // of the refresh's reaches it, and the hook returns at once.
    if (hooks && hooks->startIntervalSync) hooks->startIntervalSync(Context::Background());
    ConnectGrpcStream();
  } else {
    auto former = db_->GetCashRegister(ctx, current);
    if (!former) return Fail(former.error());
    // Without the fetched record the switch is unknown; the bills keep their identity rather than move
    // on a guess.
    if (cashRegister && former->EnableSync != cashRegister->EnableSync) {
      if (auto rekeyed = db_->ReKeyOpenBills(ctx, platform::Time::Now()); !rekeyed) {
        CustomSentry::CaptureError(ctx, rekeyed.error());
        return Fail(rekeyed.error());
      }
    }
  }

  platform::Error first;
  if (hooks) {
    for (const auto& init : hooks->initFuncs) {
      if (!init) continue;
      auto done = init(ctx);
      if (!done && first.Empty()) first = done.error();
    }
  }
  if (!first.Empty()) return Fail(first);
  return labels;
}

}  // namespace gRPCLogic
