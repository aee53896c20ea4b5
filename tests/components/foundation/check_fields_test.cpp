/*
 * Runs check_fields on two small collections that offer just Count and Items on the slice side and
 * Find on the cube side. The error texts are compared in English, which holds because the
 * catalogue fixture resets locale and language before each test.
 */
#include "components/foundation/check_fields.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "catalogue_fixture.h"
#include "components/foundation/zerva_message_ids.h"

namespace {

struct Item {
  AnsiString name;
  const AnsiString& FieldName() const { return name; }
};

// A slice's dimension list.
struct DimList {
  std::vector<Item> items;
  int Count() const { return static_cast<int>(items.size()); }
  // An index outside the list throws std::out_of_range, so a loop that runs too far fails the test
  // instead of reading past the end.
  const Item* Items(int index) const { return &items.at(static_cast<size_t>(index)); }
};

// A cube's dimensions; looking up with raise set is a fault of the caller.
struct Fields {
  std::vector<Item> fields;
  const Item* Find(const AnsiString& name, bool raise) const {
    // A plain logic_error is not caught by the handlers below, so a lookup that asks to raise
    // fails the test.
    if (raise) throw std::logic_error("asked to raise");
    for (const Item& f : fields)
      if (f.name == name) return &f;
    return nullptr;
  }
};

using CheckFieldsTest = CatalogueTest;

TEST_F(CheckFieldsTest, EveryItemMustNameAFieldAndTheFirstMissingOneIsReported) {
  const Fields cube{{{"Region"}, {"Year"}, {"Product"}}};
  EXPECT_NO_THROW(check_fields(DimList{{{"Year"}, {"Region"}}}, cube, ERR_S_NO_DIMS, ERR_S_DIM_NOT_FOUND));

  try {
    // Month and Week are both missing; list order decides that Month is named.
    check_fields(DimList{{{"Year"}, {"Month"}, {"Week"}}}, cube, ERR_S_NO_DIMS, ERR_S_DIM_NOT_FOUND);
    FAIL() << "no error";
  } catch (const EOLAPFieldError& e) {
    EXPECT_EQ(e.ErrorCode, ERR_S_DIM_NOT_FOUND);
    EXPECT_EQ(e.Message, "Dimension 'Month' defined in the slice is not found in the cube.");
  }
}

TEST_F(CheckFieldsTest, AnEmptyCollectionIsAStateError) {
  try {
    // The cube has a field here, so the error comes from the empty slice list. It has its own code
    // and exception type.
    check_fields(DimList{}, Fields{{{"Region"}}}, ERR_S_NO_DIMS, ERR_S_DIM_NOT_FOUND);
    FAIL() << "no error";
  } catch (const EOLAPStateError& e) {
    EXPECT_EQ(e.ErrorCode, ERR_S_NO_DIMS);
    EXPECT_EQ(e.Message, "There are no dimensions defined in the slice.");
  }
}

}  // namespace
