#include "platform/classes/component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/classes/class_registry.h"
#include "tests/support/pvarn/case_examples.h"

namespace {

// Records what it hears, with the dynamic class of the sender at that moment.
std::vector<std::string>* journal = nullptr;

class TProbe : public TComponent {
  ZERVA_CLASS(TProbe, TComponent)

  explicit TProbe(TComponent* owner, const char* name = "") : TComponent(owner) { SetName(name); }
  TProbe* Peer = nullptr;
  using TComponent::ChangeName;
  using TComponent::Loading;
  using TComponent::SetDesigning;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    if (journal)
      journal->push_back(Name() + (operation == opInsert ? " +" : " -") + component->Name() + ":" +
                         component->ClassName() +
                         (component->ComponentState().Contains(csDestroying) ? "(destroying)" : ""));
    if (operation == opRemove && component == Peer) Peer = nullptr;
    TComponent::Notification(component, operation);
  }
};

class TSpecialProbe : public TProbe {
  ZERVA_CLASS(TSpecialProbe, TProbe)
  using TProbe::TProbe;
};

}  // namespace

ZERVA_PUBLISHED(TProbe)
ZERVA_PUBLISHED(TSpecialProbe)

namespace {

struct ComponentTest : ::testing::Test {
  std::vector<std::string> heard;
  void SetUp() override { journal = &heard; }
  void TearDown() override { journal = nullptr; }
};

TEST_F(ComponentTest, OwnerFreesItsComponentsLastFirstAndTellsTheRest) {
  auto* root = new TProbe(nullptr, "Root");
  auto* a = new TProbe(root, "A");
  new TSpecialProbe(root, "B");
  new TProbe(a, "A1");
  EXPECT_EQ(root->ComponentCount(), 2);
  EXPECT_EQ(root->Components(1)->Name(), "B");
  EXPECT_EQ(root->FindComponent("b")->ClassName(), "TSpecialProbe");
  EXPECT_THROW(root->Components(2), EListError);
  heard.clear();
  root->Free();
  // B goes first; it has no free-notification link, so nobody hears of it
  // (the owner is being destroyed). A leaves the same way.
  EXPECT_TRUE(heard.empty()) << heard[0];
}

TEST_F(ComponentTest, FreeingOneComponentTellsItsSiblingsWithItsFullType) {
  TOwnedPtr<TProbe> root(new TProbe(nullptr, "Root"));
  auto* a = new TProbe(root.get(), "A");
  auto* b = new TSpecialProbe(root.get(), "B");
  // Insertion is announced from the base constructor: the newcomer is not yet
  // fully built.
  EXPECT_EQ(heard, (std::vector<std::string>{"Root +:TComponent", "Root +:TComponent", "A +:TComponent"}));
  heard.clear();
  a->Peer = b;
  b->Free();
  EXPECT_EQ(heard, (std::vector<std::string>{"Root -B:TSpecialProbe(destroying)", "B -B:TSpecialProbe(destroying)",
                                             "A -B:TSpecialProbe(destroying)"}));
  EXPECT_EQ(a->Peer, nullptr);
  EXPECT_EQ(root->ComponentCount(), 1);
}

TEST_F(ComponentTest, FreeNotificationCrossesOwnersBothWays) {
  TOwnedPtr<TProbe> form1(new TProbe(nullptr, "Form1"));
  TOwnedPtr<TProbe> form2(new TProbe(nullptr, "Form2"));
  auto* grid = new TProbe(form1.get(), "Grid");
  auto* source = new TSpecialProbe(form2.get(), "Source");
  grid->Peer = source;
  source->FreeNotification(grid);
  EXPECT_TRUE(source->ComponentState().Contains(csFreeNotification));
  heard.clear();
  form2.reset();
  EXPECT_NE(std::find(heard.begin(), heard.end(), "Grid -Source:TSpecialProbe(destroying)"), heard.end());
  EXPECT_EQ(grid->Peer, nullptr);

  // Once removed, the link is gone on both sides.
  auto* other = new TProbe(form1.get(), "Other");
  TOwnedPtr<TProbe> lone(new TProbe(nullptr, "Lone"));
  lone->FreeNotification(other);
  lone->RemoveFreeNotification(other);
  heard.clear();
  lone.reset();
  EXPECT_TRUE(heard.empty());
}

// One component linked with many, each link asked for from either side and
// twice, some taken off again from either side and one of the many freed:
// freeing it tells each one still linked once, latest link first.
TEST_F(ComponentTest, ManyFreeNotificationsOfOneComponentTellEachOnce) {
  TOwnedPtr<TProbe> form(new TProbe(nullptr, "Form"));
  TOwnedPtr<TProbe> hub(new TProbe(nullptr, "Hub"));
  std::vector<TProbe*> linked;
  for (int i = 0; i < 40; ++i) {
    auto* probe = new TProbe(form.get(), ("P" + std::to_string(i)).c_str());
    if (i % 2) hub->FreeNotification(probe);
    else probe->FreeNotification(hub.get());
    hub->FreeNotification(probe);
    probe->FreeNotification(hub.get());
    linked.push_back(probe);
  }
  for (int i = 0; i < 40; i += 3) {
    if (i % 2) hub->RemoveFreeNotification(linked[i]);
    else linked[i]->RemoveFreeNotification(hub.get());
  }
  linked[5]->Free();
  std::vector<std::string> expected;
  for (int i = 39; i >= 0; --i)
    if (i % 3 != 0 && i != 5) expected.push_back("P" + std::to_string(i) + " -Hub:TProbe(destroying)");
  heard.clear();
  hub.reset();
  EXPECT_EQ(heard, expected);
}

TEST_F(ComponentTest, ComponentDeletedWithoutFreeStillLeavesItsOwner) {
  TOwnedPtr<TProbe> root(new TProbe(nullptr, "Root"));
  TComponent* a = new TProbe(root.get(), "A");
  heard.clear();
  delete a;
  EXPECT_EQ(root->ComponentCount(), 0);
  EXPECT_EQ(heard, std::vector<std::string>{"Root -A:TComponent(destroying)"});
}

TEST_F(ComponentTest, NamesAreIdentifiersUniqueWithinTheOwner) {
  TOwnedPtr<TProbe> root(new TProbe(nullptr, "Root"));
  auto* a = new TProbe(root.get(), "Grid1");
  auto* b = new TProbe(root.get());
  EXPECT_THROW(b->SetName("grid1"), EComponentError);
  EXPECT_THROW(b->SetName("1Grid"), EComponentError);
  EXPECT_THROW(b->SetName("Grid 2"), EComponentError);
  b->SetName("Grid2");
  a->SetName("GRID1");  // the same component may change case
  EXPECT_EQ(a->GetNamePath(), "GRID1");
  try {
    b->SetName("Grid1");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message, "A component named Grid1 already exists");
  }
  // Moving a component to another owner checks the name there.
  TOwnedPtr<TProbe> other(new TProbe(nullptr, "Other"));
  auto* clash = new TProbe(other.get(), "Grid2");
  EXPECT_THROW(root->InsertComponent(clash), EComponentError);
  clash->SetName("Grid3");
  root->InsertComponent(clash);
  EXPECT_EQ(clash->Owner(), root.get());
  EXPECT_EQ(other->ComponentCount(), 0);
}

