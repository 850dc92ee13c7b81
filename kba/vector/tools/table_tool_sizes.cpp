// SPDX-License-Identifier: GPL-3.0-or-later
// Row heights and column widths: a border of a header cell dragged, or the sizes of the
// selected rows and columns set in the size dialog. The rows and columns keep relative sizes,
// so each change moves the frame's far corners and renormalises the sizes to add up to the
// count exactly.
#include <cmath>
#include <vector>

#include "kba/orv_mapper.h"
#include "kba/table_geometry.h"
#include "kba/vector/geometry/line_geometry.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/tools/table_tool.h"
#include "kba/vector/tools/table_tool_geometry.h"
#include "platform/gdi/draw.h"

namespace {

// Items of the dialog-data group: the size dialog's result, the height and the width.
constexpr uint32_t kSizeDialogItem = 26, kHeightItem = 27, kWidthItem = 28;

POINT Minus(POINT a, POINT b) { return POINT{a.x - b.x, a.y - b.y}; }
POINT Plus(POINT a, POINT b) { return POINT{a.x + b.x, a.y + b.y}; }
double Length(POINT v) { return std::hypot(double(v.x), double(v.y)); }
// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int32_t Round(double v) { return static_cast<int32_t>(std::trunc(v + (v < 0 ? -0.5 : 0.5))); }

// The sizes of one axis renormalised after its edge became `edge` long: size(k) = count s(k) /
// (edge / count) for all but the last, which takes what makes the sum the count exactly.
void Renormalise(std::vector<tagTABLEROWCOL_RT*>& entries, const std::vector<double>& scaled, double edge) {
  // `scaled` holds each entry's length divided by the count, so multiplying by the count restores
  // the length, and dividing by the average length edge / count gives the relative size. For two
  // rows with scaled values 100 and 50 and an edge of 300, the first gets 2 * 100 / 150 = 1.333
  // and the last the remaining 0.667.
  const size_t count = entries.size();
  // With no entries or no length the old sizes stay, since the edge is a divisor below.
  if (count == 0 || edge <= 0) return;
  float sum = 0;
  for (size_t k = 0; k + 1 < count; ++k) {
    entries[k]->weight = static_cast<float>(double(count) * scaled[k] / (edge / double(count)));
    sum += entries[k]->weight;
  }
  entries[count - 1]->weight = static_cast<float>(count) - sum;
}

}  // namespace

// The line goes through the pointer parallel to the dragged border and is cut where it meets two
// edges of the header band. No pen or drawing mode is selected here, so the line takes whatever
// the caller has set in `dc`.
void CTableShapeTool::DrawBorderLine(HDC dc, IOrvMapper* mapper, POINT current) const {
  if (!dc || !mapper || !Table()) return;
  POINT band[8];
  BandPoints(mapper, band);
  const bool row = drag_code_ == kTableHitRowBorder;
  const POINT along = row ? Minus(band[2], band[3]) : Minus(band[4], band[3]);
  const POINT through = Plus(current, along);
  POINT ends[2] = {row ? GetIntersectI(current, through, band[4], band[3]) : GetIntersectI(current, through, band[2], band[3]),
                   row ? GetIntersectI(current, through, band[2], band[1]) : GetIntersectI(current, through, band[4], band[5])};
  mapper->TransformPoints(ends, ends, 2, nullptr, nullptr, 0);
  MoveToEx(dc, ends[0].x, ends[0].y, nullptr);
  LineTo(dc, ends[1].x, ends[1].y);
}

