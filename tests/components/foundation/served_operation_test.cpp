#include "components/foundation/served_operation.h"

#include <gtest/gtest.h>

#include "platform/classes/component.h"
#include "platform/rtl/call_out.h"
#include "platform/rtl/closure.h"

namespace {

// A component's handling of a change that a destructor runs (a style going
// tells its stylesheet, which tells the views and grids) stops where the
// component went, as anywhere else, and nothing leaves the destructor.
TEST(ServedOperation, AHandlingRunByADestructorStopsWhereItsComponentWent) {
  for (const bool frees : {false, true}) {
    auto* component = new TComponent(nullptr);
    const TGoingFlag went(component);
    const TClosure<void()> handler = [&] {
      if (frees) component->Free();
    };
    bool went_on = false;
    {
      const TInDestructor in_destructor;
      EXPECT_NO_THROW(HandleFor(component, [&] {
        handler();
        went_on = true;
      }));
    }
    EXPECT_EQ(went_on, !frees) << (frees ? "freed" : "kept");
    EXPECT_EQ(went.going(), frees);
    if (!frees) component->Free();
  }
}

}  // namespace
