// SPDX-License-Identifier: GPL-3.0-or-later
// The control tool as the receiver of the editing commands and keys: mirrors, the line and
// four-corner modes, nudges, Escape and Delete, and the shape-editing mode that hands a single
// selected object to the tool its class names.
#include <cstdlib>

#include "kba/components.h"
#include "kba/orv_object.h"
#include "kba/orv_selection.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_undo.h"
#include "kba/tool_events.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/geometry/matrix_object.h"
#include "kba/vector/tools/control_tool.h"
#include "kba/vector/tools/control_tool_support.h"
#include "platform/com/com.h"

using namespace control_tool;

namespace {

// Notifications of the other tools and of the undo manager.
enum : uint32_t {
  // LeaveSpecialModes answers this notice, so it also disarms a pending line command.
  kLeaveModesNotice = 306,
  kHideHandlesNotice = 307,
  kShowHandlesNotice = 308,
  kForwardedClick = 309,
  // These two arrive through OnRangeEvent, whereas the notices from 306 to 309 arrive through
  // OnOtherEvent.
  kBeforeUndo = 413,
  kAfterUndo = 414,
};

#pragma pack(push, 4)
// The sender fills in size, and the receiver compares it with sizeof before reading view or at.
// With 8-byte pointers view lies at offset 8 and at at offset 16, 24 bytes in all.
struct ForwardedClick {  // event 309
  uint32_t size;
  uint32_t version;
  IOrvView* view;
  POINT at;
};
#pragma pack(pop)

// View commands.
enum : uint32_t {
  kMirrorTopToBottom = 3,
  kMirrorLeftToRight = 4,
  kClearSelection = 21,
};

// The index belongs to the manager it was asked from and means nothing to another one. A null
// manager and an unknown group both give -1, so callers must test for a negative value before
// casting to unsigned.
int32_t GroupIndex(IOrvUIManager* manager, const GUID& group) {
  int32_t index = -1;
  if (!manager || FAILED(manager->FindGroup(&group, &index))) return -1;
  return index;
}

}  // namespace

namespace control_tool {

// A missing group gives S_FALSE, which passes a FAILED test; other results come straight from the
// manager.
HRESULT FireInGroup(IOrvUIManager* manager, const GUID& group, uint32_t command) {
  const int32_t index = GroupIndex(manager, group);
  return index < 0 ? S_FALSE : manager->FireCommand(static_cast<uint32_t>(index), command);
}

// Zero stands for a missing group and a failed query as well as for a real state of zero, so
// callers can't tell these apart.
uint32_t StateInGroup(IOrvUIManager* manager, const GUID& group, uint32_t command) {
  const int32_t index = GroupIndex(manager, group);
  uint32_t state = 0;
  if (index < 0 || FAILED(manager->GetState(static_cast<uint32_t>(index), command, &state))) return 0;
  return state;
}

void InvokeInGroup(IOrvUIManager* manager, const GUID& group, uint32_t command, intptr_t value) {
  const int32_t index = GroupIndex(manager, group);
  if (index >= 0) manager->Invoke(static_cast<uint32_t>(index), command, value, 1);
}

}  // namespace control_tool

// Group numbers are indexes within one manager, so the manager's identity is settled before the
// number is compared. Document commands are accepted during a drag, view commands are not.
HRESULT CControlTool::OnUICommand(void*, IOrvView* view, IOrvUIManager* manager, uint32_t group, uint32_t command) {
  if (!manager) return S_FALSE;
  IOrvUIManager* document_manager = nullptr;
  const bool from_document = document_ && SUCCEEDED(document_->GetUIManager(&document_manager)) &&
                             document_manager == manager;
  // The reference was needed only to compare pointers; the calls below go through the caller's
  // manager.
  if (document_manager) document_manager->Release();
  if (from_document && static_cast<int32_t>(group) == GroupIndex(manager, GUID_UIDocument)) {
    return DocumentCommand(command);
  }
  if (!dragging_ && view && static_cast<int32_t>(group) == GroupIndex(manager, GUID_UIView)) {
    return ViewCommand(view, command);
  }
  return S_FALSE;
}

HRESULT CControlTool::OnOtherEvent(IOrvTool*, uint32_t code, void* record) {
  switch (code) {
    case kForwardedClick: {
      const auto* click = static_cast<const ForwardedClick*>(record);
      // The click counts only in shape editing, and size is checked before view so that a shorter
      // record is never read past its end.
      if (mode_ == Mode::kShapeEditing && click && click->size >= sizeof *click && click->view) {
        return ForwardedClickAt(click->view, click->at);
      }
      break;
    }
    case kLeaveModesNotice: LeaveSpecialModes(); break;
    case kHideHandlesNotice: HideHandles(); break;
    case kShowHandlesNotice: ShowHandles(); break;
    default: break;
  }
  return S_FALSE;
}

