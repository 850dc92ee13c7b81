// SPDX-License-Identifier: GPL-3.0-or-later
// Hot keys as passive key grabs on the X server's root window: the server then sends their
// presses to this program whichever window has the focus, and the host hands them to the core.
#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/win/types.h"

namespace kp::ui::qt_host {

// Made and ended on the host's thread, whose event processing hands it the server's events;
// Grab may be called on any thread.
class DesktopHotKeys final : public QAbstractNativeEventFilter {
 public:
  DesktopHotKeys();
  ~DesktopHotKeys() override;
  DesktopHotKeys(const DesktopHotKeys&) = delete;
  DesktopHotKeys& operator=(const DesktopHotKeys&) = delete;

  // Grabs or releases the combination of MOD_* modifiers and virtual key; false when the key
  // is not on the keyboard or another program holds the combination.
  bool Grab(UINT modifiers, UINT vk, bool grab);

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  struct Grabbed {
    UINT vk = 0;
    xcb_keycode_t keycode = 0;
    uint16_t mask = 0;  // the X modifiers of the combination
  };

  // The modifier states a combination is grabbed in: with and without the locks.
  std::vector<uint16_t> LockVariants(uint16_t mask) const;
  void Ungrab(const Grabbed& key) const;

  xcb_connection_t* connection_ = nullptr;  // Qt's connection: the grabs' events come to it
  xcb_window_t root_ = 0;
  std::optional<uint16_t> num_lock_;  // the modifier bit of Num Lock, known from the first grab
  std::mutex lock_;
  std::vector<Grabbed> grabbed_;
};

}  // namespace kp::ui::qt_host
