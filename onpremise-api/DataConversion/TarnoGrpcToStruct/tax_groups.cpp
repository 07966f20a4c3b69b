/*
 * Converts tax groups, alone, with a tax amount, or as a list. Both single converters report a bad
 * id themselves before returning it, and the list function relies on that and only passes the
 * error on.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/tax_groups.h"

namespace TarnoGrpcToStruct {

using DataConversion::IdFromGrpc;
using DataConversion::ReportPlain;

platform::Result<std::optional<DataStructures::VATGroup>> ConvertVatGroup(const TarnoEndpointAPI_gRPC::VATGroup* group) {
  if (group == nullptr) return std::nullopt;
  auto id = IdFromGrpc(group->id());
  if (!id) return platform::Fail(ReportPlain(id.error()));
  return DataStructures::VATGroup{*id, group->name(), group->percentage()};
}

// The tax amount is copied as sent, not worked out from the percentage.
platform::Result<std::optional<DataStructures::VATGroupWithTaxAmount>> ConvertVatGroupWithTaxAmount(
    const TarnoEndpointAPI_gRPC::VATGroupWithTaxAmount* group) {
  if (group == nullptr) return std::nullopt;
  auto id = IdFromGrpc(group->id());
  if (!id) return platform::Fail(ReportPlain(id.error()));
  return DataStructures::VATGroupWithTaxAmount{*id, group->name(), group->percentage(), group->tax_amount()};
}

DataConversion::Partial<platform::List<DataStructures::VATGroup>> ConvertVatGroups(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::VATGroup>& groups) {
  return DataConversion::ConvertEach<DataStructures::VATGroup>(
      groups, [](const TarnoEndpointAPI_gRPC::VATGroup& g) -> platform::Result<DataStructures::VATGroup> {
        // Two layers are unwrapped here: an error in the Result stops the list, then value_or
        // turns the optional into the plain group that the list holds.
        auto group = ConvertVatGroup(&g);
        if (!group) return platform::Fail(group.error());
        return group->value_or(DataStructures::VATGroup{});
      });
}

}  // namespace TarnoGrpcToStruct
