// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>

#include "platform/ui/clipboard.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace {

// The chain itself is kept by its viewers; the process knows only its head.
std::atomic<HWND> g_first_viewer{nullptr};

}  // namespace

// The returned handle is the viewer that headed the chain before, which the new viewer must keep
// to pass messages on. It is null for the first viewer too, where no error is set.
HWND SetClipboardViewer(HWND viewer) {
  if (!viewer || !IsWindow(viewer)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const HWND previous = g_first_viewer.exchange(viewer);
  PostMessageW(viewer, WM_DRAWCLIPBOARD, 0, 0);
  return previous;
}

BOOL ChangeClipboardChain(HWND remove, HWND next) {
  if (!remove) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  HWND first = remove;
  // On failure the exchange loads the actual head into `first`, so the message below goes to the
  // head, and the viewers unlink `remove` among themselves.
  if (g_first_viewer.compare_exchange_strong(first, next)) return TRUE;
  if (first && IsWindow(first)) {
    SendMessageW(first, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(remove), reinterpret_cast<LPARAM>(next));
  }
  return TRUE;
}

HWND GetClipboardViewer() { return g_first_viewer.load(); }

namespace kp::ui {

void NotifyClipboardViewers() {
  const HWND first = g_first_viewer.load();
  // Only the head is told, and by a posted message, so closing the clipboard never waits for a
  // viewer.
  if (first && IsWindow(first)) PostMessageW(first, WM_DRAWCLIPBOARD, 0, 0);
}

}  // namespace kp::ui
