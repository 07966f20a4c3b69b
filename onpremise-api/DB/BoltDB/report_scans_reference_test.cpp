// Every scan against a plain reference: the period's bills read whole with GetIssuedBillsInRange, and
// the scan's rules applied to that list in the most direct way, over random bills and random periods
// and filters. Rows are compared as sorted JSON texts, since scans answer in no fixed order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/report_scans_fixture.h"

namespace BoltDB::report_scans_reference_test {
namespace {

using namespace report_testing;
using DataStructures::IssuedBill;
using DataStructures::IssuedProduct;
using DataStructures::PaymentTypeOnBill;
using platform::List;
using platform::ObjectId;

// ---- canonical forms ----

template <class T>
std::string json(const T& value) {
  return platform::json::Encode(value).value();
}

template <class T>
void sortList(List<T>& list) {
  // Ordering by JSON text works for any encodable row without a comparison of its own. Rows with
  // equal texts are interchangeable in the final comparison, so their relative order does not
  // matter.
  std::sort(list.begin(), list.end(), [](const T& a, const T& b) { return json(a) < json(b); });
}

// Sorts from the inside out: a group's text contains its inner lists, so sorting the groups first
// would order them by texts that still change.
void canon(List<DataStructures::PaymentTypesGroupTurnover>& groups) {
  for (auto& g : groups) {
    for (auto& t : g.PaymentTypes) sortList(t.PaymentTypes);
    sortList(g.PaymentTypes);
  }
  sortList(groups);
}
void canon(List<DataStructures::CategoriesTurnover>& categories) {
  for (auto& c : categories) sortList(c.Products);
  sortList(categories);
}
// Serves both tip answers, per employee and per register, since each keeps its rows in
// PaymentTypes.
template <class Tips>
void canonTips(List<Tips>& groups) {
  for (auto& g : groups) sortList(g.PaymentTypes);
  sortList(groups);
}
// NumberingTurnover is left alone. It is a flat list of register, name and number span in turn, so
// sorting it would tear the triples apart, and its order is part of what is checked.
void canon(DataStructures::EndOfDayTurnover& t) {
  sortList(t.PaymentTypes);
  sortList(t.CategoriesTurnover);
  sortList(t.VatGroupsTurnover);
  for (auto& g : t.PaymentTypeEmployeeGroups) sortList(g.Body);
  sortList(t.PaymentTypeEmployeeGroups);
  sortList(t.ReceiptReversalCounts);
}

// ---- the reference rules ----

std::string label(std::int64_t p) {
  // Goes through floating point, a different route from the integer arithmetic of rateLabel. For
  // the small rates drawn here both give the same text, such as "9.50%" for 950.
  if (p < 0) return "/";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(p) / 100);
  return text;
}
std::int64_t consumptionOf(const IssuedProduct& l) { return l.ConsumptionTaxGroup ? l.ConsumptionTaxGroup->Percentage : -1; }
std::int64_t consumptionTax(const IssuedProduct& l) { return l.ConsumptionTaxGroup ? l.ConsumptionTaxGroup->TaxAmount : 0; }
// Must produce the same grouping as taxRateKey, with -1 standing for no consumption tax; otherwise
// the reference would merge or split rows differently from the scans.
std::string keyOf(const IssuedProduct& l) {
  return std::to_string(l.VATGroup.Percentage) + "|" + std::to_string(consumptionOf(l));
}
bool byEmployee(const IssuedBill& b, const ObjectId& employee) { return employee.IsZero() || b.Employee.Id == employee; }
bool byRegister(const IssuedBill& b, const std::string& reg) { return reg.empty() || b.BillCashRegisterId == reg; }
std::string number(const IssuedBill& b) {
  return b.BillBusinessUnitId + "-" + b.BillCashRegisterId + "-" + std::to_string(b.BillIdentifier);
}

// The consumption percentage is written through a reference because the row types name that field
// differently. Callers pass the field of the same row they pass as r.
template <class Row>
void rates(Row& r, const IssuedProduct& l, std::int64_t& consumptionPercentage) {
  r.TaxRate = label(l.VATGroup.Percentage);
  r.TaxRateProcent = l.VATGroup.Percentage;
  r.ConsumptionRate = label(consumptionOf(l));
  consumptionPercentage = consumptionOf(l);
}

DataStructures::CashRegisterTurnover refRow(const IssuedProduct& l) {
  DataStructures::CashRegisterTurnover r;
  rates(r, l, r.ConsumptionRateProcent);
  return r;
}

// What one payment type has gathered: the rows per tax-rate key and the sum of the payments.
// refShare fills only the rows; Sum is added by the caller.
struct refAccumulator {
  std::string Name;
  std::int64_t Sum = 0;
  std::map<std::string, DataStructures::PaymentTypeObject> Rows;
};

void refShare(refAccumulator& acc, const IssuedBill& b, const PaymentTypeOnBill& p) {
  // There is no clamp to the 64-bit range as in paymentShare, because the amounts drawn here stay
  // far from it: even 8'000'000 paid on a bill of 1 gives 80'000'000'000.
  const std::int64_t share = b.TotalPrice == 0 ? 0 : static_cast<std::int64_t>(static_cast<__int128>(p.TotalPrice) * 10000 / b.TotalPrice);
  // Truncates per line, as the scans do. Summing the lines first and taking the share once could
  // give a different last digit.
  auto part = [&](std::int64_t amount) { return static_cast<std::int64_t>(static_cast<__int128>(share) * amount / 10000); };
  for (const auto& l : b.Products) {
    auto it = acc.Rows.find(keyOf(l));
    if (it == acc.Rows.end()) {
      it = acc.Rows.emplace(keyOf(l), DataStructures::PaymentTypeObject{}).first;
      it->second.PaymentType = p.Name;
      rates(it->second, l, it->second.ConsumptionRatePercentage);
    }
    auto& o = it->second;
    // Ids follow the latest line, while the name and rates set above stay those of the line that
    // made the row.
    o.VatGroupId = l.VATGroup.Id;
    o.ConsumptionGroupId = l.ConsumptionTaxGroup ? l.ConsumptionTaxGroup->Id : ObjectId();
    o.PaymentTypeId = p.PaymentTypeID;
    o.Net += part(l.TotalPriceWithoutVat);
    o.TotalPrice += part(l.TotalPrice);
    o.Tax += part(l.VATGroup.TaxAmount);
    o.Consumption += part(consumptionTax(l));
  }
}

DataStructures::PaymentTypesTurnover refTurnover(const refAccumulator& acc) {
  DataStructures::PaymentTypesTurnover t;
  for (const auto& [k, o] : acc.Rows) t.PaymentTypes.push_back(o);
  t.Sum = acc.Sum;
  return t;
}

// groupOf: the group's key and name for a bill; "" as key for the together scan.
List<DataStructures::PaymentTypesGroupTurnover> refPaymentTypes(const List<IssuedBill>& bills, const ObjectId& employee,
                                                               const std::string& reg, int grouping) {
  // grouping selects the scan: 0 groups by register, 1 by employee, and 2 puts all bills under one
  // key. Each group holds its name and, by payment type id, the accumulators.
  std::map<std::string, std::pair<std::string, std::map<ObjectId, refAccumulator>>> groups;
  std::vector<std::string> order;
  for (const auto& b : bills) {
    if (!byEmployee(b, employee) || !byRegister(b, reg)) continue;
    const std::string key = grouping == 0 ? b.BillCashRegisterId : grouping == 1 ? b.Employee.Id.Hex() : "";
    // The first bill of a group names it. For the together scan this name is not used, since its
    // groups are named by payment type.
    if (!groups.contains(key)) groups[key].first = grouping == 0 ? b.BillCashRegisterId : b.Employee.Name;
    auto& types = groups[key].second;
    for (const auto& p : b.PaymentTypes) {
      // The type's name is kept only for the together scan, where it becomes the group name. The
      // first payment seen decides, which matters because random bills give one id different
      // names.
      if (!types.contains(p.PaymentTypeID)) types[p.PaymentTypeID].Name = grouping == 2 ? p.Name : "";
      auto& acc = types[p.PaymentTypeID];
      // Sum takes the whole payment, whereas the rows take truncated shares of the lines, so the
      // rows need not add up to Sum.
      acc.Sum += p.TotalPrice;
      refShare(acc, b, p);
    }
  }
  List<DataStructures::PaymentTypesGroupTurnover> out;
  for (const auto& [key, group] : groups) {
    // In the together scan every payment type becomes a group of its own with exactly one turnover
    // in it.
    if (grouping == 2) {
      for (const auto& [id, acc] : group.second) {
        DataStructures::PaymentTypesGroupTurnover g;
        g.GroupName = acc.Name;
        g.PaymentTypes.push_back(refTurnover(acc));
        out.push_back(g);
      }
      continue;
    }
    DataStructures::PaymentTypesGroupTurnover g;
    g.GroupName = group.first;
    for (const auto& [id, acc] : group.second) g.PaymentTypes.push_back(refTurnover(acc));
    out.push_back(g);
  }
  return out;
}

// Gathers all parts of the end-of-day answer in one pass over the bills and then copies the maps
// into lists. The maps order by id or key, which canon later makes irrelevant; only the number
// ranges keep the order in which they were met.
DataStructures::EndOfDayTurnover refEndOfDay(const List<IssuedBill>& bills, const ObjectId& employee,
                                             const std::string& reg, const std::string& taxCertified, bool& flag) {
  DataStructures::EndOfDayTurnover t;
  std::map<ObjectId, DataStructures::TogetherPayments> totals;
  std::map<ObjectId, DataStructures::PaymentTypeReceiptReversalCount> counts;
  std::map<std::string, DataStructures::PaymentTypesSeparate> vat;
  std::map<ObjectId, DataStructures::CategoriesProducts> categories;
  std::map<ObjectId, DataStructures::PaymentTypeTurnoverArray2> employees;
  std::map<ObjectId, std::map<ObjectId, DataStructures::PaymentTypesSeparate>> employeeRows;
  // One printed span of bill numbers, for a register and a kind of payment. Name comes from the
  // payment that opened the range.
  struct range {
    std::string Register;
    std::int64_t Key;
    std::string Name;
    std::vector<std::int64_t> Numbers;
  };
  // A vector searched from the front, not a map, because the ranges are compared in first-seen
  // order.
  std::vector<range> ranges;
  flag = false;
  for (const auto& b : bills) {
    if (!byRegister(b, reg) || !byEmployee(b, employee)) continue;
    // The employee is entered before the payments are looked at, so someone whose bills have no
    // payments still gets a group, with an empty Body.
    if (!employees.contains(b.Employee.Id)) {
      employees[b.Employee.Id].Text = b.Employee.Name;
      employeeRows[b.Employee.Id];
    }
    // Counts a bill once per payment type, even if two of its payments have that type. The totals
    // below still add both payments.
    std::set<ObjectId> seen;
    for (const auto& p : b.PaymentTypes) {
      if (seen.insert(p.PaymentTypeID).second) {
        if (!counts.contains(p.PaymentTypeID)) counts[p.PaymentTypeID].PaymentType = p.Name;
        (b.ReversalBill ? counts[p.PaymentTypeID].ReversalCount : counts[p.PaymentTypeID].ReceiptCount) += 1;
      }
      if (!totals.contains(p.PaymentTypeID)) totals[p.PaymentTypeID].PaymentType = p.Name;
      totals[p.PaymentTypeID].TotalPrice += p.TotalPrice;
      // All certified payments of a register share the key -1, whatever their kind. The kinds
      // drawn here run from 0 to 3, so none collides with it.
      const std::int64_t key = p.TaxCertification ? -1 : p.PaymentType;
      std::size_t at = 0;
      while (at < ranges.size() && !(ranges[at].Register == b.BillCashRegisterId && ranges[at].Key == key)) ++at;
      if (at == ranges.size()) ranges.push_back({b.BillCashRegisterId, key, p.TaxCertification ? taxCertified : p.Name, {}});
      // A bill with several matching payments enters its number more than once, which does not
      // change the least or the greatest.
      ranges[at].Numbers.push_back(b.BillIdentifier);
      auto& rows = employeeRows[b.Employee.Id];
      if (!rows.contains(p.PaymentTypeID)) rows[p.PaymentTypeID].TaxRate = p.Name;
      rows[p.PaymentTypeID].TotalPrice += p.TotalPrice;
    }
    for (const auto& l : b.Products) {
      // Here a consumption tax raises the flag only if its group has a name. The cash register
      // scan is content with the tax being present, and the random bills include unnamed taxes to
      // tell the two apart.
      if (l.ConsumptionTaxGroup && !l.ConsumptionTaxGroup->Name.empty()) flag = true;
      // The first line met in a category names it; later lines only add to its total.
      if (!categories.contains(l.ProductCategory.Id)) categories[l.ProductCategory.Id].Product = l.ProductCategory.Name;
      categories[l.ProductCategory.Id].TotalPrice += l.TotalPrice;
      auto it = vat.find(keyOf(l));
      if (it == vat.end()) {
        it = vat.emplace(keyOf(l), DataStructures::PaymentTypesSeparate{}).first;
        rates(it->second, l, it->second.ConsumptionRatePercentage);
      }
      it->second.TotalPrice += l.TotalPrice;
      it->second.Net += l.TotalPriceWithoutVat;
      it->second.Tax += l.VATGroup.TaxAmount;
      it->second.Consumption += consumptionTax(l);
    }
  }
  t.PaymentTypes = List<DataStructures::TogetherPayments>::Empty();
  for (const auto& [id, x] : totals) t.PaymentTypes.push_back(x);
  t.ReceiptReversalCounts = List<DataStructures::PaymentTypeReceiptReversalCount>::Empty();
  for (const auto& [id, x] : counts) t.ReceiptReversalCounts.push_back(x);
  t.VatGroupsTurnover = List<DataStructures::PaymentTypesSeparate>::Empty();
  for (const auto& [k, x] : vat) t.VatGroupsTurnover.push_back(x);
  t.CategoriesTurnover = List<DataStructures::CategoriesProducts>::Empty();
  for (const auto& [id, x] : categories) t.CategoriesTurnover.push_back(x);
  t.PaymentTypeEmployeeGroups = List<DataStructures::PaymentTypeTurnoverArray2>::Empty();
  for (auto& [id, g] : employees) {
    g.Body = List<DataStructures::PaymentTypesSeparate>::Empty();
    for (const auto& [type, row] : employeeRows[id]) g.Body.push_back(row);
    t.PaymentTypeEmployeeGroups.push_back(g);
  }
  t.OpenTablesTurnover = List<DataStructures::OpenTable>::Empty();
  t.NumberingTurnover = List<std::string>::Empty();
  for (const auto& r : ranges) {
    // Every range received a number right after it was opened, so the list is never empty here.
    const auto [lo, hi] = std::minmax_element(r.Numbers.begin(), r.Numbers.end());
    char text[64];
    // The least number is right-aligned in nine columns and would be cut to nine characters; the
    // greatest is printed as it is. Numbers 7 and 42 give eight spaces, then "7 - 42".
    std::snprintf(text, sizeof text, "%9.9s - %s", std::to_string(*lo).c_str(), std::to_string(*hi).c_str());
    t.NumberingTurnover.push_back(r.Register);
    t.NumberingTurnover.push_back(r.Name);
    t.NumberingTurnover.push_back(text);
  }
  return t;
}

// ---- random bills ----

class ReferenceTest : public ReportScansTest {
 protected:
  const std::vector<DataStructures::Employee> staff_ = {ana_, bor_, cene_};
  const std::vector<std::string> types_ = {std::string(kCash), std::string(kCard), std::string(kVoucher),
                                          "65f0000000000000000000d4"};
  // The last id is zero, a line without a product. The first two are entered in the catalogue by
  // the test and the third is not.
  const std::vector<std::string> products_ = {"65f000000000000000000001", "65f000000000000000000002",
                                             "65f000000000000000000003", "000000000000000000000000"};
  const std::vector<std::string> categories_ = {"65f0000000000000000000f1", "65f0000000000000000000f2",
                                               "65f0000000000000000000f3"};