// Seeded random naming (checked, and unchecked so that names repeat),
// moving, removing and freeing: each owner finds by name what a scan of its
// components in order finds first.
TEST(ComponentNamesTest, FindComponentAgreesWithAScanInOrder) {
  // Names beyond ASCII come only unchecked; some fold alike (ſ and S, ΣΑ
  // and ςα), some apart (İ and ı).
  const char* const names[] = {"",  "a", "A",  "b",  "B", "Cc", "cC",
                               "d", "ſ", "S", "ΣΑ", "ςα", "İ", "ı"};
  auto scan = [](const TComponent* owner, const AnsiString& name) -> TComponent* {
    if (name.empty()) return nullptr;
    for (int i = 0; i < owner->ComponentCount(); ++i)
      if (SameText(owner->Components(i)->Name(), name)) return owner->Components(i);
    return nullptr;
  };
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 rng(seed);
    TOwnedPtr<TProbe> roots[] = {TOwnedPtr<TProbe>(new TProbe(nullptr, "R1")),
                                 TOwnedPtr<TProbe>(new TProbe(nullptr, "R2"))};
    std::vector<TProbe*> probes;  // alive, owned or not
    auto any_name = [&] { return AnsiString(names[rng() % std::size(names)]); };
    for (int step = 0; step < 2000; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
      TProbe* const root = roots[rng() % 2].get();
      const size_t pick = probes.empty() ? 0 : rng() % probes.size();
      const unsigned roll = rng() % 100;
      try {
        if (roll < 30 || probes.empty()) {
          probes.push_back(new TProbe(root));
          probes.back()->SetName(any_name());
        } else if (roll < 50) {
          probes[pick]->SetName(any_name());
        } else if (roll < 60) {
          probes[pick]->ChangeName(any_name());
        } else if (roll < 75) {
          root->InsertComponent(probes[pick]);
        } else if (roll < 85) {
          if (TComponent* owner = probes[pick]->Owner()) owner->RemoveComponent(probes[pick]);
        } else {
          probes[pick]->Free();
          probes.erase(probes.begin() + static_cast<std::ptrdiff_t>(pick));
        }
      } catch (const EComponentError&) {
      }
      for (const auto& owner : roots)
        for (const char* name : names) ASSERT_EQ(owner->FindComponent(name), scan(owner.get(), name)) << name;
    }
    for (TProbe* probe : probes)
      if (!probe->Owner()) probe->Free();
  }
}

