// SPDX-License-Identifier: GPL-3.0-or-later
// `CKWDoc`, the data of one page document: its pages (the first the master page), each with its
// layers and guide lines, the palettes, the sheet geometry, the user unit, a comment and the
// modification state. All pages have the same layers in the same order; the document's
// layer operations change every page at once.
#pragma once

#include <cstdint>

#include "kba/kstring.h"
#include "kba/node_server.h"
#include "kba/orv_document.h"
#include "kba/vector/model/units.h"
#include "kba/vector/model/view_mapper.h"
#include "kba/vector/render/draw_context.h"
#include "platform/gdi/metafile.h"

class CColor;
class CDocUnknown;
class CKWPalette;
class CGuideLine;

// Holds a list's read or write lock for a scope.
class ListLock {
 public:
  ListLock(CStdServer* list, bool write) : list_(list) { write ? list_->LockForWrite() : list_->LockForRead(); }
  ~ListLock() { list_->Unlock(); }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  CStdServer* list_;
};

constexpr uint32_t kLayerBitVisible = 0x1;
constexpr uint32_t kLayerBitLocked = 0x2;
constexpr uint32_t kLayerBitPrintable = 0x4;
constexpr uint32_t kLayerBits = 0x7;

class CKWLayer : public CObjBase {
 public:
  CKWLayer();
  CKWLayer(const CKWLayer&) = delete;
  CKWLayer& operator=(const CKWLayer&) = delete;
  ~CKWLayer() override;

  CStdServer* Objects() const { return objects_; }
  CKString name;
  int32_t value = -1;
  uint32_t flags = kLayerBitVisible | kLayerBitPrintable;

 private:
  CStdServer* objects_;
};

class CKWPage : public CObjBase {
 public:
  CKWPage();
  CKWPage(const CKWPage&) = delete;
  CKWPage& operator=(const CKWPage&) = delete;
  ~CKWPage() override;

  CStdServer* Layers() const { return layers_; }
  CStdServer* GuideLines() const { return guides_; }
  // The layer at an index, or null.
  CKWLayer* Layer(int32_t index) const;
  CStdNode* LayerNode(int32_t index) const;
  tagORVZOOMSTATE zoom{};
  int32_t activations = 0;

 private:
  CStdServer* layers_;
  CStdServer* guides_;
};

// 1 when the page of the list has a layer of that index holding no object; 0 otherwise (a
// missing page, a negative or missing layer).
int KvdIsLayerEmpty(CStdServer* pages, int page, int layer);

class CPaintServer;
struct PageOutput;
struct KBALIST;
class CExportBase;
struct tagORVPRINTPARAMS;
using PageObjectCallback = void (*)(void* data);

class CKWDoc : public CObjBase {
 public:
  // The master page and `pages` pages (none for 0), the master page's margin guide lines when
  // `margin_guides` is set.
  CKWDoc(CDocUnknown* aggregate, unsigned long pages, int margin_guides);
  CKWDoc(const CKWDoc&) = delete;
  CKWDoc& operator=(const CKWDoc&) = delete;
  ~CKWDoc() override;

  int OInit() { return 1; }
  // Whether it was built whole (its lists, unit and list of views could be made).
  bool IsValid() const { return pages_ && palettes_ && user_unit_ && paint_server_; }

  int IsDirty(int or_new) const { return dirty_ || (or_new && new_); }
  void SetDirty(int dirty);
  void SetDirtyCallback(KvdDirtyCallback callback, void* data);
  const char* GetComment() const { return comment_; }
  void SetComment(const char* comment);
  IUnknown* GetKWDocIUnknown();
  void SetKWDocIUnknown(CDocUnknown* aggregate) { aggregate_ = aggregate; }
  CDocUnknown* Aggregate() const { return aggregate_; }
  POINT GetOrigin() const;
  HRESULT SetOrigin(const POINT& origin);
  RECT* GetPageRect() { return &sheet_.page; }
  CSheetUnit* GetSheetUnit() { return &sheet_; }
  CUserUnit* GetUserUnit() { return user_unit_; }
  void SetUserUnit(const CUserUnit& unit);
  tagCOLORDATALITE* GetPaperColor();
  tagORVGRIDDATA* GetGridData();
  CMapper* GetMapper() const { return mapper_; }
  // The views showing the document, no reference added.
  CPaintServer* GetPaintServer() const { return paint_server_; }
  int32_t ChangeCounter() const { return changes_; }
  void CountChange() { ++changes_; }
  // The sheet unit follows the page setup's sheet and page rectangles.
  void TakeSheetFromSetup();

