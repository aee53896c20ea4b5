// What an event costs when its handler does nothing: a closure bound to a
// method called directly, 100,000 posted mouse moves over a panel with an
// empty OnMouseMove, and key presses into an edit with an empty OnChange.
// The handlers are methods of the form, as a designer binds them, so the
// time is the library's own: the message path and the call out around it.
#include <benchmark/benchmark.h>

#include "bench/shown_form.h"
#include "platform/controls/application.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/panels.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

namespace {

class TBenchForm : public TForm {
 public:
  explicit TBenchForm(TComponent* owner) : TForm(owner) {}
  void Changed(TObject*) { benchmark::ClobberMemory(); }
  void MouseMoved(TObject*, TShiftState, int, int) { benchmark::ClobberMemory(); }
};

struct TAppScope {
  TApplication app{nullptr};
  TAppScope() { Application = &app; }
  ~TAppScope() { Application = nullptr; }
};

// A shown form of the application.
struct TShownForm : TAppScope, ShownForm<TBenchForm> {
  // A control of class C on the form, which is then shown.
  template <class C>
  C* show_with(int width, int height) {
    auto* control = new C(form);
    control->SetParent(form);
    control->SetBounds(10, 10, width, height);
    form->Show();
    return control;
  }
};

void BM_BoundEventCall(benchmark::State& state) {
  TShownForm f;
  const TNotifyEvent event(f.form, &TBenchForm::Changed);
  for (auto _ : state) event(f.form);
}

constexpr int kMoves = 100000;

void BM_PostedMouseMovesWithEmptyHandler(benchmark::State& state) {
  TShownForm f;
  auto* panel = f.show_with<TPanel>(300, 200);
  panel->OnMouseMove = TMouseMoveEvent(f.form, &TBenchForm::MouseMoved);
  Application->ProcessMessages();
  const HWND hwnd = panel->Handle();
  for (auto _ : state) {
    for (int i = 0; i < kMoves; ++i) PostMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(i % 300, i % 200));
    while (DispatchPostedMessage()) {
    }
  }
  state.SetItemsProcessed(state.iterations() * kMoves);
}

constexpr int kKeys = 64;

void BM_KeyPressesIntoEditWithEmptyOnChange(benchmark::State& state) {
  TShownForm f;
  auto* edit = f.show_with<TEdit>(300, 24);
  edit->OnChange = TNotifyEvent(f.form, &TBenchForm::Changed);
  edit->SetFocus();
  Application->ProcessMessages();
  for (auto _ : state) {
    for (int i = 0; i < kKeys; ++i) headless::press_key('A');
    edit->SetText("");
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

}  // namespace

BENCHMARK(BM_BoundEventCall);
BENCHMARK(BM_PostedMouseMovesWithEmptyHandler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyPressesIntoEditWithEmptyOnChange)->Unit(benchmark::kMicrosecond);
