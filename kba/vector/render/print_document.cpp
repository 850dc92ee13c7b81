// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/print_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kba/font_services.h"
#include "kba/kim.h"
#include "kba/kstring.h"
#include "kba/orv_view.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/document/document_objects.h"
#include "kba/vector/document/virtual_layers.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/model/view_mapper.h"
#include "kba/vector/pen/stroke_call.h"
#include "kba/vector/render/page_render.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/print/print_job.h"
#include "platform/win/text.h"

namespace {

// Prints document pages on a printer DC, or answers queries about steps, tile counts and tile
// sizes through the same parameters. CKWDoc::Print checks its input, creates a mapper and runs a
// PrintJob for each copy and page, through Tiles for posters and tile queries and through Page
// otherwise. Both set the mapper's client and view before calling Pass, which chooses between
// Direct and Banded; these draw through RenderOnto. The mapper, device_ and params_ are shared by
// all these steps, so temporary changes to the first two are undone, and query answers return in
// the column and row fields.
constexpr double kUnitsPerInch = 25400;
constexpr int kBandPixels = 400;
// The margin a drawing's box is widened by when it is fitted or centred.
constexpr LONG kBoxMargin = 1000;

// The values fill the structure by position, so their order has to match its fields.
tagORVPRINTERCAPS CapsOf(HDC dc) {
  return {GetDeviceCaps(dc, HORZSIZE),      GetDeviceCaps(dc, VERTSIZE),       GetDeviceCaps(dc, HORZRES),
          GetDeviceCaps(dc, VERTRES),       GetDeviceCaps(dc, LOGPIXELSX),     GetDeviceCaps(dc, LOGPIXELSY),
          GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT), GetDeviceCaps(dc, PHYSICALOFFSETX),
          GetDeviceCaps(dc, PHYSICALOFFSETY)};
}

// The unprintable margins of the paper in inches.
struct Margins {
  double left, top, right, bottom;
};
// The right and bottom margins are what remains of the paper. At 600 dpi, a width of 5100, an
// offset of 150 and 4800 printable pixels give 8.5 - 0.25 - 8 = 0.25 inch. Resolutions below 1 are
// raised to 1 to avoid dividing by zero.
Margins MarginsOf(const tagORVPRINTERCAPS& c) {
  const double dx = std::max(c.dpi_x, 1), dy = std::max(c.dpi_y, 1);
  const double left = c.offset_x / dx, top = c.offset_y / dy;
  return {left, top, c.physical_width / dx - left - c.horz_res / dx, c.physical_height / dy - top - c.vert_res / dy};
}

// One call of CKWDoc::Print: the printer, the parameters and the page mapper.
class PrintJob {
 public:
  PrintJob(CKWDoc* document, HDC dc, const DeviceRecord& device, tagORVPRINTPARAMS& params, const char* name,
           PageObjectCallback callback, void* data, CMapper* mapper, IOrvStyleManager* styles)
      : document_(document), dc_(dc), device_(device), params_(params), name_(name), callback_(callback),
        data_(data), mapper_(mapper), styles_(styles), caps_(CapsOf(dc)), margins_(MarginsOf(caps_)),
        decoration_(document->GetPrintDecorationFlags(0)) {}

  HRESULT Page(int page);
  HRESULT Tiles(int page);

 private:
  bool Query() const { return params_.flags & kPrintQuery; }
  // Both bits are required, since the counting bit alone does not make a query.
  bool StepQuery() const { return (params_.flags & (kPrintQuery | kPrintCountSteps)) == (kPrintQuery | kPrintCountSteps); }
  int DpiX() const { return std::max(caps_.dpi_x, 1); }
  // The printable height in pixels of the horizontal resolution.
  int SquareHeight() const { return caps_.vert_res * DpiX() / std::max(caps_.dpi_y, 1); }
  void ResetZoom() { mapper_->ZoomSet(static_cast<unsigned>(DpiX()), 1, 1); }
  uint32_t PageOptions() const {
    return (document_->GetMPPrintable() ? 0 : kPageWithoutMaster) | (params_.flags & kPrintSelection ? kPageMarkedOnly : 0);
  }
  // The box of the page's objects widened by the margin when the drawing is fitted or centred,
  // else the page; false for a fitted or centred page without objects.
  bool DrawingBox(int page, RECT* box) const;
  HRESULT Pass(int page, const RECT& clip, uint32_t options, bool start_page);
  HRESULT Direct(int page, const RECT& clip, uint32_t options);
  HRESULT Banded(int page, const RECT& clip, uint32_t options);
  HRESULT RenderOnto(HDC dc, HBITMAP bitmap, const DeviceRecord& device, int page, const RECT& clip, uint32_t options,
                     uint32_t resolution);
  bool TileChosen(int column, int row) const;
  void TileMarks(const RECT& content, int column, int row, bool last_column, bool last_row, HFONT across, HFONT turned);

