// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/page_outputs.h"

#include <algorithm>
#include <cstdlib>

#include "kba/image_crop.h"
#include "kba/kim.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/pdf/export_sink.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/metafile.h"

namespace {

// Document units are thousandths of a millimetre, so an inch is 25400 of them.
constexpr double kUnitsPerInch = 25400;
// In points, as it is compared with sizes at 72 to the inch; it equals 200 inches.
constexpr int kLargestMediaSide = 14400;
constexpr uint32_t kDefaultRasterResolution = 96;

LONG Rounded(double value) { return static_cast<LONG>(value + 0.5); }

// The objects that need compositing cut from one rendering of the page at the resolution and
// placed over the page's vector drawing.
void PlaceRasterObjects(CKWDoc* document, CExportBase* sink, int page, const RECT& area, DeviceRecord device,
                        uint32_t decoration, uint32_t options, uint32_t resolution) {
  KBALIST list{};
  // Any result other than S_OK counts as nothing to place, success codes included. The list is
  // still freed, as it may have been filled in part.
  if (document->GetRasterObjectRects(page, options, &list) != S_OK || !list.head) {
    KbaListFreeAll(&list);
    return;
  }
  device[3] = (device[3] & ~0xFu) | 6;
  device[4] = (device[4] & 0xFF02FF04u) | 0x20004u;
  // One pixel more than the rounded size, as the client rectangle names its last pixel. A width of
  // 210000 units at 96 per inch is 793.7, so the image is 795 wide and the client runs from 0 to
  // 794.
  const int width = Rounded(std::abs(area.right - area.left) / kUnitsPerInch * resolution) + 1;
  const int height = Rounded(std::abs(area.bottom - area.top) / kUnitsPerInch * resolution) + 1;
  HIMAGE image = KIMCreateImageFast(width, height, 24, 0, nullptr);
  if (image) {
    // Starts every pixel white, so places the page does not draw on come out as white paper in the
    // crops.
    std::fill_n(KIMGetBits(image), KIMSizeImage(image), BYTE{255});
    IOrvMapper* copy = nullptr;
    {
      // The inner block ends the bitmap DC before the pixels are cropped, so the image is no
      // longer selected for drawing when it is read.
      const kp::gdi::BitmapDC dc(KIMGetBitmap(image));
      PageOutput raster = PageOutputOn(dc.Get(), device, decoration, options);
      raster.bitmap = KIMGetBitmap(image);
      // The rendering leaves its mapper here, and the loop below uses it to find each object's
      // pixels exactly where they were drawn. If none comes back, nothing is placed; otherwise the
      // reference is released after the loop.
      raster.mapper_copy = &copy;
      const RECT client{0, 0, width - 1, height - 1};
      if (raster.dc) document->RenderPageArea(raster, &client, page, &area, nullptr);
    }
    for (void* at = list.head; copy && at; at = KbaListNext(at)) {
      const auto* record = static_cast<const RasterObjectRecord*>(at);
      if (record->flags & kRasterRecordSkip) continue;
      RECT cut{};
      copy->TransformRects(&record->rect, &cut, 1, nullptr, nullptr, 0);
      // Objects can reach past the page area, so the cut is held within the image.
      cut = {std::max<LONG>(cut.left, 0), std::max<LONG>(cut.top, 0), std::min<LONG>(cut.right, width - 1),
             std::min<LONG>(cut.bottom, height - 1)};
      HIMAGE crop = KIMCropImage(image, cut, 0);
      if (!crop) continue;
      // The sink's drawing box has 720 units to the inch, so at 96 pixels per inch a pixel is 7.5
      // units and pixel 100 lands at 750. The place is taken from the clipped cut, so it matches
      // the pixels actually cropped.
      const double scale = 720.0 / resolution;
      const RECT placed{Rounded(cut.left * scale), Rounded(cut.top * scale), Rounded(cut.right * scale),
                        Rounded(cut.bottom * scale)};
      sink->PlaceImage(crop, placed, -1);
      // The crop remains this loop's to delete and exists only for the duration of PlaceImage.
      KIMDeleteImage(crop);
    }
    if (copy) copy->Release();
    KIMDeleteImage(image);
  }
  KbaListFreeAll(&list);
}

// A metafile's logical page for a document area: the area scaled to at most 32000 units on its
// longer side, a margin of a hundredth of it all round, and the document-unit size of the
// whole page for a metafile picture.
struct MetafilePage {
  SIZE extent;
  RECT client;
  SIZE document_size;
};

MetafilePage MetafilePageOf(const RECT& area) {
  // An empty side counts as 1 so that the scale below does not divide by zero.
  const double width = std::max(std::abs(area.right - area.left), 1), height = std::max(std::abs(area.bottom - area.top), 1);
  // The smaller ratio keeps the proportions and fits both sides; small areas are scaled up as
  // well. The limit stays within the signed 16-bit coordinates of a Windows metafile. An area of
  // 210000 by 297000 becomes 22626 by 32000.
  const double scale = std::min(32000 / width, 32000 / height);
  const auto w = static_cast<LONG>(width * scale + 0.5), h = static_cast<LONG>(height * scale + 0.5);
  const auto mx = static_cast<LONG>((w - 1) / 100.0 + 0.5), my = static_cast<LONG>((h - 1) / 100.0 + 0.5);
  // For that 22626 by 32000 page the margins are 226 and 320, which gives a client rectangle from
  // 226, 320 to 22399, 31679.
  const RECT client{mx, my, w - mx - 1, h - my - 1};
  // Enlarges the area's size by the ratio of the whole page to the client part, so the margins
  // count: 210000 wide becomes 214281.
  const SIZE document{Rounded((w - 1.0) / (client.right - client.left) * width),
                      Rounded((h - 1.0) / (client.bottom - client.top) * height)};
  return {{w, h}, client, document};
}

// The output drawn into a metafile DC: no paper, bitmaps, matrix or sink.
PageOutput MetafileOutput(const PageOutput& output, HDC dc) {
  // Clears only the paper and the mask DC; DrawPageToDC, through which both metafile paths go,
  // removes the bitmaps, matrix and sink.
  PageOutput into = output;
  into.dc = dc;
  into.paper = nullptr;
  into.mask_dc = nullptr;
  return into;
}

}  // namespace