// In shape editing an undo is bracketed: kCancelTransient goes out before it, and HandOver starts
// the editing tool afresh after it, since the object may have changed. The other modes only react
// afterwards.
void CControlTool::OnRangeEvent(IOrvTool*, uint32_t code, void*) {
  if (!selection_) return;
  const tagSELECTIONINFO* info = nullptr;
  const bool filled = selection_->GetInfo(&info) == S_OK && info;
  if (code == kBeforeUndo) {
    if (mode_ == Mode::kShapeEditing && filled && info->top_level == 1) {
      KvdToolSendEvent(host_, this, kCancelTransient, nullptr);
    }
    return;
  }
  if (code != kAfterUndo) return;
  if (mode_ == Mode::kShapeEditing) {
    // Anything but S_OK means no tool took over, so a selection that was filled on entry is
    // dropped, which leaves the mode ready for a new pick.
    if (HandOver() != S_OK && filled) selection_->DeselectAll();
  } else if (mode_ == Mode::kFourCorners) {
    if (!filled) {
      LeaveSpecialModes();
    } else {
      // The handles go while bounds_ and corners_ still describe where they stand; only then are
      // both refreshed and the handles shown at the new place.
      HideHandles();
      TakeBounds();
      CornersFromBounds();
      ShowHandles();
    }
  } else if (!filled) {
    DisarmLine();
  }
}

// Both mode commands report S_OK whatever came of them, so a failed hand-over isn't visible to the
// sender.
HRESULT CControlTool::DocumentCommand(uint32_t command) {
  switch (command) {
    case kLeaveSpecialModes: LeaveSpecialModes(); return S_OK;
    case kEnterShapeEditing: EnterShapeEditing(); return S_OK;
    default: return IsStyleCommand(command) ? ApplyCurrentStyle(command) : OutlineCommand(command);
  }
}

HRESULT CControlTool::ViewCommand(IOrvView* view, uint32_t command) {
  switch (command) {
    case kMirrorTopToBottom:
    case kMirrorLeftToRight: return Mirror(command == kMirrorTopToBottom);
    case kMirrorByLineCommand: ArmLine(State::kMirrorByLineArmed, kMirrorByLineCommand); return S_OK;
    case kRotateByLineCommand: ArmLine(State::kRotateByLineArmed, kRotateByLineCommand); return S_OK;
    case kFourCornersCommand:
      if (mode_ == Mode::kFourCorners) {
        LeaveSpecialModes();
      } else {
        EnterFourCorners();
      }
      return S_OK;
    case kDeleteCommand:
      // The event goes out before the objects are deleted, while the selection is still intact.
      // The command then returns S_FALSE although it has acted.
      KvdToolSendEvent(host_, this, kControlToolCommand, nullptr);
      selection_->DeleteObjects();
      return S_FALSE;
    case kClearSelection:
      // In shape editing the selected object is the one handed to its own tool, so the selection
      // stays.
      if (mode_ != Mode::kShapeEditing) {
        KvdToolSendEvent(host_, this, kControlToolCommand, nullptr);
        selection_->DeselectAll();
      }
      return S_FALSE;
    default: return SelectionCommand(view, command);
  }
}

// An armed line command is unchecked and the tool idle again; false when none was armed.
bool CControlTool::DisarmLine() {
  // Only the armed states count. Once the line is being drawn the state is kRotateByLine or
  // kMirrorByLine, and this leaves it alone.
  if (state_ != State::kRotateByLineArmed && state_ != State::kMirrorByLineArmed) return false;
  CheckViewCommand(state_ == State::kRotateByLineArmed ? kRotateByLineCommand : kMirrorByLineCommand, false);
  state_ = State::kIdle;
  return true;
}

// An armed line command, the shape-editing mode and the four-corner mode end; the rotate and
// the resize mode stay.
void CControlTool::LeaveSpecialModes() {
  DisarmLine();
  // The command is unchecked while mode_ still says kFourCorners, because SetMode on the next line
  // replaces that value.
  if (mode_ == Mode::kFourCorners) CheckViewCommand(kFourCornersCommand, false);
  if (mode_ == Mode::kFourCorners || mode_ == Mode::kShapeEditing) SetMode(Mode::kResize);
}

// Each line command is a toggle and excludes the other. With rotate armed, the mirror command
// unchecks rotate and arms mirror; a second mirror command unchecks it and returns to idle.
void CControlTool::ArmLine(State armed, uint32_t command) {
  const bool was_armed = state_ == armed;
  const State other = armed == State::kRotateByLineArmed ? State::kMirrorByLineArmed : State::kRotateByLineArmed;
  if (state_ == other) DisarmLine();
  if (mode_ == Mode::kFourCorners) CheckViewCommand(kFourCornersCommand, false);
  if (was_armed) {
    CheckViewCommand(command, false);
    state_ = State::kIdle;
    return;
  }
  state_ = armed;
  CheckViewCommand(command, true);
  SetMode(Mode::kResize);
}

