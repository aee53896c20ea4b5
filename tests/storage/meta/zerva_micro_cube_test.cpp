// The micro-cube container: its metadata round trip, "ActiveNodes" and
// WasNodeActive, binding onto a cube and pending activation, reloading, and
// metadata from untrusted sources.
#include "storage/meta/zerva_micro_cube.h"

#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "components/cube/calc_formula.h"
#include "components/cube/cube_fact.h"
#include "components/views/zerva_stylesheet.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/foundation/zerva_exceptions.h"
#include "micro_cube_fixture.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/object_text.h"
#include "platform/graphics/font_charset.h"

namespace {

using namespace micro_test;

// Saves a form whose settings differ from those of a new object, then loads it from both stream
// forms and compares. Structure and settings must survive, but activity is carried only as a list
// of names and not restored by loading.
TEST_F(MicroCubeTest, MetadataRoundTripRebuildsTheTreeInactive) {
  TComponent form(nullptr);
  // The cube is made without data so that pregrouping can be switched off before load() imports
  // the file.
  TZervaCube* cube = make_cube(&form, false);
  cube->set_pregrouping(false);
  load(cube);
  TZervaSlice* slice = make_slice(&form, cube, "Slice1");
  slice->set_root_axis(da_vertical);
  TExternalView* view = make_view(&form, slice, "ViewA");
  view->set_transposed(true);
  view->set_no_totals(true);
  view->set_active(true);
  TMemoryStream text;
  save(cube, text);
  const AnsiString written = text_of(text);
  // rfind with position 0 is a starts-with check: it can match only at the very beginning. The
  // container is written without a name, as it was given none.
  EXPECT_EQ(written.rfind("object TMetaDataObject\r\n  Version = '2.0.0.03'\r\n  object ZervaMicroCube", 0), 0u)
      << written;
  EXPECT_NE(written.find("object Cube: TZervaCube"), AnsiString::npos);
  // The view is the deepest active node, so it alone is listed; its slice and the cube are
  // implied.
  EXPECT_NE(written.find("ActiveNodes = 'ViewA;'"), AnsiString::npos);
  // No object writes an Active property of its own. "ActiveNodes =" does not match this search,
  // because "Nodes" stands between the word and the space.
  EXPECT_EQ(written.find("Active ="), AnsiString::npos);

  TMemoryStream binary;
  // The conversion reads the text stream to its end, which is why the loop below rewinds both
  // streams before use.
  ObjectTextToBinary(&text, &binary);
  for (TMemoryStream* form_of_stream : {&text, &binary}) {
    form_of_stream->SetPosition(0);
    TZervaMicroCube container(nullptr);
    container.LoadMetaData(form_of_stream);
    TZervaCube* loaded = container.cube();
    ASSERT_NE(loaded, nullptr);
    // The container owns what it loads, so the tree lives exactly as long as the container or
    // until it is replaced.
    EXPECT_EQ(loaded->Owner(), &container);
    EXPECT_FALSE(loaded->get_active());
    EXPECT_FALSE(loaded->get_pregrouping());
    EXPECT_EQ(loaded->get_dims()->Count(), 3);
    ASSERT_NE(loaded->get_facts()->Find("S", false), nullptr);
    ASSERT_EQ(loaded->get_children()->Count(), 1);
    auto* loaded_slice = dynamic_cast<TZervaSlice*>(loaded->get_child_node(0));
    ASSERT_NE(loaded_slice, nullptr);
    EXPECT_EQ(loaded_slice->Name(), "Slice1");
    EXPECT_EQ(loaded_slice->get_root_axis(), da_vertical);
    EXPECT_EQ(loaded_slice->get_dims()->Count(), slice->get_dims()->Count());
    ASSERT_EQ(loaded_slice->get_children()->Count(), 1);
    auto* loaded_view = dynamic_cast<TExternalView*>(loaded_slice->get_child_node(0));
    ASSERT_NE(loaded_view, nullptr);
    EXPECT_EQ(loaded_view->Name(), "ViewA");
    EXPECT_TRUE(loaded_view->get_transposed());
    EXPECT_TRUE(loaded_view->get_no_totals());
    EXPECT_FALSE(loaded_view->get_active());
    // The stored text 'ViewA;' gets a semicolon on either side, giving ";ViewA;;". That way a name
    // can be searched together with its separators, the first name included.
    EXPECT_EQ(container.active_nodes(), ";ViewA;;");
    // WasNodeActive answers from the stored names and not from the present state: the loaded view
    // is inactive, as checked above, and still counts. The slice counts because a view below it
    // was active.
    EXPECT_TRUE(container.WasNodeActive(loaded_view));
    EXPECT_TRUE(container.WasNodeActive(loaded_slice));
  }
}

// Covers the three kinds of slices: Slice1 with active views, Slice2 active without views, and
// Slice3 inactive.
TEST_F(MicroCubeTest, ActiveNodesNameTheDeepestActiveNodes) {
  TComponent form(nullptr);
  TZervaCube* cube = make_cube(&form, true);
  TZervaSlice* slice1 = make_slice(&form, cube, "Slice1");
  make_view(&form, slice1, "View1")->set_active(true);
  make_view(&form, slice1, "View2")->set_active(true);
  make_view(&form, slice1, "View3");
  make_slice(&form, cube, "Slice2")->set_active(true);
  make_slice(&form, cube, "Slice3");
  TMemoryStream text;
  save(cube, text);
  // Slice1 is left out because View1 and View2 already stand for it. Slice2 has nothing below it,
  // so it is listed itself, and the order follows the tree.
  EXPECT_NE(text_of(text).find("ActiveNodes = 'View1;View2;Slice2;'"), AnsiString::npos);

  TZervaMicroCube container(nullptr);
  container.LoadMetaData(&text);
  EXPECT_EQ(container.active_nodes(), ";View1;View2;Slice2;;");
  // Slice1 is true although its name is not in the text; the answer is found through the views
  // below it.
  for (const char* name : {"Slice1", "View1", "View2", "Slice2"})
    EXPECT_TRUE(container.WasNodeActive(find<TNodeComponent>(&container, name))) << name;
  for (const char* name : {"View3", "Slice3"})
    EXPECT_FALSE(container.WasNodeActive(find<TNodeComponent>(&container, name))) << name;
  EXPECT_THROW(container.WasNodeActive(nullptr), EOLAPValueError);
}

// "Slice1" is a prefix of "Slice10", so a plain search in ";Slice10;;" would find it. Searching
// for ";Slice1;" does not, because a 0 follows the 1 where the semicolon should be.
TEST_F(MicroCubeTest, EnclosingSemicolonsPreventPrefixMatches) {
  TComponent form(nullptr);
  TZervaCube* cube = make_cube(&form, true);
  TZervaSlice* slice1 = make_slice(&form, cube, "Slice1");
  TExternalView* view_a = make_view(&form, slice1, "ViewA");
  make_slice(&form, cube, "Slice10")->set_active(true);
  TMemoryStream text;
  save(cube, text);
  TZervaMicroCube container(nullptr);
  container.LoadMetaData(&text);
  EXPECT_EQ(container.active_nodes(), ";Slice10;;");
  EXPECT_FALSE(container.WasNodeActive(find<TNodeComponent>(&container, "Slice1")));
  EXPECT_TRUE(container.WasNodeActive(find<TNodeComponent>(&container, "Slice10")));

  // With its view active, Slice1 becomes true through ViewA. Its own name still does not appear in
  // the text, so the second half tests the path through the children and not the name match.
  view_a->set_active(true);
  TMemoryStream again;
  save(cube, again);
  container.LoadMetaData(&again);
  EXPECT_EQ(container.active_nodes(), ";ViewA;Slice10;;");
  EXPECT_TRUE(container.WasNodeActive(find<TNodeComponent>(&container, "Slice1")));
}

// A cube saved without data writes no ActiveNodes at all. The container then uses the special
// value ActivateAll, which is different from an empty text, where nothing was active.
TEST_F(MicroCubeTest, WithoutActiveNodesTheLoadedCubeDecides) {
  TComponent form(nullptr);
  TZervaCube* cube = make_cube(&form, false);
  make_view(&form, make_slice(&form, cube, "Slice1"), "ViewA");
  TMemoryStream text;
  save(cube, text);
  EXPECT_EQ(text_of(text).find("ActiveNodes"), AnsiString::npos);
  TZervaMicroCube container(nullptr);
  container.LoadMetaData(&text);
  EXPECT_EQ(container.active_nodes(), TZervaMicroCube::ActivateAll);
  auto* view = find<TNodeComponent>(&container, "ViewA");
  // In this mode the answer follows the loaded cube: false while it has no data, true for the same
  // view as soon as load() has imported the file. No name is looked up.
  EXPECT_FALSE(container.WasNodeActive(view));
  load(container.cube());
  EXPECT_TRUE(container.WasNodeActive(view));
}

// The container has no cube here, so the order of the checks shows: a null stream or a null target
// is reported first, and the lack of a cube only when the argument is valid. The casts pick the
// overload, as a bare nullptr would not name one.
TEST_F(MicroCubeTest, SavingNeedsAStreamAndACube) {
  TZervaMicroCube container(nullptr);
  TMemoryStream out;
  EXPECT_EQ(message_of([&] { container.SaveMetaData(static_cast<TStream*>(nullptr)); }), "Bad argument stream.");
  EXPECT_EQ(message_of([&] { container.SaveMetaData(&out); }), "No Cube defined in microcube.");
  TZervaCube other(nullptr);
  EXPECT_EQ(message_of([&] { container.Bind(&other, false); }), "No Cube defined in microcube.");
  EXPECT_EQ(message_of([&] { container.Bind(static_cast<TZervaCube*>(nullptr), false); }), "Bad argument DestCube.");
}

// A saved form and a second form of the same shape to bind onto.
class MicroCubeBindTest : public MicroCubeTest {
 protected:
  // Slice1 with View1 (active) and View2, Slice2 (active, no views).
  void build(TComponent* form, bool active_views) {
    // View1 is transposed as a mark: a destination view starts without it, so finding it there
    // proves that the settings were copied.
    TZervaCube* cube = make_cube(form, true);
    TZervaSlice* slice1 = make_slice(form, cube, "Slice1");
    TExternalView* view1 = make_view(form, slice1, "View1");
    view1->set_transposed(true);
    make_view(form, slice1, "View2");
    make_slice(form, cube, "Slice2");
    if (active_views) {
      view1->set_active(true);
      find<TZervaSlice>(form, "Slice2")->set_active(true);
    }
  }
  // The destination: the same tree without fields, views showing nothing.
  static TZervaCube* destination(TComponent* form) {
    // The nodes are created in the same order and nesting as in build(), but without dimensions or
    // facts, so whatever a test finds on them afterwards came from the binding. The names let the
    // tests look the nodes up.
    auto* cube = new TZervaCube(form);
    auto* slice1 = new TZervaSlice(form, cube);
    slice1->SetName("Slice1");
    for (const char* name : {"View1", "View2"}) {
      auto* view = new TExternalView(form);
      view->SetName(name);
      view->set_slice(slice1);
    }
    (new TZervaSlice(form, cube))->SetName("Slice2");
    return cube;
  }
  // Loads the saved metadata into container and gives its cube the data.
  void load_saved(TZervaMicroCube& container, bool active_views) {
    // The source form is destroyed when this helper returns. What the tests bind later can
    // therefore come only from the saved metadata and the imported file, not from the form.
    TComponent source(nullptr);
    build(&source, active_views);
    TMemoryStream text;
    save(find<TZervaCube>(&source, "Cube"), text);
    container.LoadMetaData(&text);
    // Loading restores the tree without data, and an inactive cube would have nothing to hand over
    // to the destination in Bind.
    load(container.cube());
  }
};

// With true as second argument, Bind does both steps in one call: it copies the tree and activates
// the nodes that were active when the metadata was saved.
TEST_F(MicroCubeBindTest, BindCopiesTheTreeAndActivatesWhatWasActive) {
  TZervaMicroCube container(nullptr);
  load_saved(container, true);
  TComponent form(nullptr);
  TZervaCube* dest = destination(&form);
  EXPECT_TRUE(container.Bind(dest, true));
  EXPECT_TRUE(dest->get_active());
  EXPECT_FALSE(container.cube()->get_active());  // its engine cube moved over
  EXPECT_EQ(dest->get_dims()->Count(), 3);
  auto* slice1 = find<TZervaSlice>(&form, "Slice1");
  // The destination slice started with no dimensions; the two are A and B from make_slice.
  EXPECT_EQ(slice1->get_dims()->Count(), 2);
  EXPECT_TRUE(find<TZervaView>(&form, "View1")->get_active());
  EXPECT_TRUE(find<TZervaView>(&form, "View1")->get_transposed());
  // View2 was inactive when saved and must stay so, although its cube and slice are active now.
  EXPECT_FALSE(find<TZervaView>(&form, "View2")->get_active());
  EXPECT_TRUE(find<TZervaSlice>(&form, "Slice2")->get_active());
  // Activation used the pattern up, so a later ActivatePending finds nothing to do and returns
  // false.
  EXPECT_EQ(container.pending_pattern(), "");
  EXPECT_FALSE(container.ActivatePending(true));  // nothing left pending
}

TEST_F(MicroCubeBindTest, ActivatePendingAllActivatesEveryPendingNodeOnce) {
  TZervaMicroCube container(nullptr);
  load_saved(container, true);
  TComponent form(nullptr);
  TZervaCube* dest = destination(&form);
  // With false the tree is bound but no view is activated; which nodes were active is kept as a
  // pattern for a later ActivatePending.
  EXPECT_TRUE(container.Bind(dest, false));
  // Cube, Slice1, View1, View2, Slice2: a node counts as active through an
  // active node below it.
  EXPECT_EQ(container.pending_pattern(), "AAAIA");
  EXPECT_FALSE(find<TZervaView>(&form, "View1")->get_active());
  // The argument true overrides the pattern: View2 is activated too, although its letter is I. The
  // call uses the pattern up, so repeating it returns false.
  EXPECT_TRUE(container.ActivatePending(true));
  EXPECT_TRUE(find<TZervaView>(&form, "View2")->get_active());
  EXPECT_TRUE(find<TZervaSlice>(&form, "Slice1")->get_active());
  EXPECT_FALSE(container.ActivatePending(true));
}

// The cube was active when saved but no view or slice was, so the text is present and empty. That
// is a statement that nothing was active, unlike the missing text that means ActivateAll.
TEST_F(MicroCubeBindTest, AnEmptyActiveNodesTextActivatesNothingButStaysPending) {
  TZervaMicroCube container(nullptr);
  load_saved(container, false);
  // An empty text gets no enclosing semicolons, so it can be told from a text that holds names.
  EXPECT_EQ(container.active_nodes(), "");
  TComponent form(nullptr);
  TZervaCube* dest = destination(&form);
  EXPECT_TRUE(container.Bind(dest, true));
  EXPECT_FALSE(find<TZervaSlice>(&form, "Slice2")->get_active());
  // Five nodes, each marked I. Bind was asked to activate but had nothing marked A, and in that
  // case the pattern is kept, so the user can still activate the whole tree with
  // ActivatePending(true).
  EXPECT_EQ(container.pending_pattern(), "IIIII");
  EXPECT_FALSE(container.WasNodeActive(find<TNodeComponent>(&container, "Slice2")));
  EXPECT_TRUE(container.ActivatePending(true));
  EXPECT_TRUE(find<TZervaView>(&form, "View1")->get_active());
}

TEST_F(MicroCubeBindTest, BindRefusesItsOwnCubeAndAnActiveOne) {
  TZervaMicroCube container(nullptr);
  load_saved(container, true);
  // Binding the container's cube onto itself is not an error: the call returns false and the cube
  // keeps its data.
  EXPECT_FALSE(container.Bind(container.cube(), true));
  EXPECT_TRUE(container.cube()->get_active());
  TComponent form(nullptr);
  TZervaCube* active = make_cube(&form, true);
  // A destination that already holds data is refused with an error before anything is copied onto
  // it.
  EXPECT_EQ(message_of([&] { container.Bind(active, true); }), "Cannot perform operation on active cube.");
  EXPECT_EQ(message_of([&] { TZervaMicroCube::Bind(nullptr, active); }), "Bad argument DestNode.");
  EXPECT_EQ(message_of([&] { TZervaMicroCube::Bind(active, nullptr); }), "Bad argument SrcNode.");
  // The cast selects the overload that takes two nodes. A pointer also converts to bool, so
  // without it the overload taking a cube and a flag would compete for this call. Binding a node
  // to itself returns false.
  EXPECT_FALSE(TZervaMicroCube::Bind(static_cast<TNodeComponent*>(active), active));
}

// Uses the static form, which needs no container and copies directly from one live form to
// another. The pair of views is just the entry point; the rest is reached from there.
TEST_F(MicroCubeBindTest, TreeBindingOfAViewBindsItsAncestorsAndFollowingSiblings) {
  TComponent source(nullptr);
  build(&source, false);
  TComponent form(nullptr);
  TZervaCube* dest = destination(&form);
  // View1 binds the cube and Slice1 above it, View1 itself and View2 after
  // it, and Slice2 after Slice1.
  EXPECT_TRUE(TZervaMicroCube::Bind(find<TNodeComponent>(&form, "View1"), find<TNodeComponent>(&source, "View1")));
  EXPECT_EQ(dest->get_dims()->Count(), 3);
  // Slice2 was never passed to Bind; its two dimensions show that the siblings of an ancestor are
  // bound as well.
  EXPECT_EQ(find<TZervaSlice>(&form, "Slice2")->get_dims()->Count(), 2);
  EXPECT_TRUE(find<TZervaView>(&form, "View1")->get_transposed());
}

// A grid is not a node of the cube's tree, but its view is. The view is therefore stored as a
// client object under the slice with the grid inside it, and loading has to turn the pair back
// into a single grid with its view.
TEST_F(MicroCubeTest, AGridTravelsAsItsViewsClient) {
  TComponent form(nullptr);
  TZervaCube* cube = make_cube(&form, true);
  TZervaSlice* slice = make_slice(&form, cube, "Slice1");
  auto* grid = new TZervaGrid(&form);
  grid->SetName("Grid1");
  // These settings belong to the grid and those made on its view further down belong to the view,
  // so both halves of the stored pair are checked after loading.
  grid->set_can_pivot(false);
  grid->set_user_total_str("All");
  grid->get_header()->set_visible(true);
  TGridView* view = grid->get_view();
  view->SetName("GridView1");
  view->set_slice(slice);
  view->get_facts()->Add("S", "")->set_visible(true);
  view->set_transposed(true);
  view->set_active(true);
  TMemoryStream text;
  save(cube, text);
  const AnsiString written = text_of(text);
  // The view appears under its own name but with the client's class, not as a TGridView.
  EXPECT_NE(written.find("object GridView1: TZervaViewGridClient"), AnsiString::npos) << written;
  EXPECT_NE(written.find("object Grid1: TZervaGrid"), AnsiString::npos);

  TZervaMicroCube container(nullptr);
  container.LoadMetaData(&text);
  // The client brings a grid of its own, so reading the stored grid as a further component would
  // leave two. Counting the components finds such a leftover, which a search by name could miss.
  int grids = 0;
  for (int i = 0; i < container.ComponentCount(); ++i)
    if (dynamic_cast<TZervaGrid*>(container.Components(i))) ++grids;
  EXPECT_EQ(grids, 1);  // the stored grid was read into the client grid
  auto* loaded = find<TZervaGrid>(&container, "Grid1");
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->get_can_pivot());
  EXPECT_EQ(loaded->get_user_total_str(), "All");
  EXPECT_TRUE(loaded->get_header()->get_visible());
  TGridView* loaded_view = loaded->get_view();
  EXPECT_EQ(loaded_view->Name(), "GridView1");
  EXPECT_TRUE(loaded_view->get_transposed());
  // The link between view and slice is restored inside the container, to the loaded slice and not
  // to the one on the form.
  EXPECT_EQ(loaded_view->parent_node(), find<TZervaSlice>(&container, "Slice1"));
  EXPECT_TRUE(container.WasNodeActive(loaded_view));

