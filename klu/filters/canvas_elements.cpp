// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/canvas_elements.h"

#include <algorithm>
#include <string>

#include "kba/image_crop.h"
#include "kba/image_scaling.h"
#include "kba/kim_barrel.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_borders.h"
#include "kba/kim_overlay_steps.h"
#include "kba/kim_tone_tools.h"
#include "klu/filters/element_support.h"
#include "klu/filters/filter_element_factories.h"

namespace {

// Page filters for geometry and edges: a Process method reads its named settings, turns them into
// pixels or factors and hands the page to one library call. Border, canvas, crop and distortion
// repeat that call with the same geometry on info->alphaMask, once *target is known to exist, so
// that the mask follows the page. Filters that build a new image return 1; the fading border
// writes into the image it is given and returns 0.
const sFilterFloatDefault kBorderFloats[] = {
    {L"CanvasL", 0}, {L"CanvasR", 0}, {L"CanvasT", 0}, {L"CanvasB", 0}, {L"InnerL", 0}, {L"InnerR", 0},
    {L"InnerT", 0},  {L"InnerB", 0},  {L"OuterL", 0},  {L"OuterR", 0},  {L"OuterT", 0}, {L"OuterB", 0},
    {L"", 0}};
const sFilterIntDefault kBorderInts[] = {{L"PBColorCanvas", 0xFFFFFF}, {L"PBColorInner", 0}, {L"PBColorOuter", 0},
                                         {L"PBMode", 0},               {L"PBUnits", 0},      {L"How", 0},
                                         {L"PBSymmetric", 1},          {L"", 0}};
const sFilterIntDefault kCanvasInts[] = {
    {L"Width", 1024}, {L"Height", 768}, {L"Anchor", 4}, {L"Relative", 0}, {L"Color", 0}, {L"", 0}};
const sFilterIntDefault kCropInts[] = {{L"Width", 1024}, {L"Height", 768}, {L"Align", 0}, {L"KeepAspect", 0}, {L"", 0}};
const sFilterIntDefault kFadeInts[] = {{L"FadeBorderLeft", 1},         {L"FadeBorderTop", 0},
                                       {L"FadeBorderRight", 0},        {L"FadeBorderBottom", 0},
                                       {L"FadeBorderLeftValue", 40},   {L"FadeBorderTopValue", 40},
                                       {L"FadeBorderRightValue", 40},  {L"FadeBorderBottomValue", 40},
                                       {L"FadeBorderTransparency", 100}, {L"FadeBorderColor", 0xFFFFFF},
                                       {L"FadeBorderSymetrically", 1}, {L"", 0}};
const sFilterIntDefault kDistortInts[] = {{L"DistortAmount", 0}, {L"AutoCrop", 1}, {L"DistortQuality", 2}, {L"", 0}};
const sFilterIntDefault kDeinterlaceInts[] = {
    {L"Method", 0}, {L"PreserveOdd", 0}, {L"UseLuma", 0}, {L"Threshold", 12}, {L"", 0}};

// The order is that of the RECT fields, so index i of the arrays in CFE_Border::Process fills
// field i of the three rectangles. Even indexes are left and right.
constexpr wchar_t kSides[4] = {L'L', L'T', L'R', L'B'};

// The pixel widths of one side's bands: the whole margin, the outer band at the edge and the
// band next to the picture.
struct SideBands {
  int margin, outer, inner;
};

// One side of the border: `factor` turns a given width into pixels (0 for pixel units, where
// each width is rounded).
SideBands BandsOfSide(float canvas, float inner, float outer, bool widthsAdd, double factor) {
  // If widths add up, the canvas band lies next to the picture and the margin is the sum: canvas
  // 10, inner 5 and outer 3 give 18. Otherwise the canvas width is already the whole margin, and
  // the inner width is the band at the picture.
  const float margin = widthsAdd ? canvas + inner + outer : canvas;
  const float pictureSide = widthsAdd ? canvas : inner;
  if (factor == 0) {
    const auto round = [](float v) { return static_cast<int>(v + 0.5f); };
    return {round(margin), round(outer), round(pictureSide)};
  }
  const auto pixels = [factor](float v) { return static_cast<int>(factor * v + 0.5); };
  SideBands bands{pixels(margin), pixels(outer), pixels(pictureSide)};
  // Bands are rounded one by one, so their sum can miss the rounded margin. At factor 1, two bands
  // of 1.5 become 2 each while their margin stays 3, and it is raised to 4 here. Two bands of 1.3
  // become 1 each in a margin of 3, and the outer one then takes the spare pixel.
  bands.margin = std::max(bands.margin, bands.outer + bands.inner);
  // Bands that fill the whole margin keep filling it after rounding.
  if (outer + pictureSide == margin) bands.outer = bands.margin - bands.inner;
  return bands;
}

}  // namespace

