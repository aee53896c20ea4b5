#include "probe_pages.h"

#include "components/foundation/forms/data_storage.h"

ZERVA_PUBLISHED(TProbePage)
ZERVA_PUBLISHED(TRefusingPage)
ZERVA_PUBLISHED(TPartPage)
ZERVA_PUBLISHED(TProbeEditor)

namespace {
// No layouts of their own: the base frame's.
Zervautils::data_mem_storage_t probe_page(nullptr, 0, "TProbePage", 0);
Zervautils::data_mem_storage_t refusing_page(nullptr, 0, "TRefusingPage", 0);
Zervautils::data_mem_storage_t part_page(nullptr, 0, "TPartPage", 0);
}  // namespace
