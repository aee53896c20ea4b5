/*
 * Checks that published properties can be listed, described, read and written by name, and that
 * bad names and values are refused. The classes below carry fields, getter and setter pairs,
 * indexed accessors and an event, and the ZERVA_PUBLISHED tables after them bind names to those
 * members. The tests go through GetPropInfo to get a descriptor for the typed calls, or pass the
 * name straight to GetPropValue and SetPropValue. Each test that needs instances creates its own,
 * so the order of the tests doesn't matter.
 */
#include "platform/classes/prop_info.h"

#include <gtest/gtest.h>

#include "platform/classes/component.h"

// The order of the names matters: akCenter has ordinal 2, the MaxValue expected below, and 3 is
// the first ordinal that must be refused.
ZERVA_ENUM(TAlignKind, uint8_t, akLeft, akRight, akCenter);
ZERVA_ENUM(TFlag, uint8_t, flBold, flItalic, flUnderline);
using TFlags = Set<TFlag, flBold, flUnderline>;

namespace {

// Copies the description of int and changes just the name, so a property given this type still has
// kind tkInteger but reports "TColor". The static keeps the returned address valid after the call,
// which the property table needs because it is handed the pointer.
const TTypeInfo* ColorTypeInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t = *TypeInfo<int>();
    t.Name = "TColor";
    return t;
  }();
  return &info;
}

// The initial values of Width, Align, Visible, Scale and Color agree with the defaults in the
// published table. DefaultsAndStoredPredicates relies on this when it expects most properties of a
// fresh widget to be at their default, so change both together.
class TWidget : public TComponent {
  ZERVA_CLASS(TWidget, TComponent)
  using TComponent::TComponent;

  int GetWidth() const { return width_; }
  void SetWidth(int w) { width_ = w; }
  double GetScale() const { return scale_; }
  void SetScale(double s) { scale_ = s; }
  AnsiString GetCaption() const { return caption_; }
  void SetCaption(const AnsiString& c) { caption_ = c; }
  // The index comes from the IndexedProperty entry and is used as a bit number, which lets one
  // pair of accessors serve both ShowTotals (1) and ShowGrid (2).
  bool get_flag(int index) const { return (flags_ >> index) & 1; }
  // Changes one bit and keeps the others: with flags_ at 6, switching index 1 off gives 6 & ~2 =
  // 4.
  void set_flag(int index, bool on) { flags_ = on ? flags_ | (1 << index) : flags_ & ~(1 << index); }
  // Depends on the current state of the object, so the answer for Align can change between two
  // calls on the same widget.
  bool store_align() const { return Align != akCenter; }
  // Depends on the index alone: ShowTotals (1) is stored and ShowGrid (2) is not, whatever their
  // bits hold.
  bool store_flag(int index) const { return index != 2; }

  TAlignKind Align = akLeft;
  TFlags Style;
  bool Visible = true;
  int Color = 0;
  Variant Value;
  TComponent* Link = nullptr;
  TNotifyEvent OnChange;
  // Published without a setter, which makes Count the read-only case.
  int ReadOnlyCount() const { return 3; }
  // Does nothing; it gives the tests a real method to bind to a TNotifyEvent.
  void Changed(TObject*) {}

 private:
  int width_ = 10;
  double scale_ = 1.0;
  AnsiString caption_;
  int flags_ = 0;
};

// Two classes that publish a reference to each other.
class TSliceRef;
// Holds a pointer to a class that is only declared at this point. The published tables for the
// pair come after both definitions, and CarryTheirTypes checks that each side resolves to the
// class of the other.
class TCubeRef : public TComponent {
  ZERVA_CLASS(TCubeRef, TComponent)
  using TComponent::TComponent;
  TSliceRef* Slice = nullptr;
};
class TSliceRef : public TComponent {
  ZERVA_CLASS(TSliceRef, TComponent)
  using TComponent::TComponent;
  TCubeRef* Cube = nullptr;
};

class TBigWidget : public TWidget {
  ZERVA_CLASS(TBigWidget, TWidget)
  using TWidget::TWidget;
  int64_t Total = 0;
};

// Withdraws two inherited properties.
class TPlainWidget : public TWidget {
  ZERVA_CLASS(TPlainWidget, TWidget)
  using TWidget::TWidget;
};

}  // namespace