CFE_Border::CFE_Border() : CFilterBaseClass(kBorderInts, kBorderFloats, nullptr) {}

int CFE_Border::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  // Without a page *target stays untouched and 0 is returned.
  if (!source) return 0;
  const bool widthsAdd = Int(L"PBMode") == 1;
  const int units = Int(L"PBUnits");
  int margins[4], outers[4], inners[4];
  for (int side = 0; side < 4; ++side) {
    const bool horizontal = side == 0 || side == 2;
    // Units 2 measure all four sides against the height and units 3 against the width; other
    // percentages use the side's own direction. On a 2000 by 1000 page, 5 percent at the top is 50
    // pixels, but 100 with units 3.
    const int dimension = units == 2 ? KIMHeight(source) : units == 3 ? KIMWidth(source)
                          : horizontal                  ? KIMWidth(source)
                                                        : KIMHeight(source);
    // A factor of 0 tells BandsOfSide that the widths are pixels. Dividing by 100.0 keeps
    // fractions: a side of 250 gives 2.5 pixels per percent.
    const double factor = units == 0 ? 0 : dimension / 100.0;
    // Joins the band name and side letter into a setting name such as CanvasT, so the names in
    // kBorderFloats must keep this pattern.
    const auto value = [&](const wchar_t* band) { return Float((std::wstring(band) + kSides[side]).c_str()); };
    const SideBands b = BandsOfSide(value(L"Canvas"), value(L"Inner"), value(L"Outer"), widthsAdd, factor);
    margins[side] = b.margin, outers[side] = b.outer, inners[side] = b.inner;
  }
  const RECT total{margins[0], margins[1], margins[2], margins[3]};
  const RECT outer{outers[0], outers[1], outers[2], outers[3]};
  const RECT inner{inners[0], inners[1], inners[2], inners[3]};
  const unsigned canvasColour = UInt(L"PBColorCanvas"), innerColour = UInt(L"PBColorInner");
  // This choice has to agree with the one in BandsOfSide, or the bands would swap colours.
  const unsigned rest = widthsAdd ? innerColour : canvasColour, pictureSide = widthsAdd ? canvasColour : innerColour;
  const int how = Int(L"How");
  *target = KimConvertAddBorder(source, total, outer, inner, rest, pictureSide, UInt(L"PBColorOuter"), how);
  if (*target && info && info->alphaMask) {
    info->alphaMask = KimConvertAddBorder(info->alphaMask, total, outer, inner, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, how);
  }
  return 1;
}

CFE_Canvas::CFE_Canvas() : CFilterBaseClass(kCanvasInts, nullptr, nullptr) {}

unsigned CFE_Canvas::AnchorOfCell(int cell) {
  // Read row by row: the top row gives 1, 2, 3, the middle row 7, 0, 8 and the bottom row 4, 5, 6.
  // The default cell 4 is therefore the centre, code 0.
  constexpr unsigned kCodes[9] = {1, 2, 3, 7, 0, 8, 4, 5, 6};
  return cell >= 0 && cell < 9 ? kCodes[cell] : 0;
}

int CFE_Canvas::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  const unsigned anchor = AnchorOfCell(Int(L"Anchor")), colour = UInt(L"Color");
  int width = Int(L"Width"), height = Int(L"Height");
  // Relative sizes are added before the clamp, so a negative one may exceed the page: 800 wide
  // with -900 ends at 1 pixel, not at -100.
  if (Int(L"Relative")) width += KIMWidth(source), height += KIMHeight(source);
  width = std::clamp(width, 1, 65536);
  height = std::clamp(height, 1, 65536);
  *target = KimConvertResizeCanvas(source, width, height, colour, anchor);
  if (*target && info && info->alphaMask) {
    info->alphaMask = KimConvertResizeCanvas(info->alphaMask, width, height, 0xFFFFFF, anchor);
  }
  return 1;
}

CFE_Crop::CFE_Crop() : CFilterBaseClass(kCropInts, nullptr, nullptr) {}

