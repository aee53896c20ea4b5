// A collection given twice, in a form and in a micro cube's metadata: the
// second reading frees the items of the first while the references they
// hold (a fact's stylesheet, a rule's condition) are still to be set. None
// of them is set on a freed item, and what the second reading left holds
// none of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/grid/pivot_grid/zerva_register.h"
#include "components/views/zerva_stylesheet.h"
#include "components/views/zerva_view.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "platform/controls/custom_control.h"
#include "storage/meta/zerva_micro_cube.h"

namespace {

// Writes a component tree as text in which one collection property appears twice, loads it and
// checks what the collection holds afterwards. A TwiceCase picks the holder, the route and the
// second value; holder_of writes the holder, and form_of or metadata_of wraps it together with the
// objects its first item names. Form text is converted to binary and read into a TCustomControl,
// while metadata text goes straight into a TZervaMicroCube. Both routes end in expect_left, which
// looks the holder up by name under the loaded root.
enum class Held { ViewFacts, ExternalViewFacts, GridFacts, Rules };

struct TwiceCase {
  const char* name;
  bool metadata;  // else a form
  Held held;
  // The collection as given the second time.
  const char* again;
  // Items expected after the load: 0 for "<>", 1 for kAnItem. A count of 2 would mean that the
  // second reading added to the first.
  int count;
};

// A failing case prints as its name.
void PrintTo(const TwiceCase& c, std::ostream* os) { *os << c.name; }

// Pads each line and ends it with a newline, even a last line that had none, so callers can append
// the next line directly: "a\nb" with 2 spaces gives "  a\n  b\n".
std::string indented(const std::string& text, int spaces) {
  std::string out;
  const std::string pad(static_cast<size_t>(spaces), ' ');
  for (size_t at = 0; at < text.size();) {
    // On a last line without a newline find returns npos; min turns that into the text's size, so
    // the next start lies past the end and the loop stops.
    const size_t end = std::min(text.find('\n', at), text.size());
    out += pad + text.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return out;
}

const char* const kStyles =
    "object Styles1: TZervaStyleHolder\n  Styles = <\n    item\n      Title = 'Red'\n    end>\nend";

// The holder of the collection, with the collection given twice: first with
// an item naming Sheet1, or Cond1 and the style Red, then as c.again.
std::string holder_of(const TwiceCase& c) {
  // A grid's facts are written by the dotted path View.Facts, because its view is no object of its
  // own in the text.
  const char* const property = c.held == Held::GridFacts ? "View.Facts" : c.held == Held::Rules ? "Rules" : "Facts";
  const std::string again = std::string(property) + " = " + c.again + "\n";
  switch (c.held) {
    case Held::ViewFacts:
    case Held::ExternalViewFacts:
      return std::string("object View1: ") + (c.held == Held::ViewFacts ? "TZervaView" : "TExternalView") +
             "\n  Facts = <\n    item\n      Stylesheet = Sheet1\n    end>\n  " + again + "end";
    case Held::GridFacts:
      return "object Grid1: TZervaGrid\n  View.Facts = <\n    item\n      Stylesheet = Sheet1\n    end>\n  " + again +
             "end";
    // Cond1 is declared after both collections, so its name cannot be resolved yet when the first
    // item is read; Sheet1 and Styles1 stand before the holder.
    case Held::Rules:
      return "object Sheet2: TZervaStylesheet\n  StyleHolder = Styles1\n  Rules = <\n    item\n"
             "      Condition = Cond1\n      StyleName = 'Styles1.Red'\n    end>\n  " +
             again + "  object Cond1: TTrueCondition\n  end\nend";
  }
  return {};
}

// A micro cube holds views and grids under a slice of its cube.
std::string metadata_of(const TwiceCase& c) {
  const std::string holder = holder_of(c);
  // Sheet2 goes directly under the micro cube, beside Sheet1, at 4 spaces; the other holders sit
  // inside Slice1 at 8.
  const bool in_slice = c.held != Held::Rules;
  return "object TMetaDataObject\n  Version = '2.0.0.03'\n  object Micro: TZervaMicroCube\n" +
         indented(kStyles, 4) + "    object Sheet1: TZervaStylesheet\n    end\n" +
         (in_slice ? "    object Cube: TZervaCube\n      object Slice1: TZervaSlice\n" +
                         indented(holder, 8) + "      end\n    end\n"
                   : indented(holder, 4)) +
         "  end\nend\n";
}

std::string form_of(const TwiceCase& c) {
  return "object Form1: TCustomControl\n" + indented(kStyles, 2) +
         "  object Sheet1: TZervaStylesheet\n  end\n" + indented(holder_of(c), 2) + "end\n";
}

void load(TMemoryStream& stream, const std::string& text) {
  stream.Write(text.data(), static_cast<int32_t>(text.size()));
  // Writing leaves the position at the end; without the rewind a reader would start there and find
  // nothing.
  stream.SetPosition(0);
}

class CollectionGivenTwiceTest : public ::testing::TestWithParam<TwiceCase> {
 protected:
  void SetUp() override {
    // The text names its classes as strings, so they must be registered before a load can create
    // them.
    Zervacube::Register();
    RegisterClasses({TZervaView::StaticClass(), TExternalView::StaticClass()});
  }

  // What the second reading left in the collection's holder under owner.
  static void expect_left(TComponent* owner, const TwiceCase& c) {
    if (c.held == Held::Rules) {
      auto* sheet = dynamic_cast<TZervaStylesheet*>(owner->FindComponent("Sheet2"));
      ASSERT_NE(sheet, nullptr);
      // Checked first because get_item(0) needs an item; a wrong count returns from this function,
      // which both callers run last.
      ASSERT_EQ(sheet->get_rules().Count(), c.count);
      if (c.count) {
        const TZervaCondition* condition = sheet->get_rules().get_item(0)->peek_condition();
        // No condition or one with another name passes; Cond1 could only have come from the first
        // item.
        EXPECT_TRUE(!condition || condition->Name() != "Cond1");
        // The second item gives no StyleName, so a style here would be the first item's
        // 'Styles1.Red'.
        EXPECT_EQ(sheet->get_rules().get_item(0)->get_style(), nullptr);
      }
      return;
    }
    TZervaView* view = nullptr;
    if (c.held == Held::GridFacts) {
      auto* grid = dynamic_cast<TZervaGrid*>(owner->FindComponent("Grid1"));
      ASSERT_NE(grid, nullptr);
      view = grid->get_view();
    } else {
      // Serves both view classes: a TExternalView must pass this cast too, or the check below
      // fails.
      view = dynamic_cast<TZervaView*>(owner->FindComponent("View1"));
    }
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->get_facts()->Count(), c.count);
    if (c.count) {
      // Sheet1 is named only by the first item, so a stylesheet here would be a reference that
      // outlived it.
      EXPECT_EQ(view->get_facts()->Items(0)->get_stylesheet(), nullptr);
    }
  }
};

TEST_P(CollectionGivenTwiceTest, DropsTheReferencesOfTheFirstItems) {
  const TwiceCase& c = GetParam();
  TMemoryStream text;
  if (c.metadata) {
    const std::string metadata = metadata_of(c);
    SCOPED_TRACE(metadata);
    load(text, metadata);
    TZervaMicroCube container(nullptr);
    container.LoadMetaData(&text);
    expect_left(&container, c);
  } else {
    const std::string form = form_of(c);
    SCOPED_TRACE(form);
    load(text, form);
    TMemoryStream binary;
    // ReadComponent takes the binary form, so the text is converted first and the result rewound
    // as well.
    ObjectTextToBinary(&text, &binary);
    binary.SetPosition(0);
    TCustomControl root(nullptr);
    binary.ReadComponent(&root);
    expect_left(&root, c);
  }
}

// An item that sets no property, so that any reference found in it must come from the first
// reading.
const char* const kAnItem = "<\n    item\n    end>";

// Each holder is emptied and refilled, as a form and as metadata, except that ViewFacts runs as a
// form only. The names become parts of the test names, so they must be unique and keep to letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollectionGivenTwiceTest,
    ::testing::Values(TwiceCase{"FormViewFactsEmptied", false, Held::ViewFacts, "<>", 0},
                      TwiceCase{"FormViewFactsRefilled", false, Held::ViewFacts, kAnItem, 1},
                      TwiceCase{"FormExternalViewFactsEmptied", false, Held::ExternalViewFacts, "<>", 0},
                      TwiceCase{"FormExternalViewFactsRefilled", false, Held::ExternalViewFacts, kAnItem, 1},
                      TwiceCase{"FormGridFactsEmptied", false, Held::GridFacts, "<>", 0},
                      TwiceCase{"FormGridFactsRefilled", false, Held::GridFacts, kAnItem, 1},
                      TwiceCase{"FormRulesEmptied", false, Held::Rules, "<>", 0},
                      TwiceCase{"FormRulesRefilled", false, Held::Rules, kAnItem, 1},
                      TwiceCase{"MetadataExternalViewFactsEmptied", true, Held::ExternalViewFacts, "<>", 0},
                      TwiceCase{"MetadataExternalViewFactsRefilled", true, Held::ExternalViewFacts, kAnItem, 1},
                      TwiceCase{"MetadataGridFactsEmptied", true, Held::GridFacts, "<>", 0},
                      TwiceCase{"MetadataGridFactsRefilled", true, Held::GridFacts, kAnItem, 1},
                      TwiceCase{"MetadataRulesEmptied", true, Held::Rules, "<>", 0},
                      TwiceCase{"MetadataRulesRefilled", true, Held::Rules, kAnItem, 1}),
    [](const ::testing::TestParamInfo<TwiceCase>& param_info) { return param_info.param.name; });

}  // namespace
