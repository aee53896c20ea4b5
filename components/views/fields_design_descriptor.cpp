/*
 * Builds the value lists by walking the collections and data sets behind a field item. GetValues
 * chooses a specialisation by the item's runtime class; the shared GetPossibleValues then clears
 * the list, lets one of two virtual fillers add the candidates for the property, and afterwards
 * strikes out used values if asked. A filler that finds no cube, slice or data set on its way adds
 * nothing, so the editor gets an empty list rather than an error.
 */
#include "components/views/fields_design_descriptor.h"

#include "components/cube/cube_base_fact.h"
#include "components/cube/cube_dim.h"
#include "components/cube/cube_fact.h"
#include "components/cube/dim_aggr.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_data_types.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/slice_dims.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "platform/db/data_set.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/field_def.h"

namespace {

void add_names(const TOLAPFields* fields, TStrings* list) {
  for (int i = 0; i < fields->Count(); ++i) list->Add(static_cast<TOLAPFieldItem*>(fields->Items(i))->FieldName());
}

// Judges the category of the mapped OLAP type, not of the raw data-set type.
bool numeric(TFieldType type) { return FieldCategory(OlapFieldType(type, false)) == fc_Numeric; }

// Null at either step gives null, so callers can pass the result of a failed cast directly.
TDataSet* data_set_of(const TZervaCube* cube) {
  TDataSource* source = cube ? cube->get_datasource() : nullptr;
  return source ? source->DataSet() : nullptr;
}

}  // namespace

void TOLAPFieldsDesignDescriptor::GetValues(const AnsiString& property, TOLAPFieldItem* item, bool exclude_used,
                                            TStrings* list) {
  // The first cast that succeeds decides, so a class derived from another one in this chain has to
  // be tested before it. A null item, or one of no listed class, leaves the list as it was.
  if (dynamic_cast<TCubeBaseFact*>(item))
    TOLAPFieldsDsnDescriptor<TCubeBaseFact>().GetPossibleValues(property, item, exclude_used, list);
  else if (dynamic_cast<TCubeFact*>(item))
    TOLAPFieldsDsnDescriptor<TCubeFact>().GetPossibleValues(property, item, exclude_used, list);
  else if (dynamic_cast<TCubeDim*>(item))
    TOLAPFieldsDsnDescriptor<TCubeDim>().GetPossibleValues(property, item, exclude_used, list);
  else if (dynamic_cast<TSliceDim*>(item))
    TOLAPFieldsDsnDescriptor<TSliceDim>().GetPossibleValues(property, item, exclude_used, list);
  else if (dynamic_cast<TViewFact*>(item))
    TOLAPFieldsDsnDescriptor<TViewFact>().GetPossibleValues(property, item, exclude_used, list);
  else if (dynamic_cast<TDimAggr*>(item))
    TOLAPFieldsDsnDescriptor<TDimAggr>().GetPossibleValues(property, item, exclude_used, list);
}

void TOLAPFieldsDesignDescriptor::GetPossibleValues(const AnsiString& property, TOLAPFieldItem* item,
                                                    bool exclude_used, TStrings* list) {
  if (!list) RaiseNullArgument();
  list->Clear();
  TOLAPFields* fields = item ? item->fields() : nullptr;
  if (property == "SrcName") {
    // The list is already cleared here, so an item that is not a cube field ends with an empty
    // one.
    if (!dynamic_cast<TCubeField*>(item)) return;
    GetPossibleSrcNames(item, list);
    if (!exclude_used || !fields) return;
    for (int i = 0; i < fields->Count(); ++i) {
      auto* used = dynamic_cast<TCubeField*>(fields->Items(i));
      // IndexOf answers -1 for a name that is not offered, for instance because an earlier field
      // with the same source has already removed it.
      const int at = used ? list->IndexOf(used->get_sourcename()) : -1;
      if (at >= 0) list->Delete(at);
    }
  } else if (property == "FieldName") {
    GetPossibleFieldNames(item, list);
    if (!exclude_used || !fields) return;
    // Runs backwards because Delete shifts the later entries down: after deleting entry 2 of 0 to
    // 3, old entry 3 sits at 2 and has already been checked. A forward loop would skip it.
    for (int i = list->Count() - 1; i >= 0; --i)
      if (fields->Find(list->Strings(i))) list->Delete(i);
  }
}

