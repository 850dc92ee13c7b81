// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/page_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "kba/kim_formats.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/objects/kw_object.h"
#include "vexport/view/doc_mapper.h"
#include "vexport/view/primitives.h"

namespace vexport::view {

namespace {

constexpr int32_t kPostScript = 3;

RECT ToRect(const tagBOUNDRECT& b) { return {b.left, b.top, b.right, b.bottom}; }

// The last value marks the rectangle as valid; normalizing puts edges given in reverse into order.
tagBOUNDRECT ToBound(const RECT& r) {
  tagBOUNDRECT b{r.left, r.top, r.right, r.bottom, 1};
  b.Normalize();
  return b;
}

// Only the low 16 bits name the kind; ContextOf hands on the whole word as well.
int32_t Kind(const DeviceType* type) { return type->kind & 0xFFFF; }

// The shape renderer's view of a device type, with the bitmap it may write into.
ShapeContext ContextOf(const DeviceType& type, const RenderBitmap* bitmap) {
  ShapeContext context;
  context.device_kind = type.kind & 0xFFFF;
  context.kind_word = type.kind;
  // Only the low four bits select the colour mode, so 0x12 gives 2.
  context.colour_mode = type.plate & 0xF;
  context.clip_method = type.clip_mode;
  context.quality = type.output_mode;
  // The context points into the record instead of copying it, so the record must stay in place as
  // long as the context is used. Without bits the bitmap fields keep their defaults.
  if (bitmap != nullptr && bitmap->bits != nullptr) {
    context.bitmap = &bitmap->header;
    context.bits = static_cast<uint8_t*>(bitmap->bits);
    context.bitmap_origin = bitmap->origin;
  }
  return context;
}

// The record of a caller's bitmap selected into `dc`: its bits and header as the bitmap holds
// them, at the DC's window origin.
void DescribeBitmap(HBITMAP bitmap, HDC dc, WORD bits_per_pixel, RenderBitmap* record) {
  DIBSECTION section{};
  record->bitmap = bitmap;
  // GetObject fills a whole DIBSECTION only for a DIB section. For another bitmap the size
  // differs, and a header is built from the plain BITMAP with the depth the caller names.
  if (GetObjectW(bitmap, sizeof section, &section) == sizeof section) {
    record->header = section.dsBmih;
  } else {
    GetObjectW(bitmap, sizeof(BITMAP), &section.dsBm);
    const LONG width = section.dsBm.bmWidth;
    const LONG height = section.dsBm.bmHeight;
    record->header = {sizeof(BITMAPINFOHEADER), width, height, 1, bits_per_pixel, BI_RGB,
                      static_cast<DWORD>(KIMCalcScanBytes(width, bits_per_pixel) * height), 0, 0, 0, 0};
  }
  record->bits = section.dsBm.bmBits;
  // This origin later turns the mapper's pixel positions into positions inside the bitmap.
  GetWindowOrgEx(dc, &record->origin);
}

// Holds the layer list of a page read-locked for the walk.
struct LockedLayers {
  CStdServer* list = nullptr;
  // A page that cannot be found leaves the list null and nothing locked, so the destructor unlocks
  // only what was locked here.
  LockedLayers(CStdServer* pages, int32_t page) {
    if (GetPageLayers(pages, page, &list) == 0 && list != nullptr) list->LockForRead();
    else list = nullptr;
  }
  ~LockedLayers() {
    if (list != nullptr) list->Unlock();
  }
  // A copy would unlock the same list a second time.
  LockedLayers(const LockedLayers&) = delete;
  LockedLayers& operator=(const LockedLayers&) = delete;
};

// Page 0 is the master itself, so it is not mixed with its own layers.
bool WithMaster(int32_t page, uint32_t flags) { return page != 0 && (flags & kRenderWithoutMaster) == 0; }

// Walks the page's layers with the master page's interleaved (a master layer before each page
// layer); `visit` answers false to stop.
template <typename Visit>
void ForEachLayer(CStdServer* pages, int32_t page, uint32_t flags, Visit visit) {
  // Page layers A, B, C with master layers M, N are visited as M, A, N, B, C. The page's own list
  // drives the walk, so it ends with the last page layer. Both lists stay locked until the
  // function returns, also when `visit` stops it early.
  LockedLayers own(pages, page);
  // Page -1 is refused by GetPageLayers, which leaves the master list null.
  LockedLayers master(pages, WithMaster(page, flags) ? 0 : -1);
  if (own.list == nullptr) return;
  CNode* master_node = master.list != nullptr ? master.list->GetFirst() : nullptr;
  for (CNode* node = own.list->GetFirst(); node != nullptr; node = own.list->GetNext(node)) {
    if (master_node != nullptr) {
      CKWLayer* layer = LayerOf(master_node);
      master_node = master.list->GetNext(master_node);
      if (layer != nullptr && !visit(layer)) return;
    }
    CKWLayer* layer = LayerOf(node);
    if (layer != nullptr && !visit(layer)) return;
  }
}

// A layer must be printable unless the flags lift that; visibility counts only when the flags ask
// for it.
bool LayerChosen(const CKWLayer* layer, uint32_t flags) {
  if ((flags & kRenderAnyPrintable) == 0 && !layer->printable) return false;
  if ((flags & kRenderVisibleLayers) != 0 && !layer->visible) return false;
  return true;
}

// Copies the object's pixels from the compositing bitmap to the target.
void CopyFromBitmap(CKWObject* object, const RenderContext* context, HDC target) {
  tagBOUNDRECT bounds;
  object->GetBoundingRect(&bounds);
  if (!bounds.valid) return;
  const RECT doc = ToRect(bounds);
  const RECT r = context->mapper->DocToScreenRect(&doc);
  // The mapping may turn an axis round, so the smaller edge is the start. Both edges belong to the
  // object, hence the 1 added to each side.
  const LONG x = std::min(r.left, r.right);
  const LONG y = std::min(r.top, r.bottom);
  const LONG width = std::abs(r.right - r.left) + 1;
  const LONG height = std::abs(r.bottom - r.top) + 1;
  const RenderBitmap& b = context->bitmap;
  // The source row of a bottom-up DIB counts from its lowest row. With a bitmap 100 high, origin
  // 20, and an object at y 30 that is 10 high, it is 100 + 20 - 10 - 30 = 80: rows 10 to 19 from
  // the top are rows 80 to 89 from the bottom.
  const LONG source_y = std::abs(b.header.biHeight) + b.origin.y - height - y;
  BITMAPINFO info{};
  info.bmiHeader = b.header;
  StretchDIBits(target, x, y, width, height, x - b.origin.x, source_y, width, height, b.bits, &info,
                DIB_RGB_COLORS, SRCCOPY);
}

int32_t PaintInto(CKWObject* object, CDirectDevice* device, const ShapeContext* shape, const RenderContext* context) {
  const HDC dc = device->GetBufferDC();
  // The clip is set again for each object, so a clip left in the DC does not carry over to the
  // next one. A null region means no clip.
  SelectClipRgn(dc, context->region);
  return object->Draw(dc, context->mapper, &context->area, shape);
}

// The bitmap that mode 5 or 6 composites through, with its device. Without a caller's bitmap a
// DIB of the area (mode 6: the view; mode 5: the transparent objects) is made, mapped so that
// document drawing lands in it at the right place; mode 5 without transparent objects makes none.
struct Compositing {
  // These stay empty when the caller's bitmap is used or none is needed, and Release frees only
  // what was made here.
  HDC dc = nullptr;
  HGDIOBJ previous = nullptr;
  bool own_bitmap = false;

