// The styles of the export model: one export style (style_item_t) and the
// list of up to 256 of them that the cells of a model point into by index.
//
// Two items are the same style when their visual attributes (everything but
// name) are equal; style_hash and same_style key a hash table with that
// identity. The list is a value owned by the model's maker.
#pragma once

#include <array>
#include <cstdint>

#include "components/export/export_colors.h"
#include "platform/rtl/ansi_string.h"

// Bits of style_item_t::font_style.
enum : uint8_t { exp_fsBold = 1, exp_fsItalic = 2, exp_fsUnderline = 4, exp_fsStrikeOut = 8 };
// Values of style_item_t::alignment.
enum : uint8_t { exp_taLeftJustify = 0, exp_taRightJustify = 1, exp_taCenter = 2 };

struct style_item_t {
  exp_color_t bk_color = exp_clWindow;
  AnsiString font_name = "Arial";
  int font_size = 10;  // points
  uint8_t font_style = 0;
  exp_color_t font_color = exp_clWindowText;
  uint8_t alignment = exp_taLeftJustify;
  AnsiString name;    // shown in the style's CSS comment; not a visual attribute
  AnsiString format;  // number format of data cells
};

// Equal visual attributes (font name and format compared exactly).
bool same_style(const style_item_t& a, const style_item_t& b);
// Hash over the visual attributes, consistent with same_style.
uint32_t style_hash(const style_item_t& item);

struct style_hasher_t {
  uint32_t operator()(const style_item_t& item) const { return style_hash(item); }
};
struct same_style_t {
  bool operator()(const style_item_t& a, const style_item_t& b) const { return same_style(a, b); }
};

struct style_list_t {
  static constexpr int kCapacity = 256;

  // Copies item into entry count and counts it. EOLAPOutOfRange
  // ERR_STYLE_NDX_RANGE with the count when the list is full.
  void add(const style_item_t& item);
  // Counts entry count, which keeps its default values; full as add.
  void add_empty();

  uint16_t count = 0;
  std::array<style_item_t, kCapacity> items;
};
