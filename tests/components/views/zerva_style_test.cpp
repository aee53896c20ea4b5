/*
 * Checks single styles, the holders that own them, and the registry that turns style names into
 * styles and back. Setting a part of a style switches on the matching property flag, and those
 * flags tell which values the style contributes. A holder's style that bears a built-in name is a
 * replica: it reads and writes the shared built-in style until it is renamed or the built-in set
 * goes away. That set is reached through Self() and shared by all tests in the process, so the
 * holder fixture saves and restores the colour its tests change.
 */
#include "components/views/zerva_style.h"

#include <gtest/gtest.h>

#include "components/foundation/zerva_exceptions.h"
#include "components/views/builtin_styles.h"
#include "components/views/style_holder.h"
#include "platform/classes/string_list.h"
#include "tests/components/views/styling_fixture.h"

namespace {

TEST(StyleTest, PartsEnableWhatIsSet) {
  TZervaStyle style;
  ChangeCounter counter(style.chain());
  EXPECT_TRUE(style.get_enabled_properties().Empty());

  // Setting a colour switches the flag on and notifies even when the value stays the same, since
  // the flag itself changes.
  style.get_bkcolor().set_value(clWindow);  // the current value
  EXPECT_EQ(style.get_enabled_properties(), TStyledProperties{spropBkColor});
  EXPECT_EQ(counter.changes, 1);

  // Fonts behave differently: setting the name they already have neither enables the property nor
  // sends a change.
  style.get_font().set_name(style.get_font().Name());
  EXPECT_FALSE(style.get_enabled_properties().Contains(spropFontFamily));
  EXPECT_EQ(counter.changes, 1);
  style.get_font().set_name("DejaVu Sans");
  EXPECT_TRUE(style.get_enabled_properties().Contains(spropFontFamily));

  style.get_format().set_value("0.0");
  // Disabling only takes the flag away; the stored text remains and is read back below.
  style.get_format().set_enabled(false);
  EXPECT_FALSE(style.get_enabled_properties().Contains(spropFormat));
  EXPECT_EQ(style.get_format().get_value(), "0.0");

  TFont plain;
  style.get_font().Assign(&plain);
  // The product is a set intersection, so this asks that every font flag be on after a whole font
  // is assigned, whatever its values.
  EXPECT_EQ(style.get_enabled_properties() * StyledFontProperties, StyledFontProperties);
}

TEST(StyleTest, AssignCopiesValuesButNotNameOrPure) {
  TZervaStyle source, target;
  source.set_title("Source");
  target.set_title("Target");
  target.set_pure(false);
  source.get_format().set_value("#0");
  source.get_font().set_color(clRed);
  source.get_alignment().set_value(taCenter);
  // The source has no background set. The equal flag sets below therefore show that Assign also
  // clears what only the target had.
  target.get_bkcolor().set_value(clBlue);

  ChangeCounter counter(target.chain());
  target.Assign(&source);
  // Several values change, but listeners hear of the whole copy once.
  EXPECT_EQ(counter.changes, 1);
  EXPECT_EQ(target.get_enabled_properties(), source.get_enabled_properties());
  EXPECT_EQ(target.get_format().get_value(), "#0");
  EXPECT_EQ(target.get_font().Color(), clRed);
  EXPECT_EQ(target.get_alignment().get_value(), taCenter);
  EXPECT_EQ(target.get_title(), "Target");
  EXPECT_FALSE(target.get_pure());
}

TEST(StyleTest, BadTitles) {
  TZervaStyle style;
  try {
    // Dots separate form, holder and style in names such as Form1.Styles1.Mine, so a title
    // containing one is refused.
    style.set_title("a.b");
    FAIL();
  } catch (const EOLAPFieldError& e) {
    EXPECT_EQ(e.ErrorCode, 1302);
  }
  try {
    style.set_title("x");
    // The empty title is refused before anything is stored, which is why "x" survives.
    style.set_title("");
    FAIL();
  } catch (const EOLAPFieldError& e) {
    EXPECT_EQ(e.ErrorCode, 33);
  }
  EXPECT_EQ(style.get_title(), "x");
}

class StyleHolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetName("Form1");
    holder = new TZervaStyleHolder(&form);
    holder->SetName("Styles1");
    // This is the shared built-in style itself, not a copy, so its colour has to be kept for
    // TearDown.
    total = TZervaBuiltinStyles::Self()->find("GlobalTotal");
    saved_colour = total->get_bkcolor().get_value();
  }
  void TearDown() override { total->get_bkcolor().set_value(saved_colour); }

  TComponent form{nullptr};
  TZervaStyleHolder* holder = nullptr;  // owned by form
  TZervaStyle* total = nullptr;
  TColor saved_colour = clNone;
};

