// A form's own events: shown, hidden, activated and left, made from its
// stored layout, closed by the user and freed.
#include "control_scene.h"
#include "platform/controls/edit.h"
#include "platform/controls/form_stream.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_system.h"

namespace called_events::forms {
namespace {

using controls::place;
using controls::point_in;

TCustomForm* sender_form(Scene& scene) { return static_cast<TCustomForm*>(scene.sender); }

// The sender, a form of class cls, made and not shown.
void set_up_hidden(Scene& scene, TMetaClass* cls) {
  auto* form = scene.root(static_cast<TCustomForm*>(cls->CreateInstance(nullptr)));
  form->SetBounds(100, 100, 300, 200);
  scene.sender = form;
}

// A second form beside the sender, shown, with an edit that can take the
// focus.
TCustomForm* second_form(Scene& scene) {
  auto* form = scene.root(new TForm(nullptr));
  form->SetBounds(500, 100, 200, 150);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 100, 20);
  form->Show();
  return form;
}

// The sender shown and active, a second form beside it.
void set_up_active(Scene& scene, TMetaClass* cls) {
  second_form(scene);
  place(scene, cls);
}

// The sender shown, then the second form, which is active.
void set_up_left(Scene& scene, TMetaClass* cls) {
  place(scene, cls);
  second_form(scene);
}

TCustomForm* the_second(Scene& scene) {
  for (HWND top : window_system::top_level_windows())
    if (auto* form = dynamic_cast<TCustomForm*>(FindControl(top)); form && form != scene.sender) return form;
  return nullptr;
}

// The user clicks the other form's caption-free client corner.
void click_second(Scene& scene) { headless::click(headless::screen_point(the_second(scene), 150, 100)); }

// The user closes the form (its close box sends WM_CLOSE).
void close_box(Scene& scene) { SendMessage(sender_form(scene)->Handle(), WM_CLOSE, 0, 0); }

const Firers form_firers({
    {TCustomForm::StaticClass(), "OnShow", set_up_hidden, [](Scene& s) { sender_form(s)->Show(); }, false, true},
    {TCustomForm::StaticClass(), "OnHide", controls::set_up, close_box, true, true},
    {TCustomForm::StaticClass(), "OnClose", controls::set_up, close_box, true, true},
    {TCustomForm::StaticClass(), "OnCloseQuery", controls::set_up, close_box, true, true},
    // Activated by a press of the mouse in it, left for another form.
    {TCustomForm::StaticClass(), "OnActivate", set_up_left,
     [](Scene& s) { headless::click(point_in(s, 150, 100)); }, true, true},
    {TCustomForm::StaticClass(), "OnDeactivate", set_up_active, click_second, true, true},
    // The focus moves into another form.
    {TCustomForm::StaticClass(), "OnExit", set_up_active,
     [](Scene& s) {
       sender_form(s)->SetFocus();
       static_cast<TWinControl*>(the_second(s)->Controls(0))->SetFocus();
     },
     false, true},
    // Read from its stored layout into the constructed form.
    {TCustomForm::StaticClass(), "OnCreate", set_up_hidden,
     [](Scene& s) {
       ReadFormText(sender_form(s), "object Made: " + sender_form(s)->ClassName() + "\n  Caption = 'Made'\nend\n");
     },
     false, true},
    {TCustomForm::StaticClass(), "OnDestroy", set_up_hidden, [](Scene& s) { sender_form(s)->Free(); }, false,
     true},
});

}  // namespace
}  // namespace called_events::forms
