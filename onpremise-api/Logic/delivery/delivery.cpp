/*
 * Builds the area by copying the references it works with into its private base.
 */
#include "onpremise-api/Logic/delivery/delivery.h"

namespace Logic {

Delivery::Delivery(const DeliveryUses& uses) : DeliveryUses(uses) {}

}  // namespace Logic
