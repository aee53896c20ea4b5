// An item of any collection destroyed with delete, or by a std::unique_ptr,
// goes as one freed with Free(): it leaves its collection and every index of
// it, its owners hear the same announcements and reports, and nothing
// reaches the item afterwards. Each case frees one item of one collection
// of the same scene (a cube, a slice with a root dimension, an active view
// of it, a style holder and a stylesheet whose rule uses one of its styles)
// with Free() first and records what is heard and seen; a fresh scene then
// frees the item the other way, which must hear and see the same, before
// its name comes back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "components/cube/calc_context.h"
#include "components/cube/cube_fact.h"
#include "components/views/style_holder.h"
#include "components/views/view_dims.h"
#include "components/views/zerva_condition.h"
#include "components/views/zerva_stylesheet.h"
#include "tests/components/views/slice_fixture.h"

namespace {

enum class How { Free, Delete, UniquePtr };

constexpr const char* kTwice = "Twice(x) = x * 2";

// Records what a notification chain delivers, marked with whose it is.
class Heard {
 public:
  Heard(const char* who, notify_chain_t& chain, std::vector<std::string>& log) : who_(who), log_(log) {
    chain.add(listener_);
  }

 private:
  void on_notify(TObject*, unsigned bits) { log_.push_back(who_ + " " + std::to_string(bits)); }
  std::string who_;
  std::vector<std::string>& log_;
  notify_listener_t listener_{notify_listener_t::TChangeEvent(this, &Heard::on_notify)};
};

class Scene : public slice_test::SliceTest {
 public:
  using slice_test::SliceTest::cube;
  using slice_test::SliceTest::slice;

  void build() {
    load_small();
    make_slice();
    slice->set_root_dim("B");
    cube->get_calc_context()->get_constants()->Add("K", 2);
    cube->get_calc_context()->get_functions()->Add(kTwice);
    cube->get_facts()->Find("S", true)->get_dim_aggrs()->Add("C", fa_MAX);
    view = std::make_unique<TZervaView>(nullptr);
    view->set_slice(slice.get());
    view->get_facts()->Add("S", "")->set_visible(true);
    view->set_active(true);
    holder = std::make_unique<TZervaStyleHolder>(nullptr);
    holder->add("Red");
    holder->add("Blue");
    sheet = std::make_unique<TZervaStylesheet>(static_cast<TComponent*>(nullptr));
    sheet->set_styleholder(holder.get());
    add_rule("Red");
    add_rule("Blue");
    view->set_stylesheet(sheet.get());
    const std::pair<const char*, notify_chain_t*> chains[] = {{"cube", &cube->chain()},
                                                               {"slice", &slice->chain()},
                                                               {"view", &view->chain()},
                                                               {"sheet", &sheet->chain()},
                                                               {"blue", &style("Blue")->chain()}};
    for (const auto& [who, chain] : chains) heard.push_back(std::make_unique<Heard>(who, *chain, log));
  }

  // The scene again from the start, with nothing heard yet.
  void rebuild() {
    tear_down();
    cube = std::make_unique<TZervaCube>(nullptr);
    log.clear();
    build();
  }

  void tear_down() {
    heard.clear();
    view.reset();
    sheet.reset();
    holder.reset();
    slice.reset();
    cube.reset();
  }

  void TearDown() override {
    tear_down();
    SliceTest::TearDown();
  }

  TZervaStyle* style(const char* name) const { return holder->get_styles()->find(name); }
  void add_rule(const char* style_name) { sheet->get_rules().Add(style(style_name), std::make_unique<TTrueCondition>()); }
  // The rule that uses the style of that name, or null.
  TStyleRule* rule_of(const char* style_name) const {
    TStyleRulesCollection& rules = sheet->get_rules();
    for (int i = 0; i < rules.Count(); ++i)
      if (TZervaStyle* s = rules.get_item(i)->get_style(); s && s->get_title() == style_name) return rules.get_item(i);
    return nullptr;
  }

  // Logs when the condition of the rule that uses the style goes.
  void watch_condition_of(const char* style_name) { condition_watch.Watch(rule_of(style_name)->get_condition()); }

