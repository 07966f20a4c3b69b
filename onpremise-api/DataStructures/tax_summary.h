// The tax summary of an issued bill's lines, as the receipt prints it: one row per pair of VAT rate and
// consumption-tax rate, with the lines' net, taxes and gross summed. The store answers it for a stored bill
// (DB::IssuedBills::GetConsumptionTax) and the receipt computes it from a bill it holds as stored; both go
// through this one rule, so that the two can never disagree.
//
// Thread safety: a pure function.
#pragma once

#include "onpremise-api/DataStructures/issued_bill.h"

namespace DataStructures {

// The rows in the order of their keys ("<VAT rate> - <consumption rate>", the latter empty for lines
// without one); a row's rates are those of its first line.
platform::List<Tax> ConsumptionTaxSummary(const platform::List<IssuedProduct>& lines);

}  // namespace DataStructures
