// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/paper_marks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/win/text.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/units.h"
#include "vexport/view/font_checks.h"
#include "vexport/view/view_marks.h"

namespace vexport::view {

namespace {

// Paints the paper of a page and the printer's marks around it. DrawPaper works in a device's
// locked buffer and DrawPageMarks in a DC it is given; both pack their input into a MarkJob and
// hand it to DrawMarks, which paints from back to front. Registration targets and crop marks are
// placed in document units and converted point by point, while the paper, the texts and the colour
// bar are laid out in pixels. The helpers share the DC's selected pen and brush, so what a caller
// selects decides how lines and circles look.
constexpr LONG kPixelLimit = 32000;
constexpr COLORREF kSurround = RGB(255, 255, 192);

// Lengths in millimetres through the mapper, with the millimetre unit of the call.
struct Millimetres {
  // Borrowed, like the unit: PrinterMarks frees the unit once the last mark is drawn, so this
  // struct must not outlive that call.
  const CScrMapper* mapper;
  const tagUNIT* unit;
  int32_t X(double mm) const { return mapper->absUStoDBx(mm, unit); }
  int32_t Y(double mm) const { return mapper->absUStoDBy(mm, unit); }
  // X and Y give document units; this goes one step further, to pixels.
  int32_t PixelsX(double mm) const { return mapper->absDBtoVWx(X(mm)); }
};

RECT LimitedPage(const CScrMapper* mapper) {
  RECT page;
  mapper->GetVWPage(&page);
  // Each edge is capped from above: a right edge of 45000 becomes 32000, while smaller and
  // negative values pass unchanged.
  page.left = std::min(page.left, kPixelLimit);
  page.top = std::min(page.top, kPixelLimit);
  page.right = std::min(page.right, kPixelLimit);
  page.bottom = std::min(page.bottom, kPixelLimit);
  return page;
}

void Box(HDC dc, HGDIOBJ pen, HGDIOBJ brush, LONG left, LONG top, LONG right, LONG bottom) {
  const HGDIOBJ old_pen = SelectObject(dc, pen);
  const HGDIOBJ old_brush = SelectObject(dc, brush);
  Rectangle(dc, left, top, right, bottom);
  // The old objects go back before returning, which lets SolidBox delete its brush; GDI doesn't
  // delete an object that is still selected.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
}

void SolidBox(HDC dc, COLORREF colour, HGDIOBJ pen, const RECT& r) {
  const HBRUSH brush = CreateSolidBrush(colour);
  Box(dc, pen, brush, r.left, r.top, r.right, r.bottom);
  DeleteObject(brush);
}

void Frame(HDC dc, const RECT& r) {
  Box(dc, GetStockObject(BLACK_PEN), GetStockObject(NULL_BRUSH), r.left, r.top, r.right, r.bottom);
}

void PaperFrame(HDC dc, const RECT& page, const MarkJob& job) {
  const HGDIOBJ none = GetStockObject(NULL_PEN);
  const HGDIOBJ grey = GetStockObject(LTGRAY_BRUSH);
  // The shadow is two grey strips shifted 5 pixels right and down. For a page from (100, 100) to
  // (300, 400) they are (300, 105)-(305, 401) and (105, 400)-(305, 405). There is no outline here,
  // as DrawMarks adds the frame after the grid.
  Box(dc, none, grey, page.right, page.top + 5, page.right + 5, page.bottom + 1);
  Box(dc, none, grey, page.left + 5, page.bottom, page.right + 5, page.bottom + 5);
  SolidBox(dc, job.paper != nullptr ? job.paper->GetRGB(1) : RGB(255, 255, 255), none, page);
}

void SheetSurround(HDC dc, const CScrMapper* mapper) {
  RECT s, c;
  mapper->GetVWSheetRect(&s);
  mapper->GetClient(&c);
  const HGDIOBJ none = GetStockObject(NULL_PEN);
  // A band is painted just on the sides where the client area extends past the sheet. It overlaps
  // the sheet's edge by a pixel, and the frame drawn last covers the seam. With the client
  // starting at 0 and the sheet at 100, the left band runs from -1 to 101.
  if (c.left < s.left) SolidBox(dc, kSurround, none, {c.left - 1, c.top - 1, s.left + 1, c.bottom + 1});
  if (s.right < c.right) SolidBox(dc, kSurround, none, {s.right - 1, c.top - 1, c.right + 1, c.bottom + 1});
  if (c.top < s.top) SolidBox(dc, kSurround, none, {c.left - 1, c.top - 1, c.right + 1, s.top + 1});
  if (s.bottom < c.bottom) SolidBox(dc, kSurround, none, {c.left - 1, s.bottom - 1, c.right + 1, c.bottom + 1});
  Frame(dc, s);
}

void Line(HDC dc, const CScrMapper* mapper, POINT a, POINT b) {
  const POINT pa = mapper->DocToScreen(&a);
  const POINT pb = mapper->DocToScreen(&b);
  MoveToEx(dc, pa.x, pa.y, nullptr);
  LineTo(dc, pb.x, pb.y);
}

void Circle(HDC dc, const CScrMapper* mapper, POINT t, int32_t half) {
  const POINT a{t.x - half, t.y - half};
  const POINT b{t.x + half, t.y + half};
  const POINT pa = mapper->DocToScreen(&a);
  const POINT pb = mapper->DocToScreen(&b);
  // Ellipse fills with the brush in the DC; PrinterMarks selects the null brush so that the
  // circles stay hollow.
  Ellipse(dc, pa.x, pa.y, pb.x, pb.y);
}

void DrawRegistrationTarget(HDC dc, const Millimetres& mm, POINT t) {
  const int32_t arm = mm.X(3);
  Line(dc, mm.mapper, {t.x - arm, t.y}, {t.x + arm, t.y});
  Line(dc, mm.mapper, {t.x, t.y - arm}, {t.x, t.y + arm});
  Circle(dc, mm.mapper, t, mm.X(2));
  Circle(dc, mm.mapper, t, mm.X(1));
}

void RegistrationTargets(HDC dc, const Millimetres& mm, const RECT& d) {
  // Targets sit 6 mm outside the middle of each page edge, so their 3 mm arms end 3 mm short of
  // the page.
  const LONG cx = d.left + std::abs(d.right - d.left) / 2;
  const LONG cy = d.top + std::abs(d.bottom - d.top) / 2;
  const POINT targets[] = {{cx, d.top - mm.Y(6)}, {cx, d.bottom + mm.Y(6)}, {d.left - mm.X(6), cy},
                           {d.right + mm.X(6), cy}};
  for (const POINT& t : targets) DrawRegistrationTarget(dc, mm, t);
}

// The signs sx and sy point away from the page. Each line starts 3 mm from the corner and ends at
// 9 mm, so the marks don't touch the page.
void DrawCropMark(HDC dc, const Millimetres& mm, POINT c, int32_t sx, int32_t sy) {
  Line(dc, mm.mapper, {c.x + sx * mm.X(3), c.y}, {c.x + sx * mm.X(9), c.y});
  Line(dc, mm.mapper, {c.x, c.y + sy * mm.Y(3)}, {c.x, c.y + sy * mm.Y(9)});
}

void CropMarks(HDC dc, const Millimetres& mm, const RECT& d) {
  DrawCropMark(dc, mm, {d.left, d.top}, -1, -1);
  DrawCropMark(dc, mm, {d.right, d.top}, 1, -1);
  DrawCropMark(dc, mm, {d.left, d.bottom}, -1, 1);
  DrawCropMark(dc, mm, {d.right, d.bottom}, 1, 1);
}

void Text(HDC dc, UINT align, LONG x, LONG y, const std::string& text) {
  SetTextAlign(dc, align);
  const std::wstring wide = kp::Utf8ToWide(text);
  // The length counts wide characters after conversion, not the bytes of the UTF-8 text.
  TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

// The strip of the texts and the colour bar: the page, or for a page narrower than 28 steps a
// strip of 28 steps centred on it and three steps further out at top and bottom.
RECT StripOf(const RECT& page, LONG d) {
  RECT q = page;
  const LONG width = std::abs(q.right - q.left);
  // The test on d also prevents a division by zero. With d = 10 and a page from 100 to 300, 200 /
  // 10 = 20 is below 28, so the strip runs from 60 to 340. The colour bar takes 12 steps from each
  // end, which leaves at least 4 in the middle for the plate's name.
  if (d > 0 && width / d < 28) {
    q.top -= 3 * d;
    q.bottom += 3 * d;
    q.left = page.left + width / 2 - 14 * d;
    q.right = page.left + width / 2 + 14 * d;
  }
  return q;
}

COLORREF PatchColour(int32_t k, int32_t plate) {
  // Full amounts of the model's CMYK are 100 per cent.
  static const BYTE kCmyk[][4] = {{100, 0, 0, 0},   {0, 100, 0, 0},   {0, 0, 100, 0}, {0, 0, 0, 100},
                                  {100, 100, 0, 0}, {100, 0, 100, 0}, {100, 0, 0, 100}, {0, 100, 100, 0}};
  static const COLORREF kRgb[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  CColor colour;
  // Expects k from 0 to 10: 0 to 3 take the first four CMYK rows, 4 to 6 the RGB entries, and 7 to
  // 10 the CMYK rows 4 to 7.
  if (k < 4) colour.SetCMYK(kCmyk[k][0], kCmyk[k][1], kCmyk[k][2], kCmyk[k][3]);
  else if (k < 7) colour.SetRGB(kRgb[k - 4]);
  else colour.SetCMYK(kCmyk[k - 3][0], kCmyk[k - 3][1], kCmyk[k - 3][2], kCmyk[k - 3][3]);
  return colour.GetRGB(plate);
}

const char* PlateName(int32_t plate) {
  switch (plate) {
    case 2: return "Cyan";
    case 3: return "Magenta";
    case 4: return "Yellow";
    case 5: return "blacK";
    default: return nullptr;
  }
}

void ColourBar(HDC dc, const RECT& q, LONG d, LONG e, int32_t plate) {
  const HGDIOBJ pen = GetStockObject(BLACK_PEN);
  const LONG top = q.top - 2 * d;
  const LONG bottom = q.top - d;
  for (int32_t k = 0; k <= 10; ++k) {
    // Runs from black to white: k = 0 gives 0, k = 5 gives 127 and k = 10 gives 255.
    const BYTE grey = static_cast<BYTE>(255 * k / 10);
    // The extra pixel on the right makes neighbouring patches share one outline column. Greys
    // advance from the left end, colours from the right end inwards.
    SolidBox(dc, RGB(grey, grey, grey), pen, {q.left + (k + 1) * d, top, q.left + (k + 2) * d + 1, bottom});
    SolidBox(dc, PatchColour(k, plate), pen, {q.right - (k + 2) * d, top, q.right - (k + 1) * d + 1, bottom});
  }
  if (const char* name = PlateName(plate)) Text(dc, TA_RIGHT, q.right - 12 * d - e, top, name);
}

void StripMarks(HDC dc, const Millimetres& mm, const RECT& page, const MarkJob& job) {
  // This 5 mm step is the text height as well as the patch size and the spacing, so the whole
  // strip scales together.
  const LONG d = mm.PixelsX(5);
  const LONG e = mm.PixelsX(2);
  const RECT q = StripOf(page, d);
  const HFONT font = CreateFontChecked(-d, 0, 0, 0, FW_NORMAL, 0, 0, 0, "Arial");
  const HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const LONG width = std::abs(q.right - q.left);
  if (job.flags & kMarkPageText) {
    // A null text drops the title alone; the page number is still written.
    if (job.text.text != nullptr) Text(dc, TA_BASELINE, q.left + d, q.bottom + d, job.text.text);
    char number[32];
    std::snprintf(number, sizeof number, "%i/%i", job.text.page_number, job.text.page_count);
    Text(dc, TA_BASELINE | TA_RIGHT, q.left + width / 2 - d, q.bottom + d, number);
  }
  if (job.flags & kMarkDate) Text(dc, TA_BASELINE | TA_CENTER, q.left + width * 3 / 4, q.bottom + d, FormatMarkDate(job.when));
  if (job.flags & kMarkColourBar) ColourBar(dc, q, d, e, job.type.plate & 0xF);
  SelectObject(dc, old_font);
  DeleteObject(font);
}

void PrinterMarks(HDC dc, const MarkJob& job, const RECT& page) {
  tagUNIT* unit = NewUnit(kUnitMillimetre);
  if (unit == nullptr) return;
  const Millimetres mm{job.mapper, unit};
  const RECT& d = job.mapper->GetSheet()->page;
  // Keeps the target circles from being filled.
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (job.flags & kMarkRegistration) RegistrationTargets(dc, mm, d);
  if (job.flags & kMarkCrop) CropMarks(dc, mm, d);
  SelectObject(dc, old_brush);
  if (job.flags & (kMarkPageText | kMarkDate | kMarkColourBar)) StripMarks(dc, mm, page, job);
  FreeUnit(unit);
}

std::tm Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

uint32_t MarkFlagsOf(const tagMARKSETTINGS& s) {
  // Any nonzero setting counts as set; paper_frame with crop gives 0x10 | 0x40 = 0x50.
  return (s.paper_frame ? kMarkPaperFrame : 0) | (s.registration ? kMarkRegistration : 0) |
         (s.crop ? kMarkCrop : 0) | (s.page_text ? kMarkPageText : 0) | (s.date ? kMarkDate : 0) |
         (s.colour_bar ? kMarkColourBar : 0);
}

std::string FormatMarkDate(const std::tm& when) {
  char text[64];
  // tm_mon counts from 0 and tm_year from 1900, hence the additions; minute 7 is written as 7, not
  // 07.
  std::snprintf(text, sizeof text, "%i/%i/%i, %i:%i", when.tm_mday, when.tm_mon + 1, when.tm_year + 1900,
                when.tm_hour, when.tm_min);
  return text;
}

void DrawMarks(HDC dc, const MarkJob& job) {
  const RECT page = LimitedPage(job.mapper);
  const bool screen = (job.type.kind & 0xFFFF) == 1;
  // The order matters: the paper fill would hide the grid, and the frame comes after the grid so
  // that grid lines don't cut it. The surroundings follow and cover any shadow that falls outside
  // the sheet.
  if (job.flags & kMarkPaperFrame) PaperFrame(dc, page, job);
  if (job.grid != nullptr) job.grid->DrawGrid(job.grid_region);
  if (job.flags & kMarkPaperFrame) Frame(dc, page);
  if (screen) SheetSurround(dc, job.mapper);
  // Line and Circle draw with whatever pen the DC holds, so it is set once for the printer's
  // marks.
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  PrinterMarks(dc, job, page);
  SelectObject(dc, old_pen);
}

void DrawPaper(CDestDevice* device, HRGN region, const CColor* paper, const tagMARKSETTINGS* settings,
               CViewMarks* marks) {
  device->LockBuffer();
  const bool screen = (device->GetDeviceType()->kind & 0xFFFF) == 1;
  if (screen) device->ClearBuffer(RGB(255, 255, 255), region);
  const HDC dc = device->GetBufferDC();
  if (region != nullptr) SelectClipRgn(dc, region);
  // Filled by position: tagPAGETEXT has the count before the number, the reverse of
  // tagMARKSETTINGS.
  const tagPAGETEXT text{settings->text, settings->page_count, settings->page_number};
  // Also filled by position, so the order must follow MarkJob's fields. An output other than a
  // screen gets a null grid and hence no grid lines.
  DrawMarks(dc, {device->GetMapper(), paper, *device->GetDeviceType(), MarkFlagsOf(*settings), text,
                 screen ? marks : nullptr, region, Now()});
  if (region != nullptr) SelectClipRgn(dc, nullptr);
  device->UnlockBuffer();
}

int32_t DrawPageMarks(CKWDoc* document, HDC dc, const CScrMapper* mapper, HGDIOBJ first, const CColor* paper,
                      const DeviceType* type, uint32_t flags, const tagPAGETEXT* text) {
  if (first != nullptr) SelectObject(dc, first);
  // The document's own colour wins over the argument; if both are null, PaperFrame falls back to
  // white.
  const CColor* colour = document != nullptr && document->GetPaperColor() != nullptr ? document->GetPaperColor() : paper;
  DrawMarks(dc, {mapper, colour, *type, flags, text != nullptr ? *text : tagPAGETEXT{nullptr, 0, 0}, nullptr,
                 nullptr, Now()});
  return 0;
}

}  // namespace vexport::view
