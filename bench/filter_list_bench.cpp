// The drop-down filter list over a dimension of 100,000 values: opening it
// (filling the list from the value source, sizing the panel to the widest
// text, showing and painting it) must stay under 50 ms, and typing a mask
// over it (each key changes the mask, which is applied: the index of shown
// values is rebuilt and the list refreshed and painted) under 20 ms a key.
// A mask with sets goes through the general wildcard matcher and takes
// several times longer a key; its figure is kept to watch it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_bar.h"
#include "components/grid/filter/filter_edit.h"
#include "components/grid/filter/filter_value_source.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_system.h"

namespace {

class TBenchSource : public TFilterValueSource {
 public:
  explicit TBenchSource(int count) {
    texts_.reserve(static_cast<size_t>(count));
    static const char* const regions[] = {"North", "South", "East", "West", "Central"};
    char text[64];
    for (int i = 0; i < count; ++i) {
      std::snprintf(text, sizeof text, "%s customer %06d", regions[i % 5], (i * 7919) % count);
      texts_.emplace_back(text);
    }
  }
  int GetValuesCount(TFilterStates) const override { return static_cast<int>(texts_.size()); }
  void FetchValues(const TFetchValueProc& proc) const override {
    for (int i = 0; i < static_cast<int>(texts_.size()); ++i) proc(i, i % 10 == 0 ? fs_FilteredOut : fs_Visible);
  }
  AnsiString GetDisplayText(int value) const override { return texts_[static_cast<size_t>(value)]; }
  bool Descending() const override { return false; }
  bool DisallowMultipleValues() const override { return false; }
  void ShowAllValues() override {}
  void FilterValueByNdx(int, bool) override {}
  void Apply() override {}

 private:
  std::vector<AnsiString> texts_;
};

class TBenchBar : public TFilterBar {
 public:
  TBenchBar(TWinControl* parent, const TFilterValueSource* source) : TFilterBar(parent), source_(source) {}
  AnsiString get_text() const override { return "Customer"; }
  TDropDownFilterList* create_filter_list() override {
    TDropDownFilterList* l = TFilterBar::create_filter_list();
    l->set_allow_filter(true);
    return l;
  }
  void FillFilter(TDropDownFilterList* list) override { fill_filter_list(list, *source_, false, index_); }

 private:
  const TFilterValueSource* source_;
  std::vector<int> index_;
};

struct TScreen {
  TCustomControl* window = nullptr;
  TBenchBar* bar = nullptr;
  TBenchSource source{100000};

  TScreen() {
    window = new TCustomControl(nullptr);
    window->SetBounds(0, 0, 640, 480);
    window->HandleNeeded();
    bar = new TBenchBar(window, &source);
    bar->SetBounds(10, 10, 150, 20);
    bar->UpdateProperties();
    PaintInvalidWindows();
  }
  ~TScreen() {
    window->Free();
    headless::reset();
  }
};

void BM_OpenDropDownOver100kValues(benchmark::State& state) {
  TScreen screen;
  for (auto _ : state) {
    screen.bar->show_filter_window();
    PaintInvalidWindows();
    state.PauseTiming();
    screen.bar->filter_list()->DoClose(2);
    PaintInvalidWindows();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenDropDownOver100kValues)->Unit(benchmark::kMillisecond);

// Typing keys one by one: a mask of plain characters and stars, one with a
// "?", and one with sets (matched by the general wildcard matcher).
void type_mask(benchmark::State& state, const std::string& keys) {
  TScreen screen;
  screen.bar->show_filter_window();
  filter_edit_t* bar = screen.bar->filter_list()->filter_edit();
  size_t k = 0;
  for (auto _ : state) {
    // One key: the mask grows by a character (starting again when whole).
    const AnsiString mask = keys.substr(0, k % keys.size() + 1).c_str();
    ++k;
    bar->edit()->SetText(mask);
    bar->apply_mask();
    PaintInvalidWindows();
  }
}

void BM_TypeMaskOver100kValues(benchmark::State& state) {
  type_mask(state, "*customer 01*");
}
BENCHMARK(BM_TypeMaskOver100kValues)->Unit(benchmark::kMillisecond);

void BM_TypeMaskWithAnyCharOver100kValues(benchmark::State& state) {
  type_mask(state, "*customer 0?1*");
}
BENCHMARK(BM_TypeMaskWithAnyCharOver100kValues)->Unit(benchmark::kMillisecond);

void BM_TypeMaskWithSetsOver100kValues(benchmark::State& state) {
  type_mask(state, "*customer [!1][0-4]*");
}
BENCHMARK(BM_TypeMaskWithSetsOver100kValues)->Unit(benchmark::kMillisecond);

}  // namespace
