// SPDX-License-Identifier: GPL-3.0-or-later
// DoDragDrop, the drop-target registry and drags that the host runs on the desktop.
#include <map>
#include <mutex>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/ole.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace kp::ui {
namespace {

std::mutex g_targets_lock;
std::map<HWND, IDropTarget*> g_targets;  // one reference each
DragHost* g_drag_host = nullptr;

// The registered target of the window or its nearest ancestor, with a reference.
ComPtr<IDropTarget> TargetAt(POINT screen, HWND* window) {
  std::lock_guard lock(g_targets_lock);
  for (HWND hwnd = WindowFromPoint(screen); hwnd; hwnd = GetParent(hwnd)) {
    if (const auto found = g_targets.find(hwnd); found != g_targets.end()) {
      *window = hwnd;
      return ComPtr<IDropTarget>(found->second);
    }
  }
  *window = nullptr;
  return nullptr;
}

DWORD KeyState() {
  DWORD keys = 0;
  const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  if (down(VK_LBUTTON)) keys |= MK_LBUTTON;
  if (down(VK_RBUTTON)) keys |= MK_RBUTTON;
  if (down(VK_MBUTTON)) keys |= MK_MBUTTON;
  if (down(VK_SHIFT)) keys |= MK_SHIFT;
  if (down(VK_CONTROL)) keys |= MK_CONTROL;
  if (down(VK_MENU)) keys |= MK_ALT;
  return static_cast<DWORD>(keys);
}

// Where a drag stands over the process's windows: the target under the cursor, entered, and
// the effect it chose last.
struct Hover {
  ComPtr<IDropTarget> target;
  HWND window = nullptr;
  DWORD effect = DROPEFFECT_NONE;

  // Enters, moves over or leaves targets for the point; the effect chosen (within allowed).
  DWORD Track(IDataObject* data, POINT screen, DWORD keys, DWORD allowed) {
    HWND window_now = nullptr;
    ComPtr<IDropTarget> now = TargetAt(screen, &window_now);
    const POINTL point{screen.x, screen.y};
    DWORD chosen = allowed;
    if (window_now != window) {
      Leave();
      if (now && FAILED(now->DragEnter(data, keys, point, &chosen))) chosen = DROPEFFECT_NONE;
      target = now;
      window = window_now;
    } else if (target && FAILED(target->DragOver(keys, point, &chosen))) {
      chosen = DROPEFFECT_NONE;
    }
    effect = target ? (chosen & allowed) : DROPEFFECT_NONE;
    return effect;
  }
  void Leave() {
    if (target) target->DragLeave();
    target = nullptr;
    window = nullptr;
    effect = DROPEFFECT_NONE;
  }
  // Drops on the target when it would take the data, else leaves it: the effect performed.
  DWORD Drop(IDataObject* data, POINT screen, DWORD keys, DWORD allowed) {
    if (!target || effect == DROPEFFECT_NONE) {
      Leave();
      return DROPEFFECT_NONE;
    }
    DWORD chosen = effect;
    const POINTL point{screen.x, screen.y};
    if (FAILED(target->Drop(data, keys, point, &chosen))) chosen = DROPEFFECT_NONE;
    target = nullptr;
    window = nullptr;
    effect = DROPEFFECT_NONE;
    return chosen & allowed;
  }
};

// A drag the core runs: one step after the start and after every mouse or key message.
struct CoreDrag {
  IDataObject* data;
  IDropSource* source;
  DWORD allowed;
  Hover hover;
  POINT point{};
  bool escape = false;
  bool finished = false;
  HRESULT result = S_OK;
  DWORD performed = DROPEFFECT_NONE;

