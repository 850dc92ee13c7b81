// SPDX-License-Identifier: GPL-3.0-or-later
// The tracer walks the mask once, pixel by pixel, keeping for every row of a tile row and for
// every column an open run: where a horizontal or vertical edge started and of which corner
// kind. A corner (read from the pixel, its left, upper and upper-left neighbours) ends the
// open runs through it and may start new ones; each ended run becomes one line segment, put
// on the outermost screen pixels inside the selected area. Uniform tiles away from the border
// are skipped without reading their pixels.
#include "klu/editor/selection_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kba/kim_settings.h"
#include "kba/tie_references.h"
#include "kba/tie_tiles.h"
#include "klu/editor/tile_pixels.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

using klu::editor::LockedTile;

// A run word: bits 0-23 the start, 24-27 the last cell code, 28-31 the start kind (0: none).
constexpr uint32_t kStartMask = 0x00FFFFFF;
constexpr uint32_t kCodeMask = 0x0F000000;
constexpr int kKindShift = 28;
// These masks match the cell code built in Visit, shifted left by 24: code values 8, 4 and 2
// become bits 27, 26 and 25. The code's lowest bit, the upper-left neighbour, is stored as well
// but not read back.
constexpr uint32_t kSelected = 1u << 27;      // the pixel of the last cell was selected
constexpr uint32_t kLeftSelected = 1u << 26;  // its left neighbour
constexpr uint32_t kAboveSelected = 1u << 25; // its upper neighbour

// Indexed by the cell code: 8 for the pixel, 4 for its left, 2 for its upper and 1 for its
// upper-left neighbour. Kinds 1 to 4 pick the pixel that carries the corner: upper-left, upper,
// left, or the pixel itself. That is the one selected pixel of the four, or the one diagonally
// opposite a single gap: code 7 lacks the pixel itself and gives 1. Kind 0 is a straight edge or
// none; 9 and 10 are the two diagonal pairs, where two corners touch.
constexpr int kCornerKinds[16] = {0, 1, 2, 0, 3, 0, 10, 1, 4, 9, 0, 2, 0, 3, 4, 0};
constexpr int kOffsetX[8] = {0, -1, 0, -1, 0, 0, 0, 0};
constexpr int kOffsetY[8] = {0, -1, -1, 0, 0, 0, 0, 0};

int KindOf(uint32_t run) { return static_cast<int>(run >> kKindShift); }
int StartOf(uint32_t run) { return static_cast<int>(run & kStartMask); }
// The start is cut to 24 bits, so coordinates must stay below 16777216. The code bits come out
// clear and have to be set again with WithCode.
uint32_t OpenRun(int start, int kind) { return (static_cast<uint32_t>(kind) << kKindShift) | (start & kStartMask); }
uint32_t WithCode(uint32_t run, int code) { return (run & ~kCodeMask) | (static_cast<uint32_t>(code) << 24); }

// Rounded half away from zero.
int RoundAway(double value) { return static_cast<int>(std::lround(value)); }

struct EndKinds {
  int horizontalEnd, horizontalNext, verticalEnd, verticalNext;
};
// An ordinary corner ends a run and leaves nothing open after it, hence the zeros. At a diagonal
// pair a run ends and another starts at the same point, each on its own selected pixel: for kind 9
// the ending runs belong to the upper-left pixel (1) and the new ones to the pixel itself (4).
EndKinds EndsOf(int kind) {
  if (kind == 9) return {1, 4, 1, 4};
  if (kind == 10) return {3, 2, 2, 3};
  return {kind, 0, kind, 0};
}

// Samples wider than a byte are copied out with memcpy, so the row needs no particular alignment.
// A float NaN fails the comparison and counts as unselected.
bool IsSelected(const uint8_t* row, int x, TIEImageBufferType type) {
  switch (type) {
    case TIEImageBufferType_Gray8:
      return row[x] >= 128;
    case TIEImageBufferType_Gray16: {
      uint16_t value;
      std::memcpy(&value, row + x * 2, 2);
      return value >= 32768;
    }
    case TIEImageBufferType_GrayF: {
      float value;
      std::memcpy(&value, row + x * 4, 4);
      return value >= 0.5f;
    }
    default:
      return false;
  }
}

class OutlineTracer {
 public:
  OutlineTracer(double zoomX, double zoomY, HDC dc, ITIETiled* alpha, const STIETiledGeometry& geometry)
      : zoom_x_(zoomX), zoom_y_(zoomY), dc_(dc), alpha_(alpha), g_(geometry) {}

