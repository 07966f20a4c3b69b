// Process payments: the payments entered on an open bill before it is issued, one record per payment
// type in the bill's own sub-bucket of process_payments, kept in the plain form ("integration_data"
// null when absent). Only the writes that store or delete a record make a bill's sub-bucket; every read
// is a read transaction, and a bill without a sub-bucket reads as one without payments.
#include "onpremise-api/DB/BoltDB/payments_store.h"
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/records.h"
#include "onpremise-api/DataStructures/identifiers.h"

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

// The key is the payment type's hex id, so a bill holds one record per type and a second payment
// of that type overwrites the first: cash stored at 1 and then at 2 leaves a single record of 2.
// The encoding is checked before the Put, so a record that fails to encode changes nothing in the
// bucket.
Result<void> putPayment(Bucket& bill, const ProcessPayments& payment) {
  auto encoded = DataStructures::EncodePlain(payment);
  if (!encoded) return Fail(encoded.error());
  return bill.Put(payment.PaymentTypeId.Hex(), *encoded);
}

// A bill's records are filed under its uuid as a bucket name: a uuid that can be no name is the caller's
// fault and said so (not the bucket layer's "bucket name required" or "key too large"), before any
// transaction and without a report.
Result<void> nameableBill(const std::string& billUuid) {
  if (billUuid.empty()) return Fail(InternalErrors::ErrBillUuidRequired);
  // The limit is inclusive and counted in bytes: a uuid of exactly kLongestIdentifier bytes
  // passes, one byte more is refused.
  if (billUuid.size() > DataStructures::kLongestIdentifier) return Fail(InternalErrors::ErrBillUuidTooLong);
  return {};
}

// Opens the bill's sub-bucket for a write, making it on first use. The process_payments bucket
// itself is not made here: without it the answer is ErrNotFound, whereas CreateProcessPayments
// creates it.
Result<Bucket> billBucket(Txn& tx, const std::string& billUuid) {
  auto payments = tx.GetBucket(kProcessPayments);
  if (!payments) return Fail(InternalErrors::ErrNotFound);
  return payments->CreateBucketIfNotExists(billUuid);
}

// The read-modify-write of one record, answering with the record as stored. A missing record (or bill)
// is ErrNotFound and, the transaction being rolled back, leaves nothing behind.
template <class Change>
Result<ProcessPayments> changePayment(Txn& tx, const ObjectId& paymentTypeId, const std::string& billUuid,
                                      Change&& change) {
  // Looked up, not created as billBucket would, so an update of an unknown bill has nothing to
  // work on and ends here.
  auto bill = bucketAt(tx, {kProcessPayments, billUuid});
  if (!bill) return Fail(InternalErrors::ErrNotFound);
  auto payment = getRecord<ProcessPayments>(*bill, paymentTypeId.Hex());
  if (!payment) return payment;
  // `change` edits the decoded copy; nothing is stored until putPayment writes it back. That write
  // takes its key from the record's own PaymentTypeId, so a change has to leave this field alone,
  // or the result would be filed as a second record beside the old one.
  change(*payment);
  if (auto r = putPayment(*bill, *payment); !r) return Fail(r.error());
  return payment;
}

}  // namespace

// Stores the record whole, with the timestamp the caller gave it. An existing record of the same
// type is replaced, custom data and integration data included; AddToAmountProcessPayment is the
// call that keeps them.
Result<void> PaymentsStore::CreateProcessPayment(const Context& ctx, const ProcessPayments& payment) {
  if (auto nameable = nameableBill(payment.BillUuid); !nameable) return nameable;
  return update(ctx, "CreateProcessPayment", [&](Txn& tx) -> Result<void> {
    auto bill = billBucket(tx, payment.BillUuid);
    if (!bill) return Fail(bill.error());
    return putPayment(*bill, payment);
  });
}

