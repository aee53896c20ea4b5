/*
 * Hands the image bytes compiled in from the .inc files to storage objects kept in one
 * process-wide list. A static object fills the list at start-up and empties it at shut-down. Both
 * functions may also be called directly, since a full list is not filled again and an empty one is
 * left alone.
 */
#include "components/grid/filter/filter_images.h"

#include <memory>
#include <vector>

#include "components/foundation/forms/data_storage.h"
#include "filter_images/collapse_bmp_bmp.inc"
#include "filter_images/cube_image_bmp.inc"
#include "filter_images/filter_bar_bmp.inc"
#include "filter_images/filter_edit_tb_bmp.inc"
#include "filter_images/filter_fact_bmp_bmp.inc"
#include "filter_images/grid_bmp_minus_bmp.inc"
#include "filter_images/grid_bmp_plus_bmp.inc"

namespace filter_images {
namespace {

struct image_t {
  const unsigned char* data;
  int32_t size;
  const char* name;
};

// N is deduced from the array itself, so the size cannot drift from the data; a bare pointer would
// not compile here.
template <size_t N>
image_t image(const unsigned char (&data)[N], const char* name) {
  return {data, static_cast<int32_t>(N), name};
}

// The registered storage, in registration order.
std::vector<std::unique_ptr<Zervautils::data_mem_storage_t>>& registered() {
  // Built at the first call, so registration's constructor can use it in any order of static
  // initialisation. As it is complete before that constructor ends, it is destroyed after
  // registration.
  static std::vector<std::unique_ptr<Zervautils::data_mem_storage_t>> list;
  return list;
}

// Registers at start-up, like the stored forms, and unregisters (last
// first) at shut-down, before the list itself goes.
struct registration_t {
  registration_t() { register_images(); }
  ~registration_t() { unregister_images(); }
  registration_t(const registration_t&) = delete;
  registration_t& operator=(const registration_t&) = delete;
} registration;

}  // namespace

void register_images() {
  auto& list = registered();
  if (!list.empty()) return;
  const image_t images[] = {
      image(k_filter_fact_bmp, FILTER_FACT_BMP), image(k_filter_bar, FILTER_BAR),
      image(k_collapse_bmp, COLLAPSE_BMP),       image(k_grid_bmp_minus, GRID_BMP_MINUS),
      image(k_grid_bmp_plus, GRID_BMP_PLUS),     image(k_cube_image, CUBE_IMAGE),
      image(k_filter_edit_tb, FILTER_EDIT_TB),
  };
  for (const image_t& i : images) {
    list.push_back(std::make_unique<Zervautils::data_mem_storage_t>(i.data, i.size, i.name, 0));
  }
}

void unregister_images() {
  auto& list = registered();
  while (!list.empty()) list.pop_back();  // in reverse order
}

}  // namespace filter_images
