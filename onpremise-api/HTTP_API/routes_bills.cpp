#include <optional>

#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/HTTP_API/path_texts.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/archived_bills.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace HTTP_API {
namespace {

using platform::Context;
using platform::Result;

// What adding a product answers; "bill" is null when the bill does not exist.
struct AddedItemAnswer {
  std::optional<DataStructures::OrderBill> Bill;
  std::string ItemUuid;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = AddedItemAnswer;
    return Fields(Field<&T::Bill>("bill"), Field<&T::ItemUuid>("item_uuid"));
  }
};

// The body of the invoice-note route.
struct InvoiceNoteBody {
  std::string InvoiceNote;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&InvoiceNoteBody::InvoiceNote>("invoice_note"));
  }
};

Result<AddedItemAnswer> addItem(Logic::Tabs& c, const Context& ctx, const std::string& billUuid,
                                const platform::ObjectId& itemId, DataStructures::OptionsWithAdditionalOptions body) {
  auto added = c.AddItemToBill(ctx, billUuid, itemId, std::move(body));
  // A bill that is gone is an answer, not a failure: the front end drops its copy.
  if (!added && added.error().Is(InternalErrors::ErrNotFound)) return AddedItemAnswer{std::nullopt, ""};
  if (!added) return platform::Fail(added.error());
  return AddedItemAnswer{std::move(added->Bill), std::move(added->ItemUuid)};
}

Result<DataStructures::OrderBill> updateCourse(Logic::Tabs& c, const Context& ctx, const std::string& billUuid,
                                               const std::string& itemUuid, DataStructures::SelectedCourseMenu body) {
  return c.UpdateCourseMenuOnItemBill(ctx, billUuid, itemUuid, std::move(body.CourseMenu));
}

Result<DataStructures::OrderBill> addInvoiceNote(Logic::Tabs& c, const Context& ctx, const std::string& billUuid,
                                                 InvoiceNoteBody body) {
  return c.AddInvoiceNoteToBill(ctx, billUuid, body.InvoiceNote);
}

// The change of an issued bill's buyer: the bill, the new buyer (the nil id: none), and whether to issue
// a copy with the new buyer here rather than have the cloud change it.
struct ChangeBuyerBody {
  std::string IssuedBillUuid;
  platform::ObjectId BuyerId;
  bool ReissueBill = false;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = ChangeBuyerBody;
    return Fields(Field<&T::IssuedBillUuid>("issued_bill_uuid"), Field<&T::BuyerId>("buyer_id"),
                  Field<&T::ReissueBill>("reissue_bill"));
  }
};

struct ChangedBuyerAnswer {
  DataStructures::IssuedBill Bill;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&ChangedBuyerAnswer::Bill>("bill"));
  }
};

Result<ChangedBuyerAnswer> changeBuyer(Logic::Issuing& c, const Context& ctx, ChangeBuyerBody body) {
  auto bill = c.ChangeBuyerOnIssuedBill(ctx, body.IssuedBillUuid, body.ReissueBill, body.BuyerId);
  if (!bill) return platform::Fail(bill.error());
  // Wrapped, the bill is no record the answer step blanks.
  DataStructures::BlankSecrets(*bill);
  return ChangedBuyerAnswer{std::move(*bill)};
}

// What declining to print answers.
struct DeclinedAnswer {
  DataStructures::OrderBill Bill;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&DeclinedAnswer::Bill>("bill"));
  }
};

Result<DataStructures::OrderBill> printBill(Logic::Tabs& c, const Context& ctx,
                                            const platform::ObjectId& tableId, const std::string& billId) {
  return c.PrintBill(ctx, billId, false, tableId);
}

// The table of the path is neither read nor checked.
Result<void> printBillAgain(Logic::Tabs& c, const Context& ctx, const std::string&, const std::string& billId) {
  return c.PrintBillAgain(ctx, platform::ObjectId(), billId);
}

Result<DeclinedAnswer> printDeclined(Logic::Tabs& c, const Context& ctx, const std::string& billUuid) {
  auto bill = c.PrintDeclinedBill(ctx, billUuid);
  if (!bill) return platform::Fail(bill.error());
  return DeclinedAnswer{std::move(*bill)};
}

Result<void> deleteBill(Logic::Tabs& c, const Context& ctx, const std::string& billUuid,
                        const platform::ObjectId& employeeId) {
  return c.deleteOpenTabBillWithRemoveType(ctx, billUuid, employeeId, false, false, Logic::kRemovedByEmployee);
}

