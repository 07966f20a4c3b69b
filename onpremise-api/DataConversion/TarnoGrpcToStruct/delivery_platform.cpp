/*
 * Builds delivery configuration and order records by walking the protobuf message tree from an
 * order through its lines, items and options down to single prices. Two kinds of converter meet
 * here: those for bill lines and selected options need readable ids and hand the first error up,
 * while those for the platform's own order only copy and have no way to fail. Converters that take
 * a pointer deal with null first, either by reading protobuf's default instance instead or by
 * returning an empty record or nullopt.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/delivery_platform.h"

#include "libs/platform/sentry/capture.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/message_helpers.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/order_options.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/products.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/register_configuration.h"

namespace TarnoGrpcToStruct {

namespace msg = TarnoEndpointAPI_gRPC;
namespace ds = DataStructures;
using DataConversion::IdFromGrpc;
using DataConversion::TimeFromMillis;
using DataConversion::TimeFromSeconds;

namespace {

// Copies the amount unscaled, so 1250 stays 1250. A price that was never set arrives as protobuf's
// default instance, so it converts like any other.
ds::WoltPrice convertPrice(const msg::WoltPrice& price) { return {price.amount(), price.currency()}; }

// Both ids are read before the record is started. If both are unreadable, only the product id's
// error comes back.
platform::Result<ds::WoltProductOrderOptionBill> convertSelectedOption(const msg::WoltProductOrderOptionBill& option) {
  auto productId = IdFromGrpc(option.product_id());
  if (!productId) return platform::Fail(productId.error());
  auto groupId = IdFromGrpc(option.group_id());
  if (!groupId) return platform::Fail(groupId.error());
  ds::WoltProductOrderOptionBill out;
  out.ProductId = *productId;
  out.GroupId = *groupId;
  out.Name = option.name();
  out.TotalPrice = option.total_price();
  out.Price = option.price();
  out.TotalPriceWithoutVat = option.total_price_without_vat();
  out.PricePerItemWithoutVat = option.price_per_item_without_vat();
  out.TotalPriceWithoutDiscount = option.total_price_without_discount();
  out.PricePerItemWithoutDiscount = option.price_per_item_without_discount();
  out.Discount = option.discount();
  out.IgnoreOnReceipt = option.ignore_on_receipt();
  out.Quantity = option.quantity();
  out.Timestamp = TimeFromSeconds(option.timestamp());
  // The has_ flag is needed because a protobuf getter returns a default instance for an unset
  // message, which would look like metadata that was sent but is blank.
  out.WoltMetadataOption =
      ConvertGrpcToWoltOption(PresentOrNull(option.has_wolt_metadata_option(), option.wolt_metadata_option()));
  out.IsValid = option.is_valid();
  return out;
}

// The three conversions that can fail run before the record is filled, and their order decides
// which error surfaces when several parts of a line are bad.
platform::Result<ds::WoltOrderProducts> convertLine(const msg::WoltOrderProducts& line) {
  auto freeOptions = ConvertAdditionalOrderOptionsBill(line.additional_order_options());
  // A Partial also carries the options converted before the failure. They are dropped here, so a
  // line is either complete or not returned.
  if (!freeOptions.Ok()) return platform::Fail(std::move(freeOptions.Err));
  auto selectedOptions = ConvertGrpcToProductOrderOptionBills(line.selected_options());
  if (!selectedOptions.Ok()) return platform::Fail(std::move(selectedOptions.Err));
  auto product = ConvertProductOnBill(line.product());
  if (!product) return platform::Fail(product.error());

  ds::WoltOrderProducts out;
  out.Product = std::move(*product);
  out.ProductUuid = line.product_uuid();
  out.Quantity = line.quantity();
  out.Notes = line.notes();
  out.Discount = line.discount();
  out.SelectedOptions = std::move(selectedOptions.Value);
  // Keeps a line without selected options at [] instead of null. Lists left unmarked, such as an
  // order's Products, stay null when nothing is added.
  out.SelectedOptions.MarkFilled();
  out.TotalPrice = line.total_price();
  out.Price = line.price();
  out.TotalPriceWithoutVat = line.total_price_without_vat();
  out.PricePerItemWithoutVat = line.price_per_item_without_vat();
  out.TotalPriceWithoutDiscount = line.total_price_without_discount();
  out.PricePerItemWithoutDiscount = line.price_per_item_without_discount();
  out.Printed = line.printed();
  out.Timestamp = TimeFromSeconds(line.timestamp());
  // Milliseconds here, seconds in the line above: 1700000000 there and 1700000000000 here are the
  // same instant, so the two helpers must not be swapped.
  out.LastEditTimestamp = TimeFromMillis(line.last_edit_timestamp());
  out.AdditionalOrderOptions = std::move(freeOptions.Value);
  out.AdditionalOrderOptions.MarkFilled();
  out.WoltMetadataProduct =
      ConvertGrpcToWoltItem(PresentOrNull(line.has_wolt_metadata_product(), line.wolt_metadata_product()));
  out.IsValid = line.is_valid();
  out.OriginalPrice = line.original_price();
  return out;
}

}  // namespace

// A null config is read as the default instance, so it goes on to the id loop, stops at the first
// id and comes back empty with one error captured.
ds::WoltConfig ConvertWoltConfiguration(const msg::WoltConfig* config) {
  const auto& m = config != nullptr ? *config : msg::WoltConfig::default_instance();
  ds::WoltConfig out;
  if (m.has_printed_order_config()) {
    out.PrintedOrderConfig = ConvertPrintedOrderConfig(m.printed_order_config());
    // Set after the conversion, because the assignment above replaces the whole layout, Font
    // included.
    out.PrintedOrderConfig.Font = m.font();
  }
  // Paired by index with singleTexts: index 2, for example, reads delivery_product_id into
  // DeliveryProductId. A new id needs the same position in both arrays, and its place also decides
  // which error is captured when several are bad.
  platform::ObjectId* const singleIds[] = {&out.WoltPaymentTypeId, &out.CashPaymentTypeId, &out.DeliveryProductId,
                                           &out.BusinessUnitId};
  const std::string* const singleTexts[] = {&m.wolt_payment_type_id(), &m.cash_payment_type_id(),
                                            &m.delivery_product_id(), &m.business_unit_id()};
  for (std::size_t i = 0; i < std::size(singleIds); ++i) {
    auto id = IdFromGrpc(*singleTexts[i]);
    if (!id) {
      // Stored as it comes back: a configuration missing one of these settings is no configuration.
      platform::sentry::CaptureException(id.error());
      // Returns a fresh record instead of out, which may already be partly filled: if the third id
      // is bad, out holds the layout and the first two ids.
      return ds::WoltConfig{};
    }
    *singleIds[i] = *id;
  }
  // Reached only when all four single ids were read. A bad register id, unlike those, does not
  // empty the configuration.
  out.CashRegisters = DataConversion::IdsFromGrpc(m.cash_registers());
  out.CashRegisters.MarkFilled();
  out.WoltVenueId = m.wolt_venue_id();
  out.RejectReasonMissingItems = m.reject_reason_missing_items();
  out.RejectReasonVenueClosingSoon = m.reject_reason_venue_closing_soon();
  out.RejectReasonTooBusy = m.reject_reason_too_busy();
  out.NotificationType = m.notification_type();
  out.NotificationSound = m.notification_sound();
  out.NumberOfBeeps = m.number_of_beeps();
  out.PrintingLocationConfiguration = m.printing_location_configuration();
  out.Font = m.font();
  out.WoltEnabled = m.wolt_enabled();
  out.PrinterType = m.printer_type();
  return out;
}

DataConversion::Partial<platform::List<ds::WoltOrderBill>> ConvertGrpcToWoltOrderBills(
    const DataConversion::Repeated<msg::WoltOrderBill>& orders) {
  // With three orders of which the second has a bad line, the result is the first order plus the
  // error, and the third is left out.
  auto out = AppendUntilFailure<ds::WoltOrderBill>(
      orders, [](const msg::WoltOrderBill& order) { return ConvertGrpcToWoltOrderBill(&order); });
  // Runs on the failure path too, so when the very first order fails the caller gets [] together
  // with the error.
  out.Value.MarkFilled();
  return out;
}

// A null order succeeds: the default instance has no lines, so nothing in it can fail, and the
// result is a record built from default values.
platform::Result<ds::WoltOrderBill> ConvertGrpcToWoltOrderBill(const msg::WoltOrderBill* order) {
  const auto& m = order != nullptr ? *order : msg::WoltOrderBill::default_instance();
  ds::WoltOrderBill out;
  // Lines come first because they are the only step that can fail. An early return discards out
  // together with the lines already converted.
  for (const auto& line : m.products()) {
    auto converted = convertLine(line);
    if (!converted) return platform::Fail(converted.error());
    out.Products.push_back(std::move(*converted));
  }
  out.Uuid = m.uuid();
  out.WoltId = m.wolt_id();
  out.Discount = m.discount();
  out.TotalPrice = m.total_price();
  out.TotalPriceWithoutVat = m.total_price_without_vat();
  out.TotalPriceWithoutDiscount = m.total_price_without_discount();
  out.DiscountValue = m.discount_value();
  out.DeliveryFee = m.delivery_fee();
  out.Notes = m.notes();
  out.Timestamp = TimeFromSeconds(m.timestamp());
  out.LastEditTimestamp = TimeFromMillis(m.last_edit_timestamp());
  out.PreorderDuration = platform::Duration(m.preorder_duration());
  out.WoltMetadataOrderBill =
      ConvertGrpcToWoltOrder(PresentOrNull(m.has_wolt_metadata_order_bill(), m.wolt_metadata_order_bill()));
  out.UpdatedAfterAccept = m.update_after_accept();
  out.IsValid = m.is_valid();
  return out;
}

// The list is not marked as filled here. convertLine does that after taking the value, and another
// caller that needs [] for no options has to do the same.
DataConversion::Partial<platform::List<ds::WoltProductOrderOptionBill>> ConvertGrpcToProductOrderOptionBills(
    const DataConversion::Repeated<msg::WoltProductOrderOptionBill>& options) {
  return AppendUntilFailure<ds::WoltProductOrderOptionBill>(options, convertSelectedOption);
}

ds::WoltOrder ConvertGrpcToWoltOrder(const msg::WoltOrder* order) {
  ds::WoltOrder out;
  // Returns before any assignment instead of using the default instance, because assigning even an
  // empty comment or tax id would make that field present.
  if (order == nullptr) return out;
  const auto& m = *order;
  out.Id = m.id();
  out.Venue = {m.venue().id(), m.venue().name(), m.venue().external_venue_id()};
  // The address of a getter's result is never null, so an unset basket price, delivery or fees
  // message gives a record of default values, not an absent one.
  out.BasketPrice = ConvertGrpcToWoltBasketPrice(&m.basket_price());
  out.Delivery = ConvertGrpcToWoltDelivery(&m.delivery());
  out.Fees = ConvertGrpcToWoltFees(&m.fees());
  for (const auto& item : m.items()) out.Items.push_back(ConvertGrpcToWoltItem(&item));
  out.CreatedAt = TimeFromSeconds(m.created_at());
  out.ConsumerComment = m.consumer_comment();
  out.ConsumerName = m.consumer_name();
  out.ConsumerPhoneNumber = m.consumer_phone_number();
  out.PickupEta = TimeFromSeconds(m.pickup_eta());
  out.AttributionId = m.attribution_id();
  out.Type = m.type();
  // Absence counts here, so the flag is checked. Without it, an order with no pre-order would get
  // one whose time is read from 0.
  out.PreOrder = ConvertGrpcToWoltPreOrder(PresentOrNull(m.has_pre_order(), m.pre_order()));
  out.OrderNumber = m.order_number();
  out.OrderStatus = m.order_status();
  out.ModifiedAt = TimeFromSeconds(m.modified_at());
  out.CompanyTaxId = m.company_tax_id();
  out.LoyaltyCardNumber = m.loyalty_card_number();
  out.CashPayment = ConvertGrpcToWoltCashPayment(PresentOrNull(m.has_cash_payment(), m.cash_payment()));
  return out;
}

// Serves both the items of a platform order and the metadata of a bill line. Only the bill line
// can pass null, which gives an untouched record.
ds::WoltItem ConvertGrpcToWoltItem(const msg::WoltItem* item) {
  ds::WoltItem out;
  if (item == nullptr) return out;
  const auto& m = *item;
  out.Id = m.id();
  out.ItemType = m.item_type();
  out.Count = m.count();
  out.PosId = m.pos_id();
  out.Sku = m.sku();
  out.Gtin = m.gtin();
  for (const auto& option : m.options()) out.Options.push_back(ConvertGrpcToWoltOption(&option));
  out.ItemPrice = ConvertGrpcToWoltItemPrice(&m.item_price());
  out.Name = m.name();
  out.Category = {m.category().id(), m.category().name()};
  out.Deposit = ConvertGrpcToWoltDeposit(PresentOrNull(m.has_deposit(), m.deposit()));
  out.IsBundleOffer = m.is_bundle_offer();
  return out;
}

// Used for an item's options and, through convertSelectedOption, for the metadata of a selected
// option, where null stands for no metadata.
ds::WoltOption ConvertGrpcToWoltOption(const msg::WoltOption* option) {
  ds::WoltOption out;
  if (option == nullptr) return out;
  const auto& m = *option;
  out.Id = m.id();
  out.Name = m.name();
  out.Value = m.value();
  out.Price = convertPrice(m.price());
  out.VatPercentage = m.vat_percentage();
  out.PosId = m.pos_id();
  out.Count = m.count();
  out.ValuePosId = m.value_pos_id();
  out.Deposit = ConvertGrpcToWoltDeposit(PresentOrNull(m.has_deposit(), m.deposit()));
  return out;
}

ds::WoltItemPrice ConvertGrpcToWoltItemPrice(const msg::WoltItemPrice* price) {
  const auto& m = price != nullptr ? *price : msg::WoltItemPrice::default_instance();
  // Filled by position, with the VAT percentage between the base price and the total. Unit price,
  // base price and total share one type, so swapping them would still compile.
  return {convertPrice(m.unit_price()), convertPrice(m.base_price()), m.vat_percentage(), convertPrice(m.total()),
          ConvertGrpcToWoltItemPriceBreakdown(&m.price_breakdown())};
}

ds::WoltItemPriceBreakdown ConvertGrpcToWoltItemPriceBreakdown(const msg::WoltItemPriceBreakdown* breakdown) {
  const auto& m = breakdown != nullptr ? *breakdown : msg::WoltItemPriceBreakdown::default_instance();
  // Eight values of the same type matched by position alone: the compiler cannot notice two in the
  // wrong order, so check any change against the member order of the record.
  return {convertPrice(m.total_before_discounts()),
          convertPrice(m.total_discounts()),
          convertPrice(m.subtotal_basket_discounts()),
          convertPrice(m.subtotal_item_discounts()),
          convertPrice(m.base_price_before_discounts()),
          convertPrice(m.unit_price_before_discounts()),
          convertPrice(m.subtotal_options_basket_discounts()),
          convertPrice(m.subtotal_options_item_discounts())};
}

// The four-figure breakdown shared by the basket price and the fees. Items have their own
// converter above, with base, unit and option figures added.
ds::WoltPriceBreakdown ConvertGrpcToWoltPriceBreakdown(const msg::WoltPriceBreakdown* breakdown) {
  const auto& m = breakdown != nullptr ? *breakdown : msg::WoltPriceBreakdown::default_instance();
  return {convertPrice(m.total_before_discounts()), convertPrice(m.total_discounts()),
          convertPrice(m.subtotal_basket_discounts()), convertPrice(m.subtotal_item_discounts())};
}

ds::WoltBasketPrice ConvertGrpcToWoltBasketPrice(const msg::WoltBasketPrice* price) {
  const auto& m = price != nullptr ? *price : msg::WoltBasketPrice::default_instance();
  return {convertPrice(m.total()), ConvertGrpcToWoltPriceBreakdown(&m.price_breakdown())};
}

ds::WoltFees ConvertGrpcToWoltFees(const msg::WoltFees* fees) {
  const auto& m = fees != nullptr ? *fees : msg::WoltFees::default_instance();
  // The total is copied from the message, not summed from the parts, and the two are not compared.
  return {convertPrice(m.total()), ConvertGrpcToWoltPriceBreakdown(&m.price_breakdown()),
          ConvertGrpcToWoltParts(m.parts())};
}

platform::List<ds::WoltFeePart> ConvertGrpcToWoltParts(const DataConversion::Repeated<msg::WoltFeePart>& parts) {
  platform::List<ds::WoltFeePart> out;
  for (const auto& part : parts) out.push_back({part.type(), convertPrice(part.total()), part.vat_percentage()});
  return out;
}

ds::WoltDelivery ConvertGrpcToWoltDelivery(const msg::WoltDelivery* delivery) {
  const auto& m = delivery != nullptr ? *delivery : msg::WoltDelivery::default_instance();
  // The delivery time is read as Unix seconds, like the order's own times. An unset location still
  // gives a record, made of default values.
  return {m.status(), m.type(), TimeFromSeconds(m.time()), ConvertGrpcToWoltLocation(&m.location()),
          m.self_delivery()};
}

ds::WoltLocation ConvertGrpcToWoltLocation(const msg::WoltLocation* location) {
  const auto& m = location != nullptr ? *location : msg::WoltLocation::default_instance();
  // Longitude goes before latitude in the nested coordinates, so lon 24.9 and lat 60.2 are passed
  // as {24.9, 60.2}. Reversing them would compile and move the address.
  return {m.street_address(), m.apartment(), m.city(), m.country(), {m.coordinates().lon(), m.coordinates().lat()},
          m.formatted_address()};
}

std::optional<ds::WoltDeposit> ConvertGrpcToWoltDeposit(const msg::WoltDeposit* deposit) {
  // Keeps no deposit apart from a deposit of 0, which a default record would blur.
  if (deposit == nullptr) return std::nullopt;
  return ds::WoltDeposit{convertPrice(deposit->gross_price()), convertPrice(deposit->net_price()),
                         deposit->vat_percentage()};
}

std::optional<ds::WoltPreOrder> ConvertGrpcToWoltPreOrder(const msg::WoltPreOrder* preOrder) {
  if (preOrder == nullptr) return std::nullopt;
  return ds::WoltPreOrder{TimeFromSeconds(preOrder->preorder_time()), preOrder->pre_order_status()};
}

std::optional<ds::WoltCashPayment> ConvertGrpcToWoltCashPayment(const msg::WoltCashPayment* payment) {
  // An order without cash payment gives nullopt, while one that expects 0 in cash still gives a
  // record.
  if (payment == nullptr) return std::nullopt;
  return ds::WoltCashPayment{convertPrice(payment->cash_amount()), convertPrice(payment->cash_to_expect())};
}

}  // namespace TarnoGrpcToStruct
