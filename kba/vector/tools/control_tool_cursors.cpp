// SPDX-License-Identifier: GPL-3.0-or-later
// The control tool's cursors: during a drag they follow what the drag does, while hovering what
// lies under the pointer (a handle, the rotation centre, a line end or a corner); elsewhere the
// view keeps its own.
#include <cstdlib>

#include "kba/orv_selection.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/tools/control_tool.h"
#include "kba/vector/tools/control_tool_support.h"
#include "kba/vector/tools/handle_marks.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

using namespace control_tool;

namespace {

// The cursors of the page engine's resource module.
enum : uint16_t {
  kRotateCursor = 1627,
  kMirrorCursor = 1421,
  kCentreCursor = 1116,
  kShapeEditingCursor = 1682,
  kPointCursor = 1118,
};

// Within this many pixels of a selected line's end the pointer is over it.
constexpr LONG kLineEndReach = 4;

HCURSOR Resource(uint16_t id) { return LoadCursorW(KvdGetResourceInstExt(), MAKEINTRESOURCEW(id)); }
HCURSOR System(LPCWSTR id) { return LoadCursorW(nullptr, id); }

// The sizing cursor of a handle: the diagonals at the corners, across the sides.
HCURSOR ResizeCursor(int handle) {
  switch (handle) {
    case 1:
    case 5: return System(IDC_SIZENWSE);
    case 2:
    case 6: return System(IDC_SIZENS);
    case 3:
    case 7: return System(IDC_SIZENESW);
    default: return System(IDC_SIZEWE);
  }
}

// A handle with Shift, or a rotate or skew arrow: sides skew along themselves, corners rotate.
HCURSOR TransformCursor(int handle) {
  if (handle % 2) return Resource(kRotateCursor);
  return System(handle == 2 || handle == 6 ? IDC_SIZEWE : IDC_SIZENS);
}

bool Near(POINT a, POINT b, LONG reach) { return std::abs(a.x - b.x) <= reach && std::abs(a.y - b.y) <= reach; }

}  // namespace

HRESULT CControlTool::OnSetCursor(IOrvView* view) {
  const HCURSOR cursor = ChooseCursor(view);
  if (!cursor) return S_FALSE;
  SetCursor(cursor);
  return S_OK;
}

HCURSOR CControlTool::ChooseCursor(IOrvView* view) {
  if (mode_ == Mode::kShapeEditing) return Resource(kShapeEditingCursor);
  switch (state_) {
    case State::kRotateByLineArmed:
    case State::kRotateByLine: return Resource(kRotateCursor);
    case State::kMirrorByLineArmed:
    case State::kMirrorByLine: return Resource(kMirrorCursor);
    default: break;
  }
  if (dragging_) return DragCursor();
  return view ? HoverCursor(view) : nullptr;
}

HCURSOR CControlTool::DragCursor() {
  switch (state_) {
    case State::kMove: return System(IDC_SIZEALL);
    case State::kPressOnResizeHandle:
    case State::kResize: return ResizeCursor(handle_);
    case State::kPressOnLineStart:
    case State::kPressOnLineEnd:
    case State::kDragLineStart:
    case State::kDragLineEnd:
    case State::kPressOnCorner:
    case State::kCornerDrag: return Resource(kPointCursor);
    case State::kPressOnRotateHandle:
    case State::kRotate: return Resource(kRotateCursor);
    case State::kPressOnSkewHandle:
    case State::kSkew: return TransformCursor(handle_);
    case State::kPressOnCentre:
    case State::kMoveCentre: return Resource(kCentreCursor);
    default: return nullptr;
  }
}

HCURSOR CControlTool::HoverCursor(IOrvView* view) {
  uint32_t page = 0;
  view->GetCurrentPage(&page);
  const tagSELECTIONINFO* info = nullptr;
  if (!selection_ || selection_->GetInfo(&info) != S_OK || !info || static_cast<uint32_t>(info->page) != page) {
    return nullptr;
  }
  HWND window = nullptr;
  IOrvMapper* mapper = nullptr;
  if (FAILED(view->GetHWND(&window)) || FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return nullptr;
  POINT pixel{};
  GetCursorPos(&pixel);
  ScreenToClient(window, &pixel);
  HCURSOR cursor = nullptr;
  const RECT box = ToView(mapper, bounds_);
  const bool usable = bounds_.right != bounds_.left && bounds_.bottom != bounds_.top;
  const bool shift = KeyState() & kModifierShift;
  if (mode_ == Mode::kFourCorners) {
    for (const POINT& corner : corners_) {
      if (Near(ToView(mapper, corner), pixel, kHandleReach)) cursor = Resource(kPointCursor);
    }
  } else if (mode_ == Mode::kRotate) {
    if (Near(ToView(mapper, centre_), pixel, kHandleReach)) {
      cursor = Resource(kCentreCursor);
    } else if (const int handle = HitTestTransformMark(box, pixel)) {
      cursor = TransformCursor(handle);
    }
  } else if (info->count == 1 && info->ends_valid) {
    for (const POINT& end : info->ends) {
      if (Near(ToView(mapper, end), pixel, kLineEndReach)) cursor = Resource(kPointCursor);
    }
  } else if (const int handle = usable ? HitTestResizeHandle(box, pixel) : 0) {
    cursor = shift ? TransformCursor(handle) : ResizeCursor(handle);
  }
  mapper->Release();
  return cursor;
}
