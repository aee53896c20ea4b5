// Stylesheets, their rules and conditions, and style holders through form
// streams: written, shown as text, read back into a fresh form and resolved.
#include <gtest/gtest.h>

#include <string>

#include "components/foundation/zerva_exceptions.h"
#include "components/views/builtin_styles.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_stylesheet.h"
#include "components/views/zerva_view.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "tests/components/views/styling_fixture.h"

namespace {

// A form: streams every component it owns that has no parent of its own.
class TStyleForm : public TComponent {
  ZERVA_CLASS(TStyleForm, TComponent)
  explicit TStyleForm(TComponent* owner) : TComponent(owner) {}
  // The writer asks here for the components to store. A component that has a parent is left out,
  // and what a stylesheet owns, such as its conditions, is not in this form's own list at all.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override {
    for (int i = 0; i < ComponentCount(); ++i)
      if (Components(i)->Owner() == root && !Components(i)->HasParent()) proc(Components(i));
  }
};
ZERVA_PUBLISHED(TStyleForm)

std::string text_of(TMemoryStream& binary) {
  // Writing leaves the position at the end, so the stream is rewound before conversion. The
  // conversion moves it again, so callers that go on to read the same stream rewind it themselves.
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(&binary, &text);
  return std::string(static_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
}

// Takes the whole buffer whatever the current position, and leaves that position alone.
std::string bytes_of(TMemoryStream& stream) {
  return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// The reverse of text_of, which lets a test edit the text form and load the result. The binary
// stream is handed back rewound, ready for ReadComponent.
void binary_of(const std::string& text, TMemoryStream& binary) {
  TMemoryStream in;
  in.Write(text.data(), static_cast<int32_t>(text.size()));
  in.SetPosition(0);
  ObjectTextToBinary(&in, &binary);
  binary.SetPosition(0);
}

// Most tests here call build(), write Form1 to a stream, sometimes edit its text, and read it into
// a second form while the first is still alive. Expectations then compare the copy with the
// original or with the builtin styles.
class StylingStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The builtin styles are fetched before any stylesheet exists, since a stylesheet without an
    // explicit base uses the builtin one. The classes are registered because the reader creates
    // components from the class names found in the stream.
    TZervaBuiltinStyles::Self();
    RegisterClasses({TStyleForm::StaticClass(), TZervaStylesheet::StaticClass(), TZervaStyleHolder::StaticClass(),
                     TZervaView::StaticClass()});
  }

  // Form1: holder Styles1 (Red, Blue), Sheet1 using it with three rules and
  // its own null text, Sheet2 based on Sheet1 with a rule whose style lies
  // in Form2's holder.
  void build() {
    // The form names matter: they become part of the qualified style names in the stream, as in
    // Form2.Other.Green.
    form.SetName("Form1");
    other.SetName("Form2");
    // Components made with new belong to the form passed as owner, which frees them.
    auto* holder = new TZervaStyleHolder(&form);
    holder->SetName("Styles1");
    holder->add("Red")->get_bkcolor().set_value(clRed);
    TZervaStyle* blue = holder->add("Blue");
    blue->get_font().set_name("Arial");
    blue->get_format().set_value("0.0");
    // Owned by the second form, so this holder is never written with Form1, and a rule can only
    // refer to it by name.
    auto* foreign = new TZervaStyleHolder(&other);
    foreign->SetName("Other");
    foreign->add("Green")->get_bkcolor().set_value(clLime);

    auto* sheet = new TZervaStylesheet(&form);
    sheet->SetName("Sheet1");
    sheet->set_styleholder(holder);
    // Rule order matters to the tests, which address rules by index: 0 is Red above 10, 1 is Blue
    // from 1 to 5, 2 is Red with a formula.
    sheet->get_rules().Add(holder->find("Red"), std::make_unique<TComparatorCondition>(10, co_GT));
    // Only the upper bound is included, so 5 matches and 1 does not.
    sheet->get_rules().Add(blue, std::make_unique<TRangeCondition>(1, 5, TValueBounds{vb_Upper}));
    auto formula = std::make_unique<TFormulaCondition>("1", cscFPError, cscNullValue);
    sheet->get_rules().Add(holder->find("Red"), std::move(formula));
    // Uses the sheet's own status texts in place of the inherited ones. The text set for code 1
    // also serves other abort codes: code 7 later reads as "Stop 7".
    sheet->get_status_texts().set_use_parent(false);
    sheet->get_status_texts().set_status_text(cscNullValue, "(null)");
    sheet->get_status_texts().set_status_text(1, "Stop %d");

    auto* derived = new TZervaStylesheet(&form);
    derived->SetName("Sheet2");
    // Sheet2 sets no status texts itself, so its null text has to come through this base.
    derived->set_base_stylesheet(sheet);
    derived->get_rules().Add(foreign->find("Green"), std::make_unique<TCellTypeCondition>(dpcRoot));
  }

  // Members are destroyed in reverse order, so the foreign holder goes before the stylesheet whose
  // rule uses its style.
  TStyleForm form{nullptr};
  TComponent other{nullptr};
};

