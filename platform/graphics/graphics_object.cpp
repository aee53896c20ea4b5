/*
 * Holds the ZERVA_PUBLISHED entry of TGraphicsObject, which names no properties.
 */
#include "platform/graphics/graphics_object.h"

ZERVA_PUBLISHED(TGraphicsObject)
