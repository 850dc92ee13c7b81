// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/pan_tool.h"

#include "kba/orv_selection.h"
#include "kba/tool_events.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/tools/command_group.h"
#include "kba/vector/tools/tool_geometry.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

namespace {

// Document commands: the current tool's number, the pan command, and the text typing state.
constexpr uint32_t kCurrentToolCommand = 0;
constexpr int32_t kShapeEditingTool = 3;
constexpr uint32_t kTextTypingCommand = 64;
constexpr uint32_t kPanCommand = 140;
// Events to the other tools: capture taken and given back, and the view is about to change.
constexpr uint32_t kCaptureReleased = 300;
constexpr uint32_t kCaptureTaken = 301;
constexpr uint32_t kViewChanging = 304;
constexpr uint32_t kEndTransientInput = 311;
constexpr uint32_t kLayerPropertiesChanging = 401;
constexpr int32_t kTextKind = 6;
// One wheel notch of 120 scrolls 24 pixels.
constexpr int32_t kWheelDivisor = 5;

constexpr uint32_t kShift = kModifierShift | 0x10;
constexpr uint32_t kCtrl = kModifierLeftCtrl | kModifierRightCtrl;
constexpr uint32_t kAlt = kModifierLeftAlt | kModifierRightAlt;
constexpr uint32_t kButtons = kToolButtonLeft | kToolButtonRight | kToolButtonMiddle;

// The layers whose snapping Alt suspends, with the flag that keeps each one's saved setting.
struct SnapLayer {
  int32_t layer;
  uint32_t saved;
};
constexpr SnapLayer kSnapLayers[] = {
    {kLayerGuides, CPanTool::kSavedPageGuideSnap},
    {kLayerMasterGuides, CPanTool::kSavedMasterGuideSnap},
    {kLayerGrid, CPanTool::kSavedGridSnap},
};

}  // namespace

// IDC_SIZEALL is a shared system cursor, so it needs no destroying.
CPanTool::CPanTool() { pan_cursor_ = LoadCursorW(nullptr, IDC_SIZEALL); }

HRESULT CPanTool::OnAttach(HWND) {
  // layers_ may stay null; the snapping code tests it before each use.
  if (document_) document_->GetVirtualLayers(&layers_);
  return S_OK;
}

uint32_t CPanTool::InputState() const {
  uint32_t state = 0;
  if (host_) host_->GetInputState(&state);
  return state;
}

// Can be called again while the mode is on, as BeginPan does after Space. Without a command group
// the mode is not entered.
void CPanTool::EnterPanMode() {
  const CommandGroup commands = CommandGroup::OfDocument(document_);
  if (!commands.Found()) return;
  if (host_) KvdToolSendEvent(host_, this, kViewChanging, nullptr);
  uint32_t state = 0;
  commands.Manager()->GetState(commands.Index(), kPanCommand, &state);
  // The two lowest state bits are replaced by 1 and the others kept: 6 becomes 5.
  commands.Manager()->SetState(commands.Index(), kPanCommand, (state & ~3u) | 1, 0);
  pan_flags_ |= kPanMode;
}

void CPanTool::LeavePanMode() {
  const CommandGroup commands = CommandGroup::OfDocument(document_);
  if (!commands.Found()) return;
  uint32_t state = 0;
  commands.Manager()->GetState(commands.Index(), kPanCommand, &state);
  commands.Manager()->SetState(commands.Index(), kPanCommand, state & ~3u, 0);
  pan_flags_ &= ~kPanMode;
}

// A pan needs the middle button or pan mode; a plain left press gets S_FALSE and is left to
// others. The middle button turns the mode on here, so OnSetCursor keeps the pan cursor during the
// drag.
HRESULT CPanTool::BeginPan(IOrvView* view, POINT at) {
  if ((pan_flags_ & kPanning) || !(pan_flags_ & (kMiddleDown | kPanMode))) return S_FALSE;
  EnterPanMode();
  pan_flags_ |= kPanning;
  last_ = at;
  pan_view_ = view;
  if (host_) {
    host_->CaptureMouse(view);
    KvdToolSendEvent(host_, this, kCaptureTaken, nullptr);
  }
  return S_OK;
}

