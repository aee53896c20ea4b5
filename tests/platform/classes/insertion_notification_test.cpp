// Insertions skip the components whose class says they would do nothing with
// them. Seeded random sequences of making (through the class reference and
// with new), freeing, moving and removing components, whose listeners free,
// remove and make components while an insertion travels (or empty their
// owner and fill it again), run twice: with that class's word taken and with
// it ignored. Every notification heard, in order, and the trees left must be
// the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/classes/component.h"

namespace {

struct World;
World* world = nullptr;
// Whether TQuiet's word is taken.
bool quiet_is_blind = true;

// Does nothing with insertions, says so, and tells removals.
class TQuiet : public TComponent {
  ZERVA_CLASS(TQuiet, TComponent)
  using TComponent::TComponent;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  const std::type_info* InsertionBlindClass() const override { return quiet_is_blind ? &typeid(TQuiet) : nullptr; }
};

// Hears insertions without saying otherwise: never skipped.
class TLoudQuiet : public TQuiet {
  ZERVA_CLASS(TLoudQuiet, TQuiet)
  using TQuiet::TQuiet;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
};

// Hears insertions and acts on them.
class THearer : public TComponent {
  ZERVA_CLASS(THearer, TComponent)
  using TComponent::TComponent;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
};

struct World {
  explicit World(unsigned seed) : rng(seed) {}

  std::mt19937 rng;
  std::vector<std::string> heard;
  // Made and not freed, in the order made.
  std::vector<TComponent*> alive;
  // Inside their Notification: never freed meanwhile.
  std::vector<TComponent*> busy;
  TFreeWatch watch{[this](const TPersistent* gone) { std::erase(alive, gone); }};
  TOwnedPtr<TComponent> root{new TComponent(nullptr)};
  int made = 0;
  int depth = 0;

  size_t pick(size_t n) { return static_cast<size_t>(rng() % n); }
  TComponent* any_owner() { return alive.empty() || rng() % 3 == 0 ? root.get() : alive[pick(alive.size())]; }
  // A component neither busy nor owning any, or null.
  TComponent* any_leaf() {
    if (alive.empty()) return nullptr;
    TComponent* c = alive[pick(alive.size())];
    const bool is_busy = std::find(busy.begin(), busy.end(), c) != busy.end();
    return is_busy || c->ComponentCount() ? nullptr : c;
  }
  static bool owns(const TComponent* owner, const TComponent* c) {
    for (; c; c = c->Owner())
      if (c == owner) return true;
    return false;
  }

  // A new component under owner (null: any).
  void make(TComponent* owner = nullptr) {
    if (!owner) owner = any_owner();
    TComponent* c = nullptr;
    ++depth;
    switch (rng() % 4) {
      case 0:
        c = static_cast<TComponent*>(TQuiet::StaticClass()->CreateInstance(owner));
        break;
      case 1:
        c = static_cast<TComponent*>(TLoudQuiet::StaticClass()->CreateInstance(owner));
        break;
      case 2:
        c = static_cast<TComponent*>(THearer::StaticClass()->CreateInstance(owner));
        break;
      default:
        c = new TQuiet(owner);
        break;
    }
    --depth;
    c->SetName("C" + std::to_string(++made));
    alive.push_back(c);
    watch.Watch(c);
  }

  // One step of the sequence.
  void step() {
    switch (rng() % 10) {
      case 0:
      case 1:
      case 2:
      case 3:
        make();
        break;
      case 4:
        if (!alive.empty()) alive[pick(alive.size())]->Free();
        break;
      case 5:
      case 6:
        if (!alive.empty()) {
          TComponent* c = alive[pick(alive.size())];
          TComponent* owner = any_owner();
          if (!owns(c, owner)) owner->InsertComponent(c);
        }
        break;
      default:
        if (!alive.empty()) {
          TComponent* c = alive[pick(alive.size())];
          if (c->Owner()) c->Owner()->RemoveComponent(c);
        }
        break;
    }
  }

  // What hearer does when it hears an insertion: now and then its owner
  // gives up every component, hearer too, and gets new ones, so that the
  // owner's list empties and fills again while the insertion travels it.
  void react(TComponent* hearer) {
    switch (rng() % 9) {
      case 0:
        if (TComponent* c = any_leaf()) c->Free();
        break;
      case 1:
        if (TComponent* c = any_leaf(); c && c->Owner()) c->Owner()->RemoveComponent(c);
        break;
      case 2:
        if (depth < 2) make();
        break;
      case 3:
        if (TComponent* owner = hearer->Owner(); owner && depth < 2) {
          while (owner->ComponentCount()) owner->RemoveComponent(owner->Components(owner->ComponentCount() - 1));
          for (size_t n = 1 + pick(3); n-- > 0;) make(owner);
        }
        break;
      default:
        break;
    }
  }

  // The tree under owner, as names.
  static std::string tree(const TComponent* owner) {
    std::string text;
    for (int i = 0; i < owner->ComponentCount(); ++i)
      text += " " + owner->Components(i)->Name() + "(" + tree(owner->Components(i)) + ")";
    return text;
  }

  void free_all() {
    while (!alive.empty())
      if (TComponent* c = alive.back(); c->Owner()) {
        alive.pop_back();
      } else {
        c->Free();
      }
    root.reset();
  }
};

// Keeps c busy while it hears.
struct Busy {
  explicit Busy(TComponent* c) { world->busy.push_back(c); }
  ~Busy() { world->busy.pop_back(); }
};

void TQuiet::Notification(TComponent* component, TOperation operation) {
  Busy busy(this);
  if (operation == opRemove) world->heard.push_back(Name() + " -" + component->Name());
  TComponent::Notification(component, operation);
}

void TLoudQuiet::Notification(TComponent* component, TOperation operation) {
  Busy busy(this);
  if (operation == opInsert) world->heard.push_back(Name() + " +");
  TQuiet::Notification(component, operation);
}

void THearer::Notification(TComponent* component, TOperation operation) {
  Busy busy(this);
  world->heard.push_back(Name() + (operation == opInsert ? " +" : " -" + component->Name()));
  if (operation == opInsert) world->react(this);
  TComponent::Notification(component, operation);
}

}  // namespace

ZERVA_PUBLISHED(TQuiet)
ZERVA_PUBLISHED(TLoudQuiet)
ZERVA_PUBLISHED(THearer)

namespace {

TEST(InsertionNotificationTest, SkippingTheBlindChangesNothingHeard) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::vector<std::string> heard[2], trees[2];
    for (bool blind : {true, false}) {
      quiet_is_blind = blind;
      World w(seed);
      world = &w;
      for (int step = 0; step < 400; ++step) {
        w.step();
        trees[blind].push_back(World::tree(w.root.get()));
      }
      w.free_all();
      heard[blind] = std::move(w.heard);
      world = nullptr;
    }
    quiet_is_blind = true;
    EXPECT_EQ(trees[true], trees[false]);
    ASSERT_EQ(heard[true], heard[false]);
    EXPECT_GT(heard[true].size(), 100u);
  }
}

}  // namespace