void CControlTool::EnterFourCorners() {
  DisarmLine();
  CheckViewCommand(kFourCornersCommand, true);
  // mode_ changes between hiding and showing, so the old mode's handles are removed and the corner
  // handles appear. The corners start from bounds_ as last taken.
  HideHandles();
  CornersFromBounds();
  mode_ = Mode::kFourCorners;
  ShowHandles();
}

// The corners run around the rectangle from left, top. Bounds of 0, 0, 200, 100 give (0,0),
// (200,0), (200,100), (0,100).
void CControlTool::CornersFromBounds() {
  corners_[0] = {bounds_.left, bounds_.top};
  corners_[1] = {bounds_.right, bounds_.top};
  corners_[2] = {bounds_.right, bounds_.bottom};
  corners_[3] = {bounds_.left, bounds_.bottom};
}

// The mirror about the middle of the bounds, normalised first so that inverted bounds mirror
// about their true middle.
HRESULT CControlTool::Mirror(bool top_to_bottom) {
  KvdToolSendEvent(host_, this, kControlToolCommand, nullptr);
  if (mode_ != Mode::kResize && mode_ != Mode::kRotate) LeaveSpecialModes();
  const tagSELECTIONINFO* info = nullptr;
  if (selection_->GetInfo(&info) != S_OK || !info) return S_OK;
  const RECT b = Normalized(info->bounds);
  const POINT middle = Middle(b);
  tagTRANSFORMMATRIX2D matrix{};
  // The axis spans the bounds through their middle. For bounds 100, 50, 300, 150 top to bottom
  // mirrors about (100,100)-(300,100), the other case about (200,50)-(200,150).
  if (top_to_bottom) {
    mtMakeMirrorMatrix(&matrix.m11, nullptr, b.left, middle.y, b.right, middle.y);
  } else {
    mtMakeMirrorMatrix(&matrix.m11, nullptr, middle.x, b.top, middle.x, b.bottom);
  }
  Transform(matrix, kUndoMirror, (KeyState() & kCtrl) || CopySwitchOn());
  return S_OK;
}

HRESULT CControlTool::OnKeyDown(uint32_t key) {
  // Escape comes before the drag test because it is the key that cancels a drag; the other keys
  // are ignored until the drag ends.
  if (key == kToolKeyEscape) return Escape();
  if (dragging_) return S_FALSE;
  if (key == kToolKeyDelete) {
    IOrvUIManager* manager = nullptr;
    if (!active_view_ || FAILED(active_view_->GetViewUIManager(&manager, 1)) || !manager) return S_FALSE;
    // Delete fires the same view command that ViewCommand handles, instead of deleting here.
    FireInGroup(manager, GUID_UIView, kDeleteCommand);
    manager->Release();
    return S_OK;
  }
  if (key >= kToolKeyLeft && key <= kToolKeyDown) return Nudge(key);
  return S_FALSE;
}

// Each press undoes one layer: first a drag, then an armed line, then the four-corner mode, and
// last the selection. In shape editing S_FALSE leaves the key unhandled.
HRESULT CControlTool::Escape() {
  if (dragging_) return EndDrag(last_pixel_, true);
  if (DisarmLine()) return S_OK;
  if (mode_ == Mode::kFourCorners) {
    LeaveSpecialModes();
    return S_OK;
  }
  if (mode_ == Mode::kShapeEditing) return S_FALSE;
  KvdToolSendEvent(host_, this, kControlToolCommand, nullptr);
  selection_->DeselectAll();
  return S_OK;
}

HRESULT CControlTool::Nudge(uint32_t key) {
  if (mode_ != Mode::kResize) return S_FALSE;
  IOrvUIManager* options = KvdGetGlobalUIManager(0);
  if (!options) return S_FALSE;
  const LONG step =
      static_cast<LONG>(StateInGroup(options, GUID_UIDialogData, (KeyState() & kCtrl) ? kNudgeStepCtrl : kNudgeStep));
  options->Release();
  const POINT offsets[] = {{-step, 0}, {step, 0}, {0, -step}, {0, step}};
  // The key's distance from kToolKeyLeft picks the row, so the rows must keep the order of the key
  // constants. With a step of 10, distance 1 gives (10, 0).
  const POINT offset = offsets[key - kToolKeyLeft];
  tagTRANSFORMMATRIX2D matrix{};
  mtMakeOffsetMatrix(&matrix, nullptr, offset.x, offset.y);
  selection_->TransformObjects(&matrix);
  return S_OK;
}

