// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/tool_host.h"

#include <atomic>

#include "kba/components.h"
#include "kba/orv_global.h"
#include "kba/orv_view.h"
#include "kba/thread_calls.h"
#include "kba/tool_events.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/model/mapper.h"
#include "platform/com/com.h"
#include "platform/gdi/region.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace {

// A view's interface begins with IUnknown's: the host counts views through it.
IUnknown* ViewUnknown(IOrvView* view) { return reinterpret_cast<IUnknown*>(view); }

// The view of a view block (events 17, 18, 421, 422), or null for a block too small to hold one.
IUnknown* ViewOfBlock(const void* data) {
  const auto* block = static_cast<const tagORVEVENT_VIEW*>(data);
  if (!block || block->size < sizeof *block) return nullptr;
  return ViewUnknown(block->view);
}

IOrvTool* ToolOf(void* data) { return static_cast<IOrvTool*>(data); }

// The engine's global object sees the document's events with the document as their source; its
// answer is not looked at.
void TellGlobalObject(IUnknown* document, uint32_t code, void* data) {
  auto* global = static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 0));
  if (!global) return;
  global->FireEvent(document, code, data);
  global->Release();
}

struct EventCall {
  IOrvToolHost* host;
  IOrvTool* sender;
  uint32_t code;
  void* data;
};

int RunEventCall(void* first, void*) {
  const auto* call = static_cast<const EventCall*>(first);
  return static_cast<int>(call->host->OnEvent(call->sender, call->code, call->data));
}

}  // namespace

CToolHost::Walk::Walk(CToolHost& host) : host_(host) { ++host_.dispatch_depth_; }

CToolHost::Walk::~Walk() {
  if (--host_.dispatch_depth_ == 0 && (host_.pending_ & 1)) host_.FinishRemovals();
}

CToolHost::CToolHost(IUnknown* outer) : outer_(outer), tools_(dsDListCreate()), removed_(dsDListCreate()) {}

// The document's last release has shut the host down: its tools are released already.
CToolHost::~CToolHost() {
  dsDListDelete(tools_);
  dsDListDelete(removed_);
  if (active_view_) active_view_->Release();
  if (capture_view_) capture_view_->Release();
}

void CToolHost::Shutdown() {
  if (pending_ & 1) FinishRemovals();
  void* tool = nullptr;
  while (dsDListItem* item = dsDListFirst(tools_, &tool)) {
    dsDListRemove(tools_, item);
    SendStopEvents(ToolOf(tool));
    ToolOf(tool)->Release();
  }
}

HRESULT CToolHost::OnEvent(IOrvTool* sender, uint32_t code, void* data) {
  HRESULT result = S_OK;
  if (!Prepare(code, data, &result)) return result;
  const bool lent_context = code == kToolDrawFeedback && LendViewContext(static_cast<tagORVTOOLFEEDBACK*>(data));
  result = Dispatch(sender, code, data);
  // The global object's listeners draw into the view with the same lent context as the tools.
  const bool document_event = code >= kToolFirstDocumentEvent && code <= kToolLastDocumentEvent;
  if (SUCCEEDED(result) && (document_event || code == kToolDrawFeedback)) TellGlobalObject(outer_, code, data);
  if (lent_context) TakeViewContextBack(static_cast<tagORVTOOLFEEDBACK*>(data));
  return result;
}

