// The engine's own dialogs: their fixed component names, initial states
// and captions, and construction in design state.
#include <gtest/gtest.h>

#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"
#include "platform/controls/window_system.h"
#include "platform/report/engine_forms.h"

namespace {

// One expected control of a form. The name is the key for the lookup; the other fields are
// compared with what is found.
struct TPart {
  const char* name;
  const char* cls;
  const char* caption;  // caption or edit text; null: not checked
  int checked;          // 1 / 0 for check boxes and radio buttons, -1 otherwise
  const char* parent;
};

// An edit keeps its content in Text(), so it is tried first. Anything else is cast to TControl
// without a check, so a component that is no control must not be passed.
AnsiString text_of(TComponent* c) {
  if (auto* e = dynamic_cast<TEdit*>(c)) return e->Text();
  return static_cast<TControl*>(c)->Caption();
}

// The result -1 means a control without a checked state. An expected 0 or 1 therefore also proves
// that the control is a check box or a radio button.
int checked_of(TComponent* c) {
  if (auto* b = dynamic_cast<TCheckBox*>(c)) return b->Checked();
  if (auto* r = dynamic_cast<TRadioButton*>(c)) return r->Checked();
  return -1;
}

// Finds the parts by name through the form, including those inside group boxes, so the nesting is
// shown by the parent's name alone. The check goes one way: a control that is on the form but not
// in the list is not noticed. A missing part ends this helper, not the test that called it, so the
// caller's later lines still run.
void expect_parts(TForm* form, std::initializer_list<TPart> parts) {
  for (const TPart& p : parts) {
    TComponent* c = form->FindComponent(p.name);
    ASSERT_NE(c, nullptr) << p.name;
    EXPECT_EQ(c->ClassName(), p.cls) << p.name;
    if (p.caption) {
      EXPECT_EQ(text_of(c), p.caption) << p.name;
    }
    EXPECT_EQ(checked_of(c), p.checked) << p.name;
    EXPECT_EQ(static_cast<TControl*>(c)->Parent()->Name(), p.parent) << p.name;
  }
}

class EngineFormsTest : public ::testing::Test {
 protected:
  // This runs after the test body has returned, so the forms held in its local pointers are gone
  // before the headless state is reset.
  void TearDown() override { headless::reset(); }
};

TEST_F(EngineFormsTest, SearchFormHasItsNamedControls) {
  TOwnedPtr<TfrPreviewSearchForm> form(new TfrPreviewSearchForm(nullptr));
  EXPECT_EQ(form->Name(), "frPreviewSearchForm");
  expect_parts(form.get(), {
                               {"Label1", "TLabel", "Text to find", -1, "frPreviewSearchForm"},
                               {"Edit1", "TEdit", "", -1, "frPreviewSearchForm"},
                               {"GroupBox1", "TGroupBox", "Options", -1, "frPreviewSearchForm"},
                               {"CB1", "TCheckBox", "Case sensitive", 0, "GroupBox1"},
                               {"GroupBox2", "TGroupBox", "Find", -1, "frPreviewSearchForm"},
                               {"RB1", "TRadioButton", "From begin", 1, "GroupBox2"},
                               {"RB2", "TRadioButton", "From current", 0, "GroupBox2"},
                               {"Button1", "TButton", "OK", -1, "frPreviewSearchForm"},
                               {"Button2", "TButton", "Cancel", -1, "frPreviewSearchForm"},
                           });
  auto* ok = dynamic_cast<TButton*>(form->FindComponent("Button1"));
  EXPECT_TRUE(ok->Default());
  EXPECT_EQ(ok->ModalResult(), mrOk);
  // The creation handler has already put this caption in place of the layout's "Find text", which
  // the design-state test below still sees.
  EXPECT_EQ(form->Caption(), "Search");
}

TEST_F(EngineFormsTest, TextAndCsvOptionFormsHaveTheirNamedControls) {
  TOwnedPtr<TfrTXTExportForm> txt(new TfrTXTExportForm(nullptr));
  // The caption of GroupBox1 is given as null, so its class, checked state and parent are compared
  // but its text is not.
  expect_parts(txt.get(), {
                              {"GroupBox1", "TGroupBox", nullptr, -1, "frTXTExportForm"},
                              {"Label1", "TLabel", "Scaling factor:", -1, "GroupBox1"},
                              {"Label2", "TLabel", "X", -1, "GroupBox1"},
                              {"Label3", "TLabel", "Y", -1, "GroupBox1"},
                              {"CB1", "TCheckBox", "Kill empty lines", 1, "GroupBox1"},
                              {"CB2", "TCheckBox", "Convert to OEM", 0, "GroupBox1"},
                              {"CB4", "TCheckBox", "Use pseudographic", 0, "GroupBox1"},
                              {"E1", "TEdit", "1", -1, "GroupBox1"},
                              {"CB5", "TCheckBox", "Insert page breaks", 1, "GroupBox1"},
                              {"CB3", "TCheckBox", "Export frames", 0, "GroupBox1"},
                              {"E2", "TEdit", "1", -1, "GroupBox1"},
                              {"Button1", "TButton", "OK", -1, "frTXTExportForm"},
                              {"Button2", "TButton", "Cancel", -1, "frTXTExportForm"},
                          });
  // The option forms' re-layout reads these positions: CB3 lies below CB2, CB2 below CB1.
  auto top = [&](const char* n) { return static_cast<TControl*>(txt->FindComponent(n))->Top(); };
  // All three boxes have GroupBox1 as their parent, so their tops are on one scale. The comparison
  // is strict: two boxes on the same line would fail.
  EXPECT_LT(top("CB1"), top("CB2"));
  EXPECT_LT(top("CB2"), top("CB3"));

  TOwnedPtr<TfrCSVExportForm> csv(new TfrCSVExportForm(nullptr));
  // Several names are the same as in the text form, such as CB1 and E1, but the lookup starts from
  // this form and finds its own controls. GroupBox1 is checked here just as a parent.
  expect_parts(csv.get(), {
                              {"Label4", "TLabel", "CSV delimiter", -1, "GroupBox1"},
                              {"CB1", "TCheckBox", "Kill empty lines", 1, "GroupBox1"},
                              {"CB2", "TCheckBox", "Convert to OEM", 0, "GroupBox1"},
                              {"E1", "TEdit", "1", -1, "GroupBox1"},
                              {"E2", "TEdit", "1", -1, "GroupBox1"},
                              {"E3", "TEdit", ";", -1, "GroupBox1"},
                              {"Button1", "TButton", "OK", -1, "frCSVExportForm"},
                          });
  // The list above cannot show that a control is absent, so CB3, which the text form does have, is
  // looked up separately.
  EXPECT_EQ(csv->FindComponent("CB3"), nullptr);
}

// A subclass builds the form in design state: the creation handler applies
// nothing (the layout's caption stays), and the subclass may clear it.
class TDesignedSearch : public TfrPreviewSearchForm {
 public:
  // The flag has to go in through the constructor. An ordinary form already shows its handler's
  // caption when construction ends, so switching to design state afterwards would be too late.
  TDesignedSearch() : TfrPreviewSearchForm(nullptr, true) {}
};

TEST_F(EngineFormsTest, DesignStateKeepsTheCreationHandlerFromActing) {
  TOwnedPtr<TDesignedSearch> form(new TDesignedSearch());
  EXPECT_TRUE(form->ComponentState().Contains(csDesigning));
  EXPECT_TRUE(
      form->FindComponent("Edit1")->ComponentState().Contains(csDesigning));  // read as designed
  // Read together with the next check: the handler is attached, yet the layout's caption is
  // unchanged, so it was kept from acting rather than left out.
  EXPECT_EQ(form->Caption(), "Find text");
  EXPECT_TRUE(static_cast<bool>(form->OnCreate));
}

}  // namespace

