// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/base_create_tool.h"

#include <cstring>

#include "kba/engine_services.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/orv_undo.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/transport/export_side.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/ui/cursor.h"

namespace {

// The sending modes: a position, and a new object that becomes the only one selected.
constexpr uint32_t kSendPosition = 0;
constexpr uint32_t kSendNewObject = kReceiveSelect | kReceiveClearSelection;
// The style query kinds of the current fill and pen.
constexpr uint32_t kCurrentFill = 10;
constexpr uint32_t kCurrentPen = 12;

int32_t CurrentLayer(IOrvDocument* document) {
  IOrvVirtualLayers* layers = nullptr;
  int32_t layer = 0;
  if (SUCCEEDED(document->GetVirtualLayers(&layers)) && layers) {
    layers->GetCurrentLayer(&layer);
    layers->Release();
  }
  return layer;
}

// The document's transport core with a channel into the document, closed at the end.
class DocumentChannel {
 public:
  explicit DocumentChannel(IOrvDocument* document) {
    void* found = nullptr;
    if (FAILED(document->QueryInterface(IID_IOrvTransportCore, &found)) || !found) {
      result_ = E_NOINTERFACE;
      return;
    }
    core_.Attach(static_cast<IOrvTransportCore*>(found));
    result_ = core_->OpenDocumentChannel(&channel_);
  }
  ~DocumentChannel() {
    if (channel_) core_->CloseChannel(channel_, 0);
  }
  DocumentChannel(const DocumentChannel&) = delete;
  DocumentChannel& operator=(const DocumentChannel&) = delete;

  HRESULT Result() const { return result_; }
  IOrvTransportCore* Core() const { return core_.get(); }
  void* Channel() const { return channel_; }
  HRESULT Send(tagORVTRANSPORTHEADER_RT* record, uint32_t mode) const {
    return core_->SendRecord(record, mode, channel_);
  }

 private:
  COrvSmartPtr<IOrvTransportCore> core_;
  void* channel_ = nullptr;
  HRESULT result_ = S_OK;
};

}  // namespace

CBaseCreateTool::CBaseCreateTool() { flags_ |= kTransient; }

CBaseCreateTool::~CBaseCreateTool() {
  if (ui_manager_) ui_manager_->Release();
}

HRESULT CBaseCreateTool::OnAttach(HWND) {
  const HRESULT result = document_->GetUIManager(&ui_manager_);
  return FAILED(result) ? result : S_OK;
}

HRESULT CBaseCreateTool::OnSetCursor(IOrvView*) {
  if (cursor_) SetCursor(cursor_);
  return S_OK;
}

int32_t CBaseCreateTool::ActivePage() const {
  uint32_t page = 0;
  if (active_view_) active_view_->GetCurrentPage(&page);
  return static_cast<int32_t>(page);
}

POINT CBaseCreateTool::Snapped(IOrvMapper* mapper, POINT at, uint32_t flags, POINT* distances) const {
  POINT snapped = at;
  if (document_->SnapPoint(mapper, ActivePage(), &at, &snapped, distances, flags) != S_OK) return at;
  return snapped;
}

HRESULT CBaseCreateTool::OnMouseMove(IOrvView* view, POINT at) {
  CTempMarkTool::OnMouseMove(view, at);
  if (declined_) return S_FALSE;
  if (dragging_) return S_OK;
  uint32_t page = 0;
  IOrvMapper* mapper = nullptr;
  if (FAILED(view->GetCurrentPage(&page)) || FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return S_OK;
  POINT mapped = at;
  mapper->TransformPoints(&at, &mapped, 1, nullptr, nullptr, kMapToDocument);
  POINT snapped = mapped;
  if (document_->SnapPoint(mapper, static_cast<int32_t>(page), &mapped, &snapped, nullptr, 0) != S_OK) snapped = mapped;
  mapper->Release();
  ShowStatusPosition(ui_manager_, snapped.x, snapped.y);
  ShowRulerStart(snapped.x, snapped.y);
  ClearRulerEnd();
  return S_OK;
}

HRESULT CBaseCreateTool::CanStart(POINT, IOrvMapper*) {
  IOrvVirtualLayers* layers = nullptr;
  if (FAILED(document_->GetVirtualLayers(&layers)) || !layers) return S_OK;
  // Only a layer known to be hidden or locked refuses the press; a failed query allows it.
  const HRESULT accessible = KvdIsActiveLayerAccessible(layers);
  layers->Release();
  return accessible == 0 ? S_FALSE : S_OK;
}

void CBaseCreateTool::StartDrag(POINT* start) { *start = Snapped(drag_mapper_, *start); }

void CBaseCreateTool::TrackDrag(POINT* current) {
  if (!dragging_) return;
  *current = Snapped(drag_mapper_, *current);
  ShowDragFeedback(start_, *current);
}

void CBaseCreateTool::ShowDragFeedback(POINT start, POINT current) {
  ShowStatusPosition(ui_manager_, current.x, current.y);
  ShowStatusSize(ui_manager_, current.x - start.x, current.y - start.y);
  ShowRulerStart(start.x, start.y);
  ShowRulerEnd(current.x, current.y);
}

void CBaseCreateTool::EndDrag(POINT* end) {
  *end = Snapped(drag_mapper_, *end);
  ClearRulerEnd();
}

void CBaseCreateTool::FillStyleReferences(IOrvTransportCore* core, void* channel, tagORVTRANSPORTHEADER_RT* record) {
  const uint32_t empty_roles[] = {4, 3};
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  for (uint32_t slot = 2; slot < 4; ++slot) {
    const uint32_t none = kNoStyle;
    std::memcpy(bytes + record->ids + 4 * slot, &none, 4);
    std::memcpy(bytes + record->slots + 4 * slot, &empty_roles[slot - 2], 4);
  }
  const uint32_t kinds[] = {kCurrentFill, kCurrentPen};
  const uint32_t roles[] = {1, 2};
  QueryCurrentStyles(core, channel, record, kinds, roles, 2);
}

HRESULT CBaseCreateTool::CreateObject(ObjectRecord& record, uint32_t undo_name, ObjectStyles styles) {
  const int32_t layer = CurrentLayer(document_);
  const int32_t page = ActivePage();
  HRESULT result = S_OK;
  {
    const DocumentChannel session(document_);
    if (FAILED(session.Result())) return session.Result();
    tagORVACTIVEPOSITION_RT position{
        {sizeof position, kRecordActivePosition, 0, 0, 0, 0, kNoRecordId}, static_cast<uint32_t>(page),
        static_cast<uint32_t>(layer)};
    result = session.Send(&position.header, kSendPosition);
    if (FAILED(result)) return result;
    if (styles == ObjectStyles::kDrawn) FillStyleReferences(session.Core(), session.Channel(), record.Header());
    const UndoStepScope step(document_, undo_name);
    result = session.Send(record.Header(), kSendNewObject);
  }
  if (SUCCEEDED(result)) RedrawNewObject();
  return result;
}

void CBaseCreateTool::RedrawNewObject() {
  if (!active_view_) return;
  IOrvSelection* selection = nullptr;
  const tagSELECTIONINFO* summary = nullptr;
  if (FAILED(document_->GetSelection(&selection)) || !selection) return;
  void* found = nullptr;
  if (SUCCEEDED(selection->GetInfo(&summary)) && summary &&
      SUCCEEDED(document_->QueryInterface(IID_IOrvViewServer, &found)) && found) {
    auto* views = static_cast<IOrvViewServer*>(found);
    views->InvalidatePage(ActivePage(), &summary->bounds);
    views->Release();
  }
  selection->Release();
}
