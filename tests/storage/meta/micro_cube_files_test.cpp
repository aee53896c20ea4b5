// Micro cubes: saving a container's cube with its tree into a cube storage
// and loading it back from a stream, a file and a URL; the active subset;
// the cube component's own LoadCube and SaveCube through them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "components/foundation/stopwatch.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/foundation/zerva_raw_stream.h"
#include "platform/classes/tobject.h"
#include "storage/file/micro_writer.h"
#include "storage/meta/meta_block.h"
#include "storage/meta/stored_cubes.h"
#include "tests/components/foundation/error_code.h"
#include "tests/platform/net/test_http_server.h"
#include "tests/storage/meta/micro_cube_fixture.h"

namespace micro_test {
namespace {

using error_code::error_of;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A stream that takes limit bytes and then refuses to write.
class TFullStream : public TMemoryStream {
 public:
  explicit TFullStream(int64_t limit) : limit_(limit) {}
  int32_t Write(const void* buffer, int32_t count) override {
    if (Position() + count > limit_) throw EWriteError("Disk full");
    return TMemoryStream::Write(buffer, count);
  }

 private:
  int64_t limit_;
};

class MicroCubeFilesTest : public MicroCubeTest {
 protected:
  void SetUp() override {
    MicroCubeTest::SetUp();
    cube = make_cube(&form, true);
    s1 = make_slice(&form, cube, "Slice1");
    v1 = make_view(&form, s1, "View1");
    s2 = make_slice(&form, cube, "Slice2");
    make_view(&form, s2, "View2");
    auto* grid = new TZervaGrid(&form);
    grid->SetName("Grid1");
    grid->get_view()->SetName("GridView1");
    grid->get_view()->set_slice(s1);
    grid->get_view()->get_facts()->Add("S", "")->set_visible(true);
    grid->get_view()->set_active(true);
    v1->set_active(true);
    // A folder of the test's own, so that the files in it can be counted.
    folder_ = path_ + ".d";
    std::filesystem::create_directory(folder_);
    stored_ = folder_ + "/cube.zc";
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    MicroCubeTest::TearDown();
  }

  // The records of an active cube as ';'-separated text.
  std::string records(TZervaCube* c) {
    const std::string out = path_ + ".out";
    c->ExportData(out, 1);
    std::string text = file_text(out);
    std::remove(out.c_str());
    return text;
  }
  // What a loaded container holds, checked against the saved form.
  void expect_restored(TZervaMicroCube& loaded) {
    TZervaCube* c = loaded.cube();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->get_active());
    EXPECT_EQ(records(c), records(cube));
    auto* slice1 = find<TZervaSlice>(&loaded, "Slice1");
    auto* view1 = find<TZervaView>(&loaded, "View1");
    auto* slice2 = find<TZervaSlice>(&loaded, "Slice2");
    ASSERT_TRUE(slice1 && view1 && slice2);
    EXPECT_FALSE(slice1->get_active());
    EXPECT_FALSE(view1->get_active());
    EXPECT_TRUE(loaded.WasNodeActive(slice1));
    EXPECT_TRUE(loaded.WasNodeActive(view1));
    EXPECT_FALSE(loaded.WasNodeActive(slice2));
    auto* grid = find<TZervaGrid>(&loaded, "Grid1");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->get_view()->Name(), "GridView1");
    EXPECT_FALSE(grid->get_view()->get_active());
    EXPECT_TRUE(loaded.WasNodeActive(grid->get_view()));
    view1->set_active(true);
    EXPECT_EQ(view1->get_vertical_axis()->get_length(), 4);  // a0 a1 a2, total
  }

  TComponent form{nullptr};
  TZervaCube* cube = nullptr;
  TZervaSlice* s1 = nullptr;
  TZervaSlice* s2 = nullptr;
  TZervaView* v1 = nullptr;
  std::string folder_;
  std::string stored_;
};