HRESULT CTableShapeTool::FinishBorderDrag(IOrvMapper* mapper, POINT end) {
  if (!Table() || cell_marks_.empty()) return S_FALSE;
  const bool rows = drag_code_ == kTableHitRowBorder;
  const uint32_t code = rows ? kTableHitRowHeader : kTableHitColumnHeader;
  const int32_t index = rows ? drag_row_ : drag_column_;
  const int side = SideOfBandCell(index, code, end, mapper);
  POINT* frame = Corners();
  POINT header[4];
  if (GetTableRect(mapper, Table(), frame, rows ? index : -1, rows ? -1 : index, rows ? index : -1,
                   rows ? -1 : index, rows ? kTableRectRows : kTableRectColumns, header) != 0) {
    return S_FALSE;
  }
  // The axis runs along P1-P4 for rows, P1-P2 for columns; the drag is measured across it.
  const POINT axis_end = rows ? frame[3] : frame[1], across_end = rows ? frame[1] : frame[3];
  const POINT b = rows ? header[3] : header[1];
  // The pointer may lie off the axis, so it is carried parallel to the other frame side onto the
  // line through `b` along the axis. This holds for a slanted or rotated frame too. `d` runs from
  // the new border position back to the old one.
  const POINT x = GetIntersectI(b, Plus(b, Minus(frame[0], axis_end)), end, Plus(end, Minus(frame[0], across_end)));
  POINT d = Minus(b, x);
  const uint32_t count = rows ? Rows() : Columns();
  const double edge = Length(Minus(axis_end, frame[0]));
  std::vector<tagTABLEROWCOL_RT*> entries;
  std::vector<double> scaled;
  for (uint32_t k = 0; k < count; ++k) {
    entries.push_back(rows ? &TableRow(Table(), k) : &TableColumn(Table(), k));
    // This is the length divided by the count, the form Renormalise takes: an edge of 600, three
    // rows and a weight of 1.5 give 1.5 / 3 * 200 = 100, a third of the row's length of 300.
    scaled.push_back(entries.back()->weight / double(count) * (edge / double(count)));
  }
  double& own = scaled[index];
  // Side 1 collapses the entry to nothing: `d` becomes its whole vector, so the far corners come
  // back by its full former length. The axis must be read while the weights are still the old
  // ones.
  if (side == 1) {
    own = 0;
    const TableBandAxis axis = rows ? TableRowAxis(Table()) : TableColumnAxis(Table());
    d = Minus(TableLerp(frame[0], axis_end, axis.End(index)), TableLerp(frame[0], axis_end, axis.Start(index)));
  } else {
    // A move of at most one unit on an axis counts as none.
    for (LONG* c : {&d.x, &d.y}) {
      *c = std::abs(*c) <= 1 ? 0 : *c + static_cast<LONG>(std::trunc(own / std::abs(*c)));
    }
    const double moved = Length(d) / double(count);
    own = side == 0 ? own - moved : own + moved;
  }
  POINT& far_axis = rows ? frame[3] : frame[1];
  // Two corners move by the same vector and the other two stay, so the sides across the axis keep
  // their direction and length. The edge for Renormalise is measured after this move.
  far_axis = Minus(far_axis, d);
  frame[2] = Minus(frame[2], d);
  Renormalise(entries, scaled, Length(Minus(far_axis, frame[0])));
  return CommitStep(rows ? kUndoTableRowHeight : kUndoTableColumnWidth);
}

HRESULT CTableShapeTool::SizeDialog() {
  if (!Table()) return S_FALSE;
  const CommandGroup dialog = CommandGroup::DialogData();
  const POINT* frame = Frame();
  const auto first = [](const std::vector<MarkPair>& marks) {
    for (size_t i = 0; i < marks.size(); ++i) {
      if (marks[i].Selected()) return static_cast<uint32_t>(i);
    }
    return 0u;
  };
  // A row or column takes weight / count of its frame side: a side of 600 with three columns and a
  // weight of 1.5 gives 300.
  const auto span = [](POINT from, POINT to, float weight, uint32_t count) {
    const double f = weight / double(count);
    const POINT v{Round((to.x - from.x) * f), Round((to.y - from.y) * f)};
    return static_cast<intptr_t>(std::trunc(Length(v) + 0.5));
  };
  dialog.Pass(kWidthItem, span(frame[0], frame[1], TableColumn(Table(), first(column_marks_)).weight, Columns()));
  dialog.Pass(kHeightItem, span(frame[0], frame[3], TableRow(Table(), first(row_marks_)).weight, Rows()));
  dialog.Pass(kSizeDialogItem, 0);
  // Both sizes are passed before the dialog item, and its result is read back; anything but 1
  // leaves the table unchanged.
  if (dialog.Query<int32_t>(kSizeDialogItem, 0) != 1) return S_FALSE;
  SetRowAndColumnSize(dialog.Query<int32_t>(kWidthItem), dialog.Query<int32_t>(kHeightItem));
  return S_OK;
}