#include "platform/classes/method_table.h"
#include "platform/controls/form_stream.h"
#include "platform/report/engine_controls.h"
#include "platform/report/preview.h"

namespace {

// The root form of the stored layout below. Its handler takes the sender, as the combo edit's
// click event requires, and counts its calls so that the test can see whether the event arrived.
class TPreviewHost : public TForm {
  ZERVA_CLASS(TPreviewHost, TForm)
  explicit TPreviewHost(TComponent* owner) : TForm(owner) {}
  void ScaleButtonClick(TObject*) { ++clicks; }
  int clicks = 0;
};

}  // namespace

// This stands at global scope, so the unnamed namespace is closed before it and opened again after
// it.
ZERVA_PUBLISHED(TPreviewHost)

namespace {

// A stored layout names the preview and the engine's controls by class.
TEST_F(EngineFormsTest, StoredLayoutsNameThePreviewAndTheEngineControls) {
  // Both registrations must come before the layout is read. The text gives the classes and the
  // click handler as plain names, and the reader needs the tables to turn "TfrPreview" into a
  // class and "ScaleButtonClick" into a method.
  RegisterReportClasses();
  RegisterMethods(TPreviewHost::StaticClass(),
                  {PublishedMethod("ScaleButtonClick", &TPreviewHost::ScaleButtonClick)});
  TOwnedPtr<TPreviewHost> host(CreateFromText<TPreviewHost>(
      nullptr,
      "object Host: TPreviewHost\r\n"
      "  object frPreview: TfrPreview\r\n  end\r\n"
      "  object tbFind: TfrTBButton\r\n    Hint = 'Find Text'\r\n  end\r\n"
      "  object frScaleEdit: TfrComboEdit\r\n    Text = '100%'\r\n    ButtonHint = 'Scale'\r\n"
      "    OnButtonClick = ScaleButtonClick\r\n  end\r\n"
      "end\r\n"));
  auto* preview = dynamic_cast<TfrPreview*>(host->FindComponent("frPreview"));
  ASSERT_NE(preview, nullptr);
  // The layout text sets no alignment, so alClient is the preview's own starting value.
  EXPECT_EQ(preview->Align(), alClient);
  ASSERT_NE(dynamic_cast<TfrTBButton*>(host->FindComponent("tbFind")), nullptr);
  auto* scale = dynamic_cast<TfrComboEdit*>(host->FindComponent("frScaleEdit"));
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->Text(), "100%");
  EXPECT_EQ(scale->ButtonHint, "Scale");
  // The click is made directly, without mouse input. A count of one shows that the name in the
  // text was bound to the method of this very host.
  scale->ButtonClick();
  EXPECT_EQ(host->clicks, 1);
}

}  // namespace
