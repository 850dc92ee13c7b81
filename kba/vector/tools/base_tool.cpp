// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/base_tool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kba/orv_transport.h"
#include "kba/orv_unknown.h"
#include "kba/runtime/library_frame.h"
#include "kba/tool_events.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/model/mapper.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/ui/monitor.h"
#include "platform/ui/sysmetrics.h"

namespace {

// The events the base decodes beyond those of orv_tool_host.h and tool_events.h.
enum : uint32_t {
  kHideMarks = 10,
  kShowMarks = 11,
  kStoreEditedText = 14,
  kViewCreated = 15,
  kViewDestroyed = 16,
  kSuspendTool = 27,
  kResumeTool = 28,
  kCancelTransient = 302,
  kControlToolReset = 303,
  kDocumentActivated = 410,
  kDocumentDeactivated = 411,
  kSelectionChanging = 430,
  kSelectionChanged = 431,
};

// The command groups of the tools' feedback: the document's, with the status fields, and a
// view's, with the rulers.
constexpr GUID kDocumentCommandGroup = {0xD0A0A0F3, 0x9672, 0x11D2, {0xAC, 0xE1, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F}};
constexpr GUID kViewCommandGroup = {0xD0A0A0F2, 0x9672, 0x11D2, {0xAC, 0xE1, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F}};
enum : uint32_t {
  kStatusPosition = 109,
  kStatusSize = 110,
  kStatusAngle = 111,
  kStatusValue = 112,
  kStatusMode113 = 113,
  kRulerStart = 31,
  kRulerEnd = 32,
  kGuideLineQuery = 310,
  kStyleQuery = 432,
};

// Consumes the caller's reference to the manager on every path, so callers must pass a counted
// pointer and not use it afterwards.
void InvokeInGroup(IOrvUIManager* manager, const GUID& group, uint32_t command, intptr_t value) {
  int32_t index = -1;
  if (SUCCEEDED(manager->FindGroup(&group, &index)) && index >= 0) {
    // The group is addressed by the index found just before; an unknown group leaves the index at
    // -1 and the command is dropped.
    manager->Invoke(static_cast<uint32_t>(index), command, value, 1);
  }
  manager->Release();
}

#pragma pack(push, 4)
// The packing is part of the record's layout: with 8-byte pointers it takes 20 bytes, where
// default alignment would pad it to 24.
struct SelectionRecord {  // events 430 and 431
  uint32_t size;
  uint32_t version;
  IOrvSelection* selection;
  int32_t holds_objects;
};
#pragma pack(pop)

template <typename Record>
const Record* RecordOf(void* record) {
  return static_cast<const Record*>(record);
}

IOrvView* ViewOf(void* record) { return record ? RecordOf<tagORVEVENT_VIEW>(record)->view : nullptr; }

// Needs a record; DispatchInput turns null away before it calls this.
POINT PointOf(void* record) {
  const auto* mouse = RecordOf<tagTOOLEVENT_MOUSE>(record);
  return POINT{mouse->x, mouse->y};
}

// Each button has its own pending bit, so the release of one button is not taken for the end of
// another button's double click. Codes not listed count as the middle button.
uint32_t PendingFlagOf(uint32_t button_code) {
  switch (button_code) {
    case kToolLeftDown:
    case kToolLeftUp:
    case kToolLeftDouble: return CBaseTool::kLeftDoublePending;
    case kToolRightDown:
    case kToolRightUp:
    case kToolRightDouble: return CBaseTool::kRightDoublePending;
    default: return CBaseTool::kMiddleDoublePending;
  }
}

// The tests rely on the numeric order of the event codes. DispatchInput sends what it does not
// name to DispatchButton, so a new code inside one of these ranges would be handled as a button
// event until it gets its own case.
bool IsInputCode(uint32_t code) {
  return (code >= kToolLeftDown && code <= kToolSetCursor) || (code >= kToolModifierDown && code <= kToolDeadChar) ||
         (code >= kToolLeftDouble && code <= kToolMiddleDouble);
}

}  // namespace

// Each living tool holds one lock on the module, which the destructor gives back as its last step.
// The reference count starts at 0, so whoever creates a tool must take the first reference, as
// KvdAddNewTool does.
CBaseTool::CBaseTool() { KbaLockModule(true); }

CBaseTool::~CBaseTool() {
  // A view can still be held here when no deactivating event came before the last release. It is
  // released without a call to OnViewDeactivate.
  if (active_view_) active_view_->Release();
  KbaLockModule(false);
}

