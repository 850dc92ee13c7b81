// SPDX-License-Identifier: GPL-3.0-or-later
// The export walks of a document, reporting their progress in weighted phases.
#include "kba/vector/transport/export_walks.h"

#include <cstring>
#include <new>
#include <vector>

#include "kba/kim_depth.h"
#include "kba/kim_image_ref.h"
#include "kba/node_server.h"
#include "kba/orv_progress.h"
#include "kba/orv_selection.h"
#include "kba/orv_view.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/palette.h"
#include "kba/vector/model/color.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/transport/document_part.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/com/hresult.h"

namespace {

// Handed to Step in its text pointer parameter as a number cast to a pointer, so there is no
// string at that address to read.
constexpr uintptr_t kExportCaption = 2194;
constexpr uint32_t kProgressEvery = 10;
// SendPreview sizes the image, its white fill and the rectangle drawn into from this pair.
constexpr int kPreviewWidth = 120;
constexpr int kPreviewHeight = 90;
// The objects of the printable layers of page 1 and its master page.
constexpr uint32_t kPreviewContent = 132;

// The walk's progress display, when one can be had; silent otherwise.
class WalkProgress {
 public:
  // When no display can be made, `progress_` stays null and the other methods do nothing, so an
  // export never fails for want of one. `phases` must equal the length of `weights`; both walks
  // declare the array before this object, so it outlives it. In each walk the weights add up to 1.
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
  // Called between phases, so a walk of five phases calls it four times.
  void Next() {
    if (progress_) progress_->NextRange();
  }
  void Done(uint32_t done, uint32_t total) {
    // A zero total is a valid way to ask for silence and must be caught before the division. With
    // 25 objects the display moves at 10 (0.4) and 20 (0.8); the last five are not reported.
    if (!progress_ || !total || done % kProgressEvery) return;
    const float fraction = static_cast<float>(done) / static_cast<float>(total);
    progress_->Step(&fraction, nullptr, nullptr);
  }

