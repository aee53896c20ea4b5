// Published methods: the event handlers a class offers to stored forms.
//
// A stored form names an event's handler; the reader binds the name to a
// member function of the root (MethodAddress) and the writer finds the name
// of a handler bound to the root (MethodName). A class lists its handlers
// once, usually where it registers itself:
//
//   RegisterMethods(TForm1::StaticClass(), {PublishedMethod("ButtonClick", &TForm1::ButtonClick)});
//
// Lookups walk the class chain, the class's own methods first. Safe to use
// from any thread.
#pragma once

#include <functional>
#include <initializer_list>

#include "platform/classes/tobject.h"

struct TMethodEntry {
  AnsiString Name;
  // The handler bound to an instance; empty when the instance is of another class.
  std::function<TMethod(TObject* instance)> Bind;
};

template <class U, class R, class... A>
TMethodEntry PublishedMethod(const char* name, R (U::*method)(A...)) {
  return {name, [method](TObject* instance) {
            U* self = dynamic_cast<U*>(instance);
            return self ? TClosure<R(A...)>(self, method).Method() : TMethod();
          }};
}

void RegisterMethods(TMetaClass* cls, std::initializer_list<TMethodEntry> methods);
// The handler of that name (case-insensitive) bound to instance, or an empty method.
TMethod MethodAddress(TObject* instance, const AnsiString& name);
// The name under which method is published by instance's class chain, or "".
AnsiString MethodName(TObject* instance, const TMethod& method);
