// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/escape.h"
#include "platform/gdi/objects.h"
#include "kba/kim_drawing.h"
#include "vexport/objects/curves.h"

namespace vexport::view {

namespace {

// Draws marks, handles, dotted lines, outlines, line ends and image fills with GDI calls in device
// pixels, and passes PostScript text through to a printer. Small marks come down to Square, while
// outlines get their points from the geo helpers or the Bezier weights and go through
// DrawPolyline. State is shared through the device context alone, so the scope classes Selected
// and Owned carry the cleanup. An Owned object has to be declared before the Selected that uses
// it, because destructors run in reverse and GDI wants an object deselected before it is deleted.
// For line ends, GetLineEndInset gives the distance that DrawLineEnd then takes as `inset`.
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Ternary raster operation: the destination pixel stays where the pattern is white and is inverted
// where it is black, so a second identical PatBlt brings the old pixels back.
constexpr DWORD kPatternXnorDestination = 0x00A50065;

// Selects an object for its lifetime and puts the previous one back.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selected() { SelectObject(dc_, previous_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// An object this code made, deleted when it goes.
template <typename Handle>
class Owned {
 public:
  explicit Owned(Handle handle) : handle_(handle) {}
  ~Owned() { DeleteObject(handle_); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Handle get() const { return handle_; }

 private:
  Handle handle_;
};

// Rectangle leaves out the right and bottom coordinate, so before 3 and after 4 cover x-3 to x+3,
// 7 pixels centred on x. With NULL_PEN, GDI draws one pixel less in both directions, which is why
// the filled marks pass a larger `after`: 3 and 5 cover the same 7 pixels.
void Square(HDC dc, int32_t x, int32_t y, int32_t before, int32_t after) {
  Rectangle(dc, x - before, y - before, x + after, y + after);
}

struct Vec {
  double x, y;
};

// The sum is truncated towards zero, not rounded: 10 - 2.5 gives 7, and -10 + 2.5 gives -7.
POINT At(POINT e, Vec a) {
  return {static_cast<LONG>(e.x + a.x), static_cast<LONG>(e.y + a.y)};
}

}  // namespace

void DrawDot(HDC dc, POINT p) { Square(dc, p.x, p.y, 1, 2); }

void DrawHandle(HDC dc, int32_t x, int32_t y) { Square(dc, x, y, 3, 4); }

// Kinds 0 and 3 use the pen and brush already selected in the context; the others bring their own.
// An unknown kind draws nothing.
void DrawPointMark(HDC dc, POINT p, int32_t kind) {
  const HGDIOBJ null_pen = GetStockObject(NULL_PEN);
  const HGDIOBJ black = GetStockObject(BLACK_BRUSH);
  auto filled = [&](int32_t before, int32_t after) {
    Selected pen(dc, null_pen);
    Selected brush(dc, black);
    Square(dc, p.x, p.y, before, after);
  };
  auto red_square = [&] {
    Owned<HPEN> red(CreatePen(PS_SOLID, 0, RGB(255, 0, 0)));
    Selected pen(dc, red.get());
    Selected brush(dc, GetStockObject(NULL_BRUSH));
    Square(dc, p.x, p.y, 3, 4);
  };
  switch (kind) {
    case 0: Square(dc, p.x, p.y, 3, 4); break;
    case 1: filled(3, 5); break;
    case 2: filled(3, 4); break;
    case 3: Square(dc, p.x, p.y, 2, 3); break;
    case 4: red_square(); break;
    case 5:
      red_square();
      // Without a pen this covers x-2 to x+2, exactly the inside of the red outline that runs at
      // x-3 and x+3.
      filled(2, 4);
      break;
    default: break;
  }
}

// LineTo leaves out its end pixel, so +6 is needed to reach +5 and keep the arms equal around the
// centre.
void DrawCross(HDC dc, POINT p) {
  MoveToEx(dc, p.x - 5, p.y, nullptr);
  LineTo(dc, p.x + 6, p.y);
  MoveToEx(dc, p.x, p.y - 5, nullptr);
  LineTo(dc, p.x, p.y + 6);
}

void DrawResizeHandles(HDC dc, const RECT* r) {
  // The mix mode applies to both the outline and the grey inside of the handles, which is what
  // lets a second call undo the first.
  const int previous_mode = SetROP2(dc, R2_NOTXORPEN);
  Selected pen(dc, GetStockObject(BLACK_PEN));
  Selected brush(dc, GetStockObject(LTGRAY_BRUSH));
  const int32_t mid_x = r->left + (r->right - r->left) / 2;
  const int32_t mid_y = r->top + (r->bottom - r->top) / 2;
  const POINT handles[] = {{r->left, r->top},   {mid_x, r->top},      {r->right, r->top},
                           {r->right, mid_y},   {r->right, r->bottom}, {mid_x, r->bottom},
                           {r->left, r->bottom}, {r->left, mid_y}};
  for (const POINT& h : handles) DrawHandle(dc, h.x, h.y);
  SetROP2(dc, previous_mode);
}

void DrawHatchFrame(HDC dc, const RECT* r, int32_t h) {
  // Scan lines of a bitmap given to CreateBitmap are word aligned, hence a WORD for 8 pixels. One
  // bit in four is set and moves by one place from row to row, which makes the diagonals.
  const WORD rows[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
  Owned<HBITMAP> pattern(CreateBitmap(8, 8, 1, 1, rows));
  Owned<HBRUSH> hatch(CreatePatternBrush(pattern.get()));
  // A one-bit pattern brush takes the text colour for 0 bits and the background colour for 1 bits.
  // White keeps the destination and black inverts it, so one pixel in four changes. Other colours
  // here would tint the picture.
  const COLORREF text = SetTextColor(dc, RGB(255, 255, 255));
  const COLORREF back = SetBkColor(dc, kBlack);
  {
    Selected brush(dc, hatch.get());
    const int32_t width = r->right - r->left + 2 * h;
    const int32_t height = r->bottom - r->top;
    // The top and bottom bars own the corners and the side bars span just the rectangle's height.
    // An overlap would be inverted twice and so vanish. For (10,10)-(110,60) and h 4 the top bar
    // is 108 x 4 at (6,6) and the left one 4 x 50 at (6,10).
    PatBlt(dc, r->left - h, r->top - h, width, h, kPatternXnorDestination);
    PatBlt(dc, r->left - h, r->top, h, height, kPatternXnorDestination);
    PatBlt(dc, r->right, r->top, h, height, kPatternXnorDestination);
    PatBlt(dc, r->left - h, r->bottom, width, h, kPatternXnorDestination);
  }
  SetTextColor(dc, text);
  SetBkColor(dc, back);
}

namespace {

// Each dot is a one-pixel stroke of a pen in the colour, so that the DC's mix mode applies to it
// (a NOT-XOR line drawn twice leaves what was there).
template <typename Dot>
void DrawDots(HDC dc, int32_t from, int32_t to, int32_t step, COLORREF colour, Dot dot) {
  const HPEN pen = CreatePen(PS_SOLID, 1, colour);
  const HGDIOBJ previous = SelectObject(dc, pen);
  // `step` has to be positive, as nothing else moves the loop on. The ends may come in either
  // order: 20 and 10 with step 4 give dots at 10, 14 and 18, and the larger end gets a dot when
  // the distance is a multiple of the step.
  for (int32_t at = std::min(from, to); at <= std::max(from, to); at += step) dot(at);
  SelectObject(dc, previous);
  DeleteObject(pen);
}

}  // namespace

void HorizontalDottedLine(HDC dc, int32_t x1, int32_t x2, int32_t y, int32_t step, COLORREF colour) {
  DrawDots(dc, x1, x2, step, colour, [dc, y](int32_t x) {
    MoveToEx(dc, x, y, nullptr);
    LineTo(dc, x + 1, y);
  });
}

void VerticalDottedLine(HDC dc, int32_t y1, int32_t y2, int32_t x, int32_t step, COLORREF colour) {
  DrawDots(dc, y1, y2, step, colour, [dc, x](int32_t y) {
    MoveToEx(dc, x, y, nullptr);
    LineTo(dc, x, y + 1);
  });
}

namespace {

void DrawPolyline(HDC dc, const std::vector<POINT>& points) {
  // An empty vector is a normal case here: a shape without points draws nothing.
  if (!points.empty()) Polyline(dc, points.data(), static_cast<int>(points.size()));
}

}  // namespace

void DrawRegularPolygonOutline(HDC dc, POINT centre, POINT vertex, int32_t count) {
  DrawPolyline(dc, objects::geoPolygonPoints(centre, vertex, count));
}

void DrawStarOutline(HDC dc, POINT centre, POINT vertex, int32_t count, int32_t inner_percent) {
  DrawPolyline(dc, objects::geoStarPoints(centre, vertex, count, inner_percent));
}

void DrawEllipseCurve(HDC dc, POINT a, POINT b, POINT c, POINT d) {
  // geoEllipsePoints gets a bare pointer and no size, so this length must match the number of
  // points it writes.
  std::vector<POINT> points(121);
  objects::geoEllipsePoints(a, b, c, d, points.data());
  DrawPolyline(dc, points);
}

void DrawBezierPreview(HDC dc, POINT p0, POINT p1, POINT p2, POINT p3) {
  // (1-t)^3, 3t(1-t)^2, 3t^2(1-t), t^3 for t = i/10, computed once.
  static const auto weights = [] {
    std::array<std::array<float, 11>, 4> w{};
    for (int i = 0; i <= 10; ++i) {
      const float t = i / 10.0f, u = 1 - t;
      w[0][i] = u * u * u;
      w[1][i] = 3 * t * u * u;
      w[2][i] = 3 * t * t * u;
      w[3][i] = t * t * t;
    }
    return w;
  }();
  std::vector<POINT> points(11);
  for (int i = 0; i <= 10; ++i) {
    // At i = 0 and i = 10 the weights are exactly 1 and 0, so the curve starts on p0 and ends on
    // p3. At i = 5 they are 0.125, 0.375, 0.375 and 0.125: x values 0, 0, 100, 100 give 50.
    const float x = weights[0][i] * p0.x + weights[1][i] * p1.x + weights[2][i] * p2.x + weights[3][i] * p3.x;
    const float y = weights[0][i] * p0.y + weights[1][i] * p1.y + weights[2][i] * p2.y + weights[3][i] * p3.y;
    points[i] = {static_cast<LONG>(x), static_cast<LONG>(y)};
  }
  DrawPolyline(dc, points);
}

void DrawCornerRect(HDC dc, POINT a, POINT b, POINT c, POINT d, int32_t kind, int32_t size) {
  DrawPolyline(dc, objects::geoRectOutline(a, b, c, d, kind, size));
}

void DrawCornerRectFromPoints(HDC dc, POINT p, POINT q, int32_t kind, int32_t size) {
  // The corners go round the rectangle from p, first along x, so that neighbours in the list share
  // an edge.
  DrawCornerRect(dc, p, POINT{q.x, p.y}, q, POINT{p.x, q.y}, kind, size);
}

void DrawBezierHandles(HDC dc, POINT node, POINT control, HPEN pen, bool show_node, bool node_selected) {
  SelectObject(dc, pen);
  MoveToEx(dc, node.x, node.y, nullptr);
  LineTo(dc, control.x, control.y);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  if (node_selected) {
    // These scopes end before the control point is drawn, which brings BLACK_PEN back for the
    // outline of its square.
    Selected null_pen(dc, GetStockObject(NULL_PEN));
    Selected black(dc, GetStockObject(BLACK_BRUSH));
    Square(dc, node.x, node.y, 3, 5);
  } else if (show_node) {
    Square(dc, node.x, node.y, 3, 4);
  }
  Square(dc, control.x, control.y, 2, 3);
}

void DrawBezierHandles2(HDC dc, POINT control1, POINT node, POINT control2, HPEN pen) {
  SelectObject(dc, pen);
  const POINT line[3] = {control1, node, control2};
  Polyline(dc, line, 3);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Square(dc, node.x, node.y, 3, 4);
  for (const POINT& c : {control1, control2}) Square(dc, c.x, c.y, 2, 3);
}

void FillTriangle(HDC dc, const POINT points[3]) { Polygon(dc, points, 3); }
void FillQuad(HDC dc, const POINT points[4]) { Polygon(dc, points, 4); }
void FillHexagon(HDC dc, const POINT points[6]) { Polygon(dc, points, 6); }

void FillTriangle(HDC dc, const POINT points[3], COLORREF colour) {
  // The brush alone is replaced; the outline still comes from whatever pen the context holds.
  Owned<HBRUSH> brush(CreateSolidBrush(colour));
  Selected selected(dc, brush.get());
  FillTriangle(dc, points);
}

void FillQuad(HDC dc, const POINT points[4], COLORREF colour) {
  Owned<HBRUSH> brush(CreateSolidBrush(colour));
  Selected selected(dc, brush.get());
  FillQuad(dc, points);
}

// Points are compared with the last one kept, so A A B B A becomes A B A and 3 is returned. `kept`
// does not pass `i`, so no point is overwritten before it is read. A count of 0 answers 1 without
// touching the array.
int32_t RemoveDuplicatePoints(POINT* points, int32_t count) {
  if (count <= 1) return std::max(count, 1);
  int32_t kept = 1;
  for (int32_t i = 1; i < count; ++i) {
    if (points[i].x == points[kept - 1].x && points[i].y == points[kept - 1].y) continue;
    points[kept++] = points[i];
  }
  return kept;
}

POINT GetLineEndInset(POINT end, POINT inner, int32_t kind, int32_t d, const CScrMapper* mapper) {
  if (!mapper) return {0, 0};  // only a line drawn through a mapper stops short
  double f = 0;
  // Kinds not named here, and 103 at width 1, leave f at 0 and the line at full length. With end
  // (100,0), inner (0,0), kind 104 and d 3, f is 6 and the inset is (6,0).
  if (kind == 101) f = d;
  if (kind == 104 || kind == 105) f = 2.0 * d;
  if (kind == 103 && d != 1) f = 2.0 * d;
  const double dx = end.x - inner.x;
  const double dy = end.y - inner.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (f == 0 || length == 0) return {0, 0};
  return {static_cast<LONG>(dx * f / length), static_cast<LONG>(dy * f / length)};
}

void DrawLineEnd(HDC dc, POINT end, POINT inner, int32_t kind, int32_t d, COLORREF colour,
                 const CScrMapper* mapper, const POINT* inset) {
  if (inset) {
    // Both points move by the same amount, so the direction taken from them below is unchanged.
    end = {end.x - inset->x, end.y - inset->y};
    inner = {inner.x - inset->x, inner.y - inset->y};
  }
  const double dx = end.x - inner.x;
  const double dy = end.y - inner.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return;  // no direction to draw an end in
  if (!mapper) ++d;
  const Vec u{dx / length, dy / length};
  const Vec n{-u.y, u.x};
  const double k = 2.0 * d;
  // Coordinates relative to the end: positive `along_u` lies past it, away from `inner`, and
  // `along_n` lies across the line.
  auto at = [&](double along_u, double along_n) {
    return At(end, {along_u * u.x + along_n * n.x, along_u * u.y + along_n * n.y});
  };

  Owned<HBRUSH> brush(CreateSolidBrush(colour));
  Owned<HPEN> pen(CreatePen(PS_SOLID, 0, colour));
  Selected brush_in(dc, brush.get());
  Selected pen_in(dc, pen.get());
  const bool beyond = kind > 100;
  std::vector<POINT> shape;
  // Kinds 101 to 106 fold onto the cases 1 to 6, with `beyond` choosing the variant; other kinds
  // reach the default and draw nothing.
  switch (beyond ? kind - 100 : kind) {
    case 1: {
      // The shift pairs with GetLineEndInset: for an end at x 100 and d 3 with a mapper, the inset
      // puts `end` at 97 and the centre at 94, and the radius 6 brings the circle back to 100.
      const POINT c = beyond ? at(-d, 0) : end;
      const LONG r = static_cast<LONG>(k);
      Ellipse(dc, c.x - r, c.y - r, c.x + r, c.y + r);
      return;
    }
    case 2:
      if (beyond) {
        shape = {at(0, -k), at(0, k), at(d + 2, k), at(d + 2, -k)};
      } else {
        const Vec shift{2 * u.x, u.y};
        auto shifted = [&](double along_n) {
          return At(end, {along_n * n.x + shift.x, along_n * n.y + shift.y});
        };
        shape = {shifted(-k), shifted(k), at(-d, k), at(-d, -k)};
      }
      break;
    case 3:
      // In cases 3 to 5 the two variants are mirror images along the line: the `beyond` shape has
      // its tip at +k, pointing away from `inner`, and the other has it at -k.
      shape = beyond ? std::vector<POINT>{at(k, 0), at(-k, -k), at(-2 * k, -k), at(-k, 0), at(-2 * k, k), at(-k, k)}
                     : std::vector<POINT>{at(-k, 0), at(k, -k), at(2 * k, -k), at(k, 0), at(2 * k, k), at(k, k)};
      break;
    case 4:
      shape = beyond ? std::vector<POINT>{at(-k, k), at(k, 0), at(-k, -k)}
                     : std::vector<POINT>{at(k, k), at(-k, 0), at(k, -k)};
      break;
    case 5:
      shape = beyond ? std::vector<POINT>{at(-k, k), at(0, 0), at(-k, -k), at(k, 0)}
                     : std::vector<POINT>{at(k, k), at(0, 0), at(k, -k), at(-k, 0)};
      break;
    case 6: {
      const double h = 2.1213203435595003 * d;
      const double s = 1.414213562373 * d;
      shape = {at(-h, s), at(-h, -s), at(h, -s), at(h, s)};
      break;
    }
    default: return;
  }
  Polygon(dc, shape.data(), static_cast<int>(shape.size()));
}

void BmpFill(HDC dc, const CScrMapper* mapper, const POINT* points, int32_t count, const CFillStyle& fill,
             const RECT* source, bool invert) {
  const HIMAGE image = fill.GetBitmap();
  if (!image || count < 1) return;
  POINT min, max;
  objects::geoBoundingBox(&min, &max, points, count);
  const DWORD rop = invert ? SRCINVERT : SRCCOPY;
  auto stretch = [&](RECT tile) {
    // Without a source rectangle the tile itself is passed, so none of its bands is left out.
    RECT visible = source ? *source : tile;
    KIMStretchBlt(dc, &tile, image, &visible, KIM_DRAW_VISIBLE_BANDS, rop, 0);
  };
  if (!mapper || !fill.GetTiling()) return stretch(RECT{min.x, min.y, max.x, max.y});

  int32_t width = fill.GetTileWidth(), height = fill.GetTileHeight();
  if (fill.GetKeepProportions() && width > 0 && height > 0) {
    int32_t image_width = 0, image_height = 0;
    fill.GetBitmapSize(&image_width, &image_height);
    objects::geoFitSize(image_width, image_height, &width, &height);
  }
  // At least one pixel, because a tile that maps to 0 would divide by zero in the counts below.
  const int32_t tile_width = std::max(1, mapper->absDBtoVWx(width));
  const int32_t tile_height = std::max(1, mapper->absDBtoVWy(height));
  // Rounded up: a box 250 wide with tiles of 100 gives 3 columns, the last reaching 50 past the
  // box, which is left to the caller's clip or inverting passes. A box of width 0 gives no
  // columns.
  const int32_t columns = (max.x - min.x + tile_width - 1) / tile_width;
  const int32_t rows = (max.y - min.y + tile_height - 1) / tile_height;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      const LONG left = min.x + column * tile_width, top = min.y + row * tile_height;
      stretch(RECT{left, top, left + tile_width, top + tile_height});
    }
  }
}

void PSPassThrough(HDC dc, const char* text) {
  const size_t length = std::strlen(text);
  std::vector<char> buffer(length + 2);
  // The pass-through data starts with its length, low byte first: 300 characters are stored as
  // 0x2C, 0x01. Two bytes hold lengths up to 65535, so a longer text has to be sent in pieces.
  buffer[0] = static_cast<char>(length & 0xFF);
  buffer[1] = static_cast<char>((length >> 8) & 0xFF);
  std::memcpy(buffer.data() + 2, text, length);
  // The size given is the whole buffer's, so that the device can check the count against it.
  Escape(dc, PASSTHROUGH, static_cast<int>(buffer.size()), buffer.data(), nullptr);
}

void WritePSHeader(HDC dc) {
  PSPassThrough(dc, "\n%%Creator: Kelvo vector pack\n");
  PSPassThrough(dc, "%%Rights: Copyright the Kelvo authors; GPL-3.0-or-later\n");
  SetPixel(dc, 0, 0, RGB(255, 255, 255));
}

}  // namespace vexport::view
