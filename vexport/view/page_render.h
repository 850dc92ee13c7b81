// SPDX-License-Identifier: GPL-3.0-or-later
// One page of a document (or a rectangle of it in user units) drawn synchronously into a device
// context, a pair of bitmaps, a Windows metafile or an enhanced metafile: the paper and printer's
// marks, then the layers of the master page and the page interleaved, object by object, with an
// optional 1-bit mask alongside. Output modes 5 and 6 composite through a 24-bit bitmap: mode 5
// only the transparent objects, mode 6 everything.
#pragma once

#include <cstdint>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/metafile.h"
#include "platform/win/types.h"
#include "vexport/view/mapper.h"
#include "vexport/view/output_device.h"
#include "vexport/view/paper_marks.h"
#include "vexport/view/shape_renderer.h"

namespace vexport {
class CColor;
class CKWDoc;
class CKWObject;
class CNode;
class CStdServer;
}  // namespace vexport

namespace vexport::view {

// Called with its data after every object drawn.
using RenderProgress = void (*)(void* data);

// The layer selection bits of a rendering.
constexpr uint32_t kRenderShownObjectsOnly = 1;  // only objects whose node carries user flag bit 0
constexpr uint32_t kRenderWithoutMaster = 2;     // the master page's layers are left out
constexpr uint32_t kRenderAnyPrintable = 4;      // layers are drawn whether printable or not
constexpr uint32_t kRenderVisibleLayers = 8;     // only visible layers are drawn

// A bitmap a rendering draws into: its bits, their header, and the target pixel its pixel
// (0, 0) stands for.
struct RenderBitmap {
  HBITMAP bitmap = nullptr;
  void* bits = nullptr;
  BITMAPINFOHEADER header{};
  POINT origin{0, 0};
};

// What each object is drawn with: the clip region, the render area, and per entry (the target,
// the compositing bitmap, the mask) a device with its context for the shape renderer.
struct RenderContext {
  int32_t with_bitmap = 0;
  HRGN region = nullptr;
  RECT area{};
  CScrMapper* mapper = nullptr;
  CDirectDevice* primary = nullptr;
  ShapeContext primary_context;
  CDirectDevice* compositing = nullptr;
  ShapeContext compositing_context;
  RenderBitmap bitmap;
  CDirectDevice* mask = nullptr;
  ShapeContext mask_context;
  RenderBitmap mask_bitmap;
};

// The page's layer list (the page node at `index` of the page list); E_INVALIDARG when the list
// or `out` is missing or there is no such page.
int32_t GetPageLayers(CStdServer* pages, int32_t index, CStdServer** out);
// The 16-bit flags of the node a node stands for.
uint32_t RootFlags(CNode* node);
// A 24-bit bottom-up DIB section of the size, described in the record; E_OUTOFMEMORY.
int32_t CreateDIB24(RenderBitmap* record, int32_t width, int32_t height);
// The rectangle (inclusive) in the colour's display RGB, white without a colour.
void FillArea(HDC dc, const CColor* colour, const RECT* r);

// 1 when no object of the page (with the master page's unless `flags` says otherwise) is
// transparent; with `bounds` every transparent object's extent is united into it (cleared first).
int32_t HasNoTransparency(CStdServer* pages, int32_t page, uint32_t flags, tagBOUNDRECT* bounds);
int32_t IsPageOpaque(CKWDoc* document, int32_t page, uint32_t flags);

// One object: into the compositing bitmap and/or the target, copied from the bitmap to the
// target where the mode asks, its silhouette into the mask; 0 when it drew, 1 when not.
int32_t DrawObjectComposited(CKWObject* object, RenderContext* context, RenderProgress progress, void* data);
// Every object of the list (only shown ones with kRenderShownObjectsOnly); a negative answer stops.
int32_t DrawLayerObjects(CStdServer* objects, RenderContext* context, uint32_t flags, RenderProgress progress,
                         void* data);
// The layers of the page and the master page interleaved (a master layer before each page layer;
// master layers beyond the page's are not drawn), chosen by the flags. 0.
int32_t DrawPageLayers(CStdServer* pages, int32_t page, RenderContext* context, uint32_t flags,
                       RenderProgress progress, void* data);

// The whole rendering on a mapper that already maps the area onto the target's pixels.
int32_t RenderPageCore(CKWDoc* document, const CColor* background, const tagPAGETEXT* text, CScrMapper* mapper,
                       HBITMAP target_bitmap, HDC target, HBITMAP mask_bitmap, HDC mask, int32_t page, HRGN region,
                       const tagBOUNDRECT* area, DeviceType* type, uint32_t mark_flags, uint32_t layer_flags,
                       int32_t flag, RenderProgress progress, void* data);
// The area (user units of the caller's mapper) made to fill the pixel rectangle, clipped to the
// clip rectangle (else the sheet) and the region.
int32_t RenderPageArea(CKWDoc* document, const CColor* background, HBITMAP target_bitmap, HDC target,
                       HBITMAP mask_bitmap, HDC mask, const RECT* pixels, int32_t page, const CScrMapper* mapper,
                       const tagFCRECT* area, const tagFCRECT* clip, HRGN region, DeviceType* type,
                       uint32_t mark_flags, uint32_t layer_flags, int32_t flag, RenderProgress progress, void* data);

int32_t RenderPageToDC(CKWDoc* document, const CColor* background, HDC target, HDC mask, const RECT* pixels,
                       int32_t page, const CScrMapper* mapper, const tagFCRECT* area, const tagFCRECT* clip,
                       HRGN region, DeviceType* type, uint32_t mark_flags, uint32_t layer_flags, int32_t flag,
                       RenderProgress progress, void* data);
// Through memory DCs selected with the bitmaps; E_OUTOFMEMORY when a DC cannot be made.
int32_t RenderPageToBitmaps(CKWDoc* document, const CColor* background, HBITMAP target, HBITMAP mask,
                            const RECT* pixels, int32_t page, const CScrMapper* mapper, const tagFCRECT* area,
                            const tagFCRECT* clip, HRGN region, DeviceType* type, uint32_t mark_flags,
                            uint32_t layer_flags, RenderProgress progress, void* data);
// Into new memory metafiles whose window extent is the area in thousandths of a user unit,
// halved together while either side exceeds 32000.
int32_t RenderPageToMetafile(CKWDoc* document, const CColor* background, HMETAFILE* out, HMETAFILE* mask_out,
                             int32_t page, const CScrMapper* mapper, const tagFCRECT* area, const tagFCRECT* clip,
                             HRGN region, DeviceType* type, uint32_t mark_flags, uint32_t layer_flags, int32_t flag,
                             RenderProgress progress, void* data);
// The same into enhanced metafiles framed in hundredths of a millimetre; without `flag` the
// extent is 1024 on both axes.
int32_t RenderPageToEnhMetafile(CKWDoc* document, const CColor* background, HENHMETAFILE* out,
                                HENHMETAFILE* mask_out, int32_t page, const CScrMapper* mapper, const tagFCRECT* area,
                                const tagFCRECT* clip, HRGN region, DeviceType* type, uint32_t mark_flags,
                                uint32_t layer_flags, int32_t flag, RenderProgress progress, void* data);

}  // namespace vexport::view
