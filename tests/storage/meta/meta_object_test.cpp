// Meta objects: the registry's rules, naming, stored properties, component
// state, children and parents, and copying properties between objects.
#include "storage/meta/meta_object.h"

#include <gtest/gtest.h>

#include "components/foundation/zerva_exceptions.h"
#include "platform/classes/collection.h"
#include "platform/classes/string_list.h"
#include "storage/meta/meta_templates.h"

using namespace Zervautils;

namespace {

// Type of TCubeish::Kind. TOldCubeish publishes a property of the same name as an int, and that
// difference is what the refused copy further down depends on.
ZERVA_ENUM(TFlavour, uint8_t, flPlain, flSpicy, flSweet);

// A persistent that is not a component, so it has neither owner nor name. The tests use it both as
// a nested property value and as the object that name and parent handling cannot treat as a
// component.
class TFontish : public TPersistent {
  ZERVA_CLASS(TFontish, TPersistent)
  int Size = 8;
  AnsiString Face;
};
ZERVA_PUBLISHED(TFontish, Property("Size", &TFontish::Size), Property("Face", &TFontish::Face))

class TLinish : public TCollectionItem {
  ZERVA_CLASS(TLinish, TCollectionItem)
  explicit TLinish(TCollection* collection) : TCollectionItem(collection) {}
  int Length = 0;
  // The cast is unchecked, so source has to be a TLinish. That holds between two TCubeish
  // collections, since both are built with TLinish as their item class.
  void Assign(TPersistent* source) override { Length = static_cast<TLinish*>(source)->Length; }
};
ZERVA_PUBLISHED(TLinish, Property("Length", &TLinish::Length))

// A component with a published property of every kind a copy handles.
class TCubeish : public TZervaComponent {
  ZERVA_CLASS(TCubeish, TZervaComponent)
  explicit TCubeish(TComponent* owner)
      : TZervaComponent(owner), lines_(this, TLinish::StaticClass()) {}

  int Count = 0;
  TFlavour Kind = flPlain;
  double Ratio = 0;
  AnsiString Caption;
  int64_t Big = 0;
  Variant Extra;
  int Hidden = 0;  // never stored
  TComponent* Buddy = nullptr;
  // Records the last argument of SetParentComponent so a test can see which parent arrived. It is
  // not published, so property copies do not see it.
  TComponent* parent_given = nullptr;

  // The getter is const but hands out a writable pointer to the member itself, so a caller can
  // change the font in place.
  TFontish* GetFont() const { return const_cast<TFontish*>(&font_); }
  // The setter drops its argument, as do those of Lines and Notes. Values can therefore reach
  // these members only by being copied into the object the getter returns.
  void SetFont(TFontish*) {}
  TCollection* GetLines() const { return const_cast<TOwnedCollection*>(&lines_); }
  void SetLines(TCollection*) {}
  TStringList* GetNotes() const { return const_cast<TStringList*>(&notes_); }
  void SetNotes(TStringList*) {}

  void SetParentComponent(TComponent* parent) override { parent_given = parent; }

