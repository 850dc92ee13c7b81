// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/temp_mark_tool.h"

#include "kba/tool_events.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/command_group.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

namespace {

// The view commands that pause and resume the views' background drawing.
constexpr uint32_t kPauseViews = 1;
constexpr uint32_t kResumeViews = 2;
// Document commands: the current tool's number, the control tool, edit the new object.
constexpr uint32_t kCurrentToolCommand = 0;
constexpr uint32_t kControlToolCommand = 2;
constexpr uint32_t kEditObjectCommand = 3;

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// Gives back what an unfinished drag still holds. During destruction the virtual EndMarks resolves
// to this class's empty version, not to a derived tool's.
CTempMarkTool::~CTempMarkTool() {
  ReleaseDragContext();
  if (drag_mapper_) drag_mapper_->Release();
  if (drag_view_) drag_view_->Release();
}

POINT CTempMarkTool::ToDocument(POINT at) const {
  POINT mapped = at;
  if (drag_mapper_) drag_mapper_->TransformPoints(&at, &mapped, 1, nullptr, nullptr, kMapToDocument);
  return mapped;
}

void CTempMarkTool::CommandAllViews(uint32_t command) {
  void* found = nullptr;
  if (!document_ || FAILED(document_->QueryInterface(IID_IOrvViewServer, &found)) || !found) return;
  auto* views = static_cast<IOrvViewServer*>(found);
  views->CommandAll(nullptr, command, nullptr);
  views->Release();
}

void CTempMarkTool::DrawFigure() {
  if (drag_dc_) DrawMarks(drag_dc_, drag_mapper_, start_, current_);
}

void CTempMarkTool::OnHideMarks() {
  // The figure is drawn only when the counter reports a change, because one extra exclusive-or
  // drawing would turn a shown figure into a hidden one.
  if (hidden_.Hide()) DrawFigure();
}

void CTempMarkTool::OnShowMarks() {
  if (hidden_.Show()) DrawFigure();
}

HRESULT CTempMarkTool::OnLButtonDown(IOrvView* view, POINT at) {
  if (!no_guide_line_query_ && IsGuideLineAt(view, at)) {
    declined_ = 1;
    return S_FALSE;
  }
  HRESULT result = view->GetDefaultMapper(&drag_mapper_);
  if (FAILED(result)) return result;
  result = CanStart(at, drag_mapper_);
  // Any answer but S_OK refuses the press, S_FALSE included, and a one-shot tool then leaves the
  // host at once.
  if (result != S_OK) {
    drag_mapper_->Release();
    drag_mapper_ = nullptr;
    if (one_shot_ && host_) host_->RemoveTool(this);
    return result;
  }
  // This answer stands if there is no window or device context; a failing BeginMarks replaces it
  // with its own.
  result = E_OUTOFMEMORY;
  HWND window = nullptr;
  if (SUCCEEDED(view->GetHWND(&window)) && window) drag_dc_ = GetDC(window);
  if (drag_dc_) {
    result = BeginMarks(drag_dc_);
    if (FAILED(result)) {
      ReleaseDC(window, drag_dc_);
      drag_dc_ = nullptr;
    }
  }
  if (!drag_dc_) {
    drag_mapper_->Release();
    drag_mapper_ = nullptr;
    return result;
  }
  drag_window_ = window;
  drag_view_ = view;
  drag_view_->AddRef();
  start_ = ToDocument(at);
  // The mapped point is kept before StartDrag may move the start, so that later moves are compared
  // with real pointer positions.
  last_pointer_ = start_;
  StartDrag(&start_);
  current_ = start_;
  dragging_ = 1;
  no_move_yet_ = 1;
  CommandAllViews(kPauseViews);
  if (host_) host_->CaptureMouse(view);
  return S_OK;
}

HRESULT CTempMarkTool::OnMouseMove(IOrvView*, POINT at) {
  if (!dragging_) return S_FALSE;
  const POINT mapped = ToDocument(at);
  // Nothing has been drawn at the press, so the first move has no figure to erase and is shown
  // even if the point is the same.
  if (no_move_yet_) {
    no_move_yet_ = 0;
  } else {
    if (SamePoint(mapped, last_pointer_)) return S_FALSE;
    // The old figure has to be erased before `current_` changes, as the second drawing must repeat
    // the first one's points.
    OnHideMarks();
  }
  last_pointer_ = mapped;
  current_ = mapped;
  TrackDrag(&current_);
  OnShowMarks();
  return S_OK;
}

HRESULT CTempMarkTool::OnLButtonUp(IOrvView*, POINT at) {
  declined_ = 0;
  if (!dragging_) return S_FALSE;
  return EndDragAt(at, false);
}

void CTempMarkTool::ReleaseDragContext() {
  if (!drag_dc_) return;
  EndMarks(drag_dc_);
  ReleaseDC(drag_window_, drag_dc_);
  drag_dc_ = nullptr;
}

HRESULT CTempMarkTool::EndDragAt(POINT at, bool cancelled) {
  // Without a move no figure was shown, and hiding one here would draw it instead.
  if (!no_move_yet_) OnHideMarks();
  current_ = ToDocument(at);
  EndDrag(&current_);
  // Cleared before the host and the derived tool are called, so an Escape or a view deactivation
  // arriving from those calls does not end the drag twice.
  dragging_ = 0;
  if (host_) host_->ReleaseMouse(drag_view_);
  ReleaseDragContext();
  HRESULT result = S_FALSE;
  if (cancelled) {
    Cancel();
  } else {
    // The device context is already gone here, but the mapper is held until Finish has returned.
    result = Finish(drag_mapper_, start_, current_);
  }
  drag_mapper_->Release();
  drag_mapper_ = nullptr;
  drag_view_->Release();
  drag_view_ = nullptr;
  CommandAllViews(kResumeViews);
  DragEnded(at, result);
  const CommandGroup commands =
      edit_after_create_ ? CommandGroup::OfDocument(document_) : CommandGroup(nullptr, GUID_UIDocument);
  // `keep_once_` spares a one-shot tool a single removal and is used up by it.
  if (!one_shot_ || keep_once_) {
    keep_once_ = 0;
  } else if (host_) {
    host_->RemoveTool(this);
  }
  if (edit_after_create_) commands.Fire(kEditObjectCommand);
  return result;
}

void CTempMarkTool::CancelDrag() {
  ShowStatusMode113(nullptr);
  POINT at{};
  GetCursorPos(&at);
  // EndDragAt expects a point in the drag window's client area, while the cursor position comes in
  // screen units.
  ScreenToClient(drag_window_, &at);
  EndDragAt(at, true);
}

HRESULT CTempMarkTool::OnKeyDown(uint32_t key) {
  if (key != kToolKeyEscape) return S_FALSE;
  if (dragging_) {
    CancelDrag();
    return S_OK;
  }
  Cancel();
  // Without a drag, Escape still calls Cancel, but a tool that is not one-shot reports the key as
  // unhandled.
  if (!one_shot_) return S_FALSE;
  if (host_) host_->RemoveTool(this);
  return S_OK;
}

void CTempMarkTool::OnViewDeactivate(IOrvView* view) {
  if (dragging_ && view == drag_view_) CancelDrag();
}

void CTempMarkTool::OnCancelTransient() {
  // A drag in progress ends cancelled, which gives back what it holds.
  if (dragging_) {
    CancelDrag();
  } else {
    Cancel();
  }
  CBaseTool::OnCancelTransient();
}

void CTempMarkTool::OnFinalRelease() {
  if (!reset_current_tool_) return;
  const CommandGroup commands = CommandGroup::OfDocument(document_);
  // The control tool is chosen only while the document still names this tool as current, so a tool
  // picked in the meantime is not replaced.
  if (commands.Found() && commands.Query<int32_t>(kCurrentToolCommand, -1) == tool_number_) {
    commands.Fire(kControlToolCommand);
  }
}
