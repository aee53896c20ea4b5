/*
 * Passes a component given to WriteData on to the handler, if one is set.
 */
#include "components/foundation/writer_emulator.h"

TWriterEmulator::TWriterEmulator(const THandler& handler, TWriter* target)
    : TWriter(&discard, 1000), handler_(handler), target_(target) {}

void TWriterEmulator::WriteData(TComponent* instance) {
  if (handler_) handler_(instance, target_);
}
