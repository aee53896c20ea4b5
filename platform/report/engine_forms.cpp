/*
 * Builds the engine's four dialogs from layout text that is put together in code, and runs the
 * print dialog. The small text helpers nest: ctl writes one control, nested indents controls for a
 * group box, and form wraps the whole. Each constructor passes its text to build, which registers
 * the FormCreate handlers and then has the form read the layout. FormCreate then sets the run-time
 * caption, unless the form is in design state. RunPrintDialog fills in the print form, shows it
 * and reads the answers back by component name, so the names in the layouts and in the lookups
 * must agree.
 */
#include "platform/report/engine_forms.h"

#include <mutex>

#include "platform/classes/class_registry.h"
#include "platform/classes/component.h"
#include "platform/classes/method_table.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/form_stream.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"

ZERVA_PUBLISHED(TfrPreviewSearchForm)
ZERVA_PUBLISHED(TfrTXTExportForm)
ZERVA_PUBLISHED(TfrCSVExportForm)
ZERVA_PUBLISHED(TfrPrintForm)

namespace {

// The layouts name their handler as text ("OnCreate = FormCreate"), so each class needs this entry
// before its layout is read.
void register_forms() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterMethods(TfrPreviewSearchForm::StaticClass(),
                    {PublishedMethod("FormCreate", &TfrPreviewSearchForm::FormCreate)});
    RegisterMethods(TfrTXTExportForm::StaticClass(),
                    {PublishedMethod("FormCreate", &TfrTXTExportForm::FormCreate)});
    RegisterMethods(TfrCSVExportForm::StaticClass(),
                    {PublishedMethod("FormCreate", &TfrCSVExportForm::FormCreate)});
    RegisterMethods(TfrPrintForm::StaticClass(),
                    {PublishedMethod("FormCreate", &TfrPrintForm::FormCreate)});
  });
}

// One control line of a layout.
std::string ctl(const char* name, const char* cls, int left, int top, int width, int height,
                const std::string& extra = "", const std::string& children = "") {
  // extra must hold whole property lines, each with its line break, and children whole objects.
  // Properties come before child objects, so the order of the two matters.
  return std::string("  object ") + name + ": " + cls + "\r\n    Left = " + std::to_string(left) +
         "\r\n    Top = " + std::to_string(top) + "\r\n    Width = " + std::to_string(width) +
         "\r\n    Height = " + std::to_string(height) + "\r\n" + extra + children + "  end\r\n";
}

// The text goes between the quotes as it is; an apostrophe in it would end the string early.
std::string caption(const char* text) {
  return std::string("    Caption = '") + text + "'\r\n";
}

std::string form(const char* name, const char* cls, const char* title, int width, int height,
                 const std::string& body) {
  // Every form gets the same OnCreate line, so a class built from this text needs a published
  // FormCreate.
  return std::string("object ") + name + ": " + cls + "\r\n  Caption = '" + title + "'" +
         "\r\n  BorderStyle = bsDialog\r\n  ClientWidth = " + std::to_string(width) +
         "\r\n  ClientHeight = " + std::to_string(height) +
         "\r\n  Position = poScreenCenter\r\n  OnCreate = FormCreate\r\n" + body + "end\r\n";
}

// Nested controls are written one level deeper.
std::string nested(std::string text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    // Each piece runs up to and including its line break, so "a\nb\n" becomes "  a\n  b\n". The
    // text must end with a line break, as the output of ctl does, because the next piece starts at
    // nl + 1.
    const size_t nl = text.find('\n', at);
    out += "  " + text.substr(at, nl - at + 1);
    at = nl + 1;
  }
  return out;
}

const std::string ok_cancel(int top) {
  // ModalResult 1 closes the dialog as OK, which RunPrintDialog compares with mrOk; 2 is Cancel.
  // Default and Cancel tie the buttons to Enter and Esc.
  return ctl("Button1", "TButton", 64, top, 75, 25,
             caption("OK") + "    Default = True\r\n    ModalResult = 1\r\n") +
         ctl("Button2", "TButton", 148, top, 75, 25,
             caption("Cancel") + "    Cancel = True\r\n    ModalResult = 2\r\n");
}