LONG HundredthsOfMillimetre(LONG units) { return Rounded(units * 2540.0 / kUnitsPerInch); }

ExportPageBoxes ExportBoxesOf(const RECT& area) {
  const double width = std::abs(area.right - area.left), height = std::abs(area.bottom - area.top);
  LONG wp = Rounded(width * 72 / kUnitsPerInch), hp = Rounded(height * 72 / kUnitsPerInch);
  // A page too large for the media box is divided by ten until both sides fit: 20000 by 500 points
  // becomes 2000 by 50. The drawing box is not reduced with it.
  while (wp > kLargestMediaSide || hp > kLargestMediaSide) {
    wp = Rounded(wp / 10.0);
    hp = Rounded(hp / 10.0);
  }
  // The media box is in points and the drawing box in tenths of a point. An area of 210000 by
  // 297000 gives 595 by 842 and 5953 by 8419.
  return {{0, 0, wp, hp}, {0, 0, Rounded(width / kUnitsPerInch * 720), Rounded(height / kUnitsPerInch * 720)}};
}

HRESULT ExportPageToSink(CKWDoc* document, CExportBase* sink, int page, const RECT& area, const DeviceRecord& device,
                         uint32_t decoration, uint32_t options, uint32_t resolution, PageObjectCallback callback,
                         void* data) {
  if (!document || !sink) return E_INVALIDARG;
  // The default applies to the raster objects alone; the vector drawing below receives the
  // resolution as it was passed, 0 included.
  const uint32_t raster_resolution = resolution ? resolution : kDefaultRasterResolution;
  HDC memory = CreateCompatibleDC(nullptr);
  if (!memory) return E_OUTOFMEMORY;
  const ExportPageBoxes boxes = ExportBoxesOf(area);
  CStdNode* node = document->GetPage(page);
  if (!node) return E_INVALIDARG;  // a page the document does not have, never a blank sheet
  // The page stays active through both the vector and the raster pass and is released only after
  // EndPage.
  document->ActivatePage(node);
  sink->BeginPage(boxes.media, boxes.drawing);
  PageOutput vector = PageOutputOn(memory, device, decoration, options, resolution, callback, data);
  vector.sink = sink;
  const HRESULT drawn = document->RenderPageArea(vector, &boxes.drawing, page, &area, nullptr);
  // Follows the vector drawing so that the images lie on top of it, and must come before EndPage
  // to land on this page.
  PlaceRasterObjects(document, sink, page, area, device, decoration, options, raster_resolution);
  sink->EndPage();
  document->DeactivatePage(node);
  DeleteDC(memory);
  // The vector drawing's result is returned only now, so that a failed drawing still ends the
  // page, deactivates it and deletes the DC.
  return drawn;
}

HRESULT CKWDoc::DrawPageToDC(const PageOutput& output, const RECT* client, int page, const RECT* area,
                             const RECT* clip) {
  PageOutput on_dc = output;
  // Works on a copy, so a caller may pass an output filled for other targets; only its DC and the
  // drawing settings are to count here.
  on_dc.bitmap = on_dc.mask_bitmap = on_dc.second = nullptr;
  on_dc.matrix = nullptr;
  on_dc.sink = nullptr;
  on_dc.mapper_copy = nullptr;
  return RenderPageArea(on_dc, client, page, area, clip);
}