int CFE_Crop::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  const int width = Int(L"Width"), height = Int(L"Height"), align = Int(L"Align");
  // Spare pixels around the crop. Where the page is smaller than the crop this is 0, so the
  // rectangle starts at 0 and reaches past the page's edge.
  const int dx = std::max(0, KIMWidth(source) - width), dy = std::max(0, KIMHeight(source) - height);
  // Align holds the codes that AnchorOfCell returns, not grid cells: 0 is the centre, 1 to 3 the
  // top row, 4 to 6 the bottom row, 7 and 8 the middle of the left and right edges. For a page
  // 1000 wide and a crop of 600, align 3 starts at 400 and align 0 at 200.
  const int left = align == 0 || align == 2 || align == 5 ? dx / 2 : align == 3 || align == 6 || align == 8 ? dx : 0;
  const int top = align == 0 || align == 7 || align == 8 ? dy / 2 : align == 4 || align == 5 || align == 6 ? dy : 0;
  // The rectangle names its last column and row, hence the - 1: left 200 and width 600 end at 799.
  const RECT rect{left, top, left + width - 1, top + height - 1};
  *target = KIMCropImageEx(source, &rect, 1);
  if (*target && info && info->alphaMask) info->alphaMask = KIMCropImageEx(info->alphaMask, &rect, 0);
  return 1;
}

CFE_FadeBorder::CFE_FadeBorder() : CFilterBaseClass(kFadeInts, nullptr, nullptr) {}

int CFE_FadeBorder::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const bool symmetric = Int(L"FadeBorderSymetrically") != 0;
  // With the symmetric flag on, the left switch decides for all four sides, yet each side still
  // reads its own width. A side that is off gets width 0.
  const auto width = [&](const wchar_t* side) {
    const std::wstring name = std::wstring(L"FadeBorder") + side;
    const bool on = Int((symmetric ? std::wstring(L"FadeBorderLeft") : name).c_str()) != 0;
    return on ? Int((name + L"Value").c_str()) : 0;
  };
  BorderFade(source, *target, width(L"Left"), width(L"Top"), width(L"Right"), width(L"Bottom"),
             100 - Int(L"FadeBorderTransparency"), UInt(L"FadeBorderColor"), nullptr, nullptr);
  return 0;
}

CFE_Distort::CFE_Distort() : CFilterBaseClass(kDistortInts, nullptr, nullptr) {}

int CFE_Distort::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  const int amount = Int(L"DistortAmount"), autoCrop = Int(L"AutoCrop"), q = Int(L"DistortQuality");
  const int quality = q == 0 ? 0 : q == 1 ? 1 : 2;
  // Maps the percentage to a coefficient and keeps its sign: 100 gives 0.5, -40 gives -0.2.
  const double k = amount / 100.0 * 0.5;
  sFilterProgressAdapter adapter;
  MakeProgressAdapter(&adapter);
  *target = KIMBarrelDistortion(source, k, quality, autoCrop, FilterProgressAdapterCallback, &adapter);
  // The mask needs the same coefficient, quality and crop flag to match the page. It runs without
  // a callback, so progress is reported for the page alone.
  if (*target && info && info->alphaMask) {
    info->alphaMask = KIMBarrelDistortion(info->alphaMask, k, quality, autoCrop, nullptr, nullptr);
  }
  return 1;
}

CFE_Deinterlace::CFE_Deinterlace() : CFilterBaseClass(kDeinterlaceInts, nullptr, nullptr) {}

int CFE_Deinterlace::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  // The adapter is a local passed by address, so it must stay in scope until the call returns.
  // That call takes the threshold before the luma flag, the reverse of the settings table.
  sFilterProgressAdapter adapter;
  MakeProgressAdapter(&adapter);
  *target = KIMDeinterlace(source, Int(L"Method"), Int(L"PreserveOdd"), Int(L"Threshold"), Int(L"UseLuma"),
                           FilterProgressAdapterCallback, &adapter);
  return 1;
}

CFilterBaseClass* CreateFE_Border() { return new CFE_Border; }
CFilterBaseClass* CreateFE_Canvas() { return new CFE_Canvas; }
CFilterBaseClass* CreateFE_Crop() { return new CFE_Crop; }
CFilterBaseClass* CreateFE_FadeBorder() { return new CFE_FadeBorder; }
CFilterBaseClass* CreateFE_Distort() { return new CFE_Distort; }
CFilterBaseClass* CreateFE_Deinterlace() { return new CFE_Deinterlace; }
