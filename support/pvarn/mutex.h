// Mutexes and scoped guards.
//
// PThreadMutex is a recursive process-local mutex: the thread that holds it
// may acquire it again, and each acquire needs one release. PVoidMutex is the
// policy for containers that are never shared; its operations do nothing.
// PTGuard (taken for changes) and PTRGuard (taken for lookups) both hold the
// mutex exclusively from construction to destruction: there is no shared
// reading. A guard borrows its mutex, which must outlive it.
#pragma once

#include <mutex>

class PThreadMutex {
 public:
  PThreadMutex() = default;
  PThreadMutex(const PThreadMutex&) = delete;
  PThreadMutex& operator=(const PThreadMutex&) = delete;

  void acquire() { mutex_.lock(); }
  void release() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

class PVoidMutex {
 public:
  void acquire() {}
  void release() {}
};

// Releases the mutex it holds when it goes out of scope.
template <class M>
class PTSafeGuard {
 public:
  PTSafeGuard(const PTSafeGuard&) = delete;
  PTSafeGuard& operator=(const PTSafeGuard&) = delete;
  ~PTSafeGuard() { mutex_->release(); }

 protected:
  explicit PTSafeGuard(M& mutex) : mutex_(&mutex) { mutex_->acquire(); }

 private:
  M* mutex_;
};

template <class M>
class PTGuard : public PTSafeGuard<M> {
 public:
  explicit PTGuard(M& mutex) : PTSafeGuard<M>(mutex) {}
};

template <class M>
class PTRGuard : public PTSafeGuard<M> {
 public:
  explicit PTRGuard(M& mutex) : PTSafeGuard<M>(mutex) {}
};
