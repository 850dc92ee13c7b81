// SPDX-License-Identifier: GPL-3.0-or-later
// The X server's keyboard map: which key (keycode) gives a key symbol.
#pragma once

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace kp::ui::qt_host {

// A key of the server's keyboard map and whether it needs Shift.
struct KeyStroke {
  xcb_keycode_t keycode = 0;
  bool shift = false;
};

class KeyboardMap {
 public:
  explicit KeyboardMap(xcb_connection_t* connection) {
    const xcb_setup_t* const setup = xcb_get_setup(connection);
    first_ = setup->min_keycode;
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    reply_.reset(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
  }

  // The key in the first or second column (plain or with Shift) that gives the key symbol.
  std::optional<KeyStroke> Find(xcb_keysym_t keysym) const {
    if (!reply_) return std::nullopt;
    const xcb_keysym_t* const syms = xcb_get_keyboard_mapping_keysyms(reply_.get());
    const int per_key = reply_->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(reply_.get());
    for (int column = 0; column < std::min(per_key, 2); ++column) {
      for (int at = column; at < total; at += per_key) {
        if (syms[at] == keysym) return KeyStroke{static_cast<xcb_keycode_t>(first_ + at / per_key), column == 1};
      }
    }
    return std::nullopt;
  }

 private:
  struct FreeReply {
    void operator()(xcb_get_keyboard_mapping_reply_t* reply) const { free(reply); }
  };
  xcb_keycode_t first_ = 0;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeReply> reply_;
};

}  // namespace kp::ui::qt_host
