// TReadDepthGuard: bounds the recursion of the stream readers on hostile
// input. Each nested object (or collection) a reader enters holds one guard
// on the reader's depth counter, which the caller owns; entering deeper than
// the limit raises EReadError without changing the counter.
#pragma once

#include "platform/classes/filer.h"
#include "platform/classes/filer_const.h"
#include "platform/rtl/exception.h"

class TReadDepthGuard {
 public:
  TReadDepthGuard(int& depth, int max_depth) : depth_(depth) {
    if (++depth_ > max_depth) {
      --depth_;
      throw EReadError(SNestingTooDeep);
    }
  }
  ~TReadDepthGuard() { --depth_; }
  TReadDepthGuard(const TReadDepthGuard&) = delete;
  TReadDepthGuard& operator=(const TReadDepthGuard&) = delete;

 private:
  int& depth_;
};

// Whether the tag holds one of the three integer sizes ReadInteger accepts.
inline bool IsIntValueTag(TValueType t) { return t == vaInt8 || t == vaInt16 || t == vaInt32; }