// Names compare as Unicode folds them: a name that a descendant set
// unchecked, of letters beyond ASCII, is found by the letters that fold as
// its own do, among a few components (a scan) as among many (the index).
TEST(ComponentNamesTest, NamesAreFoundByLettersThatFoldAlike) {
  for (const size_t others : {size_t{1}, TComponentNames::kScannedUpTo})
    for (const auto& e : case_examples::kExamples) {
      SCOPED_TRACE(std::string(e.typed) + " ~ " + e.word + ", " + std::to_string(others) +
                   " others");
      TOwnedPtr<TProbe> root(new TProbe(nullptr, "Root"));
      for (size_t i = 0; i < others; ++i)
        new TProbe(root.get(), ("Other" + std::to_string(i + 1)).c_str());
      auto* named = new TProbe(root.get());
      named->ChangeName(case_examples::leading(e.word, case_examples::length(e.typed)));
      EXPECT_EQ(root->FindComponent(e.typed), e.alike ? named : nullptr);
      EXPECT_EQ(SameText(named->Name(), e.typed), e.alike);
    }
}

// Hands every removal it hears of to a test's reaction, and passes on those
// of components that the reaction did not free.
class TReactor : public TComponent {
 public:
  using TComponent::TComponent;
  // Answers whether it freed removed.
  std::function<bool(TComponent* removed)> react;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == opRemove && react && react(component)) return;
    TComponent::Notification(component, operation);
  }
};

// An owner of a few components or of many (with a name index) frees them
// together, by DestroyComponents or by its own freeing, while a sibling told
// of each removal (the first, told last) frees the removed one or another,
// renames one, makes one or looks names up: every component goes once and
// nothing reads what went; a name is found as a scan finds it throughout,
// and names are found again afterwards, among few components or many.
TEST(ComponentNamesTest, FreeingTogetherWithSiblingsActingOnRemovals) {
  enum Action { kFreeTheRemoved, kFreeAnother, kRename, kMake, kFind };
  const char* const names[] = {"A", "B", "C", "D", "E"};
  auto make_others = [](TComponent* owner, size_t others) {
    for (size_t i = 0; i < others; ++i)
      (new TComponent(owner))->SetName("Other" + std::to_string(i + 1));
  };
  for (const size_t others : {size_t{0}, TComponentNames::kScannedUpTo})
    for (const Action action : {kFreeTheRemoved, kFreeAnother, kRename, kMake, kFind})
      for (const bool free_owner : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "action " << action << (free_owner ? ", owner freed" : "") << ", " << others
                     << " others");
        TOwnedPtr<TComponent> outside(new TComponent(nullptr));
        auto* owner = new TComponent(nullptr);
        auto* reactor = new TReactor(owner);
        reactor->SetName("Reactor");
        make_others(owner, others);
        std::vector<TComponent*> named;
        for (const char* name : names) {
          named.push_back(new TComponent(owner));
          named.back()->SetName(name);
          // Linked outside, so that its removal is told to its siblings.
          outside->FreeNotification(named.back());
        }
        bool done = false;
        std::vector<AnsiString> unfound;
        reactor->react = [&](TComponent* removed) {
          if (action == kFind) {
            for (const char* name : {"a", "b", "c", "d", "e", "REACTOR", "other1", "z"}) {
              TComponent* scanned = nullptr;
              for (int i = 0; i < owner->ComponentCount() && !scanned; ++i)
                if (SameText(owner->Components(i)->Name(), name)) scanned = owner->Components(i);
              if (owner->FindComponent(name) != scanned) unfound.push_back(name);
            }
            return false;
          }
          if (done || removed->Name() != (action == kMake ? "E" : "C")) return false;
          done = true;
          if (action == kFreeTheRemoved) {
            removed->Free();
            return true;
          }
          if (action == kFreeAnother) named[0]->Free();
          if (action == kRename) {
            named[1]->SetName("Z");
            if (owner->FindComponent("z") != named[1]) unfound.push_back("Z");
          }
          if (action == kMake) (new TComponent(owner))->SetName("Made");
          return false;
        };
        if (free_owner) {
          owner->Free();
        } else {
          owner->DestroyComponents();
          EXPECT_EQ(owner->ComponentCount(), 0);
          auto* again = new TComponent(owner);
          again->SetName("A");
          make_others(owner, others);
          EXPECT_EQ(owner->FindComponent("a"), again);
          if (others) {
            EXPECT_EQ(owner->FindComponent("OTHER1"), owner->Components(1));
          }
          EXPECT_THROW((new TComponent(owner))->SetName("A"), EComponentError);
          owner->Free();
        }
        EXPECT_EQ(done, action != kFind);
        EXPECT_TRUE(unfound.empty()) << unfound[0];
      }
}

