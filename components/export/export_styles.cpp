/*
 * Compares, hashes and collects export styles. The hash and the comparison must cover the same
 * attributes, so that equal styles meet in one hash bucket; the list checks its capacity before
 * each change.
 */
#include "components/export/export_styles.h"

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"

bool same_style(const style_item_t& a, const style_item_t& b) {
  return a.font_color == b.font_color && a.bk_color == b.bk_color && a.font_style == b.font_style &&
         a.font_size == b.font_size && a.alignment == b.alignment && a.font_name == b.font_name &&
         a.format == b.format;
}

uint32_t style_hash(const style_item_t& item) {
  uint32_t h = static_cast<uint32_t>(item.bk_color) ^ 0x9D059168u;
  // Only the lengths of the two strings are mixed in, so "Arial" and "Times" collide if all else
  // is equal; same_style then tells them apart.
  const uint32_t values[] = {
      static_cast<uint32_t>(item.font_name.size()),
      static_cast<uint32_t>(item.font_size),
      item.font_style,
      static_cast<uint32_t>(item.font_color),
      static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(item.alignment))),
      static_cast<uint32_t>(item.format.size()),
  };
  for (const uint32_t v : values) h = (h * 1000003u) ^ v;
  return h ^ 7u;
}

namespace {

void check_room(const style_list_t& list) {
  // Throws before anything changes, so a full list keeps its 256 entries and its count.
  if (list.count < style_list_t::kCapacity) return;
  const TVarRec args[] = {static_cast<int>(list.count)};
  throw EOLAPOutOfRange(ERR_STYLE_NDX_RANGE, args, 0);
}

}  // namespace

void style_list_t::add(const style_item_t& item) {
  check_room(*this);
  items[count++] = item;
}

void style_list_t::add_empty() {
  check_room(*this);
  ++count;
}
