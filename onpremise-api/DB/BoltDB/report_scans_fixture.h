// ReportScansTest: the fixture of the report-scan tests. A started store with one catalogue set, bills
// written through the issued-bill store, and small builders of bills, lines and payments with amounts
// that add up (net and VAT from the rate) unless a test sets them otherwise.
//
// Thread safety: one test thread (the store itself may be called from many).
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "testing/support/values.h"

namespace BoltDB {

namespace report_testing {

inline const platform::Zone kLocal = platform::Zone::Fixed(3600);

// "prefix" + n (the operator+ of a literal and a temporary upsets g++ 12's -Wrestrict).
inline std::string numbered(std::string prefix, std::int64_t n) { return prefix.append(std::to_string(n)); }

// A time on a day of March 2024 in +01:00.
inline platform::Time at(int day, int hour, int minute = 0, int second = 0) {
  return platform::Time::Date(2024, 3, day, hour, minute, second, 0, kLocal);
}

inline DataStructures::Employee employee(std::string_view hex, std::string name, std::string printName) {
  DataStructures::Employee e;
  e.Id = test_support::Id(hex);
  e.Name = std::move(name);
  e.PrintName = std::move(printName);
  return e;
}

// A line of one piece at `total` with VAT `vat` (hundredths of a percent) included.
inline DataStructures::IssuedProduct line(std::string name, std::int64_t total, std::int64_t vat = 2200,
                                          std::string_view productHex = "65f000000000000000000001") {
  DataStructures::IssuedProduct l;
  l.ProductId = test_support::Id(productHex);
  l.Name = std::move(name);
  l.Quantity = 100;
  l.PricePerItem = total;
  l.TotalPrice = total;
  const std::int64_t divisor = 10000 + std::max<std::int64_t>(vat, 0);
  l.TotalPriceWithoutVat = total * 10000 / divisor;
  l.VATGroup = {test_support::Id("65f0000000000000000000a1"), "DDV", vat, total - l.TotalPriceWithoutVat};
  return l;
}

inline DataStructures::IssuedProduct withConsumption(DataStructures::IssuedProduct l, std::int64_t percentage,
                                                     std::int64_t amount, std::string name = "Trošarina") {
  l.ConsumptionTaxGroup =
      DataStructures::VATGroupWithTaxAmount{test_support::Id("65f0000000000000000000c1"), std::move(name), percentage, amount};
  return l;
}

inline DataStructures::IssuedProduct inCategory(DataStructures::IssuedProduct l, std::string_view hex, std::string name) {
  l.ProductCategory.Id = test_support::Id(hex);
  l.ProductCategory.Name = std::move(name);
  return l;
}

inline DataStructures::PaymentTypeOnBill payment(std::string_view typeHex, std::string name, std::int64_t total,
                                                 bool taxCertified = true, std::int64_t kind = 0,
                                                 std::int64_t tip = 0) {
  DataStructures::PaymentTypeOnBill p;
  p.PaymentTypeID = test_support::Id(typeHex);
  p.Name = std::move(name);
  p.TotalPrice = total;
  p.TaxCertification = taxCertified;
  p.PaymentType = kind;
  p.TipAmount = tip;
  return p;
}

inline constexpr std::string_view kCash = "65f0000000000000000000d1";
inline constexpr std::string_view kCard = "65f0000000000000000000d2";
inline constexpr std::string_view kVoucher = "65f0000000000000000000d3";

// The bill with its total the sum of its lines.
inline DataStructures::IssuedBill bill(std::string uuid, platform::Time timestamp,
                                       std::initializer_list<DataStructures::IssuedProduct> lines,
                                       std::initializer_list<DataStructures::PaymentTypeOnBill> payments) {
  DataStructures::IssuedBill b;
  b.UUId = std::move(uuid);
  b.BillBusinessUnitId = "pp1";
  b.BillCashRegisterId = "bl1";
  b.Timestamp = timestamp;
  b.SendToCloud = true;
  b.Products = platform::List<DataStructures::IssuedProduct>(lines);
  b.PaymentTypes = platform::List<DataStructures::PaymentTypeOnBill>(payments);
  for (const auto& l : lines) b.TotalPrice += l.TotalPrice;
  return b;
}

}  // namespace report_testing

class ReportScansTest : public ConfigurationStoreTest {
 protected:
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    SetUpSet();
  }

  // Stores the bills in one write, numbering those without a number in order, Ana's unless they name
  // an employee.
  void Issue(std::vector<DataStructures::IssuedBill> bills) {
    platform::List<DataStructures::IssuedBill> stored;
    for (auto& b : bills) {
      if (b.BillIdentifier == 0) b.BillIdentifier = ++lastNumber_;
      if (b.Employee.Id.IsZero()) b.Employee = ana_;
      stored.push_back(std::move(b));
    }
    auto r = db_->CreateIssuedBills(ctx_, stored);
    ASSERT_TRUE(r) << r.error().Message();
  }

  // The product of line()'s default id in the catalogue set, so that look-ups of it succeed.
  void CatalogueProduct() {
    DataStructures::Product product;
    product.Id = test_support::Id("65f000000000000000000001");
    product.ProductCode = "K-01";
    ASSERT_TRUE(db_->CreateProducts(ctx_, {product}, kSet));
  }

  // Replaces the stored record of a bill behind the operations' back, leaving its index entries.
  void StoreRaw(const std::string& uuid, std::string_view json) { PutRaw({kIssuedBills}, uuid, json); }
  void LoseRecord(const std::string& uuid) {
    ASSERT_TRUE(db_->Close());
    Write([&](platform::kv::Txn& tx) { return tx.GetBucket(kIssuedBills)->Delete(uuid); });
    Open();
  }

  // The whole of day 5.
  platform::Time dayStart_ = report_testing::at(5, 0);
  platform::Time dayEnd_ = report_testing::at(5, 23, 59, 59);

  DataStructures::Employee ana_ = report_testing::employee("65f0000000000000000000e1", "Ana", "Ana N.");
  DataStructures::Employee bor_ = report_testing::employee("65f0000000000000000000e2", "Bor", "Bor K.");
  DataStructures::Employee cene_ = report_testing::employee("65f0000000000000000000e3", "Cene", "Cene");
  std::int64_t lastNumber_ = 0;
};

}  // namespace BoltDB
