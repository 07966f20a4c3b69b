/*
 * Builds Tabs and bundles the collaborators its bill edits need.
 */
#include "onpremise-api/Logic/tabs/tabs.h"

#include "onpremise-api/Logic/tabs/bill_edit.h"

namespace Logic {

// The TabsUses base is initialised first, so tabJournal binds to references already set.
Tabs::Tabs(const TabsUses& uses) : TabsUses(uses), tabJournal(catalogue, journal) {}

// Positional: keep the order edits::Steps expects.
edits::Steps Tabs::editSteps() { return {permissions, billPricing, journal, tabPushes, oneWrite, catalogueSet, staff}; }

}  // namespace Logic
