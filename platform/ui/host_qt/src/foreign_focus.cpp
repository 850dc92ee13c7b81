// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/foreign_focus.h"

#include <QGuiApplication>
#include <cstdlib>
#include <utility>

#include "platform/ui/host_qt/src/x_connection.h"

namespace kp::ui::qt_host {
namespace {

void SelectFocusChanges(xcb_connection_t* connection, uint32_t window_id, bool select) {
  xcb_generic_error_t* error = nullptr;
  xcb_get_window_attributes_reply_t* const attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window_id), &error);
  std::free(error);
  if (!attributes) return;
  const uint32_t mask = select ? attributes->your_event_mask | XCB_EVENT_MASK_FOCUS_CHANGE
                               : attributes->your_event_mask & ~uint32_t{XCB_EVENT_MASK_FOCUS_CHANGE};
  std::free(attributes);
  xcb_discard_reply(connection, xcb_change_window_attributes_checked(connection, window_id, XCB_CW_EVENT_MASK, &mask).sequence);
}

}  // namespace

void WatchForeignWindow(uint32_t window_id) {
  xcb_connection_t* const connection = QtXcbConnection();
  if (!connection) return;
  xcb_grab_button(connection, 0, window_id, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC,
                  XCB_NONE, XCB_NONE, XCB_BUTTON_INDEX_ANY, XCB_MOD_MASK_ANY);
  SelectFocusChanges(connection, window_id, true);
  xcb_flush(connection);
}

void UnwatchForeignWindow(uint32_t window_id) {
  xcb_connection_t* const connection = QtXcbConnection();
  if (!connection) return;
  xcb_discard_reply(connection, xcb_ungrab_button_checked(connection, XCB_BUTTON_INDEX_ANY, window_id, XCB_MOD_MASK_ANY).sequence);
  SelectFocusChanges(connection, window_id, false);
  xcb_flush(connection);
}

ForeignFocus::ForeignFocus(Calls calls) : connection_(QtXcbConnection()), calls_(std::move(calls)) {
  if (connection_) qGuiApp->installNativeEventFilter(this);
}

ForeignFocus::~ForeignFocus() {
  if (connection_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

void ForeignFocus::Give(uint32_t window_id, uint32_t top) {
  if (!connection_ || focused_ == window_id) return;
  SetFocus(window_id, top);
  xcb_flush(connection_);
}

void ForeignFocus::SetFocus(uint32_t window_id, uint32_t top) {
  focused_ = window_id;
  focused_top_ = top;
  xcb_discard_reply(connection_, xcb_set_input_focus_checked(connection_, XCB_INPUT_FOCUS_PARENT, window_id, XCB_CURRENT_TIME).sequence);
}

void ForeignFocus::TakeBack(uint32_t top) {
  if (!connection_ || !focused_ || focused_top_ != top) return;
  focused_ = 0;
  xcb_discard_reply(connection_, xcb_set_input_focus_checked(connection_, XCB_INPUT_FOCUS_PARENT, top, XCB_CURRENT_TIME).sequence);
  xcb_flush(connection_);
}

bool ForeignFocus::nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) {
  if (type != "xcb_generic_event_t") return false;
  const auto* const event = static_cast<const xcb_generic_event_t*>(message);
  switch (event->response_type & 0x7F) {
    case XCB_BUTTON_PRESS: return Pressed(*static_cast<const xcb_button_press_event_t*>(message));
    case XCB_FOCUS_OUT: return FocusLeft(*static_cast<const xcb_focus_out_event_t*>(message));
    case XCB_FOCUS_IN: return calls_.embedded(static_cast<const xcb_focus_in_event_t*>(message)->event);
    default: return false;
  }
}

// The server holds the pointer from the press on; the focus request and the replay reach it
// together, so that the press reaches the embedded window with the focus already there.
bool ForeignFocus::Pressed(const xcb_button_press_event_t& press) {
  if (!calls_.embedded(press.event)) return false;
  if (const uint32_t top = calls_.clicked(press.event); top != 0 && focused_ != press.event) SetFocus(press.event, top);
  xcb_allow_events(connection_, XCB_ALLOW_REPLAY_POINTER, press.time);
  xcb_flush(connection_);
  return true;
}

bool ForeignFocus::FocusLeft(const xcb_focus_out_event_t& event) {
  // The top-level window's focus went down into the embedded window: Qt keeps it as focused.
  if (focused_ && event.event == focused_top_ && event.detail == XCB_NOTIFY_DETAIL_INFERIOR) return true;
  if (!calls_.embedded(event.event)) return false;
  if (event.event != focused_ || event.detail == XCB_NOTIFY_DETAIL_INFERIOR || event.detail == XCB_NOTIFY_DETAIL_POINTER) return true;
  focused_ = 0;
  if (event.detail == XCB_NOTIFY_DETAIL_ANCESTOR) calls_.lost(event.event);
  return true;
}

}  // namespace kp::ui::qt_host
