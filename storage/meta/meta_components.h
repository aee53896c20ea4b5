// The meta objects of the micro-cube container, the cube and the slice.
//
// - TMetaMicroCube ("TZervaMicroCube"): the container is the root of what
//   is written (no owner, keeps its own name, accepts no parent); its
//   children are its stored children (style holders, stylesheets, cube).
//   An unnamed container is written as "ZervaMicroCube", so that equal
//   content gives equal bytes (no name made from its address; reading
//   never uses the name).
// - TMetaZervaCube ("TZervaCube"): stores Dims, BaseFacts, Facts,
//   PreGrouping and CalculateContext; its children are its slices; read
//   under a container it becomes that container's cube. A copy drops the
//   destination's data source and also takes DataPath.
// - TMetaZervaSlice ("TZervaSlice"): stores Dims, RootAxis, RootDim,
//   PinRootAxis and OldFilterData; its children are its views; a copy also
//   takes the filter state, applied when the destination is activated.
#pragma once

#include "components/cube/zerva_cube.h"
#include "components/views/zerva_slice.h"
#include "storage/meta/meta_templates.h"
#include "storage/meta/zerva_micro_cube.h"

namespace Zervautils {

class TMetaMicroCube : public MetaObjectT<TZervaMicroCube> {
 public:
  TComponent* Owner() override { return nullptr; }
  void set_object_name(const AnsiString&) override {}
  bool set_parent_object(TZervaMetaObject* parent) override { return parent == nullptr; }
  AnsiString get_object_type() const override { return "TZervaMicroCube"; }
  AnsiString get_object_name() const override;
  int get_child_count() const override;
  TObject* get_child(int index) const override;
};

class TMetaZervaCube : public TMetaNodeComponent<TZervaCube> {
 public:
  TStoredPropNames get_stored_prop_names() override;
  bool set_parent_object(TZervaMetaObject* parent) override;
  void assign(TObject* source) override;
  AnsiString get_object_type() const override { return "TZervaCube"; }
};

class TMetaZervaSlice : public TMetaNodeComponent<TZervaSlice> {
 public:
  TStoredPropNames get_stored_prop_names() override;
  void assign(TObject* source) override;
  AnsiString get_object_type() const override { return "TZervaSlice"; }
};

}  // namespace Zervautils
