// Free watches and the lists readers keep (components to load, references to
// set), driven by seeded random sequences of adding, dropping and freeing
// against plain lists that scan for every freed object. Freed objects' places
// are soon taken by new ones: none of them may be taken for the one that went.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "platform/classes/fixup_list.h"
#include "platform/classes/load_list.h"

namespace {

// The model of a TPropFixup. A null instance marks an entry that is dropped but still holds its
// place, so indices match those of the tested list until both are compacted.
struct PlainFixup {
  TPersistent* instance;
  TComponent* holder;
  TComponent* root;
};

// A watch with what it heard, and what it should have.
struct Watcher {
  std::vector<const TPersistent*> heard;
  std::vector<const TPersistent*> expected;
  std::set<const TPersistent*> watched;
  // The callback keeps this, so a Watcher must stay where it was made; the test holds them in an
  // array that never moves.
  std::unique_ptr<TFreeWatch> watch =
      std::make_unique<TFreeWatch>([this](const TPersistent* object) { heard.push_back(object); });
};

TEST(FreeWatchTest, ListsAndWatchesForgetWhatGoesAsPlainListsDo) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
    std::vector<TComponent*> live;
    // Null for about one call in five and when nothing is live, so fixups also get a null holder
    // or root.
    auto any = [&]() -> TComponent* {
      return live.empty() || rng() % 5 == 0 ? nullptr : live[pick(live.size())];
    };
    TLoadList loaded;
    TFixupList fixups;
    Watcher watchers[2];
    std::vector<TComponent*> plain_loaded;
    std::vector<PlainFixup> plain_fixups;

    // Brings the plain lists up to date while the object still exists, then frees it, which is
    // when the tested lists and watches must notice. A fixup falls with any of its three objects,
    // whichever went.
    auto free_object = [&](size_t at) {
      TComponent* object = live[at];
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
      std::replace(plain_loaded.begin(), plain_loaded.end(), object,
                   static_cast<TComponent*>(nullptr));
      for (PlainFixup& f : plain_fixups)
        if (f.instance == object || f.holder == object || f.root == object) f.instance = nullptr;
      for (Watcher& w : watchers)
        if (w.watched.erase(object)) w.expected.push_back(object);
      object->Free();
    };

    for (int step = 0; step < 3000; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
      Watcher& w = watchers[pick(2)];
      switch (rng() % 12) {
        case 0:
        case 1:
          // Few live objects make it likely that one is listed, watched and freed in several
          // places at once.
          if (live.size() < 16) live.push_back(new TComponent(nullptr));
          break;
        case 2:
          if (!live.empty()) free_object(pick(live.size()));
          break;
        case 3:
          if (TComponent* c = any()) {
            // Called even for a component already listed: the second Add must change nothing, as
            // the plain list shows.
            loaded.Add(c);
            if (std::find(plain_loaded.begin(), plain_loaded.end(), c) == plain_loaded.end())
              plain_loaded.push_back(c);
          }
          break;
        case 4: {
          // The size runs from 0 to the present one, so emptying the list and leaving it whole
          // both occur.
          const size_t size = pick(plain_loaded.size() + 1);
          loaded.Truncate(size);
          plain_loaded.resize(size);
          break;
        }
        case 5:
          if (TComponent* instance = any()) {
            const PlainFixup f{instance, any(), any()};
            fixups.Add(TPropFixup{f.instance, nullptr, f.root, "Target", f.holder});
            plain_fixups.push_back(f);
          }
          break;
        case 6:
          if (!plain_fixups.empty()) {
            const size_t at = pick(plain_fixups.size());
            // Dropping only blanks the entry, perhaps one blank already; the later ones keep their
            // indices until Compact.
            fixups.Drop(at);
            plain_fixups[at].instance = nullptr;
          }
          break;
        case 7:
          fixups.Compact();
          std::erase_if(plain_fixups, [](const PlainFixup& f) { return !f.instance; });
          break;
        case 8:
          if (rng() % 8 == 0) {
            fixups.Clear();
            plain_fixups.clear();
          }
          break;
        case 9:
          if (TComponent* c = any()) {
            // The set holds an object once, so watching it twice must still lead to one call when
            // it goes.
            w.watch->Watch(c);
            w.watched.insert(c);
          }
          break;
        case 10:
          if (TComponent* c = any()) {
            w.watch->Unwatch(c);
            w.watched.erase(c);
          }
          break;
        case 11:
          if (rng() % 4 == 0) {
            w.watch->UnwatchAll();
          } else {
            // Replacing the watch destroys the old one, which must then stay silent about all it
            // watched. heard and expected run on, so a late call would show up as a mismatch.
            w.watch = std::make_unique<TFreeWatch>(
                [&w](const TPersistent* object) { w.heard.push_back(object); });
          }
          w.watched.clear();
          break;
      }
      ASSERT_EQ(loaded.size(), plain_loaded.size());
      for (size_t i = 0; i < plain_loaded.size(); ++i)
        ASSERT_EQ(loaded[i], plain_loaded[i]) << "loaded " << i;
      ASSERT_EQ(fixups.size(), plain_fixups.size());
      for (size_t i = 0; i < plain_fixups.size(); ++i)
        ASSERT_EQ(fixups[i].Instance, plain_fixups[i].instance) << "fixup " << i;
      // Vectors are compared, so the order of the calls counts too.
      for (const Watcher& each : watchers) ASSERT_EQ(each.heard, each.expected);
    }
    while (!live.empty()) free_object(live.size() - 1);
    for (const Watcher& each : watchers) EXPECT_EQ(each.heard, each.expected) << "seed " << seed;
  }
}

