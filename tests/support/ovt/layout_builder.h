// Shorthand for the layouts the type-system tests build.
#pragma once

#include <utility>
#include <vector>

#include "support/ovt/layout.h"

namespace ovt_test {

using Item = ovt::SLayout::Item;

inline ovt::SLayout layout(std::vector<Item> items, unsigned flags = 0) {
  ovt::SLayout l;
  l.items = std::move(items);
  l.flags = flags;
  return l;
}

}  // namespace ovt_test
