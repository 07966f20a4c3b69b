// UnfakedIssuedBills: DB::IssuedBills (the issued bills, their counters, reads and changes) with every operation
// answering "fake store: <operation>: not faked" (unfaked.h). Tests derive from it and override what the code under
// test may call.
//
// Thread safety: as the overrides a test adds; the unfaked operations keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "onpremise-api/DB/issued_bills.h"
#include "testing/fake_store/unfaked.h"

namespace fake_store {

// Gives code that works with issued bills a store in which an unexpected call returns an error
// carrying the method's name. Arguments are ignored and no bill is kept, so creating a bill here
// does not make it readable or countable. A test that follows a bill through creation,
// confirmation and cleanup has to override each step it touches and share the bills between those
// overrides.
class UnfakedIssuedBills : public DB::IssuedBills {
 public:
  platform::Result<void> CreateIssuedBill(
      const platform::Context&, const DataStructures::IssuedBill&) override {
    return unfaked("CreateIssuedBill");
  }
  // The NumberedBill argument is left unused, so no number is drawn and no bill is made. An
  // override has to return the finished bill, not just success, because the caller receives it as
  // the result.
  platform::Result<DataStructures::IssuedBill> CreateNumberedIssuedBill(
      const platform::Context&, const std::string&, std::int64_t, const std::string&, const NumberedBill&) override {
    return unfaked("CreateNumberedIssuedBill");
  }
  platform::Result<void> CreateIssuedBills(
      const platform::Context&, const platform::List<DataStructures::IssuedBill>&) override {
    return unfaked("CreateIssuedBills");
  }
  platform::Result<DataStructures::IssuedBill> GetIssuedBillById(
      const platform::Context&, const std::string&) override {
    return unfaked("GetIssuedBillById");
  }
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByIdentifier(
      const platform::Context&, const std::string&) override {
    return unfaked("GetIssuedBillsByIdentifier");
  }
  // A count of zero is a success. Tests of an empty store need an override that returns 0, since
  // this answer takes the caller down its error path.
  platform::Result<std::int64_t> GetIssuedBillsCount(const platform::Context&) override {
    return unfaked("GetIssuedBillsCount");
  }
  platform::Result<std::int64_t> GetReversalBillsCount(const platform::Context&) override {
    return unfaked("GetReversalBillsCount");
  }
  platform::Result<std::int64_t> GetUnsyncedBillsCount(const platform::Context&) override {
    return unfaked("GetUnsyncedBillsCount");
  }
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsInRange(
      const platform::Context&, const platform::Time&, const platform::Time&) override {
    return unfaked("GetIssuedBillsInRange");
  }
  // Differs from GetIssuedBillsInRange by the ObjectId before the two times. Those times share a
  // type, so a swapped pair compiles and turns the range around.
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsSortedInRange(
      const platform::Context&, const platform::ObjectId&, const platform::Time&, const platform::Time&) override {
    return unfaked("GetIssuedBillsSortedInRange");
  }
  // Returns a list although the name is singular. "No reversal exists" is therefore an empty list,
  // which is distinct from the failure given here.
  platform::Result<platform::List<DataStructures::IssuedBill>> GetReversalBillByParentId(
      const platform::Context&, const std::string&) override {
    return unfaked("GetReversalBillByParentId");
  }
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByOriginalUuid(
      const platform::Context&, const std::string&) override {
    return unfaked("GetIssuedBillsByOriginalUuid");
  }
  // The argument is a span, not a point in time, so a fake that filters by age needs its own idea
  // of the current time.
  platform::Result<platform::List<DataStructures::IssuedBill>> GetUnsentIssuedBillsForFURS(
      const platform::Context&, platform::Duration) override {
    return unfaked("GetUnsentIssuedBillsForFURS");
  }
  platform::Result<platform::List<DataStructures::Tax>> GetTax(const platform::Context&, const std::string&) override {
    return unfaked("GetTax");
  }
  platform::Result<platform::List<DataStructures::Tax>> GetConsumptionTax(
      const platform::Context&, const std::string&) override {
    return unfaked("GetConsumptionTax");
  }
  // Returns the bill, unlike SetSubsequentSendOnIssuedBill, which reports success alone. An
  // override should apply the map first and then return the changed bill, or the caller goes on
  // with old data.
  platform::Result<DataStructures::IssuedBill> SetFiscalizationConfirmation(
      const platform::Context&, const std::string&, const platform::Map<std::string>&) override {
    return unfaked("SetFiscalizationConfirmation");
  }
  platform::Result<void> SetSubsequentSendOnIssuedBill(const platform::Context&, const std::string&) override {
    return unfaked("SetSubsequentSendOnIssuedBill");
  }
  platform::Result<DataStructures::IssuedBill> SetSendToCloud(const platform::Context&, const std::string&) override {
    return unfaked("SetSendToCloud");
  }
  // The two neighbouring bools can be swapped without a compile error. The optional map separates
  // "no map given" from "an empty map", so an override should test for presence before reading it.
  platform::Result<DataStructures::IssuedBill> MarkIssuedBillConfirmation(
      const platform::Context&, const std::string&, bool, bool,
      const std::optional<platform::Map<std::string>>&) override {
    return unfaked("MarkIssuedBillConfirmation");
  }
  platform::Result<void> UpdateCopyNumber(const platform::Context&, const std::string&) override {
    return unfaked("UpdateCopyNumber");
  }
  platform::Result<void> UpdateIssuedBillPayments(
      const platform::Context&, const platform::List<DataStructures::PaymentTypeOnBill>&, const std::string&) override {
    return unfaked("UpdateIssuedBillPayments");
  }
  platform::Result<void> UpdateIssuedBillBuyer(
      const platform::Context&, const std::string&, const DataStructures::BuyerOnBill&) override {
    return unfaked("UpdateIssuedBillBuyer");
  }
  // Two strings come before the time, and swapping them compiles; take their order from
  // DB::IssuedBills.
  platform::Result<void> UpdateIssuedBillInvoiceNote(
      const platform::Context&, const std::string&, const std::string&, const platform::Time&) override {
    return unfaked("UpdateIssuedBillInvoiceNote");
  }
  platform::Result<void> DeleteAllFutureBills(const platform::Context&, const platform::Time&) override {
    return unfaked("DeleteAllFutureBills");
  }
  // The integer in the result is separate from the integer passed in. A fake that deletes nothing
  // should return a successful 0, not an error.
  platform::Result<std::int64_t> DeleteSyncedBillsOlderThan(
      const platform::Context&, const platform::Time&, std::int64_t) override {
    return unfaked("DeleteSyncedBillsOlderThan");
  }
};

}  // namespace fake_store
