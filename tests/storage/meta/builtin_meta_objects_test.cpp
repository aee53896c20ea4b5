// The creator of the built-in meta objects: which stored type each class
// name and object gets, the stored lists of views, and the grid's own
// naming and parent rules.
#include "storage/meta/builtin_meta_objects.h"

#include <gtest/gtest.h>

#include "components/foundation/storage_helper.h"
#include "components/cube/zerva_cube.h"
#include "components/views/zerva_slice.h"
#include "storage/meta/meta_grid.h"
#include "storage/meta/meta_views.h"

using namespace Zervautils;

namespace {

// A grid of a derived class: its view is left to whoever registers it.
class TMyGrid : public TZervaGrid {
  ZERVA_CLASS(TMyGrid, TZervaGrid)
  using TZervaGrid::TZervaGrid;
};
ZERVA_PUBLISHED(TMyGrid)

AnsiString type_for(const AnsiString& class_name) {
  // An unknown name yields a null meta object, which becomes "none" so that the tests can compare
  // plain strings; "none" is not a stored type.
  TMetaObjectPtr meta = TZervaMetaObject::GetMetaObject(0, class_name);
  return meta ? meta->get_object_type() : AnsiString("none");
}

AnsiString type_for(TObject* object) {
  TMetaObjectPtr meta = TZervaMetaObject::GetMetaObject(0, object);
  return meta ? meta->get_object_type() : AnsiString("none");
}

// A name that is found gives a type spelled just like it, so the table also catches two
// registrations being swapped. The lookup needs the exact name: changed case, a base class or
// words in another order find nothing.
TEST(BuiltinMetaObjectsTest, ClassNamesGiveTheirStoredTypes) {
  const std::pair<const char*, const char*> cases[] = {
      {"TZervaMicroCube", "TZervaMicroCube"},
      {"TZervaCube", "TZervaCube"},
      {"TZervaSlice", "TZervaSlice"},
      {"TExternalView", "TExternalView"},
      {"TZervaViewGridClient", "TZervaViewGridClient"},
      {"TZervaGrid", "TZervaGrid"},
      {"TZervaStyleHolder", "TZervaStyleHolder"},
      {"TZervaStylesheet", "TZervaStylesheet"},
      {"TFormulaCondition", "TFormulaCondition"},
      {"TRankCondition", "TRankCondition"},
      {"TZervaView", "none"},  // a plain view is never stored
      {"tzervacube", "none"},  // names are case-sensitive
      {"TConditionFormula", "none"},
      {"TFooCondition", "none"},  // no condition class of that name
      {"", "none"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(type_for(name), type) << name;
}

// The view of a grid is stored under the type of its client, not of the view. The view of the
// derived grid finds nothing although it comes from the same inherited constructor, so the lookup
// depends on the class of the grid that holds it.
TEST(BuiltinMetaObjectsTest, ViewsAreStoredByTheirClients) {
  TComponent owner(nullptr);
  auto* plain = new TZervaView(&owner);
  auto* external = new TExternalView(&owner);
  auto* grid = new TZervaGrid(&owner);
  auto* derived = new TMyGrid(&owner);
  EXPECT_EQ(type_for(plain), "none");
  EXPECT_EQ(type_for(external), "TExternalView");
  EXPECT_EQ(type_for(grid->get_view()), "TZervaViewGridClient");
  EXPECT_EQ(type_for(derived->get_view()), "none");
  EXPECT_EQ(type_for(grid), "TZervaGrid");
  EXPECT_EQ(type_for(derived), "none");  // looked up by its own class name
}

// Compares the stored names with the published properties in both directions: the loop checks that
// each property is stored exactly when it is not excluded, and the count then rules out stored
// names that are duplicated or not published. A newly published property is therefore expected to
// be stored unless it is added to the exclusions here.
TEST(BuiltinMetaObjectsTest, AViewStoresEveryPublishedPropertyButItsStateNameAndSlice) {
  TComponent owner(nullptr);
  TExternalView view(&owner);
  TMetaObjectPtr meta = TZervaMetaObject::GetMetaObject(0, &view);
  std::vector<AnsiString> stored;
  // The list is walked as a cursor that ends at an empty name. An unbound meta object returns null
  // instead of a list, as the last check shows, so this loop needs one bound to a view.
  for (TStoredPropNames n = meta->get_stored_prop_names(); !n->empty(); ++n) stored.push_back(*n);
  size_t expected = 0;
  for (const TPropInfo* prop : GetPropList(TExternalView::StaticClass())) {
    // Only the exclusion test ignores case; the search in the stored list uses the name as
    // published.
    const AnsiString lower = LowerCase(prop->Name);
    const bool excluded = lower == "active" || lower == "activateonstart" || lower == "name" || lower == "slice";
    EXPECT_EQ(std::find(stored.begin(), stored.end(), prop->Name) != stored.end(), !excluded) << prop->Name;
    if (!excluded) ++expected;
  }
  EXPECT_EQ(stored.size(), expected);
  EXPECT_EQ(TMetaExternalView().get_stored_prop_names(), nullptr);  // unbound
}

// The meta object works on the live grid: naming it renames the component, and giving it a parent
// attaches the grid's view, not the grid, to the slice.
TEST(BuiltinMetaObjectsTest, AGridOnItsOwnNamesItsViewAndTakesOnlyASliceAsParent) {
  TComponent owner(nullptr);
  auto* grid = new TZervaGrid(&owner);
  TMetaObjectPtr meta = TZervaMetaObject::GetMetaObject(0, grid);
  meta->set_object_name("Grid1");
  EXPECT_EQ(grid->Name(), "Grid1");
  // Only that the view has some name is checked, so the naming scheme can change without breaking
  // this test.
  EXPECT_FALSE(grid->get_view()->Name().empty());

  auto* cube = new TZervaCube(&owner);
  auto* slice = new TZervaSlice(&owner, cube);
  TMetaObjectPtr slice_meta = TZervaMetaObject::GetMetaObject(0, slice);
  TMetaObjectPtr cube_meta = TZervaMetaObject::GetMetaObject(0, cube);
  // A cube is refused by the return value, without an exception, even though the slice accepted
  // next is built on that same cube.
  EXPECT_FALSE(meta->set_parent_object(cube_meta.get()));
  EXPECT_TRUE(meta->set_parent_object(slice_meta.get()));
  EXPECT_EQ(grid->get_view()->parent_node(), slice);
  // Null is accepted as a parent too; just the result is checked here, not what becomes of the
  // view's link to the slice.
  EXPECT_TRUE(meta->set_parent_object(nullptr));
}

}  // namespace
