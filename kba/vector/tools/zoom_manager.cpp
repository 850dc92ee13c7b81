// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/zoom_manager.h"

#include <algorithm>
#include <cmath>

#include "kba/orv_selection.h"
#include "kba/tool_events.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/command_group.h"
#include "kba/vector/tools/tool_geometry.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"

namespace {

constexpr uint32_t kZoomInCursor = 1439;
constexpr uint32_t kZoomOutCursor = 1438;
// Another tool's gesture begins: the zoom tool stands aside.
constexpr uint32_t kOtherGestureStarts = 311;
constexpr uint32_t kViewZoomChanged = 436;

// Each of these masks is tested for a common bit, so one key is enough: either Ctrl key satisfies
// kCtrl, and a single pressed button satisfies kButtons.
constexpr uint32_t kShift = kModifierShift | 0x10;
constexpr uint32_t kCtrl = kModifierLeftCtrl | kModifierRightCtrl;
constexpr uint32_t kAlt = kModifierLeftAlt | kModifierRightAlt;
constexpr uint32_t kButtons = kToolButtonLeft | kToolButtonRight | kToolButtonMiddle;

// Tool-panel and view-panel items.
constexpr uint32_t kCurrentToolItem = 0;
constexpr uint32_t kZoomToolItem = 11;
constexpr uint32_t kFitSelectionItem = 2;
// A click of the zoom tool that moved less than this (in pixels) zooms in at its start.
constexpr double kClickDistance = 6;

// The zoom requests of the panels' items.
struct PanelZoom {
  bool view_panel;
  uint32_t item;
  uint32_t code;
};
// The item numbers of the two panels are separate series, so a row matches only with its panel
// flag. Item 11 of the tool panel has no row because OnUICommand answers it earlier by starting
// the zoom tool.
constexpr PanelZoom kPanelZooms[] = {
    {false, 12, kZoomOut},     {false, 13, kZoomPage},    {false, 14, kZoomSheet},
    {true, 0, kZoomPrevious},  {true, 1, kZoomObjects},   {true, kFitSelectionItem, kZoomSelection},
};

// Gives -1 without a manager or when the lookup fails; callers treat a negative index as no panel.
int32_t GroupOf(IOrvUIManager* manager, const GUID& id) {
  int32_t index = -1;
  if (!manager || FAILED(manager->FindGroup(&id, &index))) return -1;
  return index;
}

}  // namespace

// ---- the zoom manager ----

CZoomManager::CZoomManager()
    : zoom_in_(KvdToolCursor(kZoomInCursor)), zoom_out_(KvdToolCursor(kZoomOutCursor)) {}

CZoomManager::~CZoomManager() {
  if (ui_manager_) ui_manager_->Release();
}

// The manager received here is a counted reference, which the destructor gives back.
HRESULT CZoomManager::OnAttach(HWND) { return document_->GetUIManager(&ui_manager_); }

// Without a host this reads as no key and no button held, so the handlers that need Ctrl do
// nothing.
uint32_t CZoomManager::Input() const {
  uint32_t input = 0;
  if (host_) host_->GetInputState(&input);
  return input;
}

HRESULT CZoomManager::OnSetCursor(IOrvView*) {
  if (!(mode_ & kModeOn)) return S_FALSE;
  SetCursor((mode_ & kModeOut) ? zoom_out_ : zoom_in_);
  return S_OK;
}

// In the mode the cursor is set at once; outside it the global function chooses. The :: is
// required, since this member hides the global function of the same name.
void CZoomManager::RefreshCursor(IOrvView* view) {
  if (mode_ & kModeOn) {
    OnSetCursor(view);
  } else {
    ::RefreshCursor();
  }
}

// The mode is built anew from the keys, so an earlier kModeOut never lingers: Ctrl and Space give
// 1, with Shift added 3, and 1 again once Shift is released.
void CZoomManager::FollowModeKeys(uint32_t input) {
  mode_ = kModeOn | ((input & kShift) ? kModeOut : 0);
  RefreshCursor(active_view_);
}

