// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/text_shape_tool.h"

#include <new>

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/text_edit_shape_tool.h"
#include "kba/vector/tools/text_frame_shape_tool.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

// Tool-panel items: the text mode, and which tool runs (3: a text tool).
constexpr uint32_t kTextModeItem = 64;
constexpr uint32_t kCurrentToolItem = 3;
constexpr int32_t kTextToolRunning = 3;
// Where an outline record's packed path begins.
constexpr uint32_t kCurvePathAt = 76;

}  // namespace

// The sub-tool has to leave the host before this tool goes, or it would stay there with nobody
// left to remove it.
CTextShapeTool::~CTextShapeTool() { EndSubTool(); }

HRESULT CTextShapeTool::OnAttach(HWND mainframe) {
  HRESULT result = CShapeTool::OnAttach(mainframe);
  // The outline is read before the sub-tool starts, and a failure here ends the attach without
  // one.
  if (SUCCEEDED(result)) result = RefreshFromObject(false);
  if (FAILED(result)) return result;
  const CommandGroup panel = ToolPanel();
  result = SwitchMode(panel.Query<int32_t>(kTextModeItem, kTextModeEdit), false);
  panel.Pass(kCurrentToolItem, kTextToolRunning);
  return FAILED(result) ? result : S_OK;
}

HRESULT CTextShapeTool::RefreshFromObject(bool redraw) {
  if (redraw) RedrawMarksInAllViews();
  // Emptied first, so that a failure further on leaves no stale outline to draw.
  path_.clear();
  uint32_t size = 0;
  HRESULT result = object_ ? object_->GetRecordSize(kRecordCurve, &size, 0) : E_UNEXPECTED;
  // A record of 76 bytes or less has no room for a path; path_ then stays empty and the result is
  // still a success.
  if (SUCCEEDED(result) && size > kCurvePathAt) {
    path_.assign(size, 0);
    result = object_->PackRecord(kRecordCurve, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(path_.data()), 0);
    if (FAILED(result)) path_.clear();
  }
  if (redraw) RedrawMarksInAllViews();
  return result;
}

void CTextShapeTool::DrawMarksInView(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  // The outline shows in path mode only; SwitchMode and RefreshFromObject rely on this test when
  // they redraw.
  if (mode_ != kTextModePath || path_.empty() || !mapper || !dc || !ShowsObjectPage(view)) return;
  const tagMEGAPPLINE_RT path = mpplMegaPackRecord(path_.data() + kCurvePathAt);
  const int old_mode = SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  DrawPathInView(dc, mapper, &path);
  // The earlier objects go back into the device context; the stock pen and brush need no deleting.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  SetROP2(dc, old_mode);
}

HRESULT CTextShapeTool::OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                                    uint32_t command) {
  const CommandGroup panel = ToolPanel();
  if (panel.Is(manager, group) && command == kTextModeItem) {
    return SwitchMode(panel.Query<int32_t>(kTextModeItem, kTextModeEdit), true);
  }
  return CShapeTool::OnUICommand(context, view, manager, group, command);
}

void CTextShapeTool::EndSubTool() {
  if (!sub_tool_) return;
  // The host lets go first, while this tool's own reference still keeps the sub-tool alive.
  // Clearing the pointer makes a second call harmless.
  if (host_) host_->RemoveTool(sub_tool_);
  sub_tool_->Release();
  sub_tool_ = nullptr;
}

HRESULT CTextShapeTool::SwitchMode(int32_t mode, bool redraw) {
  // Path mode has no sub-tool, so choosing it again passes this test and simply repeats the
  // switch.
  if (sub_tool_ && mode == mode_) return S_OK;
  EndSubTool();
  IOrvTool* tool = nullptr;
  if (mode == kTextModeEdit) tool = new (std::nothrow) CTextEditShapeTool;
  if (mode == kTextModeFrame) tool = new (std::nothrow) CTextFrameShapeTool;
  if (tool) {
    // This is the tool's own reference, given back by EndSubTool, or just below if the host
    // refuses the sub-tool.
    tool->AddRef();
    const HRESULT added = KvdAddNewTool(host_, tool, nullptr, nullptr, KvdPanelToolPosition(host_), 1);
    if (FAILED(added)) {
      tool->Release();
      // mode_ keeps its old value but no sub-tool is left, so a later call tries again even for
      // the same mode.
      return added;
    }
    sub_tool_ = tool;
  }
  // DrawMarksInView looks at mode_, so the marks are wiped under the old mode and drawn again
  // under the new one.
  if (redraw) RedrawMarksInAllViews();
  mode_ = mode;
  if (redraw) RedrawMarksInAllViews();
  return S_OK;
}

// When memory runs out the result is null, which the cast keeps as null.
IUnknown* KvdConstructTextShapeTool(int) { return static_cast<IOrvTool*>(new (std::nothrow) CTextShapeTool); }
