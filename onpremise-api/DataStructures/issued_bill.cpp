/*
 * Tells whether a line has a second tax by its group's presence, not its rate.
 */
#include "onpremise-api/DataStructures/issued_bill.h"

namespace DataStructures {

bool IssuedProduct::HasConsumptionTax() const { return ConsumptionTaxGroup.has_value(); }

}  // namespace DataStructures