  CStdNode* GetMasterPage();
  CStdNode* GetPage(int index);
  int GetPageNum(CStdNode* page);
  CStdNode* GetFirstPage();
  CStdNode* GetLastPage();
  CStdNode* GetNextPage(CStdNode* page);
  CStdNode* GetPrevPage(CStdNode* page);
  int GetPageCount();
  CStdServer* GetPageServer() const { return pages_; }
  // A new page with the master page's layers, after (or before) `ref`; null when it cannot be
  // made. Reports event 433.
  CStdNode* AddPage(CStdNode* ref, int after);
  static CKWPage* PageOf(CStdNode* node) { return node ? static_cast<CKWPage*>(node->Data()) : nullptr; }

  // The palettes. Each answers whether it did what it was asked.
  BOOL InsertPalette(CKWPalette* palette, int index);
  BOOL AddColorToPalette(int palette, long index, CColor* color);
  BOOL DeleteColorFromPalette(int palette, long index);
  BOOL DeletePaletteKW(int index);
  CKWPalette* GetPalette(int index);
  CStdServer* GetPaletteServer() const { return palettes_; }
  int GetNumPalettes() const;
  int GetActivePalette() const { return active_palette_; }
  BOOL SetActivePalette(int index);
  BOOL SetActivePalette(CKWPalette* palette);
  // The standard palette of 153 colours, when the document has none yet.
  HRESULT CreateStandardPalette();

  // Guide lines of a page.
  CStdNode* AddGuideLine(CStdNode* page, int32_t position, int32_t horizontal);
  CStdNode* AddLimitedGuideLine(CStdNode* page, int32_t position, int32_t start, int32_t end, int32_t horizontal);
  void DeleteGuideLine(CStdNode* page, CStdNode* line);
  HRESULT LoadGuideLines(CStdNode* page, const tagORVGUIDELINES_RT* record);
  // Four limited lines at 0 when the page's first line is missing or not limited.
  void ProvideMarginGuides(CStdNode* page);
  // Draws every guide line of the page (Draw of each, with the highlight flag).
  void DrawGuideLines(CStdNode* page, HDC dc, IOrvMapper* mapper, const RECT* visible, int highlighted);
  // Snaps a point to the page's guide lines: the range in view units becomes document units
  // through the mapper; 1 when any line moved a coordinate of the point.
  int SnapToGuideLines(CStdNode* page, IOrvMapper* mapper, int range, const POINT& point, POINT* snapped,
                       int* best_x, int* best_y);
  // The nearest line across the page within `range`, or null.
  CStdNode* FindGuideLine(CStdNode* page, const POINT& point, uint32_t range);
  // The object holder of a node of a layer's list (holders begin with their object base).
  static CAbsObject* HolderOf(CStdNode* node) { return node ? reinterpret_cast<CAbsObject*>(node->Data()) : nullptr; }
  static CGuideLine* GuideOf(CStdNode* node) { return node ? reinterpret_cast<CGuideLine*>(node->Data()) : nullptr; }

  // Page activation by the views that show it; objects embed their images on the first.
  HRESULT ActivatePage(CStdNode* page);
  HRESULT DeactivatePage(CStdNode* page);

  // The records of a page, its guide lines and a layer, handed to a transport object's first
  // operation with flags 0 and the caller's context.
  HRESULT WritePageRecord(CStdNode* page, IUnknown* transport, void* context);
  HRESULT WriteGuideLinesRecord(CStdNode* page, IUnknown* transport, void* context);
  HRESULT WriteLayerRecord(CStdNode* layer, int32_t index, IUnknown* transport, void* context);

