// Issuing delivery-platform orders: the order a courier is about to collect becomes a fiscal bill paid by
// the platform (or in cash, for a self-delivered order paid on the doorstep), and the cloud is told the
// order is ready.
//
// The bill is numbered, fiscalised and stored before the cloud hears of it: a failure on the way leaves an
// order the platform still waits for, never a ready order without its bill. Issues of one order run one at
// a time, and an order that already has its bill is never billed again: asking again only marks it ready
// and sends the bill if the cloud does not hold it yet.
//
// The platform states amounts in minor units (2 decimals) and VAT rates as decimal percentages; the bill
// keeps money with 6 decimals and rates in hundredths of a percent. Divisions truncate toward zero.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "libs/platform/ids/uuid.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/delivery/delivery.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using DataStructures::IssuedBill;
using DataStructures::IssuedProduct;
using DataStructures::PaymentType;
using DataStructures::PaymentTypeOnBill;
using DataStructures::VATGroupWithTaxAmount;
using DataStructures::WoltOrderBill;
using platform::Context;
using platform::Fail;
using platform::Result;

using Wide = __int128;

constexpr std::int64_t kFull = 10000;             // 100 % in hundredths of a percent
constexpr std::int64_t kMinorUnitToMoney = 10000;  // platform minor units (2 decimals) to 6 decimals
constexpr std::int64_t kOnePiece = 100;            // line quantity of one piece
constexpr std::string_view kDeliveryDiscount = "type_discount_delivery";

// Reply codes of the cloud that still ask for a subsequent submission to the tax authority.

std::int64_t fit(Wide v) {
  constexpr Wide lo = std::numeric_limits<std::int64_t>::min();
  constexpr Wide hi = std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

// A platform rate in hundredths of a percent, truncated. The rate arrives as a binary double, so 5.1
// reads as 5.0999…; the nudge keeps such a rate from truncating to 509 while a real fraction of a
// hundredth (9.555) still truncates. A rate that is no number counts 0.
std::int64_t platformRate(double percentage) {
  if (!std::isfinite(percentage)) return 0;
  const double scaled = percentage * 100;
  const double nudged = std::trunc(scaled + std::copysign(1e-6, scaled));
  constexpr double kLimit = 9.0e18;
  return static_cast<std::int64_t>(std::clamp(nudged, -kLimit, kLimit));
}

// The net part of a gross amount at `rate`, dividing first as the platform's own receipts do. A rate of
// -100 % has no net part; the amount is then kept untaxed rather than divided by zero.
std::int64_t netOf(std::int64_t gross, std::int64_t rate) {
  const Wide divisor = Wide{kFull} + rate;
  if (divisor == 0) return gross;
  return fit(Wide{gross} / divisor * kFull);
}

std::int64_t moneyOf(std::int64_t minorUnits) { return fit(Wide{minorUnits} * kMinorUnitToMoney); }

// A new line of the catalogue product, under its own uuid; quantities, prices and VAT are the caller's.
IssuedProduct catalogueLine(const DataStructures::Product& product, const platform::ObjectId& productId,
                            std::string uuid) {
  IssuedProduct line;
  line.ProductId = productId;
  line.ProductUUId = std::move(uuid);
  line.ProductCode = product.ProductCode;
  line.Name = product.Name;
  line.ProductCategory = product.ProductCategory;
  line.AdditionalOptions = product.AdditionalOptions;
  line.Ingredient = product.Ingredients;
  line.AdditionalProductOptions = product.AdditionalProductOptions;
  line.ExternalId = product.ExternalId;
  return line;
}

// A self-delivered order the courier collects cash for is paid in cash; every other one the platform pays.
bool paidInCash(const DataStructures::WoltOrder& order) {
  return order.CashPayment && order.CashPayment->CashAmount.Amount > 0 && order.Delivery.SelfDelivery;
}

bool barredFromIssuing(const DataStructures::Employee& employee) {
  return DataStructures::HoldsPermission(employee.EmployeePermissionGroup, DataStructures::PermissionNoIssuing);
}

// One issue per order at a time, across every root of the process: the lock of an order lives
// while someone holds or waits for it.
class OrderLocks {
 public:
  using Hold = std::shared_ptr<void>;

  // Waits for the order's lock and holds it until the answer is released.
  Hold Take(const std::string& order) {
    std::unique_lock lock(mu_);
    entry& e = entries_[order];
    ++e.users;
    released_.wait(lock, [&] { return !e.held; });
    e.held = true;
    return Hold(nullptr, [this, order](void*) { release(order); });
  }

 private:
  struct entry {
    bool held = false;
    int users = 0;
  };

  void release(const std::string& order) {
    {
      std::lock_guard lock(mu_);
      auto it = entries_.find(order);
      it->second.held = false;
      if (--it->second.users == 0) entries_.erase(it);
    }
    released_.notify_all();
  }

  std::mutex mu_;
  std::condition_variable released_;
  std::map<std::string, entry, std::less<>> entries_;  // GUARDED_BY(mu_); nodes stay put while used
};

OrderLocks& orderLocks() {
  static OrderLocks locks;
  return locks;
}

// The joined lines in the order their keys first came.
struct WoltJoiner {
  std::vector<IssuedProduct> lines;
  std::map<std::string, std::size_t, std::less<>> byKey;

  IssuedProduct* Find(const std::string& key) {
    auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : &lines[it->second];
  }
  void Add(std::string key, IssuedProduct line) {
    byKey.emplace(std::move(key), lines.size());
    lines.push_back(std::move(line));
  }
};

// The fee line of one rate and the delivery discounts of the same rate.
struct FeeOfRate {
  std::int64_t rate = 0;
  std::optional<IssuedProduct> line;
  std::int64_t discount = 0;
};

}  // namespace