  std::unique_ptr<TZervaView> view;
  std::unique_ptr<TZervaStyleHolder> holder;
  std::unique_ptr<TZervaStylesheet> sheet;
  std::vector<std::string> log;
  std::vector<std::unique_ptr<Heard>> heard;
  TFreeWatch condition_watch{[this](const TPersistent*) {
    log.push_back("condition freed, rules " + std::to_string(sheet->get_rules().Count()));
  }};
};

// One collection of the scene and the item a case frees.
struct ItemCase {
  const char* name;
  std::function<TCollection*(Scene&)> collection;
  std::function<TCollectionItem*(Scene&)> find;  // null once the item is gone
  std::function<void(Scene&)> add_back;
  // What makes the owner let the item go, if anything.
  std::function<void(Scene&)> prepare = [](Scene&) {};
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

// A case over a named field collection: the item named name.
template <class Fields, class AddBack>
ItemCase Named(const char* name, Fields fields, const char* item, AddBack add_back) {
  return {name, [fields](Scene& s) -> TCollection* { return fields(s); },
          [fields, item](Scene& s) -> TCollectionItem* { return fields(s)->Find(item); },
          [fields, add_back](Scene& s) { add_back(fields(s)); }};
}

// The cube refuses to lose a constant or function while its facts are active.
ItemCase WithFactsInactive(ItemCase c) {
  c.prepare = [](Scene& s) { s.cube->get_facts()->deactivate(); };
  return c;
}

const ItemCase kCases[] = {
    Named("CubeDimension", [](Scene& s) { return s.cube->get_dims(); }, "C",
          [](TCubeDims* dims) { dims->Add("C", oft_String); }),
    Named("CubeFact", [](Scene& s) { return s.cube->get_facts(); }, "S",
          [](TCubeFacts* facts) { facts->AddFormula("S", "SUM($self, V)"); }),
    Named("BaseFact", [](Scene& s) { return s.cube->get_basefacts(); }, "V",
          [](TCubeBaseFacts* facts) { facts->Add("V", dsa_SUM); }),
    WithFactsInactive(Named("CalcConstant", [](Scene& s) { return s.cube->get_calc_context()->get_constants(); },
                            "K", [](TCalcConstants* constants) { constants->Add("K", 2); })),
    WithFactsInactive(Named("CalcFunction", [](Scene& s) { return s.cube->get_calc_context()->get_functions(); },
                            kTwice, [](TCalcFunctions* functions) { functions->Add(kTwice); })),
    Named("DimensionAggregator", [](Scene& s) { return s.cube->get_facts()->Find("S", true)->get_dim_aggrs(); }, "C",
          [](TDimAggrs* aggrs) { aggrs->Add("C", fa_MAX); }),
    Named("SliceDimension", [](Scene& s) { return s.slice->get_dims(); }, "C",
          [](TSliceDims* dims) { dims->Add("C", da_outside, -1); }),
    Named("RootSliceDimension", [](Scene& s) { return s.slice->get_dims(); }, "B",
          [](TSliceDims* dims) { dims->Add("B", da_horizontal, -1); }),
    Named("ViewDimension", [](Scene& s) { return s.view->get_dims(); }, "B",
          [](TViewDims* dims) { dims->Add("B"); }),
    Named("ViewFact", [](Scene& s) { return s.view->get_facts(); }, "S",
          [](TViewFacts* facts) { facts->Add("S", "")->set_visible(true); }),
    Named("Style", [](Scene& s) { return s.holder->get_styles(); }, "Blue",
          [](TZervaStyles* styles) {
            const AnsiString name = "Blue";
            styles->add(&name);
          }),
    // The rule leaves its stylesheet before its condition goes.
    ItemCase{"StyleRule", [](Scene& s) -> TCollection* { return &s.sheet->get_rules(); },
             [](Scene& s) -> TCollectionItem* { return s.rule_of("Blue"); }, [](Scene& s) { s.add_rule("Blue"); },
             [](Scene& s) { s.watch_condition_of("Blue"); }},
};

// What a scene shows of itself: whether its parts are active, the names of
// its collections, and whether every item of them is found where it is.
std::string state_of(Scene& s) {
  std::string out = "active " + std::to_string(s.cube->get_active()) + std::to_string(s.slice->get_active()) +
                    std::to_string(s.view->get_active());
  for (const ItemCase& c : kCases) {
    // S holds the dimension aggregators: they are gone with it.
    if (std::string(c.name) == "DimensionAggregator" && !s.cube->get_facts()->Find("S")) continue;
    TCollection* collection = c.collection(s);
    out += std::string("; ") + c.name + ":";
    for (int i = 0; i < collection->Count(); ++i) {
      TCollectionItem* item = collection->Items(i);
      out += " " + std::string(item->GetDisplayName());
      if (item->Index() != i) out += "(index " + std::to_string(item->Index()) + ")";
      if (auto* fields = dynamic_cast<TOLAPFields*>(collection)) {
        auto* field = static_cast<TOLAPFieldItem*>(item);
        if (fields->Find(field->FieldName()) != field) out += "(not found)";
        if (fields->IndexOf(field) != i) out += "(IndexOf " + std::to_string(fields->IndexOf(field)) + ")";
      }
    }
  }
  return out;
}

// Announcements and reports of a named collection go to its owner's callback.
void listen(TCollection* collection, std::vector<std::string>& log) {
  auto* fields = dynamic_cast<TOLAPFields*>(collection);
  if (!fields) return;
  TFieldsChangeEvent owner = fields->callback();
  fields->set_callback([owner, &log](TObject* sender, unsigned code, bool before) {
    log.push_back((before ? "before " : "after ") + std::to_string(code));
    if (owner) owner(sender, code, before);
  });
}

void free_item(TCollectionItem* item, How how) {
  switch (how) {
    case How::Free:
      item->Free();
      break;
    case How::Delete:
      delete item;
      break;
    case How::UniquePtr:
      std::unique_ptr<TCollectionItem> owned(item);
      break;
  }
}

// What freeing the case's item the given way is heard and seen to do.
struct Outcome {
  std::vector<std::string> heard;
  std::string after_free, after_add_back;
};

Outcome free_and_add_back(Scene& s, const ItemCase& c, How how) {
  c.prepare(s);
  TCollection* collection = c.collection(s);
  const int count = collection->Count();
  TCollectionItem* item = c.find(s);
  EXPECT_NE(item, nullptr);
  if (!item) return {};
  listen(collection, s.log);
  free_item(item, how);
  Outcome out;
  EXPECT_EQ(collection->Count(), count - 1);
  EXPECT_EQ(c.find(s), nullptr);
  out.after_free = state_of(s);
  out.heard = s.log;
  c.add_back(s);
  EXPECT_NE(c.find(s), nullptr);
  EXPECT_EQ(collection->Count(), count);
  // The scene works on: the view comes back as far as it can.
  try {
    s.view->set_active(true);
  } catch (const Exception& e) {
    out.after_add_back = "refused: " + std::string(e.Message) + "; ";
  }
  out.after_add_back += state_of(s);
  return out;
}

class CollectionItemDelete : public Scene, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(CollectionItemDelete, GoesAsWithFree) {
  const ItemCase& c = GetParam();
  build();
  const Outcome freed = free_and_add_back(*this, c, How::Free);
  for (How how : {How::Delete, How::UniquePtr}) {
    SCOPED_TRACE(how == How::Delete ? "delete" : "std::unique_ptr");
    rebuild();
    const Outcome other = free_and_add_back(*this, c, how);
    EXPECT_EQ(other.heard, freed.heard);
    EXPECT_EQ(other.after_free, freed.after_free);
    EXPECT_EQ(other.after_add_back, freed.after_add_back);
  }
}

INSTANTIATE_TEST_SUITE_P(Collections, CollectionItemDelete, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ItemCase>& c) { return std::string(c.param.name); });

// An owner may refuse to let an item go: Free() then raises and the item
// stays. delete cannot keep the item: it goes all the same, the owner hears
// the announcement it refused and then the report, and stays as its refusal
// left it; the scene works on and goes down cleanly.
class RefusedRemoval : public Scene {
 protected:
  // Frees the item with Free(), which must be refused, then with delete.
  void free_then_delete(TOLAPFields* fields, const char* name, const std::vector<std::string>& heard_on_delete) {
    listen(fields, log);
    const int count = fields->Count();
    TOLAPFieldItem* item = fields->Find(name);
    ASSERT_NE(item, nullptr);
    EXPECT_THROW(item->Free(), Exception);
    EXPECT_EQ(fields->Find(name), item);
    EXPECT_EQ(fields->Count(), count);
    log.clear();
    delete item;
    EXPECT_EQ(fields->Find(name), nullptr);
    EXPECT_EQ(fields->Count(), count - 1);
    EXPECT_EQ(log, heard_on_delete);
  }
  double value_of(const char* fact) const { return view->get_facts()->Find(fact)->GetValue(0, 0); }
};

TEST_F(RefusedRemoval, ConstantOfActiveFacts) {
  build();
  cube->get_facts()->AddFormula("T", "S * #K");
  cube->get_facts()->activate();
  view->get_facts()->Add("T", "")->set_visible(true);
  view->set_active(true);
  const double t = value_of("T");
  EXPECT_EQ(t, 2 * value_of("S"));
  free_then_delete(cube->get_calc_context()->get_constants(), "K",
                   {"before 147", "after " + std::to_string(fcc_Bracket | fcc_Leave)});
  // The facts keep what they were compiled with; compiled anew they miss K.
  EXPECT_TRUE(view->get_active());
  EXPECT_EQ(value_of("T"), t);
  cube->get_facts()->deactivate();
  EXPECT_NE(slice_test::message_of([&] { cube->get_facts()->activate(); }).find("#K"), std::string::npos);
  cube->get_calc_context()->get_constants()->Add("K", 3);
  view->set_active(true);
  EXPECT_EQ(value_of("T"), 3 * value_of("S"));
}

TEST_F(RefusedRemoval, DimensionOfACubeThatMayNotClose) {
  build();
  const double s = value_of("S");
  cube->BeforeClose = [](TObject*) { throw Exception("The cube stays open."); };
  free_then_delete(cube->get_dims(), "C",
                   {"before 130", "before 147", "after " + std::to_string(fcc_Bracket | fcc_Leave), "cube 130"});
  // Everything stays open on the data read before.
  EXPECT_TRUE(cube->get_active() && slice->get_active() && view->get_active());
  EXPECT_EQ(value_of("S"), s);
  // The slice still names C, which the cube no longer has.
  EXPECT_NE(slice_test::message_of([&] {
              slice->set_active(false);
              slice->set_active(true);
            }).find("'C'"),
            std::string::npos);
}

}  // namespace