  CKWDoc* document_;
  HDC dc_;
  DeviceRecord device_;
  tagORVPRINTPARAMS& params_;
  const char* name_;
  PageObjectCallback callback_;
  void* data_;
  CMapper* mapper_;
  IOrvStyleManager* styles_;
  tagORVPRINTERCAPS caps_;
  // Has to stay declared after caps_, because members are initialised in declaration order and
  // this one is computed from it.
  Margins margins_;
  uint32_t decoration_;
};

bool PrintJob::DrawingBox(int page, RECT* box) const {
  *box = *document_->GetPageRect();
  if (!(params_.flags & (kPrintFit | kPrintCentre))) return true;
  const uint32_t walk = (params_.flags & kPrintSelection ? 384 : 128) | (document_->GetMPPrintable() ? 4 : 0);
  RECT bounds{};
  // On false the box still holds the page rectangle, which Tiles uses as its clip without looking
  // at the result.
  if (!KvdObjectsBounds(document_, styles_, document_->GetPage(page), walk, nullptr, nullptr, &bounds)) return false;
  *box = {bounds.left - kBoxMargin, bounds.top - kBoxMargin, bounds.right + kBoxMargin, bounds.bottom + kBoxMargin};
  return true;
}

HRESULT PrintJob::Page(int page) {
  RECT view{};
  // A fitted or centred page without objects succeeds without starting a sheet, so the page loop
  // goes on.
  if (!DrawingBox(page, &view)) return S_OK;
  // Copied before the view is moved for the margins, so the clip stays the page or drawing box
  // itself.
  const RECT clip = view;
  ResetZoom();
  const uint32_t flags = params_.flags;
  if (!(flags & kPrintFit)) {
    if (flags & kPrintCentre) {
      // The paper covers more document units at a smaller zoom: 50 gives a factor of 2. A zoom
      // that is not positive counts as 100.
      const double e = 100.0 / (params_.zoom > 0 ? params_.zoom : 100);
      const auto centre = [&](LONG& low, LONG& high, int physical, int dpi, double low_margin, double high_margin) {
        // Half the box minus half the paper. At zoom 100, a box from 0 to 100000 on paper 8.5
        // inches wide gives 50000 - 107950 = -57950; a low margin of 0.25 inch adds 6350, so low
        // becomes -51600.
        const LONG f = std::abs(high - low) / 2 - static_cast<LONG>(physical / double(std::max(dpi, 1)) * kUnitsPerInch * e * 0.5);
        low += f + static_cast<LONG>(low_margin * kUnitsPerInch * e);
        high += f - static_cast<LONG>(high_margin * kUnitsPerInch * e);
      };
      centre(view.left, view.right, caps_.physical_width, caps_.dpi_x, margins_.left, margins_.right);
      centre(view.top, view.bottom, caps_.physical_height, caps_.dpi_y, margins_.top, margins_.bottom);
    } else {
      // Device pixel 0 lies inside the paper by the unprintable margin, so the view starts that
      // far into the page: 0.25 inch is 6350 units.
      view.left += static_cast<LONG>(margins_.left * kUnitsPerInch);
      view.top += static_cast<LONG>(margins_.top * kUnitsPerInch);
      view.right -= static_cast<LONG>(margins_.right * kUnitsPerInch);
      view.bottom -= static_cast<LONG>(margins_.bottom * kUnitsPerInch);
    }
  }
  // The height is converted to the horizontal resolution, so one zoom serves both axes: 3000 rows
  // at 300 dpi count as 6000 beside a horizontal 600 dpi.
  const RECT client{0, 0, caps_.horz_res, SquareHeight()};
  mapper_->SetClient(&client);
  if (flags & kPrintFit) {
    mapper_->ZoomRect(&view, 0);
  } else {
    mapper_->SetView(&view);
    const unsigned zoom = static_cast<unsigned>(params_.zoom > 0 ? params_.zoom : 100);
    // At zoom 100 this is the same ratio that ResetZoom sets.
    mapper_->ZoomSet(zoom * static_cast<unsigned>(DpiX()), 100, 1);
  }
  const uint32_t options = PageOptions();
  if (!(flags & kPrintSeparations)) return Pass(page, clip, options, true);
  const DeviceRecord composite = device_;
  HRESULT result = S_OK;
  constexpr uint32_t kPlates[4] = {kPrintPlateCyan, kPrintPlateMagenta, kPrintPlateYellow, kPrintPlateBlack};
  for (uint32_t i = 0; i < 4 && SUCCEEDED(result); ++i) {
    if (!(flags & kPlates[i])) continue;
    // The plate number replaces the low four bits, 2 for cyan up to 5 for black, starting from the
    // composite record each time. Each chosen plate gets a sheet of its own.
    device_[2] = (composite[2] & ~0xFu) | (2 + i);
    result = Pass(page, clip, options, true);
  }
  // Reached after a failed plate too, so later pages start from the composite record again.
  device_ = composite;
  return result;
}

