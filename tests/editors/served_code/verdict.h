// What an operation the application called may end with when a row frees a
// component at one of its call outs: only the ending that names what went.
//
// The operation serves what it was called on (Action::serves), each with
// what that rests on (TObject::RestsOn, listed). When the free took some
// of that (it went, as the freed component or with it, or it was closed
// or opened again), the operation may end, and only with the call out's
// ending naming the class of the freed component, of a component that went
// with it or of what it served that went, or with a library error the
// README gives for a kind of object it served that broke:
//   cube 40 64 221 226, slice 226 241, view 245, a field (a dimension, a
//   fact, a style) or a collection of them 40.
// Otherwise what it serves stands, and it goes on: nothing may leave it.
#pragma once

#include <exception>
#include <set>
#include <string>
#include <vector>

#include "platform/classes/tobject.h"

namespace served_code {

class TFreedForOperation {
 public:
  // Just before target is freed; serves: what the operation serves now.
  TFreedForOperation(const TObject* target, const std::vector<const TObject*>& serves);
  TFreedForOperation(const TFreedForOperation&) = delete;
  TFreedForOperation& operator=(const TFreedForOperation&) = delete;

  // Just after: notes what of what the operation serves broke.
  void freed();
  // Why ending may not leave the operation ("" when it may).
  std::string judge(std::exception_ptr ending) const;

 private:
  struct served {
    const TObject* object;  // read only before the free
    TGoingFlag going;
    std::string name;
    unsigned long activation;
    std::set<int> errors;  // what its kind may end an operation with
  };
  std::set<std::string> gone_names_;
  std::vector<served> served_;
  // Filled by freed().
  std::set<std::string> names_;
  std::set<int> errors_;
  std::string broke_;
};

// The name of object's class as the call out's ending gives it (without
// its namespaces).
std::string EndingName(const TObject* object);

}  // namespace served_code