// The order of the entries is the order the listing test expects, so a property added here must be
// added to that list at the same place. Style has no default.
ZERVA_PUBLISHED(TWidget,
  Property("Width", &TWidget::GetWidth, &TWidget::SetWidth).Default(10),
  Property("Align", &TWidget::Align).Default(akLeft).Stored(&TWidget::store_align),
  Property("Style", &TWidget::Style),
  Property("Visible", &TWidget::Visible).Default(true),
  Property("Scale", &TWidget::GetScale, &TWidget::SetScale).Default(1.0),
  Property("Caption", &TWidget::GetCaption, &TWidget::SetCaption),
  Property("Color", &TWidget::Color).Type(ColorTypeInfo()).Default(0),
  Property("Value", &TWidget::Value),
  Property("Link", &TWidget::Link),
  IndexedProperty("ShowTotals", 1, &TWidget::get_flag, &TWidget::set_flag).Stored(&TWidget::store_flag),
  IndexedProperty("ShowGrid", 2, &TWidget::get_flag, &TWidget::set_flag).Stored(&TWidget::store_flag),
  Property("Count", &TWidget::ReadOnlyCount),
  Property("OnChange", &TWidget::OnChange))

ZERVA_PUBLISHED(TCubeRef, Property("Slice", &TCubeRef::Slice))
ZERVA_PUBLISHED(TSliceRef, Property("Cube", &TSliceRef::Cube))

ZERVA_PUBLISHED(TBigWidget,
  Property("Total", &TBigWidget::Total),
  Property("Width", &TWidget::GetWidth, &TWidget::SetWidth).Default(100))
ZERVA_PUBLISHED(TPlainWidget, Unpublished("caption"), Unpublished("OnChange"), Unpublished("NoSuch"))