VATGroupWithTaxAmount Delivery::resolveWoltVatGroup(const platform::List<DataStructures::VATGroup>& groups,
                                                      std::int64_t rate, const VATGroupWithTaxAmount& fallback) {
  for (const auto& group : groups) {
    if (group.Percentage == rate) return {.Id = group.Id, .Name = group.Name, .Percentage = rate, .TaxAmount = 0};
  }
  return {.Id = fallback.Id, .Name = std::to_string(rate), .Percentage = rate, .TaxAmount = 0};
}

Result<platform::List<IssuedProduct>> Delivery::JoinWoltProducts(const Context& outer, const std::string& database,
                                                                   const WoltOrderBill& order,
                                                                   const DataStructures::WoltConfig& settings) {
  auto span = platform::tracing::StartSpan(outer, "JoinWoltProducts", kSpanType);
  const Context& ctx = span.Ctx();
  auto vatGroups = catalogue.GetVATGroups(ctx, database);
  if (!vatGroups) return Fail(vatGroups.error());

  WoltJoiner joined;
  for (const auto& item : order.Products) {
    // An item line left out takes nothing else with it: its priced options are still charged.
    if (auto line = woltItemLine(ctx, database, item, *vatGroups); !line) {
      return Fail(line.error());
    } else if (*line) {
      if (IssuedProduct* kept = joined.Find((*line)->Key)) {
        kept->Quantity = fit(Wide{kept->Quantity} + (*line)->Product.Quantity);
      } else {
        joined.Add(std::move((*line)->Key), std::move((*line)->Product));
      }
    }

    for (const auto& option : item.SelectedOptions) {
      if (option.ProductId.IsZero() && option.TotalPrice == 0) continue;
      auto product = catalogue.GetProductById(ctx, database, option.ProductId);
      if (!product) {
        if (option.TotalPrice != 0) return Fail(product.error());
        continue;
      }
      if (option.TotalPrice == 0 && product->Ingredients.empty()) continue;
      const std::string& platformId = option.WoltMetadataOption.Id;
      const std::string key = platformId.empty() ? option.ProductId.Hex() : platformId;
      // Option quantities count per piece of their line.
      const std::int64_t quantity = fit(Wide{option.Quantity} * item.Quantity / kOnePiece);
      if (IssuedProduct* kept = joined.Find(key)) {
        // The same option again is more of the same: its unit prices stay, the totals follow the quantity.
        kept->Quantity = fit(Wide{kept->Quantity} + quantity);
        continue;
      }
      auto uuid = platform::NewUUID();
      if (!uuid) return Fail(uuid.error());
      IssuedProduct line = catalogueLine(*product, option.ProductId, std::move(*uuid));
      line.VATGroup = {.Id = product->VATGroup.Id, .Name = product->VATGroup.Name,
                       .Percentage = product->VATGroup.Percentage, .TaxAmount = 0};
      const std::int64_t optionRate = platformRate(option.WoltMetadataOption.VatPercentage);
      if (!platformId.empty() && (optionRate != 0 || option.TotalPrice != 0)) {
        line.VATGroup = resolveWoltVatGroup(*vatGroups, optionRate, line.VATGroup);
      }
      line.Quantity = quantity;
      line.Discount = option.Discount;
      line.TotalPrice = option.TotalPrice;
      line.PricePerItem = option.Price;
      line.TotalPriceWithoutVat = option.TotalPriceWithoutVat;
      line.PricePerItemWithoutVat = option.PricePerItemWithoutVat;
      line.TotalPriceWithoutDiscount = option.TotalPriceWithoutDiscount;
      line.PricePerItemWithoutDiscount = option.PricePerItemWithoutDiscount;
      joined.Add(key, std::move(line));
    }
  }

  platform::List<IssuedProduct> out = platform::List<IssuedProduct>::Empty();
  for (auto& line : joined.lines) out.push_back(issuing.calculateTaxesForIssuedProduct(std::move(line)));

  // Fees, one line per rate in the order the rates first come; delivery discounts come off the fee of
  // their rate.
  std::vector<FeeOfRate> fees;
  auto feeOfRate = [&](std::int64_t rate) -> FeeOfRate& {
    auto it = std::find_if(fees.begin(), fees.end(), [&](const FeeOfRate& f) { return f.rate == rate; });
    if (it != fees.end()) return *it;
    FeeOfRate fresh;
    fresh.rate = rate;
    return fees.emplace_back(std::move(fresh));
  };
  for (const auto& part : order.WoltMetadataOrderBill.Fees.Parts) {
    const std::int64_t rate = platformRate(part.VatPercentage);
    const std::int64_t gross = moneyOf(part.Total.Amount);
    const std::int64_t net = netOf(gross, rate);
    FeeOfRate& fee = feeOfRate(rate);
    if (part.Type == kDeliveryDiscount) {
      fee.discount = fit(Wide{fee.discount} + gross);
      continue;
    }
    if (fee.line) {
      IssuedProduct& line = *fee.line;
      for (std::int64_t* amount : {&line.TotalPrice, &line.PricePerItem, &line.TotalPriceWithoutDiscount,
                                   &line.PricePerItemWithoutDiscount}) {
        *amount = fit(Wide{*amount} + gross);
      }
      line.TotalPriceWithoutVat = fit(Wide{line.TotalPriceWithoutVat} + net);
      line.PricePerItemWithoutVat = fit(Wide{line.PricePerItemWithoutVat} + net);
      line.VATGroup.TaxAmount = fit(Wide{line.VATGroup.TaxAmount} + gross - net);
      continue;
    }
    auto product = catalogue.GetProductById(ctx, database, settings.DeliveryProductId);
    if (!product) return Fail(product.error());
    auto uuid = platform::NewUUID();
    if (!uuid) return Fail(uuid.error());
    IssuedProduct line = catalogueLine(*product, product->Id, std::move(*uuid));
    line.Quantity = kOnePiece;
    line.VATGroup = {.Id = product->VATGroup.Id, .Name = std::to_string(rate), .Percentage = rate,
                     .TaxAmount = fit(Wide{gross} - net)};
    line.TotalPrice = line.PricePerItem = line.TotalPriceWithoutDiscount = line.PricePerItemWithoutDiscount = gross;
    line.TotalPriceWithoutVat = line.PricePerItemWithoutVat = net;
    fee.line = std::move(line);
  }
  for (auto& fee : fees) {
    // A discount on a delivery that charges nothing at its rate has nothing to come off.
    if (!fee.line) continue;
    IssuedProduct& line = *fee.line;
    if (fee.discount != 0) {
      const std::int64_t discountNet = netOf(fee.discount, fee.rate);
      line.TotalPrice = fit(Wide{line.TotalPrice} - fee.discount);
      line.PricePerItem = fit(Wide{line.PricePerItem} - fee.discount);
      line.TotalPriceWithoutVat = fit(Wide{line.TotalPriceWithoutVat} - discountNet);
      line.PricePerItemWithoutVat = fit(Wide{line.PricePerItemWithoutVat} - discountNet);
      // The share taken off, like every other line's discount: a fee of 3.00 discounted to 2.00 is 33.33 %.
      const std::int64_t before = line.TotalPriceWithoutDiscount;
      line.Discount = before == 0 ? 0 : fit((Wide{before} - line.TotalPrice) * kFull / before);
      line.VATGroup.TaxAmount = fit(Wide{line.TotalPrice} - line.TotalPriceWithoutVat);
    }
    out.push_back(std::move(line));
  }
  return out;
}

