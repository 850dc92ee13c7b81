// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a table: the cells' fills, the columns' grid lines and top lines, the rows' grid
// lines and left lines, and each cell's right and bottom border (their ends drawn past the
// crossing lines by half their widths) and its text.
#include <cstring>
#include <string>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/win/text.h"
#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/table/table.h"
#include "vexport/view/font_checks.h"
#include "vexport/view/mapper.h"
#include "vexport/view/pen_lines.h"
#include "vexport/view/shape_renderer.h"

namespace vexport {
namespace {

// Paints a table into a device context, converting its document coordinates to pixels through the
// mapper. DrawContent either paints a plain black box or hands over to DrawGrid, which works from
// back to front: edit-mode bands, cell fills, column lines, row lines, then cells with their
// borders and text. DrawSelection comes last because it inverts pixels that are already there.
// PenLine leaves its pen selected, so DrawGrid saves the pen and brush it found and puts them back
// at the end. Colours are resolved with the context's colour mode, or with 1 when there is no
// context.
int32_t Selector(const view::ShapeContext* context) { return context != nullptr ? context->colour_mode : 1; }

// The bit of a device's kind word that asks for fonts by the text style's face name.
constexpr int32_t kKindFaceName = 0x40000;

// Without a context the system colour is used as it is; with one it passes through CColor, so that
// the bands follow the same colour mode as the cells.
COLORREF SystemColour(int index, const view::ShapeContext* context) {
  if (context == nullptr) return GetSysColor(index);
  return CColor(GetSysColor(index)).GetRGB(Selector(context));
}

POINT Pixel(const view::CMapper* mapper, int32_t x, int32_t y) {
  const POINT document{x, y};
  POINT pixel{};
  mapper->DBtoVWArray(&document, 1, &pixel, 0, 0, 0, 0);
  return pixel;
}

// The two corners are mapped separately and not sorted, so the result keeps the orientation the
// mapper gives them.
RECT WindowRect(const view::CMapper* mapper, const RECT& r) {
  const POINT a = Pixel(mapper, r.left, r.top), b = Pixel(mapper, r.right, r.bottom);
  return {a.x, a.y, b.x, b.y};
}

// Half a line's width in pixels.
int32_t HalfPixels(const view::CMapper* mapper, int32_t width) { return mapper->absDBtoVWx(width / 2); }

void DrawTableLine(HDC dc, const view::CMapper* mapper, const view::ShapeContext* context, const TableLine& line,
                   POINT a, POINT b) {
  // A line without a colour or with style 0 is not drawn. Stored styles are one higher than the
  // pen style passed on, so style 1 becomes 0 and style 3 becomes 2.
  if (line.color == nullptr || line.style == 0) return;
  const POINT points[2] = {a, b};
  view::DrawPenPolyline(dc, points, 2, line.style - 1, line.color->GetRGB(Selector(context)),
                        mapper->absDBtoVWx(line.width), false, false);
}

void DrawThinLine(HDC dc, POINT a, POINT b) {
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
}

// A bottom border's ends moved past the left and right lines that meet them, or, where those
// give nothing, past the lines of the cell below.
void CorrectBottomEnds(const view::CMapper* mapper, CCell* cell, POINT* start, POINT* end) {
  // A left border with a half width of 3 pixels gives 1 - 3 = -2, which moves the start 2 pixels
  // to the left. A half width of 1 gives 0, and only then is the cell below asked.
  int32_t shift = 1 - HalfPixels(mapper, cell->GetLeftBorderWidth());
  if (shift == 0 && cell->down != nullptr) shift = 1 - HalfPixels(mapper, cell->down->GetLeftBorderWidth());
  start->x += shift;
  // This mirrors the start with the sign turned round: a half width of 3 moves the end 2 pixels to
  // the right.
  shift = HalfPixels(mapper, cell->right.width) - 1;
  if (shift == 0 && cell->down != nullptr) shift = HalfPixels(mapper, cell->down->right.width) - 1;
  end->x += shift;
}

// A cell is hidden by its row or by its column; both have to be visible before it is painted.
bool Shown(const CCell* cell) { return cell->row->hidden == 0 && cell->column->hidden == 0; }

}  // namespace

// The pens of the edit mode's bands, made for one drawing: a 2-pixel button-face pen and
// 1-pixel pens in white, button highlight, button shadow, window frame, button text, button
// face and window text.
struct CTable::ChromePens {
  HPEN wide_face, white, highlight, shadow, frame, button_text, face, window_text;
  explicit ChromePens(const view::ShapeContext* context)
      : wide_face(CreatePen(PS_SOLID, 2, SystemColour(COLOR_BTNFACE, context))),
        white(CreatePen(PS_SOLID, 1, RGB(255, 255, 255))),
        highlight(CreatePen(PS_SOLID, 1, SystemColour(COLOR_BTNHIGHLIGHT, context))),
        shadow(CreatePen(PS_SOLID, 1, SystemColour(COLOR_BTNSHADOW, context))),
        frame(CreatePen(PS_SOLID, 1, SystemColour(COLOR_WINDOWFRAME, context))),
        button_text(CreatePen(PS_SOLID, 1, SystemColour(COLOR_BTNTEXT, context))),
        face(CreatePen(PS_SOLID, 1, SystemColour(COLOR_BTNFACE, context))),
        window_text(CreatePen(PS_SOLID, 1, SystemColour(COLOR_WINDOWTEXT, context))) {}
  // The pens must not be selected in a device context when this runs. DrawGrid keeps to that by
  // selecting the old pen again before its ChromePens goes out of scope.
  ~ChromePens() {
    for (HPEN pen : {wide_face, white, highlight, shadow, frame, button_text, face, window_text}) DeleteObject(pen);
  }
  // A copy would hold the same handles and delete them a second time.
  ChromePens(const ChromePens&) = delete;
  ChromePens& operator=(const ChromePens&) = delete;
};

namespace {

// The pen stays selected afterwards. Callers that draw with another pen have to select it again.
void PenLine(HDC dc, HPEN pen, POINT a, POINT b) {
  SelectObject(dc, pen);
  DrawThinLine(dc, a, b);
}

// A header label in the system font, black on transparent, centred on `x` and standing on the
// line 3 pixels above the band's bottom, clipped to the band less its top 3 pixels.
void DrawLabel(HDC dc, const std::string& label, RECT band, int32_t x) {
  const HGDIOBJ old_font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  const COLORREF old_colour = SetTextColor(dc, RGB(0, 0, 0));
  const UINT old_align = SetTextAlign(dc, TA_BOTTOM | TA_CENTER);
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  // The band is passed by value, so raising its top narrows the clipping here without changing the
  // caller's rectangle.
  band.top += 3;
  const std::wstring wide(label.begin(), label.end());
  ExtTextOutW(dc, x, band.bottom - 3, ETO_CLIPPED, &band, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
  SetBkMode(dc, old_mode);
  SetTextAlign(dc, old_align);
  SetTextColor(dc, old_colour);
  SelectObject(dc, old_font);
}

}  // namespace

void CTable::DrawBands(HDC dc, const view::CMapper* mapper, const view::ShapeContext* context, const ChromePens& pens) {
  // Corners 0 and 2 are opposite corners of the table. The area between them is cleared to white
  // first, and the header bands are then added outside it.
  const POINT c0 = Pixel(mapper, Corners()[0].x, Corners()[0].y), c2 = Pixel(mapper, Corners()[2].x, Corners()[2].y);
  const RECT area{c0.x, c0.y, c2.x, c2.y};
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const HBRUSH face = CreateSolidBrush(SystemColour(COLOR_BTNFACE, context));
  const HGDIOBJ old_brush = SelectObject(dc, face);
  SelectObject(dc, pens.wide_face);
  // The row band is 44 pixels wide and the column band 25 pixels high. Both are added after
  // mapping to pixels, so their size does not change with the zoom.
  Rectangle(dc, c0.x - 44, c0.y, c0.x, c2.y);
  Rectangle(dc, c0.x - 44, c0.y - 25, c2.x, c0.y);
  // The raised edge: highlight along the outer edges, shadow inside the inner ones.
  for (int32_t inset = 0; inset < 2; ++inset) {
    PenLine(dc, pens.highlight, {c0.x - 44 + inset, c0.y - 25}, {c0.x - 44 + inset, c2.y});
    PenLine(dc, pens.highlight, {c0.x - 44, c0.y - 25 + inset}, {c2.x, c0.y - 25 + inset});
  }
  PenLine(dc, pens.shadow, {c0.x - 2, c0.y}, {c0.x - 2, c2.y});
  PenLine(dc, pens.shadow, {c0.x - 44, c0.y - 2}, {c2.x, c0.y - 2});
  // The face brush has to leave the device context before it is deleted, since GDI does not allow
  // a selected brush to be deleted. The pen is left to DrawGrid to restore.
  SelectObject(dc, old_brush);
  DeleteObject(face);
}

void CTable::DrawColumnHeader(HDC dc, const view::CMapper* mapper, const CColumn& column, const ChromePens& pens) {
  const RECT band = WindowRect(mapper, column.rect);
  DrawLabel(dc, column.text.value_or(""), band, band.left + (band.right - band.left) / 2);
  // With a right edge at pixel 100 the shadow falls on 99 and 98, the separator on 100 and the
  // highlight on 101 and 102. The highlight lies in the next column's band, so the last column
  // stops after its shadow.
  for (int32_t d = 1; d <= 2; ++d) PenLine(dc, pens.shadow, {band.right - d, band.top}, {band.right - d, band.bottom});
  if (column.next[kListLinks] == nullptr) return;
  PenLine(dc, pens.window_text, {band.right, band.top}, {band.right, band.bottom});
  for (int32_t d = 1; d <= 2; ++d) PenLine(dc, pens.highlight, {band.right + d, band.top}, {band.right + d, band.bottom});
}

void CTable::DrawRowHeader(HDC dc, const view::CMapper* mapper, const CRow& row, const ChromePens& pens) {
  const RECT band = WindowRect(mapper, row.rect);
  // The 5 pixels taken off move the label a little to the left: in a band 44 pixels wide it is
  // centred on 19 instead of 22.
  DrawLabel(dc, row.text.value_or(""), band, band.left + (band.right - band.left - 5) / 2);
  for (int32_t d = 1; d <= 2; ++d) PenLine(dc, pens.shadow, {band.left, band.bottom - d}, {band.right, band.bottom - d});
  // As with the columns, the separator and the highlight below it belong to the boundary with a
  // following row, and the last row has none.
  if (row.next[kListLinks] == nullptr) return;
  PenLine(dc, pens.window_text, {band.left, band.bottom}, {band.right, band.bottom});
  for (int32_t d = 1; d <= 2; ++d) PenLine(dc, pens.highlight, {band.left, band.bottom + d}, {band.right, band.bottom + d});
}

void CTable::DrawSelection(HDC dc, const view::CMapper* mapper) {
  for (TableSet* set : {&selected_, &extending_}) {
    for (C_T* part = set->cells.Head(); part != nullptr; part = set->cells.Next(part)) {
      // The current cell is marked by the focus frame below and keeps its normal colours even when
      // it is in a set.
      if (part == current_) continue;
      const RECT r = WindowRect(mapper, static_cast<CCell*>(part)->GetRect());
      // Inverting the same pixels twice brings back the old picture. Join keeps a cell out of one
      // set when it enters the other, so the two cell lists do not cancel each other.
      PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
    }
    for (CTList* list : {&set->rows, &set->columns}) {
      for (C_T* part = list->Head(); part != nullptr; part = list->Next(part)) {
        const RECT r = WindowRect(mapper, part->rect);
        PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
      }
    }
  }
  if (current_ == nullptr) return;
  // The focus frame: one pixel outside and one inside the cell, a white pen in XOR.
  const RECT r = WindowRect(mapper, current_->GetRect());
  const HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  const HGDIOBJ old_pen = SelectObject(dc, white);
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const int old_mix = SetROP2(dc, R2_XORPEN);
  // Rectangle leaves out its right and bottom edges, hence the larger offsets there. For a cell
  // from 10 to 50 the outer frame lies on 9 and 51 and the inner one on 11 and 49.
  Rectangle(dc, r.left - 1, r.top - 1, r.right + 2, r.bottom + 2);
  Rectangle(dc, r.left + 1, r.top + 1, r.right, r.bottom);
  SetROP2(dc, old_mix);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(white);
  current_->frame_drawn = 1;
}

// Index 0 stands for the table's default style. The result is null when the default is 0 too, when
// the parent is not a CKWDoc or when there is no style store, so callers need a fallback.
CTextStyle* CTable::StyleOf(int32_t index) {
  const int32_t used = index != 0 ? index : default_style_;
  auto* document = dynamic_cast<CKWDoc*>(Parent());
  if (used == 0 || document == nullptr) return nullptr;
  // The store stays with the document; the reference the document hands out goes back at once.
  CTextStyleManager* store = document->GetTextStyleManager();
  if (store == nullptr) return nullptr;
  CTextStyle* style = store->GetStyle(static_cast<uint32_t>(used));
  store->Release();
  return style;
}

int32_t CTable::GetLineHeight(CTextStyle* style, const view::CMapper* mapper) {
  if (style == nullptr) return 0;
  style->MeasureOnScreen();
  // Points to document units (25400 per inch) truncate, as user units do.
  const double points = static_cast<double>(style->Metrics().cell_height) * style->Size();
  return mapper->absDBtoVWy(static_cast<int32_t>(points * 25400.0 / 72.0)) / 432;
}

// Without a style this returns a stock font, otherwise a new font that the caller must delete.
// DrawCellText tells the two apart by the same style pointer.
HFONT CTable::CreateCellFont(CTextStyle* style, const view::CMapper* mapper, int32_t kind_word) {
  if (style == nullptr) return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  LOGFONTA font = style->LogFont();
  // The font height is a little more than the line height and is cut to whole pixels: a line of 91
  // gives 103, a line of 20 gives 22.
  font.lfHeight = GetLineHeight(style, mapper) * 103 / 91;
  if ((kind_word & kKindFaceName) != 0) {
    const char* face = style->FaceName();
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    // strncpy writes no NUL when the name fills the space it is given, so the last byte is set by
    // hand.
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
  }
  return view::CreateFontNarrow(font);
}

int32_t CTable::DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context,
                            int32_t mode) {
  // Outside edit mode, mode 1 replaces the whole drawing with a filled black box around the
  // table's bounds. In edit mode the same value is ignored and the table is painted in full.
  if (edit_mode_ == 0 && mode == 1) {
    const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    ComputeBounds();
    const RECT box = WindowRect(mapper, {Bounds().left, Bounds().top, Bounds().right, Bounds().bottom});
    Rectangle(dc, box.left, box.top, box.right + 2, box.bottom + 2);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    return 1;
  }
  if (edit_mode_ == 0 && grid_ != 0) CKWObject4P::DrawContent(dc, mapper, update, context, mode);
  // The bands are laid out with this drawing's mapper before DrawGrid reads the rectangles of the
  // rows and columns.
  LayoutBands(mapper);
  DrawGrid(dc, mapper, context, edit_mode_ != 0 || grid_ != 0);
  if (edit_mode_ != 0) DrawSelection(dc, mapper);
  if (update != nullptr) last_drawing_ = *update;
  return 1;
}

void CTable::DrawGrid(HDC dc, const view::CMapper* mapper, const view::ShapeContext* context, bool grid_lines) {
  const ChromePens pens(context);
  const HPEN shadow = pens.shadow;
  const HGDIOBJ old_pen = SelectObject(dc, shadow);
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  if (edit_mode_ != 0) DrawBands(dc, mapper, context, pens);
  // The fills are painted in a pass of their own, before any line. Done cell by cell, a fill would
  // cover half of the borders already drawn by its neighbours.
  for (C_T* r = rows_.Head(); r != nullptr; r = r->next[kListLinks]) {
    for (CCell* cell = static_cast<CRow*>(r)->FirstCell(); cell != nullptr; cell = cell->Right()) {
      if (!Shown(cell) || cell->fill == nullptr) continue;
      const RECT area = WindowRect(mapper, cell->GetRect());
      const HBRUSH brush = CreateSolidBrush(cell->fill->GetRGB(Selector(context)));
      FillRect(dc, &area, brush);
      DeleteObject(brush);
    }
  }
  const int32_t right_edge = GetRightEdge(), bottom_edge = GetBottomEdge();
  for (C_T* c = columns_.Head(); c != nullptr; c = c->next[kListLinks]) {
    auto* column = static_cast<CColumn*>(c);
    if (column->hidden != 0) continue;
    const RECT& band = column->rect;
    if (grid_lines && c->next[kListLinks] != nullptr) {
      // The shadow pen is selected again for each column, because in edit mode the previous
      // column's header has left another pen selected.
      SelectObject(dc, shadow);
      const POINT bottom = Pixel(mapper, band.right, bottom_edge);
      // LineTo does not paint its end point, so the line goes one pixel further to reach the
      // bottom edge itself.
      DrawThinLine(dc, Pixel(mapper, band.right, band.bottom), {bottom.x, bottom.y + 1});
    }
    if (edit_mode_ != 0) DrawColumnHeader(dc, mapper, *column, pens);
    POINT start = Pixel(mapper, band.left, band.bottom), end = Pixel(mapper, band.right, band.bottom);
    if (CCell* first = column->first_cell) {
      // The top line is lengthened by half the borders of the column's first cell, which closes
      // the corners. From 100 to 200 with half widths of 2 it runs from 98 to 202.
      start.x -= HalfPixels(mapper, first->GetLeftBorderWidth());
      end.x += HalfPixels(mapper, first->right.width);
    }
    DrawTableLine(dc, mapper, context, column->top_line, start, end);
  }
  for (C_T* r = rows_.Head(); r != nullptr; r = r->next[kListLinks]) {
    auto* row = static_cast<CRow*>(r);
    if (row->hidden != 0) continue;
    const RECT& band = row->rect;
    if (grid_lines && r->next[kListLinks] != nullptr) {
      SelectObject(dc, shadow);
      const POINT start = Pixel(mapper, band.right, band.bottom);
      // The line starts one pixel to the right of the row band's edge and leaves the edge itself
      // to the row's left line or the band separator.
      DrawThinLine(dc, {start.x + 1, start.y}, Pixel(mapper, right_edge, band.bottom));
    }
    if (edit_mode_ != 0) DrawRowHeader(dc, mapper, *row, pens);
    DrawTableLine(dc, mapper, context, row->left_line, Pixel(mapper, band.right, band.top),
                  Pixel(mapper, band.right, band.bottom));
    for (CCell* cell = row->FirstCell(); cell != nullptr; cell = cell->Right())
      if (Shown(cell)) DrawCell(dc, mapper, context, cell);
  }
  if (edit_mode_ != 0) {
    // The band separators.
    const POINT c0 = Pixel(mapper, Corners()[0].x, Corners()[0].y), c2 = Pixel(mapper, right_edge, bottom_edge);
    // These separators come after the cells, so that fills and borders along the table's edge do
    // not cover them.
    PenLine(dc, pens.window_text, {c0.x - 44, c0.y}, {c2.x, c0.y});
    PenLine(dc, pens.window_text, {c0.x, c0.y - 25}, {c0.x, c2.y});
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
}

void CTable::DrawCell(HDC dc, const view::CMapper* mapper, const view::ShapeContext* context, CCell* cell) {
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  const RECT r = cell->GetRect();
  // A cell paints only its right and bottom borders. The outer left and top edges come from the
  // row's left_line and the column's top_line in DrawGrid.
  DrawTableLine(dc, mapper, context, cell->right, Pixel(mapper, r.right, r.top), Pixel(mapper, r.right, r.bottom));
  POINT start = Pixel(mapper, r.left, r.bottom), end = Pixel(mapper, r.right, r.bottom);
  CorrectBottomEnds(mapper, cell, &start, &end);
  DrawTableLine(dc, mapper, context, cell->bottom, start, end);
  SelectObject(dc, old_pen);
  if (cell->text.has_value()) DrawCellText(dc, mapper, context, cell);
}

void CTable::DrawCellText(HDC dc, const view::CMapper* mapper, const view::ShapeContext* context, CCell* cell) {
  CTextStyle* style = StyleOf(cell->text_style);
  const HFONT font = CreateCellFont(style, mapper, context != nullptr ? context->kind_word : 0);
  const HGDIOBJ old_font = SelectObject(dc, font);
  const COLORREF old_colour =
      SetTextColor(dc, style != nullptr ? style->Color().GetRGB(Selector(context)) : RGB(0, 0, 0));
  // The stored value goes straight to GDI as its alignment flags: 0 is left, 2 is right and 6 is
  // centre. The vertical part stays at the top, so y below is the upper edge of the text.
  const UINT old_align = SetTextAlign(dc, static_cast<UINT>(cell->horizontal));
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  const RECT area = WindowRect(mapper, cell->GetRect());
  int32_t line = GetLineHeight(style, mapper);
  if (style == nullptr) {
    TEXTMETRICW metrics{};
    // GetLineHeight gives 0 without a style, so the height is measured from the stock font, which
    // must already be selected.
    GetTextMetricsW(dc, &metrics);
    line = metrics.tmHeight;
  }
  // The x position has to match the alignment set above: it is the right end, the middle or the
  // left end of the text, with 2 pixels of space at the sides.
  const int32_t x = cell->horizontal == 2   ? area.right - 2
                    : cell->horizontal == 6 ? area.left + (area.right - area.left) / 2
                                            : area.left + 2;
  int32_t y = area.top + 2;
  if (cell->vertical != 0) {
    y = area.bottom - line - 2;
    // Middle alignment needs room for two lines; a lower cell keeps the bottom position. For a
    // cell from 100 to 160 and a line of 20, y is 160 - 10 - 30 = 120, so the text fills 120 to
    // 140.
    if (cell->vertical == 6 && area.bottom - area.top >= 2 * line) y = area.bottom - line / 2 - (area.bottom - area.top) / 2;
  }
  // With -1 as the input length the count includes the NUL, which is taken off again when drawing.
  // A failed conversion gives 0 and draws no characters, while the buffer still holds one.
  const int length = MultiByteToWideChar(CP_ACP, 0, cell->text->c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, cell->text->c_str(), -1, wide.data(), length);
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &area, wide.c_str(), static_cast<UINT>(length > 0 ? length - 1 : 0), nullptr);
  SetBkMode(dc, old_mode);
  SetTextAlign(dc, old_align);
  SetTextColor(dc, old_colour);
  SelectObject(dc, old_font);
  // Only a font made for a style is deleted, and only after the old font is back in the device
  // context.
  if (style != nullptr) DeleteObject(font);
}

}  // namespace vexport
