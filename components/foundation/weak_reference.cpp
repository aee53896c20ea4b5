/*
 * Gives the exception for a dead weak reference its fixed message.
 */
#include "components/foundation/weak_reference.h"

EDeletedObject::EDeletedObject() : EOutOfDateObject("weakly-referenced object no longer exists") {}
