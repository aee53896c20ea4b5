/*
 * Tests the cube component from its definition to the built records. The fixture supplies a cube
 * with three dimensions and two base facts, a data source and a small sales data set; a test
 * alters one of them, activates the cube and compares its records as text, or the number of the
 * error raised. Activation goes through the data source, while other tests drive a cursor by hand:
 * GetCursor, open_dataset, then OpenCursor. Later tests move a built engine cube between
 * components, free the cube from its own handlers, and store its events with a form.
 */
#include "components/cube/zerva_cube.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/cube/data_cursor.h"
#include "components/foundation/cube_data_capacity.h"
#include "components/foundation/zerva_exceptions.h"
#include "platform/classes/method_table.h"
#include "platform/classes/string_list.h"
#include "platform/db/sqlite_query.h"
#include "tests/components/cube/cube_fixture.h"
#include "tests/components/cube/sales_fixture.h"

namespace cube_test {
namespace {

class ZervaCubeTest : public SalesCube {
 protected:
  // The source has to be linked first, since activation without one fails with error 70.
  void activate() {
    cube->set_datasource(source.get());
    cube->set_active(true);
  }
  // Records events and wait notifications in order.
  void watch_events() {
    cube->BeforeOpen = TNotifyEvent(this, &ZervaCubeTest::before_open);
    cube->AfterOpen = TNotifyEvent(this, &ZervaCubeTest::after_open);
    cube->BeforeClose = TNotifyEvent(this, &ZervaCubeTest::before_close);
    cube->AfterClose = TNotifyEvent(this, &ZervaCubeTest::after_close);
    cube->OnActionWait = TActionWaitEvent(this, &ZervaCubeTest::on_wait);
  }
  void before_open(TObject*) { log.push_back("BeforeOpen"); }
  void after_open(TObject*) { log.push_back("AfterOpen"); }
  void before_close(TObject*) { log.push_back("BeforeClose"); }
  void after_close(TObject*) { log.push_back("AfterClose"); }
  // Logs the action type as its number, so "wait+0" is the start of a wait of type 0 and "wait-0"
  // its end.
  void on_wait(TObject*, TWaitActionType type, bool start) {
    log.push_back(std::string(start ? "wait+" : "wait-") + std::to_string(static_cast<int>(type)));
  }

