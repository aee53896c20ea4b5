// Message and input cost as the control tree grows. A window holds panels
// eight to a parent (a 4 x 2 grid of windowed panels) down to the leaves,
// which are non-windowed controls; trees of 64, 512 and 4,096 leaves (depth
// 2, 3 and 4, with 9, 73 and 585 windows). Each benchmark measures one
// message or input event at a random place, so a flat time per item across
// the sizes means no cost grows with the number of controls; what grows
// with depth (hit-testing one level more) is logarithmic. The layout
// benchmark gives the children of each window sides and anchors.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/controls/application.h"
#include "platform/controls/graphic_control.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/win_control.h"
#include "platform/controls/window_system.h"

namespace {

class TLeaf : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  int clicks = 0;

 protected:
  void Click() override { ++clicks; }
  void Paint() override { Canvas()->FillRect(ClientRect()); }
};

struct TTree {
  TWinControl* root = nullptr;
  std::vector<TWinControl*> windows;
  std::vector<TLeaf*> leaves;
  bool laid_out;

  explicit TTree(int depth, bool laid_out = false) : laid_out(laid_out) {
    root = new TWinControl(nullptr);
    root->SetBounds(0, 0, 2048, 1024);
    root->HandleNeeded();
    windows.push_back(root);
    grow(root, depth);
    Application->ProcessMessages();
  }
  ~TTree() {
    root->Free();
    headless::reset();
  }

  void grow(TWinControl* parent, int depth) {
    const int w = parent->ClientWidth() / 4, h = parent->ClientHeight() / 2;
    for (int i = 0; i < 8; ++i) {
      TControl* child;
      if (depth == 1) {
        auto* leaf = new TLeaf(root);
        leaves.push_back(leaf);
        child = leaf;
      } else {
        child = new TWinControl(root);
      }
      child->SetParent(parent);
      child->SetBounds((i % 4) * w, (i / 4) * h, w, h);
      if (laid_out) lay_out(child, i);
      if (depth > 1) {
        auto* panel = static_cast<TWinControl*>(child);
        windows.push_back(panel);
        grow(panel, depth - 1);
      }
    }
  }

  // Two on top, one at the bottom, one on each side, one filling the rest;
  // one anchored to all sides and one to the bottom right corner.
  static void lay_out(TControl* child, int i) {
    static constexpr TAlign sides[] = {alTop, alTop, alBottom, alLeft, alRight, alClient};
    if (i < 6) {
      child->SetAlign(sides[i]);
      return;
    }
    child->SetAnchors(i == 6 ? TAnchors{akLeft, akTop, akRight, akBottom} : TAnchors{akRight, akBottom});
  }

  // The screen centre of a random leaf.
  TPoint random_point(std::mt19937& rng) const {
    TLeaf* leaf = leaves[rng() % leaves.size()];
    return leaf->ClientToScreen({leaf->Width() / 2, leaf->Height() / 2});
  }
};

int depth_of(const benchmark::State& state) {
  return static_cast<int>(state.range(0));
}

struct TAppScope {
  TApplication app{nullptr};
  TAppScope() { Application = &app; }
  ~TAppScope() { Application = nullptr; }
};

void BM_SendMessage(benchmark::State& state) {
  TAppScope scope;
  TTree tree(depth_of(state));
  std::mt19937 rng(1);
  for (auto _ : state) {
    HWND hwnd = tree.windows[rng() % tree.windows.size()]->Handle();
    benchmark::DoNotOptimize(SendMessage(hwnd, WM_USER, 0, 0));
  }
  state.counters["leaves"] = static_cast<double>(tree.leaves.size());
}

void BM_PostAndProcess(benchmark::State& state) {
  TAppScope scope;
  TTree tree(depth_of(state));
  std::mt19937 rng(2);
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i)
      PostMessage(tree.windows[rng() % tree.windows.size()]->Handle(), WM_USER, 0, 0);
    Application->ProcessMessages();
  }
  state.SetItemsProcessed(state.iterations() * 64);
  state.counters["leaves"] = static_cast<double>(tree.leaves.size());
}

void BM_MouseMove(benchmark::State& state) {
  TAppScope scope;
  TTree tree(depth_of(state));
  std::mt19937 rng(3);
  for (auto _ : state) headless::mouse_move(tree.random_point(rng));
  state.counters["leaves"] = static_cast<double>(tree.leaves.size());
}

void BM_Click(benchmark::State& state) {
  TAppScope scope;
  TTree tree(depth_of(state));
  std::mt19937 rng(4);
  for (auto _ : state) {
    headless::click(tree.random_point(rng));
    headless::advance_clock(1000);  // no double clicks
  }
  state.counters["leaves"] = static_cast<double>(tree.leaves.size());
}

void BM_KeyPress(benchmark::State& state) {
  TAppScope scope;
  TTree tree(depth_of(state));
  tree.windows.back()->SetFocus();
  for (auto _ : state) headless::press_key('A');
  state.counters["leaves"] = static_cast<double>(tree.leaves.size());
}

// Invalidates one random leaf and runs the paint pass: the parent window
// repaints that area and the leaves in it.
void BM_RepaintOneControl(benchmark::State& state) {
  TAppScope scope;
  TTree tree(depth_of(state));
  std::mt19937 rng(5);
  for (auto _ : state) {
    tree.leaves[rng() % tree.leaves.size()]->Invalidate();
    PaintInvalidWindows();
  }
  state.counters["leaves"] = static_cast<double>(tree.leaves.size());
}

// Paints the whole tree: the cost per control stays the same as it grows.
void BM_PaintWholeTree(benchmark::State& state) {
  TAppScope scope;
  TTree tree(depth_of(state));
  const int64_t controls = static_cast<int64_t>(tree.windows.size() + tree.leaves.size());
  for (auto _ : state) {
    for (TWinControl* w : tree.windows) w->Invalidate();
    PaintInvalidWindows();
  }
  state.SetItemsProcessed(state.iterations() * controls);
  state.counters["leaves"] = static_cast<double>(tree.leaves.size());
}

// Resizes the top window: every window lays its children out again, and
// each child resized lays out its own.
void BM_ResizeLaysOutTree(benchmark::State& state) {
  TAppScope scope;
  TTree tree(depth_of(state), true);
  const int64_t controls = static_cast<int64_t>(tree.windows.size() + tree.leaves.size());
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    tree.root->SetBounds(0, 0, wide ? 2100 : 2048, wide ? 1050 : 1024);
  }
  state.SetItemsProcessed(state.iterations() * controls);
  state.counters["leaves"] = static_cast<double>(tree.leaves.size());
}

}  // namespace

BENCHMARK(BM_SendMessage)->DenseRange(2, 4);
BENCHMARK(BM_PostAndProcess)->DenseRange(2, 4);
BENCHMARK(BM_MouseMove)->DenseRange(2, 4);
BENCHMARK(BM_Click)->DenseRange(2, 4);
BENCHMARK(BM_KeyPress)->DenseRange(2, 4);
BENCHMARK(BM_RepaintOneControl)->DenseRange(2, 4);
BENCHMARK(BM_PaintWholeTree)->DenseRange(2, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeLaysOutTree)->DenseRange(2, 4)->Unit(benchmark::kMicrosecond);