Result<void> PaymentsStore::CreateProcessPayments(const Context& ctx, const platform::List<ProcessPayments>& payments) {
  // Every uuid is checked before the transaction begins, so one bad uuid at the end of the list
  // refuses the batch before its first payment is written.
  for (const auto& payment : payments) {
    if (auto nameable = nameableBill(payment.BillUuid); !nameable) return nameable;
  }
  // One transaction carries the whole batch: an error returned for a later payment rolls back the
  // earlier ones.
  return update(ctx, "CreateProcessPayments", [&](Txn& tx) -> Result<void> {
    auto root = tx.CreateBucketIfNotExists(kProcessPayments);
    if (!root) return Fail(root.error());
    for (const auto& payment : payments) {
      // Payments of one batch may name different bills or the same bill several times; a repeated
      // bill finds the sub-bucket made for its first payment.
      auto bill = root->CreateBucketIfNotExists(payment.BillUuid);
      if (!bill) return Fail(bill.error());
      if (auto r = putPayment(*bill, payment); !r) return r;
    }
    return {};
  });
}

// Goes through billBucket, so deleting from a bill that has no payments succeeds and leaves an
// empty sub-bucket for it. Deleting a type the bill does not hold is no error either.
Result<void> PaymentsStore::DeleteProcessPayment(const Context& ctx, const ObjectId& paymentTypeId, const std::string& billUuid) {
  if (auto nameable = nameableBill(billUuid); !nameable) return nameable;
  return update(ctx, "DeleteProcessPayment", [&](Txn& tx) -> Result<void> {
    auto bill = billBucket(tx, billUuid);
    if (!bill) return Fail(bill.error());
    return bill->Delete(paymentTypeId.Hex());
  });
}

// Drops the bill's sub-bucket with all its records in one step. Unlike DeleteProcessPayment it
// creates nothing, and a bill without a sub-bucket is an error, so a second call for the same bill
// fails.
Result<void> PaymentsStore::DeleteAllProcessPayments(const Context& ctx, const std::string& billUuid) {
  if (auto nameable = nameableBill(billUuid); !nameable) return nameable;
  return update(ctx, "DeleteAllProcessPayments", [&](Txn& tx) -> Result<void> {
    auto payments = tx.GetBucket(kProcessPayments);
    if (!payments) return Fail(InternalErrors::ErrNotFound);
    return payments->DeleteBucket(billUuid);
  });
}

// Adds to the stored amount inside the write transaction, so the sum starts from the amount read
// there and not from one the caller read earlier: 10,000,000 plus 2,500,000 stores 12,500,000.
// `customData`, when given, replaces the whole map, where UpdateProcessPaymentCustomData merges;
// nullopt keeps the stored map.
Result<ProcessPayments> PaymentsStore::AddToAmountProcessPayment(const Context& ctx, const ObjectId& paymentTypeId,
                                                          const std::string& billUuid, std::int64_t amount,
                                                          const std::optional<platform::Map<std::string>>& customData) {
  // A missing record is an ordinary answer to the caller, so the last argument keeps it out of the
  // reports. The other updates and the single-record read pass the same.
  return update(
      ctx, "AddToAmountProcessPayment",
      [&](Txn& tx) {
        return changePayment(tx, paymentTypeId, billUuid, [&](ProcessPayments& p) {
          p.Amount += amount;
          p.Timestamp = Time::Now();
          if (customData) p.CustomData = *customData;
        });
      },
      Reports::AllButNotFound);
}

// Sets the amount, whatever was stored before. The renewed timestamp also counts for
// DeleteAllProcessPaymentsBeforeDate, which judges a record's age by it.
Result<ProcessPayments> PaymentsStore::UpdateProcessPaymentAmount(const Context& ctx, const ObjectId& paymentTypeId,
                                                           const std::string& billUuid, std::int64_t amount) {
  return update(
      ctx, "UpdateProcessPaymentAmount",
      [&](Txn& tx) {
        return changePayment(tx, paymentTypeId, billUuid, [&](ProcessPayments& p) {
          p.Amount = amount;
          p.Timestamp = Time::Now();
        });
      },
      Reports::AllButNotFound);
}

