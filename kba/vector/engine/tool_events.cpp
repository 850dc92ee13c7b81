// SPDX-License-Identifier: GPL-3.0-or-later
// Window messages of the views as tool events, and the process-wide state of the modifier keys
// kept from the engine's hooks on its main thread.
#include "kba/tool_events.h"

#include <atomic>

#include "kba/engine_services.h"
#include "kba/vector/engine/engine_state.h"
#include "platform/ui/hooks.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"

namespace {

// The modifier bits are read by tool hosts on their documents' threads while the main thread
// changes them.
std::atomic<uint32_t> g_modifiers{0};
IOrvToolHost* g_tracked_host = nullptr;  // one reference held
HHOOK g_message_hook = nullptr;
HHOOK g_call_hook = nullptr;

constexpr LPARAM kExtendedKey = LPARAM{1} << 24;
// The order in which every held modifier goes up when the tracked host changes.
constexpr uint32_t kReleaseOrder[] = {kModifierShift,    kModifierLeftCtrl,  kModifierLeftAlt,
                                      kModifierRightCtrl, kModifierRightAlt, kModifierSpace};

bool Held(uint32_t bit) { return (g_modifiers.load() & bit) != 0; }

void SendModifier(uint32_t code, uint32_t bit) {
  if (!g_tracked_host) return;
  tagTOOLEVENT_KEY record{sizeof record, 0, bit};
  KvdToolSendEvent(g_tracked_host, nullptr, code, &record);
}

void Press(uint32_t bit) {
  if (Held(bit)) return;
  g_modifiers.fetch_or(bit);
  SendModifier(kToolModifierDown, bit);
}

void Release(uint32_t bit) {
  if (!Held(bit)) return;
  g_modifiers.fetch_and(~bit);
  SendModifier(kToolModifierUp, bit);
}

bool Down(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// The keyboard may have changed where no message of ours saw it.
void ConfirmModifiers() {
  if (!Down(VK_SHIFT)) Release(kModifierShift);
  if (!Down(VK_CONTROL)) {
    Release(kModifierLeftCtrl);
    Release(kModifierRightCtrl);
  }
  if (!Down(VK_MENU)) {
    Release(kModifierLeftAlt);
    Release(kModifierRightAlt);
  }
  if (!Down(VK_SPACE)) Release(kModifierSpace);
}

// A mouse message's key flags tell Ctrl and Shift.
void SyncWithMouseFlags(WPARAM flags) {
  if (!(flags & MK_CONTROL)) {
    Release(kModifierLeftCtrl);
    Release(kModifierRightCtrl);
  } else if (!Held(kModifierLeftCtrl | kModifierRightCtrl)) {
    Press(kModifierLeftCtrl);
  }
  if (flags & MK_SHIFT) {
    Press(kModifierShift);
  } else {
    Release(kModifierShift);
  }
  ConfirmModifiers();
}

// The modifier bit of a key message's key, 0 for a key that is no modifier.
uint32_t ModifierOfKey(const MSG& message) {
  const bool extended = (message.lParam & kExtendedKey) != 0;
  switch (message.wParam) {
    case VK_SHIFT: return kModifierShift;
    case VK_CONTROL: return extended ? kModifierRightCtrl : kModifierLeftCtrl;
    case VK_MENU: return extended ? kModifierRightAlt : kModifierLeftAlt;
    case VK_SPACE: return kModifierSpace;
    default: return 0;
  }
}

void TrackKeyMessage(const MSG& message) {
  const uint32_t bit = ModifierOfKey(message);
  switch (message.message) {
    case WM_KEYDOWN:
      if (bit) Press(bit);
      break;
    case WM_SYSKEYDOWN:
      if (message.wParam == VK_MENU) {
        Press(bit);
      } else if (Held(kModifierRightAlt)) {
        // The system takes the key with Alt: Alt's own key-up never comes to us.
        Release(kModifierRightAlt);
      } else if (Held(kModifierLeftAlt)) {
        Release(kModifierLeftAlt);
      } else if (bit) {
        Release(bit);
      }
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (bit) Release(bit);
      break;
    default: break;
  }
}

LRESULT PostedMessageHook(int code, WPARAM remove, LPARAM lParam) {
  // A look into the queue leaves the message there: it counts when it is taken.
  if (code == HC_ACTION && (remove & PM_REMOVE) && lParam) TrackKeyMessage(*reinterpret_cast<const MSG*>(lParam));
  return CallNextHookEx(g_message_hook, code, remove, lParam);
}

LRESULT SentMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent && sent->message == WM_ACTIVATEAPP && sent->wParam == 0) {
    // Another application takes the keyboard: its key-ups never come here.
    for (uint32_t bit : {kModifierLeftCtrl, kModifierRightCtrl, kModifierShift, kModifierLeftAlt, kModifierRightAlt,
                         kModifierSpace}) {
      Release(bit);
    }
  }
  return CallNextHookEx(g_call_hook, code, wParam, lParam);
}