HRESULT PrintJob::Pass(int page, const RECT& clip, uint32_t options, bool start_page) {
  // Tiles passes false for start_page because it opens the sheet itself and adds marks after the
  // drawing.
  if (!Query() && start_page) StartPage(dc_);
  // Classes below 5 in the low four bits draw directly without asking the document; from 5 up, any
  // answer other than 1 leads to bands.
  const bool direct = (device_[3] & 0xF) < 5 || document_->CanDrawDirect(page, options) == 1;
  const HRESULT result = direct ? Direct(page, clip, options) : Banded(page, clip, options);
  if (!Query() && start_page) EndPage(dc_);
  return result;
}

HRESULT PrintJob::RenderOnto(HDC dc, HBITMAP bitmap, const DeviceRecord& device, int page, const RECT& clip,
                             uint32_t options, uint32_t resolution) {
  PageOutput output = PageOutputOn(dc, device, decoration_, options, resolution, callback_, data_);
  output.bitmap = bitmap;
  const tagPAGEINFO info{name_, page, document_->GetPageCount()};
  return RenderPage(document_, output, &info, mapper_, page, &clip);
}

HRESULT PrintJob::Direct(int page, const RECT& clip, uint32_t options) {
  if (StepQuery()) {
    // A direct page counts as one step, added to what earlier passes have counted.
    params_.column += 1;
    return S_OK;
  }
  // S_FALSE still passes SUCCEEDED, so the loops over pages and plates continue.
  if (Query()) return S_FALSE;
  // The raster resolution limits bands; at class 6 page rendering takes no resolution at all.
  const uint32_t resolution = (device_[3] & 0xF) >= 6 ? 0 : params_.raster_resolution;
  return RenderOnto(dc_, nullptr, device_, page, clip, options, resolution);
}

// The band image and the memory DC it is selected into.
class BandImage {
 public:
  BandImage() : dc_(CreateCompatibleDC(nullptr)) {}
  ~BandImage() {
    // Free needs the DC to deselect the bitmap, so it runs before the DC is deleted.
    Free();
    if (dc_) DeleteDC(dc_);
  }
  BandImage(const BandImage&) = delete;
  BandImage& operator=(const BandImage&) = delete;
  bool Make(int height) {
    // The old image goes first, so previous_ is always the bitmap the DC held before any band
    // image.
    Free();
    image_ = KIMCreateImage(kBandPixels, height, 24);
    if (!image_ || !dc_) return false;
    previous_ = SelectObject(dc_, KIMGetBitmap(image_));
    return true;
  }
  HIMAGE get() const { return image_; }
  HDC dc() const { return dc_; }

