// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/suck_tool.h"

#include <cstdlib>

#include "kba/orv_object.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/geometry/color_samples.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/command_group.h"
#include "kba/vector/tools/tool_geometry.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

namespace {

// Finish receives the two ends of a click or drag and sends the work to one of two picks, chosen
// by the mode fixed at construction. The screen pick works from the end point through window
// coordinates, the style pick from the start point through the document's hit test. Both pass one
// 32-bit value to Hand, which sets it on the panel's control. A pick that finds nothing returns
// early and leaves that control as it was.
constexpr uint32_t kPickerCursor = 1694;
constexpr uint32_t kPickedItem = 133;
constexpr int32_t kScreenColour = 0;
constexpr int32_t kLastStyleKind = 4;
// The hit flags of the picks of the pen and brush kinds (3 and 4) and of the others.
constexpr uint32_t kOutlineHitFlags = 120;
constexpr uint32_t kAreaHitFlags = 112;
constexpr int kTolerancePixels = 4;

}  // namespace

CSuckTool::CSuckTool(int32_t mode) : mode_(mode), cursor_(KvdToolCursor(kPickerCursor)) { flags_ |= kTransient; }

HRESULT CSuckTool::OnSetCursor(IOrvView*) {
  SetCursor(cursor_);
  return S_OK;
}

// No member is touched after RemoveTool, because the host may drop the last reference to the tool
// there.
HRESULT CSuckTool::OnOtherEvent(IOrvTool* sender, uint32_t code, void* record) {
  if (code != kPickerStarts) return CTempMarkTool::OnOtherEvent(sender, code, record);
  if (host_) host_->RemoveTool(this);
  return S_FALSE;
}

void CSuckTool::OnFinalRelease() {
  RefreshCursor();
  CTempMarkTool::OnFinalRelease();
}

HRESULT CSuckTool::Finish(IOrvMapper* mapper, POINT start, POINT end) {
  if (mode_ == kScreenColour) {
    PickScreenColour(mapper, end);
  } else {
    PickStyle(mapper, start);
  }
  return S_OK;
}

// The value goes to the item's control without a refresh of its state.
void CSuckTool::Hand(int32_t value) {
  const CommandGroup tools = CommandGroup::OfDocument(document_);
  if (tools.Found()) KvdSetControlValue(tools.Manager(), tools.Index(), kPickedItem, value, 0);
}

// The platform reads the screen through the window under the point: what that window shows
// there, the tool's own marks included.
void CSuckTool::PickScreenColour(IOrvMapper* mapper, POINT end) {
  HWND view_window = nullptr;
  if (!active_view_ || FAILED(active_view_->GetHWND(&view_window)) || !view_window) return;
  POINT pixel{};
  if (mapper->TransformPoints(&end, &pixel, 1, nullptr, nullptr, 0) != S_OK) return;
  ClientToScreen(view_window, &pixel);
  // The window at this pixel can be a different one from the view, so the pixel is converted
  // again, into that window's client coordinates, before its DC is read.
  HWND window = WindowFromPoint(pixel);
  if (!window) return;
  ScreenToClient(window, &pixel);
  HDC dc = GetDC(window);
  if (!dc) return;
  const COLORREF colour = SuckColorHard(dc, pixel);
  ReleaseDC(window, dc);
  Hand(static_cast<int32_t>(colour));
}

void CSuckTool::PickStyle(IOrvMapper* mapper, POINT start) {
  if (!active_view_) return;
  uint32_t page = 0;
  active_view_->GetCurrentPage(&page);
  int pixels = kTolerancePixels, tolerance = kTolerancePixels;
  // Four view pixels become a length in document units, so the reach on screen stays the same when
  // the zoom changes. The sign is dropped below because a mapped length can come out negative.
  mapper->ConvertCoords(&pixels, &tolerance, 1, kMapToDocument | kMapLengths);
  const uint32_t flags = mode_ >= 3 ? kOutlineHitFlags : kAreaHitFlags;
  tagOBJECTDATA found{};
  if (document_->FindObjectAtPoint(&start, std::abs(tolerance), static_cast<int32_t>(page), flags, &found, nullptr) !=
      S_OK) {
    return;
  }
  if (mode_ < 1 || mode_ > kLastStyleKind) return;
  void* object = nullptr;
  if (document_->GetObjectInterface(&found, &object) != S_OK || !object) return;
  // All ones stands for no style. It is set again on failure in case the call wrote to it first,
  // and it reaches the control as -1.
  uint32_t style = 0xFFFFFFFFu;
  if (FAILED(static_cast<IOrvObject*>(object)->GetStyle(static_cast<uint32_t>(mode_), &style))) style = 0xFFFFFFFFu;
  static_cast<IOrvObject*>(object)->Release();
  Hand(static_cast<int32_t>(style));
}
