/*
 * Builds the message for one bill line, and the list form that applies it to each line in turn.
 * Nested parts go through their own converters first, and the two steps that can fail, product and
 * custom data, return before the plain fields are copied, so a caller gets a filled message or an
 * error. The context of the opened span is handed down, which places the work of a line under the
 * span of its list.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/bill_lines.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/order_options.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/products.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/returnable_packaging.h"

namespace TarnoStructToGrpc {

using DataConversion::IdToGrpc;
namespace msg = TarnoEndpointAPI_gRPC;

platform::Result<msg::OrderProduct> ConvertOrderProduct(const platform::Context& ctx,
                                                        const DataStructures::OrderProducts& line) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOrderProduct", DataConversion::SpanTypeStructToGrpc);
  const platform::Context& c = span.Ctx();
  auto product = ConvertProductOnBill(line.Product);
  // Passed on as it came, with no report made here, unlike the custom data error below.
  if (!product) return platform::Fail(product.error());
  msg::OrderProduct out;
  *out.mutable_product() = std::move(*product);
  *out.mutable_selected_options() = ConvertProductOrderOptionsBill(c, line.SelectedOptions);
  *out.mutable_additional_order_options() = ConvertAdditionalOrderOptionsBill(line.AdditionalOrderOptions);
  // Calling mutable_returnable_packaging() creates the submessage, so it must stay inside the
  // branch; otherwise a line without packaging would still show one as present. The course and
  // product options below follow the same rule.
  if (auto packaging = ConvertReturnablePackagingItemGrpc(line.ReturnablePackaging)) {
    *out.mutable_returnable_packaging() = std::move(*packaging);
  }
  if (auto course = ConvertCourseMenu(line.CourseMenu)) *out.mutable_course_menu() = std::move(*course);
  auto customData = DataConversion::EncodeJSONWhenPresent(line.CustomData);
  if (!customData) return platform::Fail(DataConversion::ReportWithBreadcrumbs(c, customData.error()));
  out.set_custom_data(std::move(*customData));

  out.set_timestamp(DataConversion::TimeToSeconds(line.Timestamp));
  // The one time here sent in milliseconds, so a reader must not treat it like its neighbours:
  // 1700000002345 against 1700000001.
  out.set_last_edit_timestamp(DataConversion::TimeToMillis(line.LastEditTimestamp));
  out.set_printed_change_timestamp(DataConversion::TimeToSeconds(line.PrintedChangeTimestamp));
  // An id that was never set goes out as 24 zeros, not as an empty string.
  out.set_bill_created_by(IdToGrpc(line.BillCreatedBy));
  out.set_added_by_employee(IdToGrpc(line.AddedByEmployee));
  if (auto options = ConvertAdditionalProductOptions(line.AdditionalProductOptions)) {
    *out.mutable_additional_product_options() = std::move(*options);
  }
  out.set_product_uuid(line.ProductUUId);
  out.set_quantity(line.Quantity);
  out.set_notes(line.Notes);
  out.set_discount(line.Discount);
  out.set_discount_can_be_transferred(line.DiscountCanBeTransferred);
  out.set_discount_type(line.DiscountType);
  out.set_total_price(line.TotalPrice);
  out.set_price(line.Price);
  out.set_original_price(line.OriginalPrice);
  out.set_printed(line.Printed);
  DataConversion::CopyListToGrpc(line.JoinedProductsUuid, out.mutable_joined_products_uuid());
  out.set_user_skipped_printing(line.UserSkippedPrinting);
  return out;
}

DataConversion::Partial<DataConversion::Repeated<msg::OrderProduct>> ConvertOrderProducts(
    const platform::Context& ctx, const platform::List<DataStructures::OrderProducts>& lines) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOrderProducts", DataConversion::SpanTypeStructToGrpc);
  // The lambda borrows the span, so it must run before this function returns.
  return DataConversion::ConvertEachToGrpc<msg::OrderProduct>(
      lines, [&](const DataStructures::OrderProducts& l) { return ConvertOrderProduct(span.Ctx(), l); });
}

}  // namespace TarnoStructToGrpc
