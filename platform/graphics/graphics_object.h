// TGraphicsObject: the base of fonts, pens and brushes: a persistent value
// that reports its changes through OnChange.
//
// Setters call Changed() only when a value really changes; Assign changes
// everything at once and calls it once. Changed is virtual so a derived
// font can learn which change happened.
#pragma once

#include "platform/classes/persistent.h"

class TGraphicsObject : public TPersistent {
  ZERVA_CLASS(TGraphicsObject, TPersistent)

  TNotifyEvent OnChange;

 protected:
  TGraphicsObject() = default;
  // A notice to the object that keeps it (a control of its font): what ends
  // that object's handling of it ends that handling alone.
  virtual void Changed() {
    if (OnChange) OnChange.Tell(this);
  }
};