// Closing skips the table and delete checks: the bill leaves without being issued.
Result<void> closeBill(Logic::Tabs& c, const Context& ctx, const std::string& billUuid,
                       const platform::ObjectId& employeeId) {
  return c.CloseOpenTabBill(ctx, billUuid, employeeId, true, false);
}

// Only an employee who may change the bills' tables and the target moves them there.
Result<void> moveBills(Logic::Tabs& c, const Context& ctx, const platform::ObjectId& tableId,
                       DataStructures::MoveTablesRequest body) {
  if (!c.canMoveBills(ctx, body, tableId)) return platform::Fail(InternalErrors::ErrNoPermissionEditTable);
  return c.UpdateTableIdOnBillByUuid(ctx, body, tableId);
}

}  // namespace

// Reads the count before the option id (against the path's order), so a request wrong in both is
// answered about the count, as the front ends expect.
Endpoint ApiServer::updateOptionQuantity() {
  using namespace endpoint_detail;
  return Custom(
      [c = c](Request& r) {
        auto billUuid = TextParam(r, "bill_uuid");
        if (!billUuid) return;
        auto itemUuid = TextParam(r, "item_uuid");
        if (!itemUuid) return;
        std::optional<std::int64_t> qty;
        if (!Input<Int>::Read(Int{"qty"}, r, r.Param("qty"), qty)) return;
        std::optional<platform::ObjectId> optionId;
        if (!Input<Id>::Read(Id{"option_id"}, r, r.Param("option_id"), optionId)) return;
        auto result = Logic::AreaOf<Logic::Tabs>(*c).UpdateOptionQtyOnBillItem(r.Ctx(), *billUuid, *itemUuid,
                                                                               *optionId, *qty);
        answer(r, result, Failures{422});
      },
      {"bill_uuid", "item_uuid", "option_id", "qty"});
}