 private:
  IOrvProgress* progress_ = nullptr;
};

// A record that is nothing but its header, with no style references. SendPage closes layers and
// pages with it.
HRESULT SendBare(IOrvTransportCore* core, void* channel, uint32_t type) {
  tagORVTRANSPORTHEADER_RT header{kTransportHeaderSize, type, 0, 0, 0, 0, kNoRecordId};
  return core->SendRecord(&header, 0, channel);
}

HRESULT SendPageSetup(IOrvTransportCore* core, void* channel, IOrvDocument& document) {
  auto layers = KvdDocumentPart(&IOrvDocument::GetVirtualLayers, document);
  if (!layers) return E_UNEXPECTED;
  tagORVPAGESETUP_RT record{};
  record.header = {sizeof record, kRecordPageSetup, 0, 0, 0, 0, kNoRecordId};
  // The structure's size is filled in before GetPageSetup is asked to complete it; the rest is
  // zero.
  record.setup.size = sizeof record.setup;
  if (const HRESULT got = layers->GetPageSetup(&record.setup); FAILED(got)) return got;
  return core->SendRecord(&record.header, 0, channel);
}

// Page 1 drawn into a white 120 x 90 image, sent as an 8-bit image that lives until the send
// returns. S_FALSE, with nothing sent, when the image cannot be made.
HRESULT SendPreview(IOrvTransportCore* core, void* channel, IOrvDocument& document) {
  const KimImageRef image(KIMCreateImage(kPreviewWidth, kPreviewHeight, 24));
  if (!image) return S_FALSE;
  BYTE* pixels = KIMGetBits(image.Get());
  // Fills whole scan lines, padding included, for the image's full height. All bytes at 0xFF are
  // white in 24 bits, which is the background of whatever the page leaves undrawn.
  std::memset(pixels, 0xFF, static_cast<size_t>(KIMGetScanBytes(image.Get())) * kPreviewHeight);
  RECT content{};
  // Without bounds for the page's content nothing is drawn, and the plain white image is still
  // sent.
  if (document.GetPageBounds(1, kPreviewContent, &content, nullptr, nullptr) == S_OK) {
    const RECT whole{0, 0, kPreviewWidth, kPreviewHeight};
    const tagDEVICETYPE device{kOutputBitmap, 1, kDeviceNoClipNeeded, 0x20004};
    const HRESULT drawn = document.RenderPageToBitmap(pixels, KIMGetBitmapInfoHeader(image.Get()), &whole, 1, &content,
                                                      nullptr, nullptr, &device, 0, 0, nullptr, 0, nullptr);
    // A failed drawing becomes S_FALSE, which the walks do not count as a failure: the export goes
    // on without a preview. Only the send below can return a failure.
    if (FAILED(drawn)) return S_FALSE;
  }
  const KimImageRef reduced(KIMCreateImage8from24(image.Get()));
  if (!reduced) return S_FALSE;
  // The record carries the image's handle, not its pixels. `reduced` gives the image up when this
  // function returns, so a receiver that wants to keep it must copy it during the send.
  tagORVPREVIEWIMAGE_RT record{{sizeof record, kRecordPreviewImage, 0, 0, 0, 0, kNoRecordId}, reduced.Get()};
  return core->SendRecord(&record.header, 0, channel);
}

// One record per palette, in order, with its colours and its name. A record that cannot be made
// ends the walk; a receiver that refuses a palette does not.
HRESULT SendPalettes(IOrvTransportCore* core, void* channel, CKWDoc& data) {
  for (int index = 0; index < data.GetNumPalettes(); ++index) {
    const CKWPalette* palette = data.GetPalette(index);
    const auto count = static_cast<uint32_t>(palette->GetCount());
    const CKString& name = palette->GetName();
    const uint32_t colours = kPaletteColorSize * count;
    // The record is the fixed head, then the packed colours, then the name with its terminating
    // zero: a name of three letters takes four bytes.
    const uint32_t size = sizeof(tagORVPALETTE_RT) + colours + static_cast<uint32_t>(name.GetLength()) + 1;
    std::vector<uint64_t> words;
    try {
      // Whole 64-bit words keep the header aligned for the cast at the send. A size of 61 rounds
      // up to 8 words; the three spare bytes are zero and are not counted in the record's size.
      words.resize((size + 7) / 8);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(words.data());
    // Both lengths after the header are counted from the header's end, not from the record's
    // start: first all that follows the header, then the distance to the name, which lies right
    // behind the colours.
    const tagORVPALETTE_RT head{{size, kRecordPalette, 0, 0, 0, 0, kNoRecordId},
                                size - kTransportHeaderSize,
                                sizeof head - kTransportHeaderSize + colours,
                                count};
    std::memcpy(bytes, &head, sizeof head);
    for (uint32_t i = 0; i < count; ++i) {
      tagCOLORDATALITE lite{};
      palette->GetColor(static_cast<long>(i))->GetCDLite(&lite);
      std::memcpy(bytes + sizeof head + kPaletteColorSize * i, &lite, kPaletteColorSize);
    }
    std::memcpy(bytes + sizeof head + colours, static_cast<const char*>(name), name.GetLength() + 1);
    core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes), 0, channel);
  }
  return S_OK;
}

// The zoom states the document keeps, each as its storage writes it.
HRESULT SendZoomStates(IOrvTransportCore* core, void* channel, IOrvDocument& document) {
  auto zooms = KvdDocumentPart(&IOrvDocument::GetZoomStorage, document);
  // A document without a zoom part has nothing to send, which is no failure.
  return zooms ? zooms->Save(core, channel, 0) : S_OK;
}

// A page without guide lines sends no guide-line record.
HRESULT SendPageHead(IOrvTransportCore* core, void* channel, CKWDoc& data, CStdNode* page) {
  // The page's own record goes first, and its guide lines only if that one did not fail.
  const HRESULT result = data.WritePageRecord(page, core, channel);
  return FAILED(result) ? result : data.WriteGuideLinesRecord(page, core, channel);
}

