// Element styles and settings of the pivot grid: defaults per element, what
// is stored, how changes reach the grid, and the footer's parent colour.
#include <vector>

#include "components/foundation/message_catalogue.h"
#include "platform/classes/strings.h"
#include "pivot_fixture.h"

using slice_test::error_of;

namespace {

// A grid that records the changes its element styles report.
class TRecordingGrid : public TZervaGrid {
 public:
  explicit TRecordingGrid(TComponent* owner) : TZervaGrid(owner) {}
  // Records only changes the grid reports as its own sender, then passes every call on, so the
  // grid still reacts as usual.
  void on_change(TObject* sender, unsigned flags) override {
    if (sender == this) changes.push_back(flags);
    TZervaGrid::on_change(sender, flags);
  }
  // One entry for each report, in order; its length tells how often the grid was told and its
  // values which flags came along.
  std::vector<unsigned> changes;
};

class ElementStyleTest : public PivotTest {
 protected:
  // The base set-up comes first because it provides the form that owns and parents this second
  // grid.
  void SetUp() override {
    PivotTest::SetUp();
    rec = new TRecordingGrid(form);
    rec->SetParent(form);
    rec->HandleNeeded();
  }
  TRecordingGrid* rec = nullptr;
};

}  // namespace

TEST_F(ElementStyleTest, EveryElementStartsAtItsDefaultsAndStoresNothing) {
  struct Case {
    int element;
    bool bold;
    TColor font_color;
    TColor bk_color;
  };
  const Case cases[] = {
      {veDimValue, false, clBtnText, clBtnFace},
      {veDimTitle, true, clCaptionText, clActiveCaption},
      {veDimTitleInactive, true, clInactiveCaptionText, clInactiveCaption},
      {veDimTitleDragging, true, clCaptionText, clBackground},
      {veDimFilter, false, clBtnText, clBtnFace},
      {veFactsHeading, false, clBtnText, clBtnFace},
      {veFactsList, false, clHighlightText, clMenuHighlight},
      {veTitle, true, clBtnText, clBtnFace},
      {veHeader, false, clWindowText, clWindow},
      {veFooter, false, clWindowText, clWindow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    TGridElementStyle* s = rec->get_element(c.element);
    const TFont* f = s->get_font();
    EXPECT_EQ(f->Name(), "MS Sans Serif");
    EXPECT_EQ(f->Size(), 8);
    EXPECT_EQ(f->Style().Contains(fsBold), c.bold);
    EXPECT_EQ(f->Color(), c.font_color);
    EXPECT_EQ(f->Charset(), 1);
    EXPECT_EQ(s->GetDefaultBkColor(), c.bk_color);
    EXPECT_FALSE(s->font_stored());
    EXPECT_FALSE(s->bk_color_stored());
    // The height follows the font: at 96 dots per inch 8 points give a Height of -11, so the
    // element is 11 + 8 = 19 high.
    EXPECT_EQ(s->get_height(), std::abs(f->Height()) + 8);
  }
  EXPECT_TRUE(rec->changes.empty());  // building the defaults reports nothing
}

TEST_F(ElementStyleTest, FontAndBackgroundAreStoredOnlyWhenTheyDiffer) {
  TGridElementStyle* s = rec->get_element(veDimValue);
  s->get_font()->SetPitch(fpFixed);
  EXPECT_TRUE(s->font_stored());
  // Whether the font is stored comes from comparing it with the default, so putting the pitch back
  // is enough to clear it.
  s->get_font()->SetPitch(fpDefault);
  EXPECT_FALSE(s->font_stored());
  s->set_bk_color(clRed);
  EXPECT_TRUE(s->bk_color_stored());
  s->set_bk_color(clBtnFace);
  EXPECT_FALSE(s->bk_color_stored());
  // Two font changes give 0x100 each and two colour changes 0x200 each; going back to a default is
  // reported like any other change.
  EXPECT_EQ(rec->changes, (std::vector<unsigned>{0x100, 0x100, 0x200, 0x200}));
  // A null font is refused with error 21.
  EXPECT_EQ(error_of([&] { s->GetDefaultFont(nullptr); }), 21);
}

TEST_F(ElementStyleTest, OneAssignReachesTheGridOnce) {
  // Made without an owner, so its own setters add nothing to the grid's list.
  TDimFilterSettings source(nullptr);
  source.set_allow_filter(false);
  source.set_bk_color(clRed);
  source.get_font()->SetSize(12);
  rec->get_dim_filter()->Assign(&source);
  // The font's 0x100 and the colour's 0x200 arrive joined as 0x300 in one report, not one for each
  // setting.
  EXPECT_EQ(rec->changes, std::vector<unsigned>{0x300});
  EXPECT_FALSE(rec->get_dim_filter()->get_allow_filter());
  EXPECT_EQ(rec->get_dim_filter()->get_font()->Size(), 12);
  rec->changes.clear();
  rec->get_dim_filter()->Assign(&source);  // nothing differs
  // Assigning equal settings still reports once, with no flags set; only assigning an object to
  // itself reports nothing.
  EXPECT_EQ(rec->changes, std::vector<unsigned>{0});
  rec->changes.clear();
  rec->get_dim_filter()->Assign(rec->get_dim_filter());  // itself: nothing
  EXPECT_TRUE(rec->changes.empty());
}

TEST_F(ElementStyleTest, TheDraggingTitleStyleOnlyRepaints) {
  rec->get_element(veDimTitleDragging)->get_font()->SetSize(14);
  // The same kind of font change on veDimValue reports 0x100; for the title being dragged it is
  // 0x200, the flag a colour change carries.
  EXPECT_EQ(rec->changes, std::vector<unsigned>{0x200});
}

TEST_F(ElementStyleTest, FactsListCaptionDefaultsToTheLocalisedTextAndIsNotStored) {
  TFactsListSettings* s = rec->get_facts_list_settings();
  EXPECT_EQ(s->get_caption(), "Facts");
  EXPECT_FALSE(s->store_caption());
  // Setting the text already shown is no change: nothing is reported and the caption remains
  // unstored.
  s->set_caption("Facts");
  EXPECT_TRUE(rec->changes.empty());
  s->set_caption("Measures");
  EXPECT_TRUE(s->store_caption());
  EXPECT_EQ(rec->changes, std::vector<unsigned>{0x100});

  TFactsListSettings copy(nullptr);
  copy.Assign(s);
  s->set_list_inactive_facts(true);
  s->set_show_bitmap(false);
  // The second Assign must bring over the two switches changed since the first one, and keep the
  // caption.
  copy.Assign(s);
  EXPECT_TRUE(copy.get_list_inactive_facts());
  EXPECT_FALSE(copy.get_show_bitmap());
  EXPECT_EQ(copy.get_caption(), "Measures");
}

TEST_F(ElementStyleTest, FooterShowsTheTitleColourWhileParentColorIsSet) {
  TFooterSettings* footer = rec->get_footer();
  // The title reports this change too, so the list is cleared before the footer is looked at.
  rec->get_title_settings()->set_bk_color(clYellow);
  rec->changes.clear();
  EXPECT_TRUE(footer->get_parent_color());
  EXPECT_EQ(footer->get_bk_color(), clYellow);
  EXPECT_FALSE(footer->bk_color_stored());
  footer->set_bk_color(clYellow);  // what it shows already
  EXPECT_TRUE(footer->get_parent_color());
  EXPECT_TRUE(rec->changes.empty());
  // A colour other than the one shown makes the footer leave the title's colour. Both effects, the
  // new colour and the dropped parent colour, come as a single report.
  footer->set_bk_color(clRed);
  EXPECT_FALSE(footer->get_parent_color());
  EXPECT_EQ(footer->get_bk_color(), clRed);
  EXPECT_TRUE(footer->bk_color_stored());
  EXPECT_EQ(rec->changes, std::vector<unsigned>{0x200});
  rec->changes.clear();
  // Leaving the title's colour and being stored are separate: clWindow differs from the yellow
  // shown, so the parent colour goes, but it equals the footer's default, so nothing is stored.
  footer->set_bk_color(clWindow);  // its own default: off the title, not stored
  EXPECT_FALSE(footer->get_parent_color());
  EXPECT_FALSE(footer->bk_color_stored());
  // Switching back shows the title's yellow again, whatever colour the footer was given in
  // between.
  footer->set_parent_color(true);
  EXPECT_EQ(footer->get_bk_color(), clYellow);
}

TEST_F(ElementStyleTest, HeaderAndFooterAssignCopyTheirSettings) {
  THeaderSettings source(nullptr);
  source.set_above_title(true);
  source.set_visible(true);
  source.set_height_prop(30);
  source.set_use_on_export(false);
  source.get_text()->Add("line");
  rec->get_header()->Assign(&source);
  THeaderSettings* h = rec->get_header();
  EXPECT_TRUE(h->get_above_title());
  EXPECT_TRUE(h->get_visible());
  EXPECT_EQ(h->get_height_prop(), 30);
  EXPECT_FALSE(h->get_use_on_export());
  EXPECT_EQ(h->get_text()->Count(), 1);
  // The source's colour was never touched, so copying must not switch the header's parent colour
  // off.
  EXPECT_TRUE(h->get_parent_color());
  // Five settings differ, yet the grid hears of them once; which flags come along is left open
  // here.
  EXPECT_EQ(rec->changes.size(), 1u);
}
