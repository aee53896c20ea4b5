/*
 * Checks the string list and the two pointer lists: splitting and joining text, name=value lines,
 * sorted order with duplicates, change events, ownership, and range errors. Contents are compared
 * as a whole through a helper that copies the lines out, so both order and count are covered.
 * Steps within a test build on each other, and an inserted step can shift the indexes expected
 * after it.
 */
#include "platform/classes/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/list.h"

namespace {

std::vector<std::string> lines(const TStrings& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s.Strings(i));
  return out;
}

TEST(StringList, TextUsesCrLfAndSplitsEveryBreak) {
  TStringList list;
  // The pair \r\n counts as one break, and a break ends a line instead of opening another: "d\n\n"
  // gives "d" and one empty line, not two.
  list.SetText("a\r\nb\nc\rd\n\n");
  EXPECT_EQ(lines(list), (std::vector<std::string>{"a", "b", "c", "d", ""}));
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n\r\n");
  // Empty text gives no lines at all, not a single empty one.
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Text(), "");
}

TEST(StringList, NamesAndValues) {
  TStringList list;
  list.SetText("Region=North\nnote\nregion=South\nEmpty=\nx=a=b");
  EXPECT_EQ(list.Values("REGION"), "North");
  // The line is split at its first equals sign; later ones belong to the value.
  EXPECT_EQ(list.Values("x"), "a=b");
  EXPECT_EQ(list.Values("note"), "");
  EXPECT_EQ(list.Names(1), "");
  EXPECT_EQ(list.IndexOfName("empty"), 3);
  // Replaces the first matching line where it stands and leaves the second. An unknown name is
  // appended, and setting an empty value deletes the line, as for x below.
  list.SetValue("Region", "West");
  list.SetValue("New", "1");
  list.SetValue("x", "");
  EXPECT_EQ(lines(list), (std::vector<std::string>{"Region=West", "note", "region=South", "Empty=", "New=1"}));
}

TEST(StringList, SortedListsFindAndHandleDuplicates) {
  TStringList list;
  // The pointer is a mere marker that must not be dereferenced; it shows that an object moves with
  // its line when sorting shifts "b" from 0 to 1.
  list.AddObject("b", reinterpret_cast<TObject*>(2));
  list.Add("C");
  list.Add("a");
  list.SetSorted(true);
  EXPECT_EQ(lines(list), (std::vector<std::string>{"a", "b", "C"}));
  EXPECT_EQ(list.Objects(1), reinterpret_cast<TObject*>(2));
  EXPECT_EQ(list.Add("B"), 1);  // dupIgnore: the existing line answers
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOf("c"), 2);
  int at = -1;
  EXPECT_FALSE(list.Find("bb", at));
  // After a failed search the index tells where the line would go: "bb" belongs between "b" at 1
  // and "C" at 2.
  EXPECT_EQ(at, 2);
  list.Duplicates = dupError;
  EXPECT_THROW(list.Add("A"), EStringListError);
  list.Duplicates = dupAccept;
  list.Add("A");
  EXPECT_EQ(list.Count(), 4);
  // A sorted list chooses the place itself, so writing to a given index is refused.
  EXPECT_THROW(list.Insert(0, "z"), EStringListError);
  EXPECT_THROW(list.SetString(0, "z"), EStringListError);
  // Switching the comparison also sorts the lines again, with capitals now ahead of small letters.
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("c"), -1);
  EXPECT_EQ(lines(list), (std::vector<std::string>{"A", "C", "a", "b"}));
  EXPECT_EQ(list.IndexOf("C"), 1);
  EXPECT_THROW(list.Strings(9), EStringListError);
}

TEST(StringList, ChangeEventsFireOncePerBracket) {
  TStringList list;
  std::vector<std::string> events;
  list.OnChanging = TNotifyEvent([&](TObject*) { events.push_back("changing"); });
  list.OnChange = TNotifyEvent([&](TObject* sender) { events.push_back(sender == &list ? "changed" : "?"); });
  list.Add("a");
  EXPECT_EQ(events, (std::vector<std::string>{"changing", "changed"}));
  events.clear();
  list.BeginUpdate();
  list.Add("b");
  list.Delete(0);
  list.BeginUpdate();
  list.Clear();
  list.EndUpdate();
  // The inner EndUpdate closes only its own level; "changed" waits for the outermost one.
  EXPECT_EQ(events, std::vector<std::string>{"changing"});
  list.EndUpdate();
  EXPECT_EQ(events, (std::vector<std::string>{"changing", "changed"}));
  events.clear();
  TStringList copy;
  copy.SetText("x\ny");
  // Replacing all the lines counts as one change, however many lines are copied.
  list.Assign(&copy);
  EXPECT_EQ(events, (std::vector<std::string>{"changing", "changed"}));
  EXPECT_EQ(lines(list), lines(copy));
}

TEST(ObjectList, FreesWhatItOwnsAndNotWhatItExtracts) {
  // Counts living instances through a reference, so the counter has to outlive every object.
  struct TCounted : TObject {
    explicit TCounted(int& live) : live_(live) { ++live_; }
    ~TCounted() override { --live_; }
    int& live_;
  };
  int live = 0;
  {
    TObjectList owning;
    auto* a = new TCounted(live);
    auto* b = new TCounted(live);
    owning.Add(a);
    owning.Add(b);
    owning.Add(new TCounted(live));
    EXPECT_EQ(owning.Extract(b), b);
    // Remove frees the object and answers the index it had, whereas Extract above hands b back
    // alive. Of three objects, two remain.
    EXPECT_EQ(owning.Remove(a), 0);
    EXPECT_EQ(live, 2);
    b->Free();
    EXPECT_THROW(owning.Items(1), EListError);
    // Created with false, this list doesn't own its items. It is destroyed before owning, which
    // then frees the shared object once.
    TObjectList borrowing(false);
    borrowing.Add(owning.Items(0));
  }
  EXPECT_EQ(live, 0);
}

TEST(List, MovesAndRangeChecks) {
  int x[4] = {};
  TList list;
  for (int& v : x) list.Add(&v);
  // Move gives x1, x2, x3, x0, and the exchange then x2, x1, x3, x0.
  list.Move(0, 3);
  list.Exchange(0, 1);
  EXPECT_EQ(list.IndexOf(&x[0]), 3);
  EXPECT_EQ(list.Items(0), &x[2]);
  EXPECT_EQ(list.Remove(&x[3]), 2);
  EXPECT_EQ(list.Remove(&x[3]), -1);
  // Three items are left, so 3 is already one past the last index.
  EXPECT_THROW(list.Delete(3), EListError);
  EXPECT_THROW(list.Insert(5, nullptr), EListError);
  try {
    list.Items(-1);
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (-1)");
  }
}

TEST(List, ExtractsTheOccurrenceMetFirstFromEitherEnd) {
  int x[3] = {};
  TList list;
  for (int* v : {&x[0], &x[1], &x[0], &x[2]}) list.Add(v);
  // From x0, x1, x0, x2 this takes the x0 at index 2, so x2 moves down to 2. The plain Extract
  // then takes the one at index 0.
  EXPECT_EQ(list.ExtractItem(&x[0], TList::FromEnd), &x[0]);
  EXPECT_EQ(list.IndexOf(&x[2]), 2);
  EXPECT_EQ(list.Extract(&x[0]), &x[0]);
  EXPECT_EQ(list.Items(0), &x[1]);
  EXPECT_EQ(list.ExtractItem(&x[0], TList::FromEnd), nullptr);
  EXPECT_EQ(list.Count(), 2);
}

}  // namespace