  // Answers 0 when the bitmap is ready or not needed, otherwise an error. After an error the parts
  // already made stay recorded, and the caller must still call Release.
  int32_t Make(CKWDoc* document, const CColor* background, CScrMapper* mapper, HBITMAP target_bitmap,
               HDC target, int32_t page, const tagBOUNDRECT* area, uint32_t layer_flags, RenderContext* context,
               const DeviceType& type) {
    // The caller's bitmap is already selected into the target, so the compositing device draws on
    // that same DC. DrawObjectComposited sees the equal DCs and leaves out the copy.
    if (target_bitmap != nullptr) {
      DescribeBitmap(target_bitmap, target, 24, &context->bitmap);
      context->with_bitmap = 1;
      RECT client;
      mapper->GetClient(&client);
      FillArea(target, background, &client);
      return Attach(target, mapper, context, type);
    }
    tagBOUNDRECT box;
    if (type.output_mode == 6) {
      RECT view;
      mapper->GetView(&view);
      box = ToBound(view);
    } else if (HasNoTransparency(document->GetMainList(), page, layer_flags, &box) != 0) {
      return 0;
    }
    box.Normalize();
    // Nothing outside the area is drawn, so the bitmap need not cover it.
    box.Intersect(area);
    const RECT doc = ToRect(box);
    RECT p = mapper->DocToScreenRect(&doc);
    // The mapped edges are inclusive: 10 to 109 becomes 10 to 110, a DIB 100 pixels wide.
    p.right += 1;
    p.bottom += 1;
    if (const int32_t made = CreateDIB24(&context->bitmap, std::abs(p.right - p.left), std::abs(p.bottom - p.top));
        made != 0)
      return made;
    // Set before anything else can fail, so that Release deletes the DIB even when no DC could be
    // made.
    own_bitmap = true;
    context->bitmap.origin = {p.left, p.top};
    context->with_bitmap = 1;
    dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return E_OUTOFMEMORY;
    previous = SelectObject(dc, context->bitmap.bitmap);
    // FillArea counts its right and bottom edges in, so a DIB of 100 by 100 is filled with
    // 0,0,99,99. The fill comes before the origin is moved; after that, 0,0 would no longer be the
    // bitmap's corner.
    const RECT whole{0, 0, std::abs(p.right - p.left) - 1, std::abs(p.bottom - p.top) - 1};
    FillArea(dc, background, &whole);
    SetMapMode(dc, MM_ANISOTROPIC);
    // The area's left and top pixel lands on the bitmap's first column and row, at a scale of one
    // to one, so the same mapper serves both DCs.
    SetWindowOrgEx(dc, p.left, p.top, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 1, 1, nullptr);
    return Attach(dc, mapper, context, type);
  }