  // The order of the walk matters: rows_ carries runs from one tile to the next on its right,
  // columns_ from one tile row to the next below. Flush comes last because Add leaves a partly
  // filled batch behind.
  HRESULT Run() {
    try {
      rows_.assign(static_cast<size_t>(g_.nTileHeight), 0);
      // One entry per pixel column, rounded up to whole tiles, and one more so that index nWidth
      // can hold the run along the right border.
      columns_.assign(static_cast<size_t>(g_.nTilesX) * g_.nTileWidth + 1, 0);
      points_.reserve(kBatchPoints);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    for (int ty = 0; ty < g_.nTilesY; ++ty) {
      for (int tx = 0; tx < g_.nTilesX; ++tx) {
        if (!Skippable(tx, ty)) TraceTile(tx, ty);
      }
      CloseRows(ty);
    }
    CloseBottom();
    Flush();
    return S_OK;
  }

 private:
  static constexpr size_t kBatchPoints = 1024;

  int RowsIn(int ty) const { return std::min(g_.nTileHeight, g_.nHeight - ty * g_.nTileHeight); }
  int ColumnsIn(int tx) const { return std::min(g_.nTileWidth, g_.nWidth - tx * g_.nTileWidth); }

  // A uniform tile whose borders with the traced neighbours hold no edge.
  bool Skippable(int tx, int ty) const {
    const int value = TIETiledGetUniformValue(alpha_, tx, ty);
    if (value != TIEUniform_Zero && value != TIEUniform_Full) return false;
    const bool full = value == TIEUniform_Full;
    const int rows = RowsIn(ty), first_column = tx * g_.nTileWidth, columns = ColumnsIn(tx);
    for (int r = 0; r < rows; ++r) {
      // These bits describe the last cell left of the tile. An open horizontal run needs that cell
      // to differ from the one above it, so equal bits also prove that no run is cut by skipping.
      // The bits kept in rows_ and columns_ then already equal the skipped tile's value, and the
      // next tiles can read them unchanged. At the left border they are zero, so a full tile there
      // is traced.
      const uint32_t bits = rows_[static_cast<size_t>(r)] & (kSelected | kAboveSelected);
      if (full ? bits != (kSelected | kAboveSelected) : bits != 0) return false;
    }
    for (int c = 0; c < columns; ++c) {
      const uint32_t bits = columns_[static_cast<size_t>(first_column + c)] & (kSelected | kLeftSelected);
      if (full ? bits != (kSelected | kLeftSelected) : bits != 0) return false;
    }
    return true;
  }

  void TraceTile(int tx, int ty) {
    const LockedTile tile(alpha_, tx, ty);
    if (FAILED(tile.Status()) || !tile.Locked()) return;
    const TIEImageBufferType type = tile.Pixels().eType;
    if (type != TIEImageBufferType_Gray8 && type != TIEImageBufferType_Gray16 && type != TIEImageBufferType_GrayF) {
      return;
    }
    const int x0 = tx * g_.nTileWidth, y0 = ty * g_.nTileHeight;
    const int rows = std::min(RowsIn(ty), tile.Pixels().nHeight), columns = std::min(ColumnsIn(tx), tile.Pixels().nWidth);
    for (int r = 0; r < rows; ++r) {
      const uint8_t* row = tile.Row(r);
      for (int c = 0; c < columns; ++c) Visit(x0 + c, y0 + r, rows_[static_cast<size_t>(r)], IsSelected(row, c, type));
    }
  }

  // Needs row-by-row order, since the row word must describe the left neighbour and the column
  // word the upper one. For a lone selected pixel (2,3), code 8 opens both runs there; (3,3) has
  // code 4 and ends the top edge, (2,4) has code 2 and ends the left edge, and (3,4) has code 1
  // and ends the bottom and right edges.
  void Visit(int x, int y, uint32_t& row, bool selected) {
    uint32_t& column = columns_[static_cast<size_t>(x)];
    const int code = (selected ? 8 : 0) | ((row & kSelected) ? 4 : 0) | ((column & kSelected) ? 2 : 0) |
                     ((column & kLeftSelected) ? 1 : 0);
    const int kind = kCornerKinds[code];
    if (kind != 0) {
      const EndKinds ends = EndsOf(kind);
      if (KindOf(row) != 0) {
        EmitHorizontal(y, StartOf(row), KindOf(row), x, ends.horizontalEnd);
        // After an ordinary corner the next kind is 0, which marks the run as closed; only kinds 9
        // and 10 keep one open here.
        row = OpenRun(x, ends.horizontalNext);
      } else {
        row = OpenRun(x, kind);
      }
      if (KindOf(column) != 0) {
        EmitVertical(x, StartOf(column), KindOf(column), y, ends.verticalEnd);
        column = OpenRun(y, ends.verticalNext);
      } else {
        column = OpenRun(y, kind);
      }
    }
    // The codes are written last, because Visit reads the old ones first and OpenRun clears them.
    row = WithCode(row, code);
    column = WithCode(column, code);
  }

  // Open rows of the tile row end at the right border, meeting the border's vertical run.
  void CloseRows(int ty) {
    const int width = g_.nWidth;
    // This entry outlives the tile row, so a vertical run along the right border can span several
    // tile rows.
    uint32_t& border = columns_[static_cast<size_t>(width)];
    for (int r = 0; r < RowsIn(ty); ++r) {
      uint32_t& row = rows_[static_cast<size_t>(r)];
      const int y = ty * g_.nTileHeight + r;
      if (KindOf(row) != 0) {
        // Beyond the border counts as unselected, so horizontal edges reaching it alternate
        // between the top and the bottom of a selected stretch. With width 10 and rows 2 to 4
        // selected, the edge at y 2 opens the border run with kind 3 and the edge at y 5 closes it
        // with kind 1.
        if (KindOf(border) != 0) {
          EmitHorizontal(y, StartOf(row), KindOf(row), width, 1);
          EmitVertical(width, StartOf(border), KindOf(border), y, 1);
          border = 0;
        } else {
          EmitHorizontal(y, StartOf(row), KindOf(row), width, 3);
          border = OpenRun(y, 3);
        }
      }
      // Clearing the code too makes the first pixel of the next tile row see an unselected left
      // neighbour.
      row = 0;
    }
  }

  // Open columns end at the bottom border, joined pairwise by the border's horizontal runs.
  void CloseBottom() {
    const int height = g_.nHeight;
    uint32_t pending = 0;
    // The range includes nWidth, as the right border's run is still open when the selection
    // reaches the bottom right corner.
    for (int x = 0; x <= g_.nWidth; ++x) {
      const uint32_t column = columns_[static_cast<size_t>(x)];
      if (KindOf(column) == 0) continue;
      // With columns 3 to 6 selected in the last row, runs are open at x 3 and 7: the first starts
      // the bottom edge with kind 2, the second ends it with kind 1.
      if (KindOf(pending) != 0) {
        EmitVertical(x, StartOf(column), KindOf(column), height, 1);
        EmitHorizontal(height, StartOf(pending), KindOf(pending), x, 1);
        pending = 0;
      } else {
        EmitVertical(x, StartOf(column), KindOf(column), height, 2);
        pending = OpenRun(x, 2);
      }
    }
  }

  // nearbyint follows the current rounding mode, which TraceSelectionOutline sets before the walk
  // and restores afterwards.
  int ScaledX(int x) const { return static_cast<int>(std::nearbyint(x * zoom_x_)); }
  int ScaledY(int y) const { return static_cast<int>(std::nearbyint(y * zoom_y_)); }

  // The offsets are added after scaling, so they shift by one screen pixel at any zoom. The end
  // gets 1 more because GDI leaves a polyline's last point undrawn. For the lone pixel (2,3) at
  // zoom 4 the top edge goes from (8,12) to (12,12) and fills x 8 to 11; the bottom edge lies at y
  // 16 - 1 = 15.
  void EmitHorizontal(int y, int xs, int startKind, int xe, int endKind) {
    const int sy = ScaledY(y) + kOffsetY[startKind & 7];
    Add(POINT{ScaledX(xs) + kOffsetX[startKind & 7], sy}, POINT{ScaledX(xe) + kOffsetX[endKind & 7] + 1, sy});
  }

  void EmitVertical(int x, int ys, int startKind, int ye, int endKind) {
    const int sx = ScaledX(x) + kOffsetX[startKind & 7];
    Add(POINT{sx, ScaledY(ys) + kOffsetY[startKind & 7]}, POINT{sx, ScaledY(ye) + kOffsetY[endKind & 7] + 1});
  }

  void Add(POINT from, POINT to) {
    points_.push_back(from);
    points_.push_back(to);
    if (points_.size() >= kBatchPoints) Flush();
  }

  // Points are stored in pairs, so each count is 2 and the segments stay unconnected.
  void Flush() {
    if (points_.empty()) return;
    const std::vector<DWORD> counts(points_.size() / 2, 2);
    PolyPolyline(dc_, points_.data(), counts.data(), static_cast<DWORD>(counts.size()));
    points_.clear();
  }

  double zoom_x_, zoom_y_;
  HDC dc_;
  ITIETiled* alpha_;
  STIETiledGeometry g_;
  std::vector<uint32_t> rows_;
  std::vector<uint32_t> columns_;
  std::vector<POINT> points_;
};

// The whole mask as one rectangle.
RECT WholeMask(const STIETiledGeometry& g) { return RECT{0, 0, g.nWidth - 1, g.nHeight - 1}; }

// Holds a selection copy while the outline uses it.
class SelectionCopy {
 public:
  explicit SelectionCopy(CTIEDocument* document) { status_ = document->Selection_QueryCopy(&alpha_, position_); }
  // The copy is released once, as the class cannot be copied.
  ~SelectionCopy() { TIERelease(alpha_); }
  SelectionCopy(const SelectionCopy&) = delete;
  SelectionCopy& operator=(const SelectionCopy&) = delete;
  HRESULT Status() const { return status_; }
  ITIEAlpha* Alpha() const { return alpha_; }
  POINT Position() const { return position_; }