  std::vector<std::string> log;
};

TEST_F(ZervaCubeTest, ActivationFiresEventsInOrderAndNumbersTheFields) {
  watch_events();
  activate();
  ASSERT_TRUE(cube->get_active());
  // The wait spans the whole build and ends only after AfterOpen has run.
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeOpen", "wait+0", "AfterOpen", "wait-0"}));
  // A field has a number of 0 or more only while the cube is built; closing puts it back to -1, as
  // checked below.
  for (int i = 0; i < 3; ++i) EXPECT_GE(cube->get_dims()->Items(i)->no(), 0);
  for (int i = 0; i < 2; ++i) EXPECT_GE(cube->get_basefacts()->Items(i)->no(), 0);
  EXPECT_FALSE(sales->Active()) << "the cursor closes what it opened";

  log.clear();
  cube->set_active(false);
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeClose", "AfterClose"}));
  EXPECT_EQ(cube->get_dims()->Items(0)->no(), -1);
  EXPECT_EQ(cube->get_basefacts()->Items(1)->no(), -1);
  EXPECT_EQ(cube->get_datapoint_count(), 0);
}

TEST_F(ZervaCubeTest, NoEventsWhileDesigning) {
  watch_events();
  cube->SetDesigning(true);
  activate();
  EXPECT_TRUE(cube->get_active());
  EXPECT_TRUE(log.empty());
}

TEST_F(ZervaCubeTest, PreGroupingMergesEqualCombinations) {
  activate();
  // The two North/Apples rows of 1 May 2024 become one record.
  EXPECT_EQ(cube->get_datapoint_count(), 4);
  EXPECT_EQ(records(cube.get()).front(), "North,Apples,5/1/2024 | 5 14.75");
  EXPECT_EQ(values(cube->get_dims()->Items(0)),
            (std::vector<std::string>{"North", "South", "West"}));

  // Pre-grouping can be switched only on an inactive cube; the last check shows error 65 for an
  // active one.
  cube->set_active(false);
  cube->set_pregrouping(false);
  activate();
  EXPECT_EQ(cube->get_datapoint_count(), 5);
  EXPECT_EQ(error_of([&] { cube->set_pregrouping(true); }), 65);
}

TEST_F(ZervaCubeTest, MinimumAndMaximumSourceAggregators) {
  cube->get_basefacts()->Items(0)->set_source_aggregator(dsa_MIN);
  cube->get_basefacts()->Items(1)->set_source_aggregator(dsa_MAX);
  activate();
  // The two merged rows sum to 5 and 14.75 in the test above. With a minimum quantity of 2 and a
  // maximum amount of 10.5, the rows must be 2 and 3, and 10.5 and 4.25.
  EXPECT_EQ(records(cube.get()).front(), "North,Apples,5/1/2024 | 2 10.5");
}

TEST_F(ZervaCubeTest, NullsKeepTheirMeaning) {
  // A null number of a dimension stays null; a null fact adds nothing.
  TOwnedPtr<TMemDataSet> ds(new TMemDataSet(nullptr));
  ds->FieldDefs()->Add("Code", ftInteger);
  ds->FieldDefs()->Add("Small", ftSmallint);
  ds->FieldDefs()->Add("Name", ftString, 5);
  ds->FieldDefs()->Add("V", ftInteger);
  ds->Open();
  ds->AppendRecord({Null(), Null(), Null(), 4});
  ds->AppendRecord({0, 0, "a", Null()});
  ds->AppendRecord({0, 0, "a", 3});
  source->SetDataSet(ds.get());
  // The fixture's fields have to go: this data set lacks them, and a field without its source
  // fails the activation with error 68.
  cube->get_dims()->Clear();
  cube->get_basefacts()->Clear();
  cube->get_dims()->Add("Code", oft_Integer);
  cube->get_dims()->Add("Small", oft_Smallint);
  cube->get_dims()->Add("Name", oft_String);
  cube->get_basefacts()->Add("V", dsa_SUM);
  activate();
  // The two equal rows merge and the null fact adds nothing, so 0 + 3 gives 3. The null row stays
  // apart from the zeros and comes last although it was appended first; its null text reads as
  // empty.
  EXPECT_EQ(records(cube.get()), (std::vector<std::string>{"0,0,a | 3", "<null>,<null>, | 4"}));
  EXPECT_EQ(cube->get_dims()->Items(1)->get_field_type(), oft_Smallint);
}

TEST_F(ZervaCubeTest, FieldMapReadsRenamedSourceFields) {
  TOwnedPtr<TStringList> map(new TStringList());
  map->Add("Amount=Quantity");
  // The first entry for a name wins. Were this one used, the fact would read a text field, which
  // is refused.
  map->Add("Amount=Region");
  cube->set_pregrouping(false);
  std::unique_ptr<TZervaCursor> cursor(cube->GetCursor());
  // The data set is handed straight to the cursor, so this path needs no data source on the cube.
  cursor->open_dataset(sales.get(), map.get());
  cube->OpenCursor(cursor.get());
  // Amount reads Quantity's values and is still called Amount.
  EXPECT_EQ(records(cube.get()).back(), "West,Apples,1/6/2025 | 1 1");
  EXPECT_GE(cube->engine_cube()->find_fact("Amount"), 0);
}

TEST_F(ZervaCubeTest, CountFactWithoutSourceFieldCountsRecords) {
  cube->get_basefacts()->Add("Rows", dsa_COUNT);
  activate();
  // The final 2 counts the two source rows merged into this record. Unlike a sum, a count is
  // accepted without a source field of its name.
  EXPECT_EQ(records(cube.get()).front(), "North,Apples,5/1/2024 | 5 14.75 2");
}

TEST_F(ZervaCubeTest, DataCapacityAppliesToOneOpening) {
  // Without pre-grouping each row is a record of its own, so the count of data points shows
  // directly how many rows the limit let in.
  cube->set_pregrouping(false);
  set_cube_data_capacity(2);
  activate();
  EXPECT_EQ(cube->get_datapoint_count(), 2);
  // The opening used up the limit and put back the unlimited value, which is why the second
  // activation reads all 5 rows.
  EXPECT_EQ(get_cube_data_capacity(), kNoDataCapacityLimit);
  cube->set_active(false);
  cube->set_active(true);
  EXPECT_EQ(cube->get_datapoint_count(), 5);
}

// The limit is one shared setting, so these steps interleave two cubes to show which build takes
// it and that the other neither uses it up nor clears it.
TEST_F(ZervaCubeTest, TwoCubesBuildsLeaveEachOthersCapacityLimitAlone) {
  cube->set_pregrouping(false);
  TOwnedPtr<TTestableCube> other(new TTestableCube(nullptr));
  other->set_pregrouping(false);
  for (const char* dim : {"Region", "Product"}) other->get_dims()->Add(dim, oft_String);
  other->get_dims()->Add("Date", oft_Date);
  for (const char* fact : {"Quantity", "Amount"}) other->get_basefacts()->Add(fact, dsa_SUM);

  // The other cube imports a text file between the limit and this build.
  const std::string text = ::testing::TempDir() + "other_" + std::to_string(::getpid()) + ".csv";
  std::ofstream(text, std::ios::binary) << "Region;Product;Date;Quantity;Amount\nEast;Figs;2024-01-02;1;2.5\n";
  set_cube_data_capacity(2);
  // Leaves the pending limit of 2 untouched, so that it still applies to the activation below.
  other->ImportData(text, 1);
  std::remove(text.c_str());
  activate();
  EXPECT_EQ(cube->get_datapoint_count(), 2);

  // The other cube's reading, done with its own limit, ends its build after
  // this cube's limit was set.
  set_cube_data_capacity(3);
  std::unique_ptr<TZervaCursor> cursor(other->GetCursor());
  // Opening the data set ties the limit of 3 to this cursor. The 4 set next waits for another
  // opening, so finishing this build with OpenCursor must not consume it: other ends with 3
  // records and cube with 4.
  cursor->open_dataset(sales.get(), nullptr);
  set_cube_data_capacity(4);
  other->OpenCursor(cursor.get());
  cube->set_active(false);
  cube->set_active(true);
  EXPECT_EQ(other->get_datapoint_count(), 3);
  EXPECT_EQ(cube->get_datapoint_count(), 4);
  EXPECT_EQ(get_cube_data_capacity(), kNoDataCapacityLimit);
}

TEST_F(ZervaCubeTest, ActivationErrorsLeaveTheCubeInactive) {
  // Each case starts from a definition that would activate, and arrange spoils one thing in it.
  struct Case {
    const char* what;
    std::function<void(TZervaCube*, TDataSource*)> arrange;
    int error;
  };
  const Case cases[] = {
      {"no data source", [](TZervaCube* c, TDataSource*) { c->set_datasource(nullptr); }, 70},
      {"source without data set", [](TZervaCube*, TDataSource* s) { s->SetDataSet(nullptr); }, 70},
      {"missing dimension field",
       [](TZervaCube* c, TDataSource*) { c->get_dims()->Add("Colour", oft_String); }, 68},
      {"missing fact field",
       [](TZervaCube* c, TDataSource*) { c->get_basefacts()->Add("Price", dsa_SUM); }, 68},
      {"text fact",
       [](TZervaCube* c, TDataSource*) {
         // Frees the Product dimension first; otherwise the fact and the dimension would share a
         // source field, which is error 69 instead of the text fact's 35.
         c->get_dims()->Items(1)->Free();
         c->get_basefacts()->Items(0)->set_sourcename("Product");
       },
       35},
      {"two fields, one source",
       [](TZervaCube* c, TDataSource*) { c->get_dims()->Items(1)->set_sourcename("Region"); }, 69},
      {"no base facts", [](TZervaCube* c, TDataSource*) { c->get_basefacts()->Clear(); }, 62},
      {"no dimensions", [](TZervaCube* c, TDataSource*) { c->get_dims()->Clear(); }, 63},
      {"no fields",
       [](TZervaCube* c, TDataSource*) {
         // With both lists empty the error is 61, not the 62 or 63 given when just one of them is.
         c->get_dims()->Clear();
         c->get_basefacts()->Clear();
       },
       61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One test body runs all cases, so the fixture is taken down and rebuilt by hand. The cube is
    // replaced before the source and the data set it is linked to.
    TearDown();
    cube.reset(new TTestableCube(nullptr));
    source.reset(new TDataSource(nullptr));
    sales.reset(new TMemDataSet(nullptr));
    SetUp();
    cube->set_datasource(source.get());
    c.arrange(cube.get(), source.get());
    EXPECT_EQ(error_of([&] { cube->set_active(true); }), c.error);
    EXPECT_FALSE(cube->get_active());
    // The data set must not stay open after a failure, even when the error appears only once its
    // fields are looked at.
    EXPECT_FALSE(sales->Active());
  }
}

// A year split of a text dimension cannot be built: the error names both
// dimensions, at activation and when added to an active cube.
TEST_F(ZervaCubeTest, AVirtualDimensionItsSourceCannotFeedIsNamed) {
  const std::string named =
      "The splitter for virtual dimension 'Y' is incompatible with its source dimension 'Region'.";
  // Gives an empty string when nothing is thrown, so a missing error fails the comparison instead
  // of passing unseen.
  auto message_of = [](auto&& f) -> std::string {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message;
    }
    return "";
  };
  TCubeDim* year = cube->get_dims()->Add("Y", oft_Smallint, "Region", mt_y_split);
  cube->set_datasource(source.get());
  EXPECT_EQ(message_of([&] { cube->set_active(true); }), named);
  EXPECT_FALSE(cube->get_active());
  // The definition keeps the dimension after the failed activation, so it has to be removed before
  // the cube can be opened.
  year->Free();
  activate();
  EXPECT_EQ(message_of([&] { cube->get_dims()->Add("Y", oft_Smallint, "Region", mt_y_split); }), named);
}

TEST_F(ZervaCubeTest, UnsupportedFieldTypeIsRefused) {
  TOwnedPtr<TMemDataSet> ds(new TMemDataSet(nullptr));
  // The other fields match the fixture's definition, so the blob type alone causes the error, not
  // a missing field.
  ds->FieldDefs()->Add("Region", ftBlob);
  ds->FieldDefs()->Add("Product", ftString, 4);
  ds->FieldDefs()->Add("Date", ftDate);
  ds->FieldDefs()->Add("Quantity", ftInteger);
  ds->FieldDefs()->Add("Amount", ftFloat);
  source->SetDataSet(ds.get());
  cube->set_datasource(source.get());
  EXPECT_EQ(error_of([&] { cube->set_active(true); }), 37);
}

// The same rows in an SQLite table give the same cube as the in-memory set.
TEST_F(ZervaCubeTest, SameCubeFromSQLiteQuery) {
  activate();
  const std::vector<std::string> from_memory = records(cube.get());
  cube->set_active(false);

  char path[] = "/tmp/zerva_cube_sqlite_XXXXXX";
  // Creates the file and writes its final name into path. Only the name is needed, so the
  // descriptor is closed and SQLite opens the file itself.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path, &db), SQLITE_OK);
  std::string sql =
      "CREATE TABLE sales(Region VARCHAR(10), Product VARCHAR(10), Date DATE, Quantity INTEGER, "
      "Amount DOUBLE);";
  for (const SaleRow& r : sale_rows()) {
    char row[256];
    // Seventeen significant digits bring a double back unchanged, so amounts read from the table
    // can equal those in memory. The zero-padded date keeps the year-month-day form.
    std::snprintf(row, sizeof row, "INSERT INTO sales VALUES('%s','%s','%04d-%02d-%02d',%d,%.17g);",
                  r.region, r.product, r.year, r.month, r.day, r.quantity.AsInteger(),
                  r.amount.AsDouble());
    sql += row;
  }
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  TOwnedPtr<TSQLiteQuery> query(new TSQLiteQuery(nullptr));
  query->SetDatabaseName(path);
  query->SetSQL("SELECT Region, Product, Date, Quantity, Amount FROM sales");
  source->SetDataSet(query.get());
  cube->set_active(true);
  EXPECT_EQ(records(cube.get()), from_memory);
  cube->set_active(false);
  std::remove(path);
}

TEST_F(ZervaCubeTest, DataSourceAndDataPathExcludeEachOther) {
  EXPECT_EQ(cube->SourceType(), 0);
  cube->set_datasource(source.get());
  EXPECT_EQ(cube->SourceType(), 2);
  // A path of blanks is trimmed to nothing and leaves the data source linked. Only a path with
  // content, as set next, replaces the source, and linking a source clears the path again.
  cube->set_data_path("  ");
  EXPECT_EQ(cube->get_data_path(), "");
  EXPECT_EQ(cube->get_datasource(), source.get());
  cube->set_data_path(" cube.zc ");
  EXPECT_EQ(cube->get_data_path(), "cube.zc");
  EXPECT_EQ(cube->get_datasource(), nullptr);
  EXPECT_EQ(cube->SourceType(), 1);
  cube->set_datasource(source.get());
  EXPECT_EQ(cube->get_data_path(), "");
  // Freeing the source clears the link.
  source.reset();
  EXPECT_EQ(cube->get_datasource(), nullptr);
  EXPECT_EQ(TZervaCube::version_str(), "ZervaCube VCL 2.0.2.11");
  EXPECT_EQ(error_of([&] { cube->set_microcube_persistable(false); }), 175);
  EXPECT_EQ(error_of([&] { cube->OpenCursor(nullptr); }), 21);
}

TEST_F(ZervaCubeTest, ChangesOfAnActiveCube) {
  activate();
  // Base fields are fixed while the cube is active: the change is refused and the cube stays open.
  EXPECT_EQ(error_of([&] { cube->get_dims()->Add("Colour", oft_String); }), 65);
  EXPECT_EQ(error_of([&] { cube->get_basefacts()->Items(0)->set_name("Qty"); }), 65);
  EXPECT_TRUE(cube->get_active());

  // A virtual dimension is built at once.
  TCubeDim* year = cube->get_dims()->Add("Year", oft_None, "Date", mt_y_split);
  // The three base dimensions hold numbers 0 to 2, so a virtual one starts at 3, and Month, added
  // later, at 4.
  EXPECT_GE(year->no(), 3);
  EXPECT_EQ(values(year), (std::vector<std::string>{"2024", "2025"}));

  // One the cube cannot build is not added, and does not fail the next one.
  const int count = cube->get_dims()->Count();
  // Region is text and has no year to split off. The count and the lookup below check that the
  // failed dimension was taken out of the list again.
  EXPECT_NE(error_of([&] { cube->get_dims()->Add("Bad", oft_None, "Region", mt_y_split); }), 0);
  EXPECT_EQ(cube->get_dims()->Count(), count);
  EXPECT_EQ(cube->get_dims()->Find("Bad"), nullptr);
  TCubeDim* month = cube->get_dims()->Add("Month", oft_None, "Date", mt_m_split);
  EXPECT_GE(month->no(), 4);

  // Removing a dimension deactivates the cube.
  cube->get_dims()->Items(1)->Free();
  EXPECT_FALSE(cube->get_active());
  // Deactivation takes the number from the virtual dimension too, though another one was removed.
  EXPECT_EQ(year->no(), -1);
}

TEST_F(ZervaCubeTest, VirtualDimensionsOfTheDefinitionAreBuiltOnActivation) {
  cube->get_dims()->Add("Month", oft_None, "Date", mt_m_split);
  cube->get_dims()->Add("Quarter", oft_None, "Date", mt_q_split);
  activate();
  // Values are in numeric order, with 12 after 5. Months 1 and 2 both fall in quarter 1, 5 in
  // quarter 2 and 12 in quarter 4, which leaves three quarters below.
  EXPECT_EQ(values(cube->get_dims()->Find("Month")),
            (std::vector<std::string>{"1", "2", "5", "12"}));
  EXPECT_EQ(values(cube->get_dims()->Find("Quarter")), (std::vector<std::string>{"1", "2", "4"}));
}

TEST_F(ZervaCubeTest, VirtualDimensionOverATextIsRefused) {
  cube->get_dims()->Add("Year", oft_None, "Region", mt_y_split);
  cube->set_datasource(source.get());
  EXPECT_NE(error_of([&] { cube->set_active(true); }), 0);
  EXPECT_FALSE(cube->get_active());
}

TEST_F(ZervaCubeTest, BindMovesTheEngineCube) {
  cube->get_dims()->Add("Year", oft_None, "Date", mt_y_split);
  activate();
  KVOLAP::HyperCube* engine = cube->engine_cube();
  TOwnedPtr<TZervaCube> other(new TZervaCube(nullptr));
  other->set_dims(cube->get_dims());
  other->set_datafacts(cube->get_basefacts());
  other->bind(cube.get());
  EXPECT_TRUE(other->get_active());
  // The same engine object changes hands, so nothing is built again. The cube that gave it up is
  // inactive, and binding from it a second time fails with error 64.
  EXPECT_EQ(other->engine_cube(), engine);
  EXPECT_FALSE(cube->get_active());
  EXPECT_EQ(other->get_dims()->Find("Year")->no(), 3);
  EXPECT_EQ(error_of([&] { other->bind(cube.get()); }), 64);
}

TEST_F(ZervaCubeTest, BindChecksBaseAndVirtualDimensions) {
  cube->get_dims()->Add("Year", oft_None, "Date", mt_y_split);
  struct Case {
    const char* what;
    std::function<void(TZervaCube*)> change;
    int error;
  };
  const Case cases[] = {
      {"missing base dimension", [](TZervaCube* c) { c->get_dims()->Add("Colour", oft_String); },
       66},
      {"other type", [](TZervaCube* c) { c->get_dims()->Items(0)->set_field_type(oft_Integer); },
       91},
      {"missing virtual",
       [](TZervaCube* c) { c->get_dims()->Add("Month", oft_None, "Date", mt_m_split); }, 90},
      {"split from another",
       [](TZervaCube* c) { c->get_dims()->Find("Year")->set_sourcename("Region"); }, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    activate();
    TOwnedPtr<TZervaCube> other(new TZervaCube(nullptr));
    // other gets a definition of its own: the change made to it does not reach cube, which has to
    // activate again in the next case.
    other->set_dims(cube->get_dims());
    other->set_datafacts(cube->get_basefacts());
    c.change(other.get());
    EXPECT_EQ(error_of([&] { other->bind(cube.get()); }), c.error);
    EXPECT_FALSE(other->get_active());
    // A refused bind leaves the engine cube where it was.
    EXPECT_TRUE(cube->get_active());
    cube->set_active(false);
  }
}

TEST_F(ZervaCubeTest, CheckBaseDimsCanFixTypes) {
  activate();
  TOwnedPtr<TZervaCube> other(new TZervaCube(nullptr));
  other->get_dims()->Add("Date", oft_String);
  // The last argument lets the check correct the definition: Date is declared as a string here and
  // takes the type found in the engine's record.
  other->check_base_dims(*cube->engine_cube()->record_type.get(), true);
  EXPECT_EQ(other->get_dims()->Items(0)->get_field_type(), oft_Date);
}

TEST_F(ZervaCubeTest, CursorRefusesDefinitionChangesWhileItLives) {
  std::unique_ptr<TZervaCursor> cursor(cube->GetCursor());
  // While a cursor exists, the announcement of a change is answered with an exception, because the
  // cursor was made from the definition as it stood.
  EXPECT_THROW(cube->chain().notify(19), OLAPException);
  // Three dimensions and two facts, counted from 0 with the dimensions first, which puts Amount
  // last at 4.
  EXPECT_EQ(cursor->get_field_count(), 5);
  EXPECT_EQ(cursor->get_field_index("Amount"), 4);
  // No data set has been opened on this cursor yet, hence the error.
  EXPECT_EQ(error_of([&] { dynamic_cast<TInternalCursor&>(*cursor).get_dataset(); }), 72);
}

// Code the cube calls may free it. An operation with work still to do ends
// with a library error and reads nothing that went; a cursor outlives it.
TEST_F(ZervaCubeTest, HandlersThatFreeTheCubeEndItsOperations) {
  const auto free_cube = TNotifyEvent([this](TObject*) { cube.reset(); });
  // Frees the cube when fields announce a change, after the cube's approval.
  const auto free_on_announcement = [this](TOLAPFields* fields) {
    // set_callback replaces the cube's own callback, so a copy is kept and called first. The cube
    // is freed only by the call made before the change, when the operation still has work to do.
    const TFieldsChangeEvent owner = fields->callback();
    fields->set_callback(TFieldsChangeEvent([this, owner](TObject* sender, unsigned code, bool before) {
      if (owner) owner(sender, code, before);
      if (before) cube.reset();
    }));
  };
  // Lives outside the cases so that it survives the cube; it is released at the end of each round,
  // after the cube has gone.
  std::unique_ptr<TZervaCursor> cursor;
  struct Case {
    const char* what;
    std::function<void()> run;
    int error;
  };
  const Case cases[] = {
      {"AfterClose of the close that opening a cursor starts with",
       [&] {
         activate();
         cursor.reset(cube->GetCursor());
         cursor->open_dataset(sales.get(), nullptr);
         // Set after the activation, so that the handler runs in the close with which OpenCursor
         // begins on an active cube.
         cube->AfterClose = free_cube;
         cube->OpenCursor(cursor.get());
       },
       64},
      {"the announcement of a new dimension",
       [&] {
         free_on_announcement(cube->get_dims());
         cube->get_dims()->Add("Year", oft_Integer);
       },
       40},
      {"the announcement of a base fact's rename",
       [&] {
         free_on_announcement(cube->get_basefacts());
         cube->get_basefacts()->Items(0)->set_name("Units");
       },
       40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case has freed the cube, so each round defines a new one.
    cube.reset(new TTestableCube(nullptr));
    for (const char* dim : {"Region", "Product"}) cube->get_dims()->Add(dim, oft_String);
    cube->get_dims()->Add("Date", oft_Date);
    cube->get_basefacts()->Add("Quantity", dsa_SUM);
    EXPECT_EQ(error_of(c.run), c.error);
    // Guards against a case that gets its error in some other way, without the handler having run.
    EXPECT_EQ(cube.get(), nullptr) << "the handler was not called";
    cursor.reset();
  }
}

// A form whose handlers a stored cube names.
class TCubeEventForm : public TComponent {
  ZERVA_CLASS(TCubeEventForm, TComponent)
 public:
  explicit TCubeEventForm(TComponent* owner) : TComponent(owner) {}
  // Passes on the components that root owns, which is how the cube gets into the form's text.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override {
    for (int i = 0; i < ComponentCount(); ++i)
      if (Components(i)->Owner() == root) proc(Components(i));
  }
  void CubeWait(TObject*, TWaitActionType, bool) {}
  void CubeError(TObject*, Exception&, bool&) {}
  // Writes a value the test can recognise, which proves after reading that the event reaches this
  // method.
  void CubeMapping(TObject*, TCubeDim*, const Variant&, AnsiString& val) { val = "mapped"; }
};
ZERVA_PUBLISHED(TCubeEventForm)

TEST(CubeEvents, WaitErrorAndMappingHandlersAreStored) {
  // The text holds classes and handlers by name, so both must be registered before the form is
  // written and read back.
  RegisterClasses({TCubeEventForm::StaticClass(), TZervaCube::StaticClass()});
  RegisterMethods(TCubeEventForm::StaticClass(),
                  {PublishedMethod("CubeWait", &TCubeEventForm::CubeWait),
                   PublishedMethod("CubeError", &TCubeEventForm::CubeError),
                   PublishedMethod("CubeMapping", &TCubeEventForm::CubeMapping)});
  TOwnedPtr<TCubeEventForm> form(new TCubeEventForm(nullptr));
  form->SetName("Form1");
  // The form owns the cube and frees it, so the plain pointer needs no release.
  auto* cube = new TZervaCube(form.get());
  cube->SetName("Cube1");
  cube->OnActionWait = TActionWaitEvent(form.get(), &TCubeEventForm::CubeWait);
  cube->OnErrorLoadingCube = TErrorLoadingCubeEvent(form.get(), &TCubeEventForm::CubeError);
  cube->OnDimMapping = TDimMappingEvent(form.get(), &TCubeEventForm::CubeMapping);
  const std::string text = form_text(form.get());
  for (const char* line :
       {"OnActionWait = CubeWait", "OnErrorLoadingCube = CubeError", "OnDimMapping = CubeMapping"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  TOwnedPtr<TCubeEventForm> read(new TCubeEventForm(nullptr));
  read_form_text(text, read.get());
  auto* copy = dynamic_cast<TZervaCube*>(read->FindComponent("Cube1"));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->OnActionWait);
  EXPECT_TRUE(copy->OnErrorLoadingCube);
  // Asserted rather than expected, since the event is called just below.
  ASSERT_TRUE(copy->OnDimMapping);
  AnsiString val;
  copy->OnDimMapping(copy, nullptr, Variant(1), val);
  EXPECT_EQ(val, "mapped");
}

}  // namespace
}  // namespace cube_test