template <>
void TOLAPFieldsDsnDescriptor<TCubeBaseFact>::GetPossibleSrcNames(TOLAPFieldItem* item, TStrings* list) {
  TDataSet* data = data_set_of(dynamic_cast<TZervaCube*>(item->GetSafeSite<TCubeBaseFacts>()));
  if (!data) return;
  // Field objects are preferred, then field definitions, since both carry a type to test. With
  // neither, only names can be had, so the last branch lists them without the numeric filter.
  if (data->FieldCount() > 0) {
    for (int i = 0; i < data->FieldCount(); ++i)
      if (numeric(data->Fields(i)->DataType())) list->Add(data->Fields(i)->FieldName());
  } else if (data->FieldDefs()->Count() > 0) {
    for (int i = 0; i < data->FieldDefs()->Count(); ++i)
      if (numeric(data->FieldDefs()->Items(i)->DataType())) list->Add(data->FieldDefs()->Items(i)->Name());
  } else {
    data->GetFieldNames(list);
  }
}

// A base fact is offered the same names for itself as for its source.
template <>
void TOLAPFieldsDsnDescriptor<TCubeBaseFact>::GetPossibleFieldNames(TOLAPFieldItem* item, TStrings* list) {
  GetPossibleSrcNames(item, list);
}

// The empty body keeps the list as GetPossibleValues cleared it: no suggestions for this property.
template <>
void TOLAPFieldsDsnDescriptor<TCubeFact>::GetPossibleFieldNames(TOLAPFieldItem*, TStrings*) {}

template <>
void TOLAPFieldsDsnDescriptor<TCubeFact>::GetPossibleSrcNames(TOLAPFieldItem* item, TStrings* list) {
  auto* fact = static_cast<TCubeFact*>(item);
  // A fact with a modifier draws on another fact of its own collection, and is left out itself so
  // that it cannot become its own source. Without a modifier, an aggregator makes the base facts
  // the candidates. With neither the list stays empty.
  if (fact->get_modifier() != fam_NONE) {
    if (TOLAPFields* fields = fact->fields())
      for (int i = 0; i < fields->Count(); ++i)
        if (fields->Items(i) != fact) list->Add(static_cast<TOLAPFieldItem*>(fields->Items(i))->FieldName());
  } else if (fact->get_aggregator() != fa_NONE) {
    add_names(item->GetSafeSite<TCubeFacts>()->get_basefacts(), list);
  }
}

// Unlike a base fact, a dimension may come from a field of any type, so nothing is filtered.
template <>
void TOLAPFieldsDsnDescriptor<TCubeDim>::GetPossibleFieldNames(TOLAPFieldItem* item, TStrings* list) {
  if (TDataSet* data = data_set_of(dynamic_cast<TZervaCube*>(item->GetSafeSite<TCubeDims>())))
    data->GetFieldNames(list);
}

template <>
void TOLAPFieldsDsnDescriptor<TCubeDim>::GetPossibleSrcNames(TOLAPFieldItem* item, TStrings* list) {
  auto* dim = static_cast<TCubeDim*>(item);
  TOLAPFields* fields = dim->fields();
  // Only a derived dimension has another dimension as its source. As the loop takes base
  // dimensions alone, the item cannot turn up in its own list.
  if (dim->IsBase() || !fields) return;
  for (int i = 0; i < fields->Count(); ++i) {
    auto* other = static_cast<TCubeDim*>(fields->Items(i));
    if (other->IsBase()) list->Add(other->FieldName());
  }
}

template <>
void TOLAPFieldsDsnDescriptor<TSliceDim>::GetPossibleFieldNames(TOLAPFieldItem* item, TStrings* list) {
  if (TZervaCube* cube = item->GetSafeSite<TSliceDims>()->get_cube()) add_names(cube->get_dims(), list);
}

template <>
void TOLAPFieldsDsnDescriptor<TSliceDim>::GetPossibleSrcNames(TOLAPFieldItem* item, TStrings* list) {
  GetPossibleFieldNames(item, list);
}

template <>
void TOLAPFieldsDsnDescriptor<TViewFact>::GetPossibleFieldNames(TOLAPFieldItem* item, TStrings* list) {
  TZervaSlice* slice = item->GetSafeSite<TViewFacts>()->get_slice();
  if (TZervaCube* cube = slice ? slice->get_cube() : nullptr) add_names(cube->get_facts(), list);
}

template <>
void TOLAPFieldsDsnDescriptor<TViewFact>::GetPossibleSrcNames(TOLAPFieldItem*, TStrings*) {}

template <>
void TOLAPFieldsDsnDescriptor<TDimAggr>::GetPossibleFieldNames(TOLAPFieldItem* item, TStrings* list) {
  // The cast gives null for a null site as well as for an owner that is not a cube; both leave the
  // list empty.
  if (auto* cube = dynamic_cast<TZervaCube*>(item->GetUnsafeSite<TDimAggrs>())) add_names(cube->get_dims(), list);
}

template <>
void TOLAPFieldsDsnDescriptor<TDimAggr>::GetPossibleSrcNames(TOLAPFieldItem*, TStrings*) {}
