/*
 * Keeps one copy of each distinct text, so that equal texts share one address. intern() hashes the
 * text and probes slots_ linearly; a miss stores a new Data block and may call grow(). The texts
 * lie outside the slot array, so their addresses survive its growth.
 */
#include "engine/data/string_table.h"

#include <new>

#include "engine/data/same_chars.h"

namespace KVOLAP {

namespace {

// A hash of the text's characters read eight at a time; a last part word
// overlaps the one before it.
std::uint32_t text_hash(const char* text, std::size_t length) {
  auto mix = [](std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0xFF51AFD7ED558CCDu;
    return h ^ (h >> 32);
  };
  // The length is part of the seed, because short_word() gives the same word for texts that differ
  // only in trailing zero characters.
  std::uint64_t h = 0x9E3779B97F4A7C15u ^ length;
  if (length >= 8) {
    std::uint64_t word;
    // A 12-character text is read at 0 and at 4; one of 8 is read once.
    const char* last = text + length - 8;
    for (; text < last; text += 8) {
      std::memcpy(&word, text, 8);
      h = mix(h, word);
    }
    std::memcpy(&word, last, 8);
    h = mix(h, word);
  } else {
    h = mix(h, short_word(text, length));
  }
  h *= 0xC4CEB9FE1A85EC53u;
  return static_cast<std::uint32_t>(h ^ (h >> 29));
}

}  // namespace

StringTable::Data* StringTable::Data::create(const char* text, std::uint32_t length) {
  // The characters go right behind the code word, which ends inside sizeof(Data).
  void* block = ::operator new(sizeof(Data) + length + 1u);
  Data* d = ::new (block) Data(length);
  char* chars = const_cast<char*>(d->text());
  std::memcpy(chars, text, length);
  chars[length] = 0;
  return d;
}

const char* StringTable::intern(const char* text, std::size_t length) {
  const std::uint32_t hash = text_hash(text, length);
  if (slots_.empty()) slots_.assign(64, Slot{0, 0, nullptr});
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  // A null text marks a free slot. The probe ends because at least half the slots are free.
  for (; slots_[i].text; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.hash == hash && s.length == length && same_chars(s.text, text, length)) return s.text;
  }
  blocks_.emplace_back(Data::create(text, static_cast<std::uint32_t>(length)));
  const char* pooled = blocks_.back()->text();
  slots_[i] = {hash, static_cast<std::uint32_t>(length), pooled};
  // The 33rd text makes 66 > 64 and doubles the table to 128 slots, keeping the size a power of
  // two for the mask.
  if (blocks_.size() * 2 > slots_.size()) grow();
  return pooled;
}

void StringTable::grow() {
  std::vector<Slot> slots(slots_.size() * 2, Slot{0, 0, nullptr});
  const std::size_t mask = slots.size() - 1;
  for (const Slot& s : slots_) {
    if (!s.text) continue;
    // The stored hash is enough here, and since all texts are distinct none need comparing.
    std::size_t i = s.hash & mask;
    while (slots[i].text) i = (i + 1) & mask;
    slots[i] = s;
  }
  slots_ = std::move(slots);
}

}  // namespace KVOLAP
