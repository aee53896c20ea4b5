/*
 * Checks that a TDataSource follows its data set and tells both its OnStateChange handler and its
 * links. The fixture wires up data set, source and link, with the source's states recorded in
 * states and the link's activity in changes. The tests open, close, switch, disable or free a
 * part, then look at these records and at the references left behind.
 */
#include "platform/db/data_source.h"

#include <gtest/gtest.h>

#include "platform/db/data_set.h"
#include "platform/db/mem_data_set.h"

namespace {

class RecordingLink : public TDataLink {
 public:
  std::vector<bool> changes;

 protected:
  void ActiveChanged() override { changes.push_back(Active()); }
};

class DataSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.reset(new TComponent(nullptr));
    ds = new TMemDataSet(owner.get());
    ds->FieldDefs()->Add("A", ftInteger);
    source = new TDataSource(owner.get());
    source->OnStateChange = [this](TObject* sender) {
      EXPECT_EQ(sender, source);
      states.push_back(source->State());
    };
    // The source has no data set yet, so a test can choose to join them before or after opening.
    link.SetDataSource(source);
  }

  TOwnedPtr<TComponent> owner;
  TMemDataSet* ds = nullptr;
  TDataSource* source = nullptr;
  RecordingLink link;
  std::vector<TDataSetState> states;
};

TEST_F(DataSourceTest, FollowsTheStateOfItsDataSet) {
  source->SetDataSet(ds);
  EXPECT_TRUE(states.empty());  // still inactive
  ds->Open();
  EXPECT_EQ(source->State(), dsBrowse);
  EXPECT_TRUE(link.Active());
  EXPECT_EQ(link.DataSet(), ds);
  ds->Close();
  EXPECT_EQ(states, (std::vector<TDataSetState>{dsBrowse, dsInactive}));
  EXPECT_EQ(link.changes, (std::vector<bool>{true, false}));
}

TEST_F(DataSourceTest, SwitchingOrDisablingChangesTheState) {
  ds->Open();
  source->SetDataSet(ds);
  source->SetEnabled(false);
  source->SetEnabled(true);
  source->SetDataSet(nullptr);
  // Joining an open data set gives dsBrowse at once. Disabling reports dsInactive although the
  // data set stays open, and enabling and unlinking add one state each.
  EXPECT_EQ(states, (std::vector<TDataSetState>{dsBrowse, dsInactive, dsBrowse, dsInactive}));
  ds->Close();
  EXPECT_EQ(states.size(), 4u);  // no longer linked
}

TEST_F(DataSourceTest, FreeingTheDataSetClearsTheSource) {
  source->SetDataSet(ds);
  ds->Open();
  ds->Free();
  EXPECT_EQ(source->DataSet(), nullptr);
  EXPECT_EQ(source->State(), dsInactive);
  EXPECT_FALSE(link.Active());
}

TEST_F(DataSourceTest, DataSetOfAnotherOwnerIsForgottenToo) {
  // Without a common owner, the source must still learn that the data set was freed.
  TMemDataSet* foreign = new TMemDataSet(nullptr);
  source->SetDataSet(foreign);
  foreign->Free();
  EXPECT_EQ(source->DataSet(), nullptr);
}

TEST_F(DataSourceTest, FreeingTheSourceReleasesLinksAndDataSet) {
  source->SetDataSet(ds);
  ds->Open();
  source->Free();
  EXPECT_EQ(link.DataSource(), nullptr);
  EXPECT_EQ(link.changes, (std::vector<bool>{true, false}));
  ds->Close();  // must not reach the freed source
}

// A source freed by its own handler while its data set opens or closes ends
// only its own telling: the data set opens or closes, and its other sources
// are told.
TEST_F(DataSourceTest, ASourceFreedByItsOwnHandlerLeavesTheDataSetsOpeningOrClosing) {
  auto* other = new TDataSource(owner.get());
  other->SetDataSet(ds);
  source->SetDataSet(ds);
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "Open" : "Close");
    // The first pass freed the source, so closing needs a new one. It joins the open data set
    // before its handler is set, as joining changes the state and would fire the handler too
    // early.
    if (!open) {
      source = new TDataSource(owner.get());
      source->SetDataSet(ds);
    }
    TDataSource* doomed = source;
    source->OnStateChange = [doomed](TObject*) { delete doomed; };
    EXPECT_NO_THROW(open ? ds->Open() : ds->Close());
    EXPECT_EQ(ds->Active(), open);
    EXPECT_EQ(other->State(), open ? dsBrowse : dsInactive);
  }
}

TEST_F(DataSourceTest, DataSetIsAPublishedReference) {
  const TPropInfo* prop = GetPropInfo(source, "DataSet");
  ASSERT_NE(prop, nullptr);
  // Setting the property through its type information must have the same effect as SetDataSet.
  SetObjectProp(source, prop, ds);
  EXPECT_EQ(source->DataSet(), ds);
  EXPECT_EQ(GetPropInfo(ds, "Active")->Name, "Active");
}

}  // namespace