 private:
  // Held by value, so these three live exactly as long as the cube, and pointers from the getters
  // must not outlast it.
  TFontish font_;
  TOwnedCollection lines_;
  TStringList notes_;
};
ZERVA_PUBLISHED(TCubeish, Property("Count", &TCubeish::Count), Property("Kind", &TCubeish::Kind),
                Property("Ratio", &TCubeish::Ratio), Property("Caption", &TCubeish::Caption),
                Property("Big", &TCubeish::Big), Property("Extra", &TCubeish::Extra),
                Property("Hidden", &TCubeish::Hidden).Stored(false),
                Property("Buddy", &TCubeish::Buddy),
                Property("Font", &TCubeish::GetFont, &TCubeish::SetFont),
                Property("Lines", &TCubeish::GetLines, &TCubeish::SetLines),
                Property("Notes", &TCubeish::GetNotes, &TCubeish::SetNotes))

// Stores Kind as a plain integer.
class TOldCubeish : public TComponent {
  ZERVA_CLASS(TOldCubeish, TComponent)
  explicit TOldCubeish(TComponent* owner) : TComponent(owner) {}
  int Kind = 1;
};
ZERVA_PUBLISHED(TOldCubeish, Property("Kind", &TOldCubeish::Kind))

class TTreeish : public TNodeComponent {
  ZERVA_CLASS(TTreeish, TNodeComponent)
  using TNodeComponent::TNodeComponent;
  // Child and parent class are both TTreeish, so trees can nest to any depth while a node of
  // another class, such as a TCubeish, is refused as parent.
  TMetaClass* get_child_class() const override { return TTreeish::StaticClass(); }
  TMetaClass* get_parent_class() const override { return TTreeish::StaticClass(); }
};
ZERVA_PUBLISHED(TTreeish)

class TMetaCubeish : public TMetaComponent<TCubeish> {
 public:
  // The type name is a parameter so that a test can tell from get_object_type which creator made
  // the answer.
  explicit TMetaCubeish(AnsiString type = "Cubeish") : type_(std::move(type)) {}
  AnsiString get_object_type() const override { return type_; }
  int get_child_count() const override { return 0; }
  TStoredPropNames get_stored_prop_names() override { return names; }
  // Null means no list, so no property is held back by name. Otherwise it points to an array ended
  // by an empty string, which is not owned here and must outlive its use.
  TStoredPropNames names = nullptr;

 private:
  AnsiString type_;
};

class TMetaTreeish : public TMetaNodeComponent<TTreeish> {
 public:
  AnsiString get_object_type() const override { return "Treeish"; }
};

// A meta object for any persistent: no children, no names.
class TMetaAny : public MetaObjectT<TPersistent> {
 public:
  AnsiString get_object_type() const override { return "Any"; }
  int get_child_count() const override { return 0; }
  void set_object_name(const AnsiString&) override {}
  // Accepts whatever parent it is given, null included, and records nothing.
  bool set_parent_object(TZervaMetaObject*) override { return true; }
};

TZervaMetaObject* cubeish_creator(int, const AnsiString& class_name, TObject* object) {
  // Serves both kinds of lookup. With an object, its class decides and class_name is ignored;
  // without one, the name must match exactly. Returning null lets the lookup go on to another
  // entry.
  if (object ? !object->InheritsFrom(TCubeish::StaticClass()) : class_name != "TCubeish")
    return nullptr;
  // Returned with no object bound; a lookup for an object binds it after checking that the class
  // fits.
  return new TMetaCubeish;
}
// Ignores its arguments, so it would answer any lookup that reaches it. The type "Other" shows
// when that happened.
TZervaMetaObject* other_cubeish_creator(int, const AnsiString&, TObject*) {
  return new TMetaCubeish("Other");
}
// Answers for every object with a meta object for cubes only.
TZervaMetaObject* eager_creator(int, const AnsiString&, TObject*) {
  return new TMetaCubeish("Eager");
}
// Answers already bound, so the registry does not check the object.
TZervaMetaObject* bound_creator(int, const AnsiString&, TObject* object) {
  auto* meta = new TMetaCubeish("Bound");
  meta->object = object;
  return meta;
}

class MetaObjectTest : public ::testing::Test {
 protected:
  // The registry is static and shared by the tests of the process. Left filled, an entry such as
  // "Early" would answer first in a later test, or a second creator for "TCubeish" would raise.
  void TearDown() override { TZervaMetaObject::FinalizeMetaObjects(); }

  // Runs f and gives the message of what it raised. If nothing is raised the result is "no error",
  // so a missing exception shows up as a failed comparison.
  template <class F>
  static std::string message_of(F f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message;
    }
    return "no error";
  }
};

