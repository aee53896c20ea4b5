/*
 * Holds only the publication entries of the two variable-length field classes.
 */
#include "platform/db/blob_field.h"

ZERVA_PUBLISHED(TBlobField)
ZERVA_PUBLISHED(TMemoField)