 private:
  ITIEAlpha* alpha_ = nullptr;
  POINT position_{};
  HRESULT status_ = E_FAIL;
};

// The zoom of both axes: the given one, or the image rectangle's size over the document's.
HRESULT ZoomOf(CTIEDocument* document, const RECT& image, double zoom, double* zoomX, double* zoomY) {
  // A zoom this close to 0 means "derive it". The rectangle's right and bottom are inclusive,
  // hence the 1 added below: 0 to 199 over a document 100 wide gives 2.
  if (std::fabs(zoom) >= 0.000001) {
    *zoomX = *zoomY = zoom;
    return S_OK;
  }
  SIZE size{};
  if (const HRESULT got = document->Document_GetSize(size); FAILED(got)) return got;
  if (size.cx <= 0 || size.cy <= 0) return E_UNEXPECTED;
  *zoomX = (image.right - image.left + 1.0) / size.cx;
  *zoomY = (image.bottom - image.top + 1.0) / size.cy;
  return S_OK;
}

}  // namespace

// Forgets the handles without freeing them, so a mask that owns any must go through Free.
void IrOutlineMask::Init() { *this = IrOutlineMask{}; }

void IrOutlineMask::Free() {
  if (memoryDC) {
    // A bitmap cannot be deleted while it is selected into a DC, so the DC's first bitmap goes
    // back before either is destroyed.
    SelectObject(memoryDC, oldBitmap);
    DeleteDC(memoryDC);
  }
  if (bitmap) DeleteObject(bitmap);
  Init();
}