HRESULT CBaseTool::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvTool)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  *out = static_cast<IOrvTool*>(this);
  AddRef();
  return S_OK;
}

ULONG CBaseTool::AddRef() { return static_cast<ULONG>(++references_); }

ULONG CBaseTool::Release() {
  // The count is kept in a local because the object is gone after the delete.
  const int32_t left = --references_;
  if (left == 0) {
    // Runs before the delete because virtual calls from the base destructor no longer reach a
    // derived class. An override must not take and drop a reference to this tool, or the count
    // would reach 0 a second time.
    OnFinalRelease();
    delete this;
  }
  return static_cast<ULONG>(left);
}

HRESULT CBaseTool::OnEvent(IOrvTool* context, uint32_t code, void* record) {
  // OnAnyEvent sees the event before its own handler and also while the tool is suspended. It
  // cannot change the outcome, since it returns nothing.
  if (code != kCancelTransient) OnAnyEvent(context, code, record);
  if (!(flags_ & kSuspended) && IsInputCode(code)) {
    bool dispatched = false;
    const HRESULT result = DispatchInput(code, record, &dispatched);
    // An input event without a record is not dispatched and falls through to OnOtherEvent.
    if (dispatched) return result;
  }
  // A suspended tool's input goes with every code without a handler.
  if (IsInputCode(code)) return OnOtherEvent(context, code, record);
  return DispatchOther(context, code, record);
}

HRESULT CBaseTool::DispatchInput(uint32_t code, void* record, bool* dispatched) {
  *dispatched = record != nullptr;
  if (!record) return S_FALSE;
  switch (code) {
    case kToolMouseMove: return OnMouseMove(RecordOf<tagTOOLEVENT_MOUSE>(record)->view, PointOf(record));
    case kToolMouseWheel: {
      const auto* wheel = RecordOf<tagTOOLEVENT_WHEEL>(record);
      return OnMouseWheel(wheel->view, POINT{wheel->x, wheel->y}, wheel->delta);
    }
    case kToolSetCursor: return OnSetCursor(ViewOf(record));
    case kToolModifierDown: return OnModifierDown(RecordOf<tagTOOLEVENT_KEY>(record)->value);
    case kToolModifierUp: return OnModifierUp(RecordOf<tagTOOLEVENT_KEY>(record)->value);
    case kToolKey: return OnKeyDown(RecordOf<tagTOOLEVENT_KEY>(record)->value);
    // Just the low 16 bits are the character, so a value of 0x00010041 reaches OnChar as 0x41.
    case kToolChar: return OnChar(RecordOf<tagTOOLEVENT_KEY>(record)->value & 0xFFFF);
    case kToolDeadChar: return OnDeadChar(RecordOf<tagTOOLEVENT_KEY>(record)->value & 0xFFFF);
    default: return DispatchButton(code, RecordOf<tagTOOLEVENT_MOUSE>(record)->view, PointOf(record));
  }
}

// With kWantsDoubleClicks, the sequence down, up, double, up calls the down, up and double-click
// handlers, and the last up is answered from pending_result_. Without the flag the double counts
// as another press, so the same sequence gives two full pairs of down and up.
HRESULT CBaseTool::DispatchButton(uint32_t code, IOrvView* view, POINT at) {
  const uint32_t pending = PendingFlagOf(code);
  const bool is_double = code >= kToolLeftDouble && code <= kToolMiddleDouble;
  if (is_double && (flags_ & kWantsDoubleClicks)) {
    // The flag is set before the handler runs, so a release that arrives while the handler is
    // still busy is already recognised as part of the double click.
    flags_ |= pending;
    if (code == kToolLeftDouble) pending_result_ = OnLButtonDblClk(view, at);
    if (code == kToolRightDouble) pending_result_ = OnRButtonDblClk(view, at);
    if (code == kToolMiddleDouble) pending_result_ = OnMButtonDblClk(view, at);
    return pending_result_;
  }
  const bool is_up = code >= kToolLeftUp && code <= kToolMiddleUp;
  if (is_up && (flags_ & pending)) {
    // The button-up of a double click answers what the double-click handler answered.
    flags_ &= ~pending;
    return pending_result_;
  }
  switch (code) {
    case kToolLeftDown:
    case kToolLeftDouble: return OnLButtonDown(view, at);
    case kToolRightDown:
    case kToolRightDouble: return OnRButtonDown(view, at);
    case kToolMiddleDown:
    case kToolMiddleDouble: return OnMButtonDown(view, at);
    case kToolLeftUp: return OnLButtonUp(view, at);
    case kToolRightUp: return OnRButtonUp(view, at);
    default: return OnMButtonUp(view, at);
  }
}

