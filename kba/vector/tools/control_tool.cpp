// SPDX-License-Identifier: GPL-3.0-or-later
// The control tool's press: what lies under the pointer (a mark of the selection or an object),
// the start of the drag, and the hiding of the selection's handles while the selection or the
// mode changes.
#include "kba/vector/tools/control_tool.h"

#include <cstdlib>

#include "kba/orv_selection.h"
#include "kba/orv_tool_host.h"
#include "kba/tool_events.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/control_tool_support.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/tool_geometry.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

using control_tool::kHandleReach;

namespace {

// The document's object hit test: the flags of the control tool's picks.
constexpr int32_t kPickFlags = 0x78;

// The reach is a square that includes its border: with a reach of 3, (13,7) is near (10,10) and
// (14,10) is not.
bool Near(POINT a, POINT b, LONG reach) { return std::abs(a.x - b.x) <= reach && std::abs(a.y - b.y) <= reach; }

}  // namespace

CControlTool::CControlTool() { flags_ |= kWantsDoubleClicks; }

CControlTool::~CControlTool() {
  FreePickedOutlines();
  if (selection_) selection_->Release();
}

HRESULT CControlTool::OnAttach(HWND mainframe) {
  const HRESULT attached = CBaseTool::OnAttach(mainframe);
  if (FAILED(attached)) return attached;
  // The reference is taken once and kept when the tool is attached again; the destructor gives it
  // back.
  if (!selection_ && document_) document_->GetSelection(&selection_);
  return attached;
}

uint32_t CControlTool::KeyState() {
  uint32_t keys = 0;
  if (host_) host_->GetInputState(&keys);
  return keys;
}

int32_t CControlTool::Tolerance() {
  // Without a mapper, or if the conversion writes nothing, the result stays at 4. The absolute
  // value allows for mappings that flip an axis.
  int pixels = 4, units = 4;
  if (mapper_) mapper_->ConvertCoords(&pixels, &units, 1, kMapToDocument | kMapLengths);
  return std::abs(units);
}

bool CControlTool::SelectionOnPage(uint32_t page) {
  const tagSELECTIONINFO* info = nullptr;
  return selection_ && selection_->GetInfo(&info) == S_OK && info && static_cast<uint32_t>(info->page) == page;
}

HRESULT CControlTool::OnLButtonDown(IOrvView* view, POINT at) {
  if (!view || !selection_ || dragging_) return S_FALSE;
  IOrvMapper* mapper = nullptr;
  const HRESULT made = view->CreateViewMapper(&mapper, 0);
  if (FAILED(made)) return made;
  if (!mapper) return E_FAIL;
  // Set before the hit test, because HitTest and Tolerance convert through mapper_ and the object
  // search starts from start_.
  mapper_ = mapper;
  start_ = control_tool::ToDocument(mapper_, at);
  current_ = previous_ = start_;
  last_pixel_ = at;
  view->GetCurrentPage(&page_);
  HitTest(at, page_, KeyState());
  // A mark of the selection wins over a guide line at the same place; otherwise the guide line
  // gets the press. The mapper is dropped, and press_ignored_ records that this press started no
  // drag.
  if (!control_tool::PressedOnMark(state_) && IsGuideLineAt(view, at)) {
    mapper_->Release();
    mapper_ = nullptr;
    press_ignored_ = 1;
    return S_FALSE;
  }
  // Snapping comes after the hit test, so that the test sees the point really pressed. The next
  // line then brings current_ and previous_ to the snapped point, so the drag starts without a
  // jump.
  if (state_ == State::kRotateByLineArmed || state_ == State::kMirrorByLineArmed) start_ = Snap(start_, 0);
  current_ = previous_ = start_;
  dragging_ = 1;
  first_move_ = 1;
  drag_view_ = view;
  drag_view_->AddRef();
  if (FAILED(view->GetDeviceDC(&drag_dc_)) || !drag_dc_) {
    drag_dc_ = nullptr;
    return E_OUTOFMEMORY;
  }
  dotted_pen_ = CreatePen(PS_DOT, 0, control_tool::kPreviewColour);
  // The DC's earlier pen, brush and mode are kept so that they can be put back. R2_NOTXORPEN lets
  // a preview be removed by drawing it a second time.
  replaced_pen_ = SelectObject(drag_dc_, dotted_pen_);
  replaced_brush_ = SelectObject(drag_dc_, GetStockObject(NULL_BRUSH));
  replaced_mode_ = SetROP2(drag_dc_, R2_NOTXORPEN);
  TellViews(kViewPause);
  views_paused_ = true;
  if (host_) host_->CaptureMouse(view);
  return S_OK;
}