HRESULT CControlTool::EnterShapeEditing() {
  if (mode_ == Mode::kShapeEditing) return S_OK;
  KvdToolSendEvent(host_, this, kCancelTransient, nullptr);
  const tagSELECTIONINFO* info = nullptr;
  // HandOver takes exactly one top-level object, so a larger selection is cleared rather than one
  // of its objects being chosen.
  if (selection_->GetInfo(&info) == S_OK && info && info->top_level > 1) selection_->DeselectAll();
  LeaveSpecialModes();
  // The mode is entered before the hand-over and stays even if that fails, so a later click can
  // still pick an object.
  SetMode(Mode::kShapeEditing);
  state_ = State::kShapeEditingEntered;
  return HandOver();
}

// The single selected object's own editing tool joins the host; without one the shape-editing
// command is told that nothing took over.
HRESULT CControlTool::HandOver() {
  const tagSELECTIONINFO* info = nullptr;
  IUnknown* item = nullptr;
  GUID tool_class{};
  // This value survives when the selection doesn't hold exactly one top-level object.
  HRESULT result = E_UNEXPECTED;
  if (selection_->GetInfo(&info) == S_OK && info && info->top_level == 1) {
    result = selection_->GetObject(selection_->GetFirst(), &item);
    if (SUCCEEDED(result) && item) {
      void* object = nullptr;
      result = item->QueryInterface(IID_IOrvObject, &object) == S_OK && object ? S_OK : E_FAIL;
      item->Release();
      if (object) {
        // S_FALSE marks an object that names no tool class; it skips the creation below without
        // counting as a failure.
        if (static_cast<IOrvObject*>(object)->GetToolClassID(&tool_class) != S_OK) result = S_FALSE;
        static_cast<IOrvObject*>(object)->Release();
      }
    } else if (SUCCEEDED(result)) {
      result = E_FAIL;
    }
  }
  if (result == S_OK) {
    void* made = nullptr;
    result = KgiCreateInstance(tool_class, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvTool, &made);
    if (SUCCEEDED(result) && made) {
      result = host_->AddTool(static_cast<IOrvTool*>(made), nullptr, nullptr, nullptr, 1, nullptr);
      // The creation reference is given up whether or not the host accepted the tool.
      static_cast<IOrvTool*>(made)->Release();
      return result;
    }
  }
  IOrvUIManager* manager = nullptr;
  if (SUCCEEDED(document_->GetUIManager(&manager)) && manager) {
    InvokeInGroup(manager, GUID_UIDocument, kEnterShapeEditing, 0);
    manager->Release();
  }
  return result;
}

// A click another tool passed on: the object under it is selected alone and handed over.
HRESULT CControlTool::ForwardedClickAt(IOrvView* view, POINT pixel) {
  IOrvMapper* mapper = nullptr;
  if (FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return S_FALSE;
  const POINT point = ToDocument(mapper, pixel);
  int pixels = 4, reach = 4;
  // Four pixels become a length in document units. The mapping may flip an axis, so a converted
  // reach of -80 is used as 80.
  mapper->ConvertCoords(&pixels, &reach, 1, kMapToDocument | kMapLengths);
  mapper->Release();
  // The click came through another tool, so page_ is taken from its view before the search uses
  // it.
  view->GetCurrentPage(&page_);
  tagOBJECTDATA found{};
  if (document_->FindObjectAtPoint(&point, std::abs(reach), static_cast<int32_t>(page_), 0x78, &found, nullptr) !=
      S_OK) {
    return S_FALSE;
  }
  // The search comes first, so a click that hits nothing leaves the selection as it was.
  selection_->DeselectAll();
  selection_->Select(&found);
  return HandOver();
}

// In shape editing a click selects the object under the point alone and hands it over.
HRESULT CControlTool::PickAndHandOver(POINT point) {
  tagOBJECTDATA found{};
  if (document_->FindObjectAtPoint(&point, Tolerance(), static_cast<int32_t>(page_), 0x78, &found, nullptr) != S_OK) {
    return S_OK;
  }
  // A click on the object already selected changes nothing, so its editing tool isn't started a
  // second time.
  if (selection_->IsSelected(&found) == S_OK) return S_OK;
  const tagSELECTIONINFO* info = nullptr;
  if (selection_->GetInfo(&info) == S_OK && info && info->top_level == 1) {
    // This is sent while the old object is still selected, and only for a single one, the case in
    // which HandOver may have added a tool.
    KvdToolSendEvent(host_, this, kCancelTransient, nullptr);
  }
  selection_->DeselectAll();
  selection_->Select(&found);
  return HandOver();
}