  // Bound onto a form with a grid of its own, the grid and its view take
  // the stored settings and the view is activated.
  load(container.cube());
  // None of these nodes is given a name, so the match with the stored tree cannot rest on equal
  // names.
  TComponent dest_form(nullptr);
  auto* dest = new TZervaCube(&dest_form);
  auto* dest_slice = new TZervaSlice(&dest_form, dest);
  auto* dest_grid = new TZervaGrid(&dest_form);
  dest_grid->get_view()->set_slice(dest_slice);
  EXPECT_TRUE(container.Bind(dest, true));
  EXPECT_FALSE(dest_grid->get_can_pivot());
  EXPECT_TRUE(dest_grid->get_view()->get_transposed());
  EXPECT_TRUE(dest_grid->get_view()->get_active());
}

// A form with everything the container stores: a holder, a stylesheet with
// rules and conditions and one based on it, the cube, two slices, an
// external view and a grid.
class MicroCubeModelTest : public MicroCubeTest {
 protected:
  // Builds the objects in the order of their references: styles before the sheet that uses them,
  // the base sheet before the derived one, and slices before their views. The returned cube
  // belongs to the form, which must outlive any use of it.
  TZervaCube* build(TComponent* form) {
    auto* holder = new TZervaStyleHolder(form);
    holder->SetName("Styles1");
    holder->add("Red")->get_bkcolor().set_value(clRed);
    holder->add("Blue")->get_format().set_value("0.0");
    auto* sheet = new TZervaStylesheet(form);
    sheet->SetName("Sheet1");
    sheet->set_styleholder(holder);
    sheet->get_rules().Add(holder->find("Red"), std::make_unique<TComparatorCondition>(10, co_GT));
    // The range runs from 1 to 5 with just the upper bound included. The unequal bounds make a
    // swap or a lost flag visible after loading.
    sheet->get_rules().Add(holder->find("Blue"), std::make_unique<TRangeCondition>(1, 5, TValueBounds{vb_Upper}));
    sheet->get_status_texts().set_use_parent(false);
    sheet->get_status_texts().set_status_text(cscNullValue, "(null)");
    auto* derived = new TZervaStylesheet(form);
    derived->SetName("Sheet2");
    // The derived sheet refers to the first one, and its rule takes a style from the same holder.
    // Loading has to join these references to the loaded objects again.
    derived->set_base_stylesheet(sheet);
    derived->get_rules().Add(holder->find("Red"), std::make_unique<TCellTypeCondition>(dpcRoot));

    TZervaCube* cube = make_cube(form, true);
    TExternalView* view = make_view(form, make_slice(form, cube, "Slice1"), "ViewA");
    // ViewA uses the derived sheet and the grid's view the base sheet. Both sheets are thus
    // reachable in more than one way, which is how a careless save would store one of them twice.
    view->set_stylesheet(derived);
    view->set_active(true);
    auto* grid = new TZervaGrid(form);
    grid->SetName("Grid1");
    grid->set_can_expand(false);
    TGridView* grid_view = grid->get_view();
    grid_view->SetName("GridView1");
    grid_view->set_slice(make_slice(form, cube, "Slice2"));
    grid_view->get_facts()->Add("S", "")->set_visible(true);
    grid_view->set_stylesheet(sheet);
    return cube;
  }
};