  // The bitmap record must be filled in before this call, because the shape context takes its
  // header, bits and origin from it.
  int32_t Attach(HDC on, CScrMapper* mapper, RenderContext* context, const DeviceType& type) {
    context->compositing = new (std::nothrow) CDirectDevice(on, mapper);
    if (context->compositing == nullptr) return E_OUTOFMEMORY;
    *context->compositing->GetDeviceType() = type;
    context->compositing_context = ContextOf(type, &context->bitmap);
    return 0;
  }

  void Release(RenderContext* context) {
    // The order matters: the bitmap leaves the DC first, the device drops its use of the DC, then
    // the DC and at last the bitmap are deleted. A caller's bitmap is never deleted here.
    if (dc != nullptr && previous != nullptr) SelectObject(dc, previous);
    if (context->compositing != nullptr) context->compositing->Release();
    if (dc != nullptr) DeleteDC(dc);
    if (own_bitmap) DeleteObject(context->bitmap.bitmap);
  }
};

int32_t MakeMask(HBITMAP mask_bitmap, HDC mask, HDC target, CScrMapper* mapper, const DeviceType& type,
                 RenderContext* context) {
  context->mask = new (std::nothrow) CDirectDevice(mask, mapper);
  if (context->mask == nullptr) return E_OUTOFMEMORY;
  *context->mask->GetDeviceType() = type;
  DescribeBitmap(mask_bitmap, target, 1, &context->mask_bitmap);
  // The mask context gets no bitmap, so mask content is drawn through the DC and not written into
  // bits.
  context->mask_context = ContextOf(type, nullptr);
  RECT client;
  mapper->GetClient(&client);
  // The mask starts all white, and each object drawn later adds its content to it. The 1 added
  // counts the client's inclusive edges in.
  PatBlt(mask, client.left, client.top, std::abs(client.right - client.left) + 1,
         std::abs(client.bottom - client.top) + 1, WHITENESS);
  return 0;
}

// Mode 6 on any printer is mode 5; mode 5 on kinds 4 and 5, and above 4 on PostScript, is 4.
void AdjustOutputMode(DeviceType* type) {
  // The steps build on each other: mode 6 becomes 5 and then 4 on kinds 3, 4 and 5, but stops at 5
  // on kind 6. The screen, kind 1, keeps 6. The result is written into the caller's device type.
  const int32_t kind = Kind(type);
  int32_t& mode = type->output_mode;
  if (mode == 6 && kind >= 3 && kind <= 6) mode = 5;
  if (mode == 5 && (kind == 4 || kind == 5)) mode = 4;
  if (kind == kPostScript && mode > 4) mode = 4;
}

}  // namespace

int32_t GetPageLayers(CStdServer* pages, int32_t index, CStdServer** out) {
  // A negative index is turned away before the cast, which would make -1 a huge unsigned index.
  if (pages == nullptr || out == nullptr || index < 0) return E_INVALIDARG;
  // The lock covers only the lookup. The list comes back unlocked, and the caller locks it for as
  // long as it walks it.
  pages->LockForRead();
  CKWPage* page = PageOf(srvGetNode(pages, static_cast<uint32_t>(index)));
  pages->Unlock();
  if (page == nullptr || page->GetLayerList() == nullptr) return E_INVALIDARG;
  *out = page->GetLayerList();
  return 0;
}

// The flags are read from the real node behind the one in the list; bit 0 is the one tested when
// only shown objects are wanted.
uint32_t RootFlags(CNode* node) { return node->RealNode()->UserFlags(); }

int32_t CreateDIB24(RenderBitmap* record, int32_t width, int32_t height) {
  // The positive height makes the rows bottom-up, which the source row in CopyFromBitmap relies
  // on. The caller owns the bitmap and deletes it.
  record->header = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB,
                    static_cast<DWORD>(KIMCalcScanBytes(width, 24) * height), 0, 0, 0, 0};
  BITMAPINFO info{};
  info.bmiHeader = record->header;
  record->bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &record->bits, nullptr, 0);
  return record->bitmap != nullptr ? 0 : E_OUTOFMEMORY;
}

