// Checkpoints of operations are asked when a call out made from within them
// returns and something changed meanwhile: every operation at that depth,
// none deeper or shallower, never while an error is on its way, not inside
// a quiet region opened after them, and not while a destructor runs: the
// code around it learns afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/classes/tobject.h"
#include "platform/rtl/call_out.h"
#include "platform/rtl/closure.h"

namespace {

struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An operation that breaks when told to.
class Operation : public TCallOutCheckpoint {
 public:
  explicit Operation(const char* name) : name_(name) {}
  bool broken() const override { return broken_; }
  [[noreturn]] void raise() const override { throw Broken(name_); }
  void breaks() {
    broken_ = true;
    TCallOutCheckpoint::NoteChange();
  }

 private:
  std::string name_;
  bool broken_ = false;
};

std::string error_of(const std::function<void()>& run) {
  try {
    run();
  } catch (const Broken& e) {
    return e.what();
  }
  return "";
}

TEST(CallOut, TheOperationsThatMadeTheCallLearnWhenItReturns) {
  Operation outer("outer");
  Operation inner("inner");  // nested, no call out between: asked too
  const TClosure<void()> breaks_outer = [&] { outer.breaks(); };
  EXPECT_EQ(error_of([&] { breaks_outer(); }), "outer");
}

TEST(CallOut, ACallOutOfCalledCodeAsksOnlyTheOperationsOpenedThere) {
  Operation* op = nullptr;
  std::string inside = "not called";
  // Made before the operation: code of its own, not the operation's.
  const TClosure<void()> nested = [&] {
    Operation deeper("deeper");
    const TClosure<void()> breaks_op = [&] { op->breaks(); };
    inside = error_of([&] { breaks_op(); });
  };
  Operation operation("op");
  op = &operation;
  EXPECT_EQ(error_of([&] { nested(); }), "op");
  EXPECT_EQ(inside, "") << "deeper is whole; op learns when its own call out returns";
}

// A callback an operation makes for itself and calls while it runs is the
// operation's own code: what breaks the operation meanwhile ends the
// callback as soon as a call out of it returns. Called back later, by
// another operation, it is code of its own again.
TEST(CallOut, ACallbackAnOperationMadeForItselfIsItsOwnCode) {
  std::string inside;
  std::string after_the_call_out = "not reached";
  TClosure<void()> callback;
  {
    Operation op("op");
    const TClosure<void()> breaks_op = [&] { op.breaks(); };
    callback = [&] {
      inside = error_of([&] { breaks_op(); });
      after_the_call_out = "reached";
    };
    EXPECT_EQ(error_of([&] { callback(); }), "op") << "and again when the callback returns";
    EXPECT_EQ(inside, "op");
    EXPECT_EQ(after_the_call_out, "reached") << "the callback caught the operation's error";
  }
  Operation other("other");
  const TClosure<void()> breaks_other = [&] { other.breaks(); };
  callback = [&] { inside = error_of([&] { breaks_other(); }); };
  inside.clear();
  const TClosure<void()> calls_back_later = callback;
  {
    Operation later("later");
    EXPECT_EQ(error_of([&] { calls_back_later(); }), "other") << "other learns when the callback returns";
  }
  EXPECT_EQ(inside, "other") << "made under other, called back while other runs";
}

TEST(CallOut, NotAskedWhileAnErrorIsOnItsWayNorWhileQuiet) {
  Operation op("op");
  const TClosure<void()> nothing = [] {};
  const TClosure<void()> breaks_op = [&] { op.breaks(); };
  EXPECT_EQ(error_of([&] { nothing(); }), "") << "asked only when something changed";
  {
    const TQuietCallOuts quiet;
    EXPECT_EQ(error_of([&] { breaks_op(); }), "");
    // An operation that starts in the quiet region is asked as any other.
    Operation inside("inside");
    const TClosure<void()> breaks_inside = [&] { inside.breaks(); };
    EXPECT_EQ(error_of([&] { breaks_inside(); }), "inside");
  }
  const TClosure<void()> changes = [] { TCallOutCheckpoint::NoteChange(); };
  struct CallsOutWhenUnwound {
    const TClosure<void()>& call;
    ~CallsOutWhenUnwound() { call(); }
  };
  EXPECT_THROW(
      {
        CallsOutWhenUnwound guard{nothing};
        throw std::logic_error("on its way");
      },
      std::logic_error);
  // The called code's own error passes unchanged, and is not replaced.
  const TClosure<void()> raises = [] { throw std::logic_error("its own"); };
  EXPECT_THROW(raises(), std::logic_error);
  EXPECT_EQ(error_of([&] { changes(); }), "op");
}

// A destructor (an object's, a guard's, an owning pointer's) raises
// nothing, however its call outs break the operation around it; that
// operation ends at the first point it can: its next call out's return,
// or its checkpoint's closing. An ending for code that ended meanwhile is
// given to no other.
TEST(CallOut, NothingIsRaisedInADestructorTheCodeAroundEndsAfterIt) {
  const TClosure<void()> nothing = [] {};
  std::string in_destructor = "not run";
  std::string after = "not reached";
  const auto breaks_in_a_destructor = [&](Operation& op) {
    const TClosure<void()> breaks_op = [&] { op.breaks(); };
    const TInDestructor destructor;
    in_destructor = error_of([&] { breaks_op(); });
    const TInDestructor nested;
    nothing();
  };
  EXPECT_EQ(error_of([&] {
              Operation op("op");
              breaks_in_a_destructor(op);
              after = "reached";
              nothing();
              after = "went on";
            }),
            "op");
  EXPECT_EQ(in_destructor, "");
  EXPECT_EQ(after, "reached") << "ends at its next call out";
  EXPECT_EQ(error_of([&] {
              Operation op("closing");
              breaks_in_a_destructor(op);
            }),
            "closing")
      << "ends as its checkpoint closes";
  // Ended by an error of its own first: the ending goes with it.
  EXPECT_THROW(
      {
        Operation op("lost");
        breaks_in_a_destructor(op);
        throw std::logic_error("its own");
      },
      std::logic_error);
  Operation next("next");
  EXPECT_EQ(error_of([&] { nothing(); }), "");
}

// An ending belongs to the code whose served object went: it ends that
// code, up to the innermost boundary around it, where code that serves
// something else called it; that code goes on when what it serves stands,
// and ends with its own ending when not.
class Handler : public TObject {
 public:
  std::function<void()> body;
  void handle() { body(); }
};

TEST(CallOut, AnEndingIsTakenWhereCodeThatServesSomethingElseCalledTheEndedCode) {
  struct Case {
    const char* called_as;
    // Runs body as the called code.
    std::function<void(const std::function<void()>& body)> call;
    const char* caller_sees;  // the error that reaches the caller ("": none)
  };
  Handler handler;
  const std::vector<Case> cases = {
      {"an object's handling of a notice",
       [&](const std::function<void()>& body) {
         handler.body = body;
         TClosure<void()>(&handler, &Handler::handle).Tell();
       },
       ""},
      {"a window message's handling", [](const std::function<void()>& body) { TMessageDispatch::Run(body); }, ""},
      {"an event's handler, the application's",
       [](const std::function<void()>& body) { TClosure<void()>([&] { body(); })(); }, "inner"},
      {"an object's member bound as an event's handler",
       [&](const std::function<void()>& body) {
         handler.body = body;
         TClosure<void()>(&handler, &Handler::handle)();
       },
       "inner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.called_as);
    for (const bool outer_breaks : {false, true}) {
      Operation outer("outer");
      bool went_on = false;
      const std::string error = error_of([&] {
        c.call([&] {
          Operation inner("inner");
          const TClosure<void()> breaks = [&] {
            inner.breaks();
            if (outer_breaks) outer.breaks();
          };
          breaks();
          ADD_FAILURE() << "the ended code went on";
        });
        went_on = true;
      });
      const std::string expected = !std::string(c.caller_sees).empty() ? c.caller_sees : outer_breaks ? "outer" : "";
      EXPECT_EQ(error, expected) << (outer_breaks ? "what the caller serves went too" : "the caller's stands");
      EXPECT_EQ(went_on, expected.empty());
    }
  }
  // The application's own code names nothing it serves: it could not learn
  // what went, and ends too (a message's handling ends quietly, as always).
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.called_as) + ", called by code that names nothing");
    const std::string error = error_of([&] {
      c.call([&] {
        Operation inner("inner");
        const TClosure<void()> breaks = [&] { inner.breaks(); };
        breaks();
      });
    });
    EXPECT_EQ(error, std::string(c.called_as) == "a window message's handling" ? "" : "inner");
  }
}

}  // namespace