HRESULT CPanTool::EndPan(IOrvView* view) {
  if (!(pan_flags_ & kPanning)) return S_FALSE;
  // Cleared before the calls to the view and the host, so a nested EndPan finds no pan and returns
  // at once.
  pan_flags_ &= ~kPanning;
  pan_view_ = nullptr;
  if (view) view->ScrollEnd();
  if (host_) {
    host_->ReleaseMouse(view);
    KvdToolSendEvent(host_, this, kCaptureReleased, nullptr);
  }
  // While Space is held the mode stays on, ready for another drag.
  if (!(InputState() & kModifierSpace)) LeavePanMode();
  return S_OK;
}

HRESULT CPanTool::OnMouseMove(IOrvView* view, POINT at) {
  if (!(pan_flags_ & kPanning)) return S_FALSE;
  // Old position minus new: a move from x 100 to x 110 scrolls by -10. Storing the position
  // afterwards makes each step relative to the one before.
  SIZE step{last_.x - at.x, last_.y - at.y};
  if (step.cx || step.cy) view->ScrollBy(&step, 0);
  last_ = at;
  return S_OK;
}

HRESULT CPanTool::OnLButtonDown(IOrvView* view, POINT at) {
  if (pan_flags_ & kPanning) return S_OK;
  // Set even when no pan starts, since the Alt and Space handling needs to know that the left
  // button is down.
  pan_flags_ |= kLeftDown;
  return BeginPan(view, at);
}

HRESULT CPanTool::OnLButtonUp(IOrvView* view, POINT) {
  pan_flags_ &= ~kLeftDown;
  return EndPan(view);
}

HRESULT CPanTool::OnMButtonDown(IOrvView* view, POINT at) {
  // A middle press during a left-button drag is ignored.
  if (pan_flags_ & (kPanning | kLeftDown)) return S_FALSE;
  pan_flags_ |= kMiddleDown;
  SetCursor(pan_cursor_);
  return BeginPan(view, at);
}

HRESULT CPanTool::OnMButtonUp(IOrvView* view, POINT) {
  pan_flags_ &= ~kMiddleDown;
  return EndPan(view);
}

HRESULT CPanTool::OnSetCursor(IOrvView*) {
  if (!(pan_flags_ & kPanMode)) return S_FALSE;
  SetCursor(pan_cursor_);
  return S_OK;
}

HRESULT CPanTool::OnMouseWheel(IOrvView*, POINT, int32_t delta) {
  // With a button, Ctrl or Alt held, the wheel is left to others.
  if (!active_view_ || (InputState() & (kButtons | kCtrl | kAlt))) return S_FALSE;
  // The division truncates toward zero.
  const int32_t step = delta / kWheelDivisor;
  // A delta of 120 gives step 24 and scrolls by (0, -24), or by (24, 0) with Shift. A delta of 4
  // gives step 0: nothing scrolls, but the scroll is still ended.
  SIZE by = InputState() & kShift ? SIZE{step, 0} : SIZE{0, -step};
  if (step) active_view_->ScrollBy(&by, 0);
  active_view_->ScrollEnd();
  return S_OK;
}

// True for exactly one selected object of the text kind while both document commands confirm
// typing. The fallback of -1 matches neither expected value, so a command that can't be read
// counts as not typing.
bool CPanTool::TypingText() const {
  IOrvSelection* selection = nullptr;
  if (!document_ || FAILED(document_->GetSelection(&selection)) || !selection) return false;
  const tagSELECTIONINFO* info = nullptr;
  const bool one_text = SUCCEEDED(selection->GetInfo(&info)) && info && info->count == 1 &&
                        info->type_totals[kTextKind] == 1;
  selection->Release();
  if (!one_text) return false;
  const CommandGroup commands = CommandGroup::OfDocument(document_);
  return commands.Query<int32_t>(kCurrentToolCommand, -1) == kShapeEditingTool &&
         commands.Query<int32_t>(kTextTypingCommand, -1) == 0;
}

void CPanTool::SuspendSnapping() {
  for (const SnapLayer& entry : kSnapLayers) {
    uint32_t id = kLayerSnap;
    int64_t value = 0;
    // A setting that can't be read counts as off, and its old flag is cleared so that nothing
    // stale is restored.
    if (layers_ && SUCCEEDED(layers_->Properties(0, entry.layer, &id, &value, 1)) && value) {
      pan_flags_ |= entry.saved;
    } else {
      pan_flags_ &= ~entry.saved;
    }
    value = 0;
    if (layers_) layers_->Properties(1, entry.layer, &id, &value, 1);
  }
  // Set after the loop: if the writes above raise kLayerPropertiesChanging, OnRangeEvent must not
  // take their zeros for new settings.
  pan_flags_ |= kSnapSuspended;
}

