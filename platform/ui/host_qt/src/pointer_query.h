// SPDX-License-Identifier: GPL-3.0-or-later
// Questions for the pointer's position that the X server answers later: the question is sent
// at once and its answer read when it is needed, on any thread, so that the asking thread does
// not wait for the round trip. The position is the one Qt's cursor gives, on the root window of
// the screen that Qt shows on.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

#include "platform/win/types.h"

namespace kp::ui::qt_host {

class PointerQuery {
 public:
  // On the application's X connection; none on another platform, or when Qt's coordinates are
  // scaled from the server's pixels.
  PointerQuery();

  // The question's number; none without a connection.
  std::optional<uint32_t> Ask() const;
  // The position the server answered; none when the connection broke.
  std::optional<POINT> Answer(uint32_t question) const;
  // Lets the server's answer go unread.
  void Drop(uint32_t question) const;

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

}  // namespace kp::ui::qt_host