bool CToolHost::Prepare(uint32_t code, void* data, HRESULT* result) {
  switch (code) {
    case kToolLeftDown:
    case kToolLeftDouble: buttons_ |= kToolButtonLeft; return true;
    case kToolRightDown:
    case kToolRightDouble: buttons_ |= kToolButtonRight; return true;
    case kToolMiddleDown:
    case kToolMiddleDouble: buttons_ |= kToolButtonMiddle; return true;
    case kToolLeftUp: buttons_ &= ~kToolButtonLeft; return true;
    case kToolRightUp: buttons_ &= ~kToolButtonRight; return true;
    case kToolMiddleUp: buttons_ &= ~kToolButtonMiddle; return true;
    case kToolSuspend:
      // Only the outermost suspension reaches the tools.
      if (suspend_count_++ == 0) return true;
      *result = S_FALSE;
      return false;
    case kToolResume:
      // A resume without a suspension changes nothing; only the last one reaches the tools.
      if (suspend_count_ > 0 && --suspend_count_ == 0) return true;
      *result = S_FALSE;
      return false;
    case kToolViewActive: return SetActiveView(data, result);
    case kToolViewInactive: return ClearActiveView(data, result);
    default: return true;
  }
}

bool CToolHost::SetActiveView(void* data, HRESULT* result) {
  IUnknown* view = ViewOfBlock(data);
  if (!view) {
    *result = E_INVALIDARG;
    return false;
  }
  if (active_view_) {
    *result = active_view_ == view ? S_FALSE : E_UNEXPECTED;
    return false;
  }
  view->AddRef();
  active_view_ = view;
  return true;
}

bool CToolHost::ClearActiveView(void* data, HRESULT* result) {
  IUnknown* view = ViewOfBlock(data);
  if (!view) {
    *result = E_INVALIDARG;
    return false;
  }
  if (!active_view_ || active_view_ != view) {
    *result = active_view_ ? E_UNEXPECTED : S_FALSE;
    return false;
  }
  // The block's view stays valid for the tools: its sender holds it.
  active_view_->Release();
  active_view_ = nullptr;
  return true;
}

bool CToolHost::LendViewContext(tagORVTOOLFEEDBACK* block) {
  if (!block || block->dc || !block->view) return false;
  HDC dc = nullptr;
  if (FAILED(block->view->GetDeviceDC(&dc)) || !dc) return false;
  if (block->clip) SelectClipRgn(dc, block->clip);
  block->dc = dc;
  return true;
}

void CToolHost::TakeViewContextBack(tagORVTOOLFEEDBACK* block) {
  SelectClipRgn(block->dc, nullptr);
  block->view->ReleaseDeviceDC(block->dc);
  block->dc = nullptr;
}

HRESULT CToolHost::Start() {
  return KvdToolSendEvent(this, nullptr, kToolResume, nullptr);
}

HRESULT CToolHost::Dispatch(IOrvTool* sender, uint32_t code, void* data) {
  const Walk walk(*this);
  HRESULT result = S_FALSE;
  void* tool = nullptr;
  for (dsDListItem* item = dsDListFirst(tools_, &tool); item; item = dsDListNext(item, &tool)) {
    if (tool == sender) continue;
    result = ToolOf(tool)->OnEvent(sender, code, data);
    if (result == S_OK || FAILED(result)) break;
  }
  return result;
}

HRESULT CToolHost::AddTool(IOrvTool* tool, const GUID* context, tagEVUSERINITTOOLDATA* start,
                           tagORVTOOLPOSITION* where, int32_t after, tagORVTOOLPOSITION** out) {
  if (!outer_) return E_UNEXPECTED;
  if (!tool) return E_INVALIDARG;
  if (out) *out = nullptr;
  auto* next_to = reinterpret_cast<dsDListItem*>(where);
  if (next_to && !Holds(next_to)) return E_INVALIDARG;
  dsDListItem* item = dsDListAdd(tools_, next_to, after, tool);
  if (!item) return E_OUTOFMEMORY;
  tool->AddRef();
  HRESULT result = S_OK;
  {
    // A tool that leaves the host while it starts is released only once its start is over.
    const Walk walk(*this);
    result = SendStartEvents(tool, context, start);
  }
  const bool held = Holds(item) && item->data;
  if (result == S_FALSE) {
    const HRESULT removed = held ? Unlink(item, false) : S_OK;
    return FAILED(removed) ? removed : S_FALSE;
  }
  if (out && held) *out = reinterpret_cast<tagORVTOOLPOSITION*>(item);
  return result;
}