// Full round trip: check the names in the text, check that text and binary agree, load a copy,
// then follow its references and let it style two cells.
TEST_F(StylingStreamTest, StylesheetsRoundTripAndResolveTheirStylesAfterLoading) {
  build();
  TMemoryStream binary;
  binary.WriteComponent(&form);
  const std::string text = text_of(binary);
  // Streams always qualify style names: by holder for a holder of the same
  // form, by owner and holder otherwise.
  EXPECT_NE(text.find("StyleName = 'Styles1.Red'"), std::string::npos) << text;
  EXPECT_NE(text.find("StyleName = 'Form2.Other.Green'"), std::string::npos) << text;
  // A condition is stored apart from its rule and finds it again by this index.
  EXPECT_NE(text.find("Rule = 2"), std::string::npos) << text;
  EXPECT_NE(text.find("BaseStylesheet = Sheet1"), std::string::npos) << text;
  // The builtin base is the default and is not written; the loaded Sheet1 must still end up with
  // it.
  EXPECT_EQ(text.find("BaseStylesheet = BuiltinStylesheet"), std::string::npos) << text;

  // Text and binary forms carry the same bytes.
  TMemoryStream again;
  binary_of(text, again);
  EXPECT_EQ(bytes_of(again), bytes_of(binary));

  // Read into a fresh form while the first one lives on: the holders are
  // told apart by their owners.
  TStyleForm copy(nullptr);
  again.ReadComponent(&copy);
  auto* sheet = dynamic_cast<TZervaStylesheet*>(copy.FindComponent("Sheet1"));
  auto* derived = dynamic_cast<TZervaStylesheet*>(copy.FindComponent("Sheet2"));
  auto* holder = dynamic_cast<TZervaStyleHolder*>(copy.FindComponent("Styles1"));
  ASSERT_TRUE(sheet && derived && holder);
  // Both forms now hold a Styles1 and a Sheet1, so these checks compare pointers: the copy must
  // refer to its own components and not to those of the first form.
  EXPECT_EQ(sheet->get_styleholder(), holder);
  EXPECT_EQ(derived->get_base_stylesheet(), sheet);
  EXPECT_EQ(sheet->get_base_stylesheet(), TZervaBuiltinStyles::Self()->stylesheet());
  ASSERT_EQ(sheet->get_rules().Count(), 3);
  auto* original = dynamic_cast<TZervaStylesheet*>(form.FindComponent("Sheet1"));
  // A display name combines style and condition, as in "Red: Value > 10", so equal names cover
  // both parts of a rule.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(sheet->get_rules().get_item(i)->GetDisplayName(), original->get_rules().get_item(i)->GetDisplayName());
  EXPECT_EQ(sheet->get_rules().get_item(0)->get_style(), holder->find("Red"));
  EXPECT_EQ(sheet->get_rules().get_item(1)->get_style(), holder->find("Blue"));
  // The foreign holder was not in the stream, so the loaded rule must point to the very same Green
  // style in Form2.
  EXPECT_EQ(derived->get_rules().get_item(0)->get_style(),
            dynamic_cast<TZervaStyleHolder*>(other.FindComponent("Other"))->find("Green"));
  EXPECT_EQ(holder->find("Blue")->get_font().Name(), "Arial");
  // Only the font name and the format were set on Blue, so exactly these two properties come back
  // enabled.
  EXPECT_EQ(holder->find("Blue")->get_enabled_properties(), (TStyledProperties{spropFontFamily, spropFormat}));
  EXPECT_EQ(sheet->get_status_texts().get_status_text(cscNullValue), "(null)");
  EXPECT_EQ(derived->get_status_texts().get_status_text(cscNullValue), "(null)");
  // An abort text keeps its placeholder: the code fills it when shown.
  EXPECT_EQ(sheet->get_status_texts().get_status_text(7), "Stop 7");
  // Every condition belongs to its rule and to the stylesheet.
  for (int i = 0; i < 3; ++i) {
    TZervaCondition* c = sheet->get_rules().get_item(i)->get_condition();
    EXPECT_EQ(c->Owner(), sheet);
    EXPECT_EQ(c->rule(), sheet->get_rules().get_item(i));
  }

  // The loaded stylesheet styles cells.
  TZervaStyle result;
  FakePoint point;
  FakeFact fact;
  // 11 passes "Value > 10" and gets Red's background. The later 5 fails that test but meets the
  // included upper bound of the range 1 to 5, so Blue supplies format and font.
  point.value = 11;
  sheet->Fill(&result, point, &fact, AllStyledProperties);
  EXPECT_EQ(result.get_bkcolor().get_value(), clRed);
  point.value = 5;
  sheet->Fill(&result, point, &fact, AllStyledProperties);
  EXPECT_EQ(result.get_format().get_value(), "0.0");
  EXPECT_EQ(result.get_font().Name(), "Arial");
}

