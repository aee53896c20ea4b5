/*
 * Keeps four size limits and holds each minimum and maximum pair consistent. A setter turns a
 * negative value into 0, leaves when nothing changes, adjusts the opposite limit if it conflicts,
 * and then calls changed(), so that a handler sees a pair that fits.
 */
#include "platform/controls/size_constraints.h"

#include <algorithm>

ZERVA_PUBLISHED(
    TSizeConstraints,
    Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0),
    Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0),
    Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0),
    Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0))

void TSizeConstraints::SetMinWidth(int value) {
  value = std::max(value, 0);
  if (value == min_width_) return;
  min_width_ = value;
  // A maximum of 0 is no limit and stays 0; a maximum of 50 becomes 80 when the minimum is set to
  // 80.
  if (max_width_ > 0 && max_width_ < value) max_width_ = value;
  changed();
}

void TSizeConstraints::SetMinHeight(int value) {
  value = std::max(value, 0);
  if (value == min_height_) return;
  min_height_ = value;
  if (max_height_ > 0 && max_height_ < value) max_height_ = value;
  changed();
}

void TSizeConstraints::SetMaxWidth(int value) {
  value = std::max(value, 0);
  if (value == max_width_) return;
  max_width_ = value;
  // Setting 0 lifts the limit, so it must not drag the minimum down to 0.
  if (value > 0 && min_width_ > value) min_width_ = value;
  changed();
}

void TSizeConstraints::SetMaxHeight(int value) {
  value = std::max(value, 0);
  if (value == max_height_) return;
  max_height_ = value;
  if (value > 0 && min_height_ > value) min_height_ = value;
  changed();
}

void TSizeConstraints::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TSizeConstraints*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Copied without the setters, which would adjust against the old limits and notify several
  // times.
  min_width_ = other->min_width_;
  min_height_ = other->min_height_;
  max_width_ = other->max_width_;
  max_height_ = other->max_height_;
  changed();
}

void TSizeConstraints::changed() {
  if (OnChange) OnChange(this);
}