namespace {

std::vector<std::string> names_of(const TMetaClass* cls) {
  std::vector<std::string> names;
  for (const TPropInfo* p : GetPropList(cls)) names.push_back(p->Name);
  return names;
}

// Name and Tag come from TComponent and therefore lead the list, ahead of what TWidget itself
// publishes.
TEST(PublishedProperties, ListedInDeclarationOrderInheritedFirst) {
  const std::vector<std::string> widget = {"Name",  "Tag",   "Width", "Align", "Style",      "Visible",  "Scale",
                                           "Caption", "Color", "Value", "Link", "ShowTotals", "ShowGrid", "Count",
                                           "OnChange"};
  EXPECT_EQ(names_of(TWidget::StaticClass()), widget);
  std::vector<std::string> big = widget;
  big.push_back("Total");
  EXPECT_EQ(names_of(TBigWidget::StaticClass()), big);
  TOwnedPtr<TBigWidget> w(new TBigWidget(nullptr));
  // A value of 1 << 40 has its low 32 bits all zero, so a path that narrowed it to 32 bits would
  // read back 0.
  SetInt64Prop(w.get(), GetPropInfo(w.get(), "Total"), int64_t{1} << 40);
  EXPECT_EQ(GetInt64Prop(w.get(), GetPropInfo(w.get(), "Total")), int64_t{1} << 40);
  // The typed accessor doesn't widen: Tag is a tkInteger property and is refused, not returned as
  // a 64-bit value.
  EXPECT_THROW(GetInt64Prop(w.get(), GetPropInfo(w.get(), "Tag")), EPropertyError);
  // The redeclared Width keeps its place and brings its own default.
  EXPECT_EQ(std::get<int64_t>(*GetPropInfo(TBigWidget::StaticClass(), "width")->DefaultValue), 100);
  // Withdrawn ones are gone from the descendant only; unknown names change nothing.
  std::vector<std::string> plain = widget;
  // The table withdrew this one as "caption", so the match ignores case.
  std::erase(plain, "Caption");
  std::erase(plain, "OnChange");
  EXPECT_EQ(names_of(TPlainWidget::StaticClass()), plain);
  EXPECT_EQ(GetPropInfo(TPlainWidget::StaticClass(), "Caption"), nullptr);
  EXPECT_NE(GetPropInfo(TWidget::StaticClass(), "Caption"), nullptr);
}

TEST(PublishedProperties, CarryTheirTypes) {
  const struct {
    const char* name;
    TTypeKind kind;
    const char* type;
  } cases[] = {
      {"Name", tkLString, "AnsiString"}, {"Tag", tkInteger, "Integer"},    {"Align", tkEnumeration, "TAlignKind"},
      {"Style", tkSet, "set of TFlag"}, {"Visible", tkEnumeration, "Boolean"}, {"Scale", tkFloat, "Double"},
      {"Color", tkInteger, "TColor"},    {"Value", tkVariant, "Variant"},     {"Link", tkClass, "TComponent"},
      {"OnChange", tkMethod, "TMethod"},
  };
  // The ASSERT ends the test when a name isn't found, before the null descriptor would be
  // dereferenced.
  for (const auto& c : cases) {
    const TPropInfo* p = GetPropInfo(TWidget::StaticClass(), c.name);
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(p->PropType->Kind, c.kind) << c.name;
    EXPECT_EQ(p->PropType->Name, c.type) << c.name;
  }
  const TTypeInfo* align = GetPropInfo(TWidget::StaticClass(), "Align")->PropType;
  EXPECT_EQ(align->MaxValue, 2);
  EXPECT_EQ(GetEnumName(align, 2), "akCenter");
  // Names are matched without regard to case, and an unknown name answers -1 instead of raising.
  EXPECT_EQ(GetEnumValue(align, "AKRIGHT"), 1);
  EXPECT_EQ(GetEnumValue(align, "akNone"), -1);
  EXPECT_EQ(GetPropInfo(TWidget::StaticClass(), "Link")->PropType->ClassType, TComponent::StaticClass());
  EXPECT_FALSE(GetPropInfo(TWidget::StaticClass(), "Count")->Writable());
  EXPECT_EQ(GetPropInfo(TCubeRef::StaticClass(), "Slice")->PropType->ClassType, TSliceRef::StaticClass());
  EXPECT_EQ(GetPropInfo(TSliceRef::StaticClass(), "Cube")->PropType->ClassType, TCubeRef::StaticClass());
}

TEST(PublishedProperties, ReadAndWrittenByName) {
  TOwnedPtr<TWidget> w(new TWidget(nullptr));
  TOwnedPtr<TComponent> other(new TComponent(nullptr));
  // SetPropValue converts to the type of the property: enumerations and sets accept their text
  // form, and Scale accepts the string "2.5".
  SetPropValue(w.get(), "Width", 25);
  SetPropValue(w.get(), "align", "akRight");
  SetPropValue(w.get(), "Style", "[flBold, flUnderline]");
  SetPropValue(w.get(), "Visible", false);
  SetPropValue(w.get(), "Scale", "2.5");
  SetPropValue(w.get(), "Caption", "Totals");
  SetPropValue(w.get(), "Value", Variant(7));
  SetPropValue(w.get(), "ShowGrid", true);
  SetPropValue(w.get(), "Name", "Widget1");
  SetObjectProp(w.get(), GetPropInfo(w.get(), "Link"), other.get());
  int changes = 0;
  // SetMethodProp takes the untyped TMethod, hence the call to Method(). The lambda holds changes
  // by reference, so the event may only be fired while this test is running.
  SetMethodProp(w.get(), GetPropInfo(w.get(), "OnChange"), TNotifyEvent([&](TObject*) { ++changes; }).Method());

  EXPECT_EQ(w->GetWidth(), 25);
  EXPECT_EQ(w->Align, akRight);
  EXPECT_TRUE(w->Style.Contains(flUnderline) && !w->Style.Contains(flItalic));
  EXPECT_FALSE(w->Visible);
  EXPECT_EQ(w->GetScale(), 2.5);
  // Only bit 2 was switched on, which shows that the index reached the setter and left the
  // neighbouring property alone.
  EXPECT_TRUE(w->get_flag(2) && !w->get_flag(1));
  EXPECT_EQ(w->Link, other.get());
  w->OnChange(w.get());
  EXPECT_EQ(changes, 1);

  EXPECT_EQ(GetPropValue(w.get(), "Align").AsString(), "akRight");
  // The text read back is in normal form, without the space that the assigned string had after its
  // comma.
  EXPECT_EQ(GetPropValue(w.get(), "Style").AsString(), "[flBold,flUnderline]");
  // Visible has kind tkEnumeration, yet its value arrives as a Boolean variant and not as a name.
  EXPECT_EQ(GetPropValue(w.get(), "Visible").VType(), varBoolean);
  EXPECT_EQ(GetPropValue(w.get(), "Caption").AsString(), "Totals");
  EXPECT_EQ(GetPropValue(w.get(), "Name").AsString(), "Widget1");
  EXPECT_EQ(GetPropValue(w.get(), "Count").AsInteger(), 3);
  // The ordinal of a set is its bit mask: flBold is bit 0 and flUnderline bit 2, so 1 + 4 = 5.
  EXPECT_EQ(GetOrdProp(w.get(), GetPropInfo(w.get(), "Style")), 5);
  EXPECT_EQ(GetObjectProp(w.get(), GetPropInfo(w.get(), "Link")), other.get());
  EXPECT_EQ(TNotifyEvent::FromMethod(GetMethodProp(w.get(), GetPropInfo(w.get(), "OnChange"))), w->OnChange);
}

TEST(PublishedProperties, RefuseWhatTheTypeCannotHold) {
  TOwnedPtr<TWidget> w(new TWidget(nullptr));
  // A TPersistent is not a TComponent, so it must not be accepted for Link.
  TOwnedPtr<TObject> plain(new TPersistent());
  EXPECT_THROW(SetPropValue(w.get(), "Nope", 1), EPropertyError);
  EXPECT_THROW(SetPropValue(w.get(), "Align", "akMiddle"), EPropertyError);
  EXPECT_THROW(SetPropValue(w.get(), "Align", 3), EPropertyError);
  EXPECT_THROW(SetPropValue(w.get(), "Style", "[flStrike]"), EPropertyError);
  // With three flags the highest mask is 1 + 2 + 4 = 7; 8 would set a bit that belongs to no
  // member.
  EXPECT_THROW(SetPropValue(w.get(), "Style", 8), EPropertyError);
  EXPECT_THROW(SetPropValue(w.get(), "Count", 4), EPropertyError);
  // The failure comes from converting the variant, so the exception type differs from that of the
  // other refusals.
  EXPECT_THROW(SetPropValue(w.get(), "Width", "wide"), EVariantTypeCastError);
  // Unlike SetPropValue, the string accessor converts nothing: even "1" is refused for an integer
  // property.
  EXPECT_THROW(SetStrProp(w.get(), GetPropInfo(w.get(), "Width"), "1"), EPropertyError);
  EXPECT_THROW(SetObjectProp(w.get(), GetPropInfo(w.get(), "Link"), plain.get()), EPropertyError);
  // The handler takes an int where OnChange passes a TObject*. The refusal shows that a TMethod
  // can still be told apart by signature once its static type is gone.
  const TMethod wrong = TClosure<void(int)>([](int) {}).Method();
  EXPECT_THROW(SetMethodProp(w.get(), GetPropInfo(w.get(), "OnChange"), wrong), EPropertyError);
  try {
    GetPropValue(w.get(), "Nope");
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message, "Property Nope does not exist");
  }
  // Both bad assignments to Align were refused without changing the field.
  EXPECT_EQ(w->Align, akLeft);
}