// Counts every object directly in the page's layers, selected or not. When a selection narrows the
// walk, the count is therefore an upper limit for the objects sent.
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
  // The records nest: page, then for each layer its record, its objects and its end, then the
  // page's end. A failure stops all further records, the end records included, so a receiver can
  // be left with a page or layer still open.
  HRESULT result = SendPageHead(core, channel, data, page);
  CStdServer* layers = CKWDoc::PageOf(page)->Layers();
  int32_t index = 0;
  for (CStdNode* layer = layers->GetFirst(); layer && SUCCEEDED(result); layer = layers->GetNext(layer), ++index) {
    result = data.WriteLayerRecord(layer, index, core, channel);
    CStdServer* members = static_cast<CKWLayer*>(layer->Data())->Objects();
    // Without `objects` the loop starts on null and does nothing, while the layer's record and end
    // still go out.
    for (CStdNode* node = objects ? members->GetFirst() : nullptr; node && SUCCEEDED(result);
         node = members->GetNext(node)) {
      CAbsObject* holder = CKWDoc::HolderOf(node);
      // An object is named to the selection by its whole place: layer, page, node and holder.
      const tagOBJECTDATA object{layer, page, node, holder};
      // Any answer but S_OK, a failure included, counts as not selected. Skipped objects do not
      // advance `done`.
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
  // S_FALSE, for a preview that could not be made, passes this test; only a failed send stops the
  // walk here.
  HRESULT result = SendPreview(core, channel, document);
  if (FAILED(result)) return result;
  progress.Next();
  if (FAILED(result = SendPageSetup(core, channel, document))) return result;
  progress.Next();
  if (FAILED(result = SendPalettes(core, channel, data))) return result;
  progress.Next();
  if (FAILED(result = SendZoomStates(core, channel, document))) return result;
  progress.Next();
  uint32_t total = 0;
  // Counted over all pages before the first is sent, so that the last phase runs through once
  // instead of starting again on each page. A master page of 5 objects and a page of 15 give a
  // total of 20, reported at 10 and 20.
  for (CStdNode* page = data.GetMasterPage(); page; page = data.GetNextPage(page)) {
    total += ObjectCount(CKWDoc::PageOf(page));
  }
  uint32_t done = 0;
  for (CStdNode* page = data.GetMasterPage(); page && SUCCEEDED(result); page = data.GetNextPage(page)) {
    result = SendPage(core, channel, data, page, true, nullptr, progress, done, total);
  }
  // Success codes such as S_FALSE are turned into S_OK, so callers see either S_OK or a failure.
  return FAILED(result) ? result : S_OK;
}

HRESULT KvdExportPageWalk(IOrvTransportCore* core, void* channel, IOrvDocument& document, CKWDoc& data,
                          bool preview) {
  const float weights[] = {0.25f, 0.05f, 0.7f};
  WalkProgress progress(3, weights);
  auto selection = KvdDocumentPart(&IOrvDocument::GetSelection, document);
  const tagSELECTIONINFO* info = nullptr;
  // Checked before anything is sent, so a missing selection or page leaves the channel without a
  // single record from this walk.
  if (!selection || FAILED(selection->GetInfo(&info)) || !info) return E_UNEXPECTED;
  CStdNode* page = data.GetPage(info->page);
  if (!page) return E_UNEXPECTED;
  HRESULT result = preview ? SendPreview(core, channel, document) : S_OK;
  if (FAILED(result)) return result;
  progress.Next();
  if (FAILED(result = SendPageSetup(core, channel, document))) return result;
  progress.Next();
  uint32_t done = 0;
  // The master page goes first with its layers but no objects. Its total of 0 keeps the progress
  // still.
  result = SendPage(core, channel, data, data.GetMasterPage(), false, nullptr, progress, done, 0);
  if (SUCCEEDED(result) && page != data.GetMasterPage()) {
    result = SendPage(core, channel, data, page, true, selection.get(), progress, done,
                      ObjectCount(CKWDoc::PageOf(page)));
  }
  return FAILED(result) ? result : S_OK;
}