HRESULT CKWDoc::DrawPageToBitmaps(const PageOutput& output, const RECT* client, int page, const RECT* area,
                                  const RECT* clip) {
  const kp::gdi::BitmapDC target(output.bitmap), mask(output.mask_bitmap), second(output.second);
  // A DC is missed only where a bitmap was given; an absent bitmap is allowed and simply leaves
  // its DC null.
  if (output.bitmap && !target.Get()) return E_OUTOFMEMORY;
  if ((output.mask_bitmap && !mask.Get()) || (output.second && !second.Get())) return E_OUTOFMEMORY;
  PageOutput into = output;
  // The DCs belong to the local wrappers and end with this method, so the drawing must finish
  // before it returns.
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

HRESULT CKWDoc::DrawPageToMetafile(const PageOutput& output, int page, const RECT* area, const RECT* clip,
                                   HMETAFILE* out, SIZE* size) {
  if (!out || !area) return E_INVALIDARG;
  *out = nullptr;
  const MetafilePage logical = MetafilePageOf(*area);
  // No file name, so the metafile is kept in memory.
  HDC dc = CreateMetaFileW(nullptr);
  if (!dc) return E_OUTOFMEMORY;
  SetMapMode(dc, MM_ANISOTROPIC);
  // Only the window is set, since the program that plays a Windows metafile chooses the viewport
  // and with it the final size.
  SetWindowExtEx(dc, logical.extent.cx, logical.extent.cy, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  if (size) *size = logical.document_size;
  const HRESULT drawn = DrawPageToDC(MetafileOutput(output, dc), &logical.client, page, area, clip);
  // Closing comes before the result is looked at, because it is what ends the metafile DC. After a
  // failed drawing the handle it yields is deleted, and the out value stays null.
  HMETAFILE metafile = CloseMetaFile(dc);
  if (FAILED(drawn) || !metafile) {
    if (metafile) DeleteMetaFile(metafile);
    return FAILED(drawn) ? drawn : E_OUTOFMEMORY;
  }
  *out = metafile;
  return drawn;
}

HRESULT CKWDoc::DrawPageToEnhMetafile(const PageOutput& output, int page, const RECT* area, const RECT* clip,
                                      HENHMETAFILE* out) {
  if (!out || !area) return E_INVALIDARG;
  *out = nullptr;
  const MetafilePage logical = MetafilePageOf(*area);
  // The frame is the area moved to the origin, in hundredths of a millimetre; the screen says
  // how many of them a pixel holds.
  const RECT frame{0, 0, HundredthsOfMillimetre(std::abs(area->right - area->left)),
                   HundredthsOfMillimetre(std::abs(area->bottom - area->top))};
  HDC screen = CreateCompatibleDC(nullptr);
  if (!screen) return E_OUTOFMEMORY;
  // Hundredths of a millimetre per pixel: a screen 508 mm wide with 1920 pixels gives 26.46.
  const double pixel_x = GetDeviceCaps(screen, HORZSIZE) * 100.0 / GetDeviceCaps(screen, HORZRES);
  const double pixel_y = GetDeviceCaps(screen, VERTSIZE) * 100.0 / GetDeviceCaps(screen, VERTRES);
  HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
  // The screen DC serves only as the reference for the frame and the pixel size, so it can go as
  // soon as the metafile DC has been made.
  DeleteDC(screen);
  if (!dc) return E_OUTOFMEMORY;
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, logical.extent.cx, logical.extent.cy, nullptr);
  // Maps the logical page onto the frame in screen pixels. A frame 21000 wide at 26.46 per pixel
  // is 794 pixels, and the extent is set to 793.
  SetViewportExtEx(dc, static_cast<int>(frame.right / pixel_x + 0.5) - 1, static_cast<int>(frame.bottom / pixel_y + 0.5) - 1,
                   nullptr);
  const HRESULT drawn = DrawPageToDC(MetafileOutput(output, dc), &logical.client, page, area, clip);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  if (FAILED(drawn) || !metafile) {
    if (metafile) DeleteEnhMetaFile(metafile);
    return FAILED(drawn) ? drawn : E_OUTOFMEMORY;
  }
  *out = metafile;
  return drawn;
}

HRESULT CKWDoc::ExportPages(CExportBase* sink, const int* pages, int count, const DeviceRecord& device,
                            uint32_t decoration, uint32_t options, uint32_t resolution, PageObjectCallback callback,
                            void* data) {
  if (!sink || (count > 0 && !pages)) return E_INVALIDARG;
  DeviceRecord record = device;
  // The low byte becomes 7 and the bits above it stay: 0x123 turns into 0x107. The change is made
  // in a copy, so the caller's record is untouched.
  record[1] = (record[1] & ~0xF8u) | 7;
  // One rectangle, copied before the loop, serves as the area of every page in the list.
  const RECT area = *GetPageRect();
  // The first page that fails ends the export with its failure, so that the caller throws the
  // unfinished file away instead of taking it for a whole one.
  for (int i = 0; i < count; ++i) {
    const HRESULT exported =
        ExportPageToSink(this, sink, pages[i], area, record, decoration, options, resolution, callback, data);
    if (FAILED(exported)) return exported;
  }
  return S_OK;
}