// Seeded random adding, naming, owning, disowning, freeing and truncating:
// the load list finds by name the component without an owner that a scan
// of the list in order finds first.
TEST(FreeWatchTest, LoadListFindsRootsByNameAsAScanDoes) {
  // Some names differ only in case, and one is empty, so several roots often answer to the same
  // name and the order in the list decides.
  const char* const names[] = {"", "a", "A", "b", "Cc", "cC"};
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
    auto any_name = [&] { return AnsiString(names[pick(std::size(names))]); };
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    std::vector<TComponent*> live;
    TLoadList loaded;
    std::vector<TComponent*> plain;  // the list, null where a component went
    auto scan = [&](const AnsiString& name) -> TComponent* {
      for (TComponent* c : plain)
        if (c && !c->Owner() && SameText(c->Name(), name)) return c;
      return nullptr;
    };
    for (int step = 0; step < 3000; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
      TComponent* const c = live.empty() ? nullptr : live[pick(live.size())];
      try {
        switch (rng() % 9) {
          case 0:
          case 1:
            if (live.size() < 24) {
              // The component joins live before it is named: if the owner holds that name already,
              // SetName can throw, and the object would otherwise be lost. The catch below then
              // just ends the step.
              live.push_back(new TComponent(rng() % 3 ? nullptr : owner.get()));
              live.back()->SetName(any_name());
            }
            break;
          case 2:
            if (c && std::find(plain.begin(), plain.end(), c) == plain.end()) {
              loaded.Add(c);
              plain.push_back(c);
            }
            break;
          case 3:
            if (c) c->SetName(any_name());
            break;
          case 4:
            if (c) owner->InsertComponent(c);
            break;
          case 5:
            if (c) owner->RemoveComponent(c);
            break;
          case 6:
            if (c) {
              // Cleared before Free, for the place stays in the list as null and keeps the order
              // of the rest.
              std::replace(plain.begin(), plain.end(), c, static_cast<TComponent*>(nullptr));
              std::erase(live, c);
              c->Free();
            }
            break;
          case 7:
            if (rng() % 4 == 0) {
              const size_t size = pick(plain.size() + 1);
              loaded.Truncate(size);
              plain.resize(size);
            }
            break;
          case 8:
            for (const char* name : names) ASSERT_EQ(loaded.FindRoot(name), scan(name)) << name;
            break;
        }
      } catch (const EComponentError&) {
      }
    }
    // Owned components are left to the owner, which is declared before the list and so goes after
    // it.
    for (TComponent* c : live)
      if (!c->Owner()) c->Free();
  }
}

}  // namespace
