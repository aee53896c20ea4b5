// Handlers that make and free components over and over, as long-running
// applications' do, called directly and through the window messages of a
// shown form: the memory of what they free is kept only until the library is
// entered anew, so the process's resident set stays where it started. Each
// case runs a fixed number of rounds and reports, besides the time per
// round, how much the resident set grew over them ("rss_growth_MB", after an
// untimed warm-up round).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "platform/classes/component.h"
#include "platform/controls/buttons.h"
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

// Runs round as many times as the benchmark says, after one untimed round,
// and reports the growth of the resident set.
void rounds(benchmark::State& state, const std::function<void()>& round) {
  round();
  const double start = resident_mb();
  for (auto _ : state) round();
  state.counters["rss_growth_MB"] = resident_mb() - start;
}

// count named components, made under one owner and freed with it.
void make_and_free_named(int count) {
  auto* owner = new TComponent(nullptr);
  for (int i = 0; i < count; ++i) (new TComponent(owner))->SetName("Part" + std::to_string(i));
  owner->Free();
}

// A form on the screen, freed with the input state at the end.
struct ShownForm {
  ShownForm() { form->SetBounds(100, 100, 300, 200); }
  ~ShownForm() {
    form->Free();
    headless::reset();
  }
  ShownForm(const ShownForm&) = delete;
  ShownForm& operator=(const ShownForm&) = delete;
  TForm* form = new TForm(nullptr);
};

// A form with an edit whose OnChange makes and frees 4 named components.
struct EditForm : ShownForm {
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

// A form with a button whose OnClick makes a dialog of 20 edits and frees it.
struct ButtonForm : ShownForm {
  ButtonForm() {
    button->SetParent(form);
    button->SetBounds(10, 10, 80, 24);
    button->OnClick = [](TObject*) {
      auto* dialog = new TForm(nullptr);
      for (int i = 0; i < 20; ++i) {
        auto* edit = new TEdit(dialog);
        edit->SetParent(dialog);
        edit->SetBounds(10, 10 + 25 * i, 100, 24);
      }
      dialog->Free();
    };
    form->Show();
  }
  TButton* button = new TButton(form);
};

void BM_ButtonMakesAndFreesADialog(benchmark::State& state) {
  ButtonForm f;
  rounds(state, [&] { f.button->Click(); });
}

void BM_ButtonClickedMakesAndFreesADialog(benchmark::State& state) {
  ButtonForm f;
  const TPoint at = headless::screen_point(f.button, 5, 5);
  rounds(state, [&] { headless::click(at); });
}

// A panel whose OnMouseMove makes an owner of 1,000 components and frees it.
struct MoveForm : ShownForm {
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

BENCHMARK(BM_EditChangeMakesAndFreesNamedComponents)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditChangeByTyping)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonMakesAndFreesADialog)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonClickedMakesAndFreesADialog)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMoveMakesAndFreesAnOwner)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMovedMakesAndFreesAnOwner)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreadClosureMakesAndFreesNamedComponents)->Iterations(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