Result<std::optional<CreatedIssuedProduct>> Delivery::woltItemLine(
    const Context& ctx, const std::string& database, const DataStructures::WoltOrderProducts& item,
    const platform::List<DataStructures::VATGroup>& vatGroups) {
  if (item.Product.Id.IsZero() && item.TotalPrice == 0) return std::nullopt;
  auto created = issuing.CreateIssuedProduct(ctx, database, item.Product.Id, item.Product.Name, item.Quantity,
                                     item.OriginalPrice, false, item.Discount, std::nullopt, {});
  if (!created) {
    // A free line whose product is gone costs nothing; a priced one must not vanish from the bill.
    if (item.TotalPrice != 0) return Fail(created.error());
    return std::nullopt;
  }
  // A free line is kept only to take its ingredients out of stock.
  if (item.TotalPrice == 0 && created->Product.Ingredient.empty()) return std::nullopt;
  const std::int64_t rate = platformRate(item.WoltMetadataProduct.ItemPrice.VatPercentage);
  if (rate != 0 || item.TotalPrice != 0) {
    created->Product.VATGroup = resolveWoltVatGroup(vatGroups, rate, created->Product.VATGroup);
  }
  return std::optional<CreatedIssuedProduct>(std::move(*created));
}

Result<WoltOrderBill> Delivery::MarkWoltOrderAsReady(const Context& ctx, const std::string& woltId,
                                                       const platform::ObjectId& employeeId) {
  return CreateWoltIssuedBill(ctx, woltId, employeeId);
}