  void Step() {
    const DWORD keys = KeyState();
    const HRESULT hr = source->QueryContinueDrag(escape ? TRUE : FALSE, keys);
    escape = false;
    if (hr == DRAGDROP_S_DROP) {
      performed = hover.Drop(data, point, keys, allowed);
    } else if (hr != S_OK) {
      hover.Leave();
    } else {
      source->GiveFeedback(hover.Track(data, point, keys, allowed));
      return;
    }
    finished = true;
    result = hr;
  }
};

bool IsDragInput(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_KEYDOWN || message == WM_KEYUP ||
         message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

bool FilterDragInput(MSG& msg, void* context) {
  auto* drag = static_cast<CoreDrag*>(context);
  if (!IsDragInput(msg.message)) return false;
  if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) drag->point = msg.pt;
  if (msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(VK_ESCAPE)) drag->escape = true;
  drag->Step();
  return true;
}

// A hidden window that holds the mouse capture while the core runs a drag, so that every
// mouse message comes to this thread wherever the cursor goes.
HWND MakeCaptureWindow() {
  static constexpr wchar_t kClass[] = L"KelvoDragCapture";
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.lpszClassName = kClass;
  RegisterClassW(&window_class);  // fails harmlessly once registered
  return CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

HRESULT RunCoreDrag(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect) {
  CoreDrag drag{data, source, allowed, {}};
  drag.point = HostCursorPos();
  const HWND capture = MakeCaptureWindow();
  const HWND previous_capture = capture ? SetCapture(capture) : nullptr;
  drag.Step();
  if (!drag.finished) {
    ModalLoop loop;
    loop.msgf_code = MSGF_DIALOGBOX;
    loop.done = [](void* context) { return static_cast<CoreDrag*>(context)->finished; };
    loop.filter = FilterDragInput;
    loop.context = &drag;
    if (!RunModalLoop(loop) && !drag.finished) {
      drag.hover.Leave();
      drag.result = DRAGDROP_S_CANCEL;
    }
  }
  if (capture) {
    ReleaseCapture();
    if (previous_capture) SetCapture(previous_capture);
    DestroyWindow(capture);
  }
  *effect = drag.performed;
  return drag.result;
}

// The drag that the host runs now for this process (its data object), and where a drag from
// the host stands over the process's windows.
IDataObject* g_own_drag = nullptr;
Hover g_host_hover;
ComPtr<IDataObject> g_foreign_data;

IDataObject* HostDragData(const std::function<std::vector<ClipboardItem>()>& items) {
  if (g_own_drag) return g_own_drag;
  if (!g_foreign_data) g_foreign_data = MakeItemsDataObject(items ? items() : std::vector<ClipboardItem>{});
  return g_foreign_data.Get();
}

}  // namespace

DragHost* SetDragHost(DragHost* host) { return std::exchange(g_drag_host, host); }

DWORD HostDragOver(POINT screen, DWORD keyState, DWORD allowed,
                   const std::function<std::vector<ClipboardItem>()>& items) {
  return RunGuarded<DWORD>(DROPEFFECT_NONE, [&] {
    IDataObject* data = HostDragData(items);
    return data ? g_host_hover.Track(data, screen, keyState, allowed) : DROPEFFECT_NONE;
  });
}

void HostDragLeave() {
  RunGuarded<int>(0, [] {
    g_host_hover.Leave();
    g_foreign_data = nullptr;
    return 0;
  });
}

DWORD HostDrop(POINT screen, DWORD keyState, DWORD allowed,
               const std::function<std::vector<ClipboardItem>()>& items) {
  return RunGuarded<DWORD>(DROPEFFECT_NONE, [&] {
    IDataObject* data = HostDragData(items);
    const DWORD effect = data ? g_host_hover.Drop(data, screen, keyState, allowed) : DROPEFFECT_NONE;
    g_foreign_data = nullptr;
    return effect;
  });
}

}  // namespace kp::ui

using kp::ui::g_targets;
using kp::ui::g_targets_lock;

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect) {
  if (!data || !source || !effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  return kp::ui::RunGuarded<HRESULT>(E_UNEXPECTED, [&] {
    if (kp::ui::DragHost* host = kp::ui::g_drag_host) {
      bool dropped = false;
      kp::ui::g_own_drag = data;
      *effect = host->RunDrag(data, allowed, &dropped);
      kp::ui::g_own_drag = nullptr;
      return dropped ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    }
    return kp::ui::RunCoreDrag(data, source, allowed, effect);
  });
}

HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
  if (!window || !IsWindow(window)) return DRAGDROP_E_INVALIDHWND;
  if (!target) return E_INVALIDARG;
  std::lock_guard lock(g_targets_lock);
  // Entries of windows that ended without revoking them go first.
  for (auto entry = g_targets.begin(); entry != g_targets.end();) {
    if (IsWindow(entry->first)) {
      ++entry;
      continue;
    }
    entry->second->Release();
    entry = g_targets.erase(entry);
  }
  if (g_targets.contains(window)) return DRAGDROP_E_ALREADYREGISTERED;
  target->AddRef();
  g_targets[window] = target;
  return S_OK;
}

HRESULT RevokeDragDrop(HWND window) {
  std::lock_guard lock(g_targets_lock);
  const auto found = g_targets.find(window);
  if (found == g_targets.end()) return DRAGDROP_E_NOTREGISTERED;
  found->second->Release();
  g_targets.erase(found);
  return S_OK;
}