// Cases that break end in S_FALSE, so the event counts as not taken even though a handler ran.
// Cases that return pass on a handler's answer or a fixed one.
HRESULT CBaseTool::DispatchOther(IOrvTool* context, uint32_t code, void* record) {
  switch (code) {
    case kHideMarks: OnHideMarks(); break;
    case kShowMarks: OnShowMarks(); break;
    case kToolDrawFeedback: {
      const auto* paint = RecordOf<tagORVTOOLFEEDBACK>(record);
      if (paint) OnPaintMarks(paint->view, paint->mapper, paint->dc);
      break;
    }
    case kToolStarted: return Attach(RecordOf<tagORVTOOLSTART>(record));
    case kStoreEditedText: OnEvent14(); break;
    case kViewCreated: OnViewCreated(ViewOf(record)); break;
    case kViewDestroyed:
      // The active view is deactivated and dropped first, so OnViewDestroyed already finds
      // active_view_ null if it was this view. The detach case below keeps the same order.
      ViewGoing(ViewOf(record));
      OnViewDestroyed(ViewOf(record));
      break;
    case kToolViewAttached: OnViewAdded(ViewOf(record)); break;
    case kToolViewDetached:
      ViewGoing(ViewOf(record));
      OnViewRemoved(ViewOf(record));
      break;
    case kToolStartData: OnUserInitData(record); return S_OK;
    case kToolTimer: {
      const auto* timer = RecordOf<tagTOOLEVENT_TIMER>(record);
      return timer ? OnTimer(timer->view, timer->timer) : S_FALSE;
    }
    case kToolPropertyChanged: {
      const auto* command = RecordOf<tagORVTOOLPROPERTY>(record);
      if (!command) return S_FALSE;
      return OnUICommand(command->first, static_cast<IOrvView*>(command->second), command->manager,
                         static_cast<uint32_t>(command->group), static_cast<uint32_t>(command->control));
    }
    case kSuspendTool:
      // The flag is set before OnSuspend and cleared before OnResume, so each handler already runs
      // in the new state. Events other than input still reach a suspended tool.
      flags_ |= kSuspended;
      OnSuspend();
      return S_OK;
    case kResumeTool:
      flags_ &= ~kSuspended;
      OnResume();
      return S_OK;
    case kCancelTransient: OnCancelTransient(); break;
    case kControlToolReset: OnEvent303(); break;
    case kDocumentActivated: OnDocumentActivate(); break;
    case kDocumentDeactivated: OnDocumentDeactivate(); break;
    case kToolViewActive: return ActivateView(ViewOf(record));
    case kToolViewInactive: return DeactivateView(ViewOf(record));
    case kSelectionChanging:
    case kSelectionChanged: {
      const auto* selection = RecordOf<SelectionRecord>(record);
      // A missing record counts as a selection that holds no objects.
      const int32_t holds = selection ? selection->holds_objects : 0;
      if (code == kSelectionChanging) OnSelectionChanging(holds);
      if (code == kSelectionChanged) OnSelectionChanged(holds);
      break;
    }
    default:
      if (code >= kToolFirstDocumentEvent && code <= kToolLastDocumentEvent) {
        OnRangeEvent(context, code, record);
        break;
      }
      return OnOtherEvent(context, code, record);
  }
  return S_FALSE;
}

HRESULT CBaseTool::Attach(const tagORVTOOLSTART* start) {
  // A tool attaches once. The document stays set even when the rest of the attach fails, so a
  // second start event is refused then too.
  if (document_) return E_UNEXPECTED;
  if (!start) return E_INVALIDARG;
  void* found = nullptr;
  if (start->document && SUCCEEDED(start->document->QueryInterface(IID_IOrvDocument, &found)) && found) {
    document_ = static_cast<IOrvDocument*>(found);
    // The reference from QueryInterface is given back at once because document_ is kept uncounted.
    document_->Release();
  }
  host_ = start->host;
  tool_id_ = start->context;
  if (start->view) {
    // Unlike the document and the host, the view is counted; ViewGoing or the destructor releases
    // it.
    start->view->AddRef();
    active_view_ = start->view;
  }
  const HRESULT result = document_ && host_ ? OnAttach(start->mainframe) : E_INVALIDARG;
  // This runs whatever OnAttach answered, so an override of OnViewActivate cannot rely on what
  // OnAttach sets up.
  if (start->view) OnViewActivate(start->view);
  return result;
}

