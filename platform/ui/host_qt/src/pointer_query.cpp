// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/pointer_query.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

#include "platform/ui/host_qt/src/x_connection.h"

namespace kp::ui::qt_host {
namespace {

// Whether Qt's screen coordinates are the server's pixels, as they are without scaling.
bool UnscaledScreens() {
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->devicePixelRatio() != 1.0) return false;
  }
  return true;
}

// The root window of the screen the display names, which Qt shows on.
xcb_window_t DisplayRoot(xcb_connection_t* connection) {
  char* host = nullptr;
  int display = 0;
  int number = 0;
  if (xcb_parse_display(nullptr, &host, &display, &number)) std::free(host);
  auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (; screen.rem && number > 0; --number) xcb_screen_next(&screen);
  return screen.rem ? screen.data->root : 0;
}

}  // namespace

PointerQuery::PointerQuery() {
  xcb_connection_t* const connection = QtXcbConnection();
  if (!connection || !UnscaledScreens()) return;
  root_ = DisplayRoot(connection);
  if (root_ != 0) connection_ = connection;
}

std::optional<uint32_t> PointerQuery::Ask() const {
  if (!connection_) return std::nullopt;
  const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(connection_, root_);
  // Sent now, the server answers with the position it has right after the question.
  xcb_flush(connection_);
  return cookie.sequence;
}

std::optional<POINT> PointerQuery::Answer(uint32_t question) const {
  xcb_query_pointer_reply_t* const reply = xcb_query_pointer_reply(connection_, {question}, nullptr);
  if (!reply) return std::nullopt;
  const POINT position{reply->root_x, reply->root_y};
  std::free(reply);
  return position;
}

void PointerQuery::Drop(uint32_t question) const { xcb_discard_reply(connection_, question); }

}  // namespace kp::ui::qt_host
