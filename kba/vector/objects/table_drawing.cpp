// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing of a table through a draw context: the frame with the object's pen and fill, the
// cell backgrounds (neighbours of one solid fill joined), the vertical and then the horizontal
// border lines as runs of equal pens, and each row's cell texts after its lines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kba/object_packers.h"
#include "kba/text_data.h"
#include "kba/text_engine.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/objects/table_geometry.h"
#include "kba/vector/objects/table_lines.h"
#include "kba/vector/objects/table_object.h"
#include "kba/vector/render/draw_context.h"

namespace {

bool SamePoint(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

double Length(const POINT& a, const POINT& b) {
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// One polyline as the context's whole path.
void SetPath(IOrvDrawContext* context, POINT* points, int32_t* kinds, int32_t count, uint32_t closed) {
  tagMEGAPLINE_RT line{points, kinds, count, closed};
  const tagMEGAPPLINE_RT mppl{&line, 1};
  context->BeginPath();
  context->AddPolyPolyline(&mppl);
  context->EndPath();
}

// The closed quadrilateral a, b, c, d.
void SetQuadPath(IOrvDrawContext* context, const POINT& a, const POINT& b, const POINT& c, const POINT& d) {
  // The first corner is repeated as the fifth point, which carries the end kind, so the outline
  // returns to its start.
  POINT points[5] = {a, b, c, d, a};
  int32_t kinds[5] = {kKindLine, kKindLine, kKindLine, kKindLine, kKindEnd};
  SetPath(context, points, kinds, 5, 1);
}

// The last index from `first` on (below `count`) whose value equals the first's.
template <typename Value>
uint32_t RunEnd(uint32_t first, uint32_t count, Value value) {
  // For the values 7, 7, 3 a run from index 0 ends at 1. The bound is tested before the value is
  // asked for, so no index at or past `count` is read.
  uint32_t last = first;
  while (last + 1 < count && value(last + 1) == value(first)) ++last;
  return last;
}

// Draws the cells of one block over a frame that is already painted. The grid points and margins
// are worked out once at construction and then shared by all passes. The context, block and
// document are kept as plain pointers, so they must outlive the object.
class TableDrawing {
 public:
  TableDrawing(IOrvDrawContext* context, const tagTABLEDATA_RT* block, const POINT* frame,
               IOrvStyleManager* manager, IOrvDocument* document)
      : context_(context),
        block_(block),
        lines_(block, manager),
        document_(document),
        grid_(tableGetGridPoints(block, frame)),
        rows_(block->rows),
        cols_(block->cols) {
    GetEditCorect(block, frame, &row_margin_, &col_margin_);
  }

  void Draw() {
    context_->SelectStyle(kNoStyle, kSelectPen, nullptr);
    // All backgrounds come before any line. Filled row by row together with the lines, the next
    // row's background would cover the lower half of the border above it.
    for (uint32_t r = 0; r < rows_; ++r) Backgrounds(r);
    LeftBorder();
    for (uint32_t c = 0; c < cols_; ++c) RightBorders(c);
    // The horizontal lines are drawn over the vertical ones. A row's texts follow its own lines,
    // so those lines cannot cover them, but the bottom lines of later rows are drawn after them.
    for (uint32_t r = 0; r < rows_; ++r) {
      BottomBorders(r);
      if (r == 0) TopBorder();
      Texts(r);
    }
  }

 private:
  // Each grid row holds one point more than there are columns: with 3 columns, At(1, 2) is point 1
  // * 4 + 2 = 6.
  POINT At(uint32_t i, uint32_t j) const { return grid_[uint64_t{i} * (cols_ + 1) + j]; }
  const tagTABLECELL_RT& Cell(uint32_t r, uint32_t c) const { return TableCell(block_, r, c); }

  void FillQuad(uint32_t fill, POINT a, POINT b, POINT c, POINT d) {
    context_->SelectStyle(fill, kSelectFill, nullptr);
    SetQuadPath(context_, a, b, c, d);
    context_->FillPath();
    context_->ClearPath();
  }

  void StrokeRun(uint32_t pen, POINT a, POINT b) {
    POINT points[2] = {a, b};
    int32_t kinds[2] = {kKindLine, kKindEnd};
    context_->SelectStyle(pen, kSelectPen, nullptr);
    SetPath(context_, points, kinds, 2, 0);
    context_->StrokePath();
    context_->ClearPath();
  }

  // A run moved outward at both ends along itself; nothing for a run of length 0.
  void StrokeExtended(uint32_t pen, POINT a, POINT b, int32_t before, int32_t after) {
    // The test also guards the divisions by the length below.
    if (SamePoint(a, b)) return;
    const double length = Length(a, b);
    // A negative fraction lies beyond the starting point: 5 units before a run of length 100 give
    // -0.05. The second call swaps the points to go past the other end in the same way.
    StrokeRun(pen, TablePointAt(a, b, -before / length), TablePointAt(b, a, -after / length));
  }

  void Backgrounds(uint32_t r) {
    for (uint32_t c = 0; c < cols_; ++c) {
      const uint32_t fill = Cell(r, c).fill;
      if (fill == kNoStyle) continue;
      // Only a solid fill looks the same over one joined shape as over single cells. Any other
      // fill keeps a shape for each cell, as a gradient would otherwise spread over the whole run.
      const uint32_t last = lines_.SolidFill(fill) ? RunEnd(c, cols_, [&](uint32_t k) { return Cell(r, k).fill; }) : c;
      FillQuad(fill, At(r, c), At(r, last + 1), At(r + 1, last + 1), At(r + 1, c));
      // The loop's own step then goes on to the first cell behind the run.
      c = last;
    }
  }

  // A vertical run down column boundary `j` from each row on whose pen (by `pen(row)`) repeats.
  template <typename Pen>
  void VerticalRuns(uint32_t j, Pen pen) {
    for (uint32_t r = 0; r < rows_; ++r) {
      if (pen(r) == kNoStyle) continue;
      const uint32_t last = RunEnd(r, rows_, pen);
      // Row r has its upper edge on boundary r, so a run through row `last` ends on boundary last
      // + 1. Rows 1 to 2 thus give a line from boundary 1 to 3. A run whose ends coincide is left
      // out.
      if (!SamePoint(At(r, j), At(last + 1, j))) StrokeRun(pen(r), At(r, j), At(last + 1, j));
      r = last;
    }
  }

  void LeftBorder() {
    // The cells store only their right and bottom pens, so the table's left edge takes its pens
    // from the row entries.
    VerticalRuns(0, [&](uint32_t r) { return TableRow(block_, r).pen; });
  }

  void RightBorders(uint32_t c) {
    VerticalRuns(c + 1, [&](uint32_t r) { return Cell(r, c).right; });
  }

  // The larger half width of the vertical lines meeting column boundary `j` of row boundary
  // r + 1 from above (in row r) and from below (in row r + 1), each given by `line(row)`.
  template <typename Line>
  int32_t Meeting(uint32_t r, Line line) const {
    const int32_t above = lines_.HalfWidth(line(r));
    // Below the last row there is no line to meet, and asking for row r + 1 would read past the
    // cells.
    const int32_t below = r + 1 < rows_ ? lines_.HalfWidth(line(r + 1)) : 0;
    return std::max(above, below);
  }

  void BottomBorders(uint32_t r) {
    for (uint32_t c = 0; c < cols_; ++c) {
      const uint32_t pen = Cell(r, c).bottom;
      if (pen == kNoStyle) continue;
      const uint32_t last = RunEnd(c, cols_, [&](uint32_t k) { return Cell(r, k).bottom; });
      // Each end is lengthened by half the width of the thickest vertical line it meets, so the
      // corner is filled without a notch. The left end looks at the line left of the run's first
      // cell, the right end at the right line of its last cell.
      const int32_t before = Meeting(r, [&](uint32_t row) { return lines_.LeftOf(row, c); });
      const int32_t after = Meeting(r, [&](uint32_t row) { return Cell(row, last).right; });
      StrokeExtended(pen, At(r + 1, c), At(r + 1, last + 1), before, after);
      c = last;
    }
  }

  void TopBorder() {
    for (uint32_t c = 0; c < cols_; ++c) {
      const uint32_t pen = TableColumn(block_, c).pen;
      if (pen == kNoStyle) continue;
      const uint32_t last = RunEnd(c, cols_, [&](uint32_t k) { return TableColumn(block_, k).pen; });
      // No row lies above the top edge, so only the vertical lines of row 0 count here, without
      // Meeting. The pens come from the column entries.
      StrokeExtended(pen, At(0, c), At(0, last + 1), lines_.HalfWidth(lines_.LeftOf(0, c)),
                     lines_.HalfWidth(Cell(0, last).right));
      c = last;
    }
  }

  void Texts(uint32_t r) {
    for (uint32_t c = 0; c < cols_; ++c) {
      const tagTABLECELL_RT& cell = Cell(r, c);
      if (cell.text == kNoStyle || textIsEmptyStyle(document_, cell.text)) continue;
      const POINT quad[4] = {At(r, c), At(r, c + 1), At(r + 1, c + 1), At(r + 1, c)};
      // The order left, top, right, bottom is the one GetEditRECT expects, as is the order of the
      // corners, which runs from the top left by way of the top right.
      const int32_t widths[4] = {lines_.Width(lines_.LeftOf(r, c)), lines_.Width(lines_.TopOf(r, c)),
                                 lines_.Width(cell.right), lines_.Width(cell.bottom)};
      POINT rect[4];
      GetEditRECT(quad, widths, row_margin_, col_margin_, rect);
      // When borders and margins leave no width or no height, the text is skipped.
      if (SamePoint(rect[0], rect[1]) || SamePoint(rect[1], rect[2])) continue;
      // Three corners place the text: the top left, the top right and the bottom left. The fourth
      // follows from them.
      tagTEXTPLACEMENT placement{(cell.flags & kTextVerticalMask) | kTextBelowTop, nullptr, rect[0], rect[1], rect[3],
                                 0, 0};
      context_->DrawTextContent(&placement, cell.text);
    }
  }

  IOrvDrawContext* context_;
  const tagTABLEDATA_RT* block_;
  TableLines lines_;
  IOrvDocument* document_;
  std::vector<POINT> grid_;
  uint32_t rows_, cols_;
  double row_margin_ = 0, col_margin_ = 0;
};

}  // namespace

HRESULT CTableObj::Draw(IOrvDrawContext* context) {
  if (!context) return E_INVALIDARG;
  // This returns before anything is selected, so a table without a block draws not even its frame.
  if (!block_) return S_OK;
  uint32_t old_pen = kNoStyle, old_fill = kNoStyle;
  context->SelectStyle(pen_id_, kSelectPen, &old_pen);
  context->SelectStyle(fill_id_, kSelectFill, &old_fill);
  // The frame goes first, with the object's own pen and fill, and the cells are painted over it.
  SetQuadPath(context, frame_[0], frame_[1], frame_[2], frame_[3]);
  context->StrokeAndFillPath();
  context->ClearPath();
  COrvSmartPtr<IOrvStyleManager> manager;
  COrvSmartPtr<IOrvDocument> document;
  context->GetStyleManager(&manager);
  context->GetDocument(&document);
  TableDrawing(context, block_.get(), frame_, manager.get(), document.get()).Draw();
  // TableDrawing leaves its last pen and fill selected, so the caller's styles, saved above, are
  // put back here.
  context->SelectStyle(old_pen, kSelectPen, nullptr);
  context->SelectStyle(old_fill, kSelectFill, nullptr);
  return S_OK;
}