// Frees the component it is told leaves it, then passes the notice on, as
// overrides do.
class TFreeingOwner : public TComponent {
 public:
  using TComponent::TComponent;
  bool by_delete = false;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == opRemove) {
      if (by_delete)
        delete component;
      else
        component->Free();
    }
    TComponent::Notification(component, operation);
  }
};

class TCounted : public TComponent {
 public:
  TCounted(TComponent* owner, int& destroyed) : TComponent(owner), destroyed_(destroyed) {}
  ~TCounted() override { ++destroyed_; }

 private:
  int& destroyed_;
};

// An owner told that a component leaves it (taken out, or moved to another
// owner) frees or deletes it in Notification and then passes the notice on:
// the component goes once, the owner's other components hear of its
// removal once, before it went, and nothing reads it afterwards; the move
// ends with the library's error, as nothing is left to move.
TEST_F(ComponentTest, NotificationOverrideFreesTheLeavingComponentThenPassesTheNoticeOn) {
  for (const bool move : {false, true})
    for (const bool by_delete : {false, true}) {
      SCOPED_TRACE(testing::Message() << (move ? "moved" : "taken out") << (by_delete ? ", deleted" : ", freed"));
      TOwnedPtr<TComponent> other(new TComponent(nullptr));
      TOwnedPtr<TFreeingOwner> owner(new TFreeingOwner(nullptr));
      owner->by_delete = by_delete;
      new TProbe(owner.get(), "Sibling");
      int destroyed = 0;
      TComponent* leaving = new TCounted(owner.get(), destroyed);
      heard.clear();
      if (move)
        EXPECT_THROW(other->InsertComponent(leaving), EInvalidOperation);
      else
        owner->RemoveComponent(leaving);
      EXPECT_EQ(destroyed, 1);
      EXPECT_EQ(owner->ComponentCount(), 1);
      EXPECT_EQ(other->ComponentCount(), 0);
      EXPECT_EQ(std::count_if(heard.begin(), heard.end(),
                              [](const std::string& h) { return h.rfind("Sibling -", 0) == 0; }),
                1);
    }
}

TEST_F(ComponentTest, StatesAreVisible) {
  TOwnedPtr<TProbe> root(new TProbe(nullptr, "Root"));
  auto* a = new TProbe(root.get(), "A");
  a->Loading();
  EXPECT_TRUE(a->ComponentState().Contains(csLoading));
  a->Loaded();
  EXPECT_FALSE(a->ComponentState().Contains(csLoading));
  root->SetDesigning(true);
  EXPECT_TRUE(a->ComponentState().Contains(csDesigning));
  EXPECT_TRUE((new TProbe(root.get(), "B"))->ComponentState().Contains(csDesigning));
  a->SetSubComponent(true);
  EXPECT_TRUE(a->ComponentStyle().Contains(csSubComponent));
}

TEST(ClassRegistry, FindsClassesByNameAndCreatesThem) {
  RegisterClasses({TProbe::StaticClass(), TSpecialProbe::StaticClass()});
  RegisterClass(TProbe::StaticClass());
  EXPECT_EQ(GetClass("tspecialprobe"), TSpecialProbe::StaticClass());
  EXPECT_EQ(GetClass("TNope"), nullptr);
  EXPECT_THROW(FindClass("TNope"), EClassNotFound);
  TOwnedPtr<TProbe> root(new TProbe(nullptr, "Root"));
  TObject* made = FindClass("TSpecialProbe")->CreateInstance(root.get());
  EXPECT_EQ(made->ClassName(), "TSpecialProbe");
  EXPECT_EQ(static_cast<TComponent*>(made)->Owner(), root.get());
  EXPECT_TRUE(made->InheritsFrom(TComponent::StaticClass()));
  EXPECT_FALSE(TComponent::StaticClass()->InheritsFrom(TProbe::StaticClass()));
  EXPECT_EQ(TSpecialProbe::StaticClass()->ClassParent(), TProbe::StaticClass());
  UnRegisterClass(TSpecialProbe::StaticClass());
  EXPECT_EQ(GetClass("TSpecialProbe"), nullptr);
  RegisterComponents("Zerva Cube", {TSpecialProbe::StaticClass()});
  EXPECT_EQ(GetComponentPage(TSpecialProbe::StaticClass()), "Zerva Cube");
  EXPECT_EQ(GetClass("TSpecialProbe"), TSpecialProbe::StaticClass());
}

}  // namespace
