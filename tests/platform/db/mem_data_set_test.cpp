/*
 * Checks the cursor, the record storage and the closing of the in-memory data set. Field
 * definitions are added while it is closed, Open makes the fields from them, and AppendRecord then
 * adds records and moves to each new one. Bof and Eof are flags that navigation sets when it runs
 * into an end, not a mere comparison of positions, and much of the file pins down when they
 * change.
 */
#include "platform/db/mem_data_set.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/classes/string_list.h"
#include "platform/db/db_error.h"

namespace {

class MemDataSetTest : public ::testing::Test {
 protected:
  // The set is left closed, so that a test can still add definitions, name it or try calls that
  // need it open.
  void SetUp() override {
    ds->FieldDefs()->Add("Id", ftInteger);
    ds->FieldDefs()->Add("Name", ftString, 8);
  }
  // Appends the records (1, "n1"), (2, "n2") and so on. The closing First is needed because
  // appending leaves the cursor on the last record with Bof cleared; with a count of 0 the set is
  // simply open and empty.
  void fill(int count) {
    ds->Open();
    for (int i = 1; i <= count; ++i) ds->AppendRecord({i, "n" + IntToStr(i)});
    ds->First();
  }
  int id() const { return ds->FieldByName("id")->AsInteger(); }

  TOwnedPtr<TMemDataSet> ds{new TMemDataSet(nullptr)};
};

TEST_F(MemDataSetTest, NavigatesLikeTheVclCursor) {
  fill(3);
  EXPECT_EQ(id(), 1);
  EXPECT_TRUE(ds->Bof());
  EXPECT_FALSE(ds->Eof());
  EXPECT_EQ(ds->RecordCount(), 3);

  ds->Next();
  EXPECT_EQ(ds->RecNo(), 2);
  EXPECT_FALSE(ds->Bof());
  ds->Next();
  ds->Next();  // past the last: stays there and sets Eof
  EXPECT_EQ(id(), 3);
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(ds->MoveBy(1), 0);

  ds->Prior();
  EXPECT_EQ(id(), 2);
  EXPECT_FALSE(ds->Eof());
  // MoveBy returns the signed number of records really moved: from record 2 a move of -5 gets only
  // to record 1, which is -1, and running into the start sets Bof. The move of 5 below likewise
  // yields 2.
  EXPECT_EQ(ds->MoveBy(-5), -1);
  EXPECT_EQ(id(), 1);
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(ds->MoveBy(5), 2);
  EXPECT_TRUE(ds->Eof());

  ds->First();
  EXPECT_EQ(ds->MoveBy(2), 2);
  EXPECT_FALSE(ds->Eof());  // reached the last record without running into the end

  ds->Last();
  EXPECT_EQ(ds->RecNo(), 3);
  EXPECT_TRUE(ds->Eof());
  EXPECT_FALSE(ds->Bof());

  int seen = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) seen += id();
  EXPECT_EQ(seen, 6);
}

TEST_F(MemDataSetTest, EmptyDataSetIsAtBothEnds) {
  fill(0);
  EXPECT_TRUE(ds->Bof());
  EXPECT_TRUE(ds->Eof());
  EXPECT_TRUE(ds->IsEmpty());
  EXPECT_EQ(ds->RecNo(), 0);
  EXPECT_EQ(ds->MoveBy(1), 0);
  ds->Last();
  EXPECT_TRUE(ds->Bof());
  // Fields stay readable without a current record and act as null, so callers need no check for an
  // empty set first.
  EXPECT_TRUE(ds->FieldByName("Name")->IsNull());
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "");
}

TEST_F(MemDataSetTest, AppendingMovesOffTheEnds) {
  // Opened empty (Bof and Eof), then filled: a reader that trusts Bof must
  // not skip First.
  ds->Open();
  ds->AppendRecord({1, "a"});
  ds->AppendRecord({2, "b"});
  EXPECT_EQ(id(), 2);
  EXPECT_FALSE(ds->Bof());
  EXPECT_FALSE(ds->Eof());
}

TEST_F(MemDataSetTest, ClosedDataSetRefusesNavigation) {
  ds->SetName("Sales");
  EXPECT_FALSE(ds->Active());
  try {
    ds->First();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Sales: Cannot perform this operation on a closed dataset");
  }
  EXPECT_THROW(ds->RecordCount(), EDatabaseError);
  EXPECT_THROW(ds->AppendRecord({1}), EDatabaseError);
  // Fields exist only while the set is open; asking for their count is allowed on a closed set,
  // unlike asking for records.
  EXPECT_EQ(ds->FieldCount(), 0);
}

TEST_F(MemDataSetTest, RefusedValueAppendsNothing) {
  fill(1);
  // The Id is acceptable and only the name is too long for its 8 characters, so a value already
  // taken must not leave half a record behind. The next two lines try a text that is no number and
  // one value more than there are fields.
  EXPECT_THROW(ds->AppendRecord({2, "far too long"}), EDatabaseError);
  EXPECT_THROW(ds->AppendRecord({"x", "a"}), EDatabaseError);
  EXPECT_THROW(ds->AppendRecord({1, "a", 3}), EDatabaseError);
  EXPECT_EQ(ds->RecordCount(), 1);

  ds->AppendRecord({7});  // missing values are null, never 0 or ""
  EXPECT_EQ(id(), 7);
  EXPECT_TRUE(ds->FieldByName("Name")->IsNull());
  ds->AppendRecord({Null(), "b"});
  EXPECT_TRUE(ds->FieldByName("Id")->IsNull());
}

