// SPDX-License-Identifier: GPL-3.0-or-later
// The outline commands of the control tool: the selected outlines combined into one, or
// intersected; outlines picked as a cutter, shown in blue on their page while the tool is in
// resize mode, and cut out of the outlines selected afterwards.
#include <vector>

#include "kba/orv_selection.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_undo.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/geometry/outline_output.h"
#include "kba/vector/objects/curve_records.h"
#include "kba/vector/tools/control_tool.h"
#include "kba/vector/tools/control_tool_support.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

using namespace control_tool;

namespace {

// Document commands of the outlines.
enum : uint32_t {
  kCombineOutlines = 124,
  kIntersectOutlines = 125,
  kPickOutlines = 126,
  kPickedOutlinesShown = 127,
  kCutWithPicked = 128,
};
// The selection's operations on outlines.
enum : int32_t { kOperationUnion = 0, kOperationDifference = 1, kOperationIntersection = 2 };
// Option values: whether the originals are kept, and the control that shows the pick.
constexpr uint32_t kKeepOriginals = 50;
constexpr uint32_t kPickControl = 56;
// The names of the undo steps, by their string ids.
constexpr uint32_t kUndoIntersection = 2255;
constexpr uint32_t kUndoCutOut = 2271;
constexpr uint32_t kUndoPickOutlines = 2272;
constexpr uint32_t kUndoUnion = 2277;

int32_t KeepOriginals() {
  IOrvUIManager* options = KvdGetGlobalUIManager(0);
  if (!options) return 0;
  const auto keep = static_cast<int32_t>(StateInGroup(options, GUID_UIDialogData, kKeepOriginals));
  options->Release();
  return keep;
}

}  // namespace

// One named undo step around the selection's combination of its outlines.
void CControlTool::CombineOutlines(int32_t operation, uint32_t undo_name, tagORVTRANSPORTHEADER_RT** clips,
                                   uint32_t clip_count) {
  KvdToolSendEvent(host_, this, kControlToolCommand, nullptr);
  KvdUndoStartTracking(document_, nullptr, reinterpret_cast<const char*>(uintptr_t{undo_name}));
  selection_->CombinePolygons(operation, KeepOriginals(), clips, clip_count);
  KvdUndoStopTracking(document_);
}

void CControlTool::EnableDocumentCommand(uint32_t command, bool enabled) {
  IOrvUIManager* manager = nullptr;
  if (FAILED(document_->GetUIManager(&manager)) || !manager) return;
  int32_t group = -1;
  if (manager->FindGroup(&GUID_UIDocument, &group) == S_OK && group >= 0) {
    if (enabled) {
      manager->SetStateBits(static_cast<uint32_t>(group), command, kUIStateEnabled, 1);
    } else {
      manager->ClearStateBits(static_cast<uint32_t>(group), command, kUIStateEnabled, 1);
    }
  }
  manager->Release();
}

void CControlTool::FreePickedOutlines() {
  if (picked_ && selection_) selection_->FreePackedObjects(picked_, picked_count_);
  picked_ = nullptr;
  picked_count_ = 0;
}

// The selected outlines become the cutter. Unless the originals are to be kept, they go.
void CControlTool::PickOutlines() {
  HideHandles();
  FreePickedOutlines();
  const tagSELECTIONINFO* info = nullptr;
  const bool filled = selection_->GetInfo(&info) == S_OK && info;
  if (!filled || selection_->PackObjects(&picked_, &picked_count_, kRecordCurve, 0) != S_OK || !picked_count_) {
    FreePickedOutlines();
    EnableDocumentCommand(kPickedOutlinesShown, false);
    EnableDocumentCommand(kPickOutlines, false);
    if (IOrvUIManager* options = KvdGetGlobalUIManager(0)) {
      InvokeInGroup(options, GUID_UIDialogData, kPickControl, 0);
      options->Release();
    }
  } else {
    picked_page_ = static_cast<uint32_t>(info->page);
    EnableDocumentCommand(kPickedOutlinesShown, true);
    if (KeepOriginals()) {
      EnableDocumentCommand(kCutWithPicked, true);
    } else {
      KvdToolSendEvent(host_, this, kControlToolCommand, nullptr);
      KvdUndoStartTracking(document_, nullptr, reinterpret_cast<const char*>(uintptr_t{kUndoPickOutlines}));
      selection_->DeleteObjects();
      KvdUndoStopTracking(document_);
    }
  }
  ShowHandles();
}

void CControlTool::CutWithPickedOutlines() {
  if (!picked_ || selection_->GetInfo(nullptr) != S_OK) return;
  HideHandles();
  CombineOutlines(kOperationDifference, kUndoCutOut, picked_, picked_count_);
  FreePickedOutlines();
  EnableDocumentCommand(kPickedOutlinesShown, false);
  EnableDocumentCommand(kPickOutlines, false);
  ShowHandles();
}

// The outline commands act and still let the next tool hear the command.
HRESULT CControlTool::OutlineCommand(uint32_t command) {
  switch (command) {
    case kCombineOutlines: CombineOutlines(kOperationUnion, kUndoUnion, nullptr, 0); break;
    case kIntersectOutlines: CombineOutlines(kOperationIntersection, kUndoIntersection, nullptr, 0); break;
    case kPickOutlines: PickOutlines(); break;
    case kCutWithPicked: CutWithPickedOutlines(); break;
    default: break;
  }
  return S_FALSE;
}

// The picked outlines in blue on their page, each mapped to the view and drawn as one
// poly-polyline with the context's raster operation.
void CControlTool::DrawPickedOutlines(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  uint32_t page = 0;
  view->GetCurrentPage(&page);
  if (!picked_ || mode_ != Mode::kResize || page != picked_page_) return;
  HPEN pen = CreatePen(PS_SOLID, 0, kPreviewColour);
  HGDIOBJ previous_pen = SelectObject(dc, pen);
  HGDIOBJ previous_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (uint32_t i = 0; i < picked_count_; ++i) {
    CurveBlock block = CurveRecordOutline(picked_[i]);
    if (!block) continue;
    const tagMEGAPPLINE_RT outline = mpplMegaPackRecord(block.get());
    tagMEGAPPLINE_RT* mapped = DuplicateMEGAPPLINE(&outline);
    if (!mapped) continue;
    for (int32_t line = 0; line < mapped->count; ++line) {
      tagMEGAPLINE_RT& points = mapped->lines[line];
      const std::vector<POINT> source(points.points, points.points + points.count);
      mapper->TransformPoints(source.data(), points.points, points.count, nullptr, nullptr, 0);
    }
    MegaPPLineToHDC(dc, mapped, 0, 0);
    DestroyMegaPPLine(mapped);
  }
  SelectObject(dc, previous_brush);
  SelectObject(dc, previous_pen);
  DeleteObject(pen);
}
