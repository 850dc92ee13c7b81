// SPDX-License-Identifier: GPL-3.0-or-later
// The objects face's table commands: a cell of a placed table cleared or given its colours,
// text, font and borders; the table's own text style, column widths, row heights, rows and
// columns changed; and the table's operations on its selected and current cells.
#include <algorithm>
#include <memory>

#include "platform/ui/richedit.h"
#include "platform/ui/user.h"
#include "vexport/model/document.h"
#include "vexport/model/objects_face.h"
#include "vexport/model/objects_face_parts.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/table/table.h"
#include "vexport/text/par_text.h"
#include "vexport/text/text_format.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// The table of a handle placed in a layer, or null.
CTable* PlacedTable(const tagORVPOSITION* object) {
  return IsPlaced(object) ? dynamic_cast<CTable*>(object->object) : nullptr;
}

// The cell at a 1-based column and row inside the table, or null.
CCell* CellIn(const CTable& table, uint32_t column, uint32_t row) {
  if (column < 1 || row < 1 || column > static_cast<uint32_t>(table.ColumnCount()) ||
      row > static_cast<uint32_t>(table.RowCount()))
    return nullptr;
  return table.FindCell(static_cast<int32_t>(column), static_cast<int32_t>(row));
}

std::unique_ptr<CTextStyleManager, ReleaseStore> StoreOf(CTable& table) {
  auto* document = dynamic_cast<CKWDoc*>(table.Parent());
  return std::unique_ptr<CTextStyleManager, ReleaseStore>(document ? document->GetTextStyleManager() : nullptr);
}

// The cell's text in a new style: a copy of its own (the table's for none) with the font.
void SetCellLogFont(CTable& table, CCell& cell, const LOGFONTA& font) {
  const auto store = StoreOf(table);
  if (store == nullptr) return;
  const CTextStyle* own = table.StyleOf(cell.text_style);
  auto* style = own != nullptr ? new CTextStyle(" ", *own) : new CTextStyle;
  style->LogFont() = font;
  style->SetFaceName(CKString(std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName)).c_str()));
  uint32_t index = 0;
  if (store->AddStyle(style, &index) == 0) return;
  cell.SetTextStyle(static_cast<int32_t>(index), store.get(), false);
  if (table.EditorActive()) table.ApplyEditorFormat(cell.text_style);
}

// The four borders of a cell by side: 0 top, 1 left, 2 bottom, 3 right.
struct Border {
  int32_t style;
  const CColor* color;
  int32_t width;
};

Border BorderOf(CCell& cell, int side) {
  switch (side) {
    case 0:
      return {cell.GetTopBorderStyle(), cell.GetTopBorderColor(), cell.GetTopBorderWidth()};
    case 1:
      return {cell.GetLeftBorderStyle(), cell.GetLeftBorderColor(), cell.GetLeftBorderWidth()};
    case 2:
      return {cell.bottom.style, cell.bottom.color.get(), cell.bottom.width};
    default:
      return {cell.right.style, cell.right.color.get(), cell.right.width};
  }
}

void SetBorder(CCell& cell, int side, const Border& border) {
  // The colour is copied by the border; a border's own colour is copied first, as it may go.
  const std::unique_ptr<CColor> color(border.color != nullptr ? new CColor(*border.color) : nullptr);
  switch (side) {
    case 0:
      cell.SetTopBorder(border.style, color.get(), border.width);
      break;
    case 1:
      cell.SetLeftBorder(border.style, color.get(), border.width);
      break;
    case 2:
      cell.SetBottomBorder(border.style, color.get(), border.width);
      break;
    default:
      cell.SetRightBorder(border.style, color.get(), border.width);
      break;
  }
}

// Which part of a border a code changes.
enum BorderPart { kWhole, kColour, kWidth, kStyle };

void ChangeBorder(CCell& cell, int side, BorderPart part, const CColor& color, int32_t width, int32_t style) {
  Border border = BorderOf(cell, side);
  if (part == kWhole || part == kColour) border.color = &color;
  if (part == kWhole || part == kWidth) border.width = width;
  if (part == kWhole || part == kStyle) border.style = style;
  SetBorder(cell, side, border);
}

