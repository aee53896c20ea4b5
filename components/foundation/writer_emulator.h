// TWriterEmulator: a writer that lets a component go through the writer's
// "write component" procedure (which puts it into its writing state) while
// its data goes elsewhere: instead of writing the component, WriteData hands
// it to the handler together with the target writer. Its own output is
// discarded. The target writer is borrowed and must outlive the emulator.
#pragma once

#include "platform/classes/null_stream.h"
#include "platform/classes/writer.h"

namespace writer_emulator_detail {
// Holds the discarding stream so that it exists before the writer is built.
struct TDiscardHolder {
  TNullStream discard;
};
}  // namespace writer_emulator_detail

class TWriterEmulator : private writer_emulator_detail::TDiscardHolder, public TWriter {
 public:
  using THandler = TClosure<void(TPersistent* object, TWriter* target)>;

  TWriterEmulator(const THandler& handler, TWriter* target);

  void WriteData(TComponent* instance) override;

 private:
  THandler handler_;
  TWriter* target_;
};
