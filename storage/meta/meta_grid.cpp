/*
 * Keeps a grid and its view in step while they are read, named and copied. client_of_view decides
 * who looks after the view: when it is false, the grid's meta object passes state, initialisation,
 * loading and naming on to the view; when it is true, it touches the grid alone.
 * TMetaViewGridClient sets the flag as it hands out the meta object, so it is in place before the
 * caller uses it.
 */
#include "storage/meta/meta_grid.h"

#include "components/views/zerva_slice.h"

namespace Zervautils {

namespace {

const AnsiString grid_props[] = {"BorderStyle",       "AllowDimOutside",       "AllowExpand",
                                 "AllowPivot",        "TitleSettings",         "Header",
                                 "Footer",            "DimFilter",             "FactsHeading",
                                 "FactsList",         "TotalsString",          "DimValueStyle",
                                 "DimTitleStyle",     "DimTitleInactiveStyle", "DimTitleDraggingStyle",
                                 "OutsideBarBkColor", "UnusedDataAreaColor",   "Color",
                                 "ParentColor",       ""};

}  // namespace

TMetaObjectPtr TMetaViewGridClient::GetMetaObject(const AnsiString& type_name) {
  TMetaObjectPtr meta = TMetaViewClient::GetMetaObject(type_name);
  if (auto* grid = dynamic_cast<TMetaZervaGrid*>(meta.get())) grid->client_of_view = true;
  return meta;
}

TComponentState TMetaZervaGrid::get_object_state() const {
  return typed_object()->effective_state();
}

void TMetaZervaGrid::set_object_state(TComponentState state) {
  TZervaGrid* grid = typed_object();
  // Tested before the grid's own state changes, because the end of loading shows only in the old
  // state: an empty new state on a loading grid must reach the view too, or the view would stay in
  // csLoading.
  if (!client_of_view && (state.Contains(csLoading) || grid->effective_state().Contains(csLoading)))
    grid->get_view()->set_object_state(state);
  grid->set_object_state(state);
}

void TMetaZervaGrid::InitBeforeReading() {
  TZervaMetaObject::InitBeforeReading();
  // Through the base, where it is public.
  if (!client_of_view) static_cast<TZervaComponent*>(typed_object()->get_view())->InitBeforeReading();
}

void TMetaZervaGrid::Loaded() {
  // The view finishes loading before the grid, the reverse of InitBeforeReading, where the grid
  // goes first.
  if (!client_of_view) typed_object()->get_view()->Loaded();
  TZervaMetaObject::Loaded();
}

void TMetaZervaGrid::assign(TObject* source) {
  AssignSimpleProps(source, grid_props);
  TZervaMetaObject::Assign(typed_object()->get_view(), static_cast<TZervaGrid*>(source)->get_view());
}

TStoredPropNames TMetaZervaGrid::get_stored_prop_names() {
  return grid_props;
}

void TMetaZervaGrid::set_object_name(const AnsiString& name) {
  set_component_name(typed_object(), name);
  // Called for its side effect: an unnamed view is given a name, and the result is dropped.
  if (!client_of_view) GetObjectName(typed_object()->get_view());
}

bool TMetaZervaGrid::set_parent_object(TZervaMetaObject* parent) {
  // These parents are accepted with nothing to do; past this point only a slice will do.
  if (!parent || !parent->object || dynamic_cast<TMetaViewGridClient*>(parent)) return true;
  if (auto* slice = dynamic_cast<TZervaSlice*>(parent->object)) {
    typed_object()->get_view()->set_parent_node(slice);
    return true;
  }
  return false;
}

}  // namespace Zervautils
