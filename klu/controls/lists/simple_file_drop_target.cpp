// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/simple_file_drop_target.h"

#include <cstdlib>

#include "kba/drag_drop.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/messages.h"
#include "platform/ui/scroll.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/global_memory.h"

namespace {

// The effect the keys choose among the allowed ones.
DWORD EffectForKeys(DWORD keys, DWORD allowed) {
  // Ctrl and Shift count only when the source and the target both allow their effect. With Ctrl
  // held and only DROPEFFECT_MOVE allowed, the Ctrl tests fail and the loop below picks the move.
  const bool ctrl = keys & MK_CONTROL, shift = keys & MK_SHIFT, alt = keys & MK_ALT;
  if (ctrl && shift && (allowed & DROPEFFECT_LINK)) return DROPEFFECT_LINK;
  if (alt) return DROPEFFECT_LINK;
  if (ctrl && (allowed & DROPEFFECT_COPY)) return DROPEFFECT_COPY;
  if (shift && (allowed & DROPEFFECT_MOVE)) return DROPEFFECT_MOVE;
  // The order here is the preference when no key has decided: copy, then move, then link.
  // DROPEFFECT_SCROLL alone matches none of them and gives DROPEFFECT_NONE.
  for (const DWORD effect : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK}) {
    if (allowed & effect) return effect;
  }
  return DROPEFFECT_NONE;
}

// -kScrollStep, +kScrollStep or 0 for a coordinate near the low or the high edge (the high
// edge wins where both are near).
int EdgeStep(int low, int high, int at) {
  // The distance is absolute, so a point just outside counts too: with high at 300, both 292 and
  // 308 give +20.
  if (std::abs(high - at) <= CSimpleFileDropTarget::kScrollZone) return CSimpleFileDropTarget::kScrollStep;
  if (std::abs(low - at) <= CSimpleFileDropTarget::kScrollZone) return -CSimpleFileDropTarget::kScrollStep;
  return 0;
}

void SendScroll(HWND window, UINT message, int step, int lineBack, int lineOn) {
  // Only the sign of step is used; the window is asked for one line, not for kScrollStep pixels.
  if (step == 0) return;
  ::SendMessageW(window, message, static_cast<WPARAM>(step > 0 ? lineOn : lineBack), 0);
  ::SendMessageW(window, message, SB_ENDSCROLL, 0);
}

}  // namespace

CSimpleFileDropTarget::~CSimpleFileDropTarget() {
  // A drag that never reached DragLeave still holds its data object here.
  if (dragData) dragData->Release();
  FreeFiles();
}

HRESULT CSimpleFileDropTarget::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDropTarget)) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IDropTarget*>(this);
  AddRef();
  return S_OK;
}

// The count starts at 1 for the creator. It is a plain counter, so AddRef and Release belong on
// one thread.
ULONG CSimpleFileDropTarget::AddRef() { return ++references; }

ULONG CSimpleFileDropTarget::Release() {
  // The count is copied first, because the member is gone after the delete.
  const ULONG left = --references;
  if (left == 0) delete this;
  return left;
}

BOOL CSimpleFileDropTarget::Register(HWND window, void* state) {
  // One window at a time: a second call returns FALSE until Revoke, and a failed registration
  // leaves both fields unchanged.
  if (registeredWindow || RegisterDragDrop(window, this) != S_OK) return FALSE;
  registeredWindow = window;
  moduleState = state;
  return TRUE;
}

void CSimpleFileDropTarget::Revoke() {
  if (registeredWindow) RevokeDragDrop(registeredWindow);
  registeredWindow = nullptr;
  moduleState = nullptr;
}

const wchar_t* CSimpleFileDropTarget::DraggedFiles() const {
  if (!hasFiles || !files) return nullptr;
  // pFiles is an offset in bytes from the start of the block, hence the cast before adding. The
  // pointer lasts until FreeFiles.
  return reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(files) + files->pFiles);
}

void CSimpleFileDropTarget::FreeFiles() {
  delete[] files;
  files = nullptr;
  hasFiles = FALSE;
}

