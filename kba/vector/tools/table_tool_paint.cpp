// SPDX-License-Identifier: GPL-3.0-or-later
// The table tool's header band: a light grey L around the table's top and left edges with
// raised header cells, row numbers and column letters, the selection in exclusive-or, a dot at
// each cell's far corner and the band's outline; and the pen of the drag marks.
#include <algorithm>
#include <cmath>
#include <string>

#include "kba/code_pages.h"
#include "kba/object_packers.h"
#include "kba/style_create.h"
#include "kba/table_geometry.h"
#include "kba/text_engine.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/tools/table_tool.h"
#include "kba/vector/tools/table_tool_geometry.h"
#include "platform/com/bstr.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

constexpr wchar_t kColumnLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVW";
// Has to match the length of kColumnLetters, as it is both the base of the labels and the limit of
// the index.
constexpr uint32_t kLetterCount = 23;
// With 25400 units and 72 points to the inch, one point is about 352.8 units.
constexpr double kUnitsPerPoint = 25400.0 / 72.0;
constexpr double kLabelScale = 0.7;
constexpr uint32_t kFontFill = 3;
constexpr COLORREF kDragPenColour = RGB(0, 0, 255);
constexpr int kDragPenPixels = 3;
constexpr int kBevelPixels = 2;
constexpr uint32_t kCentred = 3;  // the paragraph alignment

void Polyline2(HDC dc, POINT a, POINT b) {
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
}

}  // namespace

std::wstring KvdTableColumnLabel(uint32_t column) {
  // Letters as digits of a numbering without a zero: "A" to "W", "AA" to "WW", "AAA"...
  std::wstring label;
  // Widened before adding 1, since the largest 32-bit column would otherwise wrap to 0 and get an
  // empty label.
  uint64_t rest = uint64_t{column} + 1;
  while (rest > 0) {
    // Taking 1 off before each digit is what removes the zero. Column 25 starts as 26: 25 % 23 = 2
    // gives "C", 25 / 23 leaves 1, which becomes 0 and gives "A", so the label is "AC".
    --rest;
    label.insert(label.begin(), kColumnLetters[rest % kLetterCount]);
    rest /= kLetterCount;
  }
  return label;
}

// With R2_NOTXORPEN a mark drawn a second time at the same place restores the surface. The old
// mode, pen and brush are kept in members, so each call needs its EndMarks before the next one, or
// the saved values are lost.
HRESULT CTableShapeTool::BeginMarks(HDC dc) {
  saved_mix_ = SetROP2(dc, R2_NOTXORPEN);
  drag_pen_ = CreatePen(PS_SOLID, kDragPenPixels, kDragPenColour);
  saved_pen_ = SelectObject(dc, drag_pen_);
  saved_brush_ = SelectObject(dc, GetStockObject(NULL_BRUSH));
  return S_OK;
}

void CTableShapeTool::EndMarks(HDC dc) {
  // The old pen goes back first, because GDI does not delete a pen that is still selected into a
  // device context.
  SelectObject(dc, saved_pen_);
  SelectObject(dc, saved_brush_);
  SetROP2(dc, saved_mix_);
  if (drag_pen_) DeleteObject(drag_pen_);
  drag_pen_ = nullptr;
}

// Places the label by three corners of its cell: p0 to p1 is the width and p0 to p3 the height. In
// a quadrant other than 0 the corners are taken from the opposite side, cell[1], cell[0] and
// cell[2], so the direction of the text is reversed along the width. Without a draw context the
// label is left out.
void CTableShapeTool::PaintLabel(IOrvView* view, HDC dc, const POINT (&cell)[4], uint32_t font,
                                 uint32_t paragraph, const std::wstring& label, int quadrant) {
  IOrvDrawContext* context = nullptr;
  if (FAILED(view->GetDrawContext(&context, R2_COPYPEN, dc)) || !context) return;
  // Row cells: outer top, inner top, inner bottom, outer bottom; column cells: outer left,
  // outer right, inner right, inner left.
  tagTEXTPLACEMENT frame{};
  frame.flags = kTextFrameText | kTextVerticalCentred;
  const POINT origin = quadrant == 0 ? cell[0] : cell[1];
  frame.p0 = origin;
  frame.p1 = quadrant == 0 ? cell[1] : cell[0];
  frame.p3 = quadrant == 0 ? cell[3] : cell[2];
  frame.width = static_cast<int32_t>(std::lround(TableDistance(frame.p0, frame.p1)));
  frame.height = static_cast<int32_t>(std::lround(TableDistance(frame.p0, frame.p3)));
  // The engine takes the text as a counted string.
  BSTR text = SysAllocString(label.c_str());
  context->DrawTextString(&frame, font, paragraph, text);
  SysFreeString(text);
  view->ReleaseDrawContext(context);
}

