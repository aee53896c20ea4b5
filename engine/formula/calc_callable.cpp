/*
 * Turns a signature text into the argument rules that callers and the code generator consult.
 * declare() splits the text into return type, mandatory types and optional types, checks it, and
 * stores it without the '|'. argument_type() then answers from the stored string, so it needs a
 * successful declare() first.
 */
#include "engine/formula/calc_callable.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "support/olap_exception.h"

namespace KVOLAP {

namespace {

constexpr int kDeclarationError = 29;

// Signatures whose declaration ignores the count.
constexpr std::string_view kInterned[] = {"S",  "Si",  "V",   "v",    "vSi",
                                          "vi", "vv", "vvv", "vvvv", "vvvvv"};

bool is_type(char c) {
  return c == 'v' || c == 'V' || c == 'S' || c == 'i';
}

[[noreturn]] void fail(const char* message) {
  throw calc_error(kDeclarationError, message);
}

}  // namespace

CalcCallable::CalcCallable() = default;

char CalcCallable::argument_type(unsigned k) const {
  // Index 0 is the return type, hence k + 1: "vv|i" is stored as "vvi", so argument 0 is 'v' and
  // arguments 1, 2 and beyond are 'i'.
  return k + 1 < signature_.size() ? signature_[k + 1] : signature_.back();
}

void CalcCallable::declare(const char* signature, short count) {
  if (!signature || !is_type(signature[0])) fail("invalid return type in callable declaration");
  const std::string_view text(signature);
  if (std::find(std::begin(kInterned), std::end(kInterned), text) != std::end(kInterned)) {
    signature_ = text;
    mandatory_ = maximum_ = static_cast<uint16_t>(text.size() - 1);
    return;
  }
  std::string own(1, text[0]);
  size_t at = 1;
  while (at < text.size() && is_type(text[at])) own += text[at++];
  const size_t mandatory = own.size() - 1;
  size_t optional = 0;
  if (at < text.size()) {
    if (text[at] != '|') fail("invalid argument type in declaration of a callable object");
    for (++at; at < text.size(); ++at, ++optional) {
      if (!is_type(text[at])) fail("invalid argument type in declaration of a callable object");
      own += text[at];
    }
  }
  size_t maximum = mandatory + optional;
  if (count != 0) {
    // The limit includes the mandatory arguments: "vvv|v" with count -1 has 2 mandatory types and
    // 1 optional, and the maximum goes from 3 to 65535.
    const auto limit = static_cast<uint16_t>(count);
    if (optional == 0) fail("the default type of optional arguments is not specified");
    if (maximum > limit) fail("too many optional arguments specified");
    maximum = limit;
  }
  if (maximum > kUnlimited) fail("too many optional arguments specified");
  // The members change only after the last check, so a throw above leaves the earlier declaration
  // whole.
  signature_ = std::move(own);
  mandatory_ = static_cast<uint16_t>(mandatory);
  maximum_ = static_cast<uint16_t>(maximum);
}

}  // namespace KVOLAP