HRESULT CBaseTool::OnAttach(HWND) { return S_OK; }

HRESULT CBaseTool::ActivateView(IOrvView* view) {
  // One view is active at a time. Activating the same view again is harmless, but a different one
  // is refused until the present one has been deactivated.
  if (active_view_) return active_view_ == view ? S_FALSE : E_UNEXPECTED;
  if (!view) return S_FALSE;
  view->AddRef();
  active_view_ = view;
  OnViewActivate(view);
  return S_FALSE;
}

HRESULT CBaseTool::DeactivateView(IOrvView* view) {
  if (!active_view_) return S_FALSE;
  // Just the active view can be deactivated; another view, or null while one is active, is an
  // error and changes nothing.
  if (view != active_view_) return E_UNEXPECTED;
  ViewGoing(view);
  return S_FALSE;
}

// The active view going away is deactivated first.
void CBaseTool::ViewGoing(IOrvView* view) {
  // The kDeactivating flag stops a nested call. If OnViewDeactivate causes another event about the
  // same view, a second pass would otherwise release the view twice.
  if (!view || view != active_view_ || (flags_ & kDeactivating)) return;
  flags_ |= kDeactivating;
  // The handler runs while active_view_ is still set and counted, so it can still clear the rulers
  // through it.
  OnViewDeactivate(view);
  active_view_->Release();
  active_view_ = nullptr;
  flags_ &= ~kDeactivating;
}

void CBaseTool::OnCancelTransient() {
  // The host holds the tool's reference, so the removal can delete this object before it returns.
  // Nothing on the way back through DispatchOther and OnEvent touches a member, and an override
  // must keep to that.
  if ((flags_ & kTransient) && host_) host_->RemoveTool(this);
}

void CBaseTool::RedrawMarksInAllViews() {
  void* found = nullptr;
  if (!document_ || FAILED(document_->QueryInterface(IID_IOrvViewServer, &found)) || !found) return;
  auto* server = static_cast<IOrvViewServer*>(found);
  // GetClipRgn copies into a region that already exists, so one is made here and used again for
  // each view.
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  CStdNode* position = nullptr;
  IOrvView* view = nullptr;
  for (HRESULT walk = server->GetFirstView(&position, &view); walk == S_OK && view;
       walk = server->GetNextView(&position, &view)) {
    uint32_t state = 0;
    IOrvMapper* mapper = nullptr;
    HDC dc = nullptr;
    if (SUCCEEDED(view->GetDrawState(&state)) && (state & 0x20000) && SUCCEEDED(view->GetDefaultMapper(&mapper)) &&
        mapper && SUCCEEDED(view->GetDeviceDC(&dc)) && dc) {
      // A result of 1 means a clip region was copied. For 0 (none set) or -1 (an error) the
      // context is left unclipped after drawing.
      const bool clipped = GetClipRgn(dc, saved) == 1;
      SelectClipRgn(dc, nullptr);
      DrawMarksInView(view, mapper, dc);
      // SelectClipRgn works on a copy, so the saved region stays ours and is deleted once after
      // the loop.
      SelectClipRgn(dc, clipped ? saved : nullptr);
      view->ReleaseDeviceDC(dc);
    }
    // The mapper is released outside the condition because it may have been obtained before the
    // device context failed.
    if (mapper) mapper->Release();
    view->Release();
    // With the pointer cleared, a next step that yields no view ends the loop instead of meeting
    // the released one again.
    view = nullptr;
  }
  server->Release();
  DeleteObject(saved);
}

// Both branches end with a counted manager, which InvokeInGroup releases. A source that is no UI
// manager shows nothing; it does not fall back to the document's manager.
void CBaseTool::PassToDocumentCommand(IUnknown* source, uint32_t command, intptr_t value) {
  void* found = nullptr;
  if (source) {
    if (FAILED(source->QueryInterface(IID_IOrvUIManager, &found))) found = nullptr;
  } else if (document_) {
    IOrvUIManager* manager = nullptr;
    if (SUCCEEDED(document_->GetUIManager(&manager))) found = manager;
  }
  if (found) InvokeInGroup(static_cast<IOrvUIManager*>(found), kDocumentCommandGroup, command, value);
}

