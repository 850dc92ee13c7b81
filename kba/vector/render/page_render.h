// SPDX-License-Identifier: GPL-3.0-or-later
// Page rendering outside the interactive view: one page of a document drawn onto a printer, into
// bitmaps, metafiles or the export sink, with the page background under its objects and the print
// marks over them. The master page's layers are interleaved with the page's. Objects that can
// only be drawn as pixels are composited in an off-screen 24-bit image and copied onto the output
// one by one, so that everything else stays vector drawing; an object mask (every object white on
// black) may be drawn into a second device context at the same time.
#pragma once

#include <cstdint>

#include "kba/list_release.h"
#include "kba/node_server.h"
#include "kba/orv_unknown.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/render/print_marks.h"
#include "platform/gdi/bitmap.h"

class CColor;
class CExportBase;
class CKWDoc;
class CMapper;

// Page options: which objects and layers a rendering takes.
constexpr uint32_t kPageMarkedOnly = 0x1;
constexpr uint32_t kPageWithoutMaster = 0x2;
constexpr uint32_t kPageAllLayers = 0x4;
constexpr uint32_t kPageVisibleLayers = 0x8;

// A record of the list of objects that need compositing: the object's drawn rectangle in
// document units; flag 0x1 passes the record over.
struct RasterObjectRecord {
  RECT rect;
  uint32_t flags;
};
constexpr uint32_t kRasterRecordSkip = 0x1;

// Called after each object drawn, with its data.
using PageObjectCallback = void (*)(void* data);

// Where and how a page is drawn. Every pointer may be null except the device record.
struct PageOutput {
  const CColor* paper = nullptr;  // the paper filled under the page; none: the output is left as it is
  HBITMAP bitmap = nullptr;       // a bottom-up DIB section selected into `dc`
  HDC dc = nullptr;
  HBITMAP mask_bitmap = nullptr;
  HDC mask_dc = nullptr;
  HBITMAP second = nullptr;  // the main context's second image
  DeviceRecord device{24, 0, 1, 4, 0, 0};
  uint32_t decoration = 0;  // draw-state bits of the background and print marks
  uint32_t options = 0;     // kPage* bits
  uint32_t resolution = 0;  // 0: none
  const tagTRANSFORMMATRIX2D* matrix = nullptr;
  PageObjectCallback callback = nullptr;
  void* callback_data = nullptr;
  CExportBase* sink = nullptr;
  IOrvMapper** mapper_copy = nullptr;  // receives a detached copy of the page mapper
};

// An output onto the device context with the device record and what it draws.
PageOutput PageOutputOn(HDC dc, const DeviceRecord& device, uint32_t decoration, uint32_t options,
                        uint32_t resolution = 0, PageObjectCallback callback = nullptr, void* data = nullptr);

// The objects a rendering draws with, released together at its end.
struct PageContexts {
  PageContexts() = default;
  PageContexts(const PageContexts&) = delete;
  PageContexts& operator=(const PageContexts&) = delete;
  ~PageContexts();

  COrvSmartPtr<IOrvDocument> document;
  COrvSmartPtr<IOrvStyleManager> styles;
  COrvSmartPtr<IOrvDrawContext> main;
  COrvSmartPtr<IOrvDrawContext> offscreen;
  COrvSmartPtr<IOrvDrawContext> mask;
  HIMAGE offscreen_image = 0;  // owned
  RECT offscreen_rect{};       // output pixels
  bool high_quality = false;
};

// The page with the mapper onto the output; the clip rectangle is in document units. The status
// of the layer drawing, E_INVALIDARG for a resolution at quality class 6, E_OUTOFMEMORY when the
// off-screen image cannot be made.
HRESULT RenderPage(CKWDoc* document, const PageOutput& output, const tagPAGEINFO* info, CMapper* mapper, int page,
                   const RECT* clip);
// The layers of the page and of the master page by position, each master page layer first; 0,
// E_INVALIDARG for a missing page, master page or layer list, or the page activation's error.
HRESULT DrawPageLayers(CKWDoc* document, int page, PageContexts& contexts, uint32_t options,
                       PageObjectCallback callback, void* data);
HRESULT DrawLayerObjects(CStdServer* objects, PageContexts& contexts, uint32_t options, PageObjectCallback callback,
                         void* data);
// 0 when the page (with its master page) has an object that needs compositing, 1 when none,
// E_INVALIDARG for a missing page; their rectangles united into `rect` and pushed onto `list`
// when given.
HRESULT FindRasterObjects(IOrvStyleManager* styles, CKWDoc* document, int page, uint32_t options, RECT* rect,
                          KBALIST* list);
HRESULT CollectRasterObjects(IOrvStyleManager* styles, CStdServer* objects, uint32_t options, RECT* rect,
                             KBALIST* list);
// The rectangle (width and height of its extents plus 1) in the colour's display RGB, or white
// without a colour.
void FillRectWithColor(HDC dc, const CColor* colour, const RECT* rect);