Result<WoltOrderBill> Delivery::CreateWoltIssuedBill(const Context& outer, const std::string& woltId,
                                                       const platform::ObjectId& employeeId) {
  auto span = platform::tracing::StartSpan(outer, "CreateWoltIssuedBill", kSpanType);
  const Context& ctx = span.Ctx();
  const OrderLocks::Hold hold = orderLocks().Take(woltId);

  auto order = openBills.GetWoltOrderBillByWoltId(ctx, woltId);
  if (!order) return Fail(order.error());
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  const std::string& database = config->CurrentlyUsedDatabase;

  // An order billed before (its readying failed after the bill was stored) is only readied now, whatever
  // has changed in the order or the catalogue since.
  auto billed = issuedBills.GetIssuedBillsByOriginalUuid(ctx, order->Uuid);
  if (!billed) return Fail(billed.error());
  auto earlier = std::find_if(billed->begin(), billed->end(), [](const IssuedBill& b) { return !b.ReversalBill; });
  if (earlier != billed->end()) {
    auto employee = configuration.GetEmployeeById(ctx, database, employeeId);
    if (!employee) return Fail(employee.error());
    if (barredFromIssuing(*employee)) return Fail(InternalErrors::ErrCantIssueBill);
    auto ready = deliveryCloud.MarkWoltOrderAsReady(ctx, woltId);
    if (!ready) return ready;
    if (!earlier->SendToCloud) {
      if (auto sent = issuing.handleIssuedBillConfirmation(ctx, *earlier, false); !sent) return Fail(sent.error());
    }
    return ready;
  }

  if (!order->IsValid) {
    CustomSentry::CaptureError(ctx, InternalErrors::ErrUnmappedProducts);
    return Fail(InternalErrors::ErrUnmappedProducts);
  }
  auto settings = configuration.GetWoltConfiguration(ctx, database);
  if (!settings) return Fail(settings.error());
  auto lines = JoinWoltProducts(ctx, database, *order, *settings);
  if (!lines) return Fail(lines.error());
  auto certificate = configuration.GetCertificate(ctx, database);
  if (!certificate) return Fail(certificate.error());
  auto cashRegister = configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return Fail(cashRegister.error());
  auto printer = configuration.GetPrinterConfigById(ctx, database, cashRegister->PrinterId);
  if (!printer) return Fail(printer.error());

  const platform::Time issuedAt = clock.now();
  auto uuid = platform::NewUUID();
  if (!uuid) return Fail(uuid.error());

  Wide total = 0, withoutDiscount = 0, withoutVat = 0;
  for (const auto& line : *lines) {
    total += line.TotalPrice;
    withoutDiscount += line.TotalPriceWithoutDiscount;
    withoutVat += line.TotalPriceWithoutVat;
  }

  const platform::ObjectId& paymentTypeId =
      paidInCash(order->WoltMetadataOrderBill) ? settings->CashPaymentTypeId : settings->WoltPaymentTypeId;
  auto paymentType = catalogue.GetPaymentTypeById(ctx, database, paymentTypeId);
  if (!paymentType) return Fail(paymentType.error());
  PaymentTypeOnBill payment = issuing.PaymentLineOfType(*paymentType);
  payment.TotalPrice = fit(total);
  auto paymentUuid = platform::NewUUID();
  if (!paymentUuid) return Fail(paymentUuid.error());
  payment.PaymentUuid = std::move(*paymentUuid);

  auto employee = configuration.GetEmployeeById(ctx, database, employeeId);
  if (!employee) return Fail(employee.error());
  if (barredFromIssuing(*employee)) return Fail(InternalErrors::ErrCantIssueBill);
  // The bill travels to the cloud: the PIN stays home.
  DataStructures::Employee issuer = std::move(*employee);
  issuer.AccessPIN.clear();

  IssuedBill bill;
  bill.UUId = std::move(*uuid);
  bill.OriginalUUId = order->Uuid;
  bill.BillBusinessUnitId = cashRegister->BusinessUnit.BusinessUnitCode;
  bill.BillCashRegisterId = cashRegister->CashRegisterId;
  bill.Products = std::move(*lines);
  bill.TotalPrice = fit(total);
  bill.TotalPriceWithoutDiscount = fit(withoutDiscount);
  bill.TotalPriceWithoutVat = fit(withoutVat);
  bill.DiscountValue = order->DiscountValue;
  bill.PaymentTypes = {payment};
  bill.Employee = std::move(issuer);
  const auto& comment = order->WoltMetadataOrderBill.ConsumerComment;
  if (comment && !comment->empty()) {
    DataStructures::BillNote note;
    note.Title = "Wolt";
    note.Description = *comment;
    bill.BillNote = std::move(note);
  }
  bill.CertificateId = certificate->Id;
  bill.Timestamp = issuedAt;
  bill.PrinterHeader = printer->PrinterHeader;
  bill.PrinterFooter = printer->PrinterFooter;
  bill.LogoId = cashRegister->BusinessUnit.LogoId;
  if (cashRegister->BusinessUnit.ForeignCompanyInvoiceConfig.Enabled) {
    bill.ForeignCompanyInvoiceConfig = cashRegister->BusinessUnit.ForeignCompanyInvoiceConfig;
  }

  // Fiscal bills share one sequence whatever pays them; a custom key numbers only other payment kinds.
  const std::string customKey = paymentType->UseCustomNumbering ? paymentType->CustomNumberingKey : std::string();
  auto number = paymentType->TaxCertification ? counters.GetCounter(ctx, Counters::CounterTypeInvoice, "default")
                                              : counters.GetCounter(ctx, paymentType->PaymentType, customKey);
  if (!number) return Fail(number.error());
  bill.BillIdentifier = *number;
  if (paymentType->UseCustomNumbering) bill.CustomNumberingId = paymentType->CustomNumberingKey;

  if (paymentType->TaxCertification) {
    auto fiscal = issuing.generateFiscalizationData(ctx, *cashRegister, issuedAt, bill, *certificate);
    if (!fiscal) {
      CustomSentry::CaptureError(ctx, fiscal.error());
      return Fail(fiscal.error());
    }
    bill.Fiscalization = std::move(*fiscal);
  }

  if (auto stored = issuedBills.CreateIssuedBill(ctx, bill); !stored) return Fail(stored.error());
  journal.startJournalWriter(
      ctx,
      [this, orderUuid = order->Uuid, bill](const Context& task, const platform::Time& at) {
        issuing.createJournalIssuedBillPaymentChanged(task, orderUuid, at,
                                                      CommonLib::DataStructures::Journal::OrderPaid, bill, {});
      },
      {.database = &database, .cashRegister = &*cashRegister});

  auto ready = deliveryCloud.MarkWoltOrderAsReady(ctx, woltId);
  if (!ready) return ready;
  if (auto sent = issuing.handleIssuedBillConfirmation(ctx, bill, false); !sent) return Fail(sent.error());
  if (auto printed = issuing.PrintPrintoutBill(ctx, bill.UUId, false, false, false); !printed) {
    CustomSentry::CaptureError(ctx, printed.error());
    return Fail(InternalErrors::ErrPrintingFailed);
  }
  return ready;
}

}  // namespace Logic
