// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard focus of other programs' windows embedded in ours: this program, whose top-level
// window the manager focused, hands the X input focus to the embedded window when the user
// presses a button in it or the window layer's focus goes to its child, and takes it back to the
// top-level window when the window layer's focus goes elsewhere in it.
#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

namespace kp::ui::qt_host {

// The server sends this program the button presses in the embedded window first (pointer held,
// synchronous grab, replayed once the focus is there) and its focus changes.
void WatchForeignWindow(uint32_t window_id);
void UnwatchForeignWindow(uint32_t window_id);

class ForeignFocus final : public QAbstractNativeEventFilter {
 public:
  struct Calls {
    std::function<bool(uint32_t)> embedded;  // is the X window an embedded one
    // A press in it, before the press goes on to it: the top-level window it is embedded in,
    // which the focus comes back to, or 0 to leave the focus where it is.
    std::function<uint32_t(uint32_t)> clicked;
    std::function<void(uint32_t)> lost;      // its focus went back to its top-level window without TakeBack
  };
  explicit ForeignFocus(Calls calls);
  ~ForeignFocus() override;
  void Give(uint32_t window_id, uint32_t top);  // XSetInputFocus(RevertToParent, CurrentTime)
  void TakeBack(uint32_t top);
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  bool Pressed(const xcb_button_press_event_t& press);
  void SetFocus(uint32_t window_id, uint32_t top);
  bool FocusLeft(const xcb_focus_out_event_t& event);
  xcb_connection_t* connection_ = nullptr;
  Calls calls_;
  uint32_t focused_ = 0, focused_top_ = 0;
};

}  // namespace kp::ui::qt_host