HRESULT IrOutlineMask::EnsureBitmap(int wanted_width, int wanted_height) {
  if (!memoryDC) {
    memoryDC = CreateCompatibleDC(nullptr);
    if (!memoryDC) return E_OUTOFMEMORY;
    oldBitmap = GetCurrentObject(memoryDC, OBJ_BITMAP);
  }
  if (bitmap && width == wanted_width && height == wanted_height) return S_OK;
  // The old bitmap is dropped and the fields cleared before the new one is made; if that fails,
  // the mask holds no bitmap and stays marked for tracing.
  SelectObject(memoryDC, oldBitmap);
  if (bitmap) DeleteObject(std::exchange(bitmap, nullptr));
  bits = nullptr;
  width = height = 0;
  valid = 0;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = wanted_width;
  info.header.biHeight = wanted_height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.colours[1] = RGBQUAD{255, 255, 255, 0};
  void* pixels = nullptr;
  const HBITMAP made =
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!made) return E_OUTOFMEMORY;
  bitmap = made;
  bits = pixels;
  width = wanted_width;
  height = wanted_height;
  SelectObject(memoryDC, bitmap);
  return S_OK;
}

// Retraces when the bitmap's size or origin changes or valid is 0. The zoom and the mask's
// contents are not compared, so a change in them that leaves size and origin alone needs
// Invalidate() first.
HRESULT IrOutlineMask::Update(double zoomX, double zoomY, const RECT& client, const RECT& image, ITIEAlpha* alpha,
                              POINT position, bool* hasOutline) {
  if (hasOutline) *hasOutline = false;
  if (!alpha) return E_INVALIDARG;
  STIETiledGeometry g;
  TIETiledGetGeometry(TIEAlphaAsTiled(alpha), g);
  const int scaled_width = RoundAway(g.nWidth * zoomX), scaled_height = RoundAway(g.nHeight * zoomY);
  const int cw = std::abs(client.right - client.left), ch = std::abs(client.bottom - client.top);
  int wanted_width = scaled_width, wanted_height = scaled_height, origin_x = 0, origin_y = 0;
  // A large outline is kept only for a window three client widths wide, starting one width before
  // the visible part. With a client from 0 to 100, image.left -2000, position 0 and 8000 scaled
  // pixels, the bitmap is 300 wide and starts at 1900. A smaller outline is kept whole with origin
  // 0, so scrolling does not retrace it.
  if (3 * cw < scaled_width) {
    wanted_width = 3 * cw;
    origin_x = client.left - cw - image.left - RoundAway(position.x * zoomX);
  }
  if (3 * ch < scaled_height) {
    wanted_height = 3 * ch;
    origin_y = client.top - image.top - ch - RoundAway(position.y * zoomY);
  }
  if (const HRESULT made = EnsureBitmap(wanted_width, wanted_height); FAILED(made)) return made;
  HRESULT traced = S_OK;
  if (!valid || origin_x != originX || origin_y != originY) {
    originX = origin_x;
    originY = origin_y;
    // The whole bitmap black (palette entry 0): its rows are whole 32-bit words.
    std::memset(bits, 0, static_cast<size_t>((width + 31) / 32) * 4 * height);
    SetViewportOrgEx(memoryDC, 0, 0, nullptr);
    // Without a null brush, the Rectangle drawn for a fully selected mask would be filled instead
    // of outlined.
    SelectObject(memoryDC, GetStockObject(NULL_BRUSH));
    SelectObject(memoryDC, GetStockObject(WHITE_PEN));
    // Maps the scaled mask position originX, originY to the bitmap's top-left pixel, so the tracer
    // can draw in unshifted coordinates.
    SetWindowOrgEx(memoryDC, originX, originY, nullptr);
    traced = TraceSelectionOutline(zoomX, zoomY, memoryDC, alpha, &empty);
    ++serial;
    valid = 1;
  }
  if (hasOutline) *hasOutline = !empty;
  return traced;
}