// Right and bottom are inclusive here: 0,0,99,99 fills 100 by 100 pixels. Without a colour the
// area is filled white.
void FillArea(HDC dc, const CColor* colour, const RECT* r) {
  const HBRUSH brush = CreateSolidBrush(colour != nullptr ? colour->GetRGB(1) : RGB(255, 255, 255));
  const HGDIOBJ previous = SelectObject(dc, brush);
  PatBlt(dc, r->left, r->top, std::abs(r->right - r->left) + 1, std::abs(r->bottom - r->top) + 1, PATCOPY);
  SelectObject(dc, previous);
  DeleteObject(brush);
}

// Answers 1 when no object is transparent, otherwise 0. Without `bounds` the first transparent
// object settles it and ends the walk; with `bounds` all layers are walked to join the extents.
int32_t HasNoTransparency(CStdServer* pages, int32_t page, uint32_t flags, tagBOUNDRECT* bounds) {
  if (bounds != nullptr) *bounds = tagBOUNDRECT{};
  bool any = false;
  ForEachLayer(pages, page, flags, [&](CKWLayer* layer) {
    CStdServer* objects = layer->GetObjectList();
    objects->LockForRead();
    for (CNode* node = objects->GetFirst(); node != nullptr && !(any && bounds == nullptr);
         node = objects->GetNext(node)) {
      if ((flags & kRenderShownObjectsOnly) != 0 && (RootFlags(node) & 1) == 0) continue;
      auto* object = dynamic_cast<CKWObject*>(node->Object());
      tagBOUNDRECT extent;
      // Nodes that hold no drawable object are passed over, as are objects that report no
      // transparency.
      if (object == nullptr || object->GetTransparencyRect(&extent) == 0) continue;
      any = true;
      // A transparent object without a valid extent still changes the answer but adds no area.
      if (bounds != nullptr && extent.valid) bounds->Union(&extent);
    }
    objects->Unlock();
    // False ends the walk over the layers, once the inner loop has stopped for the same reason.
    return !(any && bounds == nullptr);
  });
  return any ? 0 : 1;
}

int32_t IsPageOpaque(CKWDoc* document, int32_t page, uint32_t flags) {
  return HasNoTransparency(document->GetMainList(), page, flags, nullptr);
}

