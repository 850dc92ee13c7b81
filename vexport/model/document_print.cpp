// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/document_print.h"

#include <cmath>
#include <cstring>
#include <string>

#include "kba/kim.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/print/print_job.h"
#include "vexport/model/document.h"
#include "vexport/model/document_face.h"
#include "vexport/model/units.h"
#include "vexport/objects/bound_rect.h"
#include "vexport/view/doc_mapper.h"
#include "vexport/view/font_checks.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Side of a compositing band in the mapper's device pixels. PrintBand counts with it and
// DrawBanded steps by it, so both must use this one value for the count to match the work done.
constexpr int32_t kBand = 400;
constexpr int32_t kPostScript = 3;
constexpr int32_t kCompositingQuality = 5;
constexpr char kCutHere[] = "IDS_PRINT_CUTHERE";

// What the printer context tells of its page, once per job.
struct tagDEVICERECORD {
  int32_t horz_size, vert_size, horz_res, vert_res, lpx, lpy, physical_width, physical_height, offset_x, offset_y;
};

tagDEVICERECORD ReadDevice(HDC dc) {
  // The two resolutions are held at 1 or more because the code divides by them throughout.
  return {GetDeviceCaps(dc, HORZSIZE),      GetDeviceCaps(dc, VERTSIZE),       GetDeviceCaps(dc, HORZRES),
          GetDeviceCaps(dc, VERTRES),       std::max(1, GetDeviceCaps(dc, LOGPIXELSX)),
          std::max(1, GetDeviceCaps(dc, LOGPIXELSY)), GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT),
          GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY)};
}

