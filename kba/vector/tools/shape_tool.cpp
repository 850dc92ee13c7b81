// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/shape_tool.h"

#include <algorithm>
#include <cstdlib>

#include "kba/orv_mapper.h"
#include "kba/orv_selection.h"
#include "kba/tool_events.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/tools/base_create_tool.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/export_side.h"
#include "platform/ui/cursor.h"

namespace {

constexpr uint32_t kShapeToolCursor = 1682;
// The tool-panel command that answers for a shape tool without doing anything, and the one
// that tells the status bar which tool runs (0 the control tool).
constexpr uint32_t kShapeToolPanelNoop = 45;
constexpr uint32_t kCurrentToolItem = 3;
constexpr uint32_t kInvokeOnCloseItem = 32;
// View-panel commands: blocked while a shape tool runs (select all, invert, convert), and
// delete, which deletes the edited objects and ends the tool.
constexpr uint32_t kBlockedViewItems[] = {15, 16, 21};
constexpr uint32_t kDeleteViewItem = 17;
// How far in view pixels the marks reach beyond the points they are drawn about: an arrowhead's
// length (a handle square's half is less), and a pixel of rounding.
constexpr int kMarkReach = 9;

// The selection's bounds, or an empty rectangle.
RECT SelectionBounds(IOrvDocument* document) {
  RECT bounds{};
  IOrvSelection* selection = nullptr;
  const tagSELECTIONINFO* info = nullptr;
  if (SUCCEEDED(document->GetSelection(&selection)) && selection) {
    if (selection->GetInfo(&info) == S_OK && info) bounds = info->drawn_bounds;
    selection->Release();
  }
  return bounds;
}

// The box grown on every side by the marks' reach in the view, in 64 bits and kept to the
// coordinates' range.
RECT GrownByMarkReach(const RECT& box, IOrvView* view) {
  if (IsEmptyRect(box)) return box;
  IOrvMapper* mapper = nullptr;
  if (FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return box;
  const POINT reach{kMarkReach, kMarkReach};
  POINT units{};
  const HRESULT mapped = mapper->TransformPoints(&reach, &units, 1, nullptr, nullptr, kMapToDocument | kMapLengths);
  mapper->Release();
  if (FAILED(mapped)) return box;
  const auto grown = [](LONG at, LONG by) {
    return static_cast<LONG>(std::clamp<int64_t>(int64_t{at} + by, INT32_MIN, INT32_MAX));
  };
  const LONG dx = std::abs(units.x), dy = std::abs(units.y);
  return RECT{grown(box.left, -dx), grown(box.top, -dy), grown(box.right, dx), grown(box.bottom, dy)};
}

}  // namespace

CShapeTool::CShapeTool() : cursor_(KvdToolCursor(kShapeToolCursor)) {
  flags_ |= kTransient;
}

CShapeTool::~CShapeTool() {
  if (invoke_on_close_) ToolPanel().Fire(kInvokeOnCloseItem);
  if (ui_manager_) ui_manager_->Release();
}

void CShapeTool::OnFinalRelease() {
  if (object_) object_->Release();
  object_ = nullptr;
  CTempMarkTool::OnFinalRelease();
}

HRESULT CShapeTool::OnAttach(HWND) {
  IOrvSelection* selection = nullptr;
  HRESULT result = document_->GetSelection(&selection);
  if (FAILED(result) || !selection) return FAILED(result) ? result : E_UNEXPECTED;
  const tagSELECTIONINFO* info = nullptr;
  if (selection->GetInfo(&info) == S_OK && info) selection_page_ = info->page;
  if (!object_) {
    IUnknown* first = nullptr;
    result = E_UNEXPECTED;
    if (selection->GetFirst() && SUCCEEDED(selection->GetObject(selection->GetFirst(), &first)) && first) {
      void* object = nullptr;
      result = first->QueryInterface(IID_IOrvObject, &object);
      if (SUCCEEDED(result)) object_ = static_cast<IOrvObject*>(object);
      first->Release();
    }
  }
  selection->Release();
  if (FAILED(result)) return result;
  result = document_->GetUIManager(&ui_manager_);
  return FAILED(result) ? result : S_OK;
}

HRESULT CShapeTool::OnSetCursor(IOrvView*) {
  SetCursor(cursor_override_ ? cursor_override_ : cursor_);
  return S_OK;
}

bool CShapeTool::ShowsObjectPage(IOrvView* view) const {
  uint32_t page = 0;
  return view && SUCCEEDED(view->GetCurrentPage(&page)) && static_cast<int32_t>(page) == selection_page_;
}

HRESULT CShapeTool::CanStart(POINT at, IOrvMapper*) {
  HitTest(at);
  return S_OK;
}

HRESULT CShapeTool::OnLButtonUp(IOrvView* view, POINT at) {
  if (!dragging_) return S_FALSE;
  CTempMarkTool::OnLButtonUp(view, at);
  return S_OK;
}

void CShapeTool::DragEnded(POINT at, HRESULT result) {
  if (result != S_FALSE || !host_) return;
  // Nothing was done: another tool may take the click.
  GuideLineQuery click{sizeof click, 1, active_view_, at};
  KvdToolSendEvent(host_, this, kToolClickPassedOn, &click);
}

HRESULT CShapeTool::OnKeyDown(uint32_t key) {
  if (key != kToolKeyEscape || !dragging_) return S_FALSE;
  CancelDrag();
  return S_OK;
}

void CShapeTool::OnViewAdded(IOrvView* view) {
  if (host_ && view) host_->DrawFeedback(view, this);
}

void CShapeTool::OnViewRemoved(IOrvView* view) {
  // A host locked against drawing has the view redrawn without the tools' marks instead.
  if (host_ && view) host_->EraseFeedback(view, this);
}

void CShapeTool::OnSelectionChanged(int32_t) {
  if (!applying_) RefreshFromObject(true);
}

void CShapeTool::OnRangeEvent(IOrvTool*, uint32_t code, void*) {
  if (code == kEventObjectChanged && !applying_) RefreshFromObject(true);
}

HRESULT CShapeTool::OnOtherEvent(IOrvTool* sender, uint32_t code, void* record) {
  if (code != kToolEditObject) return CTempMarkTool::OnOtherEvent(sender, code, record);
  const auto* named = static_cast<const ShapeToolObject*>(record);
  if (!named) return E_FAIL;
  // A tool told its object before it starts has no document yet: the record names it.
  IOrvDocument* document = document_;
  COrvSmartPtr<IOrvDocument> named_document;
  if (!document && named->document) {
    void* asked = nullptr;
    if (SUCCEEDED(named->document->QueryInterface(IID_IOrvDocument, &asked)) && asked) {
      named_document.Attach(static_cast<IOrvDocument*>(asked));
      document = named_document.get();
    }
  }
  void* found = nullptr;
  if (!document || FAILED(document->GetObjectInterface(&named->object, &found)) || !found) return E_FAIL;
  if (object_) object_->Release();
  object_ = static_cast<IOrvObject*>(found);
  object_from_selection_ = false;
  return S_OK;
}

HRESULT CShapeTool::OnUICommand(void*, IOrvView*, IOrvUIManager* manager, uint32_t group, uint32_t command) {
  if (ToolPanel().Is(manager, group)) return command == kShapeToolPanelNoop ? S_OK : S_FALSE;
  if (!active_view_ || dragging_ || !CommandGroup::OfView(active_view_).Is(manager, group)) return S_FALSE;
  for (uint32_t blocked : kBlockedViewItems) {
    if (command == blocked) return S_OK;
  }
  if (command != kDeleteViewItem) return S_FALSE;
  DeleteObjectsAndEnd();
  return S_OK;
}

void CShapeTool::DeleteObjectsAndEnd() {
  IOrvSelection* selection = nullptr;
  if (SUCCEEDED(document_->GetSelection(&selection)) && selection) {
    selection->DeleteObjects();
    selection->Release();
  }
  ToolPanel().Pass(kCurrentToolItem, 0);
  if (host_) host_->RemoveTool(this);
}

HRESULT CShapeTool::ApplyPacket(tagORVTRANSPORTHEADER_RT* packet, bool redraw) {
  IOrvViewServer* views = nullptr;
  if (FAILED(document_->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&views))) || !views) {
    return E_NOINTERFACE;
  }
  views->CommandAll(nullptr, kViewHandsOff, nullptr);
  RECT area = redraw ? SelectionBounds(document_) : RECT{};
  applying_ = true;
  if (object_from_selection_) {
    const DocumentChannel session(document_);
    if (SUCCEEDED(session.Result())) session.Send(packet, kReceiveApplyToSelection);
  } else if (object_) {
    object_->ApplyRecord(packet);
  }
  applying_ = false;
  if (redraw && active_view_) {
    JoinRect(&area, SelectionBounds(document_));
    // The marks were erased before the apply; the redraw puts them back only where it reaches.
    JoinRect(&area, GrownByMarkReach(MarkPointsBounds(), active_view_));
    active_view_->DrawDocument(&area);
  }
  const HRESULT resumed = views->CommandAll(nullptr, kViewRestore, nullptr);
  views->Release();
  return resumed;
}
