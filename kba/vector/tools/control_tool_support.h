// SPDX-License-Identifier: GPL-3.0-or-later
// What the parts of the control tool share: its command numbers, colours and reaches, and the
// small conversions between the view's pixels and the document's units.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/control_tool.h"
#include "kba/tool_events.h"

struct IOrvUIManager;

namespace control_tool {

// A handle is hit within this many pixels of its point on both axes.
constexpr LONG kHandleReach = 5;
constexpr uint32_t kCtrl = kModifierLeftCtrl | kModifierRightCtrl;
constexpr uint32_t kChecked = 0x1;
constexpr COLORREF kPreviewColour = 0x00FF0000;   // pure blue
constexpr COLORREF kRotationLineColour = 0x00C0C0C0;

// Events the tool sends its host: the transient tools leave, the other tools hear of a command.
constexpr uint32_t kCancelTransient = 302;
constexpr uint32_t kControlToolCommand = 303;

// The kinds of the selection's last change that keep the four-corner and the rotate mode.
constexpr int32_t kChangeMapped = 36;
constexpr int32_t kChangeTransformed = 37;

// Document commands.
constexpr uint32_t kLeaveSpecialModes = 2;
constexpr uint32_t kEnterShapeEditing = 3;
constexpr uint32_t kCopySwitch = 108;
constexpr uint32_t kStatusReset = 113;
// View commands the tool checks.
constexpr uint32_t kMirrorByLineCommand = 5;
constexpr uint32_t kFourCornersCommand = 6;
constexpr uint32_t kRotateByLineCommand = 7;
constexpr uint32_t kDeleteCommand = 17;
// Option values of the global UI manager.
constexpr uint32_t kNudgeStep = 34;
constexpr uint32_t kNudgeStepCtrl = 35;

// The names of the undo steps, by their string ids.
constexpr uint32_t kUndoMirror = 2257;
constexpr uint32_t kUndoMove = 2258;
constexpr uint32_t kUndoLineEnd = 2259;
constexpr uint32_t kUndoRotate = 2263;
constexpr uint32_t kUndoResize = 2265;
constexpr uint32_t kUndoSkew = 2266;
constexpr uint32_t kUndoDistort = 2262;

inline POINT ToDocument(IOrvMapper* mapper, POINT pixel) {
  POINT out = pixel;
  mapper->TransformPoints(&pixel, &out, 1, nullptr, nullptr, kMapToDocument);
  return out;
}
inline POINT ToView(IOrvMapper* mapper, POINT point) {
  POINT out = point;
  mapper->TransformPoints(&point, &out, 1, nullptr, nullptr, 0);
  return out;
}
inline RECT ToView(IOrvMapper* mapper, const RECT& rect) {
  RECT out = rect;
  mapper->TransformRects(&rect, &out, 1, nullptr, nullptr, 0);
  return out;
}
inline RECT Normalized(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}
inline POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A press that found one of the selection's marks, or an armed line command, is the tool's
// own: it is not offered to the guide lines.
inline bool PressedOnMark(CControlTool::State state) {
  using State = CControlTool::State;
  switch (state) {
    case State::kPressOnResizeHandle:
    case State::kPressOnLineStart:
    case State::kPressOnLineEnd:
    case State::kPressOnRotateHandle:
    case State::kPressOnSkewHandle:
    case State::kPressOnCentre:
    case State::kRotateByLineArmed:
    case State::kMirrorByLineArmed:
    case State::kPressOnCorner: return true;
    default: return false;
  }
}

// The frames of objects: four corners each.
using Frames = std::vector<std::array<POINT, 4>>;
// Draws each frame through the matrix and the mapper as a closed polyline, all in one call,
// with the context's pen and raster operation.
void DrawFramesThrough(HDC dc, IOrvMapper* mapper, const Frames& frames, const tagTRANSFORMMATRIX2D& matrix,
                       std::vector<POINT>* scratch);

// Fires a command of a group of the manager; nothing when the group is not registered.
HRESULT FireInGroup(IOrvUIManager* manager, const GUID& group, uint32_t command);
// The state of a command of a group, 0 when it cannot be read.
uint32_t StateInGroup(IOrvUIManager* manager, const GUID& group, uint32_t command);
// Invokes a command of a group with a value.
void InvokeInGroup(IOrvUIManager* manager, const GUID& group, uint32_t command, intptr_t value);

}  // namespace control_tool
