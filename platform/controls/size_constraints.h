// TSizeConstraints: the smallest and largest size a control may take
// (0: no limit). A change tells OnChange, through which the control brings
// its size inside the new limits. A maximum below the minimum pulls the
// minimum down to it, and the other way round.
#pragma once

#include "platform/classes/persistent.h"

class TSizeConstraints : public TPersistent {
  ZERVA_CLASS(TSizeConstraints, TPersistent)

  TSizeConstraints() = default;

  int MinWidth() const { return min_width_; }
  int MinHeight() const { return min_height_; }
  int MaxWidth() const { return max_width_; }
  int MaxHeight() const { return max_height_; }
  void SetMinWidth(int value);
  void SetMinHeight(int value);
  void SetMaxWidth(int value);
  void SetMaxHeight(int value);
  void Assign(TPersistent* source) override;

  TNotifyEvent OnChange;

 private:
  void changed();

  int min_width_ = 0;
  int min_height_ = 0;
  int max_width_ = 0;
  int max_height_ = 0;
};
