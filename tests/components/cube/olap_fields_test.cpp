// Field collections: names, generated names, the change protocol with its
// codes and brackets, refusals, loading, moves between collections, copies,
// sorted order and the site of an item.
#include "components/cube/olap_fields.h"

#include <gtest/gtest.h>

#include "cube_fixture.h"
#include "components/foundation/zerva_message_ids.h"
#include "platform/classes/string_list.h"

namespace {

using cube_test::Change;
using cube_test::error_of;
using cube_test::TTestCube;
using Changes = std::vector<Change>;

// Short form for the expected codes below, which combine as bit sets. 83 is 64+16+2+1, 147 is
// 128+16+2+1 and 211 is 128+64+16+2+1, so 211 already contains the bits of the other two.
constexpr unsigned B = fcc_Bracket;

// Each test gets a fresh cube that records in changes what its collections announce (before is
// true) and report (before is false). A test clears the list after its preparations, so that only
// the operation under test is compared.
class OLAPFieldsTest : public ::testing::Test {
 protected:
  // The collection takes the name by pointer, where null asks for a generated name, so the text
  // needs a variable of its own to point at.
  TCubeDim* add(const char* name) {
    const AnsiString text = name;
    return dims()->add(&text);
  }
  // Needs a collection with at least one item, as the index would otherwise be -1.
  TCubeDim* last() { return dims()->Items(dims()->Count() - 1); }
  TCubeDims* dims() { return cube.get_dims(); }
  // Joins the names in collection order, so one comparison checks content, order and count
  // together.
  AnsiString names() {
    TStringList list;
    dims()->GetFieldNames(&list);
    AnsiString all;
    for (int i = 0; i < list.Count(); ++i) all += (i ? "," : "") + list.Strings(i);
    return all;
  }