HRESULT TraceSelectionOutline(double zoomX, double zoomY, HDC dc, ITIEAlpha* alpha, int* empty) {
  if (!alpha || !dc) return E_INVALIDARG;
  ITIETiled* tiled = TIEAlphaAsTiled(alpha);
  STIETiledGeometry g;
  TIETiledGetGeometry(tiled, g);
  const int coverage = TIEAlphaGetCoverage(alpha, WholeMask(g));
  if (empty) *empty = coverage == 0 ? 1 : 0;
  if (coverage == 0) return S_OK;
  // A fully selected mask needs no walk. Rectangle leaves out its right and bottom coordinates, so
  // a mask 10 wide at zoom 2 gets its sides at x 0 and 19, on the outermost selected pixels as in
  // the tracer.
  if (coverage == 1) {
    Rectangle(dc, 0, 0, RoundAway(g.nWidth * zoomX), RoundAway(g.nHeight * zoomY));
    return S_OK;
  }
  const unsigned saved = KimSetFPmodeToRounding();
  OutlineTracer tracer(zoomX, zoomY, dc, tiled, g);
  const HRESULT result = tracer.Run();
  KimRestoreFPmode(saved);
  return result;
}

HRESULT DrawSelectionOutline(IrOutlineMask& mask, CTIEDocument* document, IrDrawContext* context, const RECT& client,
                             const RECT& image, double zoom, bool animate) {
  if (!document) return E_INVALIDARG;
  double zoom_x = 0, zoom_y = 0;
  if (const HRESULT zoomed = ZoomOf(document, image, zoom, &zoom_x, &zoom_y); FAILED(zoomed)) return zoomed;
  const SelectionCopy selection(document);
  if (FAILED(selection.Status())) return selection.Status();
  bool has_outline = false;
  const HRESULT updated =
      mask.Update(zoom_x, zoom_y, client, image, selection.Alpha(), selection.Position(), &has_outline);
  const int px = RoundAway(selection.Position().x * zoom_x), py = RoundAway(selection.Position().y * zoom_y);
  // The mask has been brought up to date by now, even when there is no context to draw into.
  if (!has_outline || !context) return updated;
  // Both rectangles are inclusive. With client 0 to 99 and image -50 to 49, drawing starts at x 0,
  // is 50 wide, and reads the mask from column 50 - px.
  const int x0 = std::max(client.left, image.left), y0 = std::max(client.top, image.top);
  const int width = std::abs(std::min(image.right, client.right) - x0) + 1;
  const int height = std::abs(std::min(image.bottom, client.bottom) - y0) + 1;
  const HRESULT drawn = context->DrawMaskHatch(
      x0, y0, width, height, mask.memoryDC, mask.bits, reinterpret_cast<const void*>(static_cast<intptr_t>(mask.serial)),
      x0 - image.left - px, y0 - image.top - py, mask.width, mask.height, mask.originX, mask.originY,
      mask.phase + image.left, image.top);
  // The phase runs from 0 to 7 and moves on only for animated draws that reach this point.
  if (animate) mask.phase = (mask.phase + 1) % 8;
  return drawn;
}