void CTableShapeTool::SetRowAndColumnSize(int32_t width, int32_t height) {
  if (!Table() || cell_marks_.empty()) return;
  const auto count_of = [](const std::vector<MarkPair>& marks) {
    size_t n = 0;
    for (const MarkPair& pair : marks) n += pair.Selected() ? 1 : 0;
    return n;
  };
  const size_t rows_selected = count_of(row_marks_), columns_selected = count_of(column_marks_);
  // Zero for every row or every column would collapse the whole axis; zero for only some of them
  // is accepted.
  if ((rows_selected == Rows() && height == 0) || (columns_selected == Columns() && width == 0)) return;
  size_t count = rows_selected + columns_selected;
  if (count == 0 && count_of(cell_marks_) == 1) count = 1;
  // A single selection applies to the current cell's row and column.
  MarkPair& row_mark = row_marks_[current_row_];
  MarkPair& column_mark = column_marks_[current_column_];
  const MarkPair kept_row = row_mark, kept_column = column_mark;
  // With one row, one column or one cell selected, both marks are set for the loops below, so the
  // width and the height both apply. The saved marks are put back at the end.
  if (count == 1) row_mark.kept = column_mark.kept = 1;
  POINT* frame = Corners();
  std::vector<double> heights, widths;
  double height_sum = 0, width_sum = 0;
  bool any_row = false, any_column = false;
  // All lengths are measured before any corner moves. With three rows of 100 and the middle one
  // set to 160, the sum is 360 and the frame grows by 1.2; the weights become 100 / 120 = 0.833,
  // 1.333 and 0.833, so the outer rows stay 100 high.
  for (uint32_t r = 0; r < Rows(); ++r) {
    POINT cell[4];
    GetTableRect(nullptr, Table(), frame, r, 0, r, 0, kTableRectCells, cell);
    any_row |= row_marks_[r].Selected();
    heights.push_back(row_marks_[r].Selected() ? double(height) : Length(Minus(cell[3], cell[0])));
    height_sum += heights.back();
  }
  for (uint32_t c = 0; c < Columns(); ++c) {
    POINT cell[4];
    GetTableRect(nullptr, Table(), frame, 0, c, 0, c, kTableRectCells, cell);
    any_column |= column_marks_[c].Selected();
    widths.push_back(column_marks_[c].Selected() ? double(width) : Length(Minus(cell[1], cell[0])));
    width_sum += widths.back();
  }
  const auto scale = [](POINT base, POINT& corner, double g) {
    corner = POINT{base.x + static_cast<LONG>(std::trunc((corner.x - base.x) * g + 0.5)),
                   base.y + static_cast<LONG>(std::trunc((corner.y - base.y) * g + 0.5))};
  };
  if (any_row) {
    const double edge = Length(Minus(frame[3], frame[0]));
    const double g = edge > 0 ? height_sum / edge : 1;
    if (g != 1) {
      scale(frame[0], frame[3], g);
      scale(frame[1], frame[2], g);
    }
    for (uint32_t r = 0; height_sum != 0 && r < Rows(); ++r) {
      TableRow(Table(), r).weight = static_cast<float>(heights[r] / (height_sum / Rows()));
    }
  }
  if (any_column) {
    // The row step moved only the third and fourth corners, so this edge still matches the widths
    // measured earlier.
    const double edge = Length(Minus(frame[1], frame[0]));
    const double g = edge > 0 ? width_sum / edge : 1;
    if (g != 1) {
      scale(frame[0], frame[1], g);
      scale(frame[3], frame[2], g);
    }
    for (uint32_t c = 0; width_sum != 0 && c < Columns(); ++c) {
      TableColumn(Table(), c).weight = static_cast<float>(widths[c] / (width_sum / Columns()));
    }
  }
  row_mark = kept_row;
  column_mark = kept_column;
}