TEST_F(MemDataSetTest, RecordsOutliveCloseUntilTheStructureChanges) {
  fill(2);
  ds->Close();
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 2);
  // Opening again puts the cursor on the first record, without a call to First.
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "n1");

  ds->Close();
  // A new definition changes the record layout, so the next Open starts without the two old
  // records.
  ds->FieldDefs()->Add("Extra", ftFloat);
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 0);
  EXPECT_EQ(ds->FieldCount(), 3);

  ds->AppendRecord({1});
  ds->EmptyDataSet();
  EXPECT_TRUE(ds->IsEmpty());
}

// The data set's own code told that a field leaves it as it closes (its
// Notification, overridden) frees the data set: the closing ends there and
// reads nothing of it, every field going. Closed by a call, the call ends
// with the error naming it; closed by a guard as another error leaves, that
// error goes on.
TEST(MemDataSetGoing, ADataSetFreedAsAFieldLeavesItEndsItsClosing) {
  class TLettingGo : public TMemDataSet {
   public:
    using TMemDataSet::TMemDataSet;

   protected:
    void Notification(TComponent* component, TOperation operation) override {
      // The inherited handling has to run first, since Free destroys this object and nothing of it
      // may be touched afterwards.
      TMemDataSet::Notification(component, operation);
      if (operation == opRemove && dynamic_cast<TField*>(component)) Free();
    }
  };
  struct TClosingGuard {
    TDataSet* ds;
    // A destructor is noexcept by default, so an error leaving Close here would end the program.
    // During unwinding Close therefore has to finish without throwing.
    ~TClosingGuard() { ds->Close(); }
  };
  for (const bool by_guard : {false, true}) {
    SCOPED_TRACE(by_guard ? "closed by a guard as an error leaves" : "closed by a call");
    // A plain pointer is used because the set frees itself while closing; an owning pointer would
    // free it a second time.
    auto* ds = new TLettingGo(nullptr);
    ds->FieldDefs()->Add("Id", ftInteger);
    ds->FieldDefs()->Add("Name", ftString, 8);
    ds->Open();
    // The flags are set up before the closing and outlive both objects, so they can tell of the
    // destruction without reading freed memory.
    const TGoingFlag ds_went(ds);
    const TGoingFlag field_went(ds->Fields(1));
    std::string error;
    try {
      if (by_guard) {
        const TClosingGuard guard{ds};
        throw Exception("on its way");
      }
      ds->Close();
    } catch (const Exception& e) {
      error = e.Message.c_str();
    }
    EXPECT_EQ(
        error,
        by_guard
            ? "on its way"
            : "A TLettingGo was freed by code that the library called; the operation cannot go on");
    EXPECT_TRUE(ds_went.destroyed());
    EXPECT_TRUE(field_went.destroyed());
  }
}

TEST_F(MemDataSetTest, FindsFieldsByNameIgnoringCase) {
  fill(1);
  EXPECT_EQ(ds->FindField("NAME"), ds->Fields(1));
  EXPECT_EQ(ds->FindField("Missing"), nullptr);
  EXPECT_THROW(ds->FieldByName("Missing"), EDatabaseError);
  EXPECT_THROW(ds->Fields(2), EListError);
  EXPECT_EQ(ds->Fields(1)->Index(), 1);
  // Index counts from 0 and FieldNo from 1, so the second field has 1 and 2.
  EXPECT_EQ(ds->Fields(1)->FieldNo(), 2);
  EXPECT_EQ(ds->Fields(1)->DataSet(), ds.get());
  EXPECT_THROW(ds->FieldDefs()->Add("id", ftFloat), EDatabaseError);
  EXPECT_EQ(ds->FieldDefs()->Find("NAME")->DataType(), ftString);
}

TEST_F(MemDataSetTest, FieldNamesFromFieldsOrDefinitions) {
  TStringList names;
  ds->GetFieldNames(&names);  // closed: from the definitions
  EXPECT_EQ(names.Text(), "Id\r\nName\r\n");
  fill(0);
  // GetFieldNames replaces the contents of the list; if it added to them, the count would be 3 or
  // more.
  names.Add("stale");
  ds->GetFieldNames(&names);
  EXPECT_EQ(names.Count(), 2);
}

TEST_F(MemDataSetTest, UnknownFieldTypeFailsTheOpen) {
  // The definition itself is accepted, and only Open fails. It comes third, so two fields have
  // already been made by then and must be undone.
  ds->FieldDefs()->Add("Picture", ftGraphic);
  try {
    ds->Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Field 'Picture' is of an unknown type");
  }
  EXPECT_FALSE(ds->Active());
  EXPECT_EQ(ds->FieldCount(), 0);
  EXPECT_EQ(ds->ComponentCount(), 0);  // the fields made before were freed
}

TEST_F(MemDataSetTest, ActiveIsAppliedAfterLoading) {
  struct Loader : TMemDataSet {
    using TMemDataSet::TMemDataSet;
    void BeginLoading() { Loading(); }
  };
  TOwnedPtr<Loader> loaded(new Loader(nullptr));
  loaded->FieldDefs()->Add("A", ftInteger);
  loaded->BeginLoading();
  // While the component is loading, the request is only remembered; Loaded carries it out.
  loaded->SetActive(true);
  EXPECT_FALSE(loaded->Active());
  loaded->Loaded();
  EXPECT_TRUE(loaded->Active());
}

TEST_F(MemDataSetTest, TranslateCopiesByDefault) {
  char out[8];
  // The result is the length without the terminator, which is written as well, so the buffer needs
  // one byte more.
  EXPECT_EQ(ds->Translate("abc", out, false), 3);
  EXPECT_STREQ(out, "abc");
}

}  // namespace