// Sets the flag and the uuid together, in one write. A repeated call keeps the flag and overwrites
// the uuid with the one given last.
Result<ProcessPayments> PaymentsStore::UpdateProcessPaymentProcessedStatus(const Context& ctx, const ObjectId& paymentTypeId,
                                                                    const std::string& billUuid,
                                                                    const std::string& paymentUuid) {
  return update(
      ctx, "UpdateProcessPaymentProcessedStatus",
      [&](Txn& tx) {
        return changePayment(tx, paymentTypeId, billUuid, [&](ProcessPayments& p) {
          p.AlreadyProcessed = true;
          p.PaymentUuid = paymentUuid;
          p.Timestamp = Time::Now();
        });
      },
      Reports::AllButNotFound);
}

// Merges key by key: {"a":"1","b":"2"} updated with {"b":"3"} gives {"a":"1","b":"3"}. Keys can be
// added or overwritten but not removed here. The timestamp stays as it was, so this update does
// not postpone the record's expiry.
Result<ProcessPayments> PaymentsStore::UpdateProcessPaymentCustomData(const Context& ctx, const ObjectId& paymentTypeId,
                                                               const std::string& billUuid,
                                                               const platform::Map<std::string>& customData) {
  return update(
      ctx, "UpdateProcessPaymentCustomData",
      [&](Txn& tx) {
        return changePayment(tx, paymentTypeId, billUuid, [&](ProcessPayments& p) {
          // Done apart from the loop, which does nothing when `customData` is empty.
          p.CustomData.MarkFilled();
          for (const auto& [key, value] : customData) p.CustomData[key] = value;
        });
      },
      Reports::AllButNotFound);
}

Result<ProcessPayments> PaymentsStore::UpdateProcessPaymentPosData(const Context& ctx, const ObjectId& paymentTypeId,
                                                            const std::string& billUuid, const std::string& paymentUuid,
                                                            const std::optional<DataStructures::PosPaymentData>& posData) {
  return update(
      ctx, "UpdateProcessPaymentPosData",
      [&](Txn& tx) {
        return changePayment(tx, paymentTypeId, billUuid, [&](ProcessPayments& p) {
          // Either branch replaces whatever integration data the record had, of another type too:
          // with `posData` it becomes a "pos" entry, without it the field is cleared and stored as
          // null. The uuid and timestamp are set in both cases.
          if (posData) {
            p.IntegrationData = DataStructures::PaymentIntegrationData{"pos", *posData};
          } else {
            p.IntegrationData.reset();
          }
          p.PaymentUuid = paymentUuid;
          p.Timestamp = Time::Now();
        });
      },
      Reports::AllButNotFound);
}

// Takes integration data of whichever type the caller built; nullopt clears it. PaymentUuid is
// left alone, which UpdateProcessPaymentPosData would overwrite.
Result<ProcessPayments> PaymentsStore::UpdateProcessPaymentIntegrationData(
    const Context& ctx, const ObjectId& paymentTypeId, const std::string& billUuid,
    const std::optional<DataStructures::PaymentIntegrationData>& integrationData) {
  return update(
      ctx, "UpdateProcessPaymentIntegrationData",
      [&](Txn& tx) {
        return changePayment(tx, paymentTypeId, billUuid, [&](ProcessPayments& p) {
          p.IntegrationData = integrationData;
          p.Timestamp = Time::Now();
        });
      },
      Reports::AllButNotFound);
}

Result<ProcessPayments> PaymentsStore::GetProcessPaymentByPaymentTypeId(const Context& ctx, const std::string& billUuid,
                                                                 const ObjectId& paymentTypeId) {
  return view(
      ctx, "GetProcessPaymentByPaymentTypeId",
      [&](Txn& tx) {
        return recordAt<ProcessPayments>(tx, {kProcessPayments, billUuid}, paymentTypeId.Hex());
      },
      Reports::AllButNotFound);
}

