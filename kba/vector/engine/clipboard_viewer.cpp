// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/engine/clipboard_viewer.h"

#include <vector>

#include "kba/orv_document.h"
#include "kba/orv_tool_host.h"
#include "kba/vector/engine/engine_state.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kClassName[] = L"{9957A07B-4400-4298-9665-7CD440679B64}";
bool g_class_registered = false;

// Every registered document's tools hear that the clipboard changed. The list is copied first: a
// tool may open or close a document while it answers.
void TellDocumentsOfClipboardChange() {
  const std::vector<IUnknown*> documents = g_kvd_engine.documents;
  for (IUnknown* document : documents) {
    KvdToolSendEventToDocument(document, nullptr, kEventClipboardChanged, nullptr);
  }
}

// Passes both chain messages on to the next viewer, mending the chain when that one leaves.
LRESULT ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  KvdEngineState& engine = g_kvd_engine;
  if (message == WM_CHANGECBCHAIN) {
    if (reinterpret_cast<HWND>(wParam) == engine.next_viewer) {
      engine.next_viewer = reinterpret_cast<HWND>(lParam);
    } else if (engine.next_viewer) {
      SendMessageW(engine.next_viewer, message, wParam, lParam);
    }
    return 0;
  }
  if (message == WM_DRAWCLIPBOARD) {
    TellDocumentsOfClipboardChange();
    if (engine.next_viewer) SendMessageW(engine.next_viewer, message, wParam, lParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

bool KvdJoinClipboardChain() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = ViewerProc;
  window_class.lpszClassName = kClassName;
  // A class of that name registered by someone else stays theirs.
  g_class_registered = RegisterClassW(&window_class) != 0;
  const HWND hwnd = CreateWindowExW(0, kClassName, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) {
    if (g_class_registered) UnregisterClassW(kClassName, nullptr);
    g_class_registered = false;
    return false;
  }
  g_kvd_engine.clipboard_viewer = hwnd;
  g_kvd_engine.next_viewer = SetClipboardViewer(hwnd);
  return true;
}

void KvdLeaveClipboardChain() {
  KvdEngineState& engine = g_kvd_engine;
  ChangeClipboardChain(engine.clipboard_viewer, engine.next_viewer);
  DestroyWindow(engine.clipboard_viewer);
  engine.clipboard_viewer = engine.next_viewer = nullptr;
  if (g_class_registered) UnregisterClassW(kClassName, nullptr);
  g_class_registered = false;
}