std::string search_layout() {
  // Positions inside a group box count from that box, so CB1 at top 20 lies in GroupBox1, which
  // itself starts at 52. The two radio buttons share one box and so exclude each other.
  return form("frPreviewSearchForm", "TfrPreviewSearchForm", "Find text", 288, 178,
              ctl("Label1", "TLabel", 8, 8, 120, 13, caption("Text to find")) +
                  ctl("Edit1", "TEdit", 8, 24, 272, 21) +
                  ctl("GroupBox1", "TGroupBox", 8, 52, 132, 80, caption("Options"),
                      nested(ctl("CB1", "TCheckBox", 8, 20, 116, 17, caption("Case sensitive")))) +
                  ctl("GroupBox2", "TGroupBox", 148, 52, 132, 80, caption("Find"),
                      nested(ctl("RB1", "TRadioButton", 8, 20, 116, 17,
                                 caption("From begin") + "    Checked = True\r\n") +
                             ctl("RB2", "TRadioButton", 8, 44, 116, 17, caption("From current")))) +
                  ok_cancel(144));
}

// The option forms share their upper part; the CSV form adds its delimiter.
std::string export_body(bool csv) {
  // These names are in both forms. E1 is the X factor and E2 the Y factor, each 4 pixels above its
  // label's top so that the texts line up.
  std::string group = ctl("Label1", "TLabel", 8, 84, 80, 13, caption("Scaling factor:")) +
                      ctl("Label2", "TLabel", 96, 84, 10, 13, caption("X")) +
                      ctl("Label3", "TLabel", 96, 108, 10, 13, caption("Y")) +
                      ctl("CB1", "TCheckBox", 8, 16, 180, 17,
                          caption("Kill empty lines") + "    Checked = True\r\n") +
                      ctl("CB2", "TCheckBox", 8, 36, 180, 17, caption("Convert to OEM")) +
                      ctl("E1", "TEdit", 112, 80, 40, 21, "    Text = '1'\r\n") +
                      ctl("E2", "TEdit", 112, 104, 40, 21, "    Text = '1'\r\n");
  // The delimiter takes the row at about 56 that CB4 has in the text form. E3 exists only in the
  // CSV form, and CB3 to CB5 only in the text form, so a lookup must suit the form.
  if (csv) {
    group += ctl("Label4", "TLabel", 8, 60, 80, 13, caption("CSV delimiter")) +
             ctl("E3", "TEdit", 112, 56, 40, 21, "    Text = ';'\r\n");
  } else {
    group += ctl("CB4", "TCheckBox", 8, 56, 180, 17, caption("Use pseudographic")) +
             ctl("CB5", "TCheckBox", 8, 132, 180, 17,
                 caption("Insert page breaks") + "    Checked = True\r\n") +
             ctl("CB3", "TCheckBox", 8, 152, 180, 17, caption("Export frames"));
  }
  // The lowest check box ends at 152 + 17 = 169, inside the box's height of 176. The buttons end
  // at 188 + 25 = 213, inside the form's 220.
  return ctl("GroupBox1", "TGroupBox", 8, 4, 216, 176, "", nested(group)) + ok_cancel(188);
}

std::string print_layout() {
  // CB2 is left without items here; FormCreate fills it.
  return form("frPrintForm", "TfrPrintForm", "Print", 296, 196,
              ctl("GroupBox1", "TGroupBox", 8, 4, 280, 96, caption("Page range"),
                  nested(ctl("RB1", "TRadioButton", 8, 20, 120, 17,
                             caption("All") + "    Checked = True\r\n") +
                         ctl("RB2", "TRadioButton", 8, 44, 120, 17, caption("Current page")) +
                         ctl("RB3", "TRadioButton", 8, 68, 60, 17, caption("Pages:")) +
                         ctl("E2", "TEdit", 72, 66, 196, 21))) +
                  ctl("Label1", "TLabel", 8, 112, 60, 13, caption("Copies")) +
                  ctl("E1", "TEdit", 72, 108, 40, 21, "    Text = '1'\r\n") +
                  ctl("CB1", "TCheckBox", 128, 110, 100, 17,
                      caption("Collate") + "    Checked = True\r\n") +
                  ctl("Label2", "TLabel", 8, 140, 60, 13, caption("Print")) +
                  ctl("CB2", "TComboBox", 72, 136, 140, 21, "    Style = csDropDownList\r\n") +
                  ok_cancel(166));
}

template <class T>
void build(T* self, const std::string& layout) {
  // Must come before the reading, which looks up FormCreate by name.
  register_forms();
  ReadFormText(self, layout);
}

template <class T>
T* find(TComponent* root, const char* name) {
  // Answers null when the name is missing or belongs to another class. Controls inside group boxes
  // are found from the form too.
  return dynamic_cast<T*>(root->FindComponent(name));
}

bool in_design(TComponent* c) {
  return c->ComponentState().Contains(csDesigning);
}

}  // namespace