HRESULT CToolHost::SendStartEvents(IOrvTool* tool, const GUID* context, tagEVUSERINITTOOLDATA* start) {
  tagORVTOOLSTART block{sizeof block, 2, outer_, this, reinterpret_cast<IOrvView*>(active_view_),
                        context ? *context : GUID{}, KvdGetMainframeHwndExt()};
  const HRESULT started = tool->OnEvent(nullptr, kToolStarted, &block);
  if (started != S_OK) return started;
  if (start) tool->OnEvent(nullptr, kToolStartData, start);
  SendViewEvents(tool, kToolViewAttached);
  if (active_view_) {
    tagORVEVENT_VIEW view{sizeof view, 1, reinterpret_cast<IOrvView*>(active_view_)};
    tool->OnEvent(nullptr, kToolViewActive, &view);
  }
  if (suspend_count_ == 0) tool->OnEvent(nullptr, kToolResume, nullptr);
  return S_OK;
}

HRESULT CToolHost::FindTool(IOrvTool* tool, tagORVTOOLPOSITION** out) {
  if (!tool || !out) return E_INVALIDARG;
  void* held = nullptr;
  for (dsDListItem* item = dsDListFirst(tools_, &held); item; item = dsDListNext(item, &held)) {
    if (held == tool) {
      *out = reinterpret_cast<tagORVTOOLPOSITION*>(item);
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

HRESULT CToolHost::RemoveTool(IOrvTool* tool) {
  tagORVTOOLPOSITION* position = nullptr;
  const HRESULT found = FindTool(tool, &position);
  return FAILED(found) ? found : RemoveToolAt(position);
}

HRESULT CToolHost::RemoveToolAt(tagORVTOOLPOSITION* position) {
  auto* item = reinterpret_cast<dsDListItem*>(position);
  // A position of no element, or of a tool already removed, names nothing.
  if (!item || !Holds(item) || !item->data) return E_INVALIDARG;
  return Unlink(item, true);
}

HRESULT CToolHost::Unlink(dsDListItem* item, bool stop) {
  if (dispatch_depth_ == 0) {
    ToolOf(dsDListRemove(tools_, item))->Release();
    return S_OK;
  }
  // Without room to defer the release the tool stays where it is.
  IOrvTool* tool = ToolOf(item->data);
  if (!dsDListAdd(removed_, nullptr, 0, tool)) return E_OUTOFMEMORY;
  dsDListBlind(item);
  pending_ |= 1;
  if (stop) SendStopEvents(tool);
  return S_OK;
}

void CToolHost::SendViewEvents(IOrvTool* tool, uint32_t code) {
  void* found = nullptr;
  if (FAILED(outer_->QueryInterface(IID_IOrvViewServer, &found)) || !found) return;
  auto* views = static_cast<IOrvViewServer*>(found);
  CStdNode* position = nullptr;
  IOrvView* view = nullptr;
  for (HRESULT step = views->GetFirstView(&position, &view); step == S_OK;
       step = views->GetNextView(&position, &view)) {
    tagORVEVENT_VIEW block{sizeof block, 1, view};
    tool->OnEvent(nullptr, code, &block);
    view->Release();
  }
  views->Release();
}

void CToolHost::SendStopEvents(IOrvTool* tool) {
  SendViewEvents(tool, kToolViewDetached);
  tool->OnEvent(nullptr, kToolStopped, nullptr);
}

void CToolHost::FinishRemovals() {
  pending_ &= ~1u;
  while (dsDListItem* item = removed_->first) ToolOf(dsDListRemove(removed_, item))->Release();
  dsDListConsolidateBlindness(tools_);
}

bool CToolHost::Holds(const dsDListItem* item) const {
  for (const dsDListItem* at = tools_ ? tools_->first : nullptr; at; at = at->next) {
    if (at == item) return true;
  }
  return false;
}

HRESULT CToolHost::GetProviderData(void** out) {
  if (!out) return E_INVALIDARG;
  *out = provider_data_;
  return S_OK;
}

// The capture nests per view and one view at a time holds it: the first request captures the
// mouse for the view's window, the last release ends the capture.
HRESULT CToolHost::CaptureMouse(IOrvView* view) {
  if (!view) return E_INVALIDARG;
  if (capture_view_ && capture_view_ != view) return E_UNEXPECTED;
  if (capture_count_++ == 0) {
    capture_view_ = view;
    capture_view_->AddRef();
    HWND window = nullptr;
    if (SUCCEEDED(view->GetHWND(&window)) && window) SetCapture(window);
  }
  return S_OK;
}

HRESULT CToolHost::ReleaseMouse(IOrvView* view) {
  if (!view) return E_INVALIDARG;
  if (!capture_view_ || capture_view_ != view) return E_UNEXPECTED;
  if (--capture_count_ > 0) return S_FALSE;
  capture_view_->Release();
  capture_view_ = nullptr;
  ReleaseCapture();
  return S_OK;
}

// A window timer of the view's window; its ticks reach the tools as event 20 with the id.
HRESULT CToolHost::StartTimer(IOrvView* view, uint32_t milliseconds, uint32_t* id) {
  // Ids are unique among the process's hosts, so none of them mistakes another's tick.
  static std::atomic<uint32_t> next_id{0};
  if (!view || !id) return E_INVALIDARG;
  HWND window = nullptr;
  if (FAILED(view->GetHWND(&window)) || !window) return E_FAIL;
  *id = ++next_id;
  return SetTimer(window, *id, milliseconds, nullptr) ? S_OK : E_FAIL;
}

HRESULT CToolHost::StopTimer(IOrvView* view, uint32_t id) {
  if (!view) return E_INVALIDARG;
  HWND window = nullptr;
  if (FAILED(view->GetHWND(&window)) || !window) return E_FAIL;
  return KillTimer(window, id) ? S_OK : S_FALSE;
}

template <typename Serve>
void CToolHost::ForFeedbackViews(IOrvView* view, Serve serve) {
  const auto shows_feedback = [](IOrvView* v) {
    uint32_t state = 0;
    return SUCCEEDED(v->GetDrawState(&state)) && (state & kDrawToolFeedback);
  };
  if (view) {
    if (shows_feedback(view)) serve(view);
    return;
  }
  void* found = nullptr;
  if (FAILED(outer_->QueryInterface(IID_IOrvViewServer, &found)) || !found) return;
  auto* views = static_cast<IOrvViewServer*>(found);
  CStdNode* position = nullptr;
  IOrvView* each = nullptr;
  for (HRESULT step = views->GetFirstView(&position, &each); step == S_OK;
       step = views->GetNextView(&position, &each)) {
    if (shows_feedback(each)) serve(each);
    each->Release();
  }
  views->Release();
}

// While the feedback is locked the view is redrawn once without it, which takes it away.
HRESULT CToolHost::EraseFeedback(IOrvView* view, IOrvTool* tool) {
  ForFeedbackViews(view, [this, tool](IOrvView* v) {
    if (feedback_lock_ == 0) return DrawFeedbackIn(v, tool);
    uint32_t state = 0;
    v->GetDrawState(&state);
    v->SetDrawState(state & ~kDrawToolFeedback);
    v->Update(nullptr, nullptr);
    v->SetDrawState(state);
  });
  return S_OK;
}

HRESULT CToolHost::DrawFeedback(IOrvView* view, IOrvTool* tool) {
  ForFeedbackViews(view, [this, tool](IOrvView* v) { DrawFeedbackIn(v, feedback_lock_ ? nullptr : tool); });
  return S_OK;
}

// Event 12 for one view: to the tool with the view's context, or without a tool to every tool
// through the host, which lends the context itself. The context's clip region is kept.
void CToolHost::DrawFeedbackIn(IOrvView* view, IOrvTool* tool) {
  IOrvMapper* mapper = nullptr;
  HDC dc = nullptr;
  if (FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return;
  if (FAILED(view->GetDeviceDC(&dc)) || !dc) {
    mapper->Release();
    return;
  }
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  const bool clipped = saved && GetClipRgn(dc, saved) == 1;
  tagORVTOOLFEEDBACK block{uint64_t{40} | (uint64_t{2} << 32), view, mapper, tool ? dc : nullptr, nullptr};
  if (tool) {
    tool->OnEvent(nullptr, kToolDrawFeedback, &block);
  } else {
    OnEvent(nullptr, kToolDrawFeedback, &block);
  }
  SelectClipRgn(dc, clipped ? saved : nullptr);
  if (saved) DeleteObject(saved);
  view->ReleaseDeviceDC(dc);
  mapper->Release();
}

HRESULT CToolHost::GetInputState(uint32_t* out) {
  if (!out) return E_INVALIDARG;
  uint32_t modifiers = 0;
  KvdGetModifierState(&modifiers);
  *out = buttons_ | modifiers;
  return S_OK;
}

HRESULT CToolHost::LockFeedback(int32_t lock) {
  feedback_lock_ += lock ? 1 : -1;
  return S_OK;
}

// ---- the exported functions ----

DWORD KvdGetDocumentThread(IUnknown* object) {
  void* found = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IOrvDocument, &found)) || !found) return 0;
  auto* document = static_cast<IOrvDocument*>(found);
  DWORD thread = 0;
  if (FAILED(document->GetThreadId(&thread))) thread = 0;
  document->Release();
  return thread;
}

HRESULT KvdToolSendEvent(IOrvToolHost* host, IOrvTool* sender, uint32_t code, void* data) {
  if (!host) return S_FALSE;
  // A host of no document has no owner thread to go to: it is served where it is.
  const DWORD owner = KvdGetDocumentThread(host);
  if (owner == 0 || owner == GetCurrentThreadId()) return host->OnEvent(sender, code, data);
  EventCall call{host, sender, code, data};
  int result = 0;
  if (!tcSyncCall(owner, RunEventCall, &result, &call, nullptr)) return E_FAIL;
  return static_cast<HRESULT>(result);
}

HRESULT KvdToolSendEventToDocument(IUnknown* document, IOrvTool* sender, uint32_t code, void* data) {
  void* found = nullptr;
  if (!document || FAILED(document->QueryInterface(IID_IOrvToolHost, &found)) || !found) return S_FALSE;
  auto* host = static_cast<IOrvToolHost*>(found);
  const HRESULT result = KvdToolSendEvent(host, sender, code, data);
  host->Release();
  return result;
}

HRESULT KvdToolCreate(const GUID& tool_class, const GUID& context, IUnknown* document, tagEVUSERINITTOOLDATA* start,
                      int32_t append) {
  if (!document) return E_INVALIDARG;
  void* found = nullptr;
  HRESULT result = document->QueryInterface(IID_IOrvToolHost, &found);
  if (FAILED(result)) return result;
  auto* host = static_cast<IOrvToolHost*>(found);
  void* made = nullptr;
  result = KgiCreateInstance(tool_class, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvTool, &made);
  if (SUCCEEDED(result)) {
    // The host keeps its own reference: the one of the creation goes back at once.
    auto* tool = static_cast<IOrvTool*>(made);
    result = host->AddTool(tool, &context, start, nullptr, append ? 0 : 1, nullptr);
    tool->Release();
  }
  host->Release();
  return result;
}

HRESULT ProcessViewMessage(IOrvView* view, IOrvToolHost* host, IOrvTool* tool, const MSG* message) {
  for (auto* translate : {KvdTranslateWindowMessage, KvdTranslateMouseMessage, KvdTranslateCharMessage}) {
    const HRESULT result = translate(view, host, tool, message);
    if (result != S_FALSE) return result;
  }
  return S_FALSE;
}