TEST_F(MetaObjectTest, RegistrationKeepsTheFirstCreator) {
  TZervaMetaObject::RegisterMetaObject("TCubeish", cubeish_creator);
  TZervaMetaObject::RegisterMetaObject("TCubeish", cubeish_creator);  // the same again: accepted
  TZervaMetaObject::RegisterMetaObject("TNull", nullptr);             // ignored
  try {
    TZervaMetaObject::RegisterMetaObject("TCubeish", other_cubeish_creator);
    FAIL();
  } catch (const EOLAPMetadata& e) {
    EXPECT_EQ(e.ErrorCode, 181);
    EXPECT_EQ(e.Message, "MetaObjectCreator for object 'TCubeish' is already registered.");
  }
  // The refused registration left the first creator in place: the answer is "Cubeish", not
  // "Other".
  EXPECT_EQ(TZervaMetaObject::GetMetaObject(3, "TCubeish")->get_object_type(), "Cubeish");
  EXPECT_EQ(TZervaMetaObject::GetMetaObject(3, "TNull"), nullptr);

  // Removing a name that was never registered raises nothing and leaves the other entries alone.
  TZervaMetaObject::UnRegisterMetaObject("TNeverRegistered");
  EXPECT_NE(TZervaMetaObject::GetMetaObject(3, "TCubeish"), nullptr);
  TZervaMetaObject::UnRegisterMetaObject("TCubeish");
  EXPECT_EQ(TZervaMetaObject::GetMetaObject(3, "TCubeish"), nullptr);
}

TEST_F(MetaObjectTest, LookupByClassNameIsExactAndUnbound) {
  TZervaMetaObject::RegisterMetaObject("TCubeish", cubeish_creator);
  const TMetaObjectPtr meta = TZervaMetaObject::GetMetaObject(0x02000003, "TCubeish");
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->object, nullptr);
  EXPECT_EQ(meta->version, 0x02000003);
  EXPECT_EQ(TZervaMetaObject::GetMetaObject(1, "tcubeish"), nullptr);
  EXPECT_EQ(TZervaMetaObject::GetMetaObject(1, ""), nullptr);

  // The unbound meta object makes the object its user then binds.
  TCubeish owner(nullptr);
  // made is declared after owner and so is destroyed first. The component leaves its owner at that
  // point, and owner does not free it a second time.
  TOwnedPtr<TObject> made(meta->create_object(&owner));
  EXPECT_TRUE(meta->check_object(made.get()));
  EXPECT_EQ(static_cast<TComponent*>(made.get())->Owner(), &owner);
}

TEST_F(MetaObjectTest, LookupForAnObjectTakesTheFirstAnswerInByteOrder) {
  TCubeish cube(nullptr);
  // Registered first and willing to answer anything, so a lookup in registration order would give
  // "Other". In byte order 'T' (0x54) comes before 'a' (0x61), and "Cubeish" wins.
  TZervaMetaObject::RegisterMetaObject("alpha", other_cubeish_creator);
  TZervaMetaObject::RegisterMetaObject("TCubeish", cubeish_creator);
  // "TCubeish" sorts before "alpha" byte-wise, though not ignoring case.
  TMetaObjectPtr meta = TZervaMetaObject::GetMetaObject(7, &cube);
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->get_object_type(), "Cubeish");
  EXPECT_EQ(meta->object, &cube);
  EXPECT_EQ(meta->version, 7);

  // An earlier entry answers first, even under another class's name.
  TZervaMetaObject::RegisterMetaObject("Early", eager_creator);
  // 'E' (0x45) sorts before 'T' (0x54), so this entry is asked before the one under the object's
  // own class name.
  EXPECT_EQ(TZervaMetaObject::GetMetaObject(7, &cube)->get_object_type(), "Eager");
  // A null object finds nothing even though "Early" would answer for it. The cast selects the
  // overload that takes an object rather than a class name.
  EXPECT_EQ(TZervaMetaObject::GetMetaObject(7, static_cast<TObject*>(nullptr)), nullptr);
}

TEST_F(MetaObjectTest, AnAnswerThatRejectsTheObjectRaises) {
  TZervaMetaObject::RegisterMetaObject("Early", eager_creator);
  TOldCubeish old(nullptr);
  old.SetName("Old1");
  try {
    // The creator's answer is unbound, so the registry checks the object against it. A TOldCubeish
    // is no TCubeish, and the lookup raises instead of trying further entries.
    TZervaMetaObject::GetMetaObject(1, &old);
    FAIL();
  } catch (const EOLAPMetadata& e) {
    EXPECT_EQ(e.ErrorCode, 183);
    EXPECT_EQ(e.Message, "Invalid object 'Old1' for meta object 'Eager'.");
  }
  // An unnamed object is named by its class.
  TFontish font;
  EXPECT_EQ(message_of([&] { TZervaMetaObject::GetMetaObject(1, &font); }),
            "Invalid object 'TFontish' for meta object 'Eager'.");

  // A creator that binds its answer itself is trusted.
  TZervaMetaObject::FinalizeMetaObjects();
  TZervaMetaObject::RegisterMetaObject("Bound", bound_creator);
  // The object comes back bound although its class is one that TMetaCubeish rejects when the
  // registry does the check.
  EXPECT_EQ(TZervaMetaObject::GetMetaObject(1, &old)->object, &old);
}

