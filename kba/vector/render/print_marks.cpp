// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/print_marks.h"

#include <cstdio>
#include <cstdlib>

#include "kba/font_services.h"
#include "kba/orv_view.h"
#include "kba/vector/model/color.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/pen/stroke_call.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/win/text.h"

namespace {

// Lengths in document units (1000 a millimetre).
constexpr int32_t kMarkOffset = 6000;
constexpr int32_t kCrossHalf = 3000;
// Crop mark lines run from kCropGap to kCropEnd, both measured from the page corner, so each line
// is 9000 - 3000 = 6000 units long and the corner itself stays free.
constexpr int32_t kCropGap = 3000;
constexpr int32_t kCropEnd = 9000;
// One text unit, 5 mm. Mapped to pixels it sets the font height, the size of the colour patches
// and the distances of the text from the page.
constexpr int32_t kTextUnit = 5000;
// A page fewer text units wide than this gets a text band of this width around its centre.
constexpr int32_t kNarrowPageUnits = 28;

// Maps a position, not a length: the flags are 0, whereas BandOf passes kMapLengths. The parameter
// is a copy, so mapping it in place leaves the caller's point alone.
POINT ToPixels(IOrvMapper* mapper, POINT p) {
  mapper->TransformPoints(&p, &p, 1, nullptr, nullptr, 0);
  return p;
}

// Both ends are given in document units. LineTo leaves out its end pixel, so the line stops one
// pixel short of `to`.
void Line(HDC dc, IOrvMapper* mapper, POINT from, POINT to) {
  from = ToPixels(mapper, from);
  to = ToPixels(mapper, to);
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
}

// Leaves the alignment changed on the device context; DrawTextMarks saves it before the first text
// and puts it back after the last. Without TA_BASELINE in `align`, y is the top of the text.
void Text(HDC dc, UINT align, int x, int y, const std::string& text) {
  SetTextAlign(dc, align);
  const std::wstring wide = kp::Utf8ToWide(text);
  TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

// The patches of the colour bar from the right: the four inks, the three lights, then the four
// two-ink mixtures of the first ink. Full ink is 100 per cent.
CColor PatchColour(int number) {
  CColor colour;
  switch (number) {
    case 1: colour.SetCMYK(100, 0, 0, 0); break;
    case 2: colour.SetCMYK(0, 100, 0, 0); break;
    case 3: colour.SetCMYK(0, 0, 100, 0); break;
    case 4: colour.SetCMYK(0, 0, 0, 100); break;
    case 5: colour.SetRGB(255, 0, 0); break;
    case 6: colour.SetRGB(0, 255, 0); break;
    case 7: colour.SetRGB(0, 0, 255); break;
    case 8: colour.SetCMYK(100, 100, 0, 0); break;
    case 9: colour.SetCMYK(100, 0, 100, 0); break;
    case 10: colour.SetCMYK(100, 0, 0, 100); break;
    // DrawColourBars asks for numbers 1 to 11, so this case is patch 11, full second and third
    // ink.
    default: colour.SetCMYK(0, 100, 100, 0); break;
  }
  return colour;
}

// The rectangle is outlined with whatever pen is selected, which is the black one DrawColourBars
// sets. The brush is created here and handed over with true, while stock objects are passed with
// false.
void Patch(HDC dc, const RECT& r, COLORREF colour) {
  SelectedObject brush(dc, CreateSolidBrush(colour), true);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

// The text unit u and the page in pixels, widened around its centre when it is narrow.
struct TextBand {
  // The text unit in pixels across and down, each at least 1. Sizes and offsets use ux in both
  // directions; uy serves as the gap before the plate's name.
  int ux, uy;
  RECT p;
};

TextBand BandOf(IOrvMapper* mapper, const RECT& page) {
  POINT unit{kTextUnit, kTextUnit};
  mapper->TransformPoints(&unit, &unit, 1, nullptr, nullptr, kMapLengths);
  // A mapper that mirrors an axis gives negative lengths, hence the absolute values.
  TextBand band{std::abs(unit.x), std::abs(unit.y), {}};
  // At a very small scale the unit can round to 0, and the width is divided by ux below.
  if (band.ux == 0) band.ux = 1;
  if (band.uy == 0) band.uy = 1;
  mapper->TransformRects(&page, &band.p, 1, nullptr, nullptr, 0);
  RECT& p = band.p;
  const int width = std::abs(p.right - p.left);
  // With ux = 10 and a page 200 pixels wide there are 20 units, fewer than 28, so the band becomes
  // 280 pixels wide, 140 to each side of the centre. It then reaches past the page's corners, so
  // it also moves 3 units (15 mm) outwards, beyond the 9 mm that crop and registration marks take
  // up.
  if (width / band.ux < kNarrowPageUnits) {
    const int centre = p.left + width / 2;
    p.top -= 3 * band.ux;
    p.bottom += 3 * band.ux;
    p.left = centre - kNarrowPageUnits / 2 * band.ux;
    p.right = centre + kNarrowPageUnits / 2 * band.ux;
  }
  return band;
}

void DrawColourBars(HDC dc, const TextBand& band, uint32_t colour_model) {
  SelectedObject pen(dc, GetStockObject(BLACK_PEN), false);
  const RECT& p = band.p;
  const int u = band.ux;
  // Eleven greys from the left, black to white: i = 1 gives 0, i = 6 gives 127 and i = 11 gives
  // 255. The bar ends 12 units from the left edge and the colour bar starts 12 units from the
  // right, so a band of 28 units or more keeps at least 4 units free between them.
  for (int i = 1; i <= 11; ++i) {
    const int g = 255 * (i - 1) / 10;
    // Rectangle leaves out its right edge, so the extra pixel makes neighbouring patches share one
    // outline column.
    Patch(dc, {p.left + i * u, p.top - 2 * u, p.left + (i + 1) * u + 1, p.top - u}, RGB(g, g, g));
  }
  // The low four bits hold the colour model; the other bits must not reach GetRGB or the plate
  // index.
  const int model = static_cast<int>(colour_model & 0xF);
  // Patch i - 1 lies between i and i - 1 units from the right edge, which puts patch 1 outermost
  // and patch 11 next to the gap.
  for (int i = 2; i <= 12; ++i) {
    Patch(dc, {p.right - i * u, p.top - 2 * u, p.right - (i - 1) * u + 1, p.top - u}, PatchColour(i - 1).GetRGB(model));
  }
  static const char* const kPlates[] = {"Cyan", "Magenta", "Yellow", "blacK"};
  // Models 2 to 5 are the single plates and index the names from 0, so 2 is "Cyan" and 5 is
  // "blacK". Other models get no name. The text ends one uy to the left of patch 11.
  if (model >= 2 && model <= 5) Text(dc, TA_RIGHT, p.right - 12 * u - band.uy, p.top - 2 * u, kPlates[model - 2]);
}

void DrawTextMarks(HDC dc, IOrvMapper* mapper, const tagDEVICETYPE* device, uint32_t draw_state, const RECT& page,
                   const tagPAGEINFO* info) {
  const TextBand band = BandOf(mapper, page);
  const RECT& p = band.p;
  const int u = band.ux;
  const int width = std::abs(p.right - p.left);
  HFONT font = KvdCreateFontSafe(-u, 0, 0, 0, 400, 0, 0, 0, "Arial");
  // The font, background mode and alignment found here are restored at the end. The old font has
  // to be selected again before the new one is deleted, because GDI does not delete an object that
  // is still selected.
  HGDIOBJ previous_font = SelectObject(dc, font);
  const int previous_mode = SetBkMode(dc, TRANSPARENT);
  const UINT previous_align = GetTextAlign(dc);
  if ((draw_state & kDrawPageInfo) && info) {
    // Without a name the page number is still printed.
    if (info->name) Text(dc, TA_BASELINE, p.left + u, p.bottom + u, info->name);
    char number[32];
    std::snprintf(number, sizeof number, "%i/%i", info->page, info->count);
    // The number ends one unit before the middle and the date is centred at three quarters of the
    // width. On a band of 28 units that is 13 and 21 units from the left, so name and number share
    // the left half and the date has the right.
    Text(dc, TA_BASELINE | TA_RIGHT, p.left + width / 2 - u, p.bottom + u, number);
  }
  if (draw_state & kDrawDate) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Text(dc, TA_BASELINE | TA_CENTER, p.left + 3 * width / 4, p.bottom + u, PrintMarkDate(local));
  }
  if (draw_state & kDrawColourBars) DrawColourBars(dc, band, device->color_model);
  SetTextAlign(dc, previous_align);
  SetBkMode(dc, previous_mode);
  SelectObject(dc, previous_font);
  KvdDeleteFontSafe(font);
}

}  // namespace

std::string PrintMarkDate(const std::tm& local) {
  char text[64];
  // tm_mon counts from 0 and tm_year from 1900, hence the additions. The precision of 2 pads the
  // minutes, so 7 is printed as 07, while the hour, day and month are not padded.
  std::snprintf(text, sizeof text, "%i/%i/%i, %i:%0.2i", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                local.tm_hour, local.tm_min);
  return text;
}

void DrawRegistrationMark(HDC dc, IOrvMapper* mapper, POINT centre) {
  if (!dc || !mapper) return;
  SelectedObject pen(dc, GetStockObject(BLACK_PEN), false);
  // With no brush the circles stay open; a filled ellipse would cover the cross drawn before it.
  SelectedObject brush(dc, GetStockObject(NULL_BRUSH), false);
  // Gives the left, right, top and bottom ends of a cross with arms of `half`, in that order. The
  // circles take their bounding box from the same four points: x from the first two, y from the
  // last two.
  const auto corners = [&](int32_t half, POINT* p) {
    p[0] = ToPixels(mapper, {centre.x - half, centre.y});
    p[1] = ToPixels(mapper, {centre.x + half, centre.y});
    p[2] = ToPixels(mapper, {centre.x, centre.y - half});
    p[3] = ToPixels(mapper, {centre.x, centre.y + half});
  };
  POINT p[4];
  corners(kCrossHalf, p);
  MoveToEx(dc, p[0].x, p[0].y, nullptr);
  // The extra pixel makes up for the end pixel LineTo leaves out; in the ellipses it does the same
  // for the right and bottom edges.
  LineTo(dc, p[1].x + 1, p[1].y);
  MoveToEx(dc, p[2].x, p[2].y, nullptr);
  LineTo(dc, p[3].x, p[3].y + 1);
  for (int32_t half : {2000, 1000}) {
    corners(half, p);
    Ellipse(dc, p[0].x, p[2].y, p[1].x + 1, p[3].y + 1);
  }
}

void DrawCropMark(HDC dc, IOrvMapper* mapper, POINT corner, int leftward, int upward) {
  if (!dc || !mapper) return;
  SelectedObject pen(dc, GetStockObject(BLACK_PEN), false);
  SelectedObject brush(dc, GetStockObject(NULL_BRUSH), false);
  // y grows downwards, so upward is negative. For a top left corner at 0,0 the lines run from
  // -3000 to -9000 on each axis.
  const int32_t sx = leftward ? -1 : 1, sy = upward ? -1 : 1;
  Line(dc, mapper, {corner.x + sx * kCropGap, corner.y}, {corner.x + sx * kCropEnd, corner.y});
  Line(dc, mapper, {corner.x, corner.y + sy * kCropGap}, {corner.x, corner.y + sy * kCropEnd});
}

void DrawPrintMarks(HDC dc, IOrvMapper* mapper, const tagDEVICETYPE* device, uint32_t draw_state, const RECT* page,
                    const tagPAGEINFO* info) {
  // `info` may be null; then the page information line is left out and the other marks are still
  // drawn.
  if (!dc || !mapper || !device || !page) return;
  const RECT& r = *page;
  if (draw_state & kDrawRegistrationMarks) {
    const int32_t cx = r.left + std::abs(r.right - r.left) / 2, cy = r.top + std::abs(r.bottom - r.top) / 2;
    // The centre lies 6000 outside the edge and the cross reaches 3000 each way, so the mark
    // covers 3000 to 9000 from the page and never touches it.
    DrawRegistrationMark(dc, mapper, {cx, r.top - kMarkOffset});
    DrawRegistrationMark(dc, mapper, {cx, r.bottom + kMarkOffset});
    DrawRegistrationMark(dc, mapper, {r.left - kMarkOffset, cy});
    DrawRegistrationMark(dc, mapper, {r.right + kMarkOffset, cy});
  }
  if (draw_state & kDrawCropMarks) {
    DrawCropMark(dc, mapper, {r.left, r.top}, 1, 1);
    DrawCropMark(dc, mapper, {r.right, r.top}, 0, 1);
    DrawCropMark(dc, mapper, {r.left, r.bottom}, 1, 0);
    DrawCropMark(dc, mapper, {r.right, r.bottom}, 0, 0);
  }
  // These three share one font and one text band, so a single call draws whichever of them are
  // selected.
  if (draw_state & (kDrawPageInfo | kDrawDate | kDrawColourBars)) DrawTextMarks(dc, mapper, device, draw_state, r, info);
}
