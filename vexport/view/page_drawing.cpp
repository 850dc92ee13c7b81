// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/page_drawing.h"

#include "vexport/model/document_face.h"
#include "vexport/objects/bound_rect.h"
#include "vexport/view/page_render.h"

namespace vexport::view {
namespace {

// Reads the caller's description in place as a DeviceType, so both structs must keep the same
// layout. Nothing is copied: when the rendering lowers the output mode, the caller's description
// changes too.
DeviceType* TypeOf(tagORVRENDERINFO* info) { return reinterpret_cast<DeviceType*>(info); }

// The braces fill the result by position, both x values before both y values.
tagFCRECT AreaOf(const tagORVRECTD& rect) { return {rect.x1, rect.x2, rect.y1, rect.y2}; }

// The draw's source and clip rectangles as the rendering takes them.
struct Areas {
  // The source rectangle is required and read without a test; only the clip may be null. The
  // rendering gets pointers into this object, so it has to live until the call returns.
  explicit Areas(const tagPAGEDRAW& draw)
      : source(AreaOf(*draw.source)), clip(draw.clip != nullptr ? AreaOf(*draw.clip) : tagFCRECT{}),
        has_clip(draw.clip != nullptr) {}
  // Null rather than an empty rectangle tells the rendering that there is no clip, and it then
  // takes the whole sheet.
  const tagFCRECT* Clip() const { return has_clip ? &clip : nullptr; }
  tagFCRECT source;
  tagFCRECT clip;
  bool has_clip;
};

HRESULT ToDC(const tagPAGEDRAW& draw, HDC dc, HDC mask_dc, const RECT* device) {
  const Areas areas(draw);
  return RenderPageToDC(draw.document, draw.background, dc, mask_dc, device, draw.page, draw.mapper, &areas.source,
                        areas.Clip(), draw.region, TypeOf(draw.info), draw.draw_flags, draw.content_flags, draw.extra,
                        draw.step, draw.step_data);
}

// `draw.extra` is not passed on here; the bitmap rendering uses 0 in its place.
HRESULT ToBitmaps(const tagPAGEDRAW& draw, HBITMAP bitmap, HBITMAP mask, const RECT* device) {
  const Areas areas(draw);
  return RenderPageToBitmaps(draw.document, draw.background, bitmap, mask, device, draw.page, draw.mapper,
                             &areas.source, areas.Clip(), draw.region, TypeOf(draw.info), draw.draw_flags,
                             draw.content_flags, draw.step, draw.step_data);
}

HRESULT ToMetafiles(const tagPAGEDRAW& draw, HMETAFILE* metafile, HMETAFILE* mask) {
  const Areas areas(draw);
  return RenderPageToMetafile(draw.document, draw.background, metafile, mask, draw.page, draw.mapper, &areas.source,
                              areas.Clip(), draw.region, TypeOf(draw.info), draw.draw_flags, draw.content_flags,
                              draw.extra, draw.step, draw.step_data);
}

// The switch takes the place of `draw.extra`. Nonzero sizes the metafile from the area, but is
// refused together with output mode 6.
HRESULT ToEnhMetafiles(const tagPAGEDRAW& draw, HENHMETAFILE* metafile, HENHMETAFILE* mask, int32_t size_switch) {
  const Areas areas(draw);
  return RenderPageToEnhMetafile(draw.document, draw.background, metafile, mask, draw.page, draw.mapper,
                                 &areas.source, areas.Clip(), draw.region, TypeOf(draw.info), draw.draw_flags,
                                 draw.content_flags, size_switch, draw.step, draw.step_data);
}

// Goes straight to the core with the caller's own mapper, so `area` is already in document units,
// and the draw's source and clip rectangles are not read.
HRESULT Mapped(const tagPAGEDRAW& draw, HDC dc, const RECT& area) {
  const tagBOUNDRECT bound{area.left, area.top, area.right, area.bottom, 1};
  return RenderPageCore(draw.document, draw.background, nullptr, draw.mapper, nullptr, dc, nullptr, nullptr, draw.page,
                        draw.region, &bound, TypeOf(draw.info), draw.draw_flags, draw.content_flags, draw.extra,
                        draw.step, draw.step_data);
}

int32_t VectorOnly(CKWDoc* document, int32_t page, uint32_t content_flags) {
  return IsPageOpaque(document, page, content_flags);
}

int32_t Quality(const tagORVRENDERINFO* info) { return reinterpret_cast<const DeviceType*>(info)->output_mode; }

void SetColourMode(tagORVRENDERINFO* info, int32_t mode) { TypeOf(info)->plate = mode; }

// The entries are matched by position. The table is static, so the pointer handed over at
// installation stays valid.
constexpr tagPAGEDRAWING kPageDrawing{ToDC, ToBitmaps, ToMetafiles, ToEnhMetafiles, Mapped, VectorOnly, Quality,
                                      SetColourMode};

}  // namespace

void InstallPageDrawing() { SetPageDrawing(&kPageDrawing); }

}  // namespace vexport::view
