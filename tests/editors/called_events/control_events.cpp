// The events every control has: mouse, keys, focus, size and dragging,
// fired by input on a shown form (and the size by a call).
#include "control_scene.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/panels.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

namespace called_events::controls {

TControl* place(Scene& scene, TMetaClass* cls, const std::function<void(TControl*)>& prepare) {
  if (cls->InheritsFrom(TCustomForm::StaticClass())) {
    auto* form = scene.root(static_cast<TCustomForm*>(cls->CreateInstance(nullptr)));
    form->SetBounds(100, 100, 300, 200);
    if (prepare) prepare(form);
    form->Show();
    scene.sender = form;
    return form;
  }
  auto* form = scene.root(new TForm(nullptr));
  form->SetBounds(100, 100, 300, 200);
  TWinControl* parent = form;
  if (cls->InheritsFrom(TTabSheet::StaticClass())) {
    auto* pages = new TPageControl(form);
    pages->SetParent(form);
    pages->SetBounds(0, 0, 290, 190);
    parent = pages;
  } else if (cls->InheritsFrom(TToolButton::StaticClass())) {
    auto* bar = new TToolBar(form);
    bar->SetParent(form);
    parent = bar;
  }
  auto* control = static_cast<TControl*>(cls->CreateInstance(form));
  if (auto* page = dynamic_cast<TTabSheet*>(control)) page->SetPageControl(static_cast<TPageControl*>(parent));
  control->SetParent(parent);
  // The tool bar places its buttons.
  if (!dynamic_cast<TToolButton*>(control)) control->SetBounds(10, 10, 120, 60);
  control->SetVisible(true);
  if (prepare) prepare(control);
  form->Show();
  scene.sender = control;
  return control;
}

void set_up(Scene& scene, TMetaClass* cls) { place(scene, cls); }

TControl* sender_control(Scene& scene) { return static_cast<TControl*>(scene.sender); }

TCustomForm* sender_form(Scene& scene) { return GetParentForm(sender_control(scene)); }

TPoint point_in(Scene& scene, int x, int y) { return headless::screen_point(sender_control(scene), x, y); }

TPoint middle(Scene& scene) {
  const TControl* c = sender_control(scene);
  return point_in(scene, c->Width() / 2, c->Height() / 2);
}

void focus(Scene& scene) {
  if (auto* w = dynamic_cast<TWinControl*>(scene.sender)) w->SetFocus();
}

void paint(Scene&) { PaintInvalidWindows(); }

namespace {

// A second control of the form that takes the focus away from the sender.
TWinControl* other(Scene& scene) {
  TCustomForm* form = sender_form(scene);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(200, 150, 60, 20);
  return edit;
}

// A panel of the form whose mouse press starts a drag at once.
TControl* drag_source(Scene& scene) {
  TCustomForm* form = sender_form(scene);
  auto* source = new TPanel(form);
  source->SetParent(form);
  source->SetBounds(200, 150, 60, 40);
  source->SetDragMode(dmAutomatic);
  return source;
}

// Drags from source over the sender's middle and drops there; the sender
// accepts unless the row's handler is its OnDragOver.
void drag_onto_sender(Scene& scene, TControl* source) {
  const TPoint from = headless::screen_point(source, 5, 5);
  const TPoint to = middle(scene);  // the sender may go on the way
  headless::mouse_down(from);
  headless::mouse_move({from.x + 8, from.y + 8});
  headless::mouse_move(to);
  headless::mouse_move({to.x + 1, to.y});
  headless::mouse_up(to);
}

// Buttons (and up-down buttons) take a quick second press as another click:
// their windows are made without double clicks. An application that wants
// a button's double click gives it csDoubleClicks before the window is
// made; then the user's double click fires OnDblClick.
void set_up_double_clicks(Scene& scene, TMetaClass* cls) {
  place(scene, cls, [](TControl* c) { c->SetControlStyle(c->ControlStyle() << csDoubleClicks); });
}

// Drags the sender a little way and drops it there.
void drag_sender_away(Scene& scene) {
  sender_control(scene)->SetDragMode(dmAutomatic);
  const TPoint p = middle(scene);
  headless::mouse_down(p);
  headless::mouse_move({p.x + 8, p.y + 8});
  headless::mouse_up({p.x + 8, p.y + 8});
}

const Firers control_firers({
    {TControl::StaticClass(), "OnClick", set_up, [](Scene& s) { headless::click(middle(s)); }, true, true},
    {TControl::StaticClass(), "OnDblClick", set_up_double_clicks,
     [](Scene& s) { headless::double_click(middle(s)); }, true, true},
    {TControl::StaticClass(), "OnMouseDown", set_up,
     [](Scene& s) {
       const TPoint p = middle(s);
       headless::mouse_down(p);
       headless::mouse_up(p);
     },
     true, true},
    {TControl::StaticClass(), "OnMouseUp", set_up, [](Scene& s) { headless::click(middle(s)); }, true, true},
    {TControl::StaticClass(), "OnMouseMove", set_up,
     [](Scene& s) {
       const TPoint p = middle(s);
       headless::mouse_move(p);
       headless::mouse_move({p.x + 1, p.y + 1});
     },
     true, true},
    {TControl::StaticClass(), "OnResize", set_up,
     [](Scene& s) { sender_control(s)->SetBounds(10, 10, 140, 70); }, false, true},
    {TControl::StaticClass(), "OnStartDrag", set_up, drag_sender_away, true, true},
    {TControl::StaticClass(), "OnEndDrag", set_up, drag_sender_away, true, true},
    {TControl::StaticClass(), "OnDragOver", set_up, [](Scene& s) { drag_onto_sender(s, drag_source(s)); }, true,
     true},
    {TControl::StaticClass(), "OnDragDrop", set_up,
     [](Scene& s) {
       sender_control(s)->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) {
         accept = true;
       };
       drag_onto_sender(s, drag_source(s));
     },
     true, true},
    {TWinControl::StaticClass(), "OnEnter", set_up,
     [](Scene& s) {
       other(s)->SetFocus();
       focus(s);
     },
     false, true},
    {TWinControl::StaticClass(), "OnExit", set_up,
     [](Scene& s) {
       TWinControl* away = other(s);
       focus(s);
       away->SetFocus();
     },
     false, true},
    {TWinControl::StaticClass(), "OnKeyDown", set_up,
     [](Scene& s) {
       focus(s);
       headless::press_key('A');
     },
     true, true},
    {TWinControl::StaticClass(), "OnKeyPress", set_up,
     [](Scene& s) {
       focus(s);
       headless::press_key('A');
     },
     true, true},
    {TWinControl::StaticClass(), "OnKeyUp", set_up,
     [](Scene& s) {
       focus(s);
       headless::press_key('A');
     },
     true, true},
});

}  // namespace
}  // namespace called_events::controls