// In mode 5 an opaque object goes to both the bitmap and the target, so that later transparent
// objects find it beneath them. In mode 6 it goes to the bitmap alone and is copied over. A
// transparent object is drawn through the primary device, whose context knows the bitmap, and its
// pixels are then copied. Without a bitmap, below mode 6, an object is simply drawn on the target.
int32_t DrawObjectComposited(CKWObject* object, RenderContext* context, RenderProgress progress, void* data) {
  const int32_t transparent = object->GetTransparencyRect(nullptr);
  const int32_t mode = context->primary_context.quality;
  int32_t drew = 0;
  if (context->with_bitmap && transparent == 0 && context->compositing != nullptr)
    drew = PaintInto(object, context->compositing, &context->compositing_context, context);
  if (mode < 6 || transparent != 0) drew = PaintInto(object, context->primary, &context->primary_context, context);
  const HDC target = context->primary->GetBufferDC();
  const HDC bitmap_dc = context->compositing != nullptr ? context->compositing->GetBufferDC() : nullptr;
  // When both devices share one DC the pixels are already in place.
  if (drew && context->with_bitmap && (transparent != 0 || mode == 6) && target != bitmap_dc)
    CopyFromBitmap(object, context, target);
  if (drew && context->mask != nullptr)
    object->DrawContent(context->mask->GetBufferDC(), context->mapper, &context->area, &context->mask_context, 1);
  // Progress is reported for each object, also for one that drew nothing.
  if (progress != nullptr) progress(data);
  // An object that drew nothing gives 1, which the callers do not take as an error: only a
  // negative answer stops them.
  return drew ? 0 : 1;
}

int32_t DrawLayerObjects(CStdServer* objects, RenderContext* context, uint32_t flags, RenderProgress progress,
                         void* data) {
  // A layer without objects to draw answers 0; otherwise the answer is that of the last object
  // drawn.
  int32_t answer = 0;
  objects->LockForRead();
  for (CNode* node = objects->GetFirst(); node != nullptr && answer >= 0; node = objects->GetNext(node)) {
    if ((flags & kRenderShownObjectsOnly) != 0 && (RootFlags(node) & 1) == 0) continue;
    if (auto* object = dynamic_cast<CKWObject*>(node->Object())) answer = DrawObjectComposited(object, context, progress, data);
  }
  objects->Unlock();
  return answer;
}

int32_t DrawPageLayers(CStdServer* pages, int32_t page, RenderContext* context, uint32_t flags,
                       RenderProgress progress, void* data) {
  ForEachLayer(pages, page, flags, [&](CKWLayer* layer) {
    // True passes over this layer only; false would end the whole walk.
    if (!LayerChosen(layer, flags)) return true;
    return DrawLayerObjects(layer->GetObjectList(), context, flags, progress, data) >= 0;
  });
  return 0;
}

int32_t RenderPageCore(CKWDoc* document, const CColor* background, const tagPAGETEXT* text, CScrMapper* mapper,
                       HBITMAP target_bitmap, HDC target, HBITMAP mask_bitmap, HDC mask, int32_t page, HRGN region,
                       const tagBOUNDRECT* area, DeviceType* type, uint32_t mark_flags, uint32_t layer_flags,
                       int32_t flag, RenderProgress progress, void* data) {
  // Tested before the mode is adjusted, so mode 6 with a flag is refused on printers too, where it
  // would have been lowered.
  if (flag != 0 && type->output_mode == 6) return E_INVALIDARG;
  // The header has to come before any drawing in the PostScript output.
  if (Kind(type) == kPostScript) WritePSHeader(target);
  // Must run before the devices and contexts copy the type, or they would keep a mode the kind
  // does not use.
  AdjustOutputMode(type);
  RenderContext context;
  context.region = region;
  context.area = ToRect(*area);
  context.mapper = mapper;
  context.primary = new (std::nothrow) CDirectDevice(target, mapper);
  if (context.primary == nullptr) return E_OUTOFMEMORY;
  *context.primary->GetDeviceType() = *type;
  context.primary_context = ContextOf(*type, nullptr);
  Compositing compositing;
  // A failure from here on only skips the later steps; the releases at the end still run for
  // whatever was made.
  int32_t result = mask != nullptr ? MakeMask(mask_bitmap, mask, target, mapper, *type, &context) : 0;
  if (result == 0 && (type->output_mode == 5 || type->output_mode == 6))
    result = compositing.Make(document, background, mapper, target_bitmap, target, page, area, layer_flags,
                              &context, *type);
  // Transparent objects find the compositing bitmap in the context they are drawn with.
  if (context.with_bitmap) context.primary_context = ContextOf(*type, &context.bitmap);
  if (result == 0) {
    // The marks are drawn before the region is selected, so the region does not cut them off, and
    // they lie beneath the objects.
    DrawPageMarks(document, target, mapper, nullptr, background, type, mark_flags, text);
    SelectClipRgn(target, region);
    result = DrawPageLayers(document->GetMainList(), page, &context, layer_flags, progress, data);
    // The target belongs to the caller, so it is not left clipped to the region; a clip it had
    // before the call is not put back.
    SelectClipRgn(target, nullptr);
  }
  // The devices do not own their DCs, so releasing them leaves the caller's target and mask DCs
  // open.
  if (context.mask != nullptr) context.mask->Release();
  compositing.Release(&context);
  context.primary->Release();
  return result;
}

