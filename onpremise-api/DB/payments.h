// DB::Payments: money and deposits taken against bills. The process payments entered on an open bill
// before it is issued (one record per payment type), the returnable-packaging configuration of a
// catalogue set with the packaging movements and the bills issued for packaging alone, and the slips of
// card-terminal, card-scheme and wallet transactions kept for printing and reprinting.
//
// Callers may assume: movements and packaging bills carry a sent mark, and the listings for the cloud
// push return only the unsent ones; a slip is stored once under the UUID it carries.
//
// Every operation follows the store's conventions (db.h): the request context first, the answer in a
// Result, one transaction each, failures reported unless its comment says otherwise.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/json/values.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/card_terminal.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/returnable_packaging.h"
#include "onpremise-api/DataStructures/wallet.h"

namespace DB {

class Payments {
 public:
  virtual ~Payments() = default;

  // Process payments: one record per payment type in the bill's sub-bucket of process_payments. Only the
  // operations that store or delete a record make the sub-bucket; the reads are read transactions that
  // leave the file as it was, and a bill without a sub-bucket has no payments. A bill uuid that can name
  // no sub-bucket (empty, or longer than DataStructures::kLongestIdentifier) fails the operations that
  // make or delete one with InternalErrors::ErrBillUuidRequired or ErrBillUuidTooLong, unreported and before any
  // transaction (the caller is at fault); the reads find nothing for it.
  virtual platform::Result<void> CreateProcessPayment(const platform::Context& ctx,
                                                      const DataStructures::ProcessPayments& payment) = 0;
  virtual platform::Result<void> CreateProcessPayments(
      const platform::Context& ctx, const platform::List<DataStructures::ProcessPayments>& payments) = 0;
  // An absent record is no error.
  virtual platform::Result<void> DeleteProcessPayment(const platform::Context& ctx,
                                                      const platform::ObjectId& paymentTypeId,
                                                      const std::string& billUuid) = 0;
  // The bill's records at once; a bill without any fails with the engine's bucket-not-found error.
  virtual platform::Result<void> DeleteAllProcessPayments(const platform::Context& ctx,
                                                          const std::string& billUuid) = 0;
  // The read-modify-writes of one record return it as changed, and ErrNotFound when the bill has no
  // record of that payment type. ErrNotFound unreported. `customData`, when given, replaces CustomData.
  virtual platform::Result<DataStructures::ProcessPayments> AddToAmountProcessPayment(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      std::int64_t amount, const std::optional<platform::Map<std::string>>& customData) = 0;
  virtual platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentAmount(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      std::int64_t amount) = 0;
  virtual platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentProcessedStatus(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::string& paymentUuid) = 0;
  // Merges the entries into CustomData; Timestamp stays.
  virtual platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentCustomData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const platform::Map<std::string>& customData) = 0;
  // Terminal data becomes "pos" integration data; none clears the integration data.
  virtual platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentPosData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::string& paymentUuid, const std::optional<DataStructures::PosPaymentData>& posData) = 0;
  virtual platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentIntegrationData(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid,
      const std::optional<DataStructures::PaymentIntegrationData>& integrationData) = 0;
  // ErrNotFound unreported.
  virtual platform::Result<DataStructures::ProcessPayments> GetProcessPaymentByPaymentTypeId(
      const platform::Context& ctx, const std::string& billUuid, const platform::ObjectId& paymentTypeId) = 0;
  virtual platform::Result<platform::List<DataStructures::ProcessPayments>> GetProcessPaymentsByUuid(
      const platform::Context& ctx, const std::string& billUuid) = 0;
  // The bill's records with their payment types from the set `database`; ErrNotFound when a type is
  // missing there.
  virtual platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> GetProcessPaymentsFrontend(
      const platform::Context& ctx, const std::string& database, const std::string& billUuid) = 0;
  // The records of every bill taken on this cash register; unreadable records are left out.
  virtual platform::Result<platform::List<DataStructures::ProcessPayments>> GetProcessPaymentsByCashRegisterId(
      const platform::Context& ctx, const platform::ObjectId& cashRegisterId) = 0;
  // Removes the records whose Timestamp is before `before`, in every bill.
  virtual platform::Result<void> DeleteAllProcessPaymentsBeforeDate(const platform::Context& ctx,
                                                                    const platform::Time& before) = 0;

  // Returnable packaging: the configuration of a catalogue set, the movements and the packaging bills.
  virtual platform::Result<void> CreateReturnablePackagingConfiguration(
      const platform::Context& ctx, const DataStructures::ReturnablePackagingConfiguration& configuration,
      const std::string& database) = 0;
  // ErrNotFound when the set has none. ErrNotFound unreported.
  virtual platform::Result<DataStructures::ReturnablePackagingConfiguration> GetReturnablePackagingConfiguration(
      const platform::Context& ctx, const std::string& database) = 0;
  // The configured types, enabled or not.
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingType>> GetReturnablePackagingTypes(
      const platform::Context& ctx, const std::string& database) = 0;
  virtual platform::Result<void> AddReturnablePackaging(const platform::Context& ctx,
                                                        const DataStructures::ReturnablePackagingOnBill& packaging) = 0;
  virtual platform::Result<DataStructures::ReturnablePackagingOnBill> UpdateReturnablePackagingSendToCloud(
      const platform::Context& ctx, const std::string& packagingUuid) = 0;
  // The unsent movements in UUID order.
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingOnBill>> GetAllReturnablePackagings(
      const platform::Context& ctx) = 0;
  // Every movement of the bill, sent or not, in UUID order.
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingOnBill>> GetReturnablePackagingByBillUuid(
      const platform::Context& ctx, const std::string& billUuid) = 0;
  // Gives the bill's movements of that type the payments and marks them unsent.
  virtual platform::Result<void> UpdateReturnablePackagingByBillUUID(
      const platform::Context& ctx, const std::string& packagingType, const std::string& billUuid,
      const platform::List<DataStructures::PaymentTypeOnBill>& paymentTypes) = 0;
  // Packaging bills live apart from the issued bills, without their indexes and counters.
  virtual platform::Result<void> AddReturnablePackagingIssuedBill(const platform::Context& ctx,
                                                                  const DataStructures::IssuedBill& bill) = 0;
  virtual platform::Result<DataStructures::IssuedBill> UpdateReturnablePackagingIssuedBillSendToCloud(
      const platform::Context& ctx, const std::string& billUuid) = 0;
  // The unsent packaging bills in UUID order.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetAllReturnablePackagingIssuedBills(
      const platform::Context& ctx) = 0;

  // Slips, stored under the UUID they carry (a terminal slip under its outcome's UUID).
  virtual platform::Result<void> CreatePosSlip(const platform::Context& ctx, const DataStructures::PosSlip& slip) = 0;
  virtual platform::Result<DataStructures::PosSlip> GetPosSlipById(const platform::Context& ctx,
                                                                   const std::string& slipId) = 0;
  virtual platform::Result<void> CreateMojeKarteSlip(const platform::Context& ctx,
                                                     const DataStructures::MojeKarteSlip& slip) = 0;
  virtual platform::Result<DataStructures::MojeKarteSlip> GetMojeKarteSlipById(const platform::Context& ctx,
                                                                               const std::string& slipId) = 0;
};

}  // namespace DB
