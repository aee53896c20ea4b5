/*
 * Raises the exception of the data-set layer; a null or unnamed component leaves the message
 * unprefixed.
 */
#include "platform/db/db_error.h"

#include "platform/classes/component.h"

void DatabaseError(const AnsiString& message, const TComponent* component) {
  if (component && !component->Name().empty()) throw EDatabaseError(component->Name() + ": " + message);
  throw EDatabaseError(message);
}
