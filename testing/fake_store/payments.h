// UnfakedPayments: DB::Payments (process payments, returnable packaging, payment slips) with every operation
// answering "fake store: <operation>: not faked" (unfaked.h). Tests derive from it and override what the code under
// test may call.
//
// Thread safety: as the overrides a test adds; the unfaked operations keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "onpremise-api/DB/payments.h"
#include "testing/fake_store/unfaked.h"

namespace fake_store {

// Answers calls on the payment store with an error that names the operation, so that a forgotten
// fake shows up by name and not as an empty list or a zero amount. Each override ignores its
// arguments and returns what unfaked makes of the name, converted to the declared return type. The
// methods do not call one another or share data: a test that creates a payment, changes it and
// reads it back has to override each step and keep the payment in its own class.
class UnfakedPayments : public DB::Payments {
 public:
  platform::Result<void> CreateProcessPayment(const platform::Context&,
                                              const DataStructures::ProcessPayments&) override {
    return unfaked("CreateProcessPayment");
  }
  // Not a loop over CreateProcessPayment. A test that counts single creations misses payments
  // handed over as a list unless its override of this method passes them on one by one.
  platform::Result<void> CreateProcessPayments(const platform::Context&,
                                               const platform::List<DataStructures::ProcessPayments>&) override {
    return unfaked("CreateProcessPayments");
  }
  // The ObjectId comes before the string, as in the updates below.
  // GetProcessPaymentByPaymentTypeId takes the two the other way round.
  platform::Result<void> DeleteProcessPayment(const platform::Context&, const platform::ObjectId&,
                                              const std::string&) override {
    return unfaked("DeleteProcessPayment");
  }
  platform::Result<void> DeleteAllProcessPayments(const platform::Context&, const std::string&) override {
    return unfaked("DeleteAllProcessPayments");
  }
  // The map is optional, which leaves an override two cases to keep apart: std::nullopt, and a map
  // that is present but empty. UpdateProcessPaymentCustomData takes a plain map and has no such
  // first case.
  platform::Result<DataStructures::ProcessPayments> AddToAmountProcessPayment(
      const platform::Context&, const platform::ObjectId&, const std::string&, std::int64_t,
      const std::optional<platform::Map<std::string>>&) override {
    return unfaked("AddToAmountProcessPayment");
  }
  // Takes the same leading arguments as AddToAmountProcessPayment. A fake has to treat the amounts
  // as the names say: with 300 stored and 200 passed, adding gives 500 and updating gives 200.
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentAmount(const platform::Context&,
                                                                               const platform::ObjectId&,
                                                                               const std::string&,
                                                                               std::int64_t) override {
    return unfaked("UpdateProcessPaymentAmount");
  }
  // Two strings end the list, so a swap of them compiles. UpdateProcessPaymentPosData has the same
  // pair, followed by an optional.
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentProcessedStatus(const platform::Context&,
                                                                                        const platform::ObjectId&,
                                                                                        const std::string&,
                                                                                        const std::string&) override {
    return unfaked("UpdateProcessPaymentProcessedStatus");
  }
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentCustomData(
      const platform::Context&, const platform::ObjectId&, const std::string&,
      const platform::Map<std::string>&) override {
    return unfaked("UpdateProcessPaymentCustomData");
  }
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentPosData(
      const platform::Context&, const platform::ObjectId&, const std::string&, const std::string&,
      const std::optional<DataStructures::PosPaymentData>&) override {
    return unfaked("UpdateProcessPaymentPosData");
  }
  // An empty optional is a legal argument, so an override must check for a value before it reads
  // the PaymentIntegrationData.
  platform::Result<DataStructures::ProcessPayments> UpdateProcessPaymentIntegrationData(
      const platform::Context&, const platform::ObjectId&, const std::string&,
      const std::optional<DataStructures::PaymentIntegrationData>&) override {
    return unfaked("UpdateProcessPaymentIntegrationData");
  }
  // String first, ObjectId second: the reverse of the updates above. An override copied from one
  // of those with the old order does not match this signature, and the override keyword turns that
  // into a compile error. Without the keyword it would be a new method, and calls through
  // DB::Payments would still end here.
  platform::Result<DataStructures::ProcessPayments> GetProcessPaymentByPaymentTypeId(
      const platform::Context&, const std::string&, const platform::ObjectId&) override {
    return unfaked("GetProcessPaymentByPaymentTypeId");
  }
  platform::Result<platform::List<DataStructures::ProcessPayments>> GetProcessPaymentsByUuid(
      const platform::Context&, const std::string&) override {
    return unfaked("GetProcessPaymentsByUuid");
  }
  // Answers ProcessPaymentsFrontend, a different type from the ProcessPayments of
  // GetProcessPaymentsByUuid, and takes one more string. A fake cannot return its stored
  // ProcessPayments list as it is.
  platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> GetProcessPaymentsFrontend(
      const platform::Context&, const std::string&, const std::string&) override {
    return unfaked("GetProcessPaymentsFrontend");
  }
  platform::Result<platform::List<DataStructures::ProcessPayments>> GetProcessPaymentsByCashRegisterId(
      const platform::Context&, const platform::ObjectId&) override {
    return unfaked("GetProcessPaymentsByCashRegisterId");
  }
  platform::Result<void> DeleteAllProcessPaymentsBeforeDate(const platform::Context&, const platform::Time&) override {
    return unfaked("DeleteAllProcessPaymentsBeforeDate");
  }
  // The string stands after the configuration, and GetReturnablePackagingConfiguration takes a
  // single string too. Nothing is stored here, so a test that writes and then reads needs both
  // overridden over one shared value.
  platform::Result<void> CreateReturnablePackagingConfiguration(const platform::Context&,
                                                                const DataStructures::ReturnablePackagingConfiguration&,
                                                                const std::string&) override {
    return unfaked("CreateReturnablePackagingConfiguration");
  }
  platform::Result<DataStructures::ReturnablePackagingConfiguration> GetReturnablePackagingConfiguration(
      const platform::Context&, const std::string&) override {
    return unfaked("GetReturnablePackagingConfiguration");
  }
  platform::Result<platform::List<DataStructures::ReturnablePackagingType>> GetReturnablePackagingTypes(
      const platform::Context&, const std::string&) override {
    return unfaked("GetReturnablePackagingTypes");
  }
  platform::Result<void> AddReturnablePackaging(const platform::Context&,
                                                const DataStructures::ReturnablePackagingOnBill&) override {
    return unfaked("AddReturnablePackaging");
  }
  // No flag is passed, just a string, and the answer is the record. An override has to find the
  // record and make the change itself before it returns it.
  platform::Result<DataStructures::ReturnablePackagingOnBill> UpdateReturnablePackagingSendToCloud(
      const platform::Context&, const std::string&) override {
    return unfaked("UpdateReturnablePackagingSendToCloud");
  }
  platform::Result<platform::List<DataStructures::ReturnablePackagingOnBill>> GetAllReturnablePackagings(
      const platform::Context&) override {
    return unfaked("GetAllReturnablePackagings");
  }
  platform::Result<platform::List<DataStructures::ReturnablePackagingOnBill>> GetReturnablePackagingByBillUuid(
      const platform::Context&, const std::string&) override {
    return unfaked("GetReturnablePackagingByBillUuid");
  }
  // The name ends in UUID here but in Uuid in GetReturnablePackagingByBillUuid. The literal keeps
  // the capitals, which matters to a test that compares the text.
  platform::Result<void> UpdateReturnablePackagingByBillUUID(
      const platform::Context&, const std::string&, const std::string&,
      const platform::List<DataStructures::PaymentTypeOnBill>&) override {
    return unfaked("UpdateReturnablePackagingByBillUUID");
  }
  platform::Result<void> AddReturnablePackagingIssuedBill(const platform::Context&,
                                                          const DataStructures::IssuedBill&) override {
    return unfaked("AddReturnablePackagingIssuedBill");
  }
  // Answers an IssuedBill, while UpdateReturnablePackagingSendToCloud answers a
  // ReturnablePackagingOnBill. They are two sets of records, and a fake needs a container for
  // each.
  platform::Result<DataStructures::IssuedBill> UpdateReturnablePackagingIssuedBillSendToCloud(
      const platform::Context&, const std::string&) override {
    return unfaked("UpdateReturnablePackagingIssuedBillSendToCloud");
  }
  platform::Result<platform::List<DataStructures::IssuedBill>> GetAllReturnablePackagingIssuedBills(
      const platform::Context&) override {
    return unfaked("GetAllReturnablePackagingIssuedBills");
  }
  // The slip is dropped, so GetPosSlipById has nothing to return from this call. The MojeKarteSlip
  // pair below uses a type of its own and is not reached through these two.
  platform::Result<void> CreatePosSlip(const platform::Context&, const DataStructures::PosSlip&) override {
    return unfaked("CreatePosSlip");
  }
  platform::Result<DataStructures::PosSlip> GetPosSlipById(const platform::Context&, const std::string&) override {
    return unfaked("GetPosSlipById");
  }
  platform::Result<void> CreateMojeKarteSlip(const platform::Context&, const DataStructures::MojeKarteSlip&) override {
    return unfaked("CreateMojeKarteSlip");
  }
  platform::Result<DataStructures::MojeKarteSlip> GetMojeKarteSlipById(const platform::Context&,
                                                                       const std::string&) override {
    return unfaked("GetMojeKarteSlipById");
  }
};

}  // namespace fake_store