HRESULT CZoomManager::OnModifierDown(uint32_t) {
  const uint32_t input = Input();
  // The state comes from the host, not from the key that was pressed, so the order in which Ctrl,
  // Space and Shift go down does not matter. A held button keeps the mode as it is.
  if (!(input & kButtons) && (input & kCtrl) && (input & kModifierSpace)) FollowModeKeys(input);
  return S_FALSE;
}

HRESULT CZoomManager::OnModifierUp(uint32_t) {
  const uint32_t input = Input();
  // With a button down the mode is left alone, even if Ctrl or Space is released; a later key
  // release without buttons, or the view's deactivation, ends it.
  if (input & kButtons) return S_FALSE;
  if ((input & kCtrl) && (input & kModifierSpace)) {
    FollowModeKeys(input);
    return S_FALSE;
  }
  if (!(mode_ & kModeOn)) return S_FALSE;
  // Cleared before the refresh, because RefreshCursor and OnSetCursor both decide by mode_.
  mode_ = 0;
  RefreshCursor(active_view_);
  return S_FALSE;
}

HRESULT CZoomManager::StartZoomTool() {
  return KvdAddNewTool(host_, new (std::nothrow) CZoomTool, nullptr, nullptr, KvdPanelToolPosition(host_), 1);
}

HRESULT CZoomManager::OnLButtonDown(IOrvView*, POINT) {
  // The new tool sits behind this one in the list, so the same press reaches it next.
  if (mode_ & kModeOn) StartZoomTool();
  return S_FALSE;
}

// The event goes out before the zoom so that an idle zoom tool removes itself and a dragging one
// cancels its drag (see CZoomTool::OnOtherEvent). A quiet zoom leaves such a tool in place.
HRESULT CZoomManager::ZoomView(uint32_t code, void* data, bool quiet) {
  if (!active_view_) return S_FALSE;
  if (!quiet) KvdToolSendEvent(host_, nullptr, kZoomStarts, nullptr);
  return active_view_->Zoom(code, static_cast<tagORVZOOMDATA*>(data));
}

