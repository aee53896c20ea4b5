/*
 * Scalars are converted by the target type itself; both text converters locate the source text and
 * leave pooling and the pointer write to a store() overload.
 */
#include "engine/data/data_converter.h"

namespace KVOLAP {

void UniversalConverter::convert(void* dst, const void* src) const {
  target_type_->convert(*source_type_, dst, target_count_ ? target_count_ : 1, src,
                        source_count_ ? source_count_ : 1);
}

void StringPtrConverter::convert(void* dst, const void* src) const {
  const char* text;
  std::memcpy(&text, src, sizeof text);
  store(dst, text);
}

void String2StrPtrConverter::convert(void* dst, const void* src) const {
  const char* text = static_cast<const char*>(src);
  const void* end = std::memchr(text, 0, capacity_);
  // Without a NUL, all capacity_ bytes are text.
  store(dst, text,
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : capacity_);
}

}  // namespace KVOLAP
