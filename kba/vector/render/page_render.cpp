// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/page_render.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>

#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "kba/orv_object.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/model/color.h"
#include "kba/vector/model/view_mapper.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/pdf/export_sink.h"
#include "kba/vector/render/attached_image.h"
#include "kba/vector/render/job_comments.h"
#include "kba/vector/render/page_background.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/ui/user.h"

namespace {

// Draws one page of a document onto a device context, with an optional object mask, and finds the
// objects that must be composited as pixels. RenderPage lowers the quality class to what the
// output kind takes, builds the draw contexts, then draws background, layers and print marks in
// that order. The class steers the path: up to 4 objects go straight to the main context, above 4
// they are composited in the caller's bitmap or in an off-screen image. PageContexts carries the
// contexts between the steps, and DrawOne picks the route of each object.
constexpr uint32_t kQualityMask = 0xF;

// The output kind is the low byte of word 1 and the quality class the low four bits of word 3. The
// default record {24, 0, 1, 4, 0, 0} therefore gives kind 0 and class 4.
uint32_t KindOf(const DeviceRecord& device) { return device[1] & 0xFF; }
uint32_t QualityOf(const DeviceRecord& device) { return device[3] & kQualityMask; }

// Class 6 is more than printers and metafiles take, class 5 more than metafiles take; class 6
// itself is drawn supersampled four times.
DeviceRecord AdjustedQuality(DeviceRecord device) {
  const uint32_t kind = KindOf(device);
  uint32_t quality = QualityOf(device);
  // The order of the two tests matters, as the second sees the result of the first: class 6 on
  // kind 4 becomes 5 and then 4, while on kind 3 it stops at 5.
  if (quality == 6 && kind >= 3 && kind <= 6) quality = 5;
  if (quality == 5 && (kind == 4 || kind == 5)) quality = 4;
  device[3] = (device[3] & ~kQualityMask) | quality;
  // Bytes 1 and 3 are kept, byte 0 becomes 4 and byte 2 becomes 2: 0x11223344 turns into
  // 0x11023304.
  if (quality == 6) device[4] = (device[4] & 0xFF02FF04u) | 0x20004u;
  return device;
}

// Sorts the edges so that left <= right and top <= bottom: {30, 50, 10, 20} becomes {10, 20, 30,
// 50}. IntersectRect takes a rectangle with reversed edges for empty, so RasterArea needs this
// first.
RECT Normalised(const RECT& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

bool IsZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// An all-zero target means that nothing has been gathered yet. The first rectangle replaces it,
// since a plain union would stretch the result to the origin.
void Unite(RECT* into, const RECT& r) {
  if (IsZero(*into)) {
    *into = r;
    return;
  }
  *into = {std::min(into->left, r.left), std::min(into->top, r.top), std::max(into->right, r.right),
           std::max(into->bottom, r.bottom)};
}

// The callers drop the status and test the smart pointer instead, so a context that was not made
// shows up as a null one in DrawOne and MakeOutputContexts.
HRESULT MakeContext(COrvSmartPtr<IOrvDrawContext>& out, HDC dc, IOrvMapper* mapper, IOrvDocument* document,
                    const RECT* clip, const DeviceRecord& device, HIMAGE target, HIMAGE second, CExportBase* sink) {
  return CreateDrawContext(&out, 0, dc, mapper, document, clip, &device, target, second, 0, sink);
}

// Whether an object of a layer's list is one the options draw: no group member, and marked when
// only marked objects are asked for.
bool Takes(CAbsObject* holder, uint32_t options) {
  return holder && !holder->group_link && (!(options & kPageMarkedOnly) || holder->selection_mark);
}

// Two independent filters. With no options, printable layers are drawn even when hidden; with
// kPageAllLayers and kPageVisibleLayers together, visible layers are drawn whether printable or
// not.
bool LayerDrawn(const CKWLayer* layer, uint32_t options) {
  return ((options & kPageAllLayers) || (layer->flags & kLayerBitPrintable)) &&
         (!(options & kPageVisibleLayers) || (layer->flags & kLayerBitVisible));
}

// The layer lists of the page and, unless the page is the master page or it is left out, of the
// master page, read-locked while the walk lasts.
class PageLayers {
 public:
  // Leaves the object invalid when the page, a wanted master page or either layer list is missing.
  // Walk uses page_ without a test, so callers must check valid() first.
  PageLayers(CKWDoc* document, int page, uint32_t options) {
    if (!document || !document->GetPageServer()) return;
    page_ = CKWDoc::PageOf(document->GetPage(page));
    if (!page_ || !page_->Layers()) return;
    // Page 0 is the master page itself; taking it again as its own master would visit its layers
    // twice.
    if (page != 0 && !(options & kPageWithoutMaster)) {
      master_ = CKWDoc::PageOf(document->GetPage(0));
      if (!master_ || !master_->Layers()) return;
    }
    valid_ = true;
  }
  bool valid() const { return valid_; }
  CKWPage* page() const { return page_; }
  // Calls `visit` with each layer by position, the master page's before the page's, until it
  // answers false.
  template <typename Visit>
  void Walk(Visit visit) {
    CStdServer* own = page_->Layers();
    CStdServer* master = master_ ? master_->Layers() : nullptr;
    ListLock own_lock(own, false);
    // The second lock is taken only when there is a master list. Both locks last until Walk
    // returns, including an early return from `visit`, so the lists stay read-locked while objects
    // are drawn.
    std::optional<ListLock> master_lock;
    if (master) master_lock.emplace(master, false);
    CStdNode* m = master ? master->GetFirst() : nullptr;
    // Each round takes one layer from each list, and the longer list carries on alone. Master
    // layers A, B, C and page layer X are visited as A, X, B, C.
    for (CStdNode* p = own->GetFirst(); p || m;) {
      if (m) {
        if (!visit(static_cast<CKWLayer*>(m->Data()))) return;
        m = master->GetNext(m);
      }
      if (p) {
        if (!visit(static_cast<CKWLayer*>(p->Data()))) return;
        p = own->GetNext(p);
      }
    }
  }

 private:
  CKWPage* page_ = nullptr;
  CKWPage* master_ = nullptr;
  bool valid_ = false;
};

// The object's drawn rectangle copied from the off-screen image onto the output.
void CopyComposited(CAbsObject* holder, PageContexts& contexts) {
  // GDI may still hold batched drawing for the off-screen bitmap, and its bits are read directly
  // below, so the batch must be finished first.
  GdiFlush();
  RECT drawn{};
  holder->GetRepRect(contexts.styles.get(), &drawn, kBoundsDrawn);
  COrvSmartPtr<IOrvMapper> main_mapper, off_mapper;
  contexts.main->GetMapper(&main_mapper);
  contexts.offscreen->GetMapper(&off_mapper);
  if (!main_mapper || !off_mapper) return;
  RECT out{}, in{};
  // The same document rectangle goes through two mappers, because the off-screen image has its own
  // origin: one result is the place on the output, the other the place in the image.
  main_mapper->TransformRects(&drawn, &out, 1, nullptr, nullptr, 0);
  off_mapper->TransformRects(&drawn, &in, 1, nullptr, nullptr, 0);
  HDC dc = nullptr;
  contexts.main->GetTarget(&dc, nullptr, nullptr, nullptr);
  HIMAGE image = 0;
  contexts.offscreen->GetTarget(nullptr, &image, nullptr, nullptr);
  if (!dc || !image) return;
  // The mapped edges are inclusive, hence the plus 1: columns 10 to 19 are 10 pixels wide.
  const int width = std::abs(out.right - out.left) + 1, height = std::abs(out.bottom - out.top) + 1;
  const int source_width = std::abs(in.right - in.left) + 1, source_height = std::abs(in.bottom - in.top) + 1;
  // The rows of a bottom-up bitmap are counted from the bottom, while the mapped rectangle counts
  // from the top. In an image 100 rows high, rows 10 to 29 give a height of 20 and a source row of
  // 100 - 10 - 20 = 70.
  const int source_y = KIMHeight(image) - in.top - source_height;
  StretchDIBits(dc, out.left, out.top, width, height, in.left, source_y, source_width, source_height, KIMGetBits(image),
                reinterpret_cast<const BITMAPINFO*>(KIMGetBitmapInfoHeader(image)), DIB_RGB_COLORS, SRCCOPY);
}

void DrawOne(CAbsObject* holder, PageContexts& contexts) {
  if (contexts.mask) holder->Draw(contexts.mask.get());
  if (!contexts.main) return;
  if (!contexts.offscreen) {
    holder->Draw(contexts.main.get());
    return;
  }
  // Every object taken goes into the off-screen image, also one that is then drawn directly on the
  // output. A later object that needs compositing must find what lies beneath it there, so
  // skipping this draw would lose that backdrop.
  holder->Draw(contexts.offscreen.get());
  if (holder->NeedsCompositing(nullptr, contexts.styles.get()) || contexts.high_quality) {
    CopyComposited(holder, contexts);
  } else {
    holder->Draw(contexts.main.get());
  }
}

// The area drawn off-screen in document units: the visible view at class 6, else the objects
// that need compositing; false when there is none.
bool RasterArea(CKWDoc* document, PageContexts& contexts, CMapper* mapper, int page, uint32_t options, uint32_t quality,
                const RECT* clip, RECT* area) {
  *area = {};
  if (quality == 6) {
    // At class 6 each object is copied from the image, so the image has to cover the whole view
    // and not just the objects that need compositing.
    mapper->GetView(area);
  } else if (FindRasterObjects(contexts.styles.get(), document, page, options, area, nullptr) != S_OK) {
    return false;
  }
  *area = Normalised(*area);
  if (clip) {
    const RECT c = Normalised(*clip);
    RECT both{};
    // No overlap with the clip means that nothing would be copied from the image, so the caller
    // does without one.
    if (!IntersectRect(&both, area, &c)) return false;
    *area = both;
  }
  return true;
}

// A memory DC holding the off-screen image for the rendering's life.
class OffscreenDC {
 public:
  // The previous bitmap goes back first, since a bitmap still selected into a device context
  // cannot be deleted. The tests also cover a Select that failed halfway.
  ~OffscreenDC() {
    if (dc_ && previous_) SelectObject(dc_, previous_);
    if (dc_) DeleteDC(dc_);
  }
  bool Select(HIMAGE image) {
    dc_ = CreateCompatibleDC(nullptr);
    if (!dc_) return false;
    previous_ = SelectObject(dc_, KIMGetBitmap(image));
    return previous_ != nullptr;
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// S_FALSE means that no off-screen image is needed and is not an error; the page is then drawn
// directly. The image covers only the mapped pixels of the raster area, which keeps it small when
// few objects need compositing.
HRESULT MakeOffscreen(CKWDoc* document, PageContexts& contexts, const PageOutput& output, CMapper* mapper,
                      const DeviceRecord& device, int page, const RECT* clip, OffscreenDC& memory) {
  RECT area{};
  if (!RasterArea(document, contexts, mapper, page, output.options, QualityOf(device), clip, &area)) return S_FALSE;
  IOrvMapper* live = mapper->GetOrvMapper();
  RECT pixels{};
  live->TransformRects(&area, &pixels, 1, nullptr, nullptr, 0);
  pixels = Normalised(pixels);
  contexts.offscreen_rect = pixels;
  // The image is stored in the contexts before it is checked, so ~PageContexts deletes it on the
  // failure paths below as well.
  contexts.offscreen_image =
      KIMCreateImageFast(pixels.right - pixels.left + 1, pixels.bottom - pixels.top + 1, 24, 0, nullptr);
  if (!contexts.offscreen_image || !memory.Select(contexts.offscreen_image)) return E_OUTOFMEMORY;
  const RECT whole{0, 0, KIMWidth(contexts.offscreen_image) - 1, KIMHeight(contexts.offscreen_image) - 1};
  // Unlike the output, the image is filled even without a paper colour, and is then white.
  FillRectWithColor(memory.get(), output.paper, &whole);
  COrvSmartPtr<IOrvMapper> snapshot;
  snapshot.Attach(mapper->CreateOrvMapper(0, 0));
  if (!snapshot) return E_OUTOFMEMORY;
  // The output's matrix comes first and the shift last, because the shift is measured in final
  // output pixels. If the area starts at pixel (100, 40), the offset (-100, -40) brings that
  // corner to (0, 0) of the image.
  if (output.matrix) snapshot->Modify(nullptr, output.matrix, nullptr, nullptr, 1.0f);
  tagTRANSFORMMATRIX2D offset{};
  mtMakeOffsetMatrix(&offset, nullptr, -pixels.left, -pixels.top);
  snapshot->Modify(nullptr, &offset, nullptr, nullptr, 1.0f);
  // The off-screen context draws into its image alone: the export sink gets each object from
  // the main context, once.
  MakeContext(contexts.offscreen, memory.get(), snapshot.get(), contexts.document.get(), clip, device,
              contexts.offscreen_image, 0, nullptr);
  return S_OK;
}

// The main context on the output and, when objects need compositing there, the off-screen one.
HRESULT MakeOutputContexts(CKWDoc* document, PageContexts& contexts, const PageOutput& output, CMapper* mapper,
                           const DeviceRecord& device, int page, const RECT* clip, HIMAGE target, HIMAGE second,
                           const RECT& client, OffscreenDC& memory) {
  IOrvMapper* live = mapper->GetOrvMapper();
  const uint32_t quality = QualityOf(device);
  // With the caller's bitmap as target, the main context gets the image itself and no off-screen
  // copy is set up.
  if (quality > 4 && target) {
    MakeContext(contexts.main, output.dc, live, contexts.document.get(), clip, device, target, second, output.sink);
    if (output.paper) FillRectWithColor(output.dc, output.paper, &client);
  } else if (quality > 4) {
    const HRESULT made = MakeOffscreen(document, contexts, output, mapper, device, page, clip, memory);
    if (FAILED(made)) return made;
  }
  // Makes a main context without images: for classes up to 4, next to an off-screen context, and
  // also when the one on the caller's bitmap could not be made.
  if (!contexts.main) {
    MakeContext(contexts.main, output.dc, live, contexts.document.get(), clip, device, 0, 0, output.sink);
    if (output.paper) FillRectWithColor(output.dc, output.paper, &client);
  }
  return S_OK;
}

void MakeMaskContext(PageContexts& contexts, const PageOutput& output, IOrvMapper* live, const DeviceRecord& device,
                     const RECT* clip, HIMAGE mask, const RECT& client) {
  MakeContext(contexts.mask, output.mask_dc, live, contexts.document.get(), clip, device, mask, 0, nullptr);
  // The mask starts out black; the fixed white colour set below then makes each object show as
  // white whatever its own colours are.
  PatBlt(output.mask_dc, client.left, client.top, std::abs(client.right - client.left) + 1,
         std::abs(client.bottom - client.top) + 1, BLACKNESS);
  if (!contexts.mask) return;
  COrvSmartPtr<IOrvColorTransform> transform;
  contexts.mask->GetColorTransform(&transform);
  tagCOLORDATALITE white{kColorRGB, RGB(255, 255, 255), 0};
  if (transform) transform->SetFixedColor(1, &white);
}

// The sink draws with the main context's mapper and colour transform while the page is drawn.
class SinkBinding {
 public:
  // Without a main context there is nothing to lend, so the sink is left alone here and in the
  // destructor.
  SinkBinding(CExportBase* sink, IOrvDrawContext* main) : sink_(main ? sink : nullptr) {
    if (!sink_) return;
    main->GetMapper(&sink_->Mapper);
    main->GetColorTransform(&sink_->ColorTransform);
  }
  // Takes the borrowed interfaces back from the sink, which may outlive this rendering. Copying is
  // disabled because a copy's destructor would clear them too early.
  ~SinkBinding() {
    if (!sink_) return;
    sink_->Mapper.Clear();
    sink_->ColorTransform.Clear();
  }
  SinkBinding(const SinkBinding&) = delete;
  SinkBinding& operator=(const SinkBinding&) = delete;

 private:
  CExportBase* sink_;
};

}  // namespace

// The draw contexts go before the image, since the off-screen one was created on it.
PageContexts::~PageContexts() {
  main.Clear();
  offscreen.Clear();
  mask.Clear();
  if (offscreen_image) KIMDeleteImage(offscreen_image);
}

// Fields not passed here keep their defaults: no paper, bitmaps, mask, matrix or sink.
PageOutput PageOutputOn(HDC dc, const DeviceRecord& device, uint32_t decoration, uint32_t options,
                        uint32_t resolution, PageObjectCallback callback, void* data) {
  PageOutput output;
  output.dc = dc;
  output.device = device;
  output.decoration = decoration;
  output.options = options;
  output.resolution = resolution;
  output.callback = callback;
  output.callback_data = data;
  return output;
}

void FillRectWithColor(HDC dc, const CColor* colour, const RECT* rect) {
  if (!dc || !rect) return;
  const COLORREF rgb = colour ? colour->GetRGB(1) : RGB(255, 255, 255);
  HBRUSH brush = CreateSolidBrush(rgb);
  HGDIOBJ previous = SelectObject(dc, brush);
  PatBlt(dc, rect->left, rect->top, std::abs(rect->right - rect->left) + 1, std::abs(rect->bottom - rect->top) + 1,
         PATCOPY);
  // The brush must be out of the device context before it can be deleted.
  SelectObject(dc, previous);
  DeleteObject(brush);
}

// With neither `rect` nor `list` this is a yes-or-no question and ends at the first hit. `rect` is
// extended and not reset, so that one rectangle can gather several layers; the caller clears it
// beforehand.
HRESULT CollectRasterObjects(IOrvStyleManager* styles, CStdServer* objects, uint32_t options, RECT* rect,
                             KBALIST* list) {
  if (!objects) return S_FALSE;
  const bool wanted = rect || list;
  bool found = false;
  ListLock lock(objects, false);
  for (CStdNode* at = objects->GetFirst(); at; at = objects->GetNext(at)) {
    CAbsObject* holder = CKWDoc::HolderOf(at);
    if (!Takes(holder, options)) continue;
    RECT drawn{};
    if (!holder->NeedsCompositing(wanted ? &drawn : nullptr, styles)) continue;
    if (!wanted) return S_OK;
    found = true;
    if (rect) Unite(rect, drawn);
    if (list) {
      // Records are pushed to the front, so the list runs from the topmost object to the lowest.
      // When no record can be allocated the object is left out of the list, but still counts as
      // found.
      auto* record = static_cast<RasterObjectRecord*>(KbaListPushFront(list, sizeof(RasterObjectRecord)));
      if (record) record->rect = drawn;
    }
  }
  return found ? S_OK : S_FALSE;
}

HRESULT FindRasterObjects(IOrvStyleManager* styles, CKWDoc* document, int page, uint32_t options, RECT* rect,
                          KBALIST* list) {
  if (rect) *rect = {};
  PageLayers layers(document, page, options);
  if (!layers.valid()) return E_INVALIDARG;
  bool found = false;
  layers.Walk([&](CKWLayer* layer) {
    found |= CollectRasterObjects(styles, layer->Objects(), options, rect, list) == S_OK;
    // Going on after a hit only pays when rectangles are being collected.
    return !(found && !rect && !list);
  });
  return found ? S_OK : S_FALSE;
}

HRESULT DrawLayerObjects(CStdServer* objects, PageContexts& contexts, uint32_t options, PageObjectCallback callback,
                         void* data) {
  if (!objects) return S_OK;
  ListLock lock(objects, false);
  for (CStdNode* at = objects->GetFirst(); at; at = objects->GetNext(at)) {
    CAbsObject* holder = CKWDoc::HolderOf(at);
    if (!Takes(holder, options)) continue;
    DrawOne(holder, contexts);
    if (callback) callback(data);
  }
  return S_OK;
}

HRESULT DrawPageLayers(CKWDoc* document, int page, PageContexts& contexts, uint32_t options,
                       PageObjectCallback callback, void* data) {
  PageLayers layers(document, page, options);
  if (!layers.valid()) return E_INVALIDARG;
  CStdNode* node = document->GetPage(page);
  // The page is activated before its objects are drawn and deactivated after the walk. When
  // activation fails there is nothing to undo and nothing is drawn.
  const HRESULT activated = document->ActivatePage(node);
  if (FAILED(activated)) return activated;
  layers.Walk([&](CKWLayer* layer) {
    // Returning true passes over this layer only; false would end the walk for the remaining
    // layers too.
    if (!LayerDrawn(layer, options)) return true;
    return SUCCEEDED(DrawLayerObjects(layer->Objects(), contexts, options, callback, data));
  });
  document->DeactivatePage(node);
  return S_OK;
}

HRESULT RenderPage(CKWDoc* document, const PageOutput& output, const tagPAGEINFO* info, CMapper* mapper, int page,
                   const RECT* clip) {
  if (!document || !mapper) return E_INVALIDARG;
  // Tests the class as the caller gave it, before AdjustedQuality. A resolution with class 6 is
  // therefore refused even for an output kind on which the class would be lowered.
  if (output.resolution && QualityOf(output.device) == 6) return E_INVALIDARG;
  if (KindOf(output.device) == kOutputPostScript && output.dc) WritePSJobComments(output.dc);
  const DeviceRecord device = AdjustedQuality(output.device);
  // Declared before the contexts and so destroyed after them: the attached images outlast the draw
  // contexts that use them.
  const AttachedImage target(output.bitmap), mask(output.mask_bitmap), second(output.second);
  PageContexts contexts;
  COrvSmartPtr<IUnknown> identity;
  identity.Attach(document->GetKWDocIUnknown());
  if (identity) identity->QueryInterface(IID_IOrvDocument, reinterpret_cast<void**>(&contexts.document));
  if (!contexts.document) return E_INVALIDARG;
  contexts.document->GetStyleManager(&contexts.styles);
  contexts.high_quality = QualityOf(device) >= 6;
  IOrvMapper* live = mapper->GetOrvMapper();
  if (output.matrix) live->Modify(nullptr, output.matrix, nullptr, nullptr, 1.0f);
  // Cloned after the output's matrix has been applied, so the caller's copy includes it.
  if (output.mapper_copy) live->Clone(output.mapper_copy, 1);
  RECT client{};
  mapper->GetClient(&client);
  const RECT page_rect = document->GetSheetUnit()->page;
  // Declared after `contexts` so that it is destroyed first, which takes the bitmap out of the
  // memory DC before ~PageContexts deletes the image.
  OffscreenDC memory;
  if (output.dc) {
    const HRESULT made =
        MakeOutputContexts(document, contexts, output, mapper, device, page, clip, target.get(), second.get(), client, memory);
    if (FAILED(made)) return made;
  }
  if (output.mask_dc) MakeMaskContext(contexts, output, live, device, clip, mask.get(), client);
  const tagDEVICETYPE type{device[1], device[2], device[3], device[4]};
  HRESULT result = S_OK;
  {
    // The inner block ends the binding before the contexts are released.
    const SinkBinding binding(output.sink, contexts.main.get());
    if (output.dc) DrawPageBackground(output.dc, live, &type, output.decoration, document, &client, &page_rect, nullptr);
    result = DrawPageLayers(document, page, contexts, output.options, output.callback, output.callback_data);
    if (output.dc) DrawPrintMarks(output.dc, live, &type, output.decoration, &page_rect, info);
    // Finishes batched drawing, so that a caller can read the bits of its bitmaps on return.
    GdiFlush();
  }
  return result;
}

// The caller owns the returned mapper and must release it, as RenderPageArea does. Null means out
// of memory. The zoom onto `area` comes last, on top of the units, client and origin set before.
CMapper* CKWDoc::CreateOutputMapper(const RECT* client, const RECT* area) {
  auto* mapper = new (std::nothrow) CMapper;
  if (!mapper) return nullptr;
  mapper->OInit(GetSheetUnit(), GetUserUnit(), client);
  const POINT origin = GetOrigin();
  mapper->SetOrigin(&origin);
  if (area) mapper->ZoomRect(area, 0);
  return mapper;
}

HRESULT CKWDoc::RenderPageArea(const PageOutput& output, const RECT* client, int page, const RECT* area,
                               const RECT* clip) {
  RECT normal_area{}, normal_clip{};
  if (area) normal_area = Normalised(*area);
  if (clip) {
    normal_clip = Normalised(*clip);
  } else if (mapper_) {
    // Without a clip from the caller, the sheet rectangle of the document's own mapper is used.
    mapper_->GetSheetRect(&normal_clip);
  }
  CMapper* mapper = CreateOutputMapper(client, area ? &normal_area : nullptr);
  if (!mapper) return E_OUTOFMEMORY;
  const HRESULT rendered = RenderPage(this, output, nullptr, mapper, page, &normal_clip);
  mapper->Release();
  return rendered;
}

HRESULT CKWDoc::GetRasterObjectRects(int page, uint32_t options, KBALIST* list) {
  // Only the document and the style manager are filled in; no draw context is needed to ask the
  // objects.
  PageContexts contexts;
  COrvSmartPtr<IUnknown> identity;
  identity.Attach(GetKWDocIUnknown());
  if (identity) identity->QueryInterface(IID_IOrvDocument, reinterpret_cast<void**>(&contexts.document));
  if (!contexts.document) return E_UNEXPECTED;
  contexts.document->GetStyleManager(&contexts.styles);
  return FindRasterObjects(contexts.styles.get(), this, page, options, nullptr, list);
}

// Gives 1 when no object needs compositing and 0 when one does. Both are success codes, so callers
// must compare the value, as SUCCEEDED cannot tell them apart.
HRESULT CKWDoc::CanDrawDirect(int page, uint32_t options) {
  const HRESULT found = GetRasterObjectRects(page, options, nullptr);
  if (FAILED(found)) return found;
  return found == S_OK ? 0 : 1;
}