TEST(PublishedProperties, DefaultsAndStoredPredicates) {
  TOwnedPtr<TWidget> w(new TWidget(nullptr));
  auto prop = [&](const char* name) { return GetPropInfo(w.get(), name); };
  EXPECT_FALSE(IsStoredProp(w.get(), prop("Name")));
  EXPECT_TRUE(IsStoredProp(w.get(), prop("Align")));
  // The stored predicate is asked again on every call, so changing the field turns the answer
  // round.
  w->Align = akCenter;
  EXPECT_FALSE(IsStoredProp(w.get(), prop("Align")));
  EXPECT_TRUE(IsStoredProp(w.get(), prop("ShowTotals")));
  EXPECT_FALSE(IsStoredProp(w.get(), prop("ShowGrid")));

  // Caption, Value, Link and OnChange declare no default in the table; they count as default while
  // they are empty or null.
  for (const char* name : {"Width", "Visible", "Scale", "Color", "Caption", "Value", "Link", "OnChange", "Tag"})
    EXPECT_TRUE(IsDefaultPropValue(w.get(), prop(name))) << name;
  EXPECT_FALSE(IsDefaultPropValue(w.get(), prop("Style")));  // no declared default: always written
  w->SetScale(2);
  w->SetCaption("x");
  w->OnChange = TNotifyEvent(w.get(), &TWidget::Changed);
  for (const char* name : {"Scale", "Caption", "OnChange"}) EXPECT_FALSE(IsDefaultPropValue(w.get(), prop(name)));
}

TEST(Closures, CompareByObjectAndMethod) {
  TOwnedPtr<TWidget> a(new TWidget(nullptr));
  TOwnedPtr<TWidget> b(new TWidget(nullptr));
  const TNotifyEvent empty;
  EXPECT_FALSE(empty);
  // Two closures built separately are equal when object and method agree; the same method on
  // another object makes them differ.
  EXPECT_EQ(TNotifyEvent(a.get(), &TWidget::Changed), TNotifyEvent(a.get(), &TWidget::Changed));
  EXPECT_FALSE(TNotifyEvent(a.get(), &TWidget::Changed) == TNotifyEvent(b.get(), &TWidget::Changed));
  // A closure over a lambda equals its own copies, but not one made from another lambda, even with
  // the same body.
  auto lambda = TNotifyEvent([](TObject*) {});
  const TNotifyEvent saved = lambda;
  EXPECT_EQ(saved, lambda);
  EXPECT_FALSE(saved == TNotifyEvent([](TObject*) {}));
  EXPECT_EQ(TNotifyEvent(a.get(), &TWidget::Changed).Data(), a.get());
}

}  // namespace