TEST_F(MetaObjectTest, ComponentNamesAreMadeUniqueWithinTheOwner) {
  // The counter starts at 2 and is appended to the name tried last, not to the original. With all
  // three names taken, "Cube" becomes "Cube2", then "Cube23", then "Cube234". In the third case
  // "Cube3" is no obstacle, because "Cube" itself is free.
  struct Case {
    std::vector<const char*> taken;
    const char* given;
  } cases[] = {
      {{"Cube", "Cube2", "Cube23"}, "Cube234"},
      {{"Cube"}, "Cube2"},
      {{"Cube3"}, "Cube"},
      {{}, "Cube"},
  };
  for (const Case& c : cases) {
    TComponent owner(nullptr);
    // The owner frees these components when it goes out of scope at the end of each case.
    for (const char* name : c.taken) (new TComponent(&owner))->SetName(name);
    auto* component = new TComponent(&owner);
    EXPECT_EQ(TZervaMetaObject::set_component_name(component, "Cube"), c.given);
    EXPECT_EQ(component->Name(), c.given);
  }
  // The component's own name counts as taken.
  TComponent owner(nullptr);
  auto* cube = new TComponent(&owner);
  cube->SetName("Cube");
  EXPECT_EQ(TZervaMetaObject::set_component_name(cube, "Cube"), "Cube2");
  TComponent alone(nullptr);
  // Without an owner there are no siblings to clash with, so the name is taken as given.
  EXPECT_EQ(TZervaMetaObject::set_component_name(&alone, "Cube"), "Cube");
  EXPECT_THROW(TZervaMetaObject::set_component_name(&alone, "not a name"), EComponentError);
}

TEST_F(MetaObjectTest, ObjectNamesAreMadeForUnnamedComponents) {
  TComponent owner(nullptr);
  auto* cube = new TCubeish(&owner);
  const AnsiString name = TZervaMetaObject::GetObjectName(cube);
  // "Cubeish" has 7 characters, so this demands at least one digit after it. Without it, a bare
  // "Cubeish" would pass the digit check below.
  ASSERT_GT(name.size(), 7u);
  EXPECT_EQ(name.substr(0, 7), "Cubeish");
  EXPECT_EQ(name.find_first_not_of("0123456789", 7), AnsiString::npos);
  EXPECT_EQ(cube->Name(), name);
  EXPECT_EQ(TZervaMetaObject::GetObjectName(cube), name);  // kept from now on
  TFontish font;
  // A persistent that is no component has nowhere to keep a name, so the result is empty and none
  // is made up.
  EXPECT_EQ(TZervaMetaObject::GetObjectName(&font), "");

  TMetaCubeish meta;
  meta.object = cube;
  EXPECT_EQ(meta.get_obj_name(), name);
  TMetaAny any;
  any.object = &font;
  EXPECT_EQ(any.get_obj_name(), "");
}

TEST_F(MetaObjectTest, StorePropertyFollowsTheStoredList) {
  const AnsiString names[] = {"Count", "Caption", ""};
  TMetaCubeish listed;
  listed.names = names;
  TMetaCubeish unlisted;
  // CVer and rver pass whatever the list says, in any case, while XVer needs to be listed. Listed
  // names also match regardless of case. "Font.Size" passes although Font is not listed, because
  // dotted paths follow store_nested_paths.
  struct Case {
    const char* path;
    bool listed;
    bool unlisted;
  } cases[] = {
      {"CVer", true, true},   {"rver", true, true},      {"cVER", true, true},
      {"XVer", false, true},  {"Count", true, true},     {"count", true, true},
      {"Ratio", false, true}, {"Font.Size", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listed.StoreProperty(c.path), c.listed) << c.path;
    EXPECT_EQ(unlisted.StoreProperty(c.path), c.unlisted) << c.path;
  }
  listed.store_nested_paths = false;
  // With nested paths off, a dotted path is refused even though its first part, Count, is in the
  // list.
  EXPECT_FALSE(listed.StoreProperty("Count.Size"));
}

