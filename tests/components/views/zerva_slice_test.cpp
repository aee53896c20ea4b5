/*
 * Takes a slice over the fixture's small cube through activation, rotation, streaming and
 * teardown, and checks what each step leaves behind. Most tests load the cube, make a slice on it
 * and then activate it, because the engine's own slice can be reached only while the slice is
 * active. Results are read from several sides: the slice's properties, the dimension order inside
 * the engine, and the codes sent to chain listeners and child views. Failing calls are matched by
 * number or text, and the state they must leave untouched is often checked right after.
 */
#include <gtest/gtest.h>

#include <utility>

#include "components/foundation/zerva_message_ids.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "platform/controls/application.h"
#include "platform/controls/dialog_hooks.h"
#include "tests/components/views/slice_fixture.h"

namespace slice_test {
namespace {

TEST_F(SliceTest, ActivatesOverATextCubeAndDeactivates) {
  load_small();
  make_slice();
  ChainRecorder seen(slice->chain());
  slice->set_active(true);
  ASSERT_TRUE(slice->get_active());
  // Exactly one message is expected, so a split or repeated announcement of the activation fails
  // here as well.
  EXPECT_EQ(seen.bits, (std::vector<unsigned>{0x10000}));
  EXPECT_TRUE(cube->get_facts()->get_active());
  const KVOLAP::Slice& engine = *slice->slice(true)->slice;
  // The engine lists the vertical dimensions first and the horizontal ones after them: A, then B.
  // C lies outside and gets no place in the order.
  EXPECT_EQ(engine.order(), (std::vector<int>{dim("A")->no(), dim("B")->no()}));
  EXPECT_EQ(engine.horizontal_count(), 1);
  EXPECT_EQ(total(), 31);
  EXPECT_EQ(slice->get_dims()->Items(0)->no(), dim("A")->no());

  slice->set_active(false);
  EXPECT_FALSE(slice->get_active());
  // A dimension has a cube number only while the slice is active; afterwards it reads -1.
  EXPECT_EQ(slice->get_dims()->Items(0)->no(), -1);
  EXPECT_EQ(seen.bits.back(), 0x0FFFFFFFu);
  // The cube going down takes the slice with it.
  slice->set_active(true);
  cube->set_active(false);
  EXPECT_FALSE(slice->get_active());
}

TEST_F(SliceTest, ActivationErrorsCarryTheirTexts) {
  load_small();
  struct Case {
    const char* what;
    std::function<void(TZervaSlice&)> setup;
    int code;
    const char* text;
  };
  // The first case lacks dimensions as well as a cube and must still report 221, so the cube is
  // checked before the dimensions.
  const Case cases[] = {
      {"no cube", [](TZervaSlice& s) { s.set_cube(nullptr); }, 221, "No cube is defined for a slice"},
      {"no dims", [](TZervaSlice&) {}, 224, "There are no dimensions defined in the slice."},
      {"unknown", [](TZervaSlice& s) { s.get_dims()->Add("X", da_vertical, -1); }, 223,
       "Dimension 'X' defined in the slice is not found in the cube."},
      {"not geometric", [](TZervaSlice& s) { s.get_dims()->Add("A", da_outside, -1); }, 225,
       "There are no dimensions at geometrical axes."},
  };
  for (const Case& c : cases) {
    TZervaSlice s(nullptr, cube.get());
    c.setup(s);
    // Activation is tried twice on the same slice, once for the number and once for the text; the
    // first failure must not change the outcome of the second.
    EXPECT_EQ(error_of([&] { s.set_active(true); }), c.code) << c.what;
    EXPECT_EQ(message_of([&] { s.set_active(true); }), c.text) << c.what;
    EXPECT_FALSE(s.get_active()) << c.what;
  }
  make_slice();
  EXPECT_EQ(message_of([&] { slice->slice(true); }), "Cannot perform operation on inactive slice.");
  slice->set_active(true);
  EXPECT_EQ(message_of([&] { slice->get_dims()->Add("C2", da_outside, -1); }),
            "Cannot perform operation on active slice.");
  // The refused Add must leave no half-added item: A, B and C are still the only ones.
  EXPECT_EQ(slice->get_dims()->Count(), 3);
}

TEST_F(SliceTest, ALateFailureLeavesTheSliceInactiveAndUnlinked) {
  load_small();
  make_slice();
  // A handler failing inside the filter application that ends activation.
  slice->get_dims()->Items(0)->set_disallow_multiple_values(true);
  ChainRecorder seen(slice->chain());
  // 999 is thrown only by this handler, so seeing it below proves that the handler's own exception
  // came through unchanged.
  slice->OnFiltered = TNotifyEvent([](TObject*) { throw EOLAPStateError(999); });
  filter()->BeginUpdate();  // a filter update bracket the failure leaves open
  EXPECT_EQ(error_of([&] { slice->set_active(true); }), 999);
  EXPECT_FALSE(slice->get_active());
  EXPECT_EQ(slice->get_dims()->Items(0)->no(), -1);
  // 0x10000 is the bit a successful activation sends; listeners must not see it when activation
  // fails at its last step.
  for (unsigned b : seen.bits) EXPECT_FALSE(b & 0x10000) << std::hex << b;
  // The bracket was opened by the caller before activation, so the cleanup after the failure must
  // not close it.
  EXPECT_TRUE(filter()->Updating());
  filter()->EndUpdate();
  slice->OnFiltered = TNotifyEvent();
  // With the handler gone, the same slice object activates normally, so the failure left nothing
  // behind that blocks a retry.
  slice->set_active(true);
  EXPECT_TRUE(slice->get_active());
}

TEST_F(SliceTest, ActiveIsNeverStreamedAndMainAxisLoadsInverted) {
  load_small();
  make_slice();
  slice->SetName("S1");
  // The slice is written while active; an inactive one would not show that the property is left
  // out of the stream.
  slice->set_active(true);
  TMemoryStream binary;
  binary.WriteComponent(slice.get());
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(&binary, &text);
  const std::string form(static_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
  EXPECT_EQ(form.find("Active"), std::string::npos) << form;
  EXPECT_NE(form.find("Axis = da_vertical"), std::string::npos) << form;

  // Wraps the property lines into a text form, converts it to binary and reads that into a new
  // slice, so each check goes through the real loading path.
  const auto read = [&](const std::string& body) {
    auto s = std::make_unique<TZervaSlice>(nullptr);
    const std::string f = "object S2: TZervaSlice\n" + body + "end\n";
    TMemoryStream in;
    in.Write(f.data(), static_cast<int32_t>(f.size()));
    in.SetPosition(0);
    TMemoryStream bin;
    ObjectTextToBinary(&in, &bin);
    bin.SetPosition(0);
    bin.ReadComponent(s.get());
    return s;
  };
  // The stored number is the reverse of the enum value: da_vertical is 0 in the layout strings of
  // this test set, yet a stored 0 loads as da_horizontal.
  EXPECT_EQ(read("  MainAxis = 0\n")->get_root_axis(), da_horizontal);
  EXPECT_EQ(read("  MainAxis = 1\n")->get_root_axis(), da_vertical);
  EXPECT_EQ(error_of([&] { read("  MainAxis = 2\n"); }), 26);
  // Old dimension properties: "DimAxis" is the axis, "GroupNo" is dropped.
  auto old = read("  Dims = <\n    item\n      FieldName = 'A'\n      DimAxis = da_horizontal\n      GroupNo = 3\n    end>\n");
  ASSERT_EQ(old->get_dims()->Count(), 1);
  EXPECT_EQ(old->get_dims()->Items(0)->get_axis(), da_horizontal);
}

TEST_F(SliceTest, TwoArgumentConstructorRegistersWithTheCube) {
  load_small();
  make_slice();
  EXPECT_EQ(cube->IndexOfChild(slice.get()), 0);
  slice->set_active(true);
  // The cube dies while the slice is alive and active, so the slice has to drop its pointer and
  // deactivate by itself.
  cube.reset();
  EXPECT_EQ(slice->get_cube(), nullptr);
  EXPECT_FALSE(slice->get_active());
}

TEST_F(SliceTest, RootAxisAndRootDimensionRules) {
  load_small();
  make_slice();
  EXPECT_EQ(message_of([&] { slice->set_root_axis(da_outside); }), "Only horizontal or vertical axes are allowed.");
  slice->set_active(true);
  ChainRecorder seen(slice->chain());
  slice->set_root_axis(da_vertical);
  EXPECT_EQ(slice->slice(true)->slice->root_axis(), KVOLAP::Slice::VER);
  // Changing the root axis alone sends a single message, with a code different from activation's.
  EXPECT_EQ(seen.bits, (std::vector<unsigned>{0x6000}));

  slice->set_pin_root_axis(true);
  // Pinning blocks the change with 230, the same error that a named root dimension gives further
  // down.
  EXPECT_EQ(error_of([&] { slice->set_root_axis(da_horizontal); }), 230);
  slice->set_pin_root_axis(false);

  // B on the horizontal axis becomes the root: the root axis follows.
  slice->get_dims()->Find("A")->MoveTo(da_horizontal, -1);
  // A was the last vertical dimension; with -1 it lands behind B, which is now first on the only
  // occupied geometric axis.
  EXPECT_EQ(layout(), "B:1 A:1 C:2");
  slice->get_dims()->Find("C")->MoveTo(da_vertical, 0);
  // Blanks around the name are trimmed. Naming A as root also moves it to the front of its axis,
  // so it passes B in the layout below.
  slice->set_root_dim(" A ");
  EXPECT_EQ(slice->get_root_dim(), "A");
  EXPECT_EQ(slice->get_root_axis(), da_horizontal);
  EXPECT_EQ(layout(), "C:0 A:1 B:1");
  EXPECT_EQ(error_of([&] { slice->set_root_axis(da_vertical); }), 230);
  EXPECT_EQ(error_of([&] { slice->set_root_dim("Z"); }), 38);
  // The root moves only to position 0 of a geometric axis, and takes the root axis along.
  EXPECT_EQ(error_of([&] { slice->get_dims()->Find("A")->MoveTo(da_outside, 0); }), 26);
  // The axis is allowed here but position 1 is not, hence 227 and not the 26 given for a wrong
  // axis.
  EXPECT_EQ(error_of([&] { slice->get_dims()->Find("A")->MoveTo(da_horizontal, 1); }), 227);
  slice->get_dims()->Find("A")->MoveTo(da_vertical, 0);
  EXPECT_EQ(slice->get_root_axis(), da_vertical);
  slice->set_root_dim("");
  EXPECT_EQ(slice->get_root_dim(), "");
}

TEST_F(SliceTest, MovesReorderTheEngineAndRotateOnlyOnRealChange) {
  load_small();
  make_slice();
  slice->set_active(true);
  int rotated = 0;
  slice->OnRotated = TNotifyEvent([&](TObject*) { ++rotated; });
  TSliceDims* dims = slice->get_dims();
  // C joins the vertical axis behind A.
  dims->Find("C")->MoveTo(da_vertical, -1);
  EXPECT_EQ(rotated, 1);
  EXPECT_EQ(slice->slice(true)->slice->order(), (std::vector<int>{dim("A")->no(), dim("C")->no(), dim("B")->no()}));
  // Swapping the two vertical ones.
  dims->Find("C")->MoveTo(da_vertical, 0);
  EXPECT_EQ(rotated, 2);
  EXPECT_EQ(slice->slice(true)->slice->order(), (std::vector<int>{dim("C")->no(), dim("A")->no(), dim("B")->no()}));
  // Rotation only rearranges the cells, so the grand total stays 31.
  EXPECT_EQ(total(), 31);
  // Outside and invisible are not part of the arrangement: no rotation.
  dims->Find("C")->MoveTo(da_outside, 0);
  // The count is taken after C has left the vertical axis, so the check covers only the step from
  // outside to invisible.
  const int before = rotated;
  dims->Find("C")->MoveTo(da_invisible, 0);
  EXPECT_EQ(rotated, before);
  // Moving the last geometric dimensions away deactivates at the rotation.
  dims->Find("B")->MoveTo(da_outside, 0);
  // A is still on the vertical axis, and one geometric dimension is enough to stay active.
  EXPECT_TRUE(slice->get_active());
  dims->Find("A")->MoveTo(da_outside, 0);
  EXPECT_FALSE(slice->get_active());
}

// A child view stand-in that records the announcements it receives.
class AnnouncedView : public TNodeComponent, public TSliceChangeTarget {
 public:
  explicit AnnouncedView(TZervaSlice* slice) : TNodeComponent(nullptr) { set_parent_node(slice); }
  // Detaches while the object is still a complete AnnouncedView, before the base destructors run.
  ~AnnouncedView() override { set_parent_node(nullptr); }
  void on_change(TObject* sender, unsigned code) override {
    if (sender) codes.push_back(code);
  }
  TMetaClass* get_child_class() const override { return TNodeComponent::StaticClass(); }
  TMetaClass* get_parent_class() const override { return TZervaSlice::StaticClass(); }
  std::vector<unsigned> codes;
};

TEST_F(SliceTest, ViewsHearOfRotationsAndFilterApplicationsBeforehand) {
  load_small();
  make_slice();
  slice->set_active(true);
  AnnouncedView view(slice.get());
  slice->get_dims()->Find("C")->MoveTo(da_vertical, -1);
  filter()->FilterValueByNdx(dim("A"), 0, true);
  filter()->Apply();
  // The rotation comes first, then the filter. Choosing the value and applying it give one message
  // together, not one each.
  EXPECT_EQ(view.codes, (std::vector<unsigned>{0x20000008, 0x20007000}));
}

TEST_F(SliceTest, DeletingADimensionDeactivates) {
  load_small();
  make_slice();
  slice->set_active(true);
  // C is outside the arrangement, and freeing it still takes the slice down.
  slice->get_dims()->Find("C")->Free();
  EXPECT_FALSE(slice->get_active());
  EXPECT_EQ(layout(), "A:0 B:1");
}

TEST_F(SliceTest, CreateDimsFromCubeKeepsOrRecreates) {
  load_small();
  slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
  slice->get_dims()->Add("B", da_vertical, -1);
  // Mode 2 keeps what is there and adds what is missing: B stays vertical, while A and C arrive on
  // the given axis.
  EXPECT_TRUE(CreateDimsFromCube(slice.get(), 2, da_horizontal));
  EXPECT_EQ(layout(), "B:0 A:1 C:1");
  // Nothing is missing any more, so the call changes nothing and returns false.
  EXPECT_FALSE(CreateDimsFromCube(slice.get(), 2, da_horizontal));
  // Mode 1 starts afresh, so B loses its earlier place and axis.
  EXPECT_TRUE(CreateDimsFromCube(slice.get(), 1, da_outside));
  EXPECT_EQ(layout(), "A:2 B:2 C:2");
  EXPECT_EQ(error_of([] { CreateDimsFromCube(nullptr, 0, da_outside); }), 21);

  // An application with windows asks first; Cancel changes nothing.
  const bool console = std::exchange(IsConsole, false);
  headless::reset_dialogs();
  // The answers are used in order: the first call below gets Cancel, the second gets Yes.
  headless::answer_message_boxes({IDCANCEL, IDYES});
  EXPECT_FALSE(CreateDimsFromCube(slice.get(), 1, da_vertical));
  EXPECT_EQ(layout(), "A:2 B:2 C:2");
  EXPECT_TRUE(CreateDimsFromCube(slice.get(), 1, da_vertical));
  EXPECT_EQ(layout(), "A:0 B:0 C:0");
  ASSERT_EQ(headless::message_boxes().size(), 2u);
  EXPECT_EQ(headless::message_boxes()[0].Text, "Recreate all dimensions in the slice?");
  headless::reset_dialogs();
  // IsConsole is global to the process, so the saved value goes back for the tests that follow.
  IsConsole = console;
}

}  // namespace
}  // namespace slice_test
