/*
 * Copies an ingredient, and the list of ingredients a product uses, into protobuf messages. The
 * list converter wraps each ingredient with the unit and quantity used, and leaves the VAT group
 * to the products module.
 */
#include "onpremise-api/DataConversion/TarnoStructToGrpc/ingredients.h"

#include "onpremise-api/DataConversion/TarnoStructToGrpc/products.h"

namespace TarnoStructToGrpc {

namespace msg = TarnoEndpointAPI_gRPC;

msg::Ingredient ConvertIngredient(const DataStructures::Ingredient& ingredient) {
  msg::Ingredient out;
  out.set_id(DataConversion::IdToGrpc(ingredient.Id));
  out.set_name(ingredient.Name);
  out.set_amount_type(ingredient.AmountType);
  out.set_packaging(ingredient.Packaging);
  out.set_packaging_unit(ingredient.PackagingUnit);
  *out.mutable_vat_group() = ConvertVatGroup(ingredient.VATGroup);
  out.set_ingredient_category_id(DataConversion::IdToGrpc(ingredient.IngredientCategoryId));
  out.set_main_category_id(DataConversion::IdToGrpc(ingredient.MainCategoryId));
  return out;
}

DataConversion::Repeated<msg::ProductIngredient> ConvertProductIngredients(
    const platform::List<DataStructures::ProductIngredient>& ingredients) {
  // The lambda returns a plain message and no result, so one entry cannot stop the list: three
  // ingredients in give three messages out.
  return DataConversion::ConvertAllToGrpc<msg::ProductIngredient>(
      ingredients, [](const DataStructures::ProductIngredient& i) {
        msg::ProductIngredient m;
        *m.mutable_ingredient() = ConvertIngredient(i.Ingredient);
        m.set_selected_unit_type(i.SelectedUnitType);
        m.set_quantity(i.Quantity);
        return m;
      });
}

}  // namespace TarnoStructToGrpc
