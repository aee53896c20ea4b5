/*
 * Lists what is stored of a cube and a slice, names and enumerates the micro-cube container, and
 * adds to the plain property copy the steps a cube or slice needs, such as carrying the filter
 * state across in a memory stream.
 */
#include "storage/meta/meta_components.h"

#include "components/views/dims_filter.h"
#include "platform/classes/memory_stream.h"
#include "storage/meta/zerva_micro_cube.h"

namespace Zervautils {

namespace {

const AnsiString cube_props[] = {"Dims", "BaseFacts", "Facts", "PreGrouping", "CalculateContext", ""};
// Taken by a copy in addition to cube_props; get_stored_prop_names does not return them.
const AnsiString cube_copy_props[] = {"CalcContext", "DataPath", ""};
const AnsiString slice_props[] = {"Dims", "RootAxis", "RootDim", "PinRootAxis", "OldFilterData", ""};

}  // namespace

AnsiString TMetaMicroCube::get_object_name() const {
  const AnsiString& name = typed_object()->Name();
  return name.empty() ? AnsiString(typed_object()->ClassName().substr(1)) : name;
}

int TMetaMicroCube::get_child_count() const {
  return typed_object()->stored_child_count();
}

TObject* TMetaMicroCube::get_child(int index) const {
  return typed_object()->stored_child(index);
}

TStoredPropNames TMetaZervaCube::get_stored_prop_names() {
  return cube_props;
}

bool TMetaZervaCube::set_parent_object(TZervaMetaObject* parent) {
  // A parent that is not a container is accepted too, but nothing is attached then.
  if (parent)
    if (auto* container = dynamic_cast<TZervaMicroCube*>(parent->object)) container->attach_cube(typed_object());
  return true;
}

void TMetaZervaCube::assign(TObject* source) {
  typed_object()->set_datasource(nullptr);
  AssignSimpleProps(source, cube_props);
  AssignSimpleProps(source, cube_copy_props);
}

TStoredPropNames TMetaZervaSlice::get_stored_prop_names() {
  return slice_props;
}

void TMetaZervaSlice::assign(TObject* source) {
  AssignSimpleProps(source, slice_props);
  TMemoryStream filter;
  static_cast<TZervaSlice*>(source)->get_filter_impl()->write_stored_data(&filter);
  // An empty state leaves the destination's filter as it was. Otherwise the stream is rewound
  // first, since writing left it at its end.
  if (filter.Size() == 0) return;
  filter.SetPosition(0);
  typed_object()->get_filter_impl()->set_stored_data(&filter);
}

}  // namespace Zervautils
