// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/foreign_windows.h"

#include <xcb/xcb.h>

#include <QPointer>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/ui/host_qt/src/desktop_host.h"
#include "platform/ui/host_qt/src/foreign_focus.h"
#include "platform/ui/host_qt/src/native_child.h"
#include "platform/ui/host_qt/src/x_connection.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace kp::ui::qt_host {
namespace {

// Whether the id names an existing window of another program that is no root window.
bool IsOtherProgramsWindow(xcb_connection_t* connection, uint32_t id) {
  const xcb_setup_t* const setup = xcb_get_setup(connection);
  if ((id & ~setup->resource_id_mask) == setup->resource_id_base) return false;  // one of ours
  for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
    if (screen.data->root == id) return false;
  }
  xcb_generic_error_t* error = nullptr;
  xcb_get_window_attributes_reply_t* const reply =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), &error);
  std::free(error);
  std::free(reply);
  return reply != nullptr;
}

// The embedding: it owns the desktop's stand-in for the other program's window.
class DesktopForeignWindow final : public ForeignWindow {
 public:
  explicit DesktopForeignWindow(QWindow* window) : window_(window) {}
  ~DesktopForeignWindow() override {
    if (!window_) return;
    DetachNativeChild(*window_);
    delete window_.data();
  }
  DesktopForeignWindow(const DesktopForeignWindow&) = delete;
  DesktopForeignWindow& operator=(const DesktopForeignWindow&) = delete;

 private:
  QPointer<QWindow> window_;
};

// Whether the window is unmapped and a child of the root window.
bool IsWithdrawn(xcb_connection_t* connection, uint32_t id) {
  xcb_query_tree_reply_t* const tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
  xcb_get_window_attributes_reply_t* const attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
  const bool withdrawn = !tree || !attributes ||
                         (tree->parent == tree->root && attributes->map_state == XCB_MAP_STATE_UNMAPPED);
  std::free(tree);
  std::free(attributes);
  return withdrawn;
}

}  // namespace

void WaitUntilWithdrawn(uint32_t window_id) {
  constexpr auto kLongest = std::chrono::seconds(3);
  xcb_connection_t* const connection = QtXcbConnection();
  if (!connection) return;
  xcb_flush(connection);
  const auto end = std::chrono::steady_clock::now() + kLongest;
  while (!IsWithdrawn(connection, window_id) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::unique_ptr<ForeignWindow> EmbedDesktopForeignWindow(DesktopHost& host, HWND child, uint32_t window_id) {
  xcb_connection_t* const connection = QtXcbConnection();
  if (!host.OnHostThread() || !connection) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (IsNativeChild(window_id) || !IsOtherProgramsWindow(connection, window_id)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Hidden first, as the desktop's stand-in for it starts: the host then maps it when its child
  // shows, and unmaps it when the child hides.
  xcb_unmap_window(connection, window_id);
  std::unique_ptr<QWindow> window(QWindow::fromWinId(window_id));
  if (!window) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Should this program end without handing the window back, the server does it.
  xcb_change_save_set(connection, XCB_SET_MODE_INSERT, window_id);
  if (!AttachForeignChild(host, child, *window)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  WatchForeignWindow(window_id);
  return std::make_unique<DesktopForeignWindow>(window.release());
}

}  // namespace kp::ui::qt_host