TEST_F(StyleHolderTest, ReplicasShareTheBuiltinValuesUntilRenamed) {
  TZervaStyle* replica = holder->add("GlobalTotal");
  EXPECT_TRUE(replica->IsBuiltin());
  EXPECT_FALSE(replica->is_dirty());
  EXPECT_EQ(replica->get_bkcolor().get_value(), clMoneyGreen);

  ChangeCounter builtin_rules(TZervaBuiltinStyles::Self()->stylesheet()->chain());
  ChangeCounter replica_changes(replica->chain());
  replica->get_bkcolor().set_value(clAqua);
  // The write went through the replica into the built-in style, and each side's listeners are told
  // exactly once.
  EXPECT_EQ(total->get_bkcolor().get_value(), clAqua);
  EXPECT_EQ(builtin_rules.changes, 1);
  EXPECT_EQ(replica_changes.changes, 1);
  // Sharing the built-in values alone does not make a replica dirty; giving up purity does.
  replica->set_pure(false);
  EXPECT_TRUE(replica->is_dirty());

  // Renaming cuts the tie. The replica keeps the shared colour of that moment, clAqua, and its
  // later writes no longer reach the built-in style.
  replica->set_title("MyTotal");
  EXPECT_FALSE(replica->IsBuiltin());
  EXPECT_EQ(replica->get_bkcolor().get_value(), clAqua);
  replica->get_bkcolor().set_value(clLime);
  EXPECT_EQ(total->get_bkcolor().get_value(), clAqua);
}

TEST_F(StyleHolderTest, NonPureReplicaOverwritesTheBuiltinWhenLoaded) {
  holder->BeginLoading();
  TZervaStyle* replica = holder->add("GlobalTotal");
  // While loading, the name is not yet tied to the built-in style, so the values set next stay in
  // the replica until Loaded().
  EXPECT_FALSE(replica->IsBuiltin());  // fixed when loading ends
  replica->set_pure(false);
  replica->get_bkcolor().set_value(clFuchsia);
  replica->set_enabled_properties({spropBkColor});  // read from the stream
  holder->Loaded();
  EXPECT_TRUE(replica->IsBuiltin());
  // As the replica is not pure, its loaded colour replaces the built-in one once the tie is made.
  EXPECT_EQ(total->get_bkcolor().get_value(), clFuchsia);
}

TEST_F(StyleHolderTest, PopulateAndListInNameOrder) {
  holder->add("Zeta");
  holder->add("alpha");
  holder->PopulateWithBuiltinStyles();
  // Two own styles plus six built-in ones; the second call finds all of them present and adds
  // none.
  EXPECT_EQ(holder->count(), 8);
  holder->PopulateWithBuiltinStyles();
  EXPECT_EQ(holder->count(), 8);
  // Byte order puts "Zeta" before "alpha", because capitals sort below small letters, and "{"
  // comes after both.
  for (int i = 1; i < holder->count(); ++i)  // name order, byte-wise
    EXPECT_LT(holder->style(i - 1)->get_title(), holder->style(i)->get_title());
  EXPECT_EQ(holder->style(holder->count() - 1)->get_title(), "{StyleError}");
  EXPECT_TRUE(holder->find("{StyleError}")->IsBuiltin());

  TZervaStyleHolder plain(nullptr);
  plain.SetName("Plain");
  plain.PopulateWithStandardStyles(false);
  for (const char* name : {"Default", "Grandtotal", "Total", "Subtotal", "Rank"}) {
    ASSERT_NE(plain.find(name), nullptr) << name;
    EXPECT_FALSE(plain.find(name)->IsBuiltin()) << name;
  }
  EXPECT_EQ(plain.count(), 5);
  plain.find("Total")->get_bkcolor().set_value(clRed);
  // With false, existing styles are left as they are; with true, they go back to their standard
  // values.
  plain.PopulateWithStandardStyles(false);
  EXPECT_EQ(plain.find("Total")->get_bkcolor().get_value(), clRed);
  plain.PopulateWithStandardStyles(true);
  EXPECT_EQ(plain.find("Total")->get_bkcolor().get_value(), clMoneyGreen);
}