HRESULT DrawSelectionOutlineAt(IrOutlineMask& mask, CTIEDocument* document, IrDrawContext* context,
                               const RECT& target, const RECT& offset, double zoom) {
  if (!document) return E_INVALIDARG;
  double zoom_x = 0, zoom_y = 0;
  if (const HRESULT zoomed = ZoomOf(document, offset, zoom, &zoom_x, &zoom_y); FAILED(zoomed)) return zoomed;
  const SelectionCopy selection(document);
  if (FAILED(selection.Status())) return selection.Status();
  bool has_outline = false;
  const HRESULT updated =
      mask.Update(zoom_x, zoom_y, target, offset, selection.Alpha(), selection.Position(), &has_outline);
  const int px = RoundAway(selection.Position().x * zoom_x), py = RoundAway(selection.Position().y * zoom_y);
  if (!has_outline || !context) return updated;
  return context->DrawMaskHatch(target.left, target.top, std::abs(target.right - target.left) + 1,
                                std::abs(target.bottom - target.top) + 1, mask.memoryDC, mask.bits,
                                reinterpret_cast<const void*>(static_cast<intptr_t>(mask.serial)), -px - offset.left,
                                -py - offset.top, mask.width, mask.height, mask.originX, mask.originY, 0, 0);
}

bool IsSelectionNonEmpty(CTIEDocument* document) {
  if (!document) return false;
  const SelectionCopy selection(document);
  if (FAILED(selection.Status()) || !selection.Alpha()) return false;
  STIETiledGeometry g;
  TIETiledGetGeometry(TIEAlphaAsTiled(selection.Alpha()), g);
  return TIEAlphaGetCoverage(selection.Alpha(), WholeMask(g)) != 0;
}

bool IsPointSelected(CTIEDocument* document, POINT point) {
  if (!document) return false;
  const SelectionCopy selection(document);
  if (FAILED(selection.Status()) || !selection.Alpha()) return false;
  ITIETiled* tiled = TIEAlphaAsTiled(selection.Alpha());
  STIETiledGeometry g;
  TIETiledGetGeometry(tiled, g);
  // From document to mask coordinates. Negative values must be refused before the divisions below,
  // which round towards zero and would put -1 into tile 0.
  const int x = point.x - selection.Position().x, y = point.y - selection.Position().y;
  if (x < 0 || y < 0 || x >= g.nWidth || y >= g.nHeight || g.nTileWidth <= 0 || g.nTileHeight <= 0) return false;
  const int tx = x / g.nTileWidth, ty = y / g.nTileHeight;
  const int uniform = TIETiledGetUniformValue(tiled, tx, ty);
  // A uniform tile answers without being locked; only a mixed one has its pixel read. With tiles
  // 256 wide, x 300 is column 44 of tile 1.
  if (uniform != TIEUniform_None) return uniform == TIEUniform_Full;
  const LockedTile tile(tiled, tx, ty);
  if (FAILED(tile.Status()) || !tile.Locked()) return false;
  return IsSelected(tile.Row(y % g.nTileHeight), x % g.nTileWidth, tile.Pixels().eType);
}