TfrPreviewSearchForm::TfrPreviewSearchForm(TComponent* owner, bool designing) : TForm(owner) {
  // Must come before build: FormCreate asks for this state when the layout has been read.
  if (designing) SetDesigning(true, false);
  build(this, search_layout());
}

void TfrPreviewSearchForm::FormCreate(TObject*) {
  // In design state the layout's own title, "Find text", stays.
  if (!in_design(this)) SetCaption("Search");
}

TfrTXTExportForm::TfrTXTExportForm(TComponent* owner, bool designing) : TForm(owner) {
  if (designing) SetDesigning(true, false);
  build(this, form("frTXTExportForm", "TfrTXTExportForm", "Export TXT", 232, 220, export_body(false)));
}

void TfrTXTExportForm::FormCreate(TObject*) {
  if (!in_design(this)) SetCaption("Export to text");
}

TfrCSVExportForm::TfrCSVExportForm(TComponent* owner, bool designing) : TForm(owner) {
  if (designing) SetDesigning(true, false);
  build(this, form("frCSVExportForm", "TfrCSVExportForm", "Export CSV", 232, 220, export_body(true)));
}

void TfrCSVExportForm::FormCreate(TObject*) {
  if (!in_design(this)) SetCaption("Export to CSV");
}

TfrPrintForm::TfrPrintForm(TComponent* owner, bool designing) : TForm(owner) {
  if (designing) SetDesigning(true, false);
  build(this, print_layout());
}

void TfrPrintForm::FormCreate(TObject*) {
  // Design state keeps the list of CB2 empty as well as the layout's caption.
  if (in_design(this)) return;
  SetCaption("Print");
  if (auto* kind = find<TComboBox>(this, "CB2")) {
    // Clearing first keeps a second run from doubling the items. Their order is a contract with
    // RunPrintDialog, which reads index 1 as odd and 2 as even.
    kind->Items()->Clear();
    for (const char* item : {"All pages", "Odd pages", "Even pages"}) kind->Items()->Add(item);
    kind->SetItemIndex(0);
  }
}

bool RunPrintDialog(TComponent* owner, int count, int current, AnsiString& pages, int& copies,
                    bool& collate, TfrPrintPages& kind) {
  TOwnedPtr<TfrPrintForm> dlg;
  {
    // What its reading calls may free owner: the dialog is then let go and
    // its construction ends.
    TMakingParts making;
    dlg.reset(new TfrPrintForm(owner));
  }
  // An exception counts as Cancel only when dlg has become empty and a served ending is being
  // handled; any other goes on to the caller.
  try {
    // Code its settings call may free it: the dialog ends there.
    const TServedFrame shown(dlg.get());
    find<TEdit>(dlg.get(), "E1")->SetText(std::to_string(std::max(1, copies)));
    find<TCheckBox>(dlg.get(), "CB1")->SetChecked(collate);
    // pages, copies, collate and kind are not written before this point, so Cancel leaves the
    // caller's values alone.
    if (dlg->ShowModal() != mrOk) return false;
  } catch (...) {
    // The application's code freed the dialog: its own ending ends nothing
    // of the caller's, which goes on as after Cancel once what it serves is
    // asked.
    if (dlg || !HandlingServedEnding()) throw;
    TCallOutCheckpoint::AskCode();
    return false;
  }
  // The current page is forced into 1 to count: with 5 pages, 9 gives "5". With no pages the upper
  // bound is still 1, which keeps the clamp's range valid.
  if (find<TRadioButton>(dlg.get(), "RB2")->Checked())
    pages = std::to_string(std::clamp(current, 1, std::max(1, count)));
  else if (find<TRadioButton>(dlg.get(), "RB3")->Checked())
    pages = find<TEdit>(dlg.get(), "E2")->Text();
  else
    pages.clear();
  const AnsiString text = find<TEdit>(dlg.get(), "E1")->Text();
  copies = 1;
  // The digit test keeps stoi from throwing, and the length test keeps the number small: "12"
  // gives 12, "1000" stays at 1, and "0" is raised to 1.
  if (!text.empty() && text.size() <= 3 &&
      text.find_first_not_of("0123456789") == std::string::npos)
    copies = std::max(1, std::stoi(text));
  collate = find<TCheckBox>(dlg.get(), "CB1")->Checked();
  const int k = find<TComboBox>(dlg.get(), "CB2")->ItemIndex();
  // No selection (-1) falls through to all pages, as index 0 does.
  kind = k == 1 ? frOdd : k == 2 ? frEven : frAll;
  return true;
}