// Turns user units into a drawing. The caller's mapper converts the area to document units, then a
// mapper made for this call fits that area into the pixel rectangle and serves the whole drawing.
// The caller's mapper is not changed.
int32_t RenderPageArea(CKWDoc* document, const CColor* background, HBITMAP target_bitmap, HDC target,
                       HBITMAP mask_bitmap, HDC mask, const RECT* pixels, int32_t page, const CScrMapper* mapper,
                       const tagFCRECT* area, const tagFCRECT* clip, HRGN region, DeviceType* type,
                       uint32_t mark_flags, uint32_t layer_flags, int32_t flag, RenderProgress progress, void* data) {
  if (document == nullptr || pixels == nullptr || mapper == nullptr || area == nullptr || type == nullptr)
    return E_INVALIDARG;
  // The pixel rectangle excludes its right and bottom edges while the mapper's client includes
  // them: 0 to 800 becomes 0 to 799.
  const RECT client{pixels->left, pixels->top, pixels->right - 1, pixels->bottom - 1};
  const RECT a_rect = mapper->UStoDB(area);
  const tagBOUNDRECT a = ToBound(a_rect);
  tagBOUNDRECT r;
  if (clip != nullptr) {
    const RECT c = mapper->UStoDB(clip);
    r = ToBound(c);
    // The clip cannot reach outside the area: an area of 0 to 1000 with a clip of 500 to 1500
    // leaves 500 to 1000.
    r.Intersect(&a);
  } else {
    RECT sheet;
    // Without a clip the objects are drawn against the whole sheet, not just the area.
    mapper->GetSheetRect(&sheet);
    r = ToBound(sheet);
  }
  r.Normalize();
  const RECT zoom = ToRect(a);
  CScrMapper* own = CreateDocMapper(document, &client, &zoom);
  if (own == nullptr) return E_OUTOFMEMORY;
  HRGN clip_region = nullptr;
  if (clip != nullptr) {
    const RECT doc = ToRect(r);
    // The region is needed in target pixels, so the clip goes through the new mapper, not the
    // caller's.
    const RECT p = own->DocToScreenRect(&doc);
    clip_region = CreateRectRgnIndirect(&p);
    if (region != nullptr) CombineRgn(clip_region, clip_region, region, RGN_AND);
  } else if (region != nullptr) {
    clip_region = CreateRectRgn(0, 0, 0, 0);
    // A copy is made so that the handle deleted below is always this function's own and the
    // caller's region survives.
    CombineRgn(clip_region, region, nullptr, RGN_COPY);
  }
  const int32_t result = RenderPageCore(document, background, nullptr, own, target_bitmap, target, mask_bitmap, mask,
                                        page, clip_region, &r, type, mark_flags, layer_flags, flag, progress, data);
  // SelectClipRgn works on a copy of the region, so it can be deleted once the drawing is done.
  if (clip_region != nullptr) DeleteObject(clip_region);
  own->Release();
  return result;
}

// No bitmaps are known for plain DCs, so a mode that needs compositing makes its own DIB.
int32_t RenderPageToDC(CKWDoc* document, const CColor* background, HDC target, HDC mask, const RECT* pixels,
                       int32_t page, const CScrMapper* mapper, const tagFCRECT* area, const tagFCRECT* clip,
                       HRGN region, DeviceType* type, uint32_t mark_flags, uint32_t layer_flags, int32_t flag,
                       RenderProgress progress, void* data) {
  return RenderPageArea(document, background, nullptr, target, nullptr, mask, pixels, page, mapper, area, clip,
                        region, type, mark_flags, layer_flags, flag, progress, data);
}