// Loads a form whose references are partly broken. Loading must go through, and the rules must
// stay in place with whatever could be restored.
TEST_F(StylingStreamTest, UnresolvableNamesAndStrayConditionsLeaveRulesAsTheyCan) {
  build();
  TMemoryStream binary;
  binary.WriteComponent(&form);
  std::string text = text_of(binary);
  // The holder of another form is gone by the time this one loads; the
  // third rule's condition lost its index.
  const size_t at = text.find("Rule = 2");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, std::string("Rule = 2").size());
  TMemoryStream edited;
  binary_of(text, edited);
  // Freeing a component takes it out of its owner's list, so the loop runs from the end to keep
  // the remaining indexes valid.
  for (int i = other.ComponentCount() - 1; i >= 0; --i) other.Components(i)->Free();
  TStyleForm copy(nullptr);
  edited.ReadComponent(&copy);
  auto* sheet = dynamic_cast<TZervaStylesheet*>(copy.FindComponent("Sheet1"));
  auto* derived = dynamic_cast<TZervaStylesheet*>(copy.FindComponent("Sheet2"));
  ASSERT_TRUE(sheet && derived);
  // The rule survives with a null style, its condition is intact, and the display name shows
  // <NULL> in place of the style name.
  EXPECT_EQ(derived->get_rules().get_item(0)->get_style(), nullptr);
  EXPECT_EQ(derived->get_rules().get_item(0)->GetDisplayName(), "<NULL>: Cell is Root");
  // Without its condition the rule falls back to the default one.
  EXPECT_EQ(sheet->get_rules().get_item(2)->GetDisplayName(), "Red: False");
}