void CBaseTool::ShowStatusPosition(IUnknown* source, int32_t x, int32_t y) {
  POINT at{x, y};
  // The address of a local is passed, so it is valid just for the length of this call. The size
  // and ruler functions pass theirs the same way.
  PassToDocumentCommand(source, kStatusPosition, reinterpret_cast<intptr_t>(&at));
}

void CBaseTool::ShowStatusSize(IUnknown* source, int32_t cx, int32_t cy) {
  SIZE size{cx, cy};
  PassToDocumentCommand(source, kStatusSize, reinterpret_cast<intptr_t>(&size));
}

// Value 0 takes the place of the pointer to a size.
void CBaseTool::ClearStatusSize(IUnknown* source) { PassToDocumentCommand(source, kStatusSize, 0); }

void CBaseTool::ShowStatusAngle(IUnknown* source, float degrees) {
  // The float travels as its bit pattern, not as a rounded number: 90.0 becomes 0x42B40000. Going
  // through an unsigned type keeps a negative angle from being sign-extended where intptr_t has 64
  // bits.
  uint32_t bits = 0;
  std::memcpy(&bits, &degrees, sizeof bits);
  PassToDocumentCommand(source, kStatusAngle, static_cast<intptr_t>(bits));
}

void CBaseTool::ShowStatusValue(IUnknown* source, int32_t value) { PassToDocumentCommand(source, kStatusValue, value); }

void CBaseTool::ShowStatusMode113(IUnknown* source) { PassToDocumentCommand(source, kStatusMode113, 1); }

void CBaseTool::PassToRuler(uint32_t command, intptr_t value) {
  IOrvUIManager* manager = nullptr;
  // Without an active view there are no rulers to address and the command is dropped.
  if (!active_view_ || FAILED(active_view_->GetViewUIManager(&manager, 1)) || !manager) return;
  InvokeInGroup(manager, kViewCommandGroup, command, value);
}

void CBaseTool::ShowRulerStart(int32_t x, int32_t y) {
  POINT at{x, y};
  PassToRuler(kRulerStart, reinterpret_cast<intptr_t>(&at));
}

void CBaseTool::ShowRulerEnd(int32_t x, int32_t y) {
  POINT at{x, y};
  PassToRuler(kRulerEnd, reinterpret_cast<intptr_t>(&at));
}

void CBaseTool::ClearRulerEnd() { PassToRuler(kRulerEnd, 0); }

int CBaseTool::IsGuideLineAt(IOrvView* view, POINT at) {
  GuideLineQuery query{sizeof query, 1, view, at};
  // Any answer but S_OK counts as no guide line, as does a tool without a host.
  return host_ && KvdToolSendEvent(host_, this, kGuideLineQuery, &query) == S_OK ? 1 : 0;
}

uint32_t CBaseTool::AskCurrentStyle(IOrvTransportCore* core, void* channel, uint32_t kind) {
  // The answer field starts as kNoStyle, so it keeps that value when no tool fills it in. The
  // result of the send is not needed for that reason.
  tagORVEVENT_STYLEQUERY query{sizeof query, 1, core, channel, kind, kNoStyle};
  if (host_) KvdToolSendEvent(host_, this, kStyleQuery, &query);
  return query.answer;
}

HRESULT CBaseTool::QueryCurrentStyles(IOrvTransportCore* core, void* channel, tagORVTRANSPORTHEADER_RT* record,
                                      const uint32_t* kinds, const uint32_t* roles, uint32_t count) {
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t answer = AskCurrentStyle(core, channel, kinds[i]);
    // Entry i goes to slot i, with id and role in two parallel arrays at byte offsets from the
    // record's start. For kinds 10 and 12 with roles 1 and 2, the answer for kind 12 lands 4 bytes
    // into the ids and role 2 lands 4 bytes into the slots.
    std::memcpy(bytes + record->ids + 4 * i, &answer, 4);
    std::memcpy(bytes + record->slots + 4 * i, &roles[i], 4);
  }
  return S_OK;
}