void DropTrackedHost() {
  if (!g_tracked_host) return;
  for (uint32_t bit : kReleaseOrder) Release(bit);
  g_modifiers.store(0);
  g_tracked_host->Release();
  g_tracked_host = nullptr;
}

HRESULT SendMouse(IOrvToolHost* host, IOrvTool* tool, IOrvView* view, uint32_t code, LPARAM at) {
  tagTOOLEVENT_MOUSE record{sizeof record, 1, view, GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  return KvdToolSendEvent(host, tool, code, &record);
}

uint32_t ButtonEvent(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: return kToolLeftDown;
    case WM_LBUTTONUP: return kToolLeftUp;
    case WM_LBUTTONDBLCLK: return kToolLeftDouble;
    case WM_RBUTTONDOWN: return kToolRightDown;
    case WM_RBUTTONUP: return kToolRightUp;
    case WM_RBUTTONDBLCLK: return kToolRightDouble;
    case WM_MBUTTONDOWN: return kToolMiddleDown;
    case WM_MBUTTONUP: return kToolMiddleUp;
    case WM_MBUTTONDBLCLK: return kToolMiddleDouble;
    default: return 0;
  }
}

// The moves queued behind a move are older than what the tools should see: the last one stands
// for all of them.
MSG LatestMove(const MSG& message) {
  MSG latest = message;
  MSG next{};
  while (PeekMessageW(&next, message.hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) latest = next;
  return latest;
}

HRESULT TranslateWheel(IOrvView* view, IOrvToolHost* host, IOrvTool* tool, const MSG& message) {
  POINT at{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
  ScreenToClient(message.hwnd, &at);
  tagTOOLEVENT_WHEEL record{sizeof record, 1, view, at.x, at.y, GET_WHEEL_DELTA_WPARAM(message.wParam)};
  return KvdToolSendEvent(host, tool, kToolMouseWheel, &record);
}

uint32_t KeyCode(WPARAM vk) {
  switch (vk) {
    case VK_ESCAPE: return kToolKeyEscape;
    case VK_RETURN: return kToolKeyReturn;
    case VK_BACK: return kToolKeyBackspace;
    case VK_TAB: return kToolKeyTab;
    case VK_PRIOR: return kToolKeyPageUp;
    case VK_NEXT: return kToolKeyPageDown;
    case VK_HOME: return kToolKeyHome;
    case VK_END: return kToolKeyEnd;
    case VK_INSERT: return kToolKeyInsert;
    case VK_DELETE: return kToolKeyDelete;
    case VK_LEFT: return kToolKeyLeft;
    case VK_RIGHT: return kToolKeyRight;
    case VK_UP: return kToolKeyUp;
    case VK_DOWN: return kToolKeyDown;
    case VK_APPS: return kToolKeyApplications;
    default: break;
  }
  if (vk >= VK_F1 && vk <= VK_F12) return kToolKeyF1 + static_cast<uint32_t>(vk - VK_F1);
  return 0;
}

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSEWHEEL; }

// Whether a waiting key message changes a modifier's state.
bool KeyChangesModifier(const MSG& message) {
  const uint32_t bit = ModifierOfKey(message);
  if (!bit) return false;
  const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  return down != Held(bit);
}

// A timer of the window that has the capture while the cursor is in its auto-scroll margin.
bool AutoScrollTimerWaits() {
  const HWND capture = GetCapture();
  MSG waiting{};
  return capture && PeekMessageW(&waiting, capture, WM_TIMER, WM_TIMER, PM_NOREMOVE) &&
         KvdDetectAutoScrolling(capture, nullptr) != 0;
}

}  // namespace

HRESULT KvdInstallToolHooks() {
  const DWORD main_thread = g_kvd_engine.main_thread;
  g_message_hook = SetWindowsHookExW(WH_GETMESSAGE, PostedMessageHook, nullptr, main_thread);
  g_call_hook = SetWindowsHookExW(WH_CALLWNDPROC, SentMessageHook, nullptr, main_thread);
  if (g_message_hook && g_call_hook) return S_OK;
  KvdRemoveToolHooks();
  return E_FAIL;
}

