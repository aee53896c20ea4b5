/*
 * Lays out the form's extra controls and lists them for the scene, which watches each one. The
 * form owns them all, while their parents (form, panel or sheet) decide where they appear. all()
 * relies on the finished layout, so it belongs after MakeControlParts and before a part is freed.
 */
#include "scene_controls.h"

namespace served_code {

std::vector<TComponent*> ControlParts::all() const {
  std::vector<TComponent*> out = {panel,  panel_edit,      panel_button,   panel_label,
                                  status, anchored_button, anchored_label, pages};
  for (TTabSheet* sheet : sheets) {
    out.push_back(sheet);
    // The control inside is not kept in the struct; it is reached as the sheet's first child, so a
    // sheet without one breaks this call.
    out.push_back(sheet->Controls(0));
  }
  return out;
}

ControlParts MakeControlParts(TForm* form) {
  ControlParts p;
  p.anchored_label = new TLabel(form);
  p.anchored_label->SetParent(form);
  p.anchored_label->SetCaption("Rows");
  p.anchored_label->SetBounds(100, 356, 40, 16);
  p.anchored_label->SetAnchors(TAnchors{akLeft, akBottom});

  p.pages = new TPageControl(form);
  p.pages->SetParent(form);
  // The chart ends at y 200 in the scene, so the pages start 10 below it.
  p.pages->SetBounds(550, 210, 215, 150);
  p.pages->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  const char* captions[] = {"First", "Second", "Third"};
  for (int i = 0; i < 3; ++i) {
    TTabSheet* sheet = p.sheets[i] = new TTabSheet(form);
    sheet->SetPageControl(p.pages);
    sheet->SetCaption(captions[i]);
    // The casts give the three branches one common type, which the conditional operator needs.
    TWinControl* inside = i == 0   ? static_cast<TWinControl*>(new TEdit(form))
                          : i == 1 ? static_cast<TWinControl*>(new TButton(form))
                                   : static_cast<TWinControl*>(new TCheckBox(form));
    inside->SetParent(sheet);
    inside->SetBounds(8, 8, 120, 22);
  }

  p.status = new TPanel(form);
  p.status->SetParent(form);
  p.status->SetHeight(22);
  p.status->SetAlign(alBottom);

  p.panel = new TPanel(form);
  p.panel->SetParent(form);
  p.panel->SetBounds(0, 380, 400, 64);
  p.panel->SetAlign(alBottom);
  p.panel_label = new TLabel(form);
  p.panel_label->SetParent(p.panel);
  p.panel_label->SetCaption("Find");
  p.panel_label->SetWidth(60);
  p.panel_label->SetAlign(alLeft);
  p.panel_edit = new TEdit(form);
  p.panel_edit->SetParent(p.panel);
  // Measured from the panel's width: at 400 the edit spans 70 to 300 and the button 310 to 390,
  // leaving gaps of 10.
  p.panel_edit->SetBounds(70, 8, p.panel->ClientWidth() - 170, 22);
  p.panel_edit->SetAnchors(TAnchors{akLeft, akTop, akRight});
  p.panel_button = new TButton(form);
  p.panel_button->SetParent(p.panel);
  p.panel_button->SetBounds(p.panel->ClientWidth() - 90, 8, 80, 24);
  p.panel_button->SetAnchors(TAnchors{akTop, akRight});

  p.anchored_button = new TButton(form);
  p.anchored_button->SetParent(form);
  // Spans x 450 to 530, between the label ending at 140 and the pages starting at 550.
  p.anchored_button->SetBounds(450, 352, 80, 24);
  p.anchored_button->SetAnchors(TAnchors{akRight, akBottom});
  return p;
}

}  // namespace served_code