HRESULT CZoomManager::ZoomViewAt(IOrvView* view, uint32_t code, POINT at) {
  IOrvMapper* mapper = nullptr;
  if (!view || FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return S_FALSE;
  POINT document_point{};
  // The mouse position is in the view's pixels, while the point requests take document
  // coordinates. The request code tells the view that the data pointer leads to a single POINT.
  mapper->TransformPoints(&at, &document_point, 1, nullptr, nullptr, kMapToDocument);
  mapper->Release();
  return view->Zoom(code, reinterpret_cast<tagORVZOOMDATA*>(&document_point));
}

HRESULT CZoomManager::OnRButtonDown(IOrvView* view, POINT at) {
  const uint32_t input = Input();
  // Ctrl is required; Alt or another mouse button rules the zoom out, while Shift only selects the
  // other request. No kZoomStarts is sent on this path, and the click counts as handled whatever
  // the zoom returns.
  if ((input & (kToolButtonLeft | kToolButtonMiddle | kAlt)) || !(input & kCtrl)) return S_FALSE;
  ZoomViewAt(view, (input & kShift) ? kZoomShiftRightClick : kZoomRightClick, at);
  return S_OK;
}

HRESULT CZoomManager::OnMouseWheel(IOrvView* view, POINT at, int32_t delta) {
  const uint32_t input = Input();
  // Stricter than the right button: Shift also rules the wheel zoom out, so those combinations are
  // passed on with S_FALSE.
  if ((input & kButtons) || !(input & kCtrl) || (input & (kShift | kAlt))) return S_FALSE;
  KvdToolSendEvent(host_, nullptr, kZoomStarts, nullptr);
  ZoomViewAt(view, delta > 0 ? kZoomInAt : kZoomOutAt, at);
  return S_OK;
}

void CZoomManager::OnRangeEvent(IOrvTool*, uint32_t code, void* record) {
  // The record is read as a view event only for this code; other range events may carry something
  // else.
  if (code != kViewZoomChanged || !record) return;
  if (static_cast<const tagORVEVENT_VIEW*>(record)->view == active_view_) UpdateFitSelection();
}

void CZoomManager::UpdateFitSelection() {
  if (!active_view_) return;
  IOrvUIManager* view_manager = nullptr;
  if (FAILED(active_view_->GetViewUIManager(&view_manager, 1)) || !view_manager) return;
  const int32_t panel = GroupOf(view_manager, GUID_UIView);
  IOrvSelection* selection = nullptr;
  bool on_page = false;
  if (panel >= 0 && SUCCEEDED(document_->GetSelection(&selection)) && selection) {
    const tagSELECTIONINFO* info = nullptr;
    // Starts as no page, so that a query which leaves it untouched is not taken for a real page.
    uint32_t page = kViewNoPage;
    active_view_->GetCurrentPage(&page);
    // Only S_OK counts as a usable selection here; another success code leaves the item disabled,
    // as does a selection on a different page.
    on_page = selection->GetInfo(&info) == S_OK && info && static_cast<uint32_t>(info->page) == page;
    selection->Release();
  }
  if (panel >= 0) {
    view_manager->SetState(static_cast<uint32_t>(panel), kFitSelectionItem,
                           on_page ? kUIStateShown | kUIStateEnabled : kUIStateShown, 1);
  }
  view_manager->Release();
}

HRESULT CZoomManager::OnUICommand(void*, IOrvView*, IOrvUIManager* manager, uint32_t group, uint32_t command) {
  // The manager and the group must both match, since a command number alone does not tell which
  // panel it came from.
  const bool tool_panel = manager == ui_manager_ && static_cast<int32_t>(group) == GroupOf(ui_manager_, GUID_UIDocument);
  if (tool_panel && command == kZoomToolItem) return StartZoomTool();
  bool view_panel = false;
  if (!tool_panel && active_view_) {
    IOrvUIManager* view_manager = nullptr;
    if (SUCCEEDED(active_view_->GetViewUIManager(&view_manager, 1)) && view_manager) {
      // The view's manager is fetched only to compare it with the sender, and its reference is
      // given back at once.
      view_panel = manager == view_manager && static_cast<int32_t>(group) == GroupOf(view_manager, GUID_UIView);
      view_manager->Release();
    }
  }
  if (!tool_panel && !view_panel) return S_FALSE;
  for (const PanelZoom& zoom : kPanelZooms) {
    if (zoom.view_panel == view_panel && zoom.item == command) {
      // Fitting the selection is the one quiet request: view item 2 sends no event, while tool
      // item 12 announces itself and then sends kZoomOut.
      return ZoomView(zoom.code, nullptr, zoom.code == kZoomSelection);
    }
  }
  return S_FALSE;
}

// ---- the zoom tool ----

CZoomTool::CZoomTool()
    : zoom_in_cursor_(KvdToolCursor(kZoomInCursor)), zoom_out_cursor_(KvdToolCursor(kZoomOutCursor)) {
  flags_ |= kTransient;
}

void CZoomTool::MarkCurrent(bool current) const {
  const CommandGroup tools = CommandGroup::OfDocument(document_);
  if (!tools.Found()) return;
  if (current) {
    // Item 0 ends with bit 0x1 set and 0x2 clear while the tool lives; the other branch clears
    // both.
    tools.Manager()->SetStateBits(tools.Index(), kCurrentToolItem, 0x1, 0);
    tools.Manager()->ClearStateBits(tools.Index(), kCurrentToolItem, 0x2, 0);
  } else {
    tools.Manager()->ClearStateBits(tools.Index(), kCurrentToolItem, 0x3, 0);
  }
}

HRESULT CZoomTool::OnAttach(HWND) {
  KvdToolSendEvent(host_, this, kOtherGestureStarts, nullptr);
  MarkCurrent(true);
  uint32_t input = 0;
  // Shift may already be down when the tool starts, and no key event would report it, so the first
  // direction is read from the host.
  host_->GetInputState(&input);
  zoom_in_ = !(input & kShift);
  return S_OK;
}

void CZoomTool::OnFinalRelease() {
  // Takes back the mark made in OnAttach. MarkCurrent needs document_, so it runs ahead of the
  // base class's release work.
  MarkCurrent(false);
  CTempMarkTool::OnFinalRelease();
}

HRESULT CZoomTool::OnSetCursor(IOrvView*) {
  SetCursor(zoom_in_ ? zoom_in_cursor_ : zoom_out_cursor_);
  return S_OK;
}

HRESULT CZoomTool::OnShift(uint32_t keys, bool zoom_in) {
  // Other modifiers leave the direction alone. Shift can change it during a drag, and what counts
  // is its state when Finish runs.
  if (!(keys & kShift)) return S_FALSE;
  zoom_in_ = zoom_in;
  RefreshCursor();
  return S_OK;
}

HRESULT CZoomTool::OnOtherEvent(IOrvTool* sender, uint32_t code, void* record) {
  if (code != kZoomStarts) return CTempMarkTool::OnOtherEvent(sender, code, record);
  // A running drag is only cancelled and the tool stays; an idle tool leaves the host's list.
  if (dragging_) {
    CancelDrag();
  } else if (host_) {
    host_->RemoveTool(this);
  }
  return S_FALSE;
}

// The width must stay 1, as GDI draws a dotted pen of this kind solid when it is wider. EndMarks
// has to follow to restore the device context.
HRESULT CZoomTool::BeginMarks(HDC dc) { return pen_.Select(dc, PS_DOT, 1, RGB(0, 0, 255)); }

void CZoomTool::EndMarks(HDC dc) { pen_.Restore(dc); }

void CZoomTool::DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) {
  // Zooming out uses a point and no rectangle, so no frame is drawn for it.
  if (!zoom_in_) return;
  const POINT document_points[2] = {start, current};
  POINT window[2]{};
  if (mapper->TransformPoints(document_points, window, 2, nullptr, nullptr, 0) != S_OK) return;
  // Rectangle leaves out the right and bottom edges, hence the + 1: corners at x 40 and 10 are
  // passed as 10 and 41 and cover columns 10 to 40.
  Rectangle(dc, std::min(window[0].x, window[1].x), std::min(window[0].y, window[1].y),
            std::max(window[0].x, window[1].x) + 1, std::max(window[0].y, window[1].y) + 1);
}

HRESULT CZoomTool::Finish(IOrvMapper* mapper, POINT start, POINT end) {
  if (!active_view_) return S_FALSE;
  // Zooming out ignores the length of the drag and uses the point of release.
  if (!zoom_in_) return active_view_->Zoom(kZoomOutAt, reinterpret_cast<tagORVZOOMDATA*>(&end));
  const POINT document_points[2] = {start, end};
  POINT window[2]{};
  mapper->TransformPoints(document_points, window, 2, nullptr, nullptr, 0);
  // Measured in pixels, so the limit feels the same at every zoom. A move of (4, 3) has length 5
  // and is a click; (6, 0) has length 6 and is a drag.
  if (std::hypot(window[1].x - window[0].x, window[1].y - window[0].y) < kClickDistance) {
    return active_view_->Zoom(kZoomInAt, reinterpret_cast<tagORVZOOMDATA*>(&start));
  }
  // The corners are sorted so that a drag in any direction gives a proper rectangle: from (500,
  // 300) to (200, 700) it is 200, 300, 500, 700 in document coordinates.
  RECT area{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x), std::max(start.y, end.y)};
  return active_view_->Zoom(kZoomRectangle, reinterpret_cast<tagORVZOOMDATA*>(&area));
}
