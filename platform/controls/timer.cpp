/*
 * Runs a repeating timer on a utility window: the setters store a value and call update(), and
 * WM_TIMER comes back through wnd_proc to Timer().
 */
#include "platform/controls/timer.h"

ZERVA_PUBLISHED(TTimer, Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true),
                Property("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000),
                Property("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer))

TTimer::TTimer(TComponent* owner)
    : TComponent(owner), window_(AllocateHWnd(TWndMethod(this, &TTimer::wnd_proc))) {}

TTimer::~TTimer() {
  DeallocateHWnd(window_);
}

void TTimer::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  update();
}

void TTimer::SetInterval(unsigned value) {
  if (value == interval_) return;
  interval_ = value;
  update();
}

void TTimer::SetOnTimer(const TNotifyEvent& handler) {
  // No test for an equal handler, so setting the same one again also restarts the count.
  on_timer_ = handler;
  update();
}

void TTimer::update() {
  // Killed first, so that no timer is left running when a condition below fails.
  KillTimer(window_, 1);
  if (enabled_ && interval_ > 0 && on_timer_) SetTimer(window_, 1, interval_, nullptr);
}

void TTimer::wnd_proc(TMessage& m) {
  if (m.Msg == WM_TIMER) Timer();
}

void TTimer::Timer() {
  // Tested again, in case a tick arrives after the timer was disabled or lost its handler.
  if (enabled_ && on_timer_) on_timer_(this);
}
