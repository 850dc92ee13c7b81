// SPDX-License-Identifier: GPL-3.0-or-later
// The export walks of a document, reporting their progress in weighted phases.
#include "kba/vector/transport/export_walks.h"

#include "kba/node_server.h"
#include "kba/orv_progress.h"
#include "kba/orv_selection.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/transport/document_part.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/com/hresult.h"

namespace {

constexpr uintptr_t kExportCaption = 2194;
constexpr uint32_t kProgressEvery = 10;

// The walk's progress display, when one can be had; silent otherwise.
class WalkProgress {
 public:
  WalkProgress(uint32_t phases, const float* weights) {
    if (FAILED(KvdCreateProgressControl(&progress_, nullptr))) return;
    progress_->Step(nullptr, nullptr, reinterpret_cast<const char*>(kExportCaption));
    progress_->PushRange(phases, weights, 0);
  }
  ~WalkProgress() {
    if (progress_) progress_->Release();
  }
  WalkProgress(const WalkProgress&) = delete;
  WalkProgress& operator=(const WalkProgress&) = delete;
  void Next() {
    if (progress_) progress_->NextRange();
  }
  void Done(uint32_t done, uint32_t total) {
    if (!progress_ || !total || done % kProgressEvery) return;
    const float fraction = static_cast<float>(done) / static_cast<float>(total);
    progress_->Step(&fraction, nullptr, nullptr);
  }

 private:
  IOrvProgress* progress_ = nullptr;
};

HRESULT SendBare(IOrvTransportCore* core, void* channel, uint32_t type) {
  tagORVTRANSPORTHEADER_RT header{kTransportHeaderSize, type, 0, 0, 0, 0, kNoRecordId};
  return core->SendRecord(&header, 0, channel);
}

HRESULT SendPageSetup(IOrvTransportCore* core, void* channel, IOrvDocument& document) {
  auto layers = KvdDocumentPart(&IOrvDocument::GetVirtualLayers, document);
  if (!layers) return E_UNEXPECTED;
  tagORVPAGESETUP_RT record{};
  record.header = {sizeof record, kRecordPageSetup, 0, 0, 0, 0, kNoRecordId};
  record.setup.size = sizeof record.setup;
  if (const HRESULT got = layers->GetPageSetup(&record.setup); FAILED(got)) return got;
  return core->SendRecord(&record.header, 0, channel);
}

// A page without guide lines sends no guide-line record.
HRESULT SendPageHead(IOrvTransportCore* core, void* channel, CKWDoc& data, CStdNode* page) {
  const HRESULT result = data.WritePageRecord(page, core, channel);
  return FAILED(result) ? result : data.WriteGuideLinesRecord(page, core, channel);
}

uint32_t ObjectCount(CKWPage* page) {
  uint32_t count = 0;
  CStdServer* layers = page->Layers();
  for (CStdNode* layer = layers->GetFirst(); layer; layer = layers->GetNext(layer)) {
    count += static_cast<CKWLayer*>(layer->Data())->Objects()->GetCount();
  }
  return count;
}

// A page's records; its objects only when `objects`, and then only the selected ones when a
// selection is given. `done` counts the objects sent against `total` for the progress.
HRESULT SendPage(IOrvTransportCore* core, void* channel, CKWDoc& data, CStdNode* page, bool objects,
                 IOrvSelection* selection, WalkProgress& progress, uint32_t& done, uint32_t total) {
  HRESULT result = SendPageHead(core, channel, data, page);
  CStdServer* layers = CKWDoc::PageOf(page)->Layers();
  int32_t index = 0;
  for (CStdNode* layer = layers->GetFirst(); layer && SUCCEEDED(result); layer = layers->GetNext(layer), ++index) {
    result = data.WriteLayerRecord(layer, index, core, channel);
    CStdServer* members = static_cast<CKWLayer*>(layer->Data())->Objects();
    for (CStdNode* node = objects ? members->GetFirst() : nullptr; node && SUCCEEDED(result);
         node = members->GetNext(node)) {
      CAbsObject* holder = CKWDoc::HolderOf(node);
      const tagOBJECTDATA object{layer, page, node, holder};
      if (selection && selection->IsSelected(&object) != S_OK) continue;
      result = holder->Export(core, channel);
      progress.Done(++done, total);
    }
    if (SUCCEEDED(result)) result = SendBare(core, channel, kRecordLayerEnd);
  }
  return SUCCEEDED(result) ? SendBare(core, channel, kRecordPageEnd) : result;
}

}  // namespace

HRESULT KvdExportDocumentWalk(IOrvTransportCore* core, void* channel, IOrvDocument& document, CKWDoc& data) {
  const float weights[] = {0.25f, 0.05f, 0.05f, 0.05f, 0.6f};
  WalkProgress progress(5, weights);
  // The preview image, the palettes and the zoom states have no writer yet: their phases pass.
  progress.Next();
  HRESULT result = SendPageSetup(core, channel, document);
  if (FAILED(result)) return result;
  progress.Next();
  progress.Next();
  progress.Next();
  uint32_t total = 0;
  for (CStdNode* page = data.GetMasterPage(); page; page = data.GetNextPage(page)) {
    total += ObjectCount(CKWDoc::PageOf(page));
  }
  uint32_t done = 0;
  for (CStdNode* page = data.GetMasterPage(); page && SUCCEEDED(result); page = data.GetNextPage(page)) {
    result = SendPage(core, channel, data, page, true, nullptr, progress, done, total);
  }
  return FAILED(result) ? result : S_OK;
}

HRESULT KvdExportPageWalk(IOrvTransportCore* core, void* channel, IOrvDocument& document, CKWDoc& data) {
  const float weights[] = {0.25f, 0.05f, 0.7f};
  WalkProgress progress(3, weights);
  auto selection = KvdDocumentPart(&IOrvDocument::GetSelection, document);
  const tagSELECTIONINFO* info = nullptr;
  if (!selection || FAILED(selection->GetInfo(&info)) || !info) return E_UNEXPECTED;
  CStdNode* page = data.GetPage(info->page);
  if (!page) return E_UNEXPECTED;
  progress.Next();
  HRESULT result = SendPageSetup(core, channel, document);
  if (FAILED(result)) return result;
  progress.Next();
  uint32_t done = 0;
  result = SendPage(core, channel, data, data.GetMasterPage(), false, nullptr, progress, done, 0);
  if (SUCCEEDED(result) && page != data.GetMasterPage()) {
    result = SendPage(core, channel, data, page, true, selection.get(), progress, done,
                      ObjectCount(CKWDoc::PageOf(page)));
  }
  return FAILED(result) ? result : S_OK;
}
