// SPDX-License-Identifier: GPL-3.0-or-later
// Another desktop program for the foreign window tests, a plain X client: it makes a mapped
// window of 400x300 filled with RGB (30, 160, 90), prints "window <id>" and then, one a line,
// "parent <id>" whenever the window is given another parent. On "quit" on its input it
// destroys its window itself, prints "bye" and exits with 0; it exits with 3 when someone else
// destroyed its window, and with 2 when the window was gone at "quit".
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

uint32_t Colour(xcb_connection_t* connection, const xcb_screen_t* screen) {
  xcb_alloc_color_reply_t* const reply = xcb_alloc_color_reply(
      connection, xcb_alloc_color(connection, screen->default_colormap, 30 * 257, 160 * 257, 90 * 257), nullptr);
  const uint32_t pixel = reply ? reply->pixel : screen->white_pixel;
  std::free(reply);
  return pixel;
}

bool WindowExists(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_geometry_reply_t* const reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  std::free(reply);
  return reply != nullptr;
}

// Reads the events queued now; false once the window was destroyed.
bool ReadEvents(xcb_connection_t* connection, xcb_window_t window) {
  while (xcb_generic_event_t* const event = xcb_poll_for_event(connection)) {
    const uint8_t type = event->response_type & 0x7F;
    bool destroyed = false;
    if (type == XCB_REPARENT_NOTIFY) {
      const auto* const reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
      if (reparent->window == window) std::printf("parent %u\n", reparent->parent);
    } else if (type == XCB_DESTROY_NOTIFY) {
      destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window;
    }
    std::free(event);
    std::fflush(stdout);
    if (destroyed) return false;
  }
  return true;
}

}  // namespace

int main() {
  xcb_connection_t* const connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) return 1;
  const xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window = xcb_generate_id(connection);
  const uint32_t values[] = {Colour(connection, screen), XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 600, 500, 400, 300, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_map_window(connection, window);
  xcb_flush(connection);
  std::printf("window %u\n", window);
  std::fflush(stdout);

  std::string input;
  pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(connection), POLLIN, 0}};
  while (poll(watched, 2, -1) >= 0) {
    if (!ReadEvents(connection, window)) return 3;
    if (!(watched[0].revents & (POLLIN | POLLHUP))) continue;
    char buffer[64];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) return 4;
    input.append(buffer, static_cast<size_t>(got));
    if (input.find("quit\n") == std::string::npos) continue;
    if (!ReadEvents(connection, window) || !WindowExists(connection, window)) return 2;
    xcb_destroy_window(connection, window);
    xcb_disconnect(connection);
    std::printf("bye\n");
    return 0;
  }
  return 1;
}