TEST_F(MicroCubeFilesTest, StreamFileAndUrlRestoreTheCubeAndItsTree) {
  TZervaMicroCube saver(nullptr, cube);
  TMemoryStream stream;
  stream.WriteBuffer("xx", 2);  // a micro cube is read from the stream's position
  saver.SaveCube(&stream);
  stream.SetPosition(2);
  TZervaMicroCube from_stream(nullptr);
  from_stream.LoadCube(&stream);
  expect_restored(from_stream);

  saver.SaveCube(stored_);
  TZervaMicroCube from_file(nullptr);
  from_file.LoadCube(stored_);
  expect_restored(from_file);

  test_http::Server server;
  server.add_file("cube.zc", file_text(stored_));
  TZervaMicroCube from_url(nullptr);
  from_url.LoadCube(server.url("/file/cube.zc"));
  expect_restored(from_url);
}

TEST_F(MicroCubeFilesTest, ActiveSubsetLeavesOutInactiveNodesForOneSaveOnly) {
  TZervaMicroCube saver(nullptr, cube);
  TMemoryStream stream;
  saver.SaveActiveSubset(&stream);
  EXPECT_TRUE(s2->microcube_persistable());
  stream.SetPosition(0);
  TZervaMicroCube loaded(nullptr);
  loaded.LoadCube(&stream);
  EXPECT_NE(find(&loaded, "View1"), nullptr);
  EXPECT_EQ(find(&loaded, "Slice2"), nullptr);
  EXPECT_EQ(find(&loaded, "View2"), nullptr);

  // A failed save restores the flags too.
  TFullStream full(100);
  EXPECT_THROW(saver.SaveActiveSubset(&full), EOLAPCubeStorage);
  EXPECT_TRUE(s2->microcube_persistable());

  TMemoryStream again;
  saver.SaveCube(&again);
  again.SetPosition(0);
  loaded.LoadCube(&again);
  EXPECT_NE(find(&loaded, "View2"), nullptr);
}

// The stopwatch's observer frees a node the active subset leaves out (an
// inactive slice, an inactive view of an active slice), or the cube, at the
// save's start or end: the save stands or ends with the cube's error, the
// flags go back on the nodes still there, and none that went is read.
struct SubsetFreeCase {
  const char* name;
  const char* target;  // component of the form to free
  bool at_end;
  bool full_stream;
  int error;
};

class SubsetCalledCodeTest : public MicroCubeFilesTest,
                             public ::testing::WithParamInterface<SubsetFreeCase> {
 protected:
  void SetUp() override {
    MicroCubeFilesTest::SetUp();
    make_view(&form, s1, "View3");  // inactive in an active slice
    previous_ = RegisterStopwatchObserver(
        TStopwatchObserver([this](TObject*, TStopwatchEvent kind, unsigned long, double cpu, double) {
          if (kind != swe_SaveCube || (cpu == -1.0) == GetParam().at_end) return;
          if (TComponent* target = find(&form, GetParam().target)) target->Free();
        }));
  }
  void TearDown() override {
    RegisterStopwatchObserver(previous_);
    MicroCubeFilesTest::TearDown();
  }

  TStopwatchObserver previous_;
};