void CControlTool::HitTest(POINT pixel, uint32_t page, uint32_t keys) {
  const tagSELECTIONINFO* info = nullptr;
  // Marks count only when the selection is on the pressed page; elsewhere just the objects are
  // searched.
  if (selection_->GetInfo(&info) != S_OK || !info || static_cast<uint32_t>(info->page) != page) {
    return FindObjectUnder(keys);
  }
  const bool armed = state_ == State::kRotateByLineArmed || state_ == State::kMirrorByLineArmed;
  // The armed state is left untouched, because this press begins the line and is not a pick.
  if (mode_ == Mode::kResize && armed) return;
  if (mode_ == Mode::kFourCorners) {
    // moved_corners_ starts every press equal to corners_. Where corners overlap, the one with the
    // lowest index is taken.
    for (int i = 0; i < 4; ++i) moved_corners_[i] = corners_[i];
    for (int i = 0; i < 4; ++i) {
      if (Near(control_tool::ToView(mapper_, corners_[i]), pixel, kHandleReach)) {
        corner_ = i;
        state_ = State::kPressOnCorner;
        break;
      }
    }
    return;
  }
  // Tested before the handles, so the centre can still be grabbed when a small box brings the two
  // together.
  if (mode_ == Mode::kRotate && Near(control_tool::ToView(mapper_, centre_), pixel, kHandleReach)) {
    state_ = State::kPressOnCentre;
    return;
  }
  // A single object with valid ends is grabbed by those ends, and the box handles are not tried.
  // The comparison is in document units, hence Tolerance in place of the pixel reach.
  if (mode_ == Mode::kResize && info->count == 1 && info->ends_valid) {
    const int32_t reach = Tolerance();
    if (Near(info->ends[0], start_, reach)) {
      state_ = State::kPressOnLineStart;
    } else if (Near(info->ends[1], start_, reach)) {
      state_ = State::kPressOnLineEnd;
    } else {
      FindObjectUnder(keys);
    }
    return;
  }
  if (!HitHandles(pixel, keys)) FindObjectUnder(keys);
}

bool CControlTool::HitHandles(POINT pixel, uint32_t keys) {
  // A box without width or height offers no resize handles, but in rotate mode its marks still
  // work.
  const bool usable = mode_ == Mode::kRotate || (bounds_.right != bounds_.left && bounds_.bottom != bounds_.top);
  if (!usable || (mode_ != Mode::kResize && mode_ != Mode::kRotate)) return false;
  const RECT box = control_tool::ToView(mapper_, bounds_);
  const int handle = mode_ == Mode::kResize ? HitTestResizeHandle(box, pixel) : HitTestTransformMark(box, pixel);
  if (handle == 0) return false;
  handle_ = handle;
  // Shift in resize mode turns the handles into transform marks, even numbers for skewing and odd
  // ones for rotating. Handle 4 resizes without Shift and skews with it; handle 3 rotates with it.
  if (mode_ == Mode::kResize && !(keys & kModifierShift)) {
    state_ = State::kPressOnResizeHandle;
  } else {
    state_ = handle % 2 == 0 ? State::kPressOnSkewHandle : State::kPressOnRotateHandle;
  }
  return true;
}

void CControlTool::FindObjectUnder(uint32_t keys) {
  state_ = State::kPressOnEmpty;
  // Shift and Ctrl together count as a press on empty ground, whatever object lies there.
  if ((keys & kModifierShift) && (keys & control_tool::kCtrl)) return;
  tagOBJECTDATA found{};
  if (document_->FindObjectAtPoint(&start_, Tolerance(), static_cast<int32_t>(page_), kPickFlags, &found, nullptr) !=
      S_OK) {
    return;
  }
  // Written only when something was found, so after a press on empty ground hit_ still holds an
  // earlier object.
  hit_ = found;
  state_ = selection_->IsSelected(&hit_) == S_OK ? State::kPressOnSelected : State::kPressOnUnselected;
}

void CControlTool::TakeBounds() {
  const tagSELECTIONINFO* info = nullptr;
  if (!selection_ || selection_->GetInfo(&info) != S_OK || !info) return;
  bounds_ = control_tool::Normalized(info->bounds);
  // In rotate mode the centre is a mark of its own, so new bounds do not pull it back to the
  // middle.
  if (mode_ != Mode::kRotate) centre_ = control_tool::Middle(bounds_);
}

