// Handlers that make and free components over and over, as long-running
// applications' do, called directly and through the window messages of a
// shown form: the memory of what they free goes back at once unless
// something may still ask about it, so the process's resident set stays
// where it started. Most cases run a fixed number of rounds and report,
// besides the time per round, how much the resident set grew over them
// ("rss_growth_MB", after an untimed warm-up round).
//
// The long cases are one operation each: a click whose handler makes and
// frees named components, dialogs or string lists many times over, a modal
// dialog open over many mouse moves, and a job inside a click that lets
// posted clicks through with ProcessMessages. Memory kept until such an
// operation returned would peak just before it does, so they read the
// resident set there, inside the operation.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "bench/shown_form.h"
#include "platform/classes/component.h"
#include "platform/classes/string_list.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/panels.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

namespace {

double resident_mb() {
  long pages = 0;
  long resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The resident set once the heap has given back the pages it holds free:
// what an earlier case freed but the heap kept would otherwise be reused
// unseen, hiding growth that comes after it.
double trimmed_resident_mb() {
  malloc_trim(0);
  return resident_mb();
}

// Runs round as many times as the benchmark says, after one untimed round,
// and reports the growth of the resident set.
void rounds(benchmark::State& state, const std::function<void()>& round) {
  round();
  const double start = trimmed_resident_mb();
  for (auto _ : state) round();
  state.counters["rss_growth_MB"] = resident_mb() - start;
}

// count named components, made under one owner and freed with it.
void make_and_free_named(int count) {
  auto* owner = new TComponent(nullptr);
  for (int i = 0; i < count; ++i) (new TComponent(owner))->SetName("Part" + std::to_string(i));
  owner->Free();
}

// A dialog of 20 edits, made and freed.
void make_and_free_dialog() {
  auto* dialog = new TForm(nullptr);
  for (int i = 0; i < 20; ++i) {
    auto* edit = new TEdit(dialog);
    edit->SetParent(dialog);
    edit->SetBounds(10, 10 + 25 * i, 100, 24);
  }
  dialog->Free();
}

// A form with an edit whose OnChange makes and frees 4 named components.
struct EditForm : ShownForm<> {
  EditForm() {
    edit->SetParent(form);
    edit->SetBounds(10, 10, 200, 24);
    edit->OnChange = [](TObject*) { make_and_free_named(4); };
    form->Show();
    edit->SetFocus();
  }
  TEdit* edit = new TEdit(form);
};

void BM_EditChangeMakesAndFreesNamedComponents(benchmark::State& state) {
  EditForm f;
  int n = 0;
  rounds(state, [&] { f.edit->SetText(++n % 2 ? "a" : "b"); });
}

void BM_EditChangeByTyping(benchmark::State& state) {
  EditForm f;
  rounds(state, [&] { headless::type_text("a"); });
}

// A form with a button whose OnClick runs on_click.
struct ButtonForm : ShownForm<> {
  explicit ButtonForm(std::function<void()> on_click) {
    button->SetParent(form);
    button->SetBounds(10, 10, 80, 24);
    button->OnClick = [on_click = std::move(on_click)](TObject*) { on_click(); };
    form->Show();
  }
  TButton* button = new TButton(form);
};

void BM_ButtonMakesAndFreesADialog(benchmark::State& state) {
  ButtonForm f(make_and_free_dialog);
  rounds(state, [&] { f.button->Click(); });
}

void BM_ButtonClickedMakesAndFreesADialog(benchmark::State& state) {
  ButtonForm f(make_and_free_dialog);
  const TPoint at = headless::screen_point(f.button, 5, 5);
  rounds(state, [&] { headless::click(at); });
}

// A panel whose OnMouseMove makes an owner of 1,000 components and frees it.
struct MoveForm : ShownForm<> {
  MoveForm() {
    panel->SetParent(form);
    panel->SetBounds(10, 10, 200, 100);
    panel->OnMouseMove = [](TObject*, TShiftState, int, int) {
      auto* owner = new TComponent(nullptr);
      for (int i = 0; i < 1000; ++i) new TComponent(owner);
      owner->Free();
    };
    form->Show();
  }
  TPanel* panel = new TPanel(form);
};

void BM_MouseMoveMakesAndFreesAnOwner(benchmark::State& state) {
  MoveForm f;
  int x = 0;
  rounds(state, [&] { f.panel->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(10 + (++x % 50), 10)); });
}

void BM_MouseMovedMakesAndFreesAnOwner(benchmark::State& state) {
  MoveForm f;
  int x = 0;
  rounds(state, [&] { headless::mouse_move(headless::screen_point(f.panel, 10 + (++x % 50), 10)); });
}

// A thread that never ends, whose closure makes and frees named components.
void BM_ThreadClosureMakesAndFreesNamedComponents(benchmark::State& state) {
  const TClosure<void()> handler = [] { make_and_free_named(4); };
  std::thread worker([&] { rounds(state, [&] { handler(); }); });
  worker.join();
}

// The work of one long operation: its handler takes its steps, then reads
// the resident set just before it returns. Each step makes and frees
// something, itself or through a handler it sets off, and counts that in
// handled.
struct LongWork {
  void run(const std::function<void()>& step) {
    for (int i = 0; i < steps; ++i) step();
    resident_at_end = resident_mb();
  }
  int steps = 0;
  int handled = 0;
  double resident_at_end = 0;
};

// Runs operation once per iteration with the given steps, after an untimed
// one of a hundredth of them, and reports how far the resident set had grown
// when the operation's handler was about to return.
void long_operation(benchmark::State& state, LongWork& work, int steps, const std::function<void()>& operation) {
  work.steps = std::max(1, steps / 100);
  operation();
  work.steps = steps;
  work.handled = 0;
  const double start = trimmed_resident_mb();
  for (auto _ : state) operation();
  if (work.handled != steps * static_cast<int>(state.iterations())) {
    state.SkipWithError("the handlers did not run once per step");
    return;
  }
  state.counters["rss_growth_MB"] = work.resident_at_end - start;
}

// One click whose handler takes steps, each making and freeing what make_and_free does.
void long_click(benchmark::State& state, int steps, const std::function<void()>& make_and_free) {
  LongWork work;
  ButtonForm f([&] {
    work.run([&] {
      make_and_free();
      ++work.handled;
    });
  });
  const TPoint at = headless::screen_point(f.button, 5, 5);
  long_operation(state, work, steps, [&] { headless::click(at); });
}

void BM_LongClickMakesAndFreesNamedComponents(benchmark::State& state) {
  long_click(state, 100000, [] { make_and_free_named(4); });
}

void BM_LongClickMakesAndFreesDialogs(benchmark::State& state) { long_click(state, 100000, make_and_free_dialog); }

void BM_LongClickMakesAndFreesStringLists(benchmark::State& state) {
  long_click(state, 1000000, [] {
    auto* list = new TStringList;
    list->Add("line");
    list->Free();
  });
}

// A click that shows a dialog modally, its loop moving the mouse over a
// panel whose OnMouseMove makes and frees 4 named components.
void BM_ModalDialogOverMouseMovesMakingAndFreeing(benchmark::State& state) {
  LongWork work;
  TForm* dialog = nullptr;
  ButtonForm f([&] { dialog->ShowModal(); });
  dialog = new TForm(f.form);
  dialog->SetBounds(450, 100, 300, 200);
  auto* panel = new TPanel(dialog);
  panel->SetParent(dialog);
  panel->SetBounds(10, 10, 200, 100);
  panel->OnMouseMove = [&](TObject*, TShiftState, int, int) {
    make_and_free_named(4);
    ++work.handled;
  };
  int x = 0;
  headless::set_modal_handler([&](TWinControl*) {
    work.run([&] { headless::mouse_move(headless::screen_point(panel, 10 + (++x % 50), 10)); });
    return mrOk;
  });
  const TPoint at = headless::screen_point(f.button, 5, 5);
  long_operation(state, work, 20000, [&] { headless::click(at); });
}

// A job inside a click that lets a posted click on another button through
// with ProcessMessages, step after step; that button's OnClick makes and
// frees 4 named components.
void BM_JobProcessingPostedClicksThatMakeAndFree(benchmark::State& state) {
  TApplication application(nullptr);
  TApplication* const previous = std::exchange(Application, &application);
  LongWork work;
  TButton* worker = nullptr;
  ButtonForm f([&] {
    work.run([&] {
      PostMessage(worker->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
      PostMessage(worker->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
      Application->ProcessMessages();
    });
  });
  worker = new TButton(f.form);
  worker->SetParent(f.form);
  worker->SetBounds(100, 10, 80, 24);
  worker->OnClick = [&](TObject*) {
    make_and_free_named(4);
    ++work.handled;
  };
  const TPoint at = headless::screen_point(f.button, 5, 5);
  long_operation(state, work, 20000, [&] { headless::click(at); });
  Application = previous;
}

BENCHMARK(BM_EditChangeMakesAndFreesNamedComponents)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditChangeByTyping)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonMakesAndFreesADialog)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonClickedMakesAndFreesADialog)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMoveMakesAndFreesAnOwner)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMovedMakesAndFreesAnOwner)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreadClosureMakesAndFreesNamedComponents)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongClickMakesAndFreesNamedComponents)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongClickMakesAndFreesDialogs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongClickMakesAndFreesStringLists)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModalDialogOverMouseMovesMakingAndFreeing)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobProcessingPostedClicksThatMakeAndFree)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