// A single unreadable record fails the whole listing, where GetProcessPaymentsByCashRegisterId
// would skip it.
Result<platform::List<ProcessPayments>> PaymentsStore::GetProcessPaymentsByUuid(const Context& ctx, const std::string& billUuid) {
  // An empty answer is a null list.
  return view(ctx, "GetProcessPaymentsByUuid", [&](Txn& tx) {
    return decodeAll<ProcessPayments>(tx, {kProcessPayments, billUuid}, platform::List<ProcessPayments>());
  });
}

// A read that wrote would let any client grow the file with made-up bill ids, and would fail while the
// disk is full.
Result<platform::List<ProcessPaymentsFrontend>> PaymentsStore::GetProcessPaymentsFrontend(const Context& ctx,
                                                                                const std::string& database,
                                                                                const std::string& billUuid) {
  using Joined = platform::List<ProcessPaymentsFrontend>;
  return view(ctx, "GetProcessPaymentsFrontend", [&](Txn& tx) -> Result<Joined> {
    Joined out;  // null when the bill has none
    auto payments = tx.GetBucket(kProcessPayments);
    auto types = bucketAt(tx, {database, "payment_types"});
    // Judged before the bill is looked up: a set without payment_types is ErrNotFound even for a
    // bill that has no payments.
    if (!payments || !types) return Fail(InternalErrors::ErrNotFound);
    auto bill = payments->GetBucket(billUuid);
    if (!bill) return out;
    auto walked = bill->ForEach([&](std::string_view, std::string_view value) -> Result<void> {
      auto payment = platform::json::Decode<ProcessPayments>(value);
      if (!payment) return Fail(payment.error());
      // The type is looked up for each payment in the given set; one payment whose type is missing
      // there ends the walk and fails the whole answer, so no partial join is returned.
      auto type = getRecord<DataStructures::PaymentType>(*types, payment->PaymentTypeId.Hex());
      if (!type) return Fail(type.error());
      // Cleared in the answer only; the stored record keeps its timestamp.
      payment->Timestamp = Time();
      out.push_back(ProcessPaymentsFrontend{std::move(*payment), std::move(*type)});
      return {};
    });
    if (!walked) return Fail(walked.error());
    return out;
  });
}

// Walks the records of every bill, as they are filed by bill and not by cash register, so the cost
// grows with all stored payments. The answer follows the bills' key order, then the payment types'
// within each bill.
Result<platform::List<ProcessPayments>> PaymentsStore::GetProcessPaymentsByCashRegisterId(const Context& ctx,
                                                                                const ObjectId& cashRegisterId) {
  return view(ctx, "GetProcessPaymentsByCashRegisterId", [&](Txn& tx) -> Result<platform::List<ProcessPayments>> {
    platform::List<ProcessPayments> out;  // null when there are none
    auto root = tx.GetBucket(kProcessPayments);
    if (!root) return out;
    auto walked = root->ForEachBucket([&](std::string_view name) -> Result<void> {
      // The name comes from the walk of the same bucket in the same transaction, so there is a
      // sub-bucket to open.
      return root->GetBucket(name)->ForEach([&](std::string_view, std::string_view value) {
        // An unreadable record is left out of the push rather than holding up every other one.
        auto payment = platform::json::Decode<ProcessPayments>(value);
        if (payment && payment->CashRegisterId == cashRegisterId) out.push_back(std::move(*payment));
      });
    });
    if (!walked) return Fail(walked.error());
    return out;
  });
}

// Deletes in two passes, first gathering names and keys, then deleting, so that no bucket is
// changed while a ForEach is walking it. All bills are handled in one transaction; an error rolls
// back every deletion. A bill whose records all expire keeps its empty sub-bucket.
Result<void> PaymentsStore::DeleteAllProcessPaymentsBeforeDate(const Context& ctx, const Time& before) {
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
        // Strictly earlier: a record stamped exactly `before` stays, one a nanosecond older goes.
        // A record that cannot be decoded has no timestamp to judge and stays.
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