// The selection's handles: the first hide takes them off every view, the last show puts the
// handles of the new state back (the painting skips them while any hide is in force).
void CControlTool::HideHandles() {
  // The erase precedes the increment, because the painting skips the handles once the count is
  // above zero. Hides nest: after two of them, only the second show draws.
  if (handles_hidden_ == 0 && host_) host_->EraseFeedback(nullptr, this);
  ++handles_hidden_;
}

void CControlTool::ShowHandles() {
  // A show without a matching hide is ignored, which keeps the count from going below zero.
  if (handles_hidden_ == 0) return;
  if (--handles_hidden_ == 0 && host_) host_->DrawFeedback(nullptr, this);
}

void CControlTool::SetMode(Mode mode) {
  if (mode_ == mode) return;
  HideHandles();
  mode_ = mode;
  if (mode_ != Mode::kRotate) centre_ = control_tool::Middle(bounds_);
  ShowHandles();
}

// Opens the pair that OnSelectionChanged closes; that one calls ShowHandles even when the
// selection is empty, so the count comes out even.
void CControlTool::OnSelectionChanging(int32_t) { HideHandles(); }

void CControlTool::OnSelectionChanged(int32_t filled) {
  const tagSELECTIONINFO* info = nullptr;
  if (filled && selection_ && selection_->GetInfo(&info) == S_OK && info) {
    // Four-corner mode survives only a mapping change, and rotate mode below only a transform. Any
    // other change returns to resizing.
    if (info->last_command != control_tool::kChangeMapped && mode_ == Mode::kFourCorners) {
      CheckViewCommand(control_tool::kFourCornersCommand, false);
      // Assigned directly, since the handles are already hidden by OnSelectionChanging. It must
      // come before TakeBounds, which recentres centre_ only outside rotate mode.
      mode_ = Mode::kResize;
    }
    if (info->last_command != control_tool::kChangeTransformed && mode_ == Mode::kRotate) mode_ = Mode::kResize;
    TakeBounds();
  }
  ShowHandles();
}

void CControlTool::OnViewDeactivate(IOrvView* view) {
  // The drag ends at the last pointer position known, as this event brings none.
  if (dragging_ && view == active_view_) EndDrag(last_pixel_, true);
}

HRESULT CControlTool::OnLButtonDblClk(IOrvView*, POINT) {
  // Already in shape editing, so the click is left to others.
  if (mode_ == Mode::kShapeEditing) return S_FALSE;
  IOrvUIManager* manager = nullptr;
  if (FAILED(document_->GetUIManager(&manager)) || !manager) return E_FAIL;
  control_tool::FireInGroup(manager, GUID_UIDocument, control_tool::kEnterShapeEditing);
  manager->Release();
  return S_OK;
}

HRESULT CControlTool::OnModifierDown(uint32_t) {
  if (!dragging_) {
    RefreshCursor();
    return S_FALSE;
  }
  // Before the first move there is no preview to renew. Later the old one is removed before Step
  // computes the new one, since erasing means drawing the same shape again.
  if (!first_move_) {
    HidePreview();
    Step(false);
    ShowPreview();
  }
  return S_FALSE;
}

// OnModifierDown ignores which key it was, so a release can take the same path.
HRESULT CControlTool::OnModifierUp(uint32_t key) { return OnModifierDown(key); }

// The views hold their rendering while a drag runs and take it up again after it.
void CControlTool::TellViews(uint32_t command) {
  void* found = nullptr;
  // Without a view server the command is dropped silently and the drag goes on.
  if (!document_ || FAILED(document_->QueryInterface(IID_IOrvViewServer, &found)) || !found) return;
  static_cast<IOrvViewServer*>(found)->CommandAll(nullptr, command, nullptr);
  static_cast<IOrvViewServer*>(found)->Release();
}

void CControlTool::CheckViewCommand(uint32_t command, bool checked) {
  IOrvUIManager* manager = nullptr;
  if (!active_view_ || FAILED(active_view_->GetViewUIManager(&manager, 1)) || !manager) return;
  int32_t group = -1;
  if (SUCCEEDED(manager->FindGroup(&GUID_UIView, &group)) && group >= 0) {
    if (checked) {
      manager->SetStateBits(static_cast<uint32_t>(group), command, control_tool::kChecked, 1);
    } else {
      manager->ClearStateBits(static_cast<uint32_t>(group), command, control_tool::kChecked, 1);
    }
  }
  manager->Release();
}
