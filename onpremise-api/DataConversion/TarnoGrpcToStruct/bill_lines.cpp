/*
 * Converts bill lines from their gRPC message to the internal record in two phases.
 * ConvertOrderProduct first runs the conversions that can fail, each into a local, and returns the
 * first error. Only then does it build the record, moving the converted parts in and copying the
 * plain fields. ConvertOrderProducts applies it to a whole list through ConvertEach.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/bill_lines.h"

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/course_menus.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/order_options.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/products.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/returnable_packaging.h"

namespace TarnoGrpcToStruct {

using DataConversion::IdFromGrpc;
namespace msg = TarnoEndpointAPI_gRPC;

platform::Result<DataStructures::OrderProducts> ConvertOrderProduct(const platform::Context& ctx,
                                                                    const msg::OrderProduct& line) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOrderProduct", DataConversion::SpanTypeGrpcToStruct);
  // Nested converters that take a context get the span's own, so their work is traced beneath this
  // line's span.
  const platform::Context& c = span.Ctx();
  auto product = ConvertProductOnBill(line.product());
  if (!product) return platform::Fail(product.error());
  // The option converters return a Value together with an Err; on an error the whole line fails
  // and whatever is in Value is dropped.
  auto options = ConvertOrderOptionsBill(c, line.selected_options());
  if (!options.Ok()) return platform::Fail(options.Err);
  auto freeOptions = ConvertAdditionalOrderOptionsBill(line.additional_order_options());
  if (!freeOptions.Ok()) return platform::Fail(freeOptions.Err);
  auto createdBy = IdFromGrpc(line.bill_created_by());
  if (!createdBy) return platform::Fail(createdBy.error());
  auto addedBy = IdFromGrpc(line.added_by_employee());
  if (!addedBy) return platform::Fail(addedBy.error());
  // A protobuf getter returns a default instance for an unset submessage, never null, so presence
  // has to be asked for and passed on as a null pointer. The packaging and additional product
  // options below need the same test.
  auto course = ConvertCourseMenu(line.has_course_menu() ? &line.course_menu() : nullptr);
  if (!course) return platform::Fail(course.error());
  auto packaging = ConvertReturnablePackagingItem(line.has_returnable_packaging() ? &line.returnable_packaging() : nullptr);
  if (!packaging) return platform::Fail(packaging.error());
  auto productOptions = ConvertAdditionalProductOptions(
      line.has_additional_product_options() ? &line.additional_product_options() : nullptr);
  if (!productOptions) return platform::Fail(productOptions.error());
  auto customData = DataConversion::DecodeJSONWhenPresent<DataStructures::FreeJSONObject>(line.custom_data());
  if (!customData) return platform::Fail(DataConversion::ReportWithBreadcrumbs(c, customData.error()));

  // From here on nothing returns an error, so a caller never receives a half-filled record. Each
  // local is moved from once and must not be read afterwards.
  DataStructures::OrderProducts out;
  out.Product = std::move(*product);
  out.ProductUUId = line.product_uuid();
  out.Quantity = line.quantity();
  out.Notes = line.notes();
  out.Discount = line.discount();
  out.DiscountCanBeTransferred = line.discount_can_be_transferred();
  out.DiscountType = line.discount_type();
  out.SelectedOptions = std::move(options.Value);
  out.TotalPrice = line.total_price();
  out.Price = line.price();
  out.OriginalPrice = line.original_price();
  out.Printed = line.printed();
  // The units differ between the time fields: 1700000000 here and 1700000000000 in
  // last_edit_timestamp mean the same instant. Swapping the helpers would put the times off by a
  // factor of 1000.
  out.Timestamp = DataConversion::TimeFromSeconds(line.timestamp());
  out.LastEditTimestamp = DataConversion::TimeFromMillis(line.last_edit_timestamp());
  out.AdditionalOrderOptions = std::move(freeOptions.Value);
  out.BillCreatedBy = *createdBy;
  out.JoinedProductsUuid = DataConversion::CopyListFromGrpc<std::string>(line.joined_products_uuid());
  out.CourseMenu = std::move(*course);
  out.AddedByEmployee = *addedBy;
  out.PrintedChangeTimestamp = DataConversion::TimeFromSeconds(line.printed_change_timestamp());
  out.UserSkippedPrinting = line.user_skipped_printing();
  out.AdditionalProductOptions = std::move(*productOptions);
  out.ReturnablePackaging = std::move(*packaging);
  out.CustomData = std::move(*customData);
  return out;
}

DataConversion::Partial<platform::List<DataStructures::OrderProducts>> ConvertOrderProducts(
    const platform::Context& ctx, const DataConversion::Repeated<msg::OrderProduct>& lines) {
  auto span = platform::tracing::StartSpan(ctx, "ConvertOrderProducts", DataConversion::SpanTypeGrpcToStruct);
  // The lambda holds the span by reference, so it may only be called while this function runs.
  // Passing the span's context places each line's span under the list's span.
  return DataConversion::ConvertEach<DataStructures::OrderProducts>(
      lines, [&](const msg::OrderProduct& l) { return ConvertOrderProduct(span.Ctx(), l); });
}

}  // namespace TarnoGrpcToStruct
