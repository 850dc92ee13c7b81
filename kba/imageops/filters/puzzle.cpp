// SPDX-License-Identifier: GPL-3.0-or-later
// The puzzle effect. The outlines are drawn as GDI paths on a mask four times the picture's
// size, which is then averaged down, so the curves come out smooth; the picture shows
// through the mask over a picture filled with the colour.
#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <span>
#include <vector>

#include "kba/imageops/ipl/block_copy.h"
#include "kba/imageops/ipl/resize.h"
#include "kba/imageops/kim/transparent_blits.h"
#include "kba/kim/image_object.h"
#include "kba/kim_puzzle.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/win/random.h"

namespace {

// Edges are described in units of the piece, so one table serves every size and all four sides.
// With a factor of +1 a negative y points up on the horizontal edges and left on the vertical
// ones, so the same sign bulges out of a piece at its top and left but into it at its right and
// bottom.
struct KnobPoint {
  double x;  // along the edge, 0 at its start and 1 at its end
  double y;  // across it, negative to the knob's side for a factor of +1
};

// Each shape is a chain of cubic Béziers starting at the edge's start, which is not listed: two
// control points and an end point per curve. The length must therefore be a multiple of 3 (6
// points make two curves), and the last point must be {1, 0} so that the next edge starts at the
// corner.
constexpr KnobPoint kShape0[] = {{0.75, 0}, {0, -0.25}, {0.5, -0.25}, {1, -0.25}, {0.25, 0}, {1, 0}};
constexpr KnobPoint kShape1[] = {{0.5, 0}, {0.25, -0.25}, {0.5, -0.25}, {0.75, -0.25}, {0.5, 0}, {1, 0}};
constexpr KnobPoint kShape2[] = {{0.75, 0}, {0.2, -0.25}, {0.5, -0.25}, {0.8, -0.25}, {0.25, 0}, {1, 0}};
constexpr KnobPoint kShape3[] = {{0.75, 0},     {0.2, -0.25},  {0.5, -0.25}, {0.8, -0.25}, {0.45, -0.2},
                                 {0.45, -0.1}, {0.45, 0},     {0.25, 0},    {1, 0}};
constexpr KnobPoint kShape4[] = {
    {0, 0},           {0.35, 0},        {0.35, 0},        {0.46, 0},        {0.512, -0.094},  {0.439, -0.142},
    {0.425, -0.152},  {0.413, -0.165},  {0.405, -0.18},   {0.396, -0.196},  {0.392, -0.213},  {0.392, -0.232},
    {0.392, -0.262},  {0.404, -0.289},  {0.423, -0.309},  {0.442, -0.329},  {0.47, -0.34},    {0.5, -0.34},
    {0.53, -0.34},    {0.558, -0.329},  {0.577, -0.309},  {0.596, -0.289},  {0.608, -0.262},  {0.608, -0.232},
    {0.608, -0.213},  {0.604, -0.196},  {0.595, -0.18},   {0.587, -0.165},  {0.575, -0.152},  {0.561, -0.142},
    {0.488, -0.094},  {0.54, 0},        {0.65, 0},        {0.65, 0},        {1, 0},           {1, 0}};
// Shape 4 with a narrower neck: points 4 and 20 to 22 (counted from 1) differ.
constexpr auto kShape5 = [] {
  std::array<KnobPoint, std::size(kShape4)> points{};
  std::copy(std::begin(kShape4), std::end(kShape4), points.begin());
  points[3] = {0.41, 0};
  points[19] = {0.555, -0.314};
  points[20] = {0.573, -0.296};
  points[21] = {0.591, -0.277};
  return points;
}();
constexpr KnobPoint kShape6[] = {
    {0, 0},          {0.325, 0},      {0.325, 0},      {0.39, 0},       {0.424, -0.016}, {0.44, -0.041},
    {0.453, -0.065}, {0.447, -0.097}, {0.429, -0.131}, {0.422, -0.145}, {0.387, -0.188}, {0.373, -0.213},
    {0.36, -0.238},  {0.461, -0.367}, {0.5, -0.367},   {0.539, -0.367}, {0.64, -0.238},  {0.627, -0.213},
    {0.614, -0.188}, {0.578, -0.145}, {0.571, -0.131}, {0.553, -0.097}, {0.547, -0.064}, {0.562, -0.041},
    {0.576, -0.016}, {0.611, 0},      {0.675, 0},      {0.675, 0},      {1, 0},          {1, 0}};

// An unknown shape number gives an empty span, which makes Edge skip the inner edges instead of
// failing.
std::span<const KnobPoint> KnobShape(int shape) {
  switch (shape) {
    case 0: return kShape0;
    case 1: return kShape1;
    case 2: return kShape2;
    case 3: return kShape3;
    case 4: return kShape4;
    case 5: return kShape5;
    case 6: return kShape6;
    default: return {};
  }
}

// Cells are numbered row by row, row * columns + column, the same order as the puzzleRandCell
// array.
struct Grid {
  int rows;
  int columns;
  int Cells() const { return rows * columns; }
  // Only the pieces whose row and column differ in parity are outlined; every inner edge
  // belongs to one of them.
  bool Drawn(int cell) const { return (cell / columns) % 2 != (cell % columns) % 2; }
};

// `pieces` counts along the shorter side, and the longer side takes as many pieces as fit at that
// whole-pixel size. For 100 x 200 with 3 pieces the size is 100 / 3 = 33, and 200 / 33.0 truncates
// to 6 rows. The caller must keep `pieces` between 1 and the shorter side, or the integer division
// yields 0 or fails.
Grid GridOf(int width, int height, int pieces) {
  if (width <= height) return {static_cast<int>(height / double(width / pieces)), pieces};
  return {pieces, static_cast<int>(width / double(height / pieces))};
}

int KnobSide() { return Random15() % 2 == 1 ? 1 : -1; }

// The seed is the time in whole seconds, so two layouts of equal size made within one second get
// the same knobs. The `missing` flags are left to ChooseMissing, which goes on drawing from the
// same generator.
void NewLayout(std::span<puzzleRandCell> cells) {
  SeedRandom15(static_cast<unsigned>(std::time(nullptr)));
  for (auto& cell : cells) {
    cell.edgeTop = KnobSide();
    cell.edgeRight = KnobSide();
    cell.edgeBottom = KnobSide();
    cell.edgeLeft = KnobSide();
  }
}

// The percentage refers to all cells, but only outlined ones can be picked. In a 4 x 5 grid 10 of
// the 20 cells are outlined: 25 percent marks 5, while 80 percent asks for 16 and is cut to 10.
// Without that cap the loop would never end, since it counts only fresh picks.
void ChooseMissing(std::span<puzzleRandCell> cells, const Grid& grid, int percent) {
  int drawn = 0;
  for (auto& cell : cells) cell.missing = 0;
  for (int i = 0; i < grid.Cells(); ++i) drawn += grid.Drawn(i);
  const int target = std::min(static_cast<int>(percent / 100.0 * grid.Cells()), drawn);
  for (int count = 0; count < target;) {
    const int w = static_cast<int>(static_cast<double>(Random15()) * grid.Cells() / 32767);
    // The highest draw, 32767, maps to Cells() itself, one past the last cell, so this test has to
    // come before cells[w] is read.
    if (w == grid.Cells() || !grid.Drawn(w) || cells[w].missing) continue;
    cells[w].missing = 1;
    ++count;
  }
}

// One edge from the current position: a straight line on the picture's border, else the
// knob's curves, each point mapped by `at` (along, across) to mask coordinates. Without
// knob points the edge is left out and the outline goes on from its end.
template <class Map>
void Edge(HDC dc, bool border, POINT end, std::span<const KnobPoint> knob, Map&& at) {
  if (border) {
    LineTo(dc, end.x, end.y);
    return;
  }
  if (knob.empty()) {
    MoveToEx(dc, end.x, end.y, nullptr);
    return;
  }
  std::vector<POINT> points;
  for (const KnobPoint& p : knob) points.push_back(at(p));
  PolyBezierTo(dc, points.data(), static_cast<DWORD>(points.size()));
}

struct PieceFrame {
  double x0, y0, bw, bh;
};

// The outline runs clockwise from the top left corner. The bottom and left edges are therefore
// walked backwards, which is why their maps use 1 - p.x.
void OutlinePiece(HDC dc, const PieceFrame& f, const Grid& grid, int row, int column, const puzzleRandCell& cell,
                  std::span<const KnobPoint> knob) {
  const double x1 = f.x0 + f.bw, y1 = f.y0 + f.bh;
  const auto point = [](double x, double y) { return POINT{static_cast<LONG>(x), static_cast<LONG>(y)}; };
  BeginPath(dc);
  // The first edge draws from the current position, so it must be set to the corner first.
  MoveToEx(dc, static_cast<int>(f.x0), static_cast<int>(f.y0), nullptr);
  Edge(dc, row == 0, point(x1, f.y0), knob,
       [&](KnobPoint p) { return point(f.x0 + f.bw * p.x, f.y0 + f.bh * p.y * cell.edgeTop); });
  Edge(dc, column == grid.columns - 1, point(x1, y1), knob,
       [&](KnobPoint p) { return point(x1 + f.bw * p.y * cell.edgeRight, f.y0 + f.bh * p.x); });
  Edge(dc, row == grid.rows - 1, point(f.x0, y1), knob,
       [&](KnobPoint p) { return point(f.x0 + f.bw * (1 - p.x), y1 + f.bh * p.y * cell.edgeBottom); });
  Edge(dc, column == 0, point(f.x0, f.y0), knob,
       [&](KnobPoint p) { return point(f.x0 + f.bw * p.y * cell.edgeLeft, f.y0 + f.bh * (1 - p.x)); });
  EndPath(dc);
  // Filling uses the brush selected in the DC, which DrawOutlines has made black by now, so the
  // whole missing piece turns black in the mask and shows the colour.
  if (cell.missing) {
    StrokeAndFillPath(dc);
  } else {
    StrokePath(dc);
  }
}

// Draws the border and the outlines in black on the white mask.
void DrawOutlines(HIMAGE mask, const Grid& grid, std::span<const puzzleRandCell> cells, int shape, int penWidth,
                  KimProgressCallback progress, void* user) {
  const int width = KIMWidth(mask), height = KIMHeight(mask);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old_bitmap = SelectObject(dc, KIMGetBitmap(mask));
  // Widths are multiplied by 4 because the mask is four times the picture's size. GDI draws a pen
  // of width 0 one pixel wide, so a penWidth of 0 still leaves a thin line.
  HPEN pen = CreatePen(PS_SOLID, 4 * penWidth, RGB(0, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  // The null brush keeps Rectangle from painting the interior. The brush returned here is the DC's
  // original one, kept for the restore at the end.
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Half the pen's width, so that the border's stroke, centred on its line, stays inside the
  // bitmap. The + 1 below offsets Rectangle's exclusive right and bottom edges.
  const int l = 4 * penWidth / 2;
  Rectangle(dc, l, l, width - l + 1, height - l + 1);
  SelectObject(dc, brush);
  // The cells fill the space between the border's centre lines. With a mask 400 wide, penWidth 2
  // and 4 columns, l is 4 and bw is 392 / 4 = 98, so the last column ends at 4 + 392 = 396,
  // exactly on the border.
  const double bw = double(width - 4 * penWidth) / grid.columns, bh = double(height - 4 * penWidth) / grid.rows;
  const auto knob = KnobShape(shape);
  for (int i = 0; i < grid.rows; ++i) {
    for (int j = 0; j < grid.columns; ++j) {
      const int index = i * grid.columns + j;
      if (grid.Drawn(index)) OutlinePiece(dc, {l + j * bw, l + i * bh, bw, bh}, grid, i, j, cells[index], knob);
    }
    // Progress is reported only when `user` is set too, and the callback's answer is not used, so
    // it cannot stop the drawing.
    if (progress && user) progress(i, grid.rows - 1, user);
  }
  // GDI objects must be deselected before they are deleted. The bitmap belongs to the mask image
  // and is only released from the DC.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_bitmap);
  DeleteObject(brush);
  DeleteObject(pen);
  DeleteDC(dc);
}

}  // namespace

extern "C" KBA_API int KimCreatePuzzleImage(int shape, HIMAGE source, HIMAGE& result, DWORD colour, int pieces,
                                            int penWidth, int missingPercent, int generate, int missingChanged,
                                            int piecesChanged, puzzleRandCell** cells, KimProgressCallback progress,
                                            void* user) {
  try {
    const int width = KIMWidth(source), height = KIMHeight(source);
    // A grid needs at least one pixel per piece along the shorter side.
    if (!cells || width <= 0 || height <= 0 || pieces < 1 || pieces > std::min(width, height) || penWidth < 0) {
      return 0;
    }
    result = KIMCreateImage(width, height, KIMbpp(source));
    const KimImageRef large(KIMCreateGrayScaleImage(4 * width, 4 * height));
    const KimImageRef mask(KIMCreateGrayScaleImage(width, height));
    if (!result || !large.Get() || !mask.Get()) return 0;
    IPLImageFillByColor(result, 0, colour);
    // White lets the source show through, black the colour.
    std::memset(KIMGetBits(large.Get()), 255, KIMSizeImage(large.Get()));

    const Grid grid = GridOf(width, height, pieces);
    // An existing layout is reused as it stands, so another shape, colour or pen redraws the same
    // puzzle. The array carries no length: the caller must set `piecesChanged` whenever the
    // picture's size or `pieces` alters the grid, and an array passed in must come from new[].
    const bool fresh = piecesChanged || generate || !*cells;
    if (fresh) {
      delete[] *cells;
      *cells = new puzzleRandCell[static_cast<size_t>(grid.Cells())]();
      NewLayout({*cells, static_cast<size_t>(grid.Cells())});
    }
    const std::span<puzzleRandCell> layout(*cells, static_cast<size_t>(grid.Cells()));
    // With only `missingChanged` set, the knobs stay and just the choice of missing pieces is
    // drawn again.
    if (fresh || missingChanged) ChooseMissing(layout, grid, missingPercent);

    DrawOutlines(large.Get(), grid, layout, shape, penWidth, progress, user);
    IPLResizeAlpha(large.Get(), mask.Get(), width, height, 3);
    IPLTransparentBlt(source, result, mask.Get(), 0, 0, RECT{0, 0, width - 1, height - 1}, 0);
    return 1;
  } catch (...) {
    // Exceptions, such as a failed allocation, end here as a 0 and do not cross the C interface.
    return 0;
  }
}
