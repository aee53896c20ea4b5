// The grid's value search inside a member's text and by a wildcard pattern
// alike: ignoring case, a member is found by letters that fold as its own
// do; either way, only by whole characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "components/cube/zerva_cube.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/dim_value_search.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/slice_dims.h"
#include "components/views/zerva_slice.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"
#include "tests/support/pvarn/case_examples.h"

namespace {

// A grid whose rows show the members of one dimension, Word, read from a
// text file of one record.
class OneWordGrid {
 public:
  explicit OneWordGrid(const std::string& word) {
    path_ = ::testing::TempDir() + "value_search_case.csv";
    std::ofstream(path_, std::ios::binary) << word << ";1\n";
    cube_ = std::make_unique<TZervaCube>(nullptr);
    cube_->get_dims()->Add("Word", oft_String);
    cube_->get_basefacts()->Add("V", dsa_SUM);
    cube_->get_facts()->AddFormula("S", "SUM($self, V)");
    cube_->ImportData(path_, 0);
    slice_ = std::make_unique<TZervaSlice>(nullptr, cube_.get());
    slice_->get_dims()->Add("Word", da_vertical, -1);
    form_ = std::make_unique<TCustomControl>(nullptr);
    form_->SetBounds(0, 0, 400, 300);
    form_->HandleNeeded();
    grid_ = new TZervaGrid(form_.get());  // owned by the form
    grid_->SetParent(form_.get());
    grid_->SetBounds(0, 0, 400, 300);
    grid_->get_view()->set_slice(slice_.get());
    grid_->get_view()->get_facts()->Add("S", "")->set_visible(true);
    grid_->set_active(true);
  }
  ~OneWordGrid() {
    form_.reset();
    slice_.reset();
    cube_.reset();
    std::remove(path_.c_str());
    headless::reset();
  }

  // Whether a search for text (with the search flags) finds the word.
  bool finds(const std::string& text, uint8_t flags) {
    auto* dim = static_cast<TGridDim*>(grid_->get_view()->get_dims()->Find("Word", true));
    TSearchDimOptions& options = dim->get_control()->search_options();
    options.text = text;
    options.flags = flags;
    grid_->get_axis(da_vertical)->set_current_cell(0);
    headless::answer_message_boxes({IDOK});  // "Search key not found."
    return grid_->locate_dim_value(options);
  }

 private:
  std::string path_;
  std::unique_ptr<TZervaCube> cube_;
  std::unique_ptr<TZervaSlice> slice_;
  std::unique_ptr<TCustomControl> form_;
  TZervaGrid* grid_ = nullptr;
};

TEST(ValueSearchCase, MembersAreFoundByLettersThatFoldAlike) {
  for (const auto& e : case_examples::kExamples) {
    SCOPED_TRACE(std::string(e.typed) + " ~ " + e.word);
    OneWordGrid grid(e.word);
    EXPECT_EQ(grid.finds(e.typed, 0), e.alike);
    EXPECT_EQ(grid.finds(std::string(e.typed) + "*", sdoWildcard), e.alike);
  }
}

// A byte that begins no well-formed sequence is a character of its own,
// found where it stands alone and never inside a well-formed letter, with
// case or without, as the wildcard search finds it.
TEST(ValueSearchCase, MembersAreFoundByWholeCharactersOnly) {
  const struct {
    const char* typed;
    const char* word;
    bool found;
  } cases[] = {
      {"\xC3", "été", false},  {"\xA9", "été", false}, {"t\xC3", "été", false},
      {"\xA9t", "été", false}, {"té", "été", true},     {"\xC3", "\xC3t\xC3", true},
      {"\xA9", "é\xA9", true}, {"\x98", "a\xF0\x9F\x98\x80", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in " + c.word);
    OneWordGrid grid(c.word);
    for (const uint8_t flags : {uint8_t{0}, uint8_t{sdoMatchCase}}) {
      EXPECT_EQ(grid.finds(c.typed, flags), c.found);
      EXPECT_EQ(grid.finds("*" + std::string(c.typed) + "*", static_cast<uint8_t>(flags | sdoWildcard)),
                c.found);
    }
  }
}

}  // namespace
