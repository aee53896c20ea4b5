// The meta objects of the pivot grid.
//
// - TMetaViewGridClient ("TZervaViewGridClient"): the grid's view, stored
//   with the grid as its first child; reading it makes a grid, whose view is
//   the object, and reads the stored grid into that grid.
// - TMetaZervaGrid ("TZervaGrid"): the grid's settings (border, pivoting,
//   title, header, footer, filter, fact heading and list, totals text,
//   element styles and colours). A grid read on its own (not as a view's
//   client) carries its view along: the view is named, marked, initialised
//   and loaded with the grid, and a slice as the grid's parent becomes the
//   view's slice. A copy also copies the grid's view.
#pragma once

#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "storage/meta/meta_views.h"

namespace Zervautils {

class TMetaViewGridClient : public MetaViewClientT<TMetaViewGridClient, TZervaGrid> {
 public:
  AnsiString get_client_type() const override { return "Grid"; }
  TMetaObjectPtr GetMetaObject(const AnsiString& type_name) override;
};

class TMetaZervaGrid : public MetaObjectT<TZervaGrid> {
 public:
  TComponentState get_object_state() const override;
  void set_object_state(TComponentState state) override;
  void InitBeforeReading() override;
  void Loaded() override;
  void assign(TObject* source) override;
  TStoredPropNames get_stored_prop_names() override;
  void set_object_name(const AnsiString& name) override;
  bool set_parent_object(TZervaMetaObject* parent) override;
  AnsiString get_object_type() const override { return "TZervaGrid"; }
  int get_child_count() const override { return 0; }

  // Set when the grid is read as its view's client.
  bool client_of_view = false;
};

}  // namespace Zervautils
