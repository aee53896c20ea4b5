/*
 * Builds a field description from an id, whose low byte alone tells a record field; such a field
 * holds the void type until its name is resolved.
 */
#include "support/ovt/layout.h"

#include "support/ovt/singleton.h"
#include "support/ovt/type_rep.h"

namespace ovt {

SLayout::Item::Item(int id, int count, unsigned flags_, std::string name_,
                    std::string default_text_)
    : SValueType(static_cast<unsigned char>(id) == id_struct
                     ? SValueType(&PTSingleton<STypeRepVoid>::instance(), count)
                     : SValueType(id, count)),
      flags(flags_ & field_flags_mask),
      name(std::move(name_)),
      default_text(std::move(default_text_)) {}

}  // namespace ovt
