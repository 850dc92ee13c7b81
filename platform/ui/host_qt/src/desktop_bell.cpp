// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/desktop_bell.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/ui/host_qt/src/x_connection.h"

namespace kp::ui::qt_host {

namespace {

constexpr uint32_t kPitchAndDuration = XCB_KB_BELL_PITCH | XCB_KB_BELL_DURATION;
// The protocol carries both as signed 16-bit numbers.
constexpr DWORD kLongestTone = 32767;

}  // namespace

bool RingDesktopBell(DWORD frequency, DWORD duration) {
  xcb_connection_t* const connection = QtXcbConnection();
  if (!connection) return false;
  const std::unique_ptr<xcb_get_keyboard_control_reply_t, decltype(&std::free)> previous(
      xcb_get_keyboard_control_reply(connection, xcb_get_keyboard_control(connection), nullptr), &std::free);
  if (!previous) return false;
  // The bell takes its pitch and duration from the keyboard's settings: set them for this
  // tone, ring, and put the user's back.
  const uint32_t tone[] = {std::min(frequency, kLongestTone), std::min(duration, kLongestTone)};
  const uint32_t kept[] = {previous->bell_pitch, previous->bell_duration};
  xcb_change_keyboard_control(connection, kPitchAndDuration, tone);
  xcb_bell(connection, 0);
  const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
      xcb_request_check(connection, xcb_change_keyboard_control_checked(connection, kPitchAndDuration, kept)),
      &std::free);
  if (error) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(duration));
  return true;
}

}  // namespace kp::ui::qt_host