// Runs the same checks on the text form and on the binary form made from it, so a difference
// between the two readers shows up in the second pass.
TEST_F(MicroCubeModelTest, TheWholeModelRoundTripsInTextAndBinaryForm) {
  TComponent form(nullptr);
  TMemoryStream text;
  save(build(&form), text);
  TMemoryStream binary;
  ObjectTextToBinary(&text, &binary);
  for (TMemoryStream* stream : {&text, &binary}) {
    stream->SetPosition(0);
    TZervaMicroCube container(nullptr);
    container.LoadMetaData(stream);
    auto* holder = find<TZervaStyleHolder>(&container, "Styles1");
    auto* sheet = find<TZervaStylesheet>(&container, "Sheet1");
    auto* derived = find<TZervaStylesheet>(&container, "Sheet2");
    ASSERT_TRUE(holder && sheet && derived) << text_of(text);
    // A second copy of Sheet2 would clash with the first and get a number added to its name, which
    // is what this search looks for.
    EXPECT_EQ(find<TComponent>(&container, "Sheet22"), nullptr);  // each stylesheet once
    EXPECT_EQ(holder->find("Red")->get_bkcolor().get_value(), clRed);
    EXPECT_EQ(holder->find("Blue")->get_format().get_value(), "0.0");
    EXPECT_EQ(sheet->get_styleholder(), holder);
    EXPECT_EQ(sheet->get_status_texts().get_status_text(cscNullValue), "(null)");
    ASSERT_EQ(sheet->get_rules().Count(), 2);
    // Compares pointers: the rule must refer to the very style object in the loaded holder. A copy
    // with equal values would not follow later changes of the style.
    EXPECT_EQ(sheet->get_rules().get_item(0)->get_style(), holder->find("Red"));
    auto* comparator = dynamic_cast<TComparatorCondition*>(sheet->get_rules().get_item(0)->peek_condition());
    ASSERT_NE(comparator, nullptr);
    EXPECT_EQ(comparator->get_value(), 10);
    EXPECT_EQ(comparator->get_operator(), co_GT);
    auto* range = dynamic_cast<TRangeCondition*>(sheet->get_rules().get_item(1)->peek_condition());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->get_bound(true), 5);
    EXPECT_EQ(range->get_include_bounds(), TValueBounds{vb_Upper});
    EXPECT_EQ(derived->get_base_stylesheet(), sheet);
    ASSERT_EQ(derived->get_rules().Count(), 1);
    EXPECT_NE(dynamic_cast<TCellTypeCondition*>(derived->get_rules().get_item(0)->peek_condition()), nullptr);

    EXPECT_EQ(find<TZervaView>(&container, "ViewA")->get_stylesheet(), derived);
    auto* grid = find<TZervaGrid>(&container, "Grid1");
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->get_can_expand());
    EXPECT_EQ(grid->get_view()->get_stylesheet(), sheet);
    EXPECT_EQ(grid->get_view()->parent_node(), find<TZervaSlice>(&container, "Slice2"));
    // The grid's view was never activated, so just ViewA is listed.
    EXPECT_EQ(container.active_nodes(), ";ViewA;;");
  }
}