// Edits the stream so that two conditions claim rule 0. The one read first keeps the rule, and
// rule 2, now without a condition, gets the default that shows as "False".
TEST_F(StylingStreamTest, TwoConditionsNamingOneRuleLeaveItTheFirst) {
  build();
  TMemoryStream binary;
  binary.WriteComponent(&form);
  std::string text = text_of(binary);
  const size_t at = text.find("Rule = 2");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, std::string("Rule = 2").size(), "Rule = 0");
  TMemoryStream edited;
  binary_of(text, edited);
  TStyleForm copy(nullptr);
  edited.ReadComponent(&copy);
  auto* sheet = dynamic_cast<TZervaStylesheet*>(copy.FindComponent("Sheet1"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->get_rules().get_item(0)->GetDisplayName(), "Red: Value > 10");
  EXPECT_EQ(sheet->get_rules().get_item(2)->GetDisplayName(), "Red: False");
  // Three rules should leave three conditions among the sheet's components, so the losing
  // condition must not stay behind as an extra. The condition of Sheet2 belongs to that sheet and
  // is not counted.
  int conditions = 0;
  for (int i = 0; i < sheet->ComponentCount(); ++i)
    conditions += dynamic_cast<TZervaCondition*>(sheet->Components(i)) != nullptr;
  EXPECT_EQ(conditions, 3);
}

// Puts a style holder where a condition belongs. The holder class is registered, so the reader
// knows the name, and the refusal has to come from the check on the child's class.
TEST_F(StylingStreamTest, AConditionOfAnotherClassIsRefused) {
  build();
  TMemoryStream binary;
  binary.WriteComponent(&form);
  std::string text = text_of(binary);
  const std::string condition = "TCellTypeCondition";
  ASSERT_NE(text.find(condition), std::string::npos) << text;
  // The loop ends because the replacement does not contain the text searched for.
  for (size_t at; (at = text.find(condition)) != std::string::npos;)
    text.replace(at, condition.size(), "TZervaStyleHolder");
  TMemoryStream edited;
  binary_of(text, edited);
  TStyleForm copy(nullptr);
  try {
    edited.ReadComponent(&copy);
    // Reached only if reading did not throw.
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message,
              "Invalid component collection child, class 'TZervaCondition' expected but 'TZervaStyleHolder' found.");
  }
}

// Compares a form with an ancestor holding equal rules, then changes one condition and compares
// again. Rules and conditions may appear in the stream only when they differ from the ancestor's.
TEST_F(StylingStreamTest, AnInheritedStylesheetWithTheSameRulesWritesNone) {
  build();
  // The ancestor is a loaded copy of the form itself, so the two start out equal in content while
  // being separate objects.
  TStyleForm ancestor(nullptr);
  ancestor.SetName("Form1");
  {
    TMemoryStream binary;
    binary.WriteComponent(&form);
    binary.SetPosition(0);
    binary.ReadComponent(&ancestor);
  }
  TMemoryStream same;
  // WriteDescendent stores just the differences from the ancestor, so a match for Rules or
  // Conditions here would mean that equal rules were taken as changed.
  same.WriteDescendent(&form, &ancestor);
  const std::string text = text_of(same);
  EXPECT_EQ(text.find("Rules"), std::string::npos) << text;
  EXPECT_EQ(text.find("Conditions"), std::string::npos) << text;

  auto* sheet = dynamic_cast<TZervaStylesheet*>(form.FindComponent("Sheet1"));
  // A single threshold going from 10 to 20 is enough to have the conditions written.
  dynamic_cast<TComparatorCondition*>(sheet->get_rules().get_item(0)->get_condition())->set_value(20);
  TMemoryStream changed;
  changed.WriteDescendent(&form, &ancestor);
  EXPECT_NE(text_of(changed).find("Conditions"), std::string::npos);
}