uint32_t CBaseTool::GetCurrentStyleId(uint32_t kind) {
  void* found = nullptr;
  if (!document_ || FAILED(document_->QueryInterface(IID_IOrvTransportCore, &found)) || !found) return kNoStyle;
  COrvSmartPtr<IOrvTransportCore> core;
  core.Attach(static_cast<IOrvTransportCore*>(found));
  void* channel = nullptr;
  if (FAILED(core->OpenDocumentChannel(&channel))) return kNoStyle;
  const uint32_t answer = AskCurrentStyle(core.get(), channel, kind);
  IOrvStyleManager* styles = nullptr;
  if (answer != kNoStyle && SUCCEEDED(document_->GetStyleManager(&styles)) && styles) {
    // The use belongs to the caller, who must give it back; CBaseCreateTool::ReleaseStyleUse does
    // that for a style id.
    styles->AddUse(answer);
    styles->Release();
  }
  core->CloseChannel(channel, 0);
  return answer;
}

void* CBaseTool::GetStyleData(uint32_t id) {
  IOrvStyleManager* styles = nullptr;
  if (id == kNoStyle || !document_ || FAILED(document_->GetStyleManager(&styles)) || !styles) return nullptr;
  void* found = nullptr;
  void* data = nullptr;
  if (SUCCEEDED(styles->GetStyle(id, &found, IID_IOrvStyle)) && found) {
    auto* style = static_cast<IOrvStyle*>(found);
    // A failed call may have written to the pointer, so it is set back to null.
    if (FAILED(style->GetData(&data))) data = nullptr;
    style->Release();
  }
  styles->Release();
  return data;
}

namespace {

// The enumeration offers no access by index, so one search counts its way to the wanted monitor.
// The wanted index starts at 0.
struct MonitorSearch {
  int wanted;
  int seen = 0;
  HMONITOR found = nullptr;
};

BOOL FindMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* search = reinterpret_cast<MonitorSearch*>(data);
  // With wanted = 2, the first two calls see counts 0 and 1 and go on, and the third takes its
  // monitor and stops the enumeration.
  if (search->seen++ < search->wanted) return TRUE;
  search->found = monitor;
  return FALSE;
}

}  // namespace

SIZE KvdGetMaxMonitorSize() {
  // The primary screen gives the starting size, which is also the whole answer when there is one
  // monitor.
  SIZE size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const int monitors = GetSystemMetrics(SM_CMONITORS);
  for (int i = 0; monitors > 1 && i < monitors; ++i) {
    MonitorSearch search{i};
    EnumDisplayMonitors(nullptr, nullptr, FindMonitor, reinterpret_cast<LPARAM>(&search));
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // A monitor that is not found or gives no information is passed over, and the greatest values
    // so far stand.
    if (!search.found || !GetMonitorInfoW(search.found, &info)) continue;
    // Width and height are compared separately: monitors of 1920 by 1080 and 1200 by 1920 give
    // 1920 by 1920.
    size.cx = std::max(size.cx, static_cast<LONG>(std::abs(info.rcMonitor.right - info.rcMonitor.left)));
    size.cy = std::max(size.cy, static_cast<LONG>(std::abs(info.rcMonitor.bottom - info.rcMonitor.top)));
  }
  return size;
}

void DrawCenterMark(HDC dc, int32_t x, int32_t y) {
  // Ellipse leaves out its right and bottom edges, hence the + 9: for x = 100 the circle covers 92
  // to 108, which is 17 pixels centred on 100.
  Ellipse(dc, x - 8, y - 8, x + 9, y + 9);
  MoveToEx(dc, x - 7, y, nullptr);
  // LineTo leaves out its end point, so for x = 100 the line covers 93 to 107 and is symmetric
  // about the centre.
  LineTo(dc, x + 8, y);
  MoveToEx(dc, x, y - 7, nullptr);
  LineTo(dc, x, y + 8);
}

HRESULT KvdAddNewTool(IOrvToolHost* host, IOrvTool* tool, const GUID* context, tagEVUSERINITTOOLDATA* start,
                      tagORVTOOLPOSITION* where, int32_t after, tagORVTOOLPOSITION** out) {
  if (!tool) return E_OUTOFMEMORY;
  const GUID none{};
  // A new tool has a count of 0, so a reference is held across the call; otherwise a host that
  // takes and drops one would delete the tool during AddTool.
  tool->AddRef();
  const HRESULT result = host->AddTool(tool, context ? context : &none, start, where, after, out);
  // If the host kept no reference, this deletes the tool. The caller must therefore not use its
  // pointer after a failure.
  tool->Release();
  return result;
}

tagORVTOOLPOSITION* KvdPanelToolPosition(IOrvToolHost* host) {
  // Stays null, and so answers null, when the host writes nothing.
  void* position = nullptr;
  host->GetProviderData(&position);
  return static_cast<tagORVTOOLPOSITION*>(position);
}