// The original writes font charsets by name and the upper half of texts as
// Windows-1252 #n; its metadata loads in text and in binary form.
TEST_F(MicroCubeModelTest, MetadataOfTheOriginalReadsCharsetNamesAndCodePageTexts) {
  TComponent form(nullptr);
  TZervaCube* cube = build(&form);
  // Gives one font a charset whose name is known, so that the rewritten text is certain to contain
  // RUSSIAN_CHARSET.
  find<TZervaStyleHolder>(&form, "Styles1")->find("Red")->get_font().SetCharset(204);
  TMemoryStream ours;
  save(cube, ours);
  std::string original = text_of(ours);
  const std::regex charset("Charset = (\\d+)");
  int charsets = 0;
  std::string named;
  // The matches refer to places inside the string they were found in, so that string must not
  // change during the loop. The new text is collected in a separate string.
  std::sregex_iterator it(original.begin(), original.end(), charset), end;
  size_t at = 0;
  for (; it != end; ++it, ++charsets) {
    AnsiString ident;
    ASSERT_TRUE(CharsetToIdent(std::stoi((*it)[1].str()), ident)) << (*it)[0].str();
    // Copies the text between the previous match and this one unchanged, then writes the name in
    // place of the number: "Charset = 204" becomes "Charset = RUSSIAN_CHARSET". The position after
    // the match is kept for the next turn.
    named += original.substr(at, static_cast<size_t>(it->position()) - at) + "Charset = " + ident;
    at = static_cast<size_t>(it->position() + it->length());
  }
  // The part behind the last match is not covered by the loop; without this line the text would
  // lose its end.
  named += original.substr(at);
  ASSERT_GT(charsets, 0) << original;
  const std::string red_title = "Title = 'Red'";
  ASSERT_NE(named.find(red_title), std::string::npos) << named;
  // In Windows-1252, 223 is the sharp s and 128 the euro sign. Both lie above 127, where the code
  // page and Unicode or UTF-8 bytes can differ, so a reader that copied the numbers as bytes would
  // be found out.
  named.replace(named.find(red_title), red_title.size(), "Title = 'Gro'#223'e '#128");
  ASSERT_NE(named.find("Charset = RUSSIAN_CHARSET"), std::string::npos) << named;

  TMemoryStream text;
  text.WriteBuffer(named.data(), static_cast<int64_t>(named.size()));
  text.SetPosition(0);
  TMemoryStream binary;
  ObjectTextToBinary(&text, &binary);
  for (TMemoryStream* stream : {&text, &binary}) {
    stream->SetPosition(0);
    TZervaMicroCube container(nullptr);
    container.LoadMetaData(stream);
    auto* holder = find<TZervaStyleHolder>(&container, "Styles1");
    ASSERT_NE(holder, nullptr);
    // The loaded title is UTF-8: C3 9F for the sharp s and E2 82 AC for the euro sign. The literal
    // is split before the "e" because the letter is also a hexadecimal digit and would otherwise
    // be taken into the escape.
    TZervaStyle* renamed = holder->find("Gro\xC3\x9F" "e \xE2\x82\xAC");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->get_font().Charset(), 204);
    EXPECT_EQ(renamed->get_bkcolor().get_value(), clRed);
    ASSERT_NE(find<TZervaGrid>(&container, "Grid1"), nullptr);
  }
}