void CPanTool::ResumeSnapping() {
  // Cleared before the loop for the matching reason: OnRangeEvent would otherwise turn the
  // restored values back to 0.
  pan_flags_ &= ~kSnapSuspended;
  for (const SnapLayer& entry : kSnapLayers) {
    uint32_t id = kLayerSnap;
    int64_t value = (pan_flags_ & entry.saved) ? 1 : 0;
    if (layers_) layers_->Properties(1, entry.layer, &id, &value, 1);
  }
}

HRESULT CPanTool::OnModifierDown(uint32_t keys) {
  if ((keys & kAlt) && (pan_flags_ & kLeftDown)) {
    // A repeated Alt must not suspend twice, because the second pass would save the zeros written
    // by the first.
    if (!(pan_flags_ & kSnapSuspended)) SuspendSnapping();
    return S_FALSE;
  }
  if ((keys & kModifierSpace) && !(pan_flags_ & kLeftDown)) {
    // While text is typed, Space has to remain a character.
    if ((InputState() & kCtrl) || TypingText()) return S_FALSE;
    EnterPanMode();
    SetCursor(pan_cursor_);
    return S_OK;
  }
  return S_FALSE;
}

HRESULT CPanTool::OnModifierUp(uint32_t keys) {
  // The left button is not asked about, so snapping returns even if the button went up before Alt.
  if ((keys & kAlt) && (pan_flags_ & kSnapSuspended)) {
    ResumeSnapping();
    return S_FALSE;
  }
  if ((keys & kModifierSpace) && (pan_flags_ & kPanMode)) {
    EndPan(active_view_);
    // Needed besides EndPan, which leaves the mode on when no pan was running or the host still
    // reports Space as held.
    LeavePanMode();
    RefreshCursor();
    return S_OK;
  }
  return S_FALSE;
}

void CPanTool::OnRangeEvent(IOrvTool*, uint32_t code, void* record) {
  if (code != kLayerPropertiesChanging || !(pan_flags_ & kSnapSuspended) || !record) return;
  const auto* change = static_cast<const tagORVEVENT_LAYERPROPS*>(record);
  for (const SnapLayer& entry : kSnapLayers) {
    if (change->layer != entry.layer) continue;
    // The values are the change's own copy, about to be applied: a snapping switched on now
    // is kept for Alt's release and stays off until then.
    auto* values = const_cast<int64_t*>(change->values);
    for (uint32_t i = 0; i < change->count; ++i) {
      if (change->ids[i] != kLayerSnap) continue;
      // A value of 1 sets the layer's saved flag and goes on as 0; a value of 0 clears the flag,
      // so Alt's release leaves that snapping off.
      pan_flags_ = values[i] ? pan_flags_ | entry.saved : pan_flags_ & ~entry.saved;
      values[i] = 0;
    }
  }
}

// Acts only when the command comes from this document's own group, and returns S_FALSE even then,
// so it doesn't claim the command.
HRESULT CPanTool::OnUICommand(void*, IOrvView*, IOrvUIManager* manager, uint32_t group, uint32_t command) {
  if (command != kPanCommand || !manager) return S_FALSE;
  const CommandGroup commands = CommandGroup::OfDocument(document_);
  if (commands.Found() && commands.Manager() == manager && commands.Index() == group) EnterPanMode();
  return S_FALSE;
}

void CPanTool::EndTransient() {
  if (pan_flags_ & kPanning) {
    // The view is passed by value, so EndPan can clear pan_view_ and still use its argument.
    EndPan(pan_view_);
  } else {
    LeavePanMode();
  }
}

void CPanTool::OnCancelTransient() {
  EndTransient();
  CBaseTool::OnCancelTransient();
}

HRESULT CPanTool::OnOtherEvent(IOrvTool*, uint32_t code, void*) {
  if (code == kEndTransientInput) EndTransient();
  return S_FALSE;
}

void CPanTool::OnViewDeactivate(IOrvView* view) {
  // Another view losing activation does not disturb the pan.
  if ((pan_flags_ & kPanning) && view == pan_view_) EndPan(view);
}