 private:
  void Free() {
    if (!image_) return;
    // GDI does not delete a bitmap while it is selected into a DC, so the earlier one is put back
    // first.
    SelectObject(dc_, previous_);
    KIMDeleteImage(image_);
    image_ = 0;
  }
  HDC dc_;
  HIMAGE image_ = 0;
  HGDIOBJ previous_ = nullptr;
};

HRESULT PrintJob::Banded(int page, const RECT& clip, uint32_t options) {
  double s = 1;
  int band = kBandPixels;
  // A raster resolution below the printer's makes each band cover more device pixels. At 600 dpi
  // with a raster of 300, s is 2 and 800 device pixels are rendered into 400 and stretched back.
  // Zero or a higher value keeps one to one.
  if (params_.raster_resolution && static_cast<int>(params_.raster_resolution) < DpiX()) {
    s = DpiX() / static_cast<double>(params_.raster_resolution);
    band = static_cast<int>(s * kBandPixels + 0.5);
  }
  RECT client{};
  mapper_->GetClient(&client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (StepQuery()) {
    // Partial bands count as whole ones: 4800 by 6600 pixels with bands of 800 make 6 * 9 = 54
    // steps.
    params_.column += ((width + band - 1) / band) * ((height + band - 1) / band);
    return S_OK;
  }
  if (Query()) return S_FALSE;
  // A copy, so that only the band rendering sees the bitmap output kind in the low byte.
  DeviceRecord device = device_;
  device[1] = (device[1] & ~0xFFu) | kOutputBitmap;
  BandImage image;
  if (!image.dc() || !image.Make(kBandPixels)) return E_OUTOFMEMORY;
  COrvSmartPtr<IOrvMapper> snapshot;
  // Taken before the loop changes the mapper, because every band's clip has to be computed from
  // the mapping of the whole client area.
  snapshot.Attach(mapper_->CreateOrvMapper(0, 0));
  if (!snapshot) return E_OUTOFMEMORY;
  HRESULT result = S_OK;
  for (int top = client.top; top < client.bottom && SUCCEEDED(result); top += band) {
    const int band_height = std::min(band, static_cast<int>(client.bottom) - top);
    const int used_height = static_cast<int>(band_height / s + 0.5);
    // The image is remade only when the row height changes, normally for the last row: with bands
    // of 800, a height of 6600 leaves 200 device rows, or 100 image rows at s = 2.
    if (KIMHeight(image.get()) != used_height && !image.Make(used_height)) {
      result = E_OUTOFMEMORY;
      break;
    }
    for (int left = client.left; left < client.right && SUCCEEDED(result); left += band) {
      const int band_width = std::min(band, static_cast<int>(client.right) - left);
      const int used_width = static_cast<int>(band_width / s + 0.5);
      // The image is reused from band to band, so the previous one's pixels are overwritten with
      // white first.
      std::memset(KIMGetBits(image.get()), 255, KIMSizeImage(image.get()));
      const RECT pixels{left, top, left + band_width, top + band_height};
      RECT band_clip{};
      snapshot->TransformRects(&pixels, &band_clip, 1, nullptr, nullptr, kMapToDocument);
      const RECT band_client{0, 0, band_width, band_height};
      mapper_->SetClient(&band_client);
      tagTRANSFORMMATRIX2D shift{}, shrink{};
      // The offset is in device pixels and therefore comes before the shrink. With the client at
      // 0, a band starting at 800 and s = 2, device pixel 1000 goes to 200 and then to 100.
      mtMakeOffsetMatrix(&shift, nullptr, client.left - left, client.top - top);
      const POINT offset{client.left - left, client.top - top};
      IOrvMapper* live = mapper_->GetOrvMapper();
      live->Modify(nullptr, &shift, nullptr, &offset, 1.0f);
      shrink = {1 / s, 0, 0, 1 / s, 0, 0};
      live->Modify(nullptr, &shrink, nullptr, nullptr, static_cast<float>(1 / s));
      result = RenderOnto(image.dc(), KIMGetBitmap(image.get()), device, page, band_clip, options, 0);
      // A failed band is not copied to the printer.
      if (FAILED(result)) break;
      // Only used_width columns are read, since a narrower last column still uses the full-width
      // image. Its height already equals used_height, so the source y is 0.
      StretchDIBits(dc_, left, top, band_width, band_height, 0, KIMHeight(image.get()) - used_height, used_width,
                    used_height, KIMGetBits(image.get()),
                    reinterpret_cast<const BITMAPINFO*>(KIMGetBitmapInfoHeader(image.get())), DIB_RGB_COLORS, SRCCOPY);
    }
  }
  // Restores the whole client area after failures as well; TileMarks reads it from the mapper
  // afterwards.
  mapper_->SetClient(&client);
  return result;
}

// Columns and rows count from 1. Without tile lists the parameters' own column and row name the
// single tile; with the list flag set, a missing list chooses no tile.
bool PrintJob::TileChosen(int column, int row) const {
  if (!(params_.flags & kPrintChosenTiles)) return true;
  if (!(params_.flags & kPrintTileLists)) return params_.column == column && static_cast<int>(params_.row) == row;
  for (uint32_t i = 0; i < params_.tile_count && params_.tile_columns && params_.tile_rows; ++i) {
    if (params_.tile_columns[i] == column && params_.tile_rows[i] == row) return true;
  }
  return false;
}

// Leaves its alignment set on the DC; TileMarks saves the earlier one and puts it back.
void TextAt(HDC dc, int x, int y, UINT align, const std::string& text) {
  SetTextAlign(dc, align);
  const std::wstring wide = kp::Utf8ToWide(text);
  TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

void PrintJob::TileMarks(const RECT& content, int column, int row, bool last_column, bool last_row, HFONT across,
                         HFONT turned) {
  const int dpi = DpiX();
  // Tenths of a millimetre turned into pixels: 5, 1 and 4 mm, which at 600 dpi are 118, 23 and 94.
  const int g = dpi * 50 / 254, a = dpi * 10 / 254, b = dpi * 40 / 254;
  RECT client{};
  mapper_->GetClient(&client);
  const int far_x = caps_.horz_res + g, far_y = SquareHeight() + g;
  {
    SelectedObject pen(dc_, GetStockObject(WHITE_PEN), false);
    SelectedObject brush(dc_, GetStockObject(WHITE_BRUSH), false);
    // Four white strips cover whatever the page drew outside the content, so this has to follow
    // the page and precede the marks.
    Rectangle(dc_, -g, -g, far_x, client.top);
    Rectangle(dc_, -g, -g, client.left, far_y);
    Rectangle(dc_, content.right, -g, far_x, far_y);
    Rectangle(dc_, -g, content.bottom, far_x, far_y);
  }
  SelectedObject pen(dc_, GetStockObject(BLACK_PEN), false);
  SelectedObject brush(dc_, GetStockObject(NULL_BRUSH), false);
  const POINT corners[4] = {{content.left, content.top}, {content.right, content.top}, {content.right, content.bottom},
                            {content.left, content.bottom}};
  const auto line = [&](int x0, int y0, int x1, int y1) {
    MoveToEx(dc_, x0, y0, nullptr);
    LineTo(dc_, x1, y1);
  };
  for (int i = 0; i < 4; ++i) {
    const POINT c = corners[i];
    if (params_.flags & kPrintTileCrosses) {
      line(c.x - g, c.y, c.x + g, c.y);
      line(c.x, c.y - g, c.x, c.y + g);
    } else {
      // Without crosses the two strokes point away from the content: left corners go left, top
      // corners go up, and the others go right and down.
      const int sx = (i == 0 || i == 3) ? -1 : 1, sy = i < 2 ? -1 : 1;
      line(c.x, c.y, c.x + sx * g, c.y);
      line(c.x, c.y, c.x, c.y + sy * g);
    }
  }
  CKString overlap;
  overlap.LoadStringW(kPosterOverlapText);
  const std::string text(static_cast<const char*>(overlap));
  const int previous_mode = SetBkMode(dc_, TRANSPARENT);
  const COLORREF previous_colour = SetTextColor(dc_, RGB(0, 0, 0));
  const UINT previous_align = GetTextAlign(dc_);
  HGDIOBJ previous_font = SelectObject(dc_, across);
  char number[32];
  std::snprintf(number, sizeof number, "%i/%i", column, row);
  TextAt(dc_, content.left + g, content.top - a, TA_BASELINE, number);
  const int middle_x = (content.left + content.right) / 2, middle_y = (content.top + content.bottom) / 2;
  TextAt(dc_, middle_x, content.top - a, TA_BASELINE | TA_CENTER, text);
  // Below and to the right the baseline is 4 mm away rather than 1, because the letters rise from
  // it towards the content. These two edges are labelled only on the last row and column.
  if (last_row) TextAt(dc_, middle_x, content.bottom + b, TA_BASELINE | TA_CENTER, text);
  SelectObject(dc_, turned);
  TextAt(dc_, content.left - a, middle_y, TA_BASELINE | TA_CENTER, text);
  if (last_column) TextAt(dc_, content.right + b, middle_y, TA_BASELINE | TA_CENTER, text);
  // The caller deletes both fonts after the loop, so neither may stay selected.
  SelectObject(dc_, previous_font);
  SetTextAlign(dc_, previous_align);
  SetTextColor(dc_, previous_colour);
  SetBkMode(dc_, previous_mode);
}

HRESULT PrintJob::Tiles(int page) {
  const int dpi = DpiX();
  const int g = dpi * 50 / 254;
  // Takes 10 mm (0.3937 inch) off the printable size for the 5 mm strip on each side. At 600 dpi,
  // 4800 pixels are 8 inches, leaving 7.6063 inches or 193200 units.
  const LONG tile_width = static_cast<LONG>((caps_.horz_res / double(dpi) - 0.3937) * kUnitsPerInch);
  const LONG tile_height = static_cast<LONG>((caps_.vert_res / double(std::max(caps_.dpi_y, 1)) - 0.3937) * kUnitsPerInch);
  // The tile size is reported in document units, before the range check and before any font
  // exists.
  if ((params_.flags & (kPrintQuery | kPrintTileSize)) == (kPrintQuery | kPrintTileSize)) {
    params_.column = tile_width;
    params_.row = static_cast<uint32_t>(tile_height);
    return S_OK;
  }
  // The loops below advance by these sizes and would not end with a step of zero or less.
  if (tile_width <= 0 || tile_height <= 0) return E_INVALIDARG;
  const bool count_only = (params_.flags & (kPrintQuery | kPrintCountTiles)) == (kPrintQuery | kPrintCountTiles);
  // The result is negative, 47 - 118 = -71 at 600 dpi, which GDI takes as a character height, here
  // about 3 mm.
  const int font_height = dpi * 20 / 254 - g;
  HFONT across = KvdCreateFontSafe(font_height, 0, 0, 0, 400, 0, 0, 0, "Arial");
  HFONT turned = KvdCreateFontSafe(font_height, 0, 900, 900, 400, 0, 0, 0, "Arial");
  ResetZoom();
  const RECT client{g, g, caps_.horz_res - g, SquareHeight() - g};
  mapper_->SetClient(&client);
  RECT clip{};
  DrawingBox(page, &clip);
  const uint32_t options = PageOptions();
  const RECT area = *document_->GetPageRect();
  HRESULT result = S_OK;
  int columns = 0, rows = 0;
  // Tiles start at the page's top left, and the last ones may reach past its edges. A page 420000
  // wide with tiles of 193200 takes 3 columns.
  for (LONG top = area.top; top < area.bottom && SUCCEEDED(result); top += tile_height) {
    ++rows;
    columns = 0;
    for (LONG left = area.left; left < area.right && SUCCEEDED(result); left += tile_width) {
      ++columns;
      // Both counters have already moved, so skipped tiles keep their numbers and a count query
      // runs through the whole grid.
      if (count_only || !TileChosen(columns, rows)) continue;
      const RECT tile{left, top, left + tile_width, top + tile_height};
      mapper_->SetView(&tile);
      if (StepQuery()) {
        result = Pass(page, clip, options, false);
        continue;
      }
      StartPage(dc_);
      result = Pass(page, clip, options, false);
      const bool last_column = tile.right >= area.right, last_row = tile.bottom >= area.bottom;
      // On the last column and row the content ends at the page edge, not at the client edge, so
      // the marks enclose only what belongs to the page.
      const RECT content{client.left, client.top, last_column ? mapper_->DBtoVWx(area.right) : client.right,
                         last_row ? mapper_->DBtoVWy(area.bottom) : client.bottom};
      TileMarks(content, columns, rows, last_column, last_row, across, turned);
      EndPage(dc_);
    }
  }
  KvdDeleteFontSafe(across);
  KvdDeleteFontSafe(turned);
  if (count_only) {
    params_.column = columns;
    params_.row = static_cast<uint32_t>(rows);
  }
  return result;
}

}  // namespace

bool CKWDoc::GetMPPrintable() { return aggregate_->Document().PageSetup().display & kDisplayMasterPagePrinted; }

uint32_t CKWDoc::GetPrintDecorationFlags(uint32_t flags) {
  const tagORVPAGESETUP& setup = aggregate_->Document().PageSetup();
  const auto set = [&](bool on, uint32_t bits) { flags = on ? flags | bits : flags & ~bits; };
  set(setup.display & kDisplayMasterPagePrinted, kDrawMasterPage);
  set(setup.display & kDisplayPageOption, kDrawPage);
  const uint32_t marks = kDrawRegistrationMarks | kDrawCropMarks | kDrawPageInfo | kDrawDate | kDrawColourBars;
  // The marks are cleared whatever the caller passed and come back only through the element mask,
  // when that option is on. Other incoming bits are kept.
  flags &= ~marks;
  if (setup.display & kDisplayElementsOption) flags |= KvdDisplayElementBits(setup.element_mask);
  return flags;
}

HRESULT CKWDoc::Print(HDC printer, const DeviceRecord* device, tagORVPRINTPARAMS* params, const char* name,
                      PageObjectCallback callback, void* data) {
  if (!printer || !params) return E_INVALIDARG;
  const bool query = params->flags & kPrintQuery;
  // A query can do without a device record; printing cannot.
  if (!device && !query) return E_INVALIDARG;
  // The passes add to this field, so a step query has to start from zero.
  if ((params->flags & (kPrintQuery | kPrintCountSteps)) == (kPrintQuery | kPrintCountSteps)) params->column = 0;
  CMapper* mapper = CreateOutputMapper(nullptr, nullptr);
  if (!mapper) return E_OUTOFMEMORY;
  // Written back to the caller's parameters, so zero copies print as one.
  if (params->copies == 0) params->copies = 1;
  COrvSmartPtr<IOrvDocument> document;
  COrvSmartPtr<IUnknown> identity;
  identity.Attach(GetKWDocIUnknown());
  if (identity) identity->QueryInterface(IID_IOrvDocument, reinterpret_cast<void**>(&document));
  COrvSmartPtr<IOrvStyleManager> styles;
  if (document) document->GetStyleManager(&styles);
  // With the caller's document flag, starting and ending the print document is left to the caller.
  const bool own_document = !query && !(params->flags & kPrintCallerDocument);
  if (own_document) {
    const DOCINFOA info{sizeof(DOCINFOA), name, nullptr, nullptr, 0};
    StartDocA(printer, &info);
  }
  // The substitute record has class 4 in its fourth entry, so a query without a device follows the
  // direct path and counts one step per pass.
  PrintJob job(this, printer, device ? *device : DeviceRecord{24, 0, 1, 4, 0, 0}, *params, name, callback, data,
               mapper, styles.get());
  const bool tiles = (params->flags & kPrintPoster) ||
                     (params->flags & (kPrintQuery | kPrintCountTiles)) == (kPrintQuery | kPrintCountTiles) ||
                     (params->flags & (kPrintQuery | kPrintTileSize)) == (kPrintQuery | kPrintTileSize);
  const bool steps_only = (params->flags & (kPrintQuery | kPrintCountSteps)) == (kPrintQuery | kPrintCountSteps);
  HRESULT result = S_OK;
  for (uint32_t copy = 0; copy < params->copies && SUCCEEDED(result); ++copy) {
    for (uint32_t page = params->first_page; page <= params->last_page && SUCCEEDED(result); ++page) {
      result = tiles ? job.Tiles(static_cast<int>(page)) : job.Page(static_cast<int>(page));
      // A step query covers one copy of the first page only.
      if (steps_only) break;
    }
    if (steps_only) break;
  }
  mapper->Release();
  // Runs after a failed page too, so a print document started here is ended here.
  if (own_document) EndDoc(printer);
  return result;
}
