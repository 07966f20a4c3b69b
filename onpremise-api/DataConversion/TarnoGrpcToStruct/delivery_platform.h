// The delivery platform's configuration and delivery orders from the cloud, message to record. One
// direction only; no converter here takes a context or opens a span. An argument that is a pointer may
// be null for an absent message.
//
// ConvertWoltConfiguration never fails. The order-ticket layout is built when present (its `Font` from
// the enclosing message's `font`), else left zero. The four single ids are read in this order:
// `wolt_payment_type_id`, `cash_payment_type_id`, `delivery_product_id`, `business_unit_id`; at the
// first that is not an object id (the empty text included) the error is reported plainly and the result
// is the empty configuration (every field zero, `WoltEnabled` false, no layout). Register ids are read
// one by one, a bad one reported plainly and left as the zero id ([] when none). `id` and `font_size`
// are not read. The platform's two credentials are not kept: nothing here uses them and the answer to
// the front ends blanks them anyway, so the record's key fields stay empty.
//
// ConvertGrpcToWoltOrderBill: per line, in order, its free options, then its selected options (product
// id, then group id, required), then its product (the bill-line product converter, which reports its
// own id failure); the first failure gives the zero record and that error, not reported - no part of
// the order is returned. Creation times are Unix seconds, last edits Unix milliseconds, read into the
// machine's zone; `preorder_duration` keeps its integer as nanoseconds.
// ConvertGrpcToWoltOrderBills: the orders converted before the first failing one, and its error ([] when
//   there are none).
// ConvertGrpcToProductOrderOptionBills: the options converted before the first failing one, and its error.
//
// JSON shape (the records keep these distinctions): an order's lines are null when it has none; a line's
// selected and free options are [] when none; the platform order's items, fee parts and an item's options
// are null when none. The platform order's comment, attribution, company tax id and loyalty card are
// present (also when empty) whenever the order message is, and absent with it; pre-order, cash payment
// and deposits are absent when their messages are; an option's POS id is present whenever the option
// message is. An option's price breakdown is not carried.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/delivery_config.h"
#include "onpremise-api/DataStructures/delivery_order_bill.h"
#include "onpremise-api/DataStructures/delivery_orders.h"

namespace TarnoGrpcToStruct {

DataStructures::WoltConfig ConvertWoltConfiguration(const TarnoEndpointAPI_gRPC::WoltConfig* config);

DataConversion::Partial<platform::List<DataStructures::WoltOrderBill>> ConvertGrpcToWoltOrderBills(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::WoltOrderBill>& orders);

platform::Result<DataStructures::WoltOrderBill> ConvertGrpcToWoltOrderBill(const TarnoEndpointAPI_gRPC::WoltOrderBill* order);

DataConversion::Partial<platform::List<DataStructures::WoltProductOrderOptionBill>> ConvertGrpcToProductOrderOptionBills(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::WoltProductOrderOptionBill>& options);

DataStructures::WoltOrder ConvertGrpcToWoltOrder(const TarnoEndpointAPI_gRPC::WoltOrder* order);
DataStructures::WoltItem ConvertGrpcToWoltItem(const TarnoEndpointAPI_gRPC::WoltItem* item);
DataStructures::WoltOption ConvertGrpcToWoltOption(const TarnoEndpointAPI_gRPC::WoltOption* option);
DataStructures::WoltItemPrice ConvertGrpcToWoltItemPrice(const TarnoEndpointAPI_gRPC::WoltItemPrice* price);
DataStructures::WoltItemPriceBreakdown ConvertGrpcToWoltItemPriceBreakdown(
    const TarnoEndpointAPI_gRPC::WoltItemPriceBreakdown* breakdown);
DataStructures::WoltPriceBreakdown ConvertGrpcToWoltPriceBreakdown(const TarnoEndpointAPI_gRPC::WoltPriceBreakdown* breakdown);
DataStructures::WoltBasketPrice ConvertGrpcToWoltBasketPrice(const TarnoEndpointAPI_gRPC::WoltBasketPrice* price);
DataStructures::WoltFees ConvertGrpcToWoltFees(const TarnoEndpointAPI_gRPC::WoltFees* fees);
platform::List<DataStructures::WoltFeePart> ConvertGrpcToWoltParts(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::WoltFeePart>& parts);
DataStructures::WoltDelivery ConvertGrpcToWoltDelivery(const TarnoEndpointAPI_gRPC::WoltDelivery* delivery);
DataStructures::WoltLocation ConvertGrpcToWoltLocation(const TarnoEndpointAPI_gRPC::WoltLocation* location);
std::optional<DataStructures::WoltDeposit> ConvertGrpcToWoltDeposit(const TarnoEndpointAPI_gRPC::WoltDeposit* deposit);
std::optional<DataStructures::WoltPreOrder> ConvertGrpcToWoltPreOrder(const TarnoEndpointAPI_gRPC::WoltPreOrder* preOrder);
std::optional<DataStructures::WoltCashPayment> ConvertGrpcToWoltCashPayment(
    const TarnoEndpointAPI_gRPC::WoltCashPayment* payment);

}  // namespace TarnoGrpcToStruct