// The container only refers to the objects of a form. When one of them is freed by its owner, it
// has to drop out of the container's list, or the next save would follow a dangling pointer.
TEST_F(MicroCubeModelTest, ADestroyedStyleHolderLeavesTheReferences) {
  TComponent form(nullptr);
  TZervaMicroCube container(nullptr, build(&form));
  // Styles1, Sheet1 (Sheet2 travels as its child), the cube.
  ASSERT_EQ(container.stored_child_count(), 3);
  EXPECT_EQ(container.stored_child(0), find<TComponent>(&form, "Styles1"));
  find<TComponent>(&form, "Styles1")->Free();
  EXPECT_EQ(container.stored_child_count(), 2);
  // The remaining children move up, so index 0 now gives the stylesheet and there is no gap in the
  // list.
  EXPECT_EQ(container.stored_child(0), find<TComponent>(&form, "Sheet1"));
  TMemoryStream text;
  container.SaveMetaData(&text);
  EXPECT_EQ(text_of(text).find("TZervaStyleHolder"), AnsiString::npos);
}

TEST_F(MicroCubeTest, LoadingAgainFreesThePreviousLoad) {
  TComponent form(nullptr);
  TZervaCube* cube = make_cube(&form, true);
  make_view(&form, make_slice(&form, cube, "Slice1"), "ViewA");
  TMemoryStream text;
  save(cube, text);
  TZervaMicroCube container(nullptr);
  container.LoadMetaData(&text);
  // A weak reference can still be asked after its object is gone. A plain pointer to the first
  // view could not be tested once the second load has freed it.
  WRefPassive::TWeakRefBase<TWRefComponent> first_view(find<TWRefComponent>(&container, "ViewA"));
  // After the renaming, a search for "ViewA" cannot find the first view, so a hit further down
  // must be the newly loaded one.
  first_view.get()->SetName("Renamed");
  const int count = container.ComponentCount();
  text.SetPosition(0);
  container.LoadMetaData(&text);
  EXPECT_FALSE(first_view.alive());
  // An equal count shows that repeated loading does not pile up components in the container.
  EXPECT_EQ(container.ComponentCount(), count);
  EXPECT_NE(find<TComponent>(&container, "ViewA"), nullptr);  // not ViewA2
  EXPECT_NE(container.get_child(0), nullptr);
  // Giving up the cube also frees the slice and the view loaded with it, and the container owns
  // nothing afterwards.
  container.set_cube(nullptr);
  EXPECT_EQ(container.ComponentCount(), 0);
}