// Keeps a wide copy of the data's CF_HDROP block, read no further than the block's size.
void CSimpleFileDropTarget::ReadFiles(IDataObject* data) {
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  if (!data || data->QueryGetData(&format) != S_OK) return;
  FreeFiles();
  STGMEDIUM medium{};
  if (data->GetData(&format, &medium) != S_OK) return;
  if (medium.tymed == TYMED_HGLOBAL) {
    if (const auto* block = static_cast<const DROPFILES*>(GlobalLock(medium.hGlobal))) {
      files = Kda::DuplicateDROPFILESInUnicode(block, GlobalSize(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
    }
  }
  // The medium belongs to the caller after GetData, so it is released whatever its type, and only
  // after the unlock.
  ReleaseStgMedium(&medium);
  hasFiles = files != nullptr;
}

HRESULT CSimpleFileDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  // The new object is referenced before the old one is released, so entering twice with the same
  // object cannot drop its last reference.
  if (data) data->AddRef();
  if (dragData) dragData->Release();
  dragData = data;
  scrollStartTick = 0;
  OnDragEnter();
  // ReadFiles returns early for data without files and leaves the earlier copy in place; this flag
  // keeps DraggedFiles from handing that out.
  hasFiles = FALSE;
  ReadFiles(data);
  return DragOver(keys, point, effect);
}

void CSimpleFileDropTarget::ScrollNearEdges(POINT client, DWORD* effect) {
  RECT area{};
  ::GetClientRect(registeredWindow, &area);
  const POINT step{EdgeStep(area.left, area.right, client.x), EdgeStep(area.top, area.bottom, client.y)};
  if (step.x == 0 && step.y == 0) {
    OnDragPosition(client);
    scrollStartTick = 0;
    return;
  }
  *effect |= DROPEFFECT_SCROLL;
  const DWORD now = GetTickCount();
  // Zero means the pointer is not resting at an edge. A rest begun at tick 1000 first scrolls at
  // 1501, then on every further DragOver until the pointer leaves the zone. The unsigned
  // difference also holds when the tick counter wraps.
  if (scrollStartTick == 0) {
    scrollStartTick = now;
  } else if (now - scrollStartTick > kScrollDelayMs) {
    DragScroll(step);
  }
}

HRESULT CSimpleFileDropTarget::DragOver(DWORD keys, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  POINT client{point.x, point.y};
  ::ScreenToClient(registeredWindow, &client);
  DWORD allowed = *effect | DROPEFFECT_SCROLL;
  DWORD out = DROPEFFECT_NONE;
  if (const wchar_t* names = DraggedFiles()) {
    // The mask covers the scroll bit as well: an override must return DROPEFFECT_SCROLL to keep
    // edge scrolling while files are dragged.
    allowed &= CanAcceptFiles(names, client);
    if (allowed != 0) out = EffectForKeys(keys, allowed);
  }
  if (allowed & DROPEFFECT_SCROLL) {
    ScrollNearEdges(client, &out);
  } else {
    scrollStartTick = 0;
  }
  if (dragData) Kda::DataObj_SetDropDescription(dragData, DROPIMAGE_LINK, L"", L"");
  *effect = out;
  return S_OK;
}

HRESULT CSimpleFileDropTarget::DragLeave() {
  // The names are freed before the hook runs, so DraggedFiles is already null in OnDragLeave.
  FreeFiles();
  OnDragLeave();
  scrollStartTick = 0;
  if (dragData) dragData->Release();
  dragData = nullptr;
  return S_OK;
}

HRESULT CSimpleFileDropTarget::Drop(IDataObject* /*data*/, DWORD keys, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  if (const wchar_t* names = DraggedFiles()) {
    // The effect is worked out again from the keys and the point at the moment of release.
    if (DragOver(keys, point, effect) == S_OK && *effect != DROPEFFECT_NONE) {
      POINT client{point.x, point.y};
      ::ScreenToClient(registeredWindow, &client);
      if (!OnDropFiles(names, *effect, client)) *effect = DROPEFFECT_NONE;
    }
  } else {
    *effect = DROPEFFECT_NONE;
  }
  // A drop ends like a leave, OnDragLeave included. The names die here, so OnDropFiles must copy
  // what it wants to keep.
  return DragLeave();
}

void CSimpleFileDropTarget::DragScroll(POINT step) {
  SendScroll(registeredWindow, WM_HSCROLL, step.x, SB_LINELEFT, SB_LINERIGHT);
  SendScroll(registeredWindow, WM_VSCROLL, step.y, SB_LINEUP, SB_LINEDOWN);
}