// A style added under a builtin's name stands for that builtin. A pure one stores its title alone
// and follows the builtin; one that is not pure stores its values, and loading writes them into
// the builtin.
TEST_F(StylingStreamTest, PureReplicasStoreNothingAndOthersOverwriteTheBuiltinStyle) {
  TZervaBuiltinStyle* total = (*TZervaBuiltinStyles::Self())["GlobalTotal"];
  TZervaBuiltinStyle* subtotal = (*TZervaBuiltinStyles::Self())["GlobalSubtotal"];
  // The builtin styles are shared by all tests in the process, so their colours are kept here and
  // put back at the end.
  const TColor total_colour = total->get_bkcolor().get_value();
  const TColor subtotal_colour = subtotal->get_bkcolor().get_value();

  form.SetName("Form1");
  auto* holder = new TZervaStyleHolder(&form);
  holder->SetName("Styles1");
  holder->add("GlobalTotal");  // Pure
  TZervaStyle* own = holder->add("GlobalSubtotal");
  // Ends the pure state, so that the colour set next is stored with the holder.
  own->set_pure(false);
  own->get_bkcolor().set_value(clAqua);
  TMemoryStream binary;
  binary.WriteComponent(&form);
  const std::string text = text_of(binary);
  const size_t pure = text.find("Title = 'GlobalTotal'");
  ASSERT_NE(pure, std::string::npos) << text;
  // The search starts at the pure style's title and runs to the end of the text.
  EXPECT_EQ(text.find("EnabledProperties", pure), std::string::npos) << text;
  EXPECT_NE(text.find("Value = clAqua"), std::string::npos) << text;

  // Both builtins change after writing, so that loading has a visible effect. Yellow can only be
  // read from the live builtin, while aqua must have replaced black during loading.
  total->get_bkcolor().set_value(clYellow);
  subtotal->get_bkcolor().set_value(clBlack);
  binary.SetPosition(0);
  TStyleForm copy(nullptr);
  binary.ReadComponent(&copy);
  auto* read = dynamic_cast<TZervaStyleHolder*>(copy.FindComponent("Styles1"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->find("GlobalTotal")->IsBuiltin());
  EXPECT_EQ(read->find("GlobalTotal")->get_bkcolor().get_value(), clYellow);
  EXPECT_EQ(subtotal->get_bkcolor().get_value(), clAqua);
  EXPECT_TRUE(read->find("GlobalSubtotal")->IsBuiltin());

  total->get_bkcolor().set_value(total_colour);
  subtotal->get_bkcolor().set_value(subtotal_colour);
}

// Covers three kinds of view fact: S with its own appearance, T with a private stylesheet that has
// a rule, and U with a private stylesheet that is still empty.
TEST_F(StylingStreamTest, AViewKeepsItsStylesheetAndItsFactsTheirAppearanceAndPrivateStylesheets) {
  build();
  auto* sheet = dynamic_cast<TZervaStylesheet*>(form.FindComponent("Sheet1"));
  auto* view = new TZervaView(&form);
  view->SetName("View1");
  view->set_stylesheet(sheet);
  TViewFact* plain = view->get_facts()->Add("S", "");
  plain->get_appearance()->get_format().set_value("0.000");
  TViewFact* own = view->get_facts()->Add("T", "");
  // The flag makes get_stylesheet return a private sheet, owned by the view and based on the
  // view's stylesheet.
  own->set_owns_stylesheet(true);
  TZervaStylesheet* private_sheet = own->get_stylesheet();
  ASSERT_NE(private_sheet, nullptr);
  EXPECT_EQ(private_sheet->Owner(), view);
  EXPECT_EQ(private_sheet->get_base_stylesheet(), sheet);
  TZervaStyleHolder* holder = sheet->get_styleholder();
  // Empty bounds exclude both ends, hence "0 < Value < 1" in the name checked after loading.
  private_sheet->get_rules().Add(holder->find("Blue"), std::make_unique<TRangeCondition>(0, 1, TValueBounds{}));
  TViewFact* empty = view->get_facts()->Add("U", "");
  empty->set_owns_stylesheet(true);
  empty->get_stylesheet();  // no rules, the parent's texts: not stored

  TMemoryStream binary;
  binary.WriteComponent(&form);
  const std::string text = text_of(binary);
  EXPECT_NE(text.find("Stylesheet = Sheet1"), std::string::npos) << text;
  EXPECT_NE(text.find("Appearance.Format.Value = '0.000'"), std::string::npos) << text;
  EXPECT_NE(text.find("Stylesheet.Rules"), std::string::npos) << text;
  // A second match would mean that U's empty stylesheet was written too.
  EXPECT_EQ(text.find("Stylesheet.Rules", text.find("Stylesheet.Rules") + 1), std::string::npos) << text;

  binary.SetPosition(0);
  TStyleForm copy(nullptr);
  binary.ReadComponent(&copy);
  auto* read = dynamic_cast<TZervaView*>(copy.FindComponent("View1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->get_stylesheet(), copy.FindComponent("Sheet1"));
  TViewFacts* facts = read->get_facts();
  ASSERT_EQ(facts->Count(), 3);
  EXPECT_EQ(facts->Items(0)->get_appearance()->get_format().get_value(), "0.000");
  EXPECT_TRUE(facts->Items(0)->get_appearance()->get_format().get_enabled());
  // Without a private stylesheet the fact returns null here, even though the view has a
  // stylesheet.
  EXPECT_EQ(facts->Items(0)->get_stylesheet(), nullptr);
  TViewFact* read_own = facts->Items(1);
  ASSERT_TRUE(read_own->get_owns_stylesheet());
  TZervaStylesheet* read_private = read_own->get_stylesheet();
  ASSERT_EQ(read_private->get_rules().Count(), 1);
  auto* read_holder = dynamic_cast<TZervaStyleHolder*>(copy.FindComponent("Styles1"));
  // The private sheet's rule must find Blue in the copy's own holder, although the style was named
  // in a sheet nested inside a view.
  EXPECT_EQ(read_private->get_rules().get_item(0)->get_style(), read_holder->find("Blue"));
  EXPECT_EQ(read_private->get_rules().get_item(0)->GetDisplayName(), "Blue: 0 < Value < 1");
  EXPECT_EQ(read_private->get_base_stylesheet(), copy.FindComponent("Sheet1"));
  // U's ownership flag is stored even though its empty stylesheet is not.
  EXPECT_TRUE(facts->Items(2)->get_owns_stylesheet());
}

// Loads a hand-written view that uses the older property names: Scale must arrive as the scale
// factor and Format as the appearance's format.
TEST_F(StylingStreamTest, OlderViewFactsStoredTheirScaleAndFormatUnderOtherNames) {
  TZervaView view(nullptr);
  TMemoryStream binary;
  binary_of("object V1: TZervaView\n  Facts = <\n    item\n      FieldName = 'S'\n      Scale = 1000.0\n"
            "      Format = '0.0'\n    end>\nend\n",
            binary);
  binary.ReadComponent(&view);
  ASSERT_EQ(view.get_facts()->Count(), 1);
  TViewFact* fact = view.get_facts()->Items(0);
  EXPECT_EQ(fact->get_scalefactor(), 1000.0);
  EXPECT_EQ(fact->get_appearance()->get_format().get_value(), "0.0");
  // The converted format counts as the fact's own appearance, so it is due to be stored when the
  // view is next written.
  EXPECT_TRUE(fact->store_appearance());
}

// S is visible before loading. The stream brings T and U, of which U alone is visible, so a count
// of 1 with U at index 0 shows that S no longer takes a place in the visible order.
TEST_F(StylingStreamTest, FactsReadIntoAViewReplaceItsVisibleOrder) {
  TZervaView view(nullptr);
  view.get_facts()->Add("S", "")->set_visible(true);
  ASSERT_EQ(view.get_facts()->visible_count(), 1);
  TMemoryStream binary;
  binary_of("object V1: TZervaView\n  Facts = <\n    item\n      FieldName = 'T'\n    end\n    item\n"
            "      FieldName = 'U'\n      Visible = True\n    end>\nend\n",
            binary);
  binary.ReadComponent(&view);
  ASSERT_EQ(view.get_facts()->visible_count(), 1);
  EXPECT_EQ(view.get_facts()->get_visible_item(0)->FieldName(), "U");
  EXPECT_EQ(view.get_facts()->get_invisible_item(0)->FieldName(), "T");
}

}  // namespace