// Outside the container, linked to it and to a loaded view: logs the class
// and name of each component it is told goes.
class TRemovalLog : public TComponent {
 public:
  using TComponent::TComponent;
  // Each entry has the form "class name", in the order of arrival, so the tests compare both who
  // went and when.
  std::vector<std::string> told;

 protected:
  // The entry is written before the base class handles the notification, while the component can
  // still report its class and name.
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == opRemove) told.push_back(component->ClassName() + " " + component->Name());
    TComponent::Notification(component, operation);
  }
};

// A container of many loaded views freed by delete, by a std::unique_ptr or
// on the stack tells its watchers what Free() tells them, in the same order
// and with the container's full class.
TEST_F(MicroCubeTest, AContainerDeletedTellsWhatFreeTells) {
  TMemoryStream text;
  save_views(20, text);
  // The container is reported first and the view second, because the container announces its end
  // before it frees what it owns. The full class name shows that the message is sent while the
  // object is still a complete TZervaMicroCube.
  const std::vector<std::string> expected = {"TZervaMicroCube Container", "TExternalView View7"};
  const auto load = [&text](TZervaMicroCube& container) {
    text.SetPosition(0);
    container.SetName("Container");
    container.LoadMetaData(&text);
  };
  enum TWay { kFree, kDelete, kUniquePtr, kStack };
  for (TWay way : {kFree, kDelete, kUniquePtr, kStack}) {
    SCOPED_TRACE(way);
    TRemovalLog log(nullptr);
    std::vector<const TPersistent*> gone;
    // A second observer besides the log: it records the address of an object when the object
    // itself goes, independent of the notifications between components.
    TFreeWatch watch([&gone](const TPersistent* object) { gone.push_back(object); });
    std::vector<const TPersistent*> watched;  // in the order they go
    const auto watch_loaded = [&](TZervaMicroCube& container) {
      load(container);
      TComponent* view = container.FindComponent("View7");
      ASSERT_NE(view, nullptr);
      log.FreeNotification(&container);
      log.FreeNotification(view);
      watch.Watch(view);
      watch.Watch(&container);
      // The reverse of the order in the log: the view is gone before the container, since the
      // container has to finish freeing its contents first.
      watched = {view, &container};
    };
    // The block ends the life of the stack container, so destruction is complete before the
    // expectations below are checked. In the other branch the three calls do the same.
    if (way == kStack) {
      TZervaMicroCube container(nullptr);
      watch_loaded(container);
    } else {
      auto* container = new TZervaMicroCube(nullptr);
      watch_loaded(*container);
      if (way == kFree) container->Free();
      if (way == kDelete) delete container;
      if (way == kUniquePtr) std::unique_ptr<TZervaMicroCube>{container}.reset();
    }
    EXPECT_EQ(log.told, expected);
    EXPECT_EQ(gone, watched);
  }
}