TEST_F(StyleHolderTest, CopiedStylesKeepTheirNames) {
  holder->add("Mine")->get_bkcolor().set_value(clRed);
  holder->add("GlobalRank");
  TZervaStyleHolder copy(nullptr);
  copy.set_styles(holder->get_styles());
  ASSERT_EQ(copy.count(), 2);
  EXPECT_EQ(copy.find("Mine")->get_bkcolor().get_value(), clRed);
  EXPECT_TRUE(copy.find("Mine")->get_bkcolor().get_enabled());
  // A copied replica is tied to the built-in style again through its name.
  EXPECT_TRUE(copy.find("GlobalRank")->IsBuiltin());
}

TEST_F(StyleHolderTest, NamesForStylesheetsAndTheirResolution) {
  TZervaStyle* mine = holder->add("Mine");
  holder->add("{StyleError}");
  TComponent other_form(nullptr);
  other_form.SetName("Form2");
  auto* other = new TZervaStyleHolder(&other_form);
  other->SetName("Other");
  TZervaStyle* theirs = other->add("Theirs");

  auto* sheet = new TZervaStylesheet(&form);
  // The sheet sits on Form1 but uses the holder of Form2, so its own holder and its own form
  // differ.
  sheet->set_styleholder(other);
  TStringList names;
  // An entry left from before shows that the list is emptied and not appended to.
  names.Add("stale");
  TStyleHolders& registry = TZervaBuiltinStyles::Self()->holders();
  registry.EnumStyleNames(sheet, &names);
  ASSERT_GE(names.Count(), 2);
  EXPECT_EQ(names.Strings(0), "Theirs");  // the own holder first, plain
  EXPECT_EQ(names.Objects(0), theirs);
  EXPECT_EQ(names.IndexOf("stale"), -1);
  EXPECT_NE(names.IndexOf("Styles1.Mine"), -1);
  // The holder does contain "{StyleError}", but the list of names to choose from must leave it
  // out.
  for (int i = 0; i < names.Count(); ++i) EXPECT_EQ(names.Strings(i).find("{StyleError}"), AnsiString::npos);
  EXPECT_THROW(registry.EnumStyleNames(sheet, nullptr), EOLAPValueError);

  EXPECT_EQ(registry.GetStyleName(sheet, mine), "Styles1.Mine");
  // Without a stylesheet there is no form to be relative to, so the name carries all three parts.
  EXPECT_EQ(registry.GetStyleName(nullptr, mine), "Form1.Styles1.Mine");
  EXPECT_EQ(registry.GetStyleName(sheet, nullptr), "");
  // Written by the metadata writer: holder-qualified, also for the own holder.
  sheet->set_object_state(TComponentState{csWriting});
  EXPECT_EQ(registry.GetStyleName(sheet, theirs), "Other.Theirs");
  sheet->set_object_state(TComponentState{});
  auto* elsewhere = new TZervaStylesheet(&other_form);
  elsewhere->set_object_state(TComponentState{csWriting});
  elsewhere->SetName("Sheet2");
  EXPECT_EQ(registry.GetStyleName(elsewhere, theirs), "Other.Theirs");

  EXPECT_EQ(registry.Find(&form, " styles1.mine "), nullptr);  // style names are exact
  EXPECT_EQ(registry.Find(&form, "STYLES1.Mine"), mine);
  // A two-part name is looked up from the given form, and Styles1 belongs to the other one.
  EXPECT_EQ(registry.Find(&other_form, "Styles1.Mine"), nullptr);
  // With the form named, the starting point no longer matters; form and holder names ignore case,
  // the style name does not.
  EXPECT_EQ(registry.Find(&other_form, "form1.styles1.Mine"), mine);
  EXPECT_EQ(registry.Find(&form, "Mine"), nullptr);
  EXPECT_EQ(registry.Find(&form, "Styles1.Nothing"), nullptr);
}

}  // namespace

namespace {

TEST(ReplicaLifetimeTest, AReplicaOutlivesTheBuiltinStylesWithACopy) {
  TZervaStyleHolder holder(nullptr);
  TZervaStyle* replica = holder.add("GlobalSubtotal");
  ASSERT_TRUE(replica->IsBuiltin());
  // The built-in set goes away under a living replica, which must take over the values and flags
  // as its own.
  TZervaBuiltinStyles::Shutdown();
  EXPECT_FALSE(replica->IsBuiltin());
  EXPECT_EQ(replica->get_bkcolor().get_value(), clCream);
  EXPECT_EQ(replica->get_enabled_properties(), TStyledProperties{spropBkColor});
  // Asking for the set again builds a new one with its five rules, so later tests still find it.
  EXPECT_EQ(TZervaBuiltinStyles::Self()->stylesheet()->get_rules().Count(), 5);
}

}  // namespace
