// SPDX-License-Identifier: GPL-3.0-or-later
// The selected objects drawn into a view's device context, hit, and their anchors. The drawing
// gives way to the user: before a fresh drawing it waits up to 8 × 25 ms for the user to stop,
// and it stops between objects as soon as input waits, leaving a cursor so that the call that
// takes the picture away again stops at the same object.
#include "kba/orv_view.h"
#include "kba/vector/document/selection.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/util/double_list.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace {

constexpr int kFreshStartTries = 8;
constexpr UINT kFreshStartPause = 25;

bool IsTrackedKey(WPARAM key) { return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_SPACE; }

// Whether the user is doing something the drawing should give way to: a mouse message, a
// modifier or space key, or a timer of the window that holds the mouse (its auto-scroll).
bool InputWaiting() {
  MSG message{};
  if (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) return true;
  if (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) && IsTrackedKey(message.wParam)) return true;
  const HWND capture = GetCapture();
  return capture && PeekMessageW(&message, capture, WM_TIMER, WM_TIMER, PM_NOREMOVE);
}

// Waits the pause through the thread's message queue, so that the window host's clock rules it
// and arriving input ends it early.
void PauseForInput(UINT milliseconds) {
  const UINT_PTR timer = SetTimer(nullptr, 0, milliseconds, nullptr);
  if (!timer) {
    Sleep(milliseconds);
    return;
  }
  MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_TIMER | QS_INPUT);
  KillTimer(nullptr, timer);
}

}  // namespace

HRESULT CSelection::DrawObjects(uint32_t, intptr_t* cursor, HDC dc, IOrvView* view) {
  if (!pages_) return E_UNEXPECTED;
  if (!view || !dc) return E_INVALIDARG;
  if (!info_.count) return S_FALSE;
  GdiFlush();
  const bool fresh = cursor && *cursor == 0;
  dsDListItem* first = dsDListFirst(entries_, nullptr);
  for (int i = 0; fresh && i < kFreshStartTries; ++i) {
    if (InputWaiting()) {
      *cursor = reinterpret_cast<intptr_t>(first);
      return S_OK;
    }
    PauseForInput(kFreshStartPause);
  }
  IOrvMapper* mapper = nullptr;
  HRESULT result = view->GetDefaultMapper(&mapper);
  if (FAILED(result) || !mapper) return FAILED(result) ? result : E_FAIL;
  IOrvDrawContext* context = nullptr;
  result = KvdCreateDrawContext(&context, 0, dc, mapper, document_, nullptr, nullptr, 0, 0, 0, nullptr);
  mapper->Release();
  if (FAILED(result)) return result;
  bool stopped = false;
  for (dsDListItem* item = first; item && SUCCEEDED(result); item = dsDListNext(item, nullptr)) {
    if (cursor && *cursor == reinterpret_cast<intptr_t>(item)) {
      *cursor = 0;  // the first call of the pair stopped here
      stopped = true;
      break;
    }
    const Entry* entry = EntryAt(item);
    if (entry->type == kObjectGroupBegin || entry->type == kObjectBlendBegin) continue;
    if (fresh && InputWaiting()) {
      *cursor = reinterpret_cast<intptr_t>(item);
      stopped = true;
      break;
    }
    const HRESULT drawn = entry->holder->Draw(context);
    if (FAILED(drawn)) result = drawn;
  }
  context->Release();
  if (FAILED(result)) return result;
  if (cursor && !stopped) *cursor = *cursor == 0 ? -1 : 0;
  return S_OK;
}

HRESULT CSelection::HitTest(const POINT* point, uint32_t tolerance) {
  if (!point) return E_INVALIDARG;
  if (!entries_) return S_FALSE;
  void* data = nullptr;
  for (dsDListItem* item = dsDListFirst(entries_, &data); item; item = dsDListNext(item, &data)) {
    int code = 0;
    if (static_cast<Entry*>(data)->holder->HitTest(point, static_cast<int>(tolerance), 2, &code)) return S_OK;
  }
  return S_FALSE;
}

HRESULT CSelection::GetAnchors(POINT* out, int32_t max, int32_t* written) {
  if (!out || !written || max <= 0) return E_INVALIDARG;
  *written = 0;
  if (!entries_) return S_FALSE;
  void* data = nullptr;
  for (dsDListItem* item = dsDListFirst(entries_, &data); item && *written < max; item = dsDListNext(item, &data)) {
    const Entry* entry = static_cast<Entry*>(data);
    if (entry->holder->group_link) continue;
    if (entry->holder->GetAnchor(&out[*written]) == S_OK) ++*written;
  }
  return *written ? S_OK : S_FALSE;
}
