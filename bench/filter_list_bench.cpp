// The drop-down filter list over a dimension of 100,000 values: opening it
// (filling the list from the value source, sizing the panel to the widest
// text, showing and painting it) must stay under 50 ms, and typing a mask
// over it (each key changes the mask, which is applied: the index of shown
// values is rebuilt and the list refreshed and painted) under 20 ms a key.
// A mask with sets goes through the general wildcard matcher and takes
// several times longer a key; its figure is kept to watch it. The list
// ignores case: a mask typed in Greek capitals over Greek values folds
// letters beyond ASCII, which the Latin masks never do.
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

// The words of the values: five regions and a customer.
struct TValueWords {
  const char* regions[5];
  const char* customer;
};
const TValueWords kLatinWords = {{"North", "South", "East", "West", "Central"}, "customer"};
const TValueWords kGreekWords = {{"Βόρεια", "Νότια", "Ανατολικά", "Δυτικά", "Κεντρικά"},
                                 "πελάτη"};

class TBenchSource : public TFilterValueSource {
 public:
  TBenchSource(int count, const TValueWords& words) {
    texts_.reserve(static_cast<size_t>(count));
    char text[96];
    for (int i = 0; i < count; ++i) {
      std::snprintf(text, sizeof text, "%s %s %06d", words.regions[i % 5], words.customer,
                    (i * 7919) % count);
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
  TBenchSource source;

  explicit TScreen(const TValueWords& words = kLatinWords) : source(100000, words) {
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

size_t utf8_length(const std::string& text) {
  size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The first n characters of a UTF-8 text.
AnsiString utf8_prefix(const std::string& text, size_t n) {
  size_t end = 0;
  for (size_t k = 0; k < n && end < text.size(); ++k) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return AnsiString(text.substr(0, end));
}

// Typing keys one by one: a mask of plain characters and stars, one with a
// "?", one with sets (matched by the general wildcard matcher), and one in
// Greek capitals over Greek values.
void type_mask(benchmark::State& state, const std::string& keys,
               const TValueWords& words = kLatinWords) {
  TScreen screen(words);
  screen.bar->show_filter_window();
  filter_edit_t* bar = screen.bar->filter_list()->filter_edit();
  size_t k = 0;
  for (auto _ : state) {
    // One key: the mask grows by a character (starting again when whole).
    const AnsiString mask = utf8_prefix(keys, k % utf8_length(keys) + 1);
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

void BM_TypeGreekCapitalsOver100kGreekValues(benchmark::State& state) {
  type_mask(state, "*ΠΕΛ?ΤΗ 01*", kGreekWords);
}
BENCHMARK(BM_TypeGreekCapitalsOver100kGreekValues)->Unit(benchmark::kMillisecond);

}  // namespace
