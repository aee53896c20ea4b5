// TCubeSite: what the cube's field collections need of the cube component
// that owns them. The cube component derives from it; tests stand in for it.
//
// The cube is active exactly while it holds an engine cube. Its dimension
// collection asks it to build virtual dimensions at once when one is added
// to an active cube, and its dimensions read their distinct values from the
// engine cube and ask OnDimMapping for display texts a user table lacks.
#pragma once

#include "components/foundation/node_component.h"
#include "platform/rtl/variant.h"

namespace KVOLAP {
class HyperCube;
}
class TCubeDim;

using TDimMappingEvent = TClosure<void(TObject* Sender, TCubeDim* dim, const Variant& key, AnsiString& val)>;

class TCubeSite : public TNodeComponent {
  ZERVA_CLASS(TCubeSite, TNodeComponent)

  explicit TCubeSite(TComponent* owner) : TNodeComponent(owner) {}

  // True while an engine cube is installed.
  virtual bool get_active() const = 0;
  // A number of the current activation, 0 while inactive.
  virtual unsigned long activation() const = 0;
  // The engine cube while active, else null.
  virtual KVOLAP::HyperCube* engine_cube() const = 0;
  // Builds the virtual dimensions the active engine cube does not have yet.
  virtual void update_virtual_dims() = 0;

  // True when the activity equals active; otherwise false, or with raise
  // EOLAPStateError 64 (activity required) or 65 (inactivity required).
  bool check_active_state(bool active, bool raise) const;

  // Asked for the display text of a value a user mapping does not know.
  TDimMappingEvent OnDimMapping;
};
