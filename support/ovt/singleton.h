// Process-wide constant objects of the type system (the null type, the void
// type, the null field and so on).
//
// PTSingleton<T>::instance() constructs the one T in static storage on first
// use (thread-safe) and never destroys it: these objects own nothing that
// needs freeing, and they stay valid while anything else is torn down,
// whatever order static destructors run in.
#pragma once

#include <new>

template <class T>
class PTSingleton {
 public:
  static T& instance() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* const object = new (storage) T;
    return *object;
  }
};
