// Process payments: the payments entered on an open bill before it is issued, one record per payment
// type in the bill's own sub-bucket of process_payments, kept in the plain form ("integration_data"
// null when absent).
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"

namespace BoltDB {

using DataStructures::ProcessPayments;
using DataStructures::ProcessPaymentsFrontend;
using platform::Context;
using platform::Fail;
using platform::ObjectId;
using platform::Result;
using platform::Time;
using platform::kv::Bucket;
using platform::kv::Txn;

namespace {

Result<void> putPayment(Bucket& bill, const ProcessPayments& payment) {
  auto encoded = DataStructures::EncodePlain(payment);
  if (!encoded) return Fail(encoded.error());
  return bill.Put(payment.PaymentTypeId.Hex(), *encoded);
}

Result<Bucket> billBucket(Txn& tx, const std::string& billUuid) {
  auto payments = tx.GetBucket(kProcessPayments);
  if (!payments) return Fail(InternalErrors::ErrNotFound);
  return payments->CreateBucketIfNotExists(billUuid);
}

// The read-modify-write of one record; `out` receives the record as stored. A missing record (or
// bill) is ErrNotFound and, the transaction being rolled back, leaves nothing behind.
template <class Change>
Result<void> changePayment(Txn& tx, const ObjectId& paymentTypeId, const std::string& billUuid,
                           ProcessPayments& out, Change&& change) {
  auto bill = bucketAt(tx, {kProcessPayments, billUuid});
  if (!bill) return Fail(InternalErrors::ErrNotFound);
  auto payment = getRecord<ProcessPayments>(*bill, paymentTypeId.Hex());
  if (!payment) return Fail(payment.error());
  change(*payment);
  if (auto r = putPayment(*bill, *payment); !r) return r;
  out = std::move(*payment);
  return {};
}

}  // namespace

Result<void> BoltDB::CreateProcessPayment(const Context& ctx, const ProcessPayments& payment) {
  return update(ctx, "CreateProcessPayment", [&](Txn& tx) -> Result<void> {
    auto bill = billBucket(tx, payment.BillUuid);
    if (!bill) return Fail(bill.error());
    return putPayment(*bill, payment);
  });
}

Result<void> BoltDB::CreateProcessPayments(const Context& ctx, const platform::List<ProcessPayments>& payments) {
  return update(ctx, "CreateProcessPayments", [&](Txn& tx) -> Result<void> {
    auto root = tx.CreateBucketIfNotExists(kProcessPayments);
    if (!root) return Fail(root.error());
    for (const auto& payment : payments) {
      auto bill = root->CreateBucketIfNotExists(payment.BillUuid);
      if (!bill) return Fail(bill.error());
      if (auto r = putPayment(*bill, payment); !r) return r;
    }
    return {};
  });
}

Result<void> BoltDB::DeleteProcessPayment(const Context& ctx, const ObjectId& paymentTypeId, const std::string& billUuid) {
  return update(ctx, "DeleteProcessPayment", [&](Txn& tx) -> Result<void> {
    auto bill = billBucket(tx, billUuid);
    if (!bill) return Fail(bill.error());
    return bill->Delete(paymentTypeId.Hex());
  });
}

Result<void> BoltDB::DeleteAllProcessPayments(const Context& ctx, const std::string& billUuid) {
  return update(ctx, "DeleteAllProcessPayments", [&](Txn& tx) -> Result<void> {
    auto payments = tx.GetBucket(kProcessPayments);
    if (!payments) return Fail(InternalErrors::ErrNotFound);
    return payments->DeleteBucket(billUuid);
  });
}

Result<ProcessPayments> BoltDB::AddToAmountProcessPayment(const Context& ctx, const ObjectId& paymentTypeId,
                                                          const std::string& billUuid, std::int64_t amount,
                                                          const std::optional<platform::Map<std::string>>& customData) {
  ProcessPayments out;
  auto r = update(
      ctx, "AddToAmountProcessPayment",
      [&](Txn& tx) {
        return changePayment(tx, paymentTypeId, billUuid, out, [&](ProcessPayments& p) {
          p.Amount += amount;
          p.Timestamp = Time::Now();
          if (customData) p.CustomData = *customData;
        });
      },
      NotFound::Return);
  return withValue(r, std::move(out));
}

Result<ProcessPayments> BoltDB::UpdateProcessPaymentAmount(const Context& ctx, const ObjectId& paymentTypeId,
                                                           const std::string& billUuid, std::int64_t amount) {
  ProcessPayments out;
  auto r = update(
      ctx, "UpdateProcessPaymentAmount",
      [&](Txn& tx) {
        return changePayment(tx, paymentTypeId, billUuid, out, [&](ProcessPayments& p) {
          p.Amount = amount;
          p.Timestamp = Time::Now();
        });
      },
      NotFound::Return);
  return withValue(r, std::move(out));
}

Result<ProcessPayments> BoltDB::UpdateProcessPaymentProcessedStatus(const Context& ctx, const ObjectId& paymentTypeId,
                                                                    const std::string& billUuid,
                                                                    const std::string& paymentUuid) {
  ProcessPayments out;
  auto r = update(
      ctx, "UpdateProcessPaymentProcessedStatus",
      [&](Txn& tx) {
        return changePayment(tx, paymentTypeId, billUuid, out, [&](ProcessPayments& p) {
          p.AlreadyProcessed = true;
          p.PaymentUuid = paymentUuid;
          p.Timestamp = Time::Now();
        });
      },
      NotFound::Return);
  return withValue(r, std::move(out));
}

Result<ProcessPayments> BoltDB::UpdateProcessPaymentCustomData(const Context& ctx, const ObjectId& paymentTypeId,
                                                               const std::string& billUuid,
                                                               const platform::Map<std::string>& customData) {
  ProcessPayments out;
  auto r = update(
      ctx, "UpdateProcessPaymentCustomData",
      [&](Txn& tx) {
        return changePayment(tx, paymentTypeId, billUuid, out, [&](ProcessPayments& p) {
          p.CustomData.MarkFilled();
          for (const auto& [key, value] : customData) p.CustomData[key] = value;
        });
      },
      NotFound::Return);
  return withValue(r, std::move(out));
}

Result<ProcessPayments> BoltDB::UpdateProcessPaymentPosData(const Context& ctx, const ObjectId& paymentTypeId,
                                                            const std::string& billUuid, const std::string& paymentUuid,
                                                            const std::optional<DataStructures::PosPaymentData>& posData) {
  ProcessPayments out;
  auto r = update(
      ctx, "UpdateProcessPaymentPosData",
      [&](Txn& tx) {
        return changePayment(tx, paymentTypeId, billUuid, out, [&](ProcessPayments& p) {
          if (posData) {
            p.IntegrationData = DataStructures::PaymentIntegrationData{"pos", *posData};
          } else {
            p.IntegrationData.reset();
          }
          p.PaymentUuid = paymentUuid;
          p.Timestamp = Time::Now();
        });
      },
      NotFound::Return);
  return withValue(r, std::move(out));
}

Result<ProcessPayments> BoltDB::UpdateProcessPaymentIntegrationData(
    const Context& ctx, const ObjectId& paymentTypeId, const std::string& billUuid,
    const std::optional<DataStructures::PaymentIntegrationData>& integrationData) {
  ProcessPayments out;
  auto r = update(
      ctx, "UpdateProcessPaymentIntegrationData",
      [&](Txn& tx) {
        return changePayment(tx, paymentTypeId, billUuid, out, [&](ProcessPayments& p) {
          p.IntegrationData = integrationData;
          p.Timestamp = Time::Now();
        });
      },
      NotFound::Return);
  return withValue(r, std::move(out));
}

Result<ProcessPayments> BoltDB::GetProcessPaymentByPaymentTypeId(const Context& ctx, const std::string& billUuid,
                                                                 const ObjectId& paymentTypeId) {
  ProcessPayments out;
  auto r = view(
      ctx, "GetProcessPaymentByPaymentTypeId",
      [&](Txn& tx) -> Result<void> {
        auto bill = bucketAt(tx, {kProcessPayments, billUuid});
        if (!bill) return Fail(InternalErrors::ErrNotFound);
        auto payment = getRecord<ProcessPayments>(*bill, paymentTypeId.Hex());
        if (!payment) return Fail(payment.error());
        out = std::move(*payment);
        return {};
      },
      NotFound::Return);
  return withValue(r, std::move(out));
}

// A write transaction, as the callers rely on it holding off other writers while they read.
Result<platform::List<ProcessPayments>> BoltDB::GetProcessPaymentsByUuid(const Context& ctx, const std::string& billUuid) {
  platform::List<ProcessPayments> out;
  auto r = update(ctx, "GetProcessPaymentsByUuid", [&](Txn& tx) -> Result<void> {
    out = {};
    auto bill = bucketAt(tx, {kProcessPayments, billUuid});
    if (!bill) return {};
    return appendAll(*bill, out);
  });
  return withValue(r, std::move(out));
}

Result<platform::List<ProcessPaymentsFrontend>> BoltDB::GetProcessPaymentsFrontend(const Context& ctx,
                                                                                const std::string& database,
                                                                                const std::string& billUuid) {
  platform::List<ProcessPaymentsFrontend> out;
  auto r = update(ctx, "GetProcessPaymentsFrontend", [&](Txn& tx) -> Result<void> {
    out = {};
    auto bill = billBucket(tx, billUuid);
    if (!bill) return Fail(bill.error());
    auto types = bucketAt(tx, {database, "payment_types"});
    if (!types) return Fail(InternalErrors::ErrNotFound);
    return bill->ForEach([&](std::string_view, std::string_view value) -> Result<void> {
      auto payment = platform::json::Decode<ProcessPayments>(value);
      if (!payment) return Fail(payment.error());
      auto type = getRecord<DataStructures::PaymentType>(*types, payment->PaymentTypeId.Hex());
      if (!type) return Fail(type.error());
      payment->Timestamp = Time();
      out.push_back(ProcessPaymentsFrontend{std::move(*payment), std::move(*type)});
      return {};
    });
  });
  return withValue(r, std::move(out));
}

Result<platform::List<ProcessPayments>> BoltDB::GetProcessPaymentsByCashRegisterId(const Context& ctx,
                                                                                const ObjectId& cashRegisterId) {
  platform::List<ProcessPayments> out;
  auto r = update(ctx, "GetProcessPaymentsByCashRegisterId", [&](Txn& tx) -> Result<void> {
    out = {};
    auto root = tx.GetBucket(kProcessPayments);
    if (!root) return {};
    return root->ForEachBucket([&](std::string_view name) -> Result<void> {
      return root->GetBucket(name)->ForEach([&](std::string_view, std::string_view value) {
        // An unreadable record is left out of the push rather than holding up every other one.
        auto payment = platform::json::Decode<ProcessPayments>(value);
        if (payment && payment->CashRegisterId == cashRegisterId) out.push_back(std::move(*payment));
      });
    });
  });
  return withValue(r, std::move(out));
}

Result<void> BoltDB::DeleteAllProcessPaymentsBeforeDate(const Context& ctx, const Time& before) {
  return update(ctx, "DeleteAllProcessPaymentsBeforeDate", [&](Txn& tx) -> Result<void> {
    auto root = tx.GetBucket(kProcessPayments);
    if (!root) return {};
    std::vector<std::string> billUuids;
    if (auto r = root->ForEachBucket([&](std::string_view name) { billUuids.emplace_back(name); }); !r) return r;
    for (const auto& billUuid : billUuids) {
      auto bill = root->GetBucket(billUuid);
      std::vector<std::string> expired;
      auto walked = bill->ForEach([&](std::string_view key, std::string_view value) {
        auto payment = platform::json::Decode<ProcessPayments>(value);
        if (payment && payment->Timestamp < before) expired.emplace_back(key);
      });
      if (!walked) return walked;
      for (const auto& key : expired) {
        if (auto r = bill->Delete(key); !r) return r;
      }
    }
    return {};
  });
}

}  // namespace BoltDB