void KvdRemoveToolHooks() {
  if (g_message_hook) UnhookWindowsHookEx(g_message_hook);
  if (g_call_hook) UnhookWindowsHookEx(g_call_hook);
  g_message_hook = nullptr;
  g_call_hook = nullptr;
}

HRESULT KvdTranslateWindowMessage(IOrvView* view, IOrvToolHost* host, IOrvTool* tool, const MSG* message) {
  if (!message) return S_FALSE;
  uint32_t code = 0;
  switch (message->message) {
    case WM_SIZE: code = kToolViewSized; break;
    case WM_ACTIVATE: code = LOWORD(message->wParam) != WA_INACTIVE ? kToolViewActive : kToolViewInactive; break;
    case WM_SETCURSOR: code = kToolSetCursor; break;
    case WM_TIMER: {
      tagTOOLEVENT_TIMER record{sizeof record, 1, view, static_cast<uint64_t>(message->wParam)};
      return KvdToolSendEvent(host, tool, kToolTimer, &record);
    }
    default: return S_FALSE;
  }
  tagORVEVENT_VIEW record{sizeof record, 1, view};
  return KvdToolSendEvent(host, tool, code, &record);
}

HRESULT KvdTranslateMouseMessage(IOrvView* view, IOrvToolHost* host, IOrvTool* tool, const MSG* message) {
  if (!message || !IsMouseMessage(message->message)) return S_FALSE;
  if (message->message == WM_MOUSEMOVE) {
    const MSG latest = LatestMove(*message);
    SyncWithMouseFlags(latest.wParam);
    return SendMouse(host, tool, view, kToolMouseMove, latest.lParam);
  }
  SyncWithMouseFlags(LOWORD(message->wParam));
  if (message->message == WM_MOUSEWHEEL) return TranslateWheel(view, host, tool, *message);
  const uint32_t code = ButtonEvent(message->message);
  return code ? SendMouse(host, tool, view, code, message->lParam) : S_FALSE;
}

HRESULT KvdTranslateCharMessage(IOrvView*, IOrvToolHost* host, IOrvTool* tool, const MSG* message) {
  if (!message) return S_FALSE;
  uint32_t code = 0;
  switch (message->message) {
    case WM_CHAR:
    case WM_SYSCHAR: code = kToolChar; break;
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR: code = kToolDeadChar; break;
    default: return S_FALSE;
  }
  const auto character = static_cast<uint32_t>(message->wParam & 0xFFFF);
  // Alt without Ctrl makes a menu shortcut, and control characters come as keys.
  const bool menu_shortcut = Down(VK_MENU) && !Down(VK_CONTROL);
  if (menu_shortcut || character < 32) return S_FALSE;
  tagTOOLEVENT_KEY record{sizeof record, 0, character};
  return KvdToolSendEvent(host, tool, code, &record);
}

HRESULT KvdTranslateKeyMessage(const MSG* message) {
  if (!message) return S_FALSE;
  switch (message->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const uint32_t code = KeyCode(message->wParam);
      if (!code) return S_FALSE;
      tagTOOLEVENT_KEY record{sizeof record, 0, code};
      return KvdToolSendEvent(g_tracked_host, nullptr, kToolKey, &record);
    }
    case WM_SYSKEYUP: return message->wParam == VK_MENU ? S_OK : S_FALSE;
    default: return S_FALSE;
  }
}

HRESULT KvdSetKeyTrackingHost(IOrvToolHost* host) {
  DropTrackedHost();
  g_tracked_host = host;
  if (host) host->AddRef();
  return S_OK;
}

HRESULT KvdReleaseKeyTracking(IOrvToolHost* host) {
  if (!host || host != g_tracked_host) return S_FALSE;
  DropTrackedHost();
  return S_OK;
}

HRESULT KvdGetModifierState(uint32_t* out) {
  if (!out) return E_INVALIDARG;
  *out = g_modifiers.load();
  return S_OK;
}

int KvdIsInputPending() {
  if (AutoScrollTimerWaits()) return 1;
  MSG waiting{};
  if (PeekMessageW(&waiting, nullptr, WM_MOUSEFIRST, WM_MOUSEWHEEL, PM_NOREMOVE)) return 1;
  // The character messages lie between the key messages.
  const bool key_waits = PeekMessageW(&waiting, nullptr, WM_KEYDOWN, WM_KEYUP, PM_NOREMOVE) ||
                         PeekMessageW(&waiting, nullptr, WM_SYSKEYDOWN, WM_SYSKEYUP, PM_NOREMOVE);
  return key_waits && KeyChangesModifier(waiting) ? 1 : 0;
}