void Text(HDC dc, int32_t x, int32_t y, const std::string& text) {
  // Each byte becomes one wide character, which suits the ASCII digits and labels drawn here but
  // would not decode UTF-8.
  const std::wstring wide(text.begin(), text.end());
  TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

void Line(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// One print job: the document, the printer, the record and what drawing needs.
class PrintJob {
 public:
  // All pointers are borrowed. PrintDocument owns the unit and the mapper and frees them after the
  // last page, so the job must not be used beyond that.
  PrintJob(CKWDoc* document, HDC dc, tagORVRENDERINFO* info, tagORVPRINTRECORD* record, const tagPAGEDRAWING* drawing,
           view::CScrMapper* mapper, tagUNIT* unit, void (*step)(void*), void* step_data)
      : document_(document), dc_(dc), info_(info), record_(record), drawing_(drawing), mapper_(mapper), unit_(unit),
        step_(step), step_data_(step_data), device_(ReadDevice(dc)) {}

  HRESULT PrintPageFitted(int32_t page, uint32_t draw_flags);
  HRESULT PrintPageTiled(int32_t page, uint32_t draw_flags);

 private:
  HRESULT PrintBand(int32_t page, uint32_t draw_flags, uint32_t content, HRGN clip, const RECT& area, bool start_page);
  HRESULT DrawBanded(const tagPAGEDRAW& draw, const RECT& area);
  bool Counting() const { return (record_->flags & kPrintCounting) != 0; }
  bool CountingSheets() const { return Counting() && (record_->flags & kPrintCountSheets) != 0; }
  RECT DeviceRect() const {
    // The height is converted to the horizontal resolution, so the mapper can work with square
    // pixels. At 600 x 1200 dpi, 13200 device rows become 6600, and the extents set in PrintBand
    // stretch them back.
    return {0, 0, device_.horz_res, device_.vert_res * device_.lpx / device_.lpy};
  }
  void DrawCutMarks(const RECT& content, int32_t column, int32_t row, bool last_column, bool last_row, HFONT font,
                    HFONT vertical);

  CKWDoc* document_;
  HDC dc_;
  tagORVRENDERINFO* info_;
  tagORVPRINTRECORD* record_;
  const tagPAGEDRAWING* drawing_;
  view::CScrMapper* mapper_;
  tagUNIT* unit_;
  void (*step_)(void*);
  void* step_data_;
  tagDEVICERECORD device_;
};

// Chooses the part of the document that the sheet shows, sets the mapper to it and hands the
// drawing to PrintBand, once or once per colour plate.
HRESULT PrintJob::PrintPageFitted(int32_t page, uint32_t draw_flags) {
  CNode* node = document_->GetPage(static_cast<uint32_t>(page));
  if (node == nullptr) return E_INVALIDARG;
  const int32_t flags = record_->flags;
  const bool fit = (flags & kPrintFit) != 0;
  RECT area = document_->GetAttachedData()->page;
  if (fit || (flags & kPrintCentre) != 0) {
    tagBOUNDRECT bounds;
    // Bit 2 limits the bounds to selected objects and bit 1 leaves the master page out, so the
    // measured area matches what will be drawn.
    const uint32_t which = ((flags & kPrintSelectedOnly) != 0 ? 2u : 0u) | (document_->IsMasterShown(node) ? 0u : 1u);
    // With nothing to measure the page gives no sheet, and 0 lets the job go on with the next
    // page.
    if (document_->GetObjectsBounds(node, which, &bounds) == 0) return 0;
    // A border of 1000 document units is added on each side of the objects.
    area = {bounds.left - 1000, bounds.top - 1000, bounds.right + 1000, bounds.bottom + 1000};
  }
  mapper_->ZoomSet(static_cast<uint32_t>(device_.lpx), 1, 0);
  const RECT device = DeviceRect();
  if (!fit) {
    // Margins the printer cannot reach, in inches. With a physical width of 5100, an offset of 150
    // and 4800 printable dots at 600 dpi, left is 0.25 and right is 8.5 - 0.25 - 8 = 0.25.
    const double left = static_cast<double>(device_.offset_x) / device_.lpx;
    const double right = static_cast<double>(device_.physical_width) / device_.lpx - left -
                         static_cast<double>(device_.horz_res) / device_.lpx;
    const double top = static_cast<double>(device_.offset_y) / device_.lpy;
    const double bottom = static_cast<double>(device_.physical_height) / device_.lpy - top -
                          static_cast<double>(device_.vert_res) / device_.lpy;
    const int32_t l = mapper_->absUStoDBx(left, unit_), r = mapper_->absUStoDBx(right, unit_);
    const int32_t t = mapper_->absUStoDBy(top, unit_), b = mapper_->absUStoDBy(bottom, unit_);
    if ((flags & kPrintCentre) != 0) {
      // At 50 percent k is 2, so the sheet covers twice the paper's size in document units. For
      // paper 8000 wide and objects 4000 wide, gx is 8000 - 2000 = 6000.
      const double k = 100.0 / record_->scale;
      const RECT& paper = document_->GetAttachedData()->page;
      const int32_t gx = static_cast<int32_t>((paper.right - paper.left) * k / 2) - std::abs(area.right - area.left) / 2;
      const int32_t gy = static_cast<int32_t>((paper.bottom - paper.top) * k / 2) - std::abs(area.bottom - area.top) / 2;
      // Moving both edges out by gx widens 4000 to 16000, the whole scaled paper with the objects
      // in its middle. The margins, scaled by the same k, are then taken off so that the view
      // matches the printable area.
      area.left += static_cast<int32_t>(l * k) - gx;
      area.right -= static_cast<int32_t>(r * k) + gx;
      area.top += static_cast<int32_t>(t * k) - gy;
      area.bottom -= static_cast<int32_t>(b * k) + gy;
    } else {
      // Without centring, the margins are cut from the page itself, so objects land at their true
      // distance from the paper's edge.
      area = {area.left + l, area.top + t, area.right - r, area.bottom - b};
    }
  }
  mapper_->SetClient(&device);
  if (fit) {
    // Fitting takes its zoom from the rectangle alone, so neither the margins nor the record's
    // scale play a part.
    mapper_->ZoomRect(&area, 0);
  } else {
    mapper_->SetView(&area);
    const auto scale = static_cast<int32_t>(record_->scale);
    // The two numbers form a ratio: 50 percent at 600 dpi gives 30000 / 100, that is 300. At 100
    // percent the zoom set earlier already holds.
    if (record_->scale != 100.0f) mapper_->ZoomSet(static_cast<uint32_t>(device_.lpx * scale), 100, 0);
  }
  const uint32_t content = (document_->IsMasterShown(node) ? 0u : kContentNoMaster) |
                           ((flags & kPrintSelectedOnly) != 0 ? kContentSelectedOnly : 0u);
  if ((flags & kPrintSeparations) == 0) return PrintBand(page, draw_flags, content, nullptr, area, true);
  HRESULT result = 0;
  const struct {
    int32_t flag, mode;
  } plates[] = {{0x02, 2}, {0x04, 3}, {0x08, 4}, {0x10, 5}};
  // Every plate whose bit is set becomes a sheet of its own. Flags 0x13 hold the separations bit
  // with 0x02 and 0x10, so two sheets follow, in modes 2 and 5. With no plate bit set nothing is
  // printed.
  for (const auto& plate : plates) {
    if ((flags & plate.flag) == 0) continue;
    if (info_ != nullptr && drawing_->set_colour_mode != nullptr) drawing_->set_colour_mode(info_, plate.mode);
    result = PrintBand(page, draw_flags, content, nullptr, area, true);
    if (result < 0) return result;
  }
  return result;
}

// Draws or counts what the mapper currently shows, so client and view must be set first. Pass
// start_page as false when the caller opens and closes the sheet itself, as the tiled path does to
// add its marks.
HRESULT PrintJob::PrintBand(int32_t page, uint32_t draw_flags, uint32_t content, HRGN clip, const RECT& area,
                            bool start_page) {
  // Drawing goes straight to the printer unless high quality is asked for, the output is not
  // PostScript and the page needs more than vectors. The null test on info_ must stay first:
  // counting may run without it, and the later calls use it.
  const bool direct = info_ == nullptr || drawing_->quality == nullptr || drawing_->quality(info_) < kCompositingQuality ||
                      RenderKind(info_) == kPostScript || drawing_->vector_only == nullptr ||
                      drawing_->vector_only(document_, page, content) != 0;
  if (Counting()) {
    if (!CountingSheets()) return 0;
    RECT device{};
    mapper_->GetClient(&device);
    const int32_t w = device.right - device.left, h = device.bottom - device.top;
    // Partial bands count as whole ones. An area of 4800 x 6600 gives 12 x 17 = 204 bands, while
    // direct drawing adds 1.
    record_->sheet_count += direct ? 1 : ((w + kBand - 1) / kBand) * ((h + kBand - 1) / kBand);
    return 0;
  }
  if (start_page) StartPage(dc_);
  SetMapMode(dc_, MM_ANISOTROPIC);
  // Logical units are the mapper's square pixels. Horizontally one unit is one dot; vertically it
  // is lpy / lpx dots, which undoes the conversion in DeviceRect.
  SetWindowExtEx(dc_, 1, device_.lpx, nullptr);
  SetViewportExtEx(dc_, 1, device_.lpy, nullptr);
  const tagPAGEDRAW draw{document_, nullptr, page, mapper_, nullptr, nullptr, clip, info_,
                         draw_flags, content, record_->extra, step_, step_data_};
  const HRESULT result = direct ? drawing_->mapped(draw, dc_, area) : DrawBanded(draw, area);
  // The sheet is closed even when drawing failed, so each StartPage has its EndPage.
  if (start_page) EndPage(dc_);
  return result;
}

// Composes the page in memory, one band at a time, and copies each band to the printer. The
// complete drawing is replayed for every band with a shifted origin, so only one small image is
// held at a time.
HRESULT PrintJob::DrawBanded(const tagPAGEDRAW& draw, const RECT& area) {
  RECT device{};
  mapper_->GetClient(&device);
  HDC memory = CreateCompatibleDC(dc_);
  HIMAGE image = memory != nullptr ? KIMCreateImage(kBand, kBand, 24) : 0;
  if (image == 0) {
    if (memory != nullptr) DeleteDC(memory);
    return E_OUTOFMEMORY;
  }
  int32_t image_height = kBand;
  HRESULT result = S_OK;
  for (int32_t row = device.top; row < device.bottom && result >= 0; row += kBand) {
    const int32_t h = std::min(kBand, device.bottom - row);
    // Only the last row can be lower, so the image is rebuilt at most once. It is then exactly h
    // high, and a source rectangle starting at 0 covers all of it. A narrow last column keeps the
    // full width and copies only w pixels.
    if (h != image_height) {
      KIMDeleteImage(image);
      image = KIMCreateImage(kBand, h, 24);
      image_height = h;
      if (image == 0) {
        result = E_OUTOFMEMORY;
        break;
      }
    }
    for (int32_t column = device.left; column < device.right && result >= 0; column += kBand) {
      const int32_t w = std::min(kBand, device.right - column);
      // Fills the band with white, which removes the previous band's picture and leaves unpainted
      // places the colour of paper.
      std::memset(KIMGetBits(image), 0xFF, KIMSizeImage(image));
      const HGDIOBJ previous = SelectObject(memory, KIMGetBitmap(image));
      SetMapMode(memory, MM_ANISOTROPIC);
      // Moves the band's corner to pixel 0 of the image. With a device rectangle starting at 0,
      // the third column begins at 800, and logical 800 lands on the image's left edge.
      SetWindowOrgEx(memory, column - device.left, row - device.top, nullptr);
      SetViewportOrgEx(memory, 0, 0, nullptr);
      result = drawing_->mapped(draw, memory, area);
      // The bitmap is taken out of the memory context before the result is tested, so no exit
      // deletes an image that is still selected.
      SelectObject(memory, previous);
      if (result < 0) break;
      const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
      StretchDIBits(dc_, column, row, w, h, 0, 0, w, h, KIMGetBits(image), reinterpret_cast<const BITMAPINFO*>(header),
                    DIB_RGB_COLORS, SRCCOPY);
    }
  }
  // Zero here means the shorter image could not be made, its predecessor having been deleted
  // already.
  if (image != 0) KIMDeleteImage(image);
  DeleteDC(memory);
  return result;
}

// Runs after PrintBand on the same sheet and relies on the mapping mode set there, because its
// coordinates are the mapper's pixels and not printer dots.
void PrintJob::DrawCutMarks(const RECT& content, int32_t column, int32_t row, bool last_column, bool last_row,
                            HFONT font, HFONT vertical) {
  const int32_t d = device_.lpx;
  // An inch has 254 tenths of a millimetre, so these are 5, 1 and 4 mm. At 600 dpi they come to
  // 118, 23 and 94 pixels.
  const int32_t m = d * 50 / 254, s = d * 10 / 254, f = d * 40 / 254;
  const RECT& paper = document_->GetAttachedData()->page;
  const int32_t left = content.left, top = content.top;
  // The last column and row are cut at the paper's edge, which usually lies inside the tile. The
  // others are cut at the edge of the content.
  const int32_t right = last_column ? mapper_->DBtoVWx(paper.right) : content.right;
  const int32_t bottom = last_row ? mapper_->DBtoVWy(paper.bottom) : content.bottom;
  const HGDIOBJ previous_pen = SelectObject(dc_, GetStockObject(BLACK_PEN));
  const HGDIOBJ previous_brush = SelectObject(dc_, GetStockObject(NULL_BRUSH));
  const POINT corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  // Which way each corner's strokes leave the area.
  const POINT away[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    const POINT c = corners[i];
    if ((record_->flags & kPrintCrossMarks) != 0) {
      Line(dc_, c.x - m, c.y, c.x + m, c.y);
      Line(dc_, c.x, c.y - m, c.x, c.y + m);
    } else {
      Line(dc_, c.x, c.y, c.x + away[i].x * m, c.y);
      Line(dc_, c.x, c.y, c.x, c.y + away[i].y * m);
    }
  }
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, RGB(0, 0, 0));
  const HGDIOBJ previous_font = SelectObject(dc_, font);
  SetTextAlign(dc_, TA_LEFT | TA_BASELINE);
  // The label gives the column first: "2/1" is the second tile of the first row.
  Text(dc_, left + m, top - s, std::to_string(column) + "/" + std::to_string(row));
  SetTextAlign(dc_, TA_CENTER | TA_BASELINE);
  const int32_t middle_x = (left + right) / 2, middle_y = (top + bottom) / 2;
  Text(dc_, middle_x, top - s, kCutHere);
  // Inner cuts are labelled by the neighbour's top or left side, so the bottom and right labels
  // are needed only at the poster's outer edges.
  if (last_row) Text(dc_, middle_x, bottom + f, kCutHere);
  SelectObject(dc_, vertical);
  Text(dc_, left - s, middle_y, kCutHere);
  if (last_column) Text(dc_, right + f, middle_y, kCutHere);
  // previous_font was saved before the first of the two fonts was selected, so this one call frees
  // both for deletion by the caller.
  SelectObject(dc_, previous_font);
  SelectObject(dc_, previous_brush);
  SelectObject(dc_, previous_pen);
}

// Cuts the page into tiles of one sheet's usable size, left to right and then downwards, each with
// a 5 mm border for the marks. In tile counting mode it walks the same grid without drawing.
HRESULT PrintJob::PrintPageTiled(int32_t page, uint32_t draw_flags) {
  CNode* node = document_->GetPage(static_cast<uint32_t>(page));
  if (node == nullptr) return E_INVALIDARG;
  const int32_t d = device_.lpx;
  const int32_t m = d * 50 / 254;
  // The result is negative, about -71 at 600 dpi, which asks GDI for a character height of 3 mm
  // instead of a cell height.
  const int32_t font_height = d * 20 / 254 - m;
  HFONT font = view::CreateFontChecked(font_height, 0, 0, 0, FW_NORMAL, 0, 0, 0, "Arial");
  HFONT vertical = view::CreateFontChecked(font_height, 0, 900, 900, FW_NORMAL, 0, 0, 0, "Arial");
  mapper_->ZoomSet(static_cast<uint32_t>(device_.lpx), 1, 0);
  // 0.3937 inch is 10 mm, the two 5 mm borders together. The lower limit of 1 keeps the loops
  // below moving forward on a very small printable area.
  const int32_t tile_w = std::max(1, mapper_->absUStoDBx(static_cast<double>(device_.horz_res) / device_.lpx - 0.3937, unit_));
  const int32_t tile_h = std::max(1, mapper_->absUStoDBy(static_cast<double>(device_.vert_res) / device_.lpy - 0.3937, unit_));
  const RECT content{m, m, device_.horz_res - m, device_.vert_res * device_.lpx / device_.lpy - m};
  mapper_->SetClient(&content);
  const bool master = document_->IsMasterShown(node);
  uint32_t content_flags = master ? 0u : kContentNoMaster;
  if ((record_->flags & kPrintSelectedOnly) != 0) content_flags = master ? 1u : 3u;
  const RECT paper = document_->GetAttachedData()->page;
  HRESULT result = S_OK;
  int32_t row = 1, column = 1;
  for (int32_t top = paper.top; top < paper.bottom && result >= 0; top += tile_h, ++row) {
    column = 1;
    for (int32_t left = paper.left; left < paper.right && result >= 0; left += tile_w, ++column) {
      // In this mode sheet_count and tile_row are inputs, the column and row wanted, both starting
      // at 1. The loop steps still run on a skip, so the numbering stays right.
      if ((record_->flags & kPrintOneTile) != 0 && (column != record_->sheet_count || row != record_->tile_row)) continue;
      const RECT tile{left, top, left + tile_w, top + tile_h};
      mapper_->SetView(&tile);
      if (Counting()) {
        if (CountingSheets()) PrintBand(page, draw_flags, content_flags, nullptr, tile, false);
        continue;
      }
      StartPage(dc_);
      HRGN clip = CreateRectRgnIndirect(&content);
      result = PrintBand(page, draw_flags, content_flags, clip, tile, false);
      if (clip != nullptr) DeleteObject(clip);
      // For paper 10000 wide and tiles of 4000, the tiles start at 0, 4000 and 8000. Only the
      // third reaches the edge and counts as the last column.
      DrawCutMarks(content, column, row, left + tile_w >= paper.right, top + tile_h >= paper.bottom, font, vertical);
      EndPage(dc_);
    }
  }
  if (font != nullptr) DeleteObject(font);
  if (vertical != nullptr) DeleteObject(vertical);
  if (Counting() && (record_->flags & kPrintCountTiles) != 0) {
    // Both counters have run one past the end: three columns leave column at 4. A paper without
    // extent leaves them at 1 and gives 0.
    record_->sheet_count = column - 1;
    record_->tile_row = row - 1;
  }
  return result;
}

}  // namespace