// The corners follow the grid's right and bottom edges and the bands are laid out again.
void FollowGrid(CTable& table, const view::CScrMapper* mapper) {
  POINT corners[4] = {table.Corners()[0], table.Corners()[1], table.Corners()[2], table.Corners()[3]};
  corners[1].x = corners[2].x = table.GetRightEdge();
  corners[2].y = corners[3].y = table.GetBottomEdge();
  table.CKWObject4P::SetCorners(corners, nullptr);
  table.InvalidateBounds();
  table.LayoutBands(mapper);
}

HRESULT ResizeColumn(CTable& table, const view::CScrMapper* mapper, uint32_t index, double amount) {
  CColumn* column = table.FindColumn(static_cast<int32_t>(index));
  if (column == nullptr || amount == 0) return E_FAIL;
  const int32_t width = static_cast<int32_t>(amount) + column->width;
  // A column too narrow keeps its width and is marked at its minimum.
  if (width <= CTable::kMinColumnWidth) {
    column->hidden = 1;
  } else {
    column->width = width;
  }
  FollowGrid(table, mapper);
  return S_OK;
}

HRESULT ResizeRow(CTable& table, const view::CScrMapper* mapper, uint32_t index, double amount) {
  CRow* row = table.FindRow(static_cast<int32_t>(index));
  if (row == nullptr || amount == 0) return E_FAIL;
  row->height = std::max(CTable::kMinRowHeight, static_cast<int32_t>(amount) + row->height);
  FollowGrid(table, mapper);
  return S_OK;
}

