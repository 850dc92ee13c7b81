// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/print/photo_placement.h"

#include "platform/gdi/dc.h"

namespace {

// One half added, then truncated toward zero, as every rounding of the placement does.
int Round(float value) { return static_cast<int>(value + 0.5f); }
// The double overload lets PrintedSize round without dropping to float first. Values below zero
// also truncate toward zero, so -10.7 becomes -10.
int Round(double value) { return static_cast<int>(value + 0.5); }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The divisor is pixels per micrometre, so 600 pixels at 600 dpi give 25400. The resolution must
// not be zero; PrintSheetFromMetrics checks that before calling.
int ToMicrometres(int pixels, int dpi) { return Round(pixels / (dpi / 25400.0f)); }

// The band above the image (a) and below it (b) that aligned placements keep free.
int BandAbove(const PhotoPrintSettings& s, int d) { return s.caption && s.captionPos == 0 ? d : 0; }
int BandBelow(const PhotoPrintSettings& s, int d) { return s.caption && s.captionPos == 1 ? d : 0; }

// The start that centres an extent on the paper's extent (not the printable area's).
int CentredOnPaper(int paperStart, int paperExtent, int extent) {
  // An extent larger than the paper gives a start before the paper's edge, so the overhang is
  // shared by both sides.
  return paperStart + Round((paperExtent - extent) * 0.5f);
}

// Compares photo pixels per micrometre across (e) and down (f). The larger ratio is the tighter
// direction: fitting inside fills that one, filling the area fills the other. A 3000 x 2000 photo
// in 200000 x 280000 without a band has e = 0.015 and f = 0.00714, so inside gives the full width,
// a height of 133333 and a top offset of 73334. Filling gives a width of 420000, which overhangs
// left and right.
RECT FitIntoPrintable(const PhotoPrintSettings& s, const PhotoPixels& photo, int d, const RECT& printable) {
  const int pw = Width(printable);
  const int ah = Height(printable) - d;
  // Keeps the divisions below from zero and returns before the caption shift, so the empty result
  // stays all zero.
  if (pw <= 0 || ah <= 0 || photo.width <= 0 || photo.height <= 0) return RECT{};
  const float e = static_cast<float>(photo.width) / pw;
  const float f = static_cast<float>(photo.height) / ah;
  // Any fit type other than the two known ones ends in the full height branch.
  const bool fullWidth = (e >= f && s.fitType == kPrintFitInside) || (e < f && s.fitType == kPrintFitFill);
  RECT r{};
  if (fullWidth) {
    const int h = Round(photo.height / e);
    r.left = printable.left;
    r.right = printable.right;
    r.top = printable.top + Round((ah - h) * 0.5f);
    r.bottom = r.top + h;
  } else {
    const int w = Round(photo.width / f);
    r.top = printable.top;
    r.bottom = printable.bottom - d;
    r.left = printable.left + Round((pw - w) * 0.5f);
    r.right = r.left + w;
  }
  // Both branches leave the band free at the bottom. A caption above needs it at the top, so the
  // finished rectangle moves down by the band.
  const int shift = BandAbove(s, d);
  r.top += shift;
  r.bottom += shift;
  return r;
}

SIZE PrintedSize(const PhotoPrintSettings& s, const PhotoPixels& photo) {
  if (s.sizeType == kPrintSizeActual) {
    double dpiX = photo.dpiX, dpiY = photo.dpiY;
    // One missing resolution discards the other as well, so both directions use the same scale.
    // 720 pixels then print 254000 micrometres long.
    if (dpiX == 0 || dpiY == 0) dpiX = dpiY = 72;
    return SIZE{Round(photo.width / dpiX * 25400), Round(photo.height / dpiY * 25400)};
  }
  if (s.sizeType == kPrintSizeCustom) return SIZE{s.imageWidth, s.imageHeight};
  return SIZE{0, 0};
}

// The alignment number is read as a 3 x 3 grid: 5 gives column 2 and row 1, the right edge at
// middle height. Edge positions keep to the printable area, centred ones to the whole paper.
POINT AlignedCorner(const PhotoPrintSettings& s, SIZE size, int d, const PrintSheet& sheet) {
  if (s.posAlign < 0 || s.posAlign > 8) return POINT{0, 0};
  const RECT& p = sheet.printable;
  const int column = s.posAlign % 3, row = s.posAlign / 3;
  POINT corner{};
  if (column == 0) corner.x = p.left;
  if (column == 1) corner.x = CentredOnPaper(sheet.paper.left, Width(sheet.paper), size.cx);
  if (column == 2) corner.x = p.right - size.cx;
  if (row == 0) corner.y = p.top + BandAbove(s, d);
  // The caption band plays no part here; the image alone is centred.
  if (row == 1) corner.y = CentredOnPaper(sheet.paper.top, Height(sheet.paper), size.cy);
  if (row == 2) corner.y = p.bottom - BandBelow(s, d) - size.cy;
  return corner;
}

void Offset(RECT& r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

// The offset that centres an extent starting at `start` on the paper, from the paper's origin.
int CentringOffset(int paperExtent, int extent, int start) { return Round((paperExtent - extent) * 0.5f - start); }

}  // namespace

PrinterPageMetrics ReadPrinterPageMetrics(HDC dc) {
  PrinterPageMetrics m;
  m.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
  m.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  m.physicalWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
  m.physicalHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
  const int x = GetDeviceCaps(dc, PHYSICALOFFSETX), y = GetDeviceCaps(dc, PHYSICALOFFSETY);
  // HORZRES and VERTRES are extents, not edges, so the physical offset is added to reach the right
  // and bottom.
  m.printable = RECT{x, y, x + GetDeviceCaps(dc, HORZRES), y + GetDeviceCaps(dc, VERTRES)};
  return m;
}

PrintSheet PrintSheetFromMetrics(const PrinterPageMetrics& m) {
  PrintSheet sheet;
  if (m.dpiX <= 0 || m.dpiY <= 0) return sheet;
  sheet.paper = RECT{0, 0, ToMicrometres(m.physicalWidth, m.dpiX), ToMicrometres(m.physicalHeight, m.dpiY)};
  sheet.printable = RECT{ToMicrometres(m.printable.left, m.dpiX), ToMicrometres(m.printable.top, m.dpiY),
                         ToMicrometres(m.printable.right, m.dpiX), ToMicrometres(m.printable.bottom, m.dpiY)};
  return sheet;
}

RECT PlacePhoto(const PhotoPrintSettings& s, const PhotoPixels& photo, int d, const PrintSheet& sheet) {
  if (s.sizeType == kPrintSizeFit) return FitIntoPrintable(s, photo, d, sheet.printable);
  const SIZE size = PrintedSize(s, photo);
  // An explicit position is taken as it is, without regard to the caption band or the printable
  // area.
  const POINT corner = s.posType == kPrintPosExplicit ? POINT{s.imageLeft, s.imageTop} : AlignedCorner(s, size, d, sheet);
  return RECT{corner.x, corner.y, corner.x + size.cx, corner.y + size.cy};
}

// Derived from the image rectangle alone, so it must be computed again after MovePhoto. It is not
// clipped to the printable area.
RECT PhotoCaptionRect(const PhotoPrintSettings& s, const RECT& image, int d) {
  if (!s.caption) return RECT{};
  if (s.captionPos == 0) return RECT{image.left, image.top - d, image.right, image.top};
  return RECT{image.left, image.bottom, image.right, image.bottom + d};
}

// The kinds exclude one another except that the full centre sets both flags. An unknown kind
// returns the image unchanged.
RECT MovePhoto(const RECT& image, int kind, const PhotoPrintSettings& s, int d, const PrintSheet& sheet) {
  RECT r = image;
  const RECT& p = sheet.printable;
  const bool horizontalCentre = kind == kMoveHorizontalCentre || kind == kMoveCentre;
  const bool verticalCentre = kind == kMoveVerticalCentre || kind == kMoveCentre;
  if (kind == kMoveLeftEdge) Offset(r, p.left - r.left, 0);
  if (kind == kMoveRightEdge) Offset(r, p.right - r.right, 0);
  if (kind == kMoveTopEdge) Offset(r, 0, p.top + BandAbove(s, d) - r.top);
  if (kind == kMoveBottomEdge) Offset(r, 0, p.bottom - BandBelow(s, d) - r.bottom);
  // The helper gives a distance, not a position: paper 210000 wide, image 100000 wide and starting
  // at 20000 move by 35000.
  if (horizontalCentre) Offset(r, CentringOffset(Width(sheet.paper), Width(r), r.left), 0);
  if (verticalCentre) Offset(r, 0, CentringOffset(Height(sheet.paper), Height(r), r.top));
  return r;
}

bool PaperNeedsTurn(int paperWidth, int paperHeight, int photoWidth, int photoHeight) {
  // Upright paper and a 3000 x 2000 photo differ, so the answer is true.
  return (paperHeight >= paperWidth) != (photoHeight >= photoWidth);
}

PreviewScale FitPaperIntoBox(const RECT& paper, const RECT& box) {
  PreviewScale view;
  const int boxWidth = Width(box), boxHeight = Height(box);
  // The default scale of 1 is returned here, which keeps PreviewRect from dividing by zero.
  if (boxWidth <= 0 || boxHeight <= 0 || Width(paper) <= 0 || Height(paper) <= 0) return view;
  const float e = static_cast<float>(Width(paper)) / boxWidth;
  const float g = static_cast<float>(Height(paper)) / boxHeight;
  view.origin = POINT{box.left, box.top};
  // The larger ratio is the one at which both directions fit. Paper of 210000 x 297000 in a 300 x
  // 300 box gives 700 and 990, so the scale is 990, the paper is 212 pixels wide and the origin
  // moves right by 44.
  if (e >= g) {
    view.scale = e;
    view.origin.y += Round((boxHeight - Round(Height(paper) / e)) * 0.5f);
  } else {
    view.scale = g;
    view.origin.x += Round((boxWidth - Round(Width(paper) / g)) * 0.5f);
  }
  return view;
}

RECT PreviewRect(const PreviewScale& view, const RECT& r) {
  // Edges are scaled one by one rather than as position and size, so an image and its caption that
  // share an edge on the sheet also share it in pixels.
  const auto at = [&](int value) { return Round(value / view.scale); };
  return RECT{view.origin.x + at(r.left), view.origin.y + at(r.top), view.origin.x + at(r.right),
              view.origin.y + at(r.bottom)};
}