int32_t RenderPageToBitmaps(CKWDoc* document, const CColor* background, HBITMAP target, HBITMAP mask,
                            const RECT* pixels, int32_t page, const CScrMapper* mapper, const tagFCRECT* area,
                            const tagFCRECT* clip, HRGN region, DeviceType* type, uint32_t mark_flags,
                            uint32_t layer_flags, RenderProgress progress, void* data) {
  if (target == nullptr) return E_INVALIDARG;
  const HDC target_dc = CreateCompatibleDC(nullptr);
  const HDC mask_dc = mask != nullptr ? CreateCompatibleDC(nullptr) : nullptr;
  int32_t result = E_OUTOFMEMORY;
  // A mask that was asked for but got no DC fails the whole call before anything is drawn.
  if (target_dc != nullptr && (mask == nullptr || mask_dc != nullptr)) {
    const HGDIOBJ old_target = SelectObject(target_dc, target);
    const HGDIOBJ old_mask = mask_dc != nullptr ? SelectObject(mask_dc, mask) : nullptr;
    result = RenderPageArea(document, background, target, target_dc, mask, mask_dc, pixels, page, mapper, area, clip,
                            region, type, mark_flags, layer_flags, 0, progress, data);
    // The caller's bitmaps are taken out before the DCs are deleted; they stay the caller's and
    // are free to be selected elsewhere.
    if (mask_dc != nullptr) SelectObject(mask_dc, old_mask);
    SelectObject(target_dc, old_target);
  }
  if (mask_dc != nullptr) DeleteDC(mask_dc);
  if (target_dc != nullptr) DeleteDC(target_dc);
  return result;
}

