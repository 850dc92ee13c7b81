// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/base_create_tool.h"

#include <algorithm>
#include <cstring>

#include "kba/engine_services.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/orv_undo.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/export_side.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/win/resource.h"

namespace {

// The position record goes out without the receive flags that kSendNewObject combines.
constexpr uint32_t kSendPosition = 0;
// The header spells kSendNewObject as the literal 0x6; the build stops here if the receive flags
// change and the literal no longer means both of them.
static_assert(kSendNewObject == (kReceiveSelect | kReceiveClearSelection));
constexpr COLORREF kFrameMarksColour = 0xFF0000;

}  // namespace

CBaseCreateTool::CBaseCreateTool() { flags_ |= kTransient; }

CBaseCreateTool::~CBaseCreateTool() {
  // This is the reference that OnAttach got from GetUIManager. It stays null when the attach never
  // ran or failed to get a manager.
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
  // S_OK alone means a snap. On any other answer, other success codes included, the output point
  // is ignored and the input comes back unchanged.
  if (document_->SnapPoint(mapper, ActivePage(), &at, &snapped, distances, flags) != S_OK) return at;
  return snapped;
}

HRESULT CBaseCreateTool::OnMouseMove(IOrvView* view, POINT at) {
  CTempMarkTool::OnMouseMove(view, at);
  if (declined_) return S_FALSE;
  // During a drag TrackDrag supplies the feedback; writing the hover position here would overwrite
  // it and clear the ruler's end mark.
  if (dragging_) return S_OK;
  uint32_t page = 0;
  IOrvMapper* mapper = nullptr;
  if (FAILED(view->GetCurrentPage(&page)) || FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return S_OK;
  POINT mapped = at;
  mapper->TransformPoints(&at, &mapped, 1, nullptr, nullptr, kMapToDocument);
  POINT snapped = mapped;
  // Snapping uses the page and mapper of the view under the pointer, not those of the active view
  // as Snapped() does.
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
  // Here 0 is the refusal although it equals S_OK, so SUCCEEDED cannot replace this comparison.
  return accessible == 0 ? S_FALSE : S_OK;
}

int32_t CBaseCreateTool::CurrentLayer() const {
  IOrvVirtualLayers* layers = nullptr;
  int32_t layer = 0;
  if (SUCCEEDED(document_->GetVirtualLayers(&layers)) && layers) {
    layers->GetCurrentLayer(&layer);
    layers->Release();
  }
  return layer;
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
  // Slot 2 gets role 4 and slot 3 gets role 3, so the roles do not rise with the slots. The record
  // must already have room for four ids and four roles.
  for (uint32_t slot = 2; slot < 4; ++slot) {
    const uint32_t none = kNoStyle;
    // The ids and slots fields are byte offsets from the start of the record. With ids at 48, the
    // id of slot 3 lies at 48 + 12 = 60.
    std::memcpy(bytes + record->ids + 4 * slot, &none, 4);
    std::memcpy(bytes + record->slots + 4 * slot, &empty_roles[slot - 2], 4);
  }
  const uint32_t kinds[] = {kCurrentFillQuery, kCurrentPenQuery};
  const uint32_t roles[] = {1, 2};
  QueryCurrentStyles(core, channel, record, kinds, roles, 2);
}

DocumentChannel::DocumentChannel(IOrvDocument* document) {
  void* found = nullptr;
  if (FAILED(document->QueryInterface(IID_IOrvTransportCore, &found)) || !found) {
    // Core() stays null in this case, so callers must check Result() before they use Core() or
    // Send().
    result_ = E_NOINTERFACE;
    return;
  }
  core_.Attach(static_cast<IOrvTransportCore*>(found));
  result_ = core_->OpenDocumentChannel(&channel_);
}

DocumentChannel::~DocumentChannel() {
  // Members are destroyed after this body, so the core is still held while its channel closes.
  if (channel_) core_->CloseChannel(channel_, 0);
}

HRESULT DocumentChannel::Send(tagORVTRANSPORTHEADER_RT* record, uint32_t mode) const {
  return core_->SendRecord(record, mode, channel_);
}

HRESULT CBaseCreateTool::SendPosition(const DocumentChannel& session, uint32_t mode) {
  tagORVACTIVEPOSITION_RT position{{sizeof position, kRecordActivePosition, 0, 0, 0, 0, kNoRecordId},
                                   static_cast<uint32_t>(ActivePage()),
                                   static_cast<uint32_t>(CurrentLayer())};
  return session.Send(&position.header, mode);
}

HRESULT CBaseCreateTool::CreateObject(ObjectRecord& record, uint32_t undo_name, ObjectStyles styles,
                                      uint32_t send_mode) {
  HRESULT result = S_OK;
  {
    // The inner block ends the undo step first and closes the channel second, in reverse order of
    // declaration, and both are done before RedrawNewObject runs.
    const DocumentChannel session(document_);
    if (FAILED(session.Result())) return session.Result();
    result = SendPosition(session, kSendPosition);
    if (FAILED(result)) return result;
    // The style queries need the open channel and must fill the record before it is sent.
    if (styles == ObjectStyles::kDrawn) FillStyleReferences(session.Core(), session.Channel(), record.Header());
    const UndoStepScope step(document_, undo_name);
    result = session.Send(record.Header(), send_mode);
  }
  if (SUCCEEDED(result)) RedrawNewObject();
  return result;
}

void CBaseCreateTool::PutFrame(ObjectRecord& record, const POINT (&corners)[4]) {
  // The box is taken over all corners, so the size is not negative whichever way the drag went: x
  // values 30 and 10 with y values 5 and 40 give 20 by 35.
  LONG left = corners[0].x, right = left, top = corners[0].y, bottom = top;
  for (const POINT& corner : corners) {
    left = std::min(left, corner.x), right = std::max(right, corner.x);
    top = std::min(top, corner.y), bottom = std::max(bottom, corner.y);
  }
  record.Put<int32_t>(36, right - left);
  record.Put<int32_t>(40, bottom - top);
  record.PutBytes(44, corners, sizeof corners);
}

HCURSOR CBaseCreateTool::LibraryCursor(uint32_t id) { return KvdToolCursor(id); }

void CBaseCreateTool::ReleaseStyleUse(uint32_t id) {
  IOrvStyleManager* styles = nullptr;
  if (id == kNoStyle || FAILED(document_->GetStyleManager(&styles)) || !styles) return;
  styles->ReleaseUse(id);
  styles->Release();
}

HRESULT CBaseCreateTool::BeginFrameMarks(HDC dc) {
  // With this raster operation, drawing the same lines a second time restores the pixels, so a
  // frame is erased by drawing it again with the same points.
  SetROP2(dc, R2_NOTXORPEN);
  // Width 0 gives a pen of one pixel under any transform of the device context.
  frame_pen_ = CreatePen(PS_SOLID, 0, kFrameMarksColour);
  if (!frame_pen_) return E_OUTOFMEMORY;
  saved_pen_ = SelectObject(dc, frame_pen_);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  return S_OK;
}

void CBaseCreateTool::EndFrameMarks(HDC dc) {
  // Without a pen there is nothing to undo, so this may also follow a BeginFrameMarks that failed.
  if (!frame_pen_) return;
  // The old pen must go back first, because GDI does not delete a pen that is still selected into
  // a device context.
  SelectObject(dc, saved_pen_);
  DeleteObject(frame_pen_);
  frame_pen_ = nullptr;
}

void CBaseCreateTool::DrawFrameMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) {
  const POINT corners[4] = {start, {current.x, start.y}, current, {start.x, current.y}};
  POINT pixels[5]{};
  mapper->TransformPoints(corners, pixels, 4, nullptr, nullptr, 0);
  // The fifth point repeats the first, so the last side closes the frame.
  pixels[4] = pixels[0];
  for (int i = 0; i < 4; ++i) {
    // LineTo leaves out its end pixel, so each corner is drawn just by the side that starts there.
    // A corner drawn by two sides would cancel itself out under the raster operation of
    // BeginFrameMarks.
    MoveToEx(dc, pixels[i].x, pixels[i].y, nullptr);
    LineTo(dc, pixels[i + 1].x, pixels[i + 1].y);
  }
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
    // The drawn bounds take in the pen, which reaches past the outline.
    views->InvalidatePage(ActivePage(), &summary->drawn_bounds);
    views->Release();
  }
  // The summary is read through a pointer got from the selection, so the selection is released
  // after its last use.
  selection->Release();
}
