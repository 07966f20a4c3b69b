// The delivery platform's menu and venue data and the reservation integration's reserved tables, from
// the cloud, message to record. One direction only; no converter here takes a context or opens a span.
// An argument that is a pointer may be null for an absent message: at the top an absent message reads as
// an empty one; nested, it gives the zero record (null lists, absent optionals).
//
// Menu: the categories and the products per category are [] when none, as are a category's names and
// item bindings, an item's options, a product's names and descriptions, an option's names and values, a
// mapping's option combinations and a combination's selected options. A category's image URL is absent
// when empty. A product's four lists of localized texts are present only with at least one entry (their
// keys are then left out of the JSON), its nutrition information absent with its message. A menu item's
// delivery methods and option bindings are never carried (null), nor the caffeine serving size; an
// option value's deposit id is never carried. An option value's `MaxSingleSelections` is present whenever
// its multi-choice rule is (also with 0) and absent with it.
// Mapping: absent gives none; an `id` or `business_unit_id` that is not an object id, or a combination
// whose `item_id` is not one, drops that item's mapping, silently - the item and the menu still convert.
// So ConvertWoltItemWithOptions, and with it the menu, never fails in practice.
//
// Venue: opening times, special times and the delivery area are [] when none; the last three order
// states null when none; the next opening times are Unix seconds read into the machine's zone; the
// maximum acceptance preparation time is absent when 0.
//
// Reserved tables: an entry with an empty table id or an empty colour is left out; the times are Unix
// milliseconds read into the machine's zone; [] when none remain.
//
// Thread safety: stateless; safe from any thread.
#pragma once

#include <optional>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/errors/error.h"
#include "onpremise-api/DataConversion/frame.h"
#include "onpremise-api/DataStructures/delivery_menu.h"
#include "onpremise-api/DataStructures/delivery_venue.h"
#include "onpremise-api/DataStructures/table_reservations.h"

namespace TarnoGrpcToStruct {

platform::Result<DataStructures::WoltMenuFrontend> ConvertWoltMenu(const TarnoEndpointAPI_gRPC::WoltMenuFrontend* menu);

DataConversion::Partial<platform::List<DataStructures::WoltProductsPerCategory>> ConvertWoltProductsPerCategories(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::WoltProductsPerCategory>& categories);
platform::Result<DataStructures::WoltProductsPerCategory> ConvertWoltProductsPerCategory(
    const TarnoEndpointAPI_gRPC::WoltProductsPerCategory& category);

DataConversion::Partial<platform::List<DataStructures::WoltItemWithOptions>> ConvertWoltItemsWithOptions(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::WoltItemWithOptions>& items);
platform::Result<DataStructures::WoltItemWithOptions> ConvertWoltItemWithOptions(
    const TarnoEndpointAPI_gRPC::WoltItemWithOptions& item);

platform::List<DataStructures::WoltMenuCategory> ConvertWoltCategories(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::WoltMenuCategory>& categories);
DataStructures::WoltMenuCategory ConvertWoltMenuCategory(const TarnoEndpointAPI_gRPC::WoltMenuCategory& category);

DataStructures::WoltMenuItem ConvertWoltMenuItem(const TarnoEndpointAPI_gRPC::WoltMenuItem* item);
DataStructures::WoltMenuProduct ConvertWoltMenuProduct(const TarnoEndpointAPI_gRPC::WoltMenuProduct* product);
DataStructures::WoltMenuInformation ConvertWoltInformation(const TarnoEndpointAPI_gRPC::WoltMenuInformation* information);
std::optional<DataStructures::WoltMenuNutritionInformation> ConvertWoltNutritionInformation(
    const TarnoEndpointAPI_gRPC::WoltMenuNutritionInformation* information);
DataStructures::WoltMenuNutritionValues ConvertWoltMenuNutritionValues(
    const TarnoEndpointAPI_gRPC::WoltMenuNutritionValues* values);
DataStructures::WoltMenuOption ConvertWoltMenuOption(const TarnoEndpointAPI_gRPC::WoltMenuOption& option);
DataStructures::WoltMenuOptionValue ConvertWoltMenuOptionValue(const TarnoEndpointAPI_gRPC::WoltMenuOptionValue& value);

std::optional<DataStructures::WoltMappingFrontend> ConvertWoltMappingFrontend(
    const TarnoEndpointAPI_gRPC::WoltMappingFrontend* mapping);
DataConversion::Partial<platform::List<DataStructures::WoltOptionCombinationsFrontend>> ConvertWoltOptionCombinationsFrontend(
    const DataConversion::Repeated<TarnoEndpointAPI_gRPC::WoltOptionCombinationsFrontend>& combinations);
platform::Result<DataStructures::WoltOptionCombinationsFrontend> ConvertWoltOptionCombinationFrontend(
    const TarnoEndpointAPI_gRPC::WoltOptionCombinationsFrontend& combination);

DataStructures::WoltVenueData ConvertToWoltVenueData(const TarnoEndpointAPI_gRPC::WoltVenueData* venue);
DataStructures::WoltVenueConfig ConvertToWoltVenueConfig(const TarnoEndpointAPI_gRPC::WoltVenueConfig* config);
DataStructures::WoltRateLimitSettings ConvertToWoltRateLimitSettings(
    const TarnoEndpointAPI_gRPC::WoltRateLimitSettings* settings);

platform::List<DataStructures::ResvoReservedTable> ConvertResvoReservedTables(
    const TarnoEndpointAPI_gRPC::ResvoReservedTables* tables);

}  // namespace TarnoGrpcToStruct
