/*
 * Checks what the data set base class adds around the operations its subclasses supply. A scripted
 * subclass answers or throws on demand, so the guarded safe_ calls can be watched turning results
 * into codes, or exceptions into codes once return_error_codes is set. The rest covers the record
 * buffer kept for inserts and the base's behaviour for operations a subclass leaves out.
 */
#include "support/qxvds/qxv_data_set.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

using namespace ovt;

// A data set whose navigate answers or raises what the test says, and which
// records the addresses it is asked to insert.
class ScriptedDataSet : public QXVDataSet {
 public:
  explicit ScriptedDataSet(const SType& type, std::string name = {})
      : QXVDataSet(type, std::move(name)) {}

  int navigate(int) override {
    if (raise) throw QXVXError(raise, "scripted");
    return answer;
  }
  int bound(int which) override { return which; }
  void* record() override { return nullptr; }
  int insert(const CStructPtr& record) override {
    inserted.push_back(record.data());
    return 0;
  }

  // Set by the test before a call; a nonzero raise takes precedence over answer, and zero means no
  // exception.
  int answer = 0;
  int raise = 0;
  std::vector<void*> inserted;
};

SType two_fields() {
  SLayout l;
  l.items = {SLayout::Item(id_int32, 0, 0, "a"), SLayout::Item(id_double, 0, 0, "b")};
  return SType("", l);
}

TEST(QXVDataSet, SafeNavigateReportsFailuresAsMinusOneOrCodes) {
  PTDirectSmartPtr<ScriptedDataSet> ds(new ScriptedDataSet(two_fields()));
  // Zero and negative answers pass through unchanged, while a positive one such as 3 is reported
  // as -1.
  for (const auto& [answer, reported] : {std::pair{0, 0}, {3, -1}, {-2, -2}}) {
    ds->answer = answer;
    EXPECT_EQ(ds->safe_navigate(1), reported);
  }
  EXPECT_EQ(ds->safe_bound(-1), -1);
  ds->raise = 7;
  EXPECT_THROW(ds->safe_navigate(1), QXVXError);
  ds->set_options(QXVDataSet::return_error_codes);
  // The same failure that was thrown two lines earlier now comes back as its code, 7, because the
  // option is set.
  EXPECT_EQ(ds->safe_navigate(1), 7);
}

TEST(QXVDataSet, SafeInsertUsesItsOwnBufferOnce) {
  PTDirectSmartPtr<ScriptedDataSet> ds(new ScriptedDataSet(two_fields()));
  EXPECT_EQ(ds->current().data(), nullptr);
  // An empty record makes the data set supply its own buffer, created on first use; the second
  // call must reuse it, which the equal addresses below confirm.
  EXPECT_EQ(ds->safe_insert(CStructPtr()), 0);
  EXPECT_EQ(ds->safe_insert(CStructPtr()), 0);
  ASSERT_EQ(ds->inserted.size(), 2u);
  EXPECT_NE(ds->inserted[0], nullptr);
  EXPECT_EQ(ds->inserted[1], ds->inserted[0]);
  EXPECT_EQ(ds->current().data(), ds->inserted[0]);
  int32_t own[3] = {};
  ds->safe_insert(CStructPtr(two_fields(), own));
  // A record that brings its own memory is handed on as it is, without going through the internal
  // buffer.
  EXPECT_EQ(ds->inserted[2], own);

  PTDirectSmartPtr<ScriptedDataSet> untyped(new ScriptedDataSet(SType()));
  untyped->safe_insert(CStructPtr());
  EXPECT_EQ(untyped->inserted[0], nullptr);  // the void type gets no buffer
}

TEST(QXVDataSet, BaseDefaultsAndRefusals) {
  PTDirectSmartPtr<ScriptedDataSet> ds(new ScriptedDataSet(two_fields(), "src"));
  EXPECT_EQ(ds->count(), -1);
  EXPECT_EQ(ds->field_count(), 2);
  const QXVDSCursor pos = ds->getpos();
  for (unsigned char b : pos.bytes) EXPECT_EQ(b, 0);

  ds->set_options(QXVDataSet::return_error_codes);  // setpos is not guarded
  try {
    ds->setpos(pos);
    FAIL();
  } catch (const QXVXError& e) {
    EXPECT_EQ(e.code, -1000);
    EXPECT_STREQ(e.what(), "Error -1000 in the dataset <setpos>.");
  }
  // The option set above doesn't hold this exception back either: remove is called directly, not
  // through a safe_ wrapper.
  EXPECT_THROW(ds->remove(), QXVXError);

  std::ostringstream out, address;
  ds->print(out);
  // How a pointer prints depends on the library, so the expected text is built with the same
  // stream formatting.
  address << static_cast<const void*>(ds.get());
  EXPECT_EQ(out.str(), "src:<" + address.str() + ">");
}

TEST(QXVDataSet, UnsupportedInsertIsACodeWhenGuarded) {
  // Overrides no insert, so the call reaches the base version, which raises -1000; safe_insert
  // lets that through until the option turns it into a return value.
  class Plain : public QXVDataSet {
   public:
    Plain() : QXVDataSet(two_fields()) {}
    int navigate(int) override { return 0; }
    int bound(int) override { return 0; }
    void* record() override { return nullptr; }
  };
  PTDirectSmartPtr<Plain> ds(new Plain);
  EXPECT_THROW(ds->safe_insert(CStructPtr()), QXVXError);
  ds->set_options(QXVDataSet::return_error_codes);
  EXPECT_EQ(ds->safe_insert(CStructPtr()), -1000);
}

}  // namespace
