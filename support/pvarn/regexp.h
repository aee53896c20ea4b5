// PRegexp: a cheap-to-copy handle to a shared compiled regular expression.
//
// Copies share one reg_pattern, a counted object that owns its rx_program and
// is freed with its last handle; handles may be copied and released on any
// thread. Compile errors throw regexp_error, which carries the code, the
// pattern and the error position.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/pvarn/ref_counted.h"
#include "support/pvarn/regex.h"
#include "support/pvarn/smart_ptr.h"

namespace pvarn {

class reg_pattern : public PRefCounted {
 public:
  reg_pattern() = default;
  ~reg_pattern() override { rx_free_program(&program); }
  reg_pattern(const reg_pattern&) = delete;
  reg_pattern& operator=(const reg_pattern&) = delete;

  rx_program program;
};

class regexp_error : public std::invalid_argument {
 public:
  regexp_error(const char* message, int code, std::string pattern, std::size_t position)
      : std::invalid_argument(message),
        code_(static_cast<std::uint16_t>(code)),
        pattern_(std::move(pattern)),
        position_(position) {}
  int code() const { return code_; }
  const std::string& pattern() const { return pattern_; }
  // Offset of the error in the pattern; npos when unknown.
  std::size_t position() const { return position_; }

 private:
  std::uint16_t code_;
  std::string pattern_;
  std::size_t position_;
};

}  // namespace pvarn

class PRegexp {
 public:
  PRegexp() = default;  // an empty handle
  // Compiles pattern; throws pvarn::regexp_error.
  explicit PRegexp(const char* pattern);

  // The compiled program for regexec; null for an empty handle.
  const pvarn::rx_program* pattern() const { return p_ ? &p_->program : nullptr; }
  // Matches subject and fills count slots. Answers slots when nothing was
  // matched (or no slots were given), else the position just after the last
  // slot that took part.
  pvarn::reg_match* match(const char* subject, pvarn::reg_match* slots, int count) const;

  // An anchored pattern for a file-name style wildcard ("*", "?", "[set]"; the
  // set is negated by '!' when bang_negation, else by '^'). Every other
  // character matches itself. With ignore_case, the pattern is for texts
  // whose case is folded (see wildcard.h).
  static PRegexp from_wildcard(const char* wildcard, bool bang_negation, bool ignore_case = false);

 private:
  PTDirectSmartPtr<pvarn::reg_pattern> p_;
};
