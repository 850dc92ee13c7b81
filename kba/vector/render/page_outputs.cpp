// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/page_outputs.h"

#include <cstdlib>

#include "kba/image_crop.h"
#include "kba/kim.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/pdf/export_sink.h"
#include "platform/gdi/bitmap_dc.h"

namespace {

constexpr double kUnitsPerInch = 25400;
constexpr int kLargestMediaSide = 14400;
constexpr uint32_t kDefaultRasterResolution = 96;

LONG Rounded(double value) { return static_cast<LONG>(value + 0.5); }

// The objects that need compositing cut from one rendering of the page at the resolution and
// placed over the page's vector drawing.
void PlaceRasterObjects(CKWDoc* document, CExportBase* sink, int page, const RECT& area, DeviceRecord device,
                        uint32_t decoration, uint32_t options, uint32_t resolution) {
  KBALIST list{};
  if (document->GetRasterObjectRects(page, options, &list) != S_OK || !list.head) {
    KbaListFreeAll(&list);
    return;
  }
  device[3] = (device[3] & ~0xFu) | 6;
  device[4] = (device[4] & 0xFF02FF04u) | 0x20004u;
  const int width = Rounded(std::abs(area.right - area.left) / kUnitsPerInch * resolution) + 1;
  const int height = Rounded(std::abs(area.bottom - area.top) / kUnitsPerInch * resolution) + 1;
  HIMAGE image = KIMCreateImageFast(width, height, 24, 0, nullptr);
  if (image) {
    std::fill_n(KIMGetBits(image), KIMSizeImage(image), BYTE{255});
    IOrvMapper* copy = nullptr;
    {
      const kp::gdi::BitmapDC dc(KIMGetBitmap(image));
      PageOutput raster = PageOutputOn(dc.Get(), device, decoration, options);
      raster.bitmap = KIMGetBitmap(image);
      raster.mapper_copy = &copy;
      const RECT client{0, 0, width - 1, height - 1};
      if (raster.dc) document->RenderPageArea(raster, &client, page, &area, nullptr);
    }
    for (void* at = list.head; copy && at; at = KbaListNext(at)) {
      const auto* record = static_cast<const RasterObjectRecord*>(at);
      if (record->flags & kRasterRecordSkip) continue;
      RECT cut{};
      copy->TransformRects(&record->rect, &cut, 1, nullptr, nullptr, 0);
      cut = {std::max<LONG>(cut.left, 0), std::max<LONG>(cut.top, 0), std::min<LONG>(cut.right, width - 1),
             std::min<LONG>(cut.bottom, height - 1)};
      HIMAGE crop = KIMCropImage(image, cut, 0);
      if (!crop) continue;
      const double scale = 720.0 / resolution;
      const RECT placed{Rounded(cut.left * scale), Rounded(cut.top * scale), Rounded(cut.right * scale),
                        Rounded(cut.bottom * scale)};
      sink->PlaceImage(crop, placed, -1);
      KIMDeleteImage(crop);
    }
    if (copy) copy->Release();
    KIMDeleteImage(image);
  }
  KbaListFreeAll(&list);
}

}  // namespace

ExportPageBoxes ExportBoxesOf(const RECT& area) {
  const double width = std::abs(area.right - area.left), height = std::abs(area.bottom - area.top);
  LONG wp = Rounded(width * 72 / kUnitsPerInch), hp = Rounded(height * 72 / kUnitsPerInch);
  while (wp > kLargestMediaSide || hp > kLargestMediaSide) {
    wp = Rounded(wp / 10.0);
    hp = Rounded(hp / 10.0);
  }
  return {{0, 0, wp, hp}, {0, 0, Rounded(width / kUnitsPerInch * 720), Rounded(height / kUnitsPerInch * 720)}};
}

HRESULT ExportPageToSink(CKWDoc* document, CExportBase* sink, int page, const RECT& area, const DeviceRecord& device,
                         uint32_t decoration, uint32_t options, uint32_t resolution, PageObjectCallback callback,
                         void* data) {
  if (!document || !sink) return E_INVALIDARG;
  const uint32_t raster_resolution = resolution ? resolution : kDefaultRasterResolution;
  HDC memory = CreateCompatibleDC(nullptr);
  if (!memory) return E_OUTOFMEMORY;
  const ExportPageBoxes boxes = ExportBoxesOf(area);
  CStdNode* node = document->GetPage(page);
  document->ActivatePage(node);
  sink->BeginPage(boxes.media, boxes.drawing);
  PageOutput vector = PageOutputOn(memory, device, decoration, options, resolution, callback, data);
  vector.sink = sink;
  const HRESULT drawn = document->RenderPageArea(vector, &boxes.drawing, page, &area, nullptr);
  PlaceRasterObjects(document, sink, page, area, device, decoration, options, raster_resolution);
  sink->EndPage();
  document->DeactivatePage(node);
  DeleteDC(memory);
  return drawn;
}

HRESULT CKWDoc::DrawPageToDC(const PageOutput& output, const RECT* client, int page, const RECT* area,
                             const RECT* clip) {
  PageOutput on_dc = output;
  on_dc.bitmap = on_dc.mask_bitmap = on_dc.second = nullptr;
  on_dc.matrix = nullptr;
  on_dc.sink = nullptr;
  on_dc.mapper_copy = nullptr;
  return RenderPageArea(on_dc, client, page, area, clip);
}

HRESULT CKWDoc::DrawPageToBitmaps(const PageOutput& output, const RECT* client, int page, const RECT* area,
                                  const RECT* clip) {
  const kp::gdi::BitmapDC target(output.bitmap), mask(output.mask_bitmap), second(output.second);
  if (output.bitmap && !target.Get()) return E_OUTOFMEMORY;
  if ((output.mask_bitmap && !mask.Get()) || (output.second && !second.Get())) return E_OUTOFMEMORY;
  PageOutput into = output;
  into.dc = target.Get();
  into.mask_dc = mask.Get();
  into.sink = nullptr;
  return RenderPageArea(into, client, page, area, clip);
}

HRESULT CKWDoc::DrawPageToBitmap(const PageOutput& output, const RECT* client, int page, const RECT* area,
                                 const RECT* clip) {
  PageOutput without_matrix = output;
  without_matrix.matrix = nullptr;
  return DrawPageToBitmaps(without_matrix, client, page, area, clip);
}

HRESULT CKWDoc::DrawPageToMetafile(void** out, SIZE* size) {
  if (out) *out = nullptr;
  if (size) *size = {};
  return E_NOTIMPL;
}

HRESULT CKWDoc::DrawPageToEnhMetafile(void** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT CKWDoc::ExportPages(CExportBase* sink, const int* pages, int count, const DeviceRecord& device,
                            uint32_t decoration, uint32_t options, uint32_t resolution, PageObjectCallback callback,
                            void* data) {
  if (!sink || (count > 0 && !pages)) return E_INVALIDARG;
  DeviceRecord record = device;
  record[1] = (record[1] & ~0xF8u) | 7;
  const RECT area = *GetPageRect();
  for (int i = 0; i < count; ++i) {
    ExportPageToSink(this, sink, pages[i], area, record, decoration, options, resolution, callback, data);
  }
  return S_OK;
}