TEST_F(MetaObjectTest, ComponentStateIsTheUnionOfBothSets) {
  TCubeish cube(nullptr);
  TMetaCubeish meta;
  meta.object = &cube;
  meta.set_object_state(TComponentState() << csLoading);
  EXPECT_EQ(cube.object_state(), TComponentState() << csLoading);
  // This sets csDestroying in the component's own state, not through the meta object. Reading the
  // state must then give it together with the csLoading set above.
  cube.Destroying();
  EXPECT_EQ(meta.get_object_state(), TComponentState() << csLoading << csDestroying);

  TOldCubeish old(nullptr);
  TMetaAny any;
  any.object = &old;
  // TMetaAny has no access to component state, so it raises even though the object bound to it is
  // a component.
  EXPECT_EQ(message_of([&] { any.get_object_state(); }),
            "Error get/set ComponentState to meta object 'Any'.");
  EXPECT_THROW(any.set_object_state(TComponentState()), EOLAPMetadata);
}

TEST_F(MetaObjectTest, ChildrenAndParentsOfNodesAndComponents) {
  TComponent owner(nullptr);
  auto* root = new TTreeish(&owner);
  auto* kept = new TTreeish(&owner);
  auto* left_out = new TTreeish(&owner);
  TMetaTreeish root_meta;
  root_meta.object = root;
  TMetaTreeish kept_meta;
  kept_meta.object = kept;
  EXPECT_TRUE(kept_meta.set_parent_object(&root_meta));
  EXPECT_EQ(kept->parent_node(), root);
  // Set on the node directly, without a meta object, so root has two children of which one is not
  // to be persisted.
  left_out->set_parent_node(root);
  left_out->set_microcube_persistable(false);

  std::vector<TObject*> seen;
  // The result counts both children, but the callback gets only the persistable one. Do not take
  // the returned number as the number of calls.
  EXPECT_EQ(root_meta.enum_children([&](TObject* child) { seen.push_back(child); }), 2);
  EXPECT_EQ(seen, std::vector<TObject*>{kept});
  // Indexes cover the children that enumeration leaves out, too.
  EXPECT_EQ(root_meta.get_child(1), left_out);

  // Parents of the wrong kind are refused; none at all is accepted.
  TCubeish cube(nullptr);
  TMetaCubeish cube_meta;
  cube_meta.object = &cube;
  EXPECT_FALSE(kept_meta.set_parent_object(&cube_meta));
  // Accepted does not mean detached: a null parent returns true and leaves the node under root, as
  // the next line shows.
  EXPECT_TRUE(kept_meta.set_parent_object(nullptr));
  EXPECT_EQ(kept->parent_node(), root);
  EXPECT_TRUE(cube_meta.set_parent_object(&root_meta));
  EXPECT_EQ(cube.parent_given, root);
  TFontish font;
  TMetaAny font_meta;
  font_meta.object = &font;
  // A component can only have a component as parent, so a TFontish is refused even though its own
  // meta object is valid.
  EXPECT_FALSE(cube_meta.set_parent_object(&font_meta));
  EXPECT_EQ(message_of([&] { cube_meta.invalid_parent(&font_meta); }),
            "Invalid parent 'Any' for meta object 'Cubeish'.");

  EXPECT_EQ(message_of([&] { cube_meta.get_child(4); }), "List index 4 is out of range.");
}

class MetaAssignTest : public MetaObjectTest {
 protected:
  // Each value differs from the default in dest, so a property that a copy misses is visible.
  void SetUp() override {
    source.Count = 5;
    source.Kind = flSweet;
    source.Ratio = 2.5;
    source.Caption = "c";
    // Bit 40 lies outside 32 bits, so a copy that went through a 32-bit integer would arrive as 0.
    source.Big = int64_t{1} << 40;
    source.Extra = Variant(AnsiString("v"));
    source.Hidden = 9;
    source.Buddy = &other;
    source.GetFont()->Size = 14;
    source.GetFont()->Face = "Serif";
    static_cast<TLinish*>(source.GetLines()->Add())->Length = 3;
    static_cast<TLinish*>(source.GetLines()->Add())->Length = 4;
    source.GetNotes()->Add("note");
    // The meta object is bound to the destination; the source is passed to each copy call.
    meta.object = &dest;
  }