HRESULT PrintDocument(CKWDoc* document, HDC dc, tagORVRENDERINFO* info, tagORVPRINTRECORD* record,
                      const char* document_name, void (*step)(void*), void* step_data) {
  if (document == nullptr || dc == nullptr || record == nullptr || (info == nullptr && (record->flags & kPrintCounting) == 0))
    return E_INVALIDARG;
  const tagPAGEDRAWING* drawing = PageDrawing();
  if (drawing == nullptr || drawing->mapped == nullptr) return E_NOTIMPL;
  const bool counting = (record->flags & kPrintCounting) != 0;
  const bool counting_sheets = counting && (record->flags & kPrintCountSheets) != 0;
  // PrintBand adds to this field, so it has to start from zero.
  if (counting_sheets) record->sheet_count = 0;
  tagUNIT* unit = NewUnit(kUnitInch);
  view::CScrMapper* mapper = unit != nullptr ? view::CreateDocMapper(document, nullptr, nullptr) : nullptr;
  if (mapper == nullptr) {
    FreeUnit(unit);
    return E_OUTOFMEMORY;
  }
  // Zero copies are taken as one, and the corrected number stays in the caller's record.
  if (record->copies == 0) record->copies = 1;
  PrintJob job(document, dc, info, record, drawing, mapper, unit, step, step_data);
  // With kPrintCallerJob the caller has the document open already, and counting must not open one
  // at all.
  const bool own_job = !counting && (record->flags & kPrintCallerJob) == 0;
  if (own_job) {
    DOCINFOA job_info{static_cast<INT>(sizeof(DOCINFOA)), document_name, nullptr, nullptr, 0};
    StartDocA(dc, &job_info);
  }
  uint32_t draw_flags = 0;
  if ((record->flags & 0x200) != 0) draw_flags |= 0x10;
  if ((record->flags & 0x400) != 0) draw_flags |= 0x2060;
  if ((record->flags & 0x100) != 0) draw_flags |= 0x180;
  // Counting tiles needs the tile grid even when the poster flag is not set.
  const bool tiled =
      (record->flags & kPrintPoster) != 0 || (counting && (record->flags & kPrintCountTiles) != 0);
  HRESULT result = S_OK;
  for (int32_t copy = 0; copy < record->copies && result >= 0; ++copy) {
    for (int32_t page = record->first_page; page <= record->last_page && result >= 0; ++page) {
      result = tiled ? job.PrintPageTiled(page, draw_flags) : job.PrintPageFitted(page, draw_flags);
      // Sheet counting looks at the first page of the range only, and the second test below ends
      // the copies loop too. The count is therefore neither for the whole range nor multiplied by
      // the copies.
      if (counting_sheets) break;
    }
    if (counting_sheets) break;
  }
  FreeUnit(unit);
  mapper->Release();
  if (own_job) EndDoc(dc);
  return result;
}

}  // namespace vexport