// Loading again tells a watcher outside the container of the loaded view
// that goes, and what the container owned before loading, which stays, of
// every loaded component.
TEST_F(MicroCubeTest, LoadingAgainTellsWhatGoes) {
  // One saved text serves both rounds and both loads in each, so it is rewound before each use.
  TMemoryStream text;
  save_views(20, text);
  for (bool owns_another : {false, true}) {
    SCOPED_TRACE(owns_another);
    TZervaMicroCube container(nullptr);
    // This log is owned by the container, which frees it at the end of the round. It was there
    // before the first load, so a reload must not take it for loaded content.
    TRemovalLog* stays = owns_another ? new TRemovalLog(&container) : nullptr;
    text.SetPosition(0);
    container.LoadMetaData(&text);
    // The count includes the log when there is one; subtracting it leaves the number of components
    // the load created.
    const size_t loaded = static_cast<size_t>(container.ComponentCount()) - (stays ? 1 : 0);
    TComponent* view = container.FindComponent("View7");
    ASSERT_NE(view, nullptr);
    TRemovalLog log(nullptr);
    log.FreeNotification(view);
    std::vector<const TPersistent*> gone;
    TFreeWatch watch([&gone](const TPersistent* object) { gone.push_back(object); });
    watch.Watch(view);
    text.SetPosition(0);
    container.LoadMetaData(&text);
    // The outside log registered for one view and hears of that view alone, not of the other
    // components that go.
    EXPECT_EQ(log.told, std::vector<std::string>{"TExternalView View7"});
    EXPECT_EQ(gone, std::vector<const TPersistent*>{view});
    EXPECT_NE(container.FindComponent("View7"), nullptr);
    if (!stays) continue;
    EXPECT_EQ(stays->Owner(), &container);
    // The inner log never asked for notifications; it gets them as a fellow component of the same
    // owner. The equal number means one message for each loaded component and none for the new
    // ones.
    EXPECT_EQ(stays->told.size(), loaded);
    EXPECT_NE(std::find(stays->told.begin(), stays->told.end(), "TExternalView View7"), stays->told.end());
  }
}

// Checks saving and loading by file name: the file must hold a complete tree after a successful
// save, and a failed one must not empty or shorten it.
TEST_F(MicroCubeTest, PathFormsKeepTheFileWholeOrUntouched) {
  TComponent form(nullptr);
  TZervaCube* cube = make_cube(&form, true);
  make_view(&form, make_slice(&form, cube, "Slice1"), "ViewA")->set_active(true);
  const std::string file = path_ + ".zmd";
  {
    TZervaMicroCube container(nullptr, cube);
    container.SaveMetaData(AnsiString(file));
  }
  TZervaMicroCube reloaded(nullptr);
  reloaded.LoadMetaData(AnsiString(file));
  ASSERT_NE(reloaded.cube(), nullptr);
  EXPECT_EQ(reloaded.active_nodes(), ";ViewA;;");

  // A save that fails (no cube) leaves the file as it was.
  TZervaMicroCube empty(nullptr);
  // This container has no cube, so saving fails. If the file were opened for writing before that
  // check, its old content would be lost, which the next load would reveal.
  EXPECT_ANY_THROW(empty.SaveMetaData(AnsiString(file)));
  TZervaMicroCube again(nullptr);
  again.LoadMetaData(AnsiString(file));
  EXPECT_NE(again.cube(), nullptr);
  // The fixture removes just its own data file, so this one is deleted here. The last load then
  // runs against a missing file and must raise an error.
  std::remove(file.c_str());
  EXPECT_ANY_THROW(again.LoadMetaData(AnsiString(file)));
}

// ---- untrusted metadata ----

