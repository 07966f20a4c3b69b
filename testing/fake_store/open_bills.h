// UnfakedOpenBills: DB::OpenBills (open bills and tables, archives, delivery orders, line edits) with every operation
// answering "fake store: <operation>: not faked" (unfaked.h). Tests derive from it and override what the code under
// test may call.
//
// Thread safety: as the overrides a test adds; the unfaked operations keep no state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "onpremise-api/DB/open_bills.h"
#include "testing/fake_store/unfaked.h"

namespace fake_store {

// Answers calls on the open bill store with an error that names the operation, so that a test
// stops at the call it forgot to fake and does not go on with an invented bill. Each override
// drops its arguments and hands its own name to unfaked, whose answer converts to the return type
// declared there. No override calls another, so a test that fakes CreateBill still gets the error
// from CreateBills. No order of calls is needed; what one call has to leave for the next, such as
// a bill created and then read, the deriving test must keep itself.
class UnfakedOpenBills : public DB::OpenBills {
 public:
  // Neither function runs here: the parameters are unnamed and the body returns at once. Code that
  // makes its changes inside the first function does not get to CreateBill or UpdateBill by this
  // route, and a test that fakes just those two sees the InOneWrite error. For the faked
  // operations to come into play, an override has to call the first function with a Context and
  // hand on its Result.
  platform::Result<void> InOneWrite(const platform::Context&,
                                    const std::function<platform::Result<void>(const platform::Context&)>&,
                                    const std::function<void()>&) override {
    // The name is a plain string literal with nothing tying it to the method. Rename the method
    // and the literal has to be changed by hand, or the error sends the reader of a failed test to
    // the wrong operation.
    return unfaked("InOneWrite");
  }
  // The bill comes in by const reference and is not kept. For a later GetBillById to find it, the
  // test's overrides of the two have to share a container.
  platform::Result<void> CreateBill(const platform::Context&, const DataStructures::OrderBill&) override {
    return unfaked("CreateBill");
  }
  // The list is not walked and does not go through CreateBill bill by bill. An empty list gets the
  // same error as a full one, so code that may pass no bills still needs an override here.
  platform::Result<void> CreateBills(const platform::Context&,
                                     const platform::List<DataStructures::OrderBill>&) override {
    return unfaked("CreateBills");
  }
  // The error comes back whatever id is asked for, so it does not stand for a missing bill. A test
  // about an unknown id needs an override that returns the error the code under test expects in
  // that case.
  platform::Result<DataStructures::OrderBill> GetBillById(const platform::Context&, const std::string&) override {
    return unfaked("GetBillById");
  }
  // An error and not an empty list: a forgotten fake cannot pass for a store without open bills.
  platform::Result<platform::List<DataStructures::OrderBill>> GetAllOpenBills(const platform::Context&) override {
    return unfaked("GetAllOpenBills");
  }
  // Two strings stand side by side, so an override that names them in the wrong order still
  // compiles. Take their order from the declaration in DB::OpenBills.
  platform::Result<DataStructures::OrderProducts> GetItemOnBillByUuid(const platform::Context&, const std::string&,
                                                                      const std::string&) override {
    return unfaked("GetItemOnBillByUuid");
  }
  // Answers success or error without a value, unlike the edits further down that answer an
  // OrderBill. A test that wants to see what was written has to record the argument in its
  // override.
  platform::Result<void> UpdateBill(const platform::Context&, const DataStructures::OrderBill&) override {
    return unfaked("UpdateBill");
  }
  platform::Result<DataStructures::OrderBill> UpdateBillCreatedByEmployee(const platform::Context&, const std::string&,
                                                                          const platform::ObjectId&) override {
    return unfaked("UpdateBillCreatedByEmployee");
  }
  // The value is a pair, so an override that succeeds has to supply both the OrderBill and the
  // ObjectId. On this path neither is made: the error takes the place of the whole pair.
  platform::Result<std::pair<DataStructures::OrderBill, platform::ObjectId>> UpdateTableIdOnBillByUuid(
      const platform::Context&, const std::string&, const std::string&, const platform::ObjectId&) override {
    return unfaked("UpdateTableIdOnBillByUuid");
  }
  platform::Result<DataStructures::Sum> CalculateBillTotalPrice(const platform::Context&, const std::string&) override {
    return unfaked("CalculateBillTotalPrice");
  }
  // Takes a Sum of the type that CalculateBillTotalPrice answers, but the two are not linked here.
  // Code that feeds the result of one into the other needs both overridden, or it stops at the one
  // left out.
  platform::Result<DataStructures::OrderBill> SetBillTotalPrice(const platform::Context&, const std::string&,
                                                                const DataStructures::Sum&) override {
    return unfaked("SetBillTotalPrice");
  }
  platform::Result<DataStructures::OrderBill> SetNotIssuedFlag(const platform::Context&, const std::string&) override {
    return unfaked("SetNotIssuedFlag");
  }
  // PrintDeclinedBill has the same parameters and return type, so the name in the error is what
  // shows which branch the code took: "fake store: PrintBill: not faked" against "fake store:
  // PrintDeclinedBill: not faked".
  platform::Result<DataStructures::OrderBill> PrintBill(const platform::Context&, const std::string&) override {
    return unfaked("PrintBill");
  }
  platform::Result<DataStructures::OrderBill> PrintDeclinedBill(const platform::Context&, const std::string&) override {
    return unfaked("PrintDeclinedBill");
  }
  platform::Result<void> DeleteOpenTabBill(const platform::Context&, const std::string&) override {
    return unfaked("DeleteOpenTabBill");
  }
  platform::Result<void> ReKeyOpenBills(const platform::Context&, const platform::Time&) override {
    return unfaked("ReKeyOpenBills");
  }
  // An override that answers a default OrderBill counts as a success for the caller. When later
  // steps read the returned bill, the override has to put the edit into it first; nothing in this
  // class does that.
  platform::Result<DataStructures::OrderBill> AddBuyerToBill(const platform::Context&, const std::string&,
                                                             const DataStructures::BuyerOnBill&) override {
    return unfaked("AddBuyerToBill");
  }
  platform::Result<DataStructures::OrderBill> DeleteBuyerFromBill(const platform::Context&,
                                                                  const std::string&) override {
    return unfaked("DeleteBuyerFromBill");
  }
  platform::Result<DataStructures::OrderBill> AddNoteToBill(const platform::Context&, const std::string&,
                                                            const DataStructures::BillNote&) override {
    return unfaked("AddNoteToBill");
  }
  platform::Result<DataStructures::OrderBill> DeleteNoteFromBill(const platform::Context&,
                                                                 const std::string&) override {
    return unfaked("DeleteNoteFromBill");
  }
  platform::Result<DataStructures::OrderBill> AddInvoiceNoteToBill(const platform::Context&, const std::string&,
                                                                   const std::string&) override {
    return unfaked("AddInvoiceNoteToBill");
  }
  // The discount is a bare std::int64_t, so the type does not show its unit. AddDiscountToBillItem
  // takes a bool and one more string besides, which means one override cannot serve for both.
  platform::Result<DataStructures::OrderBill> AddDiscountToBill(const platform::Context&, const std::string&,
                                                                std::int64_t) override {
    return unfaked("AddDiscountToBill");
  }
  platform::Result<DataStructures::OrderBill> DeleteDiscountBill(const platform::Context&,
                                                                 const std::string&) override {
    return unfaked("DeleteDiscountBill");
  }
  // One letter apart from UpdateBuyersOnBills, which takes no Buyer. The two are separate virtual
  // methods, and faking one leaves the other answering its error.
  platform::Result<void> UpdateBuyerOnBills(const platform::Context&, const DataStructures::Buyer&) override {
    return unfaked("UpdateBuyerOnBills");
  }
  platform::Result<void> UpdateBuyersOnBills(const platform::Context&) override {
    return unfaked("UpdateBuyersOnBills");
  }
  platform::Result<platform::List<DataStructures::OrderBill>> GetBillsForTableById(const platform::Context&,
                                                                                   const platform::ObjectId&) override {
    return unfaked("GetBillsForTableById");
  }
  // Three outcomes are possible: true, false and an error. The unfaked answer is the error, so
  // code that reads the bool without looking at the Result first may mistake it for a table
  // without bills.
  platform::Result<bool> HasBillsOnTable(const platform::Context&, const platform::ObjectId&) override {
    return unfaked("HasBillsOnTable");
  }
  platform::Result<platform::List<DataStructures::OpenTable>> GetOpenTables(const platform::Context&) override {
    return unfaked("GetOpenTables");
  }
  // Not forwarded to GetStoredOpenTableById, although parameters and return type match. Code that
  // uses both needs both overridden, even if one override does no more than call the other.
  platform::Result<DataStructures::OpenTable> GetOpenTableById(const platform::Context&,
                                                               const platform::ObjectId&) override {
    return unfaked("GetOpenTableById");
  }
  platform::Result<DataStructures::OpenTable> GetStoredOpenTableById(const platform::Context&,
                                                                     const platform::ObjectId&) override {
    return unfaked("GetStoredOpenTableById");
  }
  platform::Result<platform::List<DataStructures::OpenTable>> GetOpenTablesByEmployeeId(
      const platform::Context&, const platform::ObjectId&) override {
    return unfaked("GetOpenTablesByEmployeeId");
  }
  platform::Result<void> CreateTable(const platform::Context&, const DataStructures::OpenTable&) override {
    return unfaked("CreateTable");
  }
  platform::Result<void> CreateTables(const platform::Context&,
                                      const platform::List<DataStructures::OpenTable>&) override {
    return unfaked("CreateTables");
  }
  platform::Result<void> UpdateTable(const platform::Context&, const DataStructures::OpenTable&) override {
    return unfaked("UpdateTable");
  }
  // The name asks a question, yet there is no bool: success and error are the two answers a
  // Result<void> can give. A caller that looks just for failure takes the unfaked error like
  // another failure, so a test of the failing path can pass for the wrong reason unless it
  // overrides this.
  platform::Result<void> IsTableOpen(const platform::Context&, const platform::ObjectId&) override {
    return unfaked("IsTableOpen");
  }
  platform::Result<void> DeleteTable(const platform::Context&, const platform::ObjectId&) override {
    return unfaked("DeleteTable");
  }
  // Two ObjectId parameters in a row: an override that mixes them up still compiles. Use different
  // ids for the two in a test, because equal ones would hide the mistake.
  platform::Result<DataStructures::OpenTable> UpdateUserIdOnTable(const platform::Context&, const platform::ObjectId&,
                                                                  const platform::ObjectId&) override {
    return unfaked("UpdateUserIdOnTable");
  }
  // Takes a list of bills and answers a list of bills. The input is not echoed back here, so an
  // override has to build the returned list even when the test expects the same bills.
  platform::Result<platform::List<DataStructures::OrderBill>> UpdateBillsAfterSplitting(
      const platform::Context&, const platform::List<DataStructures::OrderBill>&, const platform::ObjectId&) override {
    return unfaked("UpdateBillsAfterSplitting");
  }
  // Neither the time nor the list of strings is looked at, and nothing is deleted. The answer
  // holds no count, so a test that checks what went has to look into the state its own overrides
  // keep.
  platform::Result<void> DeleteAllOpenTabsBeforeDate(const platform::Context&, const platform::Time&,
                                                     const platform::List<std::string>&) override {
    return unfaked("DeleteAllOpenTabsBeforeDate");
  }
  // Does not fall back on CreateTables and CreateBills, so fakes of those two do not see these
  // lists. An override that keeps tables and bills has to update both containers in the one call.
  platform::Result<void> ReplaceOpenTabsAndTables(const platform::Context&,
                                                  const platform::List<DataStructures::OpenTable>&,
                                                  const platform::List<DataStructures::OrderBill>&) override {
    return unfaked("ReplaceOpenTabsAndTables");
  }
  platform::Result<void> CreateArchivedBill(const platform::Context&,
                                            const DataStructures::DeletedOrderBill&) override {
    return unfaked("CreateArchivedBill");
  }
  // Returns DB::Partial where its neighbours return platform::Result. The answer of unfaked
  // converts to this type too, which is why the body looks the same, but an override has to build
  // a Partial. GetDeletedProducts follows the same pattern.
  DB::Partial<DataStructures::DeletedOrderBill> GetArchivedBills(const platform::Context&,
                                                                 const platform::Time&) override {
    return unfaked("GetArchivedBills");
  }
  platform::Result<DataStructures::DeletedOrderBill> GetArchivedBillByUuid(const platform::Context&,
                                                                           const std::string&) override {
    return unfaked("GetArchivedBillByUuid");
  }
  // One DeletedProduct for each call, despite the plural name. An override that collects them has
  // to append, since assigning would keep just the last product.
  platform::Result<void> CreateDeletedProducts(const platform::Context&,
                                               const DataStructures::DeletedProduct&) override {
    return unfaked("CreateDeletedProducts");
  }
  DB::Partial<DataStructures::DeletedProduct> GetDeletedProducts(const platform::Context&,
                                                                 const platform::Time&) override {
    return unfaked("GetDeletedProducts");
  }
  platform::Result<DataStructures::DeletedProduct> GetDeletedProductByUuid(const platform::Context&,
                                                                           const std::string&) override {
    return unfaked("GetDeletedProductByUuid");
  }
  // The mixed case in BillUUid is repeated in the literal. A test that compares the error text has
  // to use this exact spelling, because "BillUuid" would not match.
  platform::Result<platform::List<DataStructures::DeletedProduct>> GetDeletedProductsByBillUUid(
      const platform::Context&, const std::string&) override {
    return unfaked("GetDeletedProductsByBillUUid");
  }
  platform::Result<DataStructures::WoltOrderBill> GetWoltOrderBillByWoltId(const platform::Context&,
                                                                           const std::string&) override {
    return unfaked("GetWoltOrderBillByWoltId");
  }
  platform::Result<platform::List<DataStructures::WoltOrderBill>> GetWoltOrderBills(const platform::Context&) override {
    return unfaked("GetWoltOrderBills");
  }
  platform::Result<void> UpdateWoltOrderBill(const platform::Context&, const DataStructures::WoltOrderBill&) override {
    return unfaked("UpdateWoltOrderBill");
  }
  // A list without elements is a legal argument and gets the error too. An override that stores
  // the list should handle the empty case as a replacement by nothing, not as a call to skip.
  platform::Result<void> ReplaceWoltOrderBills(const platform::Context&,
                                               const platform::List<DataStructures::WoltOrderBill>&) override {
    return unfaked("ReplaceWoltOrderBills");
  }
  // The BillFinish argument is not used, so whatever effect it would have on the bill does not
  // take place. AddItemToBill takes one as well, while UpdateQtyOnBillReturnablePackagingItem has
  // the other parameters but no BillFinish.
  platform::Result<DataStructures::OrderBill> UpdateQtyOnBillItem(const platform::Context&, const std::string&,
                                                                  const std::string&, std::int64_t,
                                                                  const DB::BillFinish&) override {
    return unfaked("UpdateQtyOnBillItem");
  }
  // Two std::int64_t values in a row, where UpdateQtyOnBillItem takes one. A call that ends in 2,
  // 500 and one that ends in 500, 2 both compile, so a test should pass different numbers and
  // check each in its override.
  platform::Result<DataStructures::OrderBill> SumQtyOnBillItem(const platform::Context&, const std::string&,
                                                               const std::string&, std::int64_t,
                                                               std::int64_t) override {
    return unfaked("SumQtyOnBillItem");
  }
  // The menu is optional, and std::nullopt is a legal argument. An override has to test for a
  // value before it reads the CourseMenu, since dereferencing an empty optional is undefined
  // behaviour.
  platform::Result<DataStructures::OrderBill> UpdateCourseMenuOnBillItem(
      const platform::Context&, const std::string&, const std::string&,
      const std::optional<DataStructures::CourseMenu>&) override {
    return unfaked("UpdateCourseMenuOnBillItem");
  }
  // Takes two lists with different element types. UpdateAdditionalOrderOptionsOnItemBill takes
  // just the second kind and is not called from here, so code that may use either needs both
  // faked.
  platform::Result<DataStructures::OrderBill> UpdateOrderOptionsOnItemBill(
      const platform::Context&, const std::string&, const std::string&,
      const platform::List<DataStructures::ProductOrderOptionBill>&,
      const platform::List<DataStructures::AdditionalOrderOption>&) override {
    return unfaked("UpdateOrderOptionsOnItemBill");
  }
  platform::Result<DataStructures::OrderBill> UpdateAdditionalOrderOptionsOnItemBill(
      const platform::Context&, const std::string&, const std::string&,
      const platform::List<DataStructures::AdditionalOrderOption>&) override {
    return unfaked("UpdateAdditionalOrderOptionsOnItemBill");
  }
  platform::Result<DataStructures::OrderBill> AddOptionToBillItem(
      const platform::Context&, const std::string&, const std::string&,
      const platform::List<DataStructures::ProductOrderOptionBill>&) override {
    return unfaked("AddOptionToBillItem");
  }
  // An ObjectId follows the two strings, so a fake that stores quantities per option needs all
  // three values as its key. With the strings alone, two options of one line would overwrite each
  // other.
  platform::Result<DataStructures::OrderBill> UpdateOptionQtyOnBillItem(const platform::Context&, const std::string&,
                                                                        const std::string&, const platform::ObjectId&,
                                                                        std::int64_t) override {
    return unfaked("UpdateOptionQtyOnBillItem");
  }
  platform::Result<DataStructures::OrderBill> SumOptionQtyOnBillItem(const platform::Context&, const std::string&,
                                                                     const std::string&, const platform::ObjectId&,
                                                                     std::int64_t, std::int64_t) override {
    return unfaked("SumOptionQtyOnBillItem");
  }
  platform::Result<DataStructures::OrderBill> DeleteOptionBillItem(const platform::Context&, const std::string&,
                                                                   const std::string&,
                                                                   const platform::ObjectId&) override {
    return unfaked("DeleteOptionBillItem");
  }
  // Three strings in a row, so the compiler cannot catch a mix-up among them. Three clearly
  // different values in the test make a swapped pair visible.
  platform::Result<DataStructures::OrderBill> UpdateProductNameOnBillItem(const platform::Context&, const std::string&,
                                                                          const std::string&,
                                                                          const std::string&) override {
    return unfaked("UpdateProductNameOnBillItem");
  }
  platform::Result<DataStructures::OrderBill> AddNoteToBillItem(const platform::Context&, const std::string&,
                                                                const std::string&, const std::string&) override {
    return unfaked("AddNoteToBillItem");
  }
  platform::Result<DataStructures::OrderBill> DeleteNoteBillItem(const platform::Context&, const std::string&,
                                                                 const std::string&) override {
    return unfaked("DeleteNoteBillItem");
  }
  // The bool sits next to the std::int64_t, and C++ converts between the two without a cast. A
  // call with true, 10 in place of 10, true compiles and arrives as amount 1 and flag true.
  platform::Result<DataStructures::OrderBill> AddDiscountToBillItem(const platform::Context&, const std::string&,
                                                                    const std::string&, std::int64_t, bool,
                                                                    const std::string&) override {
    return unfaked("AddDiscountToBillItem");
  }
  platform::Result<DataStructures::OrderBill> DeleteDiscountBillItem(const platform::Context&, const std::string&,
                                                                     const std::string&) override {
    return unfaked("DeleteDiscountBillItem");
  }
  platform::Result<DataStructures::OrderBill> AddItemToBill(const platform::Context&, const std::string&,
                                                            const DataStructures::OrderProducts&,
                                                            const DB::BillFinish&) override {
    return unfaked("AddItemToBill");
  }
  platform::Result<DataStructures::OrderBill> DeleteItemFromBill(const platform::Context&, const std::string&,
                                                                 const std::string&) override {
    return unfaked("DeleteItemFromBill");
  }
  // Takes a single string and no list of items, so an override has to pick the items to drop from
  // the bill it holds itself.
  platform::Result<DataStructures::OrderBill> DeleteUnprintedItems(const platform::Context&,
                                                                   const std::string&) override {
    return unfaked("DeleteUnprintedItems");
  }
  // The optional inside the Result gives three cases: an error, success without a product, and
  // success with one. The unfaked answer is the first, so a test of the "no match" path has to
  // override this and return an empty optional as a success.
  platform::Result<std::optional<DataStructures::OrderProducts>> CheckItemsOnBillByIdAndPrice(
      const platform::Context&, const std::string&, const platform::ObjectId&, std::int64_t, std::int64_t,
      const std::string&) override {
    return unfaked("CheckItemsOnBillByIdAndPrice");
  }
  // Same parameters as CheckItemsOnBillByIdAndPrice, but a list in place of the optional: here "no
  // match" is a success with an empty list, and more than one product can come back.
  platform::Result<platform::List<DataStructures::OrderProducts>> CheckItemsOnBillByIdPriceAndOptions(
      const platform::Context&, const std::string&, const platform::ObjectId&, std::int64_t, std::int64_t,
      const std::string&) override {
    return unfaked("CheckItemsOnBillByIdPriceAndOptions");
  }
  // Has one std::int64_t where the two item checks above take two, and a second string before the
  // ObjectId. Arguments copied from a call to one of those do not fit here.
  platform::Result<bool> CheckOptionsOnBillByIdAndPrice(const platform::Context&, const std::string&,
                                                        const std::string&, const platform::ObjectId&,
                                                        std::int64_t) override {
    return unfaked("CheckOptionsOnBillByIdAndPrice");
  }
  platform::Result<DataStructures::OrderBill> UpdateReturnablePackagingItemsOnBill(
      const platform::Context&, const std::string&, const platform::List<DataStructures::OrderProducts>&) override {
    return unfaked("UpdateReturnablePackagingItemsOnBill");
  }
  platform::Result<DataStructures::OrderProducts> GetReturnablePackagingItemOnBillByUuid(const platform::Context&,
                                                                                         const std::string&,
                                                                                         const std::string&) override {
    return unfaked("GetReturnablePackagingItemOnBillByUuid");
  }
  // Separate from SumQtyOnBillItem although the parameter types are the same. A fake of the item
  // version does not catch calls for packaging lines.
  platform::Result<DataStructures::OrderBill> SumQtyOnBillReturnablePackagingItem(const platform::Context&,
                                                                                  const std::string&,
                                                                                  const std::string&, std::int64_t,
                                                                                  std::int64_t) override {
    return unfaked("SumQtyOnBillReturnablePackagingItem");
  }
  platform::Result<DataStructures::OrderBill> UpdateQtyOnBillReturnablePackagingItem(const platform::Context&,
                                                                                     const std::string&,
                                                                                     const std::string&,
                                                                                     std::int64_t) override {
    return unfaked("UpdateQtyOnBillReturnablePackagingItem");
  }
  // Matches DeleteItemFromBill in parameters and return type, so an override can share a helper
  // with it, but both methods have to be overridden for both kinds of line to be covered.
  platform::Result<DataStructures::OrderBill> DeleteReturnablePackagingItemFromBill(const platform::Context&,
                                                                                    const std::string&,
                                                                                    const std::string&) override {
    return unfaked("DeleteReturnablePackagingItemFromBill");
  }
};

}  // namespace fake_store
