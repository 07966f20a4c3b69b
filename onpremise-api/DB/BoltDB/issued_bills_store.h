// BoltDB::IssuedBillsStore: the store area DB::IssuedBills (DB/issued_bills.h) on the shared store (store.h):
// the issued bills with their indexes and counters. Its operations are in issued_bills.cpp,
// issued_bill_queries.cpp.
//
// Each operation does what DB/issued_bills.h says, in the shape of operation.h; the class holds only the Store.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include "onpremise-api/DB/BoltDB/store.h"
#include "onpremise-api/DB/issued_bills.h"

namespace BoltDB {

// Puts the interface on the shared store through StoreArea, which is a protected base so that
// callers holding this class see just the bill operations. The interface is a virtual base, so a
// class that combines several areas ends up with one shared copy of it.
class IssuedBillsStore : public virtual ::DB::IssuedBills, protected StoreArea {
 public:
  explicit IssuedBillsStore(Store& store) : StoreArea(store) {}

  // Storing a uuid again writes over its record: the entries and the three counters follow the new
  // state and the bill is not counted twice.
  platform::Result<void> CreateIssuedBill(const platform::Context& ctx,
                                          const DataStructures::IssuedBill& bill) override;
  // Takes the next number of the counter chosen by year, type and key, hands it to `complete` and
  // stores the bill that returns. If `complete` fails, its error is returned unreported, nothing
  // is stored and the number is not used up.
  platform::Result<DataStructures::IssuedBill> CreateNumberedIssuedBill(const platform::Context& ctx,
                                                                        const std::string& year, std::int64_t type,
                                                                        const std::string& key,
                                                                        const NumberedBill& complete) override;
  // One transaction for the whole list, so a bill that cannot be stored, such as one with an empty
  // uuid, leaves none of the others behind. A uuid already stored is merged by ChangeIndex, and a
  // bill that arrives unsent gets no unsynced entry.
  platform::Result<void> CreateIssuedBills(const platform::Context& ctx,
                                           const platform::List<DataStructures::IssuedBill>& bills) override;
  platform::Result<DataStructures::IssuedBill> GetIssuedBillById(const platform::Context& ctx,
                                                                 const std::string& uuid) override;
  // `group` must be in the upper-case form getBillGroupId builds; another spelling gives an empty
  // list, not an error.
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByIdentifier(
      const platform::Context& ctx, const std::string& group) override;
  platform::Result<std::int64_t> GetIssuedBillsCount(const platform::Context& ctx) override;
  platform::Result<std::int64_t> GetReversalBillsCount(const platform::Context& ctx) override;
  platform::Result<std::int64_t> GetUnsyncedBillsCount(const platform::Context& ctx) override;

  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsInRange(
      const platform::Context& ctx, const platform::Time& start, const platform::Time& end) override;
  // Newest first. A zero employeeId turns the employee filter off.
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsSortedInRange(
      const platform::Context& ctx, const platform::ObjectId& employeeId, const platform::Time& start,
      const platform::Time& end) override;
  // The index holds one uuid per parent, so a later reversal of the same parent takes the place of
  // the earlier one in this result.
  platform::Result<platform::List<DataStructures::IssuedBill>> GetReversalBillByParentId(
      const platform::Context& ctx, const std::string& parentUuid) override;
  // Matches the whole origin text, and an empty origin matches nothing, although bills without one
  // are stored.
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByOriginalUuid(
      const platform::Context& ctx, const std::string& originalUuid) override;
  platform::Result<platform::List<DataStructures::IssuedBill>> GetUnsentIssuedBillsForFURS(
      const platform::Context& ctx, platform::Duration olderThan) override;
  platform::Result<platform::List<DataStructures::Tax>> GetTax(const platform::Context& ctx,
                                                               const std::string& uuid) override;
  platform::Result<platform::List<DataStructures::Tax>> GetConsumptionTax(const platform::Context& ctx,
                                                                          const std::string& uuid) override;
  // Overwrites the codes given in `data` and keeps the others. A bill without fiscal data gets
  // just the confirmed flag.
  platform::Result<DataStructures::IssuedBill> SetFiscalizationConfirmation(
      const platform::Context& ctx, const std::string& uuid, const platform::Map<std::string>& data) override;
  platform::Result<void> SetSubsequentSendOnIssuedBill(const platform::Context& ctx, const std::string& uuid) override;
  platform::Result<DataStructures::IssuedBill> MarkIssuedBillConfirmation(
      const platform::Context& ctx, const std::string& uuid, bool subsequent, bool sent,
      const std::optional<platform::Map<std::string>>& fiscal) override;
  // Lowers the unsynced counter when the bill had an unsynced entry, so a merged bill that never
  // had one leaves the count alone.
  platform::Result<DataStructures::IssuedBill> SetSendToCloud(const platform::Context& ctx,
                                                              const std::string& uuid) override;
  platform::Result<void> UpdateCopyNumber(const platform::Context& ctx, const std::string& uuid) override;
  platform::Result<void> UpdateIssuedBillPayments(const platform::Context& ctx,
                                                  const platform::List<DataStructures::PaymentTypeOnBill>& payments,
                                                  const std::string& uuid) override;
  platform::Result<void> UpdateIssuedBillBuyer(const platform::Context& ctx, const std::string& uuid,
                                               const DataStructures::BuyerOnBill& buyer) override;
  // `editedAt` becomes the bill's LastEditTimestamp. An absent bill gives ErrNotFound without a
  // report.
  platform::Result<void> UpdateIssuedBillInvoiceNote(const platform::Context& ctx, const std::string& uuid,
                                                     const std::string& note, const platform::Time& editedAt) override;
  // Takes sent bills from cutOff on, that time included; unsent ones stay listed and counted.
  platform::Result<void> DeleteAllFutureBills(const platform::Context& ctx, const platform::Time& cutOff) override;
  // `limit` counts removed bills, so older unsynced bills that are passed over do not use it up.
  // Returns how many were removed.
  platform::Result<std::int64_t> DeleteSyncedBillsOlderThan(const platform::Context& ctx,
                                                            const platform::Time& threshold,
                                                            std::int64_t limit) override;
};

}  // namespace BoltDB
