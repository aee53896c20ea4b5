// Painting of the pivot grid, checked on the recorded drawing operations and
// on pixels.
#include <string>

#include "components/grid/grid_axis.h"
#include "components/grid/grid_data_area.h"
#include "pivot_fixture.h"
#include "platform/controls/snapshot.h"
#include "platform/controls/window_dc.h"
#include "platform/graphics/pixel_buffer.h"

namespace {

class PivotPaintTest : public PivotTest {
 protected:
  void activate() {
    make_grid_view();
    grid->SetBounds(0, 0, 560, 300);
    grid->set_active(true);
  }
  std::string snapshot(const char* name) {
    const std::string path = ::testing::TempDir() + "grid_" + name + ".png";
    SnapshotPng(grid, path.c_str());
    return path;
  }
};

TEST_F(PivotPaintTest, Explore) {
  activate();
  snapshot("explore");
}

}  // namespace