// While the table is edited in place its editor's text is emptied instead (undoably).
bool EmptyEditor(CTable& table) {
  if (table.Editor() == nullptr) return false;
  CHARRANGE all{0, -1};
  SendMessageA(table.Editor(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
  SendMessageA(table.Editor(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
  return true;
}

template <typename Part>
HRESULT DeletePart(CTable& table, const view::CScrMapper* mapper, Part* part, void (CTable::*renumber)()) {
  if (part == nullptr) return E_FAIL;
  if (EmptyEditor(table)) return S_OK;
  if (part->Remove() == 0) return E_FAIL;
  (table.*renumber)();
  FollowGrid(table, mapper);
  return S_OK;
}

}  // namespace

HRESULT CDoc_IOrvaneObjects::TableCellCommand(const tagORVPOSITION* object, uint32_t code, uint32_t column,
                                              uint32_t row) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  CTable* table = PlacedTable(object);
  CCell* cell = table != nullptr ? CellIn(*table, column, row) : nullptr;
  if (cell == nullptr) return E_INVALIDARG;
  switch (code) {
    case 0:
      cell->Clear();
      break;
    case 2:
      cell->SetCellColor(CColor(RGB(0, 0, 0)));
      break;
    case 3:
      cell->ClearFill();
      break;
    case 4:
      cell->SetText("");
      break;
    case 6:
      cell->SetTextStyle(0, StoreOf(*table).get(), false);
      break;
    case 7:
      cell->ClearTopBorder();
      break;
    case 8:
      cell->ClearLeftBorder();
      break;
    case 9:
      cell->ClearBottomBorder();
      break;
    case 10:
      cell->ClearRightBorder();
      break;
    default:
      return E_NOTIMPL;
  }
  table->InvalidateBounds();
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::SetTableCellProperty(const tagORVPOSITION* object, void*, uint32_t code, uint32_t column,
                                                  uint32_t row, const LOGFONTA* font, uint32_t rgb, double value,
                                                  const char* text, uint32_t width) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  CTable* table = PlacedTable(object);
  CCell* cell = table != nullptr ? CellIn(*table, column, row) : nullptr;
  if (cell == nullptr) return E_INVALIDARG;
  const CColor color(rgb);
  const auto line_width = static_cast<int32_t>(width);
  const auto line_style = static_cast<int32_t>(value);
  switch (code) {
    case 11:
      cell->SetCellColor(color);
      break;
    case 12:
      cell->SetFill(color);
      break;
    case 13:
      cell->SetText(text);
      break;
    case 14:
      break;
    case 15:
      if (font == nullptr) return E_INVALIDARG;
      SetCellLogFont(*table, *cell, *font);
      break;
    case 16:
      cell->SetCellSize(static_cast<float>(width));
      break;
    // The cell's two switches are its horizontal and vertical alignment.
    case 17:
      cell->horizontal = line_width;
      break;
    case 18:
      cell->vertical = line_width;
      break;
    case 25:
      for (CRow* each = table->FirstRow(); each != nullptr; each = static_cast<CRow*>(each->next[kListLinks]))
        for (CCell* c = each->FirstCell(); c != nullptr; c = c->Right())
          for (int side = 0; side < 4; ++side) ChangeBorder(*c, side, kWhole, color, line_width, line_style);
      break;
    case 26:
    case 27:
    case 28:
    case 29:
      ChangeBorder(*cell, static_cast<int>(code - 26), kWhole, color, line_width, line_style);
      break;
    case 31:
    case 32:
    case 33:
    case 34:
      ChangeBorder(*cell, static_cast<int>(code - 31), kColour, color, line_width, line_style);
      break;
    case 36:
    case 37:
    case 38:
    case 39:
      ChangeBorder(*cell, static_cast<int>(code - 36), kWidth, color, line_width, line_style);
      break;
    case 41:
    case 42:
    case 43:
    case 44:
      ChangeBorder(*cell, static_cast<int>(code - 41), kStyle, color, line_width, line_style);
      break;
    default:
      return E_NOTIMPL;
  }
  table->InvalidateBounds();
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::SetTableProperty(const tagORVPOSITION* object, view::CScrMapper* mapper, uint32_t code,
                                              double amount, uint32_t index, const TextFormat* font, int32_t value) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  CTable* table = PlacedTable(object);
  if (table == nullptr) return E_INVALIDARG;
  const bool needs_font = code == 11 || code == 16;
  const bool needs_mapper = code == 22 || code == 23 || (code >= 46 && code <= 49);
  if ((needs_font && font == nullptr) || (needs_mapper && mapper == nullptr)) return E_INVALIDARG;
  int32_t style = table->DefaultTextStyle();
  switch (code) {
    case 11:
      table->SetStyleColor(CColor(font->colour), &style);
      break;
    case 15:
      table->SetStyleFont(&style);
      break;
    case 16:
      table->SetStyleSize(font->size, &style);
      break;
    case 22:
      return ResizeColumn(*table, mapper, index, amount);
    case 23:
      return ResizeRow(*table, mapper, index, amount);
    // The table's value switch is whether it draws its grid.
    case 45:
      table->SetGridFlag(value);
      return S_OK;
    case 46: {
      CRow* row = table->FindRow(static_cast<int32_t>(index));
      if (row == nullptr) return E_FAIL;
      table->InsertRow(mapper, row);
      FollowGrid(*table, mapper);
      return S_OK;
    }
    case 47: {
      CColumn* column = table->FindColumn(static_cast<int32_t>(index));
      if (column == nullptr) return E_FAIL;
      table->InsertColumn(mapper, column);
      FollowGrid(*table, mapper);
      return S_OK;
    }
    case 48:
      return DeletePart(*table, mapper, table->FindRow(static_cast<int32_t>(index)), &CTable::RenumberRows);
    case 49:
      return DeletePart(*table, mapper, table->FindColumn(static_cast<int32_t>(index)), &CTable::RenumberColumns);
    // The selected cells take the document's current text style, or lose their texts.
    case 50:
    case 51:
      if (!table->HasSelection()) return E_FAIL;
      if (code == 50)
        table->ApplyCurrentStyle();
      else
        table->ClearSelectedTexts();
      return S_OK;
    // The document's current text style takes the current cell's.
    case 52:
      if (table->CurrentCell() == nullptr) return E_FAIL;
      table->SyncTextAttributes();
      return S_OK;
    case 19:
    case 30:
      return E_FAIL;
    default:
      return E_NOTIMPL;
  }
  table->SetDefaultTextStyle(style);
  return S_OK;
}

}  // namespace vexport
