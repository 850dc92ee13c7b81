// SPDX-License-Identifier: GPL-3.0-or-later
// View settings the engine keeps for every document and hands to their view servers, the view
// mapper lookup, and a colour applied to a document's selection as one undo step.
#include "kba/vector/engine/view_services.h"

#include "kba/color_data.h"
#include "kba/engine_services.h"
#include "kba/orv_document.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/orv_undo.h"
#include "kba/orv_view.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/engine/engine_state.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/render/paint_server.h"
#include "kba/vector/transport/export_side.h"
#include "platform/com/hresult.h"

namespace {

// View commands of the settings: text drawn as curves or as text, and the bracket around a
// change of the document's objects.
constexpr uint32_t kViewTextAsCurves = 13, kViewTextAsText = 14;
constexpr uint32_t kApplyColorRecordSize = 52;
constexpr uint32_t kApplyColorNone = 0x100;

// The colour application record: the header without styles, the target and the colour.
#pragma pack(push, 1)
struct ApplyColorRecord {
  tagORVTRANSPORTHEADER_RT header;
  uint32_t target;
  tagCOLORDATALITE color;
};
#pragma pack(pop)
static_assert(sizeof(ApplyColorRecord) == kApplyColorRecordSize);

// Hands every registered document's view server to `each`.
template <typename Each>
void ForEachViewServer(Each each) {
  for (IUnknown* document = KvdDocGetFirst(); document; document = KvdDocGetNext(document)) {
    IOrvViewServer* server = nullptr;
    if (FAILED(document->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server))) || !server) continue;
    each(server);
    server->Release();
  }
}

// The document's interface with a reference, or null with the error in `result`.
template <typename Interface>
Interface* Ask(IUnknown* document, REFIID iid, HRESULT& result) {
  void* found = nullptr;
  result = document->QueryInterface(iid, &found);
  if (SUCCEEDED(result) && !found) result = E_NOINTERFACE;
  return SUCCEEDED(result) ? static_cast<Interface*>(found) : nullptr;
}

ApplyColorRecord MakeApplyColorRecord(const tagCOLORDATALITE* color, uint32_t target) {
  ApplyColorRecord record{};
  record.header.size = kApplyColorRecordSize;
  record.header.type = kRecordApplyColor;
  record.header.id = 0xFFFFFFFFu;
  record.target = color ? target : target + kApplyColorNone;
  if (color) record.color = *color;
  return record;
}

// The record applied to every selected object within one undo step, the views kept off the
// document meanwhile; the apply's answer.
HRESULT ApplyToSelection(IOrvDocument* document, IOrvViewServer* views, IOrvTransportCore* core,
                         ApplyColorRecord& record) {
  void* channel = nullptr;
  const HRESULT opened = core->OpenDocumentChannel(&channel);
  if (FAILED(opened)) return opened;
  views->CommandAll(nullptr, kViewHandsOff, nullptr);
  KvdUndoStartTracking(document, nullptr, nullptr);
  const HRESULT applied = core->SendRecord(&record.header, kReceiveApplyToSelection, channel);
  KvdUndoStopTracking(document);
  views->CommandAll(nullptr, kViewRestore, nullptr);
  core->CloseChannel(channel, 0);
  return applied;
}

HRESULT ApplyColor(IOrvDocument* document, IOrvViewServer* views, IOrvTransportCore* core,
                   const tagCOLORDATALITE* color, uint32_t target) {
  IOrvSelection* selection = nullptr;
  const HRESULT got = document->GetSelection(&selection);
  if (FAILED(got) || !selection) return FAILED(got) ? got : E_UNEXPECTED;
  const tagSELECTIONINFO* info = nullptr;
  if (selection->GetInfo(&info) != S_OK || !info) {
    selection->Release();
    return got;
  }
  RECT area = info->bounds;
  ApplyColorRecord record = MakeApplyColorRecord(color, target);
  const HRESULT applied = ApplyToSelection(document, views, core, record);
  // The objects' new bounds with their old ones: a wider pen reaches beyond them.
  if (selection->GetInfo(&info) == S_OK && info) JoinRect(&area, info->bounds);
  if (info) views->InvalidatePage(info->page, &area);
  selection->Release();
  return applied;
}

}  // namespace

uint32_t KvdGetRedrawQuality() { return g_kvd_engine.redraw_quality; }

void KvdSetRedrawQuality(uint32_t quality) {
  if (quality == g_kvd_engine.redraw_quality) return;
  g_kvd_engine.redraw_quality = quality;
  ForEachViewServer([quality](IOrvViewServer* server) { server->SetRedrawQuality(quality); });
}

void KvdSetView_TextAsCurves(int as_curves) {
  const uint32_t command = as_curves ? kViewTextAsCurves : kViewTextAsText;
  ForEachViewServer([command](IOrvViewServer* server) { server->CommandAll(nullptr, command, nullptr); });
}

CMapper* KvdGetCMapperFromView(IUnknown* document, IOrvView* view) {
  if (!document || !view) return nullptr;
  CKWDoc* data = KvdGetKWDocFromIUnknownNR(document);
  CPaintServer* views = data ? data->GetPaintServer() : nullptr;
  return views ? views->MapperOf(view) : nullptr;
}

HRESULT KvdApplyColor(IUnknown* document, const tagCOLORDATALITE* color, uint32_t target) {
  if (!document) return E_INVALIDARG;
  HRESULT result = S_OK;
  auto* views = Ask<IOrvViewServer>(document, IID_IOrvViewServer, result);
  auto* model = views ? Ask<IOrvDocument>(document, IID_IOrvDocument, result) : nullptr;
  auto* core = model ? Ask<IOrvTransportCore>(document, IID_IOrvTransportCore, result) : nullptr;
  if (core) result = ApplyColor(model, views, core, color, target);
  if (core) core->Release();
  if (model) model->Release();
  if (views) views->Release();
  return result;
}