TEST_F(MicroCubeTest, AComponentUnderTheWrongParentIsRefused) {
  // The text is well formed but puts a slice directly under the container, where its parent would
  // have to be a cube. The message names both classes.
  TMemoryStream in;
  const AnsiString text =
      "object TMetaDataObject\n object M: TZervaMicroCube\n object S: TZervaSlice\n end\n end\nend\n";
  in.Write(text.data(), static_cast<int32_t>(text.size()));
  in.SetPosition(0);
  TZervaMicroCube container(nullptr);
  EXPECT_EQ(message_of([&] { container.LoadMetaData(&in); }),
            "Invalid parent 'TZervaMicroCube' for meta object 'TZervaSlice'.");
  EXPECT_EQ(container.cube(), nullptr);
  // Taken after the first failure and compared after the second: failed loads must not add up in
  // the container.
  const int left = container.ComponentCount();
  in.SetPosition(0);
  EXPECT_ANY_THROW(container.LoadMetaData(&in));
  EXPECT_EQ(container.ComponentCount(), left);  // the failed load's slice was freed
}

// A stylesheet's conditions naming classes that are no conditions.
struct WrongBaseCase {
  const char* name;
  // Goes into the text twice, as the value of __ItemData__ and as the name of the property that
  // follows it, because a stored item announces its class before its content.
  const char* item_class;
  // The expected message, or "no error" for a class that is skipped; that is what message_of
  // returns when nothing is thrown.
  const char* error;
};

// A failing case prints as its name.
void PrintTo(const WrongBaseCase& c, std::ostream* os) { *os << c.name; }

class WrongBaseTest : public MicroCubeTest, public ::testing::WithParamInterface<WrongBaseCase> {};

// The class name of a collection item comes from the file, so it must be checked before an object
// is created from it. Each case puts a different unsuitable class where a condition belongs.
TEST_P(WrongBaseTest, NothingOfAWrongClassIsMade) {
  const WrongBaseCase& c = GetParam();
  // Makes sure the class can be found by name. The first case needs this: an unregistered class
  // would be skipped as unknown and never reach the check for the wrong base.
  RegisterClass(TZervaStylesheet::StaticClass());
  const AnsiString text = AnsiString("object TMetaDataObject\n object M: TZervaMicroCube\n") +
                          " object Sheet1: TZervaStylesheet\n  Conditions = <\n   item\n" + "    __ItemData__ = '" +
                          c.item_class + "'\n    " + c.item_class + " = Null\n    __ItemEnd__ = 0\n   end>\n" +
                          " end\n end\nend\n";
  TMemoryStream in;
  in.Write(text.data(), static_cast<int32_t>(text.size()));
  in.SetPosition(0);
  TZervaMicroCube container(nullptr);
  EXPECT_EQ(message_of([&] { container.LoadMetaData(&in); }), c.error);
  auto* sheet = find<TZervaStylesheet>(&container, "Sheet1");
  ASSERT_NE(sheet, nullptr);
  // The sheet stays in the container even when the load was refused, so it can be asked directly
  // whether a child was created under it.
  EXPECT_EQ(sheet->ComponentCount(), 0);  // nothing was made under it
  EXPECT_EQ(container.ComponentCount(), 1);
}

// The last argument turns the name of a case into the suffix of the test's name. GoogleTest
// requires such names to be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrongBaseTest,
    ::testing::Values(
        // Registered with the class registry but no condition: refused before it is made.
        WrongBaseCase{"ARegisteredComponent", "TZervaStylesheet",
                      "Invalid component collection child, class 'TZervaCondition' expected but 'TZervaStylesheet' found."},
        // A stored type that only the meta-object registry knows is skipped.
        WrongBaseCase{"AStoredTypeOnly", "TZervaMicroCube", "no error"},
        WrongBaseCase{"AnUnknownCondition", "TFooCondition", "no error"}),
    [](const ::testing::TestParamInfo<WrongBaseCase>& param_info) { return param_info.param.name; });

// Damages the binary form, where lengths and type marks are single bytes, so a small change can
// shift the meaning of everything behind it.
TEST_F(MicroCubeTest, DamagedMetadataNeverCrashes) {
  TComponent form(nullptr);
  TZervaCube* cube = make_cube(&form, true);
  TZervaSlice* slice = make_slice(&form, cube, "Slice1");
  make_view(&form, slice, "ViewA")->set_active(true);
  TMemoryStream text;
  save(cube, text);
  TMemoryStream binary;
  ObjectTextToBinary(&text, &binary);
  const AnsiString whole = text_of(binary);
  std::mt19937 random(1214);
  for (int round = 0; round < 600; ++round) {
    AnsiString bytes = whole;
    // One to three changes per round. The check for an empty string is needed because the position
    // is taken modulo the size, and a modulo by zero is undefined.
    for (int e = 1 + static_cast<int>(random() % 3); e > 0 && !bytes.empty(); --e) {
      const size_t at = random() % bytes.size();
      // Half of the changes overwrite a byte and keep the length. The others remove one to six
      // bytes, or fewer at the end of the data, and thereby move the rest.
      if (random() % 2)
        bytes[at] = static_cast<char>(random());
      else
        bytes.erase(at, 1 + random() % 6);
    }
    TMemoryStream in;
    in.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    in.SetPosition(0);
    // A new container for each round, so that destroying a half-loaded tree is tested along with
    // the loading.
    TZervaMicroCube container(nullptr);
    // Loading may succeed or fail with a library error; both are fine. A crash, or an exception of
    // another type, ends the test as a failure.
    try {
      container.LoadMetaData(&in);
    } catch (const Exception&) {
    }
  }
}

}  // namespace