  // Tool events go to the aggregate's tool host while the process's UI manager is set.
  void SendToolEvent(uint32_t code, const void* payload);

  // Page rendering (kba/vector/render/page_render.cpp). A mapper onto the client rectangle
  // (pixels) with the document's units and origin, fitted to the area when given; one reference,
  // null without memory.
  CMapper* CreateOutputMapper(const RECT* client, const RECT* area);
  // The page's area drawn into the client rectangle of the output; the clip rectangle (document
  // units) defaults to the sheet.
  HRESULT RenderPageArea(const PageOutput& output, const RECT* client, int page, const RECT* area, const RECT* clip);
  // The page's objects that need compositing, pushed onto the list; see FindRasterObjects.
  HRESULT GetRasterObjectRects(int page, uint32_t options, KBALIST* list);
  // 1 when the page has no object that needs compositing, 0 when it has, or an error.
  HRESULT CanDrawDirect(int page, uint32_t options);

  // Page outputs (kba/vector/render/page_outputs.cpp), each through RenderPageArea. Onto the
  // output's device context (and mask context), without bitmaps, matrix, sink or mapper copy.
  HRESULT DrawPageToDC(const PageOutput& output, const RECT* client, int page, const RECT* area, const RECT* clip);
  // Into the output's bitmaps, each selected into a memory context of its own; E_OUTOFMEMORY
  // when one cannot be. DrawPageToBitmap leaves the matrix out.
  HRESULT DrawPageToBitmaps(const PageOutput& output, const RECT* client, int page, const RECT* area, const RECT* clip);
  HRESULT DrawPageToBitmap(const PageOutput& output, const RECT* client, int page, const RECT* area, const RECT* clip);
  // Into a new Windows metafile whose logical page holds the area at most 32000 units on its
  // longer side, with a margin of a hundredth of it; `size` (may be null) receives the
  // document-unit size of the whole logical page. E_OUTOFMEMORY when no metafile can be made;
  // a failed rendering deletes it. The output's DC, bitmaps, paper and sink are not used.
  HRESULT DrawPageToMetafile(const PageOutput& output, int page, const RECT* area, const RECT* clip, HMETAFILE* out,
                             SIZE* size);
  // The same into an enhanced metafile framed by the area in hundredths of a millimetre, its
  // logical page mapped onto the frame's pixels on the screen.
  HRESULT DrawPageToEnhMetafile(const PageOutput& output, int page, const RECT* area, const RECT* clip,
                                HENHMETAFILE* out);
  // Every listed page through the sink as output kind 7, on the document's page rectangle; 0.
  HRESULT ExportPages(CExportBase* sink, const int* pages, int count, const DeviceRecord& device, uint32_t decoration,
                      uint32_t options, uint32_t resolution, PageObjectCallback callback, void* data);

  // Printing (kba/vector/render/print_document.cpp): the pages of the parameters' range on the
  // printer, or the parameters' query answered; the device record may be null for a query only.
  HRESULT Print(HDC printer, const DeviceRecord* device, tagORVPRINTPARAMS* params, const char* name,
                PageObjectCallback callback, void* data);
  // The decoration flags of printed pages: the master page, the page frame and the print marks
  // the document's settings print, added to `flags`.
  uint32_t GetPrintDecorationFlags(uint32_t flags);
  // Whether the master page prints under the pages.
  bool GetMPPrintable();

 private:
  void PlaceMarginGuides();

  CMapper* mapper_ = nullptr;
  IUnknown* ui_manager_ = nullptr;
  KvdDirtyCallback dirty_callback_ = nullptr;
  void* callback_data_ = nullptr;
  CDocUnknown* aggregate_;
  uint32_t dirty_ = 0;
  uint32_t new_ = 1;
  int32_t changes_ = 0;
  char* comment_ = nullptr;
  CSheetUnit sheet_{};
  CUserUnit* user_unit_ = nullptr;
  CStdServer* pages_ = nullptr;
  CStdServer* palettes_ = nullptr;
  CPaintServer* paint_server_ = nullptr;
  int active_palette_ = 0;
};
