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

// An object's handling of a call that a destructor makes (a window
// procedure run by Perform while a bracket delivers) stops where the call
// was made once the object went, instead of going on over it; nothing
// leaves the destructor.
bool handling_went_on = false;

class Handling : public TComponent {
 public:
  explicit Handling(bool frees) : TComponent(nullptr), frees_(frees) {}
  void handle() {
    const TClosure<void()> code = [this] {
      if (frees_) Free();
    };
    code();
    handling_went_on = true;
  }

 private:
  bool frees_;
};

TEST(ServedOperation, AnObjectsHandlingOfACallMadeInADestructorStopsWhereTheObjectWent) {
  for (const bool frees : {false, true}) {
    auto* handling = new Handling(frees);
    const TGoingFlag went(handling);
    const TClosure<void()> call(handling, &Handling::handle);
    handling_went_on = false;
    {
      const TInDestructor in_destructor;
      EXPECT_NO_THROW(call());
    }
    EXPECT_EQ(handling_went_on, !frees) << (frees ? "freed" : "kept");
    EXPECT_EQ(went.going(), frees);
    if (!frees) handling->Free();
  }
}

}  // namespace
