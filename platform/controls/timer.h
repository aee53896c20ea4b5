// TTimer: a component that calls OnTimer every Interval milliseconds of
// the test clock (window_system.h) while Enabled; a timer without a handler
// or with a zero interval does not run. It owns a utility window that
// receives its WM_TIMER, destroyed with it.
#pragma once

#include "platform/classes/component.h"
#include "platform/controls/window_system.h"

class TTimer : public TComponent {
  ZERVA_CLASS(TTimer, TComponent)

  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  unsigned Interval() const { return interval_; }
  // Restarts the count from now.
  void SetInterval(unsigned value);
  const TNotifyEvent& OnTimer() const { return on_timer_; }
  void SetOnTimer(const TNotifyEvent& handler);

 protected:
  virtual void Timer();

 private:
  void update();
  void wnd_proc(TMessage& m);

  HWND window_;
  bool enabled_ = true;
  unsigned interval_ = 1000;
  TNotifyEvent on_timer_;
};