// Paints the ground of the band, then the header cells with their labels. The first six band
// points form the L, filled with the pen and brush that OnPaintMarks has selected. The label fonts
// and paragraphs are made for this one paint and given back at the end.
void CTableShapeTool::PaintBand(IOrvView* view, IOrvMapper* mapper, HDC dc, const POINT (&band)[8]) {
  POINT pixels[8];
  mapper->TransformPoints(band, pixels, 8, nullptr, nullptr, 0);
  Polygon(dc, pixels, 6);
  HPEN highlight = CreatePen(PS_SOLID, kBevelPixels, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN shadow = CreatePen(PS_SOLID, kBevelPixels, GetSysColor(COLOR_BTNSHADOW));
  IOrvStyleManager* styles = Styles();
  // The label is 0.7 of the band's depth: 5000 units are 14.17 points and give 9.92. The lower
  // limit of 1 also keeps the bounds of the clamp below in order.
  const double column_points =
      std::max(1.0, TableDistance(band[1], band[2]) / kUnitsPerPoint * kLabelScale);
  // Row labels use 0.7 of the average row height but are not larger than column labels. With the
  // 9.92 points above, a height of 40000 units gives 7.94 points for 10 rows; for 2 rows it would
  // give 39.7 and is cut to 9.92.
  const double row_points = std::clamp(
      TableDistance(band[0], band[5]) / std::max<uint32_t>(Rows(), 1) / kUnitsPerPoint * kLabelScale, 1.0,
      column_points);
  uint32_t column_font = kNoStyle, row_font = kNoStyle;
  const uint8_t charset = KvdGetUserDefaultCharSet();
  styleCreateFont(&column_font, document_, "Arial", 0, static_cast<float>(column_points), charset, kFontFill,
                  kNoStyle, kNoStyle);
  styleCreateFont(&row_font, document_, "Arial", 0, static_cast<float>(row_points), charset, kFontFill, kNoStyle,
                  kNoStyle);
  // The labels stand centred in their cells.
  uint32_t column_paragraph = kNoStyle, row_paragraph = kNoStyle;
  styleCreateParagraph(&column_paragraph, document_, kCentred, 1.0f, column_font, kNoStyle);
  styleCreateParagraph(&row_paragraph, document_, kCentred, 1.0f, row_font, kNoStyle);
  const int quadrant = GetQuadrant(mapper, Frame());
  // Draws one header cell. The corners are needed twice, in document units for the label and in
  // view pixels for the lines.
  const auto header = [&](bool row, uint32_t index) {
    POINT cell[4], view_cell[4];
    BandCell(mapper, row ? kTableHitRowHeader : kTableHitColumnHeader, static_cast<int32_t>(index), cell);
    mapper->TransformPoints(cell, view_cell, 4, nullptr, nullptr, 0);
    // Raised: light along the top (left) and outer side, dark along the bottom (right) and inner.
    SelectObject(dc, highlight);
    Polyline2(dc, view_cell[0], view_cell[1]);
    Polyline2(dc, view_cell[3], view_cell[0]);
    SelectObject(dc, shadow);
    Polyline2(dc, view_cell[2], view_cell[3]);
    // The corner order differs between rows and columns, and LineTo leaves out the last pixel, so
    // the direction of the stroke matters as well as its ends.
    Polyline2(dc, row ? view_cell[1] : view_cell[2], row ? view_cell[2] : view_cell[1]);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    // A thin black line over the highlight on the top side of a row or the left side of a column
    // divides neighbouring headers.
    Polyline2(dc, view_cell[0], row ? view_cell[1] : view_cell[3]);
    const float weight = row ? TableRow(Table(), index).weight : TableColumn(Table(), index).weight;
    // A row or column of zero size has no room for a label.
    if (weight != 0) {
      const std::wstring label = row ? std::to_wstring(index + 1) : KvdTableColumnLabel(index);
      PaintLabel(view, dc, cell, row ? row_font : column_font, row ? row_paragraph : column_paragraph, label,
                 quadrant);
    }
  };
  for (uint32_t r = 0; r < Rows(); ++r) header(true, r);
  for (uint32_t c = 0; c < Columns(); ++c) header(false, c);
  if (styles) {
    // kNoStyle marks a style that was not created and so has no use to give back.
    for (uint32_t font : {column_paragraph, row_paragraph, column_font, row_font}) {
      if (font != kNoStyle) styles->ReleaseUse(font);
    }
    styles->Release();
  }
  // A stock pen is selected before the two bevel pens are deleted, so neither is still in use by
  // the device context.
  SelectObject(dc, GetStockObject(NULL_PEN));
  DeleteObject(highlight);
  DeleteObject(shadow);
}

void CTableShapeTool::PaintSelection(IOrvMapper* mapper, HDC dc) {
  // The surface under the band holds no marks: only the current cell gets the frame.
  drawn_row_ = current_row_;
  drawn_column_ = current_column_;
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  const int mix = SetROP2(dc, R2_XORPEN);
  if (whole_table_) DrawMember(dc, mapper, kTableHitCorner, -1, -1);
  for (uint32_t r = 0; r < Rows(); ++r) {
    if (row_marks_[r].Selected()) DrawMember(dc, mapper, kTableHitRowHeader, r, -1);
  }
  for (uint32_t c = 0; c < Columns(); ++c) {
    if (column_marks_[c].Selected()) DrawMember(dc, mapper, kTableHitColumnHeader, -1, c);
  }
  for (uint32_t r = 0; r < Rows(); ++r) {
    for (uint32_t c = 0; c < Columns(); ++c) {
      if (Cell(r, c).Selected()) DrawMember(dc, mapper, kTableHitCell, r, c);
      POINT corners[4], far{};
      // A cell without a rectangle gets no dot.
      if (GetTableRect(mapper, Table(), Frame(), r, c, r, c, kTableRectCells, corners) != 0) continue;
      mapper->TransformPoints(&corners[2], &far, 1, nullptr, nullptr, 0);
      // A diamond one pixel out from the far corner in each direction. It is inverted like the
      // marks, so it contrasts with both selected and unselected cells.
      const POINT dot[4] = {{far.x, far.y - 1}, {far.x + 1, far.y}, {far.x, far.y + 1}, {far.x - 1, far.y}};
      SelectObject(dc, GetStockObject(NULL_PEN));
      SelectObject(dc, GetStockObject(WHITE_BRUSH));
      SetROP2(dc, R2_XORPEN);
      Polygon(dc, dot, 4);
    }
  }
  SetROP2(dc, mix);
}

// The order counts: the selection inverts what is beneath it and must follow the grey band and its
// headers, and the outline comes last. Nothing is drawn without marks or when the band has no
// depth or no length. The mode, pen and brush found on entry are put back at the end.
void CTableShapeTool::OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  if (!view || !mapper || !dc || !ShowsObjectPage(view) || !Table() || cell_marks_.empty()) return;
  POINT band[8];
  BandPoints(mapper, band);
  if (TableDistance(band[0], band[1]) == 0 || TableDistance(band[0], band[5]) == 0) return;
  const int mix = GetROP2(dc);
  HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ brush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  PaintBand(view, mapper, dc, band);
  PaintSelection(mapper, dc);
  POINT outline[6];
  mapper->TransformPoints(band, outline, 6, nullptr, nullptr, 0);
  // A black pen in this mode inverts the pixels under it, and the null brush keeps the inside of
  // the L untouched.
  SetROP2(dc, R2_NOTXORPEN);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Polygon(dc, outline, 6);
  SetROP2(dc, mix);
  SelectObject(dc, brush);
  SelectObject(dc, pen);
}