  // Declared before source so that it is destroyed after it, and source.Buddy does not dangle in
  // between.
  TComponent other{nullptr};
  TCubeish source{nullptr};
  TCubeish dest{nullptr};
  TMetaCubeish meta;
};

TEST_F(MetaAssignTest, AWholeObjectCopyTakesStoredValuesIntoExistingObjects) {
  // Both pointers are taken before the copy, to show afterwards that the nested objects are still
  // the same ones.
  TFontish* const font = dest.GetFont();
  TCollection* const lines = dest.GetLines();
  meta.Assign(&source);
  EXPECT_EQ(dest.Count, 5);
  EXPECT_EQ(dest.Kind, flSweet);
  EXPECT_EQ(dest.Ratio, 2.5);
  EXPECT_EQ(dest.Caption, "c");
  EXPECT_EQ(dest.Big, int64_t{1} << 40);
  EXPECT_EQ(dest.Extra.AsString(), "v");
  EXPECT_EQ(dest.Hidden, 0);        // stored on neither side
  EXPECT_EQ(dest.Buddy, nullptr);   // component references are not copied
  EXPECT_EQ(dest.GetFont(), font);  // copied into, never replaced
  EXPECT_EQ(font->Size, 14);
  EXPECT_EQ(font->Face, "Serif");
  EXPECT_EQ(dest.GetLines(), lines);
  // Has to stop the test on failure, since the next line reads item 1.
  ASSERT_EQ(lines->Count(), 2);
  EXPECT_EQ(static_cast<TLinish*>(lines->Items(1))->Length, 4);
  EXPECT_EQ(dest.GetNotes()->Text(), "note\r\n");
}

TEST_F(MetaAssignTest, AListedCopyTakesOnlyItsNamesStoredOrNot) {
  // "Missing" is not a property of TCubeish and is passed over without an error. The empty string
  // ends the list.
  const AnsiString names[] = {"Hidden", "Caption", "Missing", ""};
  meta.AssignSimpleProps(&source, names);
  EXPECT_EQ(dest.Hidden, 9);
  EXPECT_EQ(dest.Caption, "c");
  EXPECT_EQ(dest.Count, 0);

  // Through the meta object's own list, by the static copy.
  TZervaMetaObject::RegisterMetaObject("TCubeish", cubeish_creator);
  TCubeish copy(nullptr);
  // The static copy looks up the meta object for the destination. The one made by cubeish_creator
  // has no list, so stored properties are copied as in a whole-object copy.
  TZervaMetaObject::Assign(&copy, &source);
  EXPECT_EQ(copy.Count, 5);
}

TEST_F(MetaAssignTest, CopiesRefuseOtherTypesAndOtherObjects) {
  TOldCubeish old(nullptr);
  // This copy matches properties by name and accepts a source of another class, until it finds
  // Kind as an int on one side and a TFlavour on the other.
  EXPECT_EQ(message_of([&] { meta.AssignSimpleProps(&old, nullptr); }),
            "Cannot assign property 'Kind' with different type.");
  old.SetName("Old");
  // Assign checks the class of the source first, so the same object now fails before any property
  // is compared.
  EXPECT_EQ(message_of([&] { meta.Assign(&old); }),
            "Invalid object 'Old' for meta object 'Cubeish'.");
  EXPECT_THROW(meta.Assign(nullptr), EOLAPValueError);

  TFontish font;
  try {
    // Nothing is registered in this test, so no meta object can be found for the destination and
    // the copy raises.
    TZervaMetaObject::Assign(&font, &source);
    FAIL();
  } catch (const EOLAPMetadata& e) {
    EXPECT_EQ(e.ErrorCode, 167);
    EXPECT_EQ(e.Message, "Error get object of type 'TFontish'");
  }
}

}  // namespace