  TTestCube cube{nullptr};
};

// The first item gives up DIM000 and takes DIM001. The next generated name is DIM002: the taken
// number is skipped and the freed DIM000 is not used again.
TEST_F(OLAPFieldsTest, GeneratedNamesSkipTakenOnes) {
  TCubeDim* first = dims()->add(nullptr);
  EXPECT_EQ(first->FieldName(), "DIM000");
  first->set_name("DIM001");
  EXPECT_EQ(dims()->add(nullptr)->FieldName(), "DIM002");
  // An item made by code with the collection joins the same way.
  TCubeDim* made = new TCubeDim(dims());
  EXPECT_EQ(made->FieldName(), "DIM003");
  EXPECT_EQ(dims()->Find("DIM003"), made);
  EXPECT_EQ(names(), "DIM001,DIM002,DIM003");
}

TEST_F(OLAPFieldsTest, DuplicateNameLeavesTheCollectionUnchanged) {
  const AnsiString sales = "Sales";
  dims()->add(&sales);
  const AnsiString lower = "sales";
  TCubeDim* other = dims()->add(&lower);  // names differ by case only
  cube.changes.clear();

  EXPECT_EQ(error_of([&] { dims()->add(&sales); }), ERR_FLD_DUPLICATE);
  EXPECT_EQ(dims()->Count(), 2);
  // Announced, but a failed add reports nothing afterwards.
  EXPECT_EQ(cube.changes, (Changes{{83, true}}));

  // The name is trimmed before the comparison, so " Sales " collides with item 0. The checks that
  // follow cover the item, the lookup by name and the order, as a refused rename must alter none
  // of them.
  EXPECT_EQ(error_of([&] { other->set_name(" Sales "); }), ERR_FLD_DUPLICATE);
  EXPECT_EQ(other->FieldName(), "sales");
  EXPECT_EQ(dims()->Find("sales"), other);
  EXPECT_EQ(dims()->Find("Sales"), dims()->Items(0));
  EXPECT_EQ(names(), "Sales,sales");
}

// A missing name gives null unless the second argument asks for an error.
TEST_F(OLAPFieldsTest, FindAndIndexOf) {
  TCubeDim* a = add("A");
  EXPECT_EQ(dims()->Find(""), nullptr);
  EXPECT_EQ(dims()->Find("B"), nullptr);
  try {
    dims()->Find("B", true);
    FAIL();
  } catch (const EOLAPFieldError& e) {
    EXPECT_EQ(e.Message, "Field 'B' not found.");
  }
  EXPECT_EQ(dims()->IndexOf(a), 0);
  TTestCube other(nullptr);
  // An item of another collection is answered like null, with -1 and no error.
  EXPECT_EQ(other.get_dims()->IndexOf(a), -1);
  EXPECT_EQ(dims()->IndexOf(nullptr), -1);
}

TEST_F(OLAPFieldsTest, RenameAnnouncesAndReportsOnce) {
  TCubeDim* dim = add("Region");
  cube.changes.clear();
  // Neither call is a change: the second text equals the present name once its blanks and tab are
  // trimmed.
  dim->set_name("Region");
  dim->set_name("  Region\t");
  EXPECT_TRUE(cube.changes.empty());

  dim->set_name(" Area ");
  EXPECT_EQ(dim->FieldName(), "Area");
  // A lone rename reports its plain code; the bracket flag appears in the reports of operations
  // that run inside an update bracket.
  EXPECT_EQ(cube.changes, (Changes{{211, true}, {211, false}}));
  EXPECT_EQ(dims()->Find("Area"), dim);
  EXPECT_EQ(dims()->Find("Region"), nullptr);
}

// What each operation announces before and reports after it.
TEST_F(OLAPFieldsTest, ChangeCodesOfEachOperation) {
  const AnsiString name = "A";
  dims()->add(&name);
  // Giving the name is part of the add: only 83 is announced, and the single closing report joins
  // the add and the rename.
  EXPECT_EQ(cube.changes, (Changes{{83, true}, {B | 83 | 211, false}}));

  cube.changes.clear();
  dims()->add(nullptr);
  // A generated name does not count as a rename, so 211 is absent.
  EXPECT_EQ(cube.changes, (Changes{{83, true}, {B | 83, false}}));

  cube.changes.clear();
  last()->Free();
  // Freeing an item is announced twice, first as 130 and then as 147, but the report carries 147
  // only.
  EXPECT_EQ(cube.changes, (Changes{{130, true}, {147, true}, {B | 147, false}}));

  add("B");
  cube.changes.clear();
  dims()->Clear();
  EXPECT_EQ(dims()->Count(), 0);
  // Two items go, A and B, with one announcement and one report for the whole operation.
  EXPECT_EQ(cube.changes, (Changes{{179, true}, {B | 147, false}}));

  cube.changes.clear();
  dims()->Clear();
  // Clearing an empty collection is still announced, but nothing changed and so no report follows.
  EXPECT_EQ(cube.changes, (Changes{{179, true}}));
}

TEST_F(OLAPFieldsTest, OneReportPerBracket) {
  TCubeDim* a = add("A");
  TCubeDim* b = add("B");
  cube.changes.clear();
  {
    // A bracket in which nothing changes ends without a report.
    TOLAPFields::Updating bracket(dims());
  }
  EXPECT_TRUE(cube.changes.empty());

  dims()->BeginUpdate();
  dims()->BeginUpdate();
  a->set_name("A2");
  b->set_name("B2");
  dims()->EndUpdate();
  // The inner EndUpdate reports nothing, as the outer bracket is still open. Announcements are not
  // held back: each rename made its own at once.
  EXPECT_EQ(cube.changes, (Changes{{211, true}, {211, true}}));
  dims()->EndUpdate();
  EXPECT_EQ(cube.changes.back(), (Change{B | 211, false}));
  EXPECT_EQ(cube.changes.size(), 3u);

  // A silent section stops announcements, not the report.
  cube.changes.clear();
  {
    TOLAPFields::Updating bracket(dims(), true);
    a->set_name("A3");
  }
  EXPECT_EQ(cube.changes, (Changes{{B | 211, false}}));
}

// The cube refuses the code set in refuse by raising error 65 during the announcement, which comes
// before the change. Name, lookup and count must therefore be as they were.
TEST_F(OLAPFieldsTest, RefusedChangeLeavesEverythingUnchanged) {
  TCubeDim* a = add("A");
  cube.changes.clear();
  cube.refuse = 211;
  EXPECT_EQ(error_of([&] { a->set_name("Z"); }), 65);
  EXPECT_EQ(a->FieldName(), "A");
  EXPECT_EQ(dims()->Find("A"), a);
  EXPECT_EQ(dims()->Find("Z"), nullptr);

  cube.refuse = 83;
  EXPECT_EQ(error_of([&] { dims()->add(nullptr); }), 65);
  // Here the constructor itself raises. The language then releases the storage, and the count
  // below shows that the unfinished item did not stay in the collection.
  EXPECT_EQ(error_of([&] { new TCubeDim(dims()); }), 65);
  EXPECT_EQ(dims()->Count(), 1);

  cube.refuse = 179;
  EXPECT_EQ(error_of([&] { dims()->Clear(); }), 65);
  EXPECT_EQ(dims()->Count(), 1);
  // Neither the refused announcements nor a closing report were recorded.
  EXPECT_TRUE(cube.changes.empty());
}

// Runs the operations that announce and report in the tests above, this time with the owner
// loading, and expects silence from them all.
TEST_F(OLAPFieldsTest, NoCallbacksWhileTheOwnerLoads) {
  cube.set_loading(true);
  TCubeDim* a = add("A");
  a->set_name("B");
  dims()->Add("C", oft_String);
  dims()->Clear();
  cube.set_loading(false);
  EXPECT_TRUE(cube.changes.empty());
}

// Each cube records its own changes, so the two sides of a move can be checked apart.
TEST_F(OLAPFieldsTest, MovingBetweenCollections) {
  TTestCube target(nullptr);
  TCubeDim* a = add("A");
  add("B");
  const AnsiString taken = "A";
  target.get_dims()->add(&taken);
  cube.changes.clear();
  target.changes.clear();

  // The target has an item of the name: nothing moves.
  EXPECT_EQ(error_of([&] { a->set_collection(target.get_dims()); }), ERR_FLD_DUPLICATE);
  EXPECT_EQ(dims()->IndexOf(a), 0);
  EXPECT_EQ(dims()->Find("A"), a);
  // The source hears nothing, so the name clash in the target is found before the source announces
  // a removal.
  EXPECT_TRUE(cube.changes.empty());

  target.get_dims()->Clear();
  target.changes.clear();
  a->set_collection(target.get_dims());
  EXPECT_EQ(target.get_dims()->Find("A"), a);
  EXPECT_EQ(dims()->Find("A"), nullptr);
  EXPECT_EQ(dims()->Count(), 1);
  // The source sees a removal in a bracket, the target a plain add. The item is the same object
  // before and after, not a copy.
  EXPECT_EQ(cube.changes, (Changes{{147, true}, {B | 147, false}}));
  EXPECT_EQ(target.changes, (Changes{{83, true}, {83, false}}));

  // A collection that does not hold fields is refused, and the item stays where it was.
  TOwnedCollection plain(nullptr, TCollectionItem::StaticClass());
  EXPECT_THROW(a->set_collection(&plain), EInvalidOperation);
  EXPECT_EQ(target.get_dims()->Find("A"), a);
}

TEST_F(OLAPFieldsTest, AssignCopiesAnotherCollection) {
  TTestCube source(nullptr);
  source.get_dims()->Add("Year", oft_Smallint, "Date", mt_y_split);
  source.get_dims()->Add("Date", oft_Date);
  add("Old");
  cube.changes.clear();

  dims()->Assign(source.get_dims());
  EXPECT_EQ(names(), "Year,Date");
  EXPECT_EQ(dims()->Items(0)->get_modifier(), mt_y_split);
  EXPECT_EQ(dims()->Items(0)->get_sourcename(), "Date");
  ASSERT_FALSE(cube.changes.empty());
  EXPECT_EQ(cube.changes.front(), (Change{fcc_All, true}));
  const Change last_change = cube.changes.back();
  EXPECT_FALSE(last_change.before);
  // The mask compares only the add, remove, rename and bracket bits, leaving the report free to
  // carry others.
  EXPECT_EQ(last_change.code & (B | 83 | 147 | 211), B | 83 | 147 | 211);
  // Every entry but the last is an announcement, so the whole copy gives exactly one report.
  for (size_t i = 0; i + 1 < cube.changes.size(); ++i) EXPECT_TRUE(cube.changes[i].before);

  cube.changes.clear();
  // Assigning a collection to itself must do nothing, not even announce.
  dims()->Assign(dims());
  EXPECT_TRUE(cube.changes.empty());
}

// Renames must move an item both ways. From c,m,x, renaming c to p moves it past m and gives
// m,p,x; renaming x to a then moves it from the end to the front. The adds cover a place in the
// middle (n) and one at the end (z).
TEST_F(OLAPFieldsTest, SortedCollectionsKeepNameOrder) {
  add("m");
  add("c");
  add("x");
  dims()->set_sorted(true);
  EXPECT_EQ(names(), "c,m,x");
  // Renamed forward, renamed backward, added.
  dims()->Find("c")->set_name("p");
  EXPECT_EQ(names(), "m,p,x");
  dims()->Find("x")->set_name("a");
  EXPECT_EQ(names(), "a,m,p");
  add("n");
  EXPECT_EQ(names(), "a,m,n,p");
  add("z");
  EXPECT_EQ(names(), "a,m,n,p,z");
}

TEST_F(OLAPFieldsTest, SiteOfAnItem) {
  TCubeDim* bound = add("A");
  EXPECT_EQ(bound->GetSafeSite<TCubeDims>(), &cube);
  EXPECT_EQ(bound->GetUnsafeSite<TCubeDims>(), &cube);
  // Asked for the site of another kind of collection.
  EXPECT_EQ(bound->GetUnsafeSite<TCubeBaseFacts>(), nullptr);

  // No collection owns this item, so the test has to.
  TOwnedPtr<TCubeDim> loose(new TCubeDim(nullptr));
  EXPECT_EQ(loose->GetUnsafeSite<TCubeDims>(), nullptr);
  try {
    loose->GetSafeSite<TCubeDims>();
    FAIL();
  } catch (const EOLAPFieldError& e) {
    EXPECT_EQ(e.ErrorCode, ERR_FLD_UNBOUND);
    EXPECT_EQ(e.Message, "The field or collection is not bound to any site.");
  }

  // A collection without a site leaves its items unbound too, although they do belong to a
  // collection.
  TCubeDims orphan(nullptr, nullptr);
  TCubeDim* in_orphan = orphan.add(nullptr);
  EXPECT_EQ(error_of([&] { in_orphan->GetSafeSite<TCubeDims>(); }), ERR_FLD_UNBOUND);
  EXPECT_EQ(error_of([&] { orphan.site(); }), ERR_FLD_UNBOUND);
}

TEST(OLAPFieldsConstructionTest, ChecksItemClassAndTemplate) {
  // The item class is checked at construction: a class that is no field item is refused, and so is
  // a fact class for a dimension collection.
  EXPECT_THROW(TOLAPFields(nullptr, TCollectionItem::StaticClass(), "", nullptr), EInvalidOperation);
  EXPECT_THROW(TCubeDimsBase(nullptr, TCubeBaseFact::StaticClass(), "D%d", nullptr), EInvalidOperation);
  EXPECT_EQ(error_of([] { TOLAPFields(nullptr, TOLAPFieldItem::StaticClass(), " abc ", nullptr); }),
            ERR_FLD_BADNAMEFMT);

  // A blank template is replaced by the default, while " abc " above is an error because it has no
  // place for a number.
  TOLAPFields plain(nullptr, TOLAPFieldItem::StaticClass(), "  ", nullptr);
  EXPECT_EQ(plain.name_template(), "FIELD%.03d");
  EXPECT_EQ(plain.add(nullptr)->FieldName(), "FIELD000");
  // Plain field items only refuse empty names.
  TOLAPFieldItem* item = plain.add(nullptr);
  item->set_name("a.b {c}");
  EXPECT_EQ(item->FieldName(), "a.b {c}");
  EXPECT_EQ(error_of([&] { item->set_name(" "); }), ERR_FLD_EMPTYNAME);
}

}  // namespace