// The open bills: opening, ordering and printing them, adding, counting, discounting and removing lines,
// deleting and closing bills, notes. Every route but the deleted-line list holds the sync lock: the
// edits of one bill until their one write of the store is queued, the others for the whole request. The sub-paths "/notes", "/bill_options" and "/invoice_note" are fixed
// segments, which win over a bill uuid in the same place.
RouteGroup ApiServer::billsRoutes() {
  using L = Logic::Tabs;
  using DataStructures::OrderProducts;
  auto locked = [this] { return HandlersChain{LockParallelExecution()}; };
  // The edits that check, read and write only inside their one write of the store.
  auto editing = [this] { return HandlersChain{LockParallelExecutionHandingOver()}; };
  const Failures lineMissing{422, {{InternalErrors::ErrNotFound, 422, "produkt ne obstaja na računu"}}};
  const Failures productMissing{422, {{InternalErrors::ErrNotFound, 422, "produkt ne obstaja"}}};
  const Failures tableMissing{422, {{InternalErrors::ErrNotFound, 422, "Miza neobstaja"}}};
  const Failures discountMissing{500, {{InternalErrors::ErrNotFound, 422}}};
  return {"/bills",
          {},
          {
              Route{http::verb::get, "/:table_id/new", locked(), call(&L::CreateBill, {422}, Id{"table_id"})},
              Route{http::verb::post, "/:bill_uuid/:item_uuid", editing(),
                    call(addItem, {500}, Text{"bill_uuid"}, Id{"item_uuid"},
                         Body<DataStructures::OptionsWithAdditionalOptions>{})},
              Route{http::verb::post, "/:bill_uuid/:item_uuid/name", editing(),
                    call(&L::UpdateProductNameOnBillItem,
                         {422,
                          {{InternalErrors::ErrEmptyProductName, 400},
                           {InternalErrors::ErrNameChangeNotAllowed, 400}}},
                         Text{"bill_uuid"}, Text{"item_uuid"}, Body<DataStructures::ProductName>{Payload::Tabs})},
              Route{http::verb::post, "/join_products", locked(),
                    call(&L::JoinSameOrderBillProducts, {422},
                         Body<platform::List<OrderProducts>>{Payload::Spaces})},
              Route{http::verb::post, "/:bill_uuid/:item_uuid/order_options", editing(),
                    call(&L::UpdateOrderOptionsOnItemBill, lineMissing, Text{"bill_uuid"}, Text{"item_uuid"},
                         Body<DataStructures::OptionsWithAdditionalOptions>{})},
              Route{http::verb::post, "/:bill_uuid/:item_uuid/course_menu", editing(),
                    call(updateCourse, lineMissing, Text{"bill_uuid"}, Text{"item_uuid"},
                         Body<DataStructures::SelectedCourseMenu>{})},
              // The option id of the path is not read: the options come from the body.
              Route{http::verb::post, "/bill_options/:bill_uuid/:item_uuid/:option_id", editing(),
                    call(&L::AddOptionToBillItem, {422}, Text{"bill_uuid"}, Text{"item_uuid"},
                         Body<DataStructures::Options>{})},
              Route{http::verb::delete_, "/bill_options/:bill_uuid/:item_uuid/:option_id", editing(),
                    call(&L::DeleteOptionBillItem, {422}, Text{"bill_uuid"}, Text{"item_uuid"}, Id{"option_id"})},
              Route{http::verb::post, "/notes/:bill_uuid", editing(),
                    call(&L::AddNoteToBill, {422}, Text{"bill_uuid"}, Body<DataStructures::BillNote>{})},
              Route{http::verb::post, "/notes/:bill_uuid/:item_uuid", editing(),
                    call(&L::AddNoteToBillItem, {422}, Text{"bill_uuid"}, Text{"item_uuid"},
                         Body<DataStructures::Note>{Payload::Tabs})},
              Route{http::verb::delete_, "/notes/:bill_uuid", editing(),
                    call(&L::DeleteNoteFromBill, {422}, Text{"bill_uuid"})},
              Route{http::verb::delete_, "/notes/:bill_uuid/:item_uuid", editing(),
                    call(&L::DeleteNoteBillItem, {422}, Text{"bill_uuid"}, Text{"item_uuid"})},
              Route{http::verb::get, "/order_bill/:bill_uuid", locked(),
                    call(&Logic::ArchivedBills::GetArchivedBillByUuid, {500}, Text{"bill_uuid"})},
              Route{http::verb::get, "/deleted/:bill_uuid", {},
                    call(&L::GetDeletedProductsByBillUuid, {500}, Text{"bill_uuid"})},
              Route{http::verb::post, "/print/:table_id/:bill_id", locked(),
                    call(printBill, tableMissing, Id{"table_id"}, Text{"bill_id"})},
              Route{http::verb::post, "/print_bill_again/:table_id/:bill_id", locked(),
                    call(printBillAgain, tableMissing, Text{"table_id"}, Text{"bill_id"})},
              Route{http::verb::post, "/print/declined/:uuid", locked(), call(printDeclined, {422}, Text{"uuid"})},
              // An empty bill uuid ("/bills//details/print") is refused before anything is read or printed.
              Route{http::verb::post, "/:bill_uuid/details/print", locked(),
                    call(&L::PrintBillDetails, {500}, Text{"bill_uuid", "bill_uuid required"})},
              Route{http::verb::post, "/:bill_uuid/details/print_ingredients", locked(),
                    call(&L::PrintBillDetailsHeaderAndIngredients, {500}, Text{"bill_uuid", "bill_uuid required"})},
              Route{http::verb::delete_, "/delete_bill/:bill_uuid/:employee_id", locked(),
                    call(deleteBill, {422}, Text{"bill_uuid"}, Id{"employee_id"})},
              Route{http::verb::put, "/close_bill/:bill_uuid/:employee_id", locked(),
                    call(closeBill, {422}, Text{"bill_uuid"}, Id{"employee_id"})},
              Route{http::verb::delete_, "/print/:bill_uuid/:employee_id", editing(),
                    call(&L::DeleteUnprintedItems, productMissing, Text{"bill_uuid"}, Id{"employee_id"})},
              Route{http::verb::delete_, "/print/table/:table_id/:employee_id", locked(),
                    call(&L::DeleteUnprintedItemsFromTable, productMissing, Id{"table_id"}, Id{"employee_id"})},
              // A table id that does not parse is a fault of the front end worth a report.
              Route{http::verb::post, "/update_tables/:table_id", locked(),
                    call(moveBills, {422}, Id{"table_id", 500, true},
                         Body<DataStructures::MoveTablesRequest>{Payload::Tabs})},
              // Reopens the open bill an issued bill was made from; a bad table id is reported too.
              Route{http::verb::post, "/update_tables_reversal/:bill_uuid/:table_id", locked(),
                    call(&L::UpdateTableIdOnBillByUuidReversal, {500},
                         Body<DataStructures::MoveTablesReversal>{Payload::Tabs}, Id{"table_id", 400, true},
                         Text{"bill_uuid"})},
              Route{http::verb::post, "/:bill_uuid/:item_uuid/quantity/:new_qty", editing(),
                    call(&L::UpdateQtyOnBillItem, {422}, Text{"bill_uuid"}, Text{"item_uuid"}, Int{"new_qty"})},
              Route{http::verb::post, "/:bill_uuid/:item_uuid/:type/quantity/:employee_id", locked(),
                    call(&L::SumQtyBillItem, {500, {{InternalErrors::ErrNotFound, 422}}}, Text{"bill_uuid"},
                         Text{"item_uuid"}, Text{"type"}, Id{"employee_id"})},
              Route{http::verb::delete_, "/:bill_uuid/:item_uuid/:employee_id", editing(),
                    call(&L::DeleteItemFromBill, {422}, Text{"bill_uuid"}, Text{"item_uuid"}, Id{"employee_id"})},
              Route{http::verb::post, "/bill_options/:bill_uuid/:item_uuid/quantity/:option_id/:qty", editing(),
                    updateOptionQuantity()},
              Route{http::verb::post, "/bill_options/:bill_uuid/:item_uuid/sum/:option_id/:type", editing(),
                    call(&L::SumOptionQtyBillItem, {422}, Text{"bill_uuid"}, Text{"item_uuid"}, Text{"type"},
                         Id{"option_id"})},
              Route{http::verb::post, "/:bill_uuid/discount/:discount_id", editing(),
                    call(&L::AddDiscountToBill, discountMissing, Text{"bill_uuid"}, Id{"discount_id"})},
              Route{http::verb::post, "/:bill_uuid/:item_uuid/discount/:discount_id", editing(),
                    call(&L::AddDiscountToBillItem, discountMissing, Text{"bill_uuid"}, Text{"item_uuid"},
                         Id{"discount_id"})},
              Route{http::verb::delete_, "/:bill_uuid/discount", editing(),
                    call(&L::DeleteDiscountBill, {422}, Text{"bill_uuid"})},
              Route{http::verb::delete_, "/:bill_uuid/:item_uuid/discount", editing(),
                    call(&L::DeleteDiscountBillItem, {422}, Text{"bill_uuid"}, Text{"item_uuid"})},
              // The hand-over rewrites open bills and tables one by one: it holds the sync lock like every
              // other change of open bills.
              Route{http::verb::post, "/transfer_bills/:employee_id", locked(),
                    call(&Logic::Backoffice::SendTableTransferEmployeeId, {500}, Id{"employee_id"})},
              Route{http::verb::post, "/invoice_note/:bill_uuid", editing(),
                    call(addInvoiceNote, {422}, Text{"bill_uuid"}, Body<InvoiceNoteBody>{})},
              Route{http::verb::post, "/buyers/:bill_uuid/:buyer_id", editing(),
                    call(&L::AddBuyerToBill, {422, {{InternalErrors::ErrNotFound, 422, "Kupec ne obstaja"}}},
                         Text{"bill_uuid"}, Id{"buyer_id"}, Value<bool>{false})},
              Route{http::verb::delete_, "/buyers/:bill_uuid", editing(),
                    call(&L::DeleteBuyerFromBill, {422}, Text{"bill_uuid"})},
              Route{http::verb::post, "/buyers/change_buyer", locked(),
                    call(changeBuyer, {500}, Body<ChangeBuyerBody>{})},
              Route{http::verb::post, "/:bill_uuid/returnable_packaging", editing(),
                    call(&L::UpdateReturnablePackagingItemsOnBill, {500, {{InternalErrors::ErrNotFound, 422}}},
                         Text{"bill_uuid"}, Body<DataStructures::ReturnablePackagingOnBill>{})},
              Route{http::verb::post, "/:bill_uuid/:item_uuid/:type/returnable_packaging_quantity", editing(),
                    call(&L::SumQtyBillReturnablePackagingItem, {500, {{InternalErrors::ErrNotFound, 422}}},
                         Text{"bill_uuid"}, Text{"item_uuid"}, Text{"type"})},
              Route{http::verb::post, "/:bill_uuid/:item_uuid/returnable_packaging_quantity/:new_qty", editing(),
                    call(&L::UpdateQtyOnBillReturnablePackagingItem, {422}, Text{"bill_uuid"}, Text{"item_uuid"},
                         Int{"new_qty"})},
          }};
}

}  // namespace HTTP_API