TEST_P(SubsetCalledCodeTest, FlagsGoBackOnlyOnNodesStillThere) {
  const SubsetFreeCase& c = GetParam();
  TZervaMicroCube saver(nullptr, cube);
  TMemoryStream stream;
  TFullStream full(100);
  EXPECT_EQ(error_of([&] { saver.SaveActiveSubset(c.full_stream ? &full : &stream); }), c.error);
  EXPECT_EQ(find(&form, c.target), nullptr);
  for (const char* name : {"Slice2", "View2", "View3"}) {
    if (auto* node = find<TNodeComponent>(&form, name)) {
      EXPECT_TRUE(node->microcube_persistable()) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Observer, SubsetCalledCodeTest,
    ::testing::Values(SubsetFreeCase{"Start_Slice", "Slice2", false, false, 0},
                      SubsetFreeCase{"Start_View", "View3", false, false, 0},
                      SubsetFreeCase{"Start_Cube", "Cube", false, false, 64},
                      SubsetFreeCase{"End_Slice", "Slice2", true, false, 0},
                      SubsetFreeCase{"End_View", "View3", true, false, 0},
                      SubsetFreeCase{"End_Cube", "Cube", true, false, 0},
                      SubsetFreeCase{"StartFailing_Slice", "Slice2", false, true, 139},
                      SubsetFreeCase{"StartFailing_View", "View3", false, true, 139}),
    [](const ::testing::TestParamInfo<SubsetFreeCase>& row) { return std::string(row.param.name); });

TEST_F(MicroCubeFilesTest, EqualContentGivesEqualBytes) {
  // Two containers of the same cube, alive at once so that their addresses
  // differ, write the same file and the same metadata.
  auto first = std::make_unique<TZervaMicroCube>(nullptr, cube);
  auto second = std::make_unique<TZervaMicroCube>(nullptr, cube);
  TMemoryStream file1, file2, meta1, meta2;
  first->SaveCube(&file1);
  second->SaveCube(&file2);
  EXPECT_TRUE(text_of(file1) == text_of(file2)) << "the two files differ";
  first->SaveMetaData(&meta1);
  second->SaveMetaData(&meta2);
  EXPECT_TRUE(text_of(meta1) == text_of(meta2)) << "the two metadata differ";
  EXPECT_NE(text_of(meta1).find("object ZervaMicroCube: TZervaMicroCube"), std::string::npos)
      << text_of(meta1);
  EXPECT_EQ(first->Name(), "") << "saving names no container";

  // A file of an earlier release, which named the container after its
  // address, reads as before; a container's own name is written as it is.
  TZervaMicroCube earlier(nullptr, cube);
  earlier.SetName("ZervaMicroCube140731867767680");
  TMemoryStream old_file, named_meta;
  earlier.SaveCube(&old_file);
  earlier.SaveMetaData(&named_meta);
  EXPECT_NE(text_of(named_meta).find("object ZervaMicroCube140731867767680: TZervaMicroCube"),
            std::string::npos);
  old_file.SetPosition(0);
  TZervaMicroCube loaded(nullptr);
  loaded.LoadCube(&old_file);
  expect_restored(loaded);
}

TEST_F(MicroCubeFilesTest, AFailedSaveLeavesThePreviousFile) {
  std::ofstream(stored_, std::ios::binary) << "previous";
  cube->set_active(false);
  TZervaMicroCube saver(nullptr, cube);
  EXPECT_EQ(error_of([&] { saver.SaveCube(stored_); }), 64);
  EXPECT_EQ(file_text(stored_), "previous");
  // Metadata that cannot be written stop the save after the new file was
  // begun: the previous file stays, and no new file is left behind.
  load(cube);
  TCubeDim* dim = cube->get_dims()->Items(0);
  dim->set_mapping_type(static_cast<TDimValMapType>(42));
  EXPECT_EQ(error_of([&] { saver.SaveCube(stored_); }), 173);
  EXPECT_EQ(file_text(stored_), "previous");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
  dim->set_mapping_type(dmt_standard);
  saver.SaveCube(stored_);
  EXPECT_EQ(file_text(stored_).substr(0, 4), "YM\r\n");
}

TEST_F(MicroCubeFilesTest, SaveAndLoadErrors) {
  TZervaMicroCube empty(nullptr);
  TMemoryStream stream;
  EXPECT_EQ(error_of([&] { empty.SaveCube(&stream); }), 165);
  EXPECT_EQ(error_of([&] { empty.SaveActiveSubset(&stream); }), 165);
  TZervaMicroCube saver(nullptr, cube);
  EXPECT_EQ(error_of([&] { saver.SaveCube(static_cast<TStream*>(nullptr)); }), 27);
  EXPECT_EQ(error_of([&] { saver.SaveActiveSubset(static_cast<TStream*>(nullptr)); }), 27);
  EXPECT_EQ(error_of([&] { empty.LoadCube(AnsiString(" ")); }), 151);

  // A storage whose metadata block holds no cube object.
  class no_cube_t : public KVOLAP::MicroAttrWriter {
    void write(pvarn::raw_ostream& out) override {
      const char block[] = "ZCMD\x04\x03\x00\x00\x02\x06\x04info\x02\x01\x08\x06\x0B" "cube object\x02\x00";
      out.write(block, sizeof block - 1);
    }
  } no_cube;
  {
    Zervautils::raw_vclostream out(&stream);
    KVOLAP::MicroWriter(*cube->engine_cube(), 0).save(out, &no_cube);
  }
  stream.SetPosition(0);
  EXPECT_EQ(error_of([&] { empty.LoadCube(&stream); }), 164);

  // Not a storage at all: the engine's error as a library exception.
  TMemoryStream junk;
  junk.WriteBuffer("junk", 4);
  junk.SetPosition(0);
  EXPECT_THROW(empty.LoadCube(&junk), EOLAPCubeStorage);
}

TEST_F(MicroCubeFilesTest, CubesOfOlderReleasesTakeTheStoredDimensionTypes) {
  // The metadata as a release before 2.0 would have written it: dimension
  // A declared as an integer while the stored data hold strings.
  auto save_as = [this](const std::string& version, TMemoryStream& out) {
    TZervaMicroCube container(nullptr, cube);
    Zervacube::CMetaWriter meta([&](TStream* stream) {
      TMemoryStream text;
      container.SaveMetaData(&text);
      std::string metadata = text_of(text);
      for (size_t at = 0; (at = metadata.find("'2.0.0.03'", at)) != std::string::npos; at += 10)
        metadata.replace(at, 10, "'" + version + "'");
      const size_t type = metadata.find("FieldType = oft_String", metadata.find("FieldName = 'A'"));
      EXPECT_NE(type, std::string::npos) << metadata;
      metadata.replace(type, 22, "FieldType = oft_Integer");
      stream->WriteBuffer(metadata.data(), static_cast<int64_t>(metadata.size()));
    });
    Zervautils::raw_vclostream raw(&out);
    KVOLAP::MicroWriter(*cube->engine_cube(), 0).save(raw, &meta);
    out.SetPosition(0);
  };
  TMemoryStream current;
  save_as("2.0.0.03", current);
  TZervaMicroCube loaded(nullptr);
  EXPECT_EQ(error_of([&] { loaded.LoadCube(&current); }), 91);
  TMemoryStream older;
  save_as("1.3.0.00", older);
  loaded.LoadCube(&older);
  ASSERT_TRUE(loaded.cube() && loaded.cube()->get_active());
  EXPECT_EQ(loaded.cube()->get_dims()->Find("A")->get_field_type(), oft_String);
  EXPECT_EQ(records(loaded.cube()), records(cube));
}

TEST_F(MicroCubeFilesTest, TheCubeComponentLoadsAndSavesThroughAContainer) {
  RegisterStoredCubes();
  cube->SaveCube(AnsiString(stored_));

  // A cube component with the same tree gets the data and activates the
  // nodes that were active.
  TComponent other{nullptr};
  TZervaCube* copy = make_cube(&other, false);
  TZervaSlice* copy_s1 = make_slice(&other, copy, "Slice1");
  TZervaView* copy_v1 = make_view(&other, copy_s1, "View1");
  TZervaSlice* copy_s2 = make_slice(&other, copy, "Slice2");
  std::vector<std::string> order;
  struct recorder_t : TObject {
    std::vector<std::string>* log;
    void bound(TObject*) { log->push_back("AfterBind"); }
    void loaded(TObject*) { log->push_back("OnCubeLoaded"); }
  } recorder;
  recorder.log = &order;
  copy->AfterBind = TNotifyEvent(&recorder, &recorder_t::bound);
  copy->OnCubeLoaded = TNotifyEvent(&recorder, &recorder_t::loaded);
  copy->LoadCube(AnsiString(stored_), 0);
  ASSERT_TRUE(copy->get_active());
  EXPECT_EQ(records(copy), records(cube));
  EXPECT_TRUE(copy_s1->get_active());
  EXPECT_TRUE(copy_v1->get_active());
  EXPECT_FALSE(copy_s2->get_active());
  EXPECT_EQ(copy->get_data_path(), stored_);
  EXPECT_EQ(order, (std::vector<std::string>{"AfterBind", "OnCubeLoaded"}));
}

}  // namespace
}  // namespace micro_test
