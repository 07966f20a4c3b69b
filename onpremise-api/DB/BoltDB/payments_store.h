// BoltDB::PaymentsStore: the store area DB::Payments (DB/payments.h) on the shared store (store.h): process
// payments, the returnable-packaging configuration, movements and bills, and the slips. Its operations are in
// process_payments.cpp, packaging_records.cpp, slips.cpp.
//
// Each operation does what DB/payments.h says, in the shape of operation.h; the class holds only the Store.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "onpremise-api/DB/BoltDB/store.h"
#include "onpremise-api/DB/payments.h"

namespace BoltDB {

// The interface is a virtual base, so a class that joins this area with others deriving from
// DB::Payments in the same way holds a single interface object. StoreArea is a protected base: the
// operations and derived classes reach the store through it, while outside callers cannot convert
// to it.
class PaymentsStore : public virtual ::DB::Payments, protected StoreArea {
 public:
  // Takes the Store by non-const reference, so a temporary cannot be passed, and explicit keeps a
  // Store from turning into a PaymentsStore unasked.
  explicit PaymentsStore(Store& store) : StoreArea(store) {}

  platform::Result<void> CreateProcessPayment(const platform::Context& ctx,
                                              const DataStructures::ProcessPayments& payment) override;
  platform::Result<void> CreateProcessPayments(
      const platform::Context& ctx, const platform::List<DataStructures::ProcessPayments>& payments) override;
  // A payment is addressed by the payment type and the bill together, type first.
  // GetProcessPaymentByPaymentTypeId takes the same pair the other way round, so check the order
  // when moving arguments between them.
  platform::Result<void> DeleteProcessPayment(const platform::Context& ctx, const platform::ObjectId& paymentTypeId,
                                              const std::string& billUuid) override;
  platform::Result<void> DeleteAllProcessPayments(const platform::Context& ctx, const std::string& billUuid) override;
  // customData is optional, so a caller can tell "no data given" (nullopt) from "an empty map".
  // The amount is signed, and the type itself does not rule out a negative one.
  platform::Result<DataStructures::ProcessPayments> AddToAmountProcessPayment(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      std::int64_t amount, const std::optional<platform::Map<std::string>>& customData) override;
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentAmount(const platform::Context& ctx,
                                                                               const platform::ObjectId& paymentTypeId,
                                                                               const std::string& billUuid,
                                                                               std::int64_t amount) override;
  // billUuid and paymentUuid are neighbouring strings: a call with the two swapped still compiles.
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentProcessedStatus(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::string& paymentUuid) override;
  // Here the map is required, unlike in AddToAmountProcessPayment, so a caller cannot pass
  // "nothing given", only an empty map.
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentCustomData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const platform::Map<std::string>& customData) override;
  // Carries the same pair of neighbouring strings as UpdateProcessPaymentProcessedStatus, with the
  // same risk of a silent swap. posData may be nullopt, which an override has to handle as a case
  // of its own.
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentPosData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::string& paymentUuid, const std::optional<DataStructures::PosPaymentData>& posData) override;
  // Takes no paymentUuid, unlike UpdateProcessPaymentPosData: the type and the bill alone address
  // the payment. The data may be nullopt.
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentIntegrationData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::optional<DataStructures::PaymentIntegrationData>& integrationData) override;
  platform::Result<DataStructures::ProcessPayments> GetProcessPaymentByPaymentTypeId(
      const platform::Context& ctx, const std::string& billUuid, const platform::ObjectId& paymentTypeId) override;
  platform::Result<platform::List<DataStructures::ProcessPayments>> GetProcessPaymentsByUuid(
      const platform::Context& ctx, const std::string& billUuid) override;
  // The one process payment operation that takes a database name, and the one that answers with
  // the ProcessPaymentsFrontend type. The database and the bill are both strings, so their order
  // is not checked by the compiler.
  platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> GetProcessPaymentsFrontend(
      const platform::Context& ctx, const std::string& database, const std::string& billUuid) override;
  platform::Result<platform::List<DataStructures::ProcessPayments>> GetProcessPaymentsByCashRegisterId(
      const platform::Context& ctx, const platform::ObjectId& cashRegisterId) override;
  // Bounded by a time alone: no bill or cash register narrows what a call covers.
  platform::Result<void> DeleteAllProcessPaymentsBeforeDate(const platform::Context& ctx,
                                                            const platform::Time& before) override;

  // The database name comes last here, after the record, but directly after the context in the two
  // reads that follow.
  platform::Result<void> CreateReturnablePackagingConfiguration(
      const platform::Context& ctx, const DataStructures::ReturnablePackagingConfiguration& configuration,
      const std::string& database) override;
  platform::Result<DataStructures::ReturnablePackagingConfiguration> GetReturnablePackagingConfiguration(
      const platform::Context& ctx, const std::string& database) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingType>> GetReturnablePackagingTypes(
      const platform::Context& ctx, const std::string& database) override;
  // From here on the operations take no database name, so a caller cannot choose a catalogue set
  // for movements, bills or slips.
  platform::Result<void> AddReturnablePackaging(const platform::Context& ctx,
                                                const DataStructures::ReturnablePackagingOnBill& packaging) override;
  // Addressed by the uuid of one packaging record, whereas its counterpart for issued bills,
  // UpdateReturnablePackagingIssuedBillSendToCloud, is addressed by the bill's uuid.
  platform::Result<DataStructures::ReturnablePackagingOnBill> UpdateReturnablePackagingSendToCloud(
      const platform::Context& ctx, const std::string& packagingUuid) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingOnBill>> GetAllReturnablePackagings(
      const platform::Context& ctx) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingOnBill>> GetReturnablePackagingByBillUuid(
      const platform::Context& ctx, const std::string& billUuid) override;
  // packagingType and billUuid are both strings, type first, so a swapped call compiles. Unlike
  // the neighbouring updates it answers with no record; a caller that needs the new state has to
  // read it.
  platform::Result<void> UpdateReturnablePackagingByBillUUID(
      const platform::Context& ctx, const std::string& packagingType, const std::string& billUuid,
      const platform::List<DataStructures::PaymentTypeOnBill>& paymentTypes) override;
  platform::Result<void> AddReturnablePackagingIssuedBill(const platform::Context& ctx,
                                                          const DataStructures::IssuedBill& bill) override;
  platform::Result<DataStructures::IssuedBill> UpdateReturnablePackagingIssuedBillSendToCloud(
      const platform::Context& ctx, const std::string& billUuid) override;
  platform::Result<platform::List<DataStructures::IssuedBill>> GetAllReturnablePackagingIssuedBills(
      const platform::Context& ctx) override;

  // The two kinds of slip have separate create and get operations, but both are fetched by a plain
  // string id. The compiler cannot tell an id of one kind from an id of the other.
  platform::Result<void> CreatePosSlip(const platform::Context& ctx, const DataStructures::PosSlip& slip) override;
  platform::Result<DataStructures::PosSlip> GetPosSlipById(const platform::Context& ctx,
                                                           const std::string& slipId) override;
  platform::Result<void> CreateMojeKarteSlip(const platform::Context& ctx,
                                             const DataStructures::MojeKarteSlip& slip) override;
  platform::Result<DataStructures::MojeKarteSlip> GetMojeKarteSlipById(const platform::Context& ctx,
                                                                       const std::string& slipId) override;
};

}  // namespace BoltDB
