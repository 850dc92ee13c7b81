// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/focus.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/hook_chain.h"
#include "platform/ui/core/src/message_send.h"
#include "platform/ui/core/src/window_pos.h"
#include "platform/ui/window_host.h"

namespace kp::ui {
namespace {

std::atomic<HWND> g_foreground{nullptr};

// Each thread's focus and active window as the other threads see them: keyboard input is
// routed on the host's thread to the thread of the foreground window.
struct PublishedInput {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
};
std::mutex g_published_lock;
// Built on first use, so that loading the library builds nothing, and never destroyed: it
// holds only memory.
std::unordered_map<DWORD, PublishedInput>& Published() {
  static auto* const published = new std::unordered_map<DWORD, PublishedInput>;
  return *published;
}

// The calling thread's input state, published while the thread lives.
struct OwnInput {
  ThreadInput input;
  ~OwnInput() {
    const std::lock_guard lock(g_published_lock);
    Published().erase(CurrentThreadId());
  }
};
thread_local OwnInput t_own;
thread_local ThreadInput& t_input = t_own.input;

// The host hears of every change of the foreground window, so that the desktop's focus follows
// it whichever thread made it.
void TellHostOfForeground() {
  if (WindowHost* const host = CurrentWindowHost()) host->ForegroundChanged();
}

void SetForeground(HWND hwnd) {
  if (g_foreground.exchange(hwnd) != hwnd) TellHostOfForeground();
}

// No foreground window when it was `hwnd`.
void ClearForeground(HWND hwnd) {
  HWND expected = hwnd;
  if (g_foreground.compare_exchange_strong(expected, nullptr)) TellHostOfForeground();
}

void Publish() {
  const std::lock_guard lock(g_published_lock);
  Published()[CurrentThreadId()] = PublishedInput{t_input.focus, t_input.active, t_input.capture};
}

bool InTree(HWND root, HWND hwnd) { return hwnd && (hwnd == root || IsChild(root, hwnd)); }

// A window that can take the focus: one of this thread's, enabled and not minimized, with
// no disabled or minimized ancestor.
bool Focusable(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  if (!window || window->thread != CurrentThreadId()) return false;
  for (; window && window->handle != DesktopHandle(); window = FindWindowLocked(window->parent)) {
    if (window->style & (WS_DISABLED | WS_MINIMIZE)) return false;
  }
  return true;
}

HWND RootOf(HWND hwnd) { return GetAncestor(hwnd, GA_ROOT); }

HWND ChangeFocus(HWND hwnd) {
  ThreadInput& input = t_input;
  const HWND old = input.focus;
  if (hwnd == old) return old;
  if (hwnd && !Focusable(hwnd)) return nullptr;
  if (CallHookChain(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old))) {
    return nullptr;
  }
  if (hwnd) {
    const HWND root = RootOf(hwnd);
    if (root && root != input.active) ActivateWindow(root, false);
    if (!IsWindow(hwnd)) return nullptr;
  }
  const HWND previous = input.focus;
  input.focus = hwnd;
  Publish();
  if (previous && IsWindow(previous)) SendToWindow(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && input.focus == hwnd) SendToWindow(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  if (WindowHost* const host = CurrentWindowHost(); host && input.focus == hwnd) host->KeyboardFocusMoved(hwnd);
  return previous;
}

WPARAM ActivateParam(WORD state, HWND hwnd) {
  return MAKEWPARAM(state, static_cast<WORD>(hwnd && IsIconic(hwnd) ? 1 : 0));
}

void BringToTop(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  LinkWindow(DesktopWindowLocked(), hwnd, HWND_TOP);
}

HWND SetCaptureImpl(HWND hwnd) {
  ThreadInput& input = t_input;
  const HWND old = input.capture;
  input.capture = hwnd;
  Publish();
  if (old && old != hwnd && IsWindow(old)) SendToWindow(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

}  // namespace

ThreadInput& CurrentInput() { return t_input; }
HWND ThreadFocus() { return t_input.focus; }
HWND ThreadActive() { return t_input.active; }
HWND ThreadCapture() { return t_input.capture; }

KeyboardWindows KeyboardTarget() {
  const HWND foreground = g_foreground.load();
  const DWORD thread = foreground ? WindowThread(foreground) : 0;
  if (thread && thread != CurrentThreadId()) {
    const std::lock_guard lock(g_published_lock);
    const auto& published = Published();
    const auto found = published.find(thread);
    if (found != published.end()) return KeyboardWindows{found->second.focus, found->second.active};
  }
  return KeyboardWindows{t_input.focus, t_input.active};
}

bool IsActiveForeground(HWND top) {
  if (g_foreground.load() != top) return false;
  const DWORD thread = WindowThread(top);
  if (thread == CurrentThreadId()) return t_input.active == top;
  const std::lock_guard lock(g_published_lock);
  const auto& published = Published();
  const auto found = published.find(thread);
  return found != published.end() && found->second.active == top;
}

void ActivateForeground(HWND top, bool mouse) {
  SetForeground(top);
  // The window's own thread activates it, with its own focus and active window.
  RunOnWindowThread(top, [top, mouse] {
    if (IsWindow(top) && WindowThread(top) == CurrentThreadId()) ActivateWindow(top, mouse);
  });
}

HWND NextToActivate(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  const Window* owner = window ? FindWindowLocked(window->owner) : nullptr;
  if (owner && VisibleLocked(*owner) && !owner->destroying) return owner->handle;
  for (HWND top : DesktopWindowLocked().children) {
    const Window* candidate = FindWindowLocked(top);
    if (top != hwnd && candidate && candidate->thread == CurrentThreadId() && VisibleLocked(*candidate) &&
        !(candidate->style & WS_DISABLED) && !candidate->destroying) {
      return top;
    }
  }
  return nullptr;
}

void ActivateWindow(HWND hwnd, bool mouse) {
  ThreadInput& input = t_input;
  const HWND old = input.active;
  if (old == hwnd) return;
  CBTACTIVATESTRUCT cbt{mouse, old};
  if (hwnd &&
      CallHookChain(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) {
    return;
  }
  input.active = hwnd;
  Publish();
  // The foreground goes with the activation; a thread that deactivates its foreground window
  // leaves the process without one.
  if (hwnd) {
    SetForeground(hwnd);
  } else if (old) {
    ClearForeground(old);
  }
  if (old && IsWindow(old)) {
    SendToWindow(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hwnd));
    SendToWindow(old, WM_ACTIVATE, ActivateParam(WA_INACTIVE, old), reinterpret_cast<LPARAM>(hwnd));
  }
  if (old && InTree(old, input.focus)) ChangeFocus(nullptr);
  if (!hwnd || input.active != hwnd) return;
  BringToTop(hwnd);
  SendToWindow(hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
  SendToWindow(hwnd, WM_ACTIVATE, ActivateParam(mouse ? WA_CLICKACTIVE : WA_ACTIVE, hwnd), reinterpret_cast<LPARAM>(old));
}

void LeaveDyingTree(HWND root) {
  ThreadInput& input = t_input;
  if (InTree(root, input.capture)) ReleaseCapture();
  const bool top_level = GetAncestor(root, GA_PARENT) == GetDesktopWindow();
  if (top_level && input.active == root) ActivateWindow(NextToActivate(root), false);
  if (InTree(root, input.focus)) ChangeFocus(top_level ? nullptr : GetAncestor(root, GA_PARENT));
  if (InTree(root, input.focus)) input.focus = nullptr;
  Publish();
}

void ForgetWindow(HWND hwnd) {
  ThreadInput& input = t_input;
  for (HWND* slot : {&input.focus, &input.active, &input.capture, &input.mouse_window, &input.tracked}) {
    if (*slot == hwnd) *slot = nullptr;
  }
  Publish();
  ClearForeground(hwnd);
}

}  // namespace kp::ui

HWND SetCapture(HWND hWnd) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&]() -> HWND {
    if (hWnd && kp::ui::WindowThread(hWnd) != kp::ui::CurrentThreadId()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    return kp::ui::SetCaptureImpl(hWnd);
  });
}

BOOL ReleaseCapture() {
  return kp::ui::RunGuarded<BOOL>(FALSE, [] {
    kp::ui::SetCaptureImpl(nullptr);
    return TRUE;
  });
}

HWND GetCapture() { return kp::ui::ThreadCapture(); }

BOOL GetGUIThreadInfo(DWORD idThread, GUITHREADINFO* pgui) {
  if (!pgui || pgui->cbSize != sizeof(GUITHREADINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::lock_guard lock(kp::ui::g_published_lock);
  const auto& published = kp::ui::Published();
  const auto found = published.find(idThread);
  if (found == published.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pgui = GUITHREADINFO{};
  pgui->cbSize = sizeof(GUITHREADINFO);
  pgui->hwndActive = found->second.active;
  pgui->hwndFocus = found->second.focus;
  pgui->hwndCapture = found->second.capture;
  return TRUE;
}

HWND SetFocus(HWND hWnd) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&] { return kp::ui::ChangeFocus(hWnd); });
}

HWND GetFocus() { return kp::ui::ThreadFocus(); }

HWND SetActiveWindow(HWND hWnd) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&]() -> HWND {
    const HWND old = kp::ui::ThreadActive();
    if (hWnd && (kp::ui::WindowThread(hWnd) != kp::ui::CurrentThreadId() ||
                 GetAncestor(hWnd, GA_PARENT) != GetDesktopWindow())) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    kp::ui::ActivateWindow(hWnd, false);
    return old;
  });
}

HWND GetActiveWindow() { return kp::ui::ThreadActive(); }

BOOL SetForegroundWindow(HWND hWnd) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    const HWND root = GetAncestor(hWnd, GA_ROOT);
    if (!root) return FALSE;
    kp::ui::ActivateForeground(root, false);
    return TRUE;
  });
}

HWND GetForegroundWindow() { return kp::ui::g_foreground.load(); }
