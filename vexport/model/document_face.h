// SPDX-License-Identifier: GPL-3.0-or-later
// The document object's document face: pages, the layers all pages share, unit mappers, the
// page setup, and a page drawn, printed or rendered into a bitmap or a metafile. Drawing goes
// through the page drawing of the view half, which that half hands to the face.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/gdi/metafile.h"
#include "platform/win/types.h"
#include "vexport/model/face_link.h"
#include "vexport/model/face_records.h"

DEFINE_GUID(IID_IOrvaneDocument, 0x99CB2611, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvaneDocument2, 0x99CB2625, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

namespace vexport {

class CColor;
struct tagCOLORDATA;
namespace view {
class CScrMapper;
}

// Told of every change of the document's modified flag.
using DocumentChangeCallback = void (*)(int32_t modified, intptr_t user);

struct IOrvaneDocument : IUnknown {
  // -1 without a document.
  virtual HRESULT CountPages() = 0;
  virtual HRESULT InsertPage(int32_t page) = 0;
  virtual HRESULT DeletePage(int32_t page) = 0;
  virtual HRESULT AddLayer(const char* name, const char* reference) = 0;
  virtual HRESULT DeleteLayer(const char* name) = 0;
  // Visible, locked, printable.
  virtual HRESULT GetLayerInfo(const char* name, int32_t* info) = 0;
  virtual HRESULT SetLayerInfo(const char* name, const int32_t* info) = 0;
  virtual HRESULT GetFirstLayerName(char* buffer, int32_t size) = 0;
  virtual HRESULT GetNextLayerName(char* buffer, int32_t size, const char* name) = 0;
  virtual HRESULT CreateMapper(view::CScrMapper** mapper, int32_t unit_index) = 0;
  virtual HRESULT FreeMapper(view::CScrMapper* mapper) = 0;
  virtual HRESULT GetLayerPosition(tagORVPOSITION* position, int32_t page, const char* name) = 0;
  virtual HRESULT GetPaperRect(view::CScrMapper* mapper, tagORVRECTD* rect) = 0;
  virtual HRESULT GetPageContentRect(view::CScrMapper* mapper, tagORVRECTD* rect, int32_t page) = 0;
  virtual HRESULT GetSelectionRect(view::CScrMapper* mapper, tagORVRECTD* rect, int32_t page) = 0;
  virtual HRESULT DrawPage(HDC dc, const RECT* device, tagORVRENDERINFO* info, int32_t page,
                           view::CScrMapper* mapper, const tagORVRECTD* source, const tagORVDRAWOPTIONS* options,
                           int32_t selection_only, const tagORVRECTD* clip, HRGN region) = 0;
  virtual HRESULT PrintPages(HDC dc, tagORVRENDERINFO* info, const tagORVPRINTOPTIONS* options,
                             const char* document_name) = 0;
  virtual HRESULT GetDocInfo(tagORVDOCINFO* info) = 0;
  virtual HRESULT SetDocInfo(uint32_t mask, const tagORVDOCINFO* info) = 0;
};

struct IOrvaneDocument2 : IOrvaneDocument {
  virtual HRESULT DrawPageEx(HDC dc, HDC mask_dc, const RECT* device, int32_t page, view::CScrMapper* mapper,
                             const tagORVRECTD* source, const tagORVRECTD* clip, HRGN region,
                             tagORVRENDERINFO* info, uint32_t draw_flags, uint32_t content_flags,
                             const tagCOLORDATA* background, int32_t extra, const char* progress_caption) = 0;
  virtual HRESULT PrintPagesEx(HDC dc, tagORVRENDERINFO* info, tagORVPRINTRECORD* record,
                               const char* document_name, const char* progress_caption) = 0;
  virtual HRESULT RenderPageToBitmap(HBITMAP bitmap, HBITMAP mask, const RECT* device, int32_t page,
                                     view::CScrMapper* mapper, const tagORVRECTD* source, const tagORVRECTD* clip,
                                     HRGN region, tagORVRENDERINFO* info, uint32_t draw_flags,
                                     uint32_t content_flags, const tagCOLORDATA* background,
                                     const char* progress_caption) = 0;
  virtual HRESULT RenderPageToMetafile(HMETAFILE* metafile, HMETAFILE* mask, int32_t page, view::CScrMapper* mapper,
                                       const tagORVRECTD* source, const tagORVRECTD* clip, HRGN region,
                                       tagORVRENDERINFO* info, uint32_t draw_flags, uint32_t content_flags,
                                       const tagCOLORDATA* background, int32_t extra,
                                       const char* progress_caption) = 0;
  virtual HRESULT RenderPageToEnhMetafile(HENHMETAFILE* metafile, HENHMETAFILE* mask, int32_t page,
                                          view::CScrMapper* mapper, const tagORVRECTD* source,
                                          const tagORVRECTD* clip, HRGN region, tagORVRENDERINFO* info,
                                          uint32_t draw_flags, uint32_t content_flags,
                                          const tagCOLORDATA* background, int32_t size_switch,
                                          const char* progress_caption) = 0;
  virtual HRESULT GetLastLayerName(char* buffer, int32_t size) = 0;
  virtual HRESULT GetPrevLayerName(char* buffer, int32_t size, const char* name) = 0;
  virtual HRESULT SetChangeCallback(DocumentChangeCallback callback, intptr_t user) = 0;
};

// What a face asks page drawing to draw.
struct tagPAGEDRAW {
  CKWDoc* document;
  const CColor* background;  // or null
  int32_t page;
  view::CScrMapper* mapper;
  const tagORVRECTD* source;
  const tagORVRECTD* clip;  // or null
  HRGN region;              // or null
  tagORVRENDERINFO* info;
  uint32_t draw_flags;
  uint32_t content_flags;
  int32_t extra;
  void (*step)(void* data);  // once per object drawn, or null
  void* step_data;
};

// Page drawing into a device context, bitmaps, metafiles and enhanced metafiles, through a
// prepared mapper into a device context for printing, and what printing reads and sets of an
// output description; the view half installs it for the module.
struct tagPAGEDRAWING {
  HRESULT (*to_dc)(const tagPAGEDRAW& draw, HDC dc, HDC mask_dc, const RECT* device);
  HRESULT (*to_bitmaps)(const tagPAGEDRAW& draw, HBITMAP bitmap, HBITMAP mask, const RECT* device);
  HRESULT (*to_metafiles)(const tagPAGEDRAW& draw, HMETAFILE* metafile, HMETAFILE* mask);
  HRESULT (*to_enh_metafiles)(const tagPAGEDRAW& draw, HENHMETAFILE* metafile, HENHMETAFILE* mask,
                              int32_t size_switch);
  // The area (document units) drawn through the draw's mapper as it stands.
  HRESULT (*mapped)(const tagPAGEDRAW& draw, HDC dc, const RECT& area);
  // 1 when no object of the page needs raster compositing.
  int32_t (*vector_only)(CKWDoc* document, int32_t page, uint32_t content_flags);
  int32_t (*quality)(const tagORVRENDERINFO* info);
  void (*set_colour_mode)(tagORVRENDERINFO* info, int32_t mode);
};
// Null takes it away; the drawing operations answer E_NOTIMPL while none is installed.
void SetPageDrawing(const tagPAGEDRAWING* drawing);
// The installed page drawing, or null.
const tagPAGEDRAWING* PageDrawing();

class CDoc_IOrvaneDocument final : public IOrvaneDocument2 {
 public:
  CDoc_IOrvaneDocument(IUnknown* outer, CDoc_IUnknown* owner) : link_(outer, owner) {}

  HRESULT QueryInterface(REFIID iid, void** object) override { return link_.QueryInterface(iid, object); }
  ULONG AddRef() override { return link_.AddRef(); }
  ULONG Release() override { return link_.Release(); }
  HRESULT CountPages() override;
  HRESULT InsertPage(int32_t page) override;
  HRESULT DeletePage(int32_t page) override;
  HRESULT AddLayer(const char* name, const char* reference) override;
  HRESULT DeleteLayer(const char* name) override;
  HRESULT GetLayerInfo(const char* name, int32_t* info) override;
  HRESULT SetLayerInfo(const char* name, const int32_t* info) override;
  HRESULT GetFirstLayerName(char* buffer, int32_t size) override;
  HRESULT GetNextLayerName(char* buffer, int32_t size, const char* name) override;
  HRESULT CreateMapper(view::CScrMapper** mapper, int32_t unit_index) override;
  HRESULT FreeMapper(view::CScrMapper* mapper) override;
  HRESULT GetLayerPosition(tagORVPOSITION* position, int32_t page, const char* name) override;
  HRESULT GetPaperRect(view::CScrMapper* mapper, tagORVRECTD* rect) override;
  HRESULT GetPageContentRect(view::CScrMapper* mapper, tagORVRECTD* rect, int32_t page) override;
  HRESULT GetSelectionRect(view::CScrMapper* mapper, tagORVRECTD* rect, int32_t page) override;
  HRESULT DrawPage(HDC dc, const RECT* device, tagORVRENDERINFO* info, int32_t page, view::CScrMapper* mapper,
                   const tagORVRECTD* source, const tagORVDRAWOPTIONS* options, int32_t selection_only,
                   const tagORVRECTD* clip, HRGN region) override;
  HRESULT PrintPages(HDC dc, tagORVRENDERINFO* info, const tagORVPRINTOPTIONS* options,
                     const char* document_name) override;
  HRESULT GetDocInfo(tagORVDOCINFO* info) override;
  HRESULT SetDocInfo(uint32_t mask, const tagORVDOCINFO* info) override;
  HRESULT DrawPageEx(HDC dc, HDC mask_dc, const RECT* device, int32_t page, view::CScrMapper* mapper,
                     const tagORVRECTD* source, const tagORVRECTD* clip, HRGN region, tagORVRENDERINFO* info,
                     uint32_t draw_flags, uint32_t content_flags, const tagCOLORDATA* background, int32_t extra,
                     const char* progress_caption) override;
  HRESULT PrintPagesEx(HDC dc, tagORVRENDERINFO* info, tagORVPRINTRECORD* record, const char* document_name,
                       const char* progress_caption) override;
  HRESULT RenderPageToBitmap(HBITMAP bitmap, HBITMAP mask, const RECT* device, int32_t page, view::CScrMapper* mapper,
                             const tagORVRECTD* source, const tagORVRECTD* clip, HRGN region, tagORVRENDERINFO* info,
                             uint32_t draw_flags, uint32_t content_flags, const tagCOLORDATA* background,
                             const char* progress_caption) override;
  HRESULT RenderPageToMetafile(HMETAFILE* metafile, HMETAFILE* mask, int32_t page, view::CScrMapper* mapper,
                               const tagORVRECTD* source, const tagORVRECTD* clip, HRGN region, tagORVRENDERINFO* info,
                               uint32_t draw_flags, uint32_t content_flags, const tagCOLORDATA* background,
                               int32_t extra, const char* progress_caption) override;
  HRESULT RenderPageToEnhMetafile(HENHMETAFILE* metafile, HENHMETAFILE* mask, int32_t page, view::CScrMapper* mapper,
                                  const tagORVRECTD* source, const tagORVRECTD* clip, HRGN region,
                                  tagORVRENDERINFO* info, uint32_t draw_flags, uint32_t content_flags,
                                  const tagCOLORDATA* background, int32_t size_switch,
                                  const char* progress_caption) override;
  HRESULT GetLastLayerName(char* buffer, int32_t size) override;
  HRESULT GetPrevLayerName(char* buffer, int32_t size, const char* name) override;
  HRESULT SetChangeCallback(DocumentChangeCallback callback, intptr_t user) override;

 private:
  // The drawing operations' common part: the kind set, the background made, the progress shown
  // around the call when a caption is given.
  template <typename Draw>
  HRESULT DrawWith(tagPAGEDRAW draw, const tagCOLORDATA* background, const char* caption, uint16_t kind, Draw call);

  CFaceLink link_;
};

// The rectangle in document units as the mapper's user unit: left to x1, right to x2, top to
// y1, bottom to y2.
tagORVRECTD ToUserRect(const view::CScrMapper* mapper, const RECT& rect);

}  // namespace vexport