namespace {

// The metafile extent of the area: thousandths of a user unit, halved together while either
// side exceeds 32000 (when `halve`).
SIZE MetafileExtent(const tagFCRECT* area, bool halve) {
  // An area of 50 by 30 units starts as 50000 by 30000 and is halved once to 25000 by 15000.
  // Halving both sides keeps the proportions, and the limit keeps the coordinates within the
  // signed 16 bits of a Windows metafile.
  LONG x = static_cast<LONG>(std::fabs(area->right - area->left) * 1000);
  LONG y = static_cast<LONG>(std::fabs(area->bottom - area->top) * 1000);
  while (halve && (x > 32000 || y > 32000)) {
    x /= 2;
    y /= 2;
  }
  return {x, y};
}

void PrepareMetafileDC(HDC dc, SIZE extent) {
  SetMapMode(dc, MM_ANISOTROPIC);
  // The extent set here equals the pixel rectangle RecordPage passes on, so the drawn area fills
  // the window exactly.
  SetWindowExtEx(dc, extent.cx, extent.cy, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
}

// An enhanced metafile DC over the frame (hundredths of a millimetre) whose viewport spans the
// frame in the reference device's pixels: the records' device units are that device's, so the
// drawing's bounds fill the frame when the window extent is set.
HDC FramedEnhMetafileDC(const RECT& frame) {
  // With no reference DC given, the metafile is measured against the current display.
  const HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  if (dc == nullptr) return nullptr;
  const auto pixels = [dc](LONG hundredths, int size, int resolution) {
    // The size in millimetres times 100, divided by the pixel count, is the hundredths per pixel.
    // A display 500 mm and 2000 pixels wide has 25, so a frame of 10000 gives 400, less 1 is 399.
    return static_cast<int>(hundredths / (GetDeviceCaps(dc, size) * 100.0 / GetDeviceCaps(dc, resolution)) + 0.5) - 1;
  };
  SetMapMode(dc, MM_ANISOTROPIC);
  // A very small frame could come out as 0 or less, so the extent is kept at 1 or more.
  SetViewportExtEx(dc, std::max(pixels(frame.right - frame.left, HORZSIZE, HORZRES), 1),
                   std::max(pixels(frame.bottom - frame.top, VERTSIZE, VERTRES), 1), nullptr);
  return dc;
}

// Records the page into the DCs the recorder makes and hands out what they close into.
template <typename Handle, typename Make, typename Close, typename Drop>
int32_t RecordPage(CKWDoc* document, const CColor* background, Handle* out, Handle* mask_out, int32_t page,
                   const CScrMapper* mapper, const tagFCRECT* area, const tagFCRECT* clip, HRGN region,
                   DeviceType* type, uint32_t mark_flags, uint32_t layer_flags, int32_t flag, RenderProgress progress,
                   void* data, SIZE extent, Make make, Close close, Drop drop) {
  if (out == nullptr || area == nullptr) return E_INVALIDARG;
  *out = nullptr;
  // Both results are cleared first, so a call that fails later leaves null handles behind.
  if (mask_out != nullptr) *mask_out = nullptr;
  const HDC dc = make();
  const HDC mask_dc = mask_out != nullptr ? make() : nullptr;
  int32_t result = E_OUTOFMEMORY;
  if (dc != nullptr && (mask_out == nullptr || mask_dc != nullptr)) {
    PrepareMetafileDC(dc, extent);
    if (mask_dc != nullptr) PrepareMetafileDC(mask_dc, extent);
    // The metafile's logical extent serves as the pixel rectangle, which sets the resolution the
    // page is mapped to.
    const RECT pixels{0, 0, extent.cx, extent.cy};
    result = RenderPageArea(document, background, nullptr, dc, nullptr, mask_dc, &pixels, page, mapper, area, clip,
                            region, type, mark_flags, layer_flags, flag, progress, data);
    if (result >= 0) GdiFlush();
  }
  // The DCs are closed even after a failure, because closing is what ends a metafile DC. The
  // metafiles that come out are then dropped instead of handed over.
  const Handle made = dc != nullptr ? close(dc) : nullptr;
  const Handle made_mask = mask_dc != nullptr ? close(mask_dc) : nullptr;
  if (result >= 0) {
    *out = made;
    if (mask_out != nullptr) *mask_out = made_mask;
    return result;
  }
  if (made != nullptr) drop(made);
  if (made_mask != nullptr) drop(made_mask);
  return result;
}

}  // namespace

int32_t RenderPageToMetafile(CKWDoc* document, const CColor* background, HMETAFILE* out, HMETAFILE* mask_out,
                             int32_t page, const CScrMapper* mapper, const tagFCRECT* area, const tagFCRECT* clip,
                             HRGN region, DeviceType* type, uint32_t mark_flags, uint32_t layer_flags, int32_t flag,
                             RenderProgress progress, void* data) {
  // RecordPage tests the area too, but the extent is worked out from it before that call.
  if (area == nullptr) return E_INVALIDARG;
  return RecordPage(
      document, background, out, mask_out, page, mapper, area, clip, region, type, mark_flags, layer_flags, flag,
      progress, data, MetafileExtent(area, true), [] { return CreateMetaFileW(nullptr); },
      [](HDC dc) { return CloseMetaFile(dc); }, [](HMETAFILE m) { DeleteMetaFile(m); });
}

int32_t RenderPageToEnhMetafile(CKWDoc* document, const CColor* background, HENHMETAFILE* out,
                                HENHMETAFILE* mask_out, int32_t page, const CScrMapper* mapper, const tagFCRECT* area,
                                const tagFCRECT* clip, HRGN region, DeviceType* type, uint32_t mark_flags,
                                uint32_t layer_flags, int32_t flag, RenderProgress progress, void* data) {
  if (area == nullptr || mapper == nullptr) return E_INVALIDARG;
  // With flag 0 the grid is a fixed 1024 by 1024 whatever the area's shape; the frame carries the
  // true size and proportions.
  const SIZE extent = flag != 0 ? MetafileExtent(area, true) : SIZE{1024, 1024};
  // The mapper then turns these sides into document units, of which ten make a hundredth of a
  // millimetre: 25400 units give a frame side of 2540, that is 25.4 mm.
  const double width = std::fabs(area->right - area->left);
  const double height = std::fabs(area->bottom - area->top);
  // The frame of an enhanced metafile is in hundredths of a millimetre.
  const RECT frame{0, 0, static_cast<LONG>(mapper->absUStoDBx(width) * 2540.0 / 25400),
                   static_cast<LONG>(mapper->absUStoDBy(height) * 2540.0 / 25400)};
  return RecordPage(
      document, background, out, mask_out, page, mapper, area, clip, region, type, mark_flags, layer_flags, flag,
      progress, data, extent, [&frame] { return FramedEnhMetafileDC(frame); },
      [](HDC dc) { return CloseEnhMetaFile(dc); }, [](HENHMETAFILE m) { DeleteEnhMetaFile(m); });
}

}  // namespace vexport::view
