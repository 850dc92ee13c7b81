// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/page_background.h"

#include <algorithm>
#include <cstdlib>

#include "kba/orv_view.h"
#include "kba/vector/devices/dest_device.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/guide_line.h"
#include "kba/vector/model/color.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/pen/stroke_call.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"

namespace {

constexpr int kSmallestGridPixels = 4;
// Page coordinates beyond this many pixels are held there, within what the device takes.
constexpr LONG kLargestPagePixel = 32000;

// The output kind is only the low byte of the field, so the upper bits must be masked off before
// comparing.
bool OnWindow(const tagDEVICETYPE* device) { return (device->kind & 0xFF) == kOutputWindow; }

// Maps as positions, with the origin applied, where kMapLengths would convert bare distances.
RECT ToPixels(IOrvMapper* mapper, const RECT& rect) {
  RECT pixels{};
  mapper->TransformRects(&rect, &pixels, 1, nullptr, nullptr, 0);
  return pixels;
}

// One grid drawing: the period of the marks in document units per axis and where they start,
// one period before the area so that the first mark on its left or top edge is kept.
struct GridWalk {
  POINT period;
  POINT start;
};

// Null when the marks would come closer than the smallest pixel distance on either axis.
bool WalkOf(const tagORVGRIDDATA& grid, int32_t step, IOrvMapper* mapper, const RECT& area, GridWalk* walk) {
  // The grid's step size times the number of steps between two marks, which differs for dots and
  // lines.
  const POINT period{step * grid.step_x, step * grid.step_y};
  // Besides leaving out an empty grid, this keeps the remainders below from dividing by zero and
  // the drawing loops from never advancing.
  if (period.x <= 0 || period.y <= 0) return false;
  POINT pixels{};
  // Converted as a length, so the page's offset does not enter the distance. The absolute value
  // below allows for an axis that runs the other way.
  mapper->TransformPoints(&period, &pixels, 1, nullptr, nullptr, kMapLengths);
  if (std::abs(pixels.x) < kSmallestGridPixels || std::abs(pixels.y) < kSmallestGridPixels) return false;
  POINT origin{};
  mapper->GetOrigin(&origin);
  walk->period = period;
  // With left 1050, origin 0 and period 100 the start is 1050 - 50 - 100 = 900. With left -1050
  // the remainder is -50, so the start is -1100; without the extra period it would be -1000, and a
  // mark before it could be missed.
  walk->start = {area.left - (area.left - origin.x) % period.x - period.x,
                 area.top - (area.top - origin.y) % period.y - period.y};
  return true;
}

// The owned flag is set for brushes created for this one call and clear for stock objects. The
// brush is selected after the pen, so it is unselected first on the way out.
void Frame(HDC dc, const RECT& r, HGDIOBJ pen, HGDIOBJ brush, bool owned_brush) {
  SelectedObject selected_pen(dc, pen, false);
  SelectedObject selected_brush(dc, brush, owned_brush);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

// Paints from back to front: shadow, paper, grid, border. Here the client rectangle is already in
// document units, unlike the one DrawPageBackground receives.
void DrawPageFrame(HDC dc, IOrvMapper* mapper, const tagDEVICETYPE* device, uint32_t draw_state, CKWDoc* document,
                   const RECT& client, const RECT& page) {
  RECT p = ToPixels(mapper, page);
  for (LONG* side : {&p.left, &p.top, &p.right, &p.bottom}) *side = std::min(*side, kLargestPagePixel);
  HGDIOBJ null_pen = GetStockObject(NULL_PEN);
  // The shadow is two strips shifted down and to the right. For a page of pixels 0, 0 to 100, 200
  // they are 101 to 106 across by 5 to 202 down, and 5 to 106 across by 201 to 206 down.
  Frame(dc, {p.right + 1, p.top + 5, p.right + 6, p.bottom + 2}, null_pen, GetStockObject(LTGRAY_BRUSH), false);
  Frame(dc, {p.left + 5, p.bottom + 1, p.right + 6, p.bottom + 6}, null_pen, GetStockObject(LTGRAY_BRUSH), false);
  const CColor paper(document->GetPaperColor());
  // Rectangle leaves out its right and bottom edge, so one pixel is added to take the page's last
  // column and row in.
  const RECT sheet{p.left, p.top, p.right + 1, p.bottom + 1};
  Frame(dc, sheet, null_pen, CreateSolidBrush(paper.GetRGB(static_cast<int>(device->color_model & 0xF))), true);
  // Has to come after the paper, which would cover the grid, and before the border, which should
  // lie over the lines.
  if (OnWindow(device) && (draw_state & kDrawLineGrid)) DrawLineGrid(document->GetGridData(), dc, mapper, &client);
  // The null brush leaves the inside alone, so the paper and the grid stay visible.
  Frame(dc, sheet, GetStockObject(BLACK_PEN), GetStockObject(NULL_BRUSH), false);
}

// The pale strips of the client rectangle outside the sheet, then the sheet's border.
void DrawOutsideSheet(HDC dc, IOrvMapper* mapper, const RECT& c, const RECT& sheet) {
  const RECT s = ToPixels(mapper, sheet);
  HGDIOBJ null_pen = GetStockObject(NULL_PEN);
  // Each strip gets a brush of its own, which Frame is told to own.
  const auto strip = [&](const RECT& r) { Frame(dc, r, null_pen, CreateSolidBrush(kOutsideSheetColour), true); };
  // The strips go one pixel beyond the client rectangle because a rectangle drawn with the null
  // pen comes out smaller at its right and bottom. They overlap at the corners, which does not
  // show as they share one colour.
  if (c.left < s.left) strip({c.left - 1, c.top - 1, s.left + 1, c.bottom + 1});
  if (s.right < c.right) strip({s.right - 1, c.top - 1, c.right + 1, c.bottom + 1});
  if (c.top < s.top) strip({c.left - 1, c.top - 1, c.right + 1, s.top + 1});
  if (s.bottom < c.bottom) strip({c.left - 1, s.bottom - 1, c.right + 1, c.bottom + 1});
  // Drawn last, since the right and bottom strips begin on the sheet's own edge pixels.
  Frame(dc, s, GetStockObject(BLACK_PEN), GetStockObject(NULL_BRUSH), false);
}

CStdNode* PageAt(CStdServer* pages, int page) {
  if (!pages || page < 0) return nullptr;
  ListLock lock(pages, false);
  return pages->GetNode(static_cast<uint32_t>(page));
}

// The guide lines of a page node in R2_NOTXORPEN, the DC's raster operation restored after.
void DrawGuidesOf(CStdNode* page, CStdNode* only, HDC dc, IOrvMapper* mapper, const RECT* area, int mode) {
  CKWPage* data = CKWDoc::PageOf(page);
  if (!data || !dc || !mapper || !area) return;
  const int previous = SetROP2(dc, R2_NOTXORPEN);
  // With a single guide given, the page is still looked up first, so a guide is not drawn for a
  // page that does not exist.
  if (only) {
    CKWDoc::GuideOf(only)->Draw(dc, mapper, area, mode);
  } else {
    ListLock lock(data->GuideLines(), false);
    for (CStdNode* at = data->GuideLines()->GetFirst(); at; at = data->GuideLines()->GetNext(at)) {
      CKWDoc::GuideOf(at)->Draw(dc, mapper, area, mode);
    }
  }
  SetROP2(dc, previous);
}

}  // namespace

// The client rectangle comes in pixels and is mapped back to document units for the grid; the page
// and sheet rectangles are in document units already.
void DrawPageBackground(HDC dc, IOrvMapper* mapper, const tagDEVICETYPE* device, uint32_t draw_state,
                        CKWDoc* document, const RECT* client, const RECT* page, const RECT* sheet) {
  if (!dc || !mapper || !device || !document || !client || !page) return;
  RECT area{};
  mapper->TransformRects(client, &area, 1, nullptr, nullptr, kMapToDocument);
  const bool window = OnWindow(device);
  if (window) FillClipBoxWithColor(dc, RGB(255, 255, 255), client);
  // The grid is drawn once in either case: inside the page frame, between paper and border, or
  // directly on the white window when no page is drawn.
  if (draw_state & kDrawPage) {
    DrawPageFrame(dc, mapper, device, draw_state, document, area, *page);
  } else if (window && (draw_state & kDrawLineGrid)) {
    DrawLineGrid(document->GetGridData(), dc, mapper, &area);
  }
  // Comes after the page and the grid so that the strips cover what lies outside the sheet. It
  // takes the client rectangle in pixels, not the converted area.
  if (window && sheet) DrawOutsideSheet(dc, mapper, *client, *sheet);
}

void DrawDotGrid(const tagORVGRIDDATA* grid, HDC dc, IOrvMapper* mapper, const RECT* area) {
  GridWalk walk{};
  // WalkOf dereferences the grid, mapper and area, so it must stay behind the null checks in this
  // chain.
  if (!grid || !dc || !mapper || !area || !WalkOf(*grid, grid->parameter_a, mapper, *area, &walk)) return;
  SelectedObject pen(dc, GetStockObject(BLACK_PEN), false);
  const int previous = SetROP2(dc, R2_XORPEN);
  // Both loops run up to one period past the far edge, matching the early start, so marks on the
  // edges are kept.
  for (LONG x = walk.start.x; x < area->right + walk.period.x; x += walk.period.x) {
    for (LONG y = walk.start.y; y < area->bottom + walk.period.y; y += walk.period.y) {
      POINT at{x, y};
      mapper->TransformPoints(&at, &at, 1, nullptr, nullptr, 0);
      SetPixel(dc, at.x, at.y, kGridDotColour);
    }
  }
  SetROP2(dc, previous);
}

void DrawLineGrid(const tagORVGRIDDATA* grid, HDC dc, IOrvMapper* mapper, const RECT* area) {
  GridWalk walk{};
  if (!grid || !dc || !mapper || !area || !WalkOf(*grid, grid->parameter_b, mapper, *area, &walk)) return;
  // The ends of the lines come from the mapped area, while each line's own place is mapped singly,
  // so rounding does not add up across the grid.
  const RECT r = ToPixels(mapper, *area);
  // A width of 0 gives a line one pixel wide whatever the mapping mode.
  SelectedObject pen(dc, CreatePen(PS_SOLID, 0, kGridLineColour), true);
  for (LONG x = walk.start.x; x < area->right + walk.period.x; x += walk.period.x) {
    POINT at{x, area->top};
    mapper->TransformPoints(&at, &at, 1, nullptr, nullptr, 0);
    MoveToEx(dc, at.x, r.top, nullptr);
    LineTo(dc, at.x, r.bottom);
  }
  for (LONG y = walk.start.y; y < area->bottom + walk.period.y; y += walk.period.y) {
    POINT at{area->left, y};
    mapper->TransformPoints(&at, &at, 1, nullptr, nullptr, 0);
    MoveToEx(dc, r.left, at.y, nullptr);
    LineTo(dc, r.right, at.y);
  }
}

void DrawPageGuideLines(CStdServer* pages, int page, HDC dc, IOrvMapper* mapper, const RECT* area) {
  // Page 0 is the master page, whose guides belong to DrawDocumentGuideLines. Drawing them here as
  // well would erase them, because the second pass in R2_NOTXORPEN undoes the first.
  if (page == 0) return;
  DrawGuidesOf(PageAt(pages, page), nullptr, dc, mapper, area, 0);
}

void DrawDocumentGuideLines(CStdServer* pages, HDC dc, IOrvMapper* mapper, const RECT* area) {
  DrawGuidesOf(PageAt(pages, 0), nullptr, dc, mapper, area, 1);
}

void DrawSingleGuideLine(CStdServer* pages, int page, CStdNode* line, HDC dc, IOrvMapper* mapper, const RECT* area,
                         int mode) {
  if (!line) return;
  DrawGuidesOf(PageAt(pages, page), line, dc, mapper, area, mode);
}