  // The list must not be empty. The result refers into it, so with a temporary list the value has
  // to be copied within the same statement, as the callers do.
  template <class T>
  const T& pick(std::mt19937_64& rng, const std::vector<T>& from) {
    return from[rng() % from.size()];
  }
  std::int64_t between(std::mt19937_64& rng, std::int64_t lo, std::int64_t hi) {
    // Both ends are included: 0 and 3 give four possible values. hi must not be below lo, and the
    // remainder is taken unsigned so that a large draw cannot turn negative.
    return lo + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(hi - lo + 1));
  }

  // Draws a bill whose parts are deliberately independent of one another, so that odd combinations
  // occur: negative lines, payments unrelated to the total, repeated payment types and empty
  // lists.
  IssuedBill RandomBill(std::mt19937_64& rng, int i) {
    IssuedBill b;
    b.UUId = numbered("r", i);
    b.BillBusinessUnitId = "pp1";
    b.BillCashRegisterId = rng() % 2 ? "bl1" : "bl2";
    // Starting from 1 matters, because Issue would replace a number of 0 with one of its own.
    b.BillIdentifier = i + 1;
    b.Employee = pick(rng, staff_);
    // Times run from 8:00 to 22:00 on day 5, and two bills may get the same second.
    b.Timestamp = at(5, 8).Add(std::chrono::seconds(between(rng, 0, 14 * 3600)));
    b.SendToCloud = true;
    b.ReversalBill = rng() % 8 == 0;
    const int lines = static_cast<int>(between(rng, 0, 3));
    for (int l = 0; l < lines; ++l) {
      // The rate -100 stands in the key as it is but is labelled "/", and the line builder then
      // takes the net equal to the total.
      const std::int64_t vat = pick(rng, std::vector<std::int64_t>{2200, 950, 0, -100});
      auto p = inCategory(line(pick(rng, std::vector<std::string>{"Kava", "Sok", "Pivo"}), between(rng, -3'000'000, 9'000'000),
                               vat, pick(rng, products_)),
                          pick(rng, categories_), pick(rng, std::vector<std::string>{"Pijače", "Hrana"}));
      // Quantity and price per item are overwritten after the builder set them, so their product
      // no longer matches TotalPrice. A scan that used one in place of the other would be noticed.
      p.Quantity = between(rng, -300, 700);
      p.PricePerItem = between(rng, 0, 5'000'000);
      // The blank is listed twice to make it half of the draws, so rows often meet a line without
      // a code after one that has it.
      p.ProductCode = pick(rng, std::vector<std::string>{"", "", "A", "B"});
      if (rng() % 3 == 0) p = withConsumption(p, pick(rng, std::vector<std::int64_t>{0, 500}), between(rng, 0, 200'000),
                                               rng() % 2 ? "T" : "");
      b.Products.push_back(p);
      b.TotalPrice += p.TotalPrice;
    }
    // Forces the zero-total case on bills that may well have lines and payments, where every share
    // must come out as 0.
    if (rng() % 6 == 0) b.TotalPrice = 0;
    const int payments = static_cast<int>(between(rng, 0, 3));
    // The total is not consulted, so a share can be negative or far above 10000, and a type can
    // occur twice on one bill.
    for (int p = 0; p < payments; ++p) {
      b.PaymentTypes.push_back(payment(pick(rng, types_), pick(rng, std::vector<std::string>{"Gotovina", "Kartica", "Bon"}),
                                       between(rng, -2'000'000, 8'000'000), rng() % 3 != 0, between(rng, 0, 3),
                                       pick(rng, std::vector<std::int64_t>{0, 0, -500'000, 300'000, 1'000'000})));
    }
    // The -1 checks that only discounts above zero are listed.
    b.DiscountValue = pick(rng, std::vector<std::int64_t>{0, 0, -1, 250'000});
    // A note can be present with both texts empty, which differs from having no note.
    if (rng() % 4 == 0) {
      b.BillNote = DataStructures::BillNote{pick(rng, std::vector<std::string>{"", "T"}),
                                           pick(rng, std::vector<std::string>{"", "D"})};
    }
    if (rng() % 5 == 0) b.InvoiceNote = "Račun";
    return b;
  }
};

TEST_F(ReferenceTest, EveryScanMatchesItsReferenceOverRandomBills) {
  // The fixed seed repeats the same bills on each run of a build. Draws made inside the arguments
  // of one call have no set order between them, so another compiler may produce different bills.
  std::mt19937_64 rng(20240305);
  std::vector<IssuedBill> bills;
  for (int i = 0; i < 400; ++i) bills.push_back(RandomBill(rng, i));
  Issue(bills);
  // The products differ on purpose: the first has a code and the second none, so the most-sold
  // scan must tell an empty code from a missing product.
  DataStructures::Product a, b;
  a.Id = test_support::Id(products_[0]);
  a.ProductCode = "P-1";
  b.Id = test_support::Id(products_[1]);
  ASSERT_TRUE(db_->CreateProducts(ctx_, {a, b}, kSet));  // the third product is not in the catalogue

  // The employee filter is open every third round and the register filter every second, so each of
  // the four open and closed combinations occurs within six rounds.
  for (int round = 0; round < 12; ++round) {
    const auto start = at(5, 8).Add(std::chrono::seconds(between(rng, 0, 6 * 3600)));
    // Round 0 runs to the end of the day. The others last up to ten hours and may be empty or cut
    // through the bills.
    const auto end = round == 0 ? dayEnd_ : start.Add(std::chrono::seconds(between(rng, 0, 10 * 3600)));
    const ObjectId employee = round % 3 == 0 ? ObjectId() : pick(rng, staff_).Id;
    const std::string reg = round % 2 == 0 ? "" : "bl2";
    SCOPED_TRACE(numbered("round ", round));
    // All references below work from this one list, so they share its period and its order with no
    // further read.
    auto readBills = db_->GetIssuedBillsInRange(ctx_, start, end);
    ASSERT_TRUE(readBills);
    const List<IssuedBill>& in = *readBills;

    {  // cash register turnover
      std::map<std::string, DataStructures::CashRegisterTurnover> rows;
      bool flag = false;
      for (const auto& x : in) {
        if (!byEmployee(x, employee) || !byRegister(x, reg)) continue;
        // Only the first payment decides: a bill that opens with an uncertified payment is left
        // out whole, while a bill without payments counts.
        if (!x.PaymentTypes.empty() && !x.PaymentTypes[0].TaxCertification) continue;
        for (const auto& l : x.Products) {
          flag = flag || l.ConsumptionTaxGroup.has_value();
          if (!rows.contains(keyOf(l))) rows[keyOf(l)] = refRow(l);
          auto& r = rows[keyOf(l)];
          r.Net += l.TotalPriceWithoutVat;
          r.TotalPrice += l.TotalPrice;
          r.Tax += l.VATGroup.TaxAmount;
          r.Consumption += consumptionTax(l);
        }
      }
      List<DataStructures::CashRegisterTurnover> want;
      for (const auto& [k, r] : rows) want.push_back(r);
      auto got = db_->GetCashRegisterTurnover(ctx_, employee, start, end, reg);
      ASSERT_TRUE(got);
      sortList(want);
      sortList(got->Rows);
      EXPECT_EQ(json(got->Rows), json(want));
      EXPECT_EQ(got->HasConsumptionTax, flag);
    }
    {  // payment types, three ways
      auto perRegister = *db_->GetPaymentTypesTurnover(ctx_, employee, start, end, reg);
      auto perEmployee = *db_->GetPaymentTypesEmployeeTurnover(ctx_, employee, start, end, reg);
      auto together = *db_->GetPaymentTypesTogether(ctx_, employee, start, end);
      // The together scan takes no register, so its reference gets the empty one, which lets every
      // bill through.
      auto wantRegister = refPaymentTypes(in, employee, reg, 0), wantEmployee = refPaymentTypes(in, employee, reg, 1),
           wantTogether = refPaymentTypes(in, employee, "", 2);
      for (auto* l : {&perRegister, &perEmployee, &together, &wantRegister, &wantEmployee, &wantTogether}) canon(*l);
      EXPECT_EQ(json(perRegister), json(wantRegister));
      EXPECT_EQ(json(perEmployee), json(wantEmployee));
      EXPECT_EQ(json(together), json(wantTogether));
    }
    {  // categories, every one and one allowed
      // The allowed list is passed in both cases. With all set it must have no effect, which is
      // why the reference then skips the check.
      for (bool all : {true, false}) {
        const ObjectId allowed = test_support::Id(categories_[1]);
        std::map<ObjectId, std::pair<std::string, std::map<std::pair<ObjectId, std::string>, DataStructures::CategoriesProducts>>> cats;
        for (const auto& x : in) {
          if (!byEmployee(x, employee)) continue;
          for (const auto& l : x.Products) {
            if (!all && l.ProductCategory.Id != allowed) continue;
            if (!cats.contains(l.ProductCategory.Id)) cats[l.ProductCategory.Id].first = l.ProductCategory.Name;
            // Rows are split by product id and line name together, so one product sold under two
            // names gives two rows.
            auto& row = cats[l.ProductCategory.Id].second[{l.ProductId, l.Name}];
            row.Product = l.Name;
            // The latest non-blank code wins; a blank one leaves the earlier code in place.
            if (!l.ProductCode.empty()) row.ProductCode = l.ProductCode;
            row.Quantity += l.Quantity;
            row.TotalPrice += l.TotalPrice;
          }
        }
        List<DataStructures::CategoriesTurnover> want;
        for (const auto& [id, c] : cats) {
          DataStructures::CategoriesTurnover t;
          t.Category = c.first;
          for (const auto& [k, r] : c.second) t.Products.push_back(r);
          want.push_back(t);
        }
        auto got = *db_->GetCategoriesTurnover(ctx_, employee, List<ObjectId>{allowed}, all, start, end);
        canon(got);
        canon(want);
        EXPECT_EQ(json(got), json(want)) << "all " << all;
      }
    }
    {  // end of day (no open bills in this store)
      bool flag = false;
      auto want = refEndOfDay(in, employee, reg, "Davčno", flag);
      auto got = db_->GetEndOfDayTurnover(ctx_, employee, start, end, reg, "Davčno");
      ASSERT_TRUE(got.Complete());
      EXPECT_EQ(got.Turnover.NumberingTurnover, want.NumberingTurnover);  // in first-seen order
      canon(got.Turnover);
      canon(want);
      EXPECT_EQ(json(got.Turnover), json(want));
      EXPECT_EQ(got.HasConsumptionTax, flag);
    }
    {  // the five lists, in index order
      List<DataStructures::ReversalBillsTurnover> reversals;
      List<DataStructures::IssuedBillsWithNotes> notes, invoices;
      List<DataStructures::BillsWithDiscounts> discounts;
      List<DataStructures::BillsWithTips> tips;
      // These lists are built in the order the bills were read and compared without sorting, so a
      // scan that changed the order would fail.
      for (const auto& x : in) {
        if (!byEmployee(x, employee)) continue;
        // Reversals are listed with the absolute amount, while the other lists keep the sign of
        // the total.
        if (x.ReversalBill) reversals.push_back({x.Employee.Name, std::abs(x.TotalPrice), x.Timestamp, number(x)});
        if (!x.ReversalBill && x.BillNote) {
          const auto& n = *x.BillNote;
          // The separator appears only between two non-empty parts: "T" and "D" give "T | D", and
          // "T" alone stays "T". A note with both parts empty is still listed, with an empty text.
          std::string text = n.Title + (n.Title.empty() || n.Description.empty() ? "" : " | ") + n.Description;
          notes.push_back({x.Employee.Name, x.TotalPrice, x.Timestamp, text, number(x)});
        }
        if (!x.ReversalBill && !x.InvoiceNote.empty()) {
          invoices.push_back({x.Employee.Name, x.TotalPrice, x.Timestamp, x.InvoiceNote, number(x)});
        }
        // Discounts and tips, unlike the two note lists, also take reversal bills.
        if (x.DiscountValue > 0) discounts.push_back({x.Employee.Name, x.DiscountValue, number(x)});
        // Only the first positive tip of a bill is listed. Tips of -500'000, 300'000 and 1'000'000
        // give one row with 300'000.
        auto tipped = std::find_if(x.PaymentTypes.begin(), x.PaymentTypes.end(),
                                   [](const PaymentTypeOnBill& p) { return p.TipAmount > 0; });
        if (tipped != x.PaymentTypes.end()) tips.push_back({x.Employee.Name, tipped->TipAmount, number(x), x.Timestamp});
      }
      EXPECT_EQ(json(*db_->GetReversalBillsTurnover(ctx_, employee, start, end)), json(reversals));
      EXPECT_EQ(json(*db_->GetIssuedBillsWithNotes(ctx_, employee, start, end)), json(notes));
      EXPECT_EQ(json(*db_->GetIssuedBillsWithInvoiceNotes(ctx_, employee, start, end)), json(invoices));
      EXPECT_EQ(json(*db_->GetBillsWithDiscounts(ctx_, employee, start, end)), json(discounts));
      EXPECT_EQ(json(*db_->GetBillsWithTips(ctx_, employee, start, end)), json(tips));
    }
    {  // tip sums
      std::map<ObjectId, DataStructures::TipPrintouts> perEmployee;
      std::map<std::string, DataStructures::TipCashRegisterPrintouts> perRegister;
      std::map<ObjectId, std::map<ObjectId, DataStructures::TipObject>> employeeTips;
      std::map<std::string, std::map<ObjectId, DataStructures::TipObject>> registerTips;
      for (const auto& x : in) {
        if (!byEmployee(x, employee) || !byRegister(x, reg)) continue;
        for (const auto& p : x.PaymentTypes) {
          // Skipped before any group is made, so an employee or register with no tips does not
          // appear. Negative tips do count here and lower the sum, unlike in the list above.
          if (p.TipAmount == 0) continue;
          // Tip sums show the employee's PrintName, where the other scans show Name.
          if (!perEmployee.contains(x.Employee.Id)) perEmployee[x.Employee.Id].EmployeeName = x.Employee.PrintName;
          perRegister[x.BillCashRegisterId].CashRegister = x.BillCashRegisterId;
          // Each tip is added to both tables in one go, and in each the first payment of a type
          // names its row.
          for (auto* tips : {&employeeTips[x.Employee.Id], &registerTips[x.BillCashRegisterId]}) {
            if (!tips->contains(p.PaymentTypeID)) (*tips)[p.PaymentTypeID].PaymentType = p.Name;
            (*tips)[p.PaymentTypeID].Amount += p.TipAmount;
          }
        }
      }
      List<DataStructures::TipPrintouts> wantEmployees;
      for (auto& [id, g] : perEmployee) {
        for (const auto& [type, tip] : employeeTips[id]) g.PaymentTypes.push_back(tip);
        wantEmployees.push_back(g);
      }
      List<DataStructures::TipCashRegisterPrintouts> wantRegisters;
      for (auto& [id, g] : perRegister) {
        for (const auto& [type, tip] : registerTips[id]) g.PaymentTypes.push_back(tip);
        wantRegisters.push_back(g);
      }
      auto gotEmployees = *db_->GetTipAmountTurnover(ctx_, start, end, employee, reg);
      auto gotRegisters = *db_->GetTipAmountByCashRegistersTurnover(ctx_, start, end, employee, reg);
      canonTips(gotEmployees);
      canonTips(wantEmployees);
      canonTips(gotRegisters);
      canonTips(wantRegisters);
      EXPECT_EQ(json(gotEmployees), json(wantEmployees));
      EXPECT_EQ(json(gotRegisters), json(wantRegisters));
    }
    {  // most sold (every bill, no filters)
      std::map<ObjectId, DataStructures::MostSoldProductByEmployee> perEmployee;
      std::map<ObjectId, std::map<std::string, IssuedProduct>> lines;
      for (const auto& x : in) {
        // Entered per bill and not per line, so an employee whose bills have no lines is still in
        // the answer.
        if (!perEmployee.contains(x.Employee.Id)) {
          perEmployee[x.Employee.Id].Id = x.Employee.Id;
          perEmployee[x.Employee.Id].EmployeeName = x.Employee.Name;
        }
        for (const auto& l : x.Products) {
          // The first line of a product and name is copied whole and supplies the price and all
          // other fields; later lines add only their quantity.
          auto [it, fresh] = lines[x.Employee.Id].try_emplace(l.ProductId.Hex() + "|" + l.Name, l);
          if (!fresh) it->second.Quantity += l.Quantity;
        }
      }
      List<DataStructures::MostSoldProductByEmployee> want;
      for (auto& [id, e] : perEmployee) {
        for (auto [key, l] : lines[id]) {
          // Quantities are in hundredths of a piece and are cut to whole pieces only after
          // summing: 150 and 150 give 3, not 2. The copy taken by the loop leaves the gathered
          // lines unchanged.
          l.Quantity /= 100;
          // The amount is recomputed from whole pieces and the first line's price; the totals on
          // the bills play no part.
          l.TotalPrice = l.Quantity * l.PricePerItem;
          auto product = db_->GetProductById(ctx_, kSet, l.ProductId);
          // "/" marks a line without a product or one not found in the catalogue. A product found
          // without a code keeps its empty text.
          l.ProductCode = l.ProductId.IsZero() || !product ? "/" : product->ProductCode;
          e.Products.push_back(l);
        }
        std::stable_sort(e.Products.begin(), e.Products.end(),
                         [](const IssuedProduct& x, const IssuedProduct& y) { return x.Quantity > y.Quantity; });
        want.push_back(e);
      }
      // The order of the employees by name remains part of the comparison, since only the product
      // lists are sorted again below.
      std::stable_sort(want.begin(), want.end(), [](const auto& x, const auto& y) { return x.EmployeeName < y.EmployeeName; });
      auto got = *db_->GetMostSoldProductByEmployee(ctx_, kSet, start, end);
      // Rows of equal quantity come in no fixed order.
      for (auto* l : {&got, &want}) {
        for (auto& e : *l) sortList(e.Products);
      }
      EXPECT_EQ(json(got), json(want));
    }
  }
}

}  // namespace
}  // namespace BoltDB::report_scans_reference_test
