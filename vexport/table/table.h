// SPDX-License-Identifier: GPL-3.0-or-later
// The table drawing object: a grid of text cells with borders and fills inside its four
// corners. It owns its columns and rows (the rows own the cells), builds the grid, inserts rows
// and columns (renumbering and relabelling them), finds cells by number or relative to the
// current cell, and keeps the two selection sets of its edit mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "vexport/objects/kw_object_4p.h"
#include "vexport/table/table_parts.h"

struct CHARFORMATA;

namespace vexport {
namespace view {
class CMapperNotify;
}

constexpr uint32_t kTypeTable = 20;

class CSaveLoadNotify;
class CTextStyle;

class CTable : public CKWObject4P {
 public:
  // The smallest column width and row height any size change leaves.
  static constexpr int32_t kMinColumnWidth = 2540;
  static constexpr int32_t kMinRowHeight = 1270;

  CTable();
  ~CTable() override;
  uint32_t GetType() override { return kTypeTable; }
  // After the corners: 0 for a table without grid, else 1, the counts, the grid flag, the
  // default text style (the older generation, version 0: an inline font), the column records
  // and the row records.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  // The same after the corners; `generation` 0 is the older stream.
  int32_t LoadGrid(CStream* stream, uint32_t generation);
  int32_t SaveGrid(CStream* stream);
  // The table record: the corners, the table data block with every cell's alignment, fill,
  // borders and text, and the rows' and columns' lines and relative sizes.
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  // Mode 1 outside edit mode: the bounds in black; otherwise, with the grid flag, the base's
  // fill and pen first, then the cells' fills, the columns, the rows with their cells.
  int32_t DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context,
                      int32_t mode) override;
  // The corners, grown on each side by the widest outer line there (at least 1 unit).
  void ComputeBounds() override;
  // 1 when the point lies in the bounds, edges included.
  int32_t HitTest(POINT point, const view::CMapper* mapper, uint32_t flags) override;
  // 0 when the corners lie within 4 pixels or 10 units of each other, or there is no grid.
  int32_t IsBigEnough(const view::CMapper* mapper) override;
  // A selected table counts among the selection's tables.
  void Select(int32_t on, tagSELECTINFO* selection) override;
  void Move(POINT offset, const UndoLocation* where) override;
  // The corners mapped, then the grid scaled by the change of size.
  void Scale(const RECT& from, const RECT& to, const UndoLocation* where) override;
  // New corners (of the first and the third one): a move when the size is the same, else a
  // scaling of the grid; a table without grid takes them as they are.
  void SetCorners(const POINT corners[4], const UndoLocation* where) override;
  // The end of a handle's drag: the corners the handle gives, put back to their bounding box,
  // and the grid grown or shrunk evenly to fill them.
  void EditMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                   CNode* page) override;
  // A table is never mirrored, rotated, skewed or distorted.
  void Mirror(POINT, POINT, const UndoLocation*) override {}
  void Rotate(POINT, float, const UndoLocation*) override {}
  void Skew(int32_t, const RECT&, const POINT[4], const UndoLocation*) override {}
  void Distort(const POINT[4], const POINT[4], const UndoLocation*) override {}
  // The columns and rows grow or shrink evenly by the change from `from` to `to`: a column that
  // would be 2540 or narrower keeps its width and is hidden, a row stays at least 1270 high;
  // the right and bottom corners follow the grid.
  void FitGrid(const RECT& from, const RECT& to);
  // At the end of an older-generation load: the default font and each cell's font become text
  // styles of the document's store (a table without default font takes style 1).
  void ResolveOldFonts();
  // A text style from an inline font, added to the document's store; its index into `index`.
  void StyleFromFontTab(const CFontTab& font, int32_t* index);

  // The grid of `columns` by `rows` (each at least 1; 0 otherwise): with `fit` the corner
  // rectangle divided evenly, else the given sizes, from the top-left corner. Unless asked not
  // to, a table in a document takes an unnamed copy of the document's current text style as
  // its default style.
  int32_t Create(int32_t columns, int32_t rows, int32_t fit, int32_t column_width, int32_t row_height,
                 int32_t without_default_style = 0);
  // A new unnamed style for the style index at `index` (a cell's or the default; a cell's 0
  // stands for the default, which keeps its use): a copy of the document's current text style,
  // or the indexed style with another colour or size in points. The old index's use is given
  // back.
  void SetStyleFont(int32_t* index);
  void SetStyleColor(const CColor& colour, int32_t* index);
  void SetStyleSize(float size, int32_t* index);
  // The document's current text style becomes the default style when the whole table is
  // selected, else the style of every cell of both selection sets.
  virtual void ApplyCurrentStyle();
  // Mode 0: the table's styles take a further use in its document's store; mode 1: each moves
  // into `to`'s store as an unnamed copy, its use in `from`'s store given back.
  void OnDocumentChange(int32_t mode, CKWDoc* from, CKWDoc* to) override;
  // The document's current text style and attributes take the current cell's face, size,
  // effects and alignment.
  void SyncTextAttributes();
  // A new row (column) of 25 (45) window pixels after the given one, its cells linked all round.
  void InsertRow(const view::CMapper* mapper, CRow* after);
  void InsertColumn(const view::CMapper* mapper, CColumn* after);
  // Indices and labels again from the first row (column); a column's cells take its position.
  void RenumberRows();
  void RenumberColumns();
  // 1-based numbers; null beyond the grid.
  CCell* FindCell(int32_t column, int32_t row) const;
  CRow* FindRow(int32_t number) const;
  CColumn* FindColumn(int32_t number) const;
  // From the current cell, |dx| steps right or left, then |dy| down or up; null off the grid.
  CCell* FindRelativeCell(int32_t dx, int32_t dy) const;
  // The header bands of all columns and rows from the corners and the sizes.
  void LayoutBands(const view::CMapper* mapper);
  // The grid's right and bottom edges after laying out the bands.
  int32_t GetRightEdge() const;
  int32_t GetBottomEdge() const;
  // The grid's extent (the first cell's left and top, the last column's right, the last row's
  // bottom) after laying out the bands.
  RECT GetGridRect();

  // Edit mode on the view window with its mapper: the rich-edit library loaded, the bands in
  // window pixels. Ending it commits an active editor and gives everything back.
  // While in edit mode a change of the mapper's view lays the bands out again and commits an
  // active editor.
  void BeginEdit(HWND window, view::CMapper* mapper);
  void EndEdit();
  void CloseEditMode();
  // Keys and characters of the view while in edit mode.
  void OnKeyDown(UINT key);
  void OnChar(UINT character, LPARAM key_data);
  void OnLButtonDblClk();
  // The mouse in edit mode, the point in document units: presses on the corner box select the
  // whole table, on a header select columns or rows (with Shift from the current cell's, with
  // Ctrl keeping the earlier ranges), on a boundary start a resize, in the body select cells;
  // moves extend the range, the release ends it or applies the new size.
  void OnLButtonDown(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  // 1 corner box, 2 column band, 3 row band, 4 body; outside them a drag keeps its zone.
  int32_t HitZone(POINT point) const;
  // 0 idle, 1 row resize, 2 column resize, 3 column, 4 row, 5 cell selection, 6 whole table.
  int32_t MouseMode() const { return mouse_mode_; }
  C_T* Anchor() const { return anchor_; }
  // The editor over the cell (the first one for null), with the cell's text in text mode.
  void StartEditing(CCell* cell);
  // The editor's text into the current cell; the editor is emptied and hidden.
  void CommitEditor(CCell* cell);
  // The editor over the current cell's window rectangle, shown and focused.
  void UpdateEditor(int32_t key);
  void MoveCurrentCell(CCell* next, CCell* previous);
  // The editor's character format for a style (the default for 0).
  void MakeCharFormat(int32_t style, CHARFORMATA* format);
  // The editor's whole text in the style's format, the caret at its end, shown again.
  void ApplyEditorFormat(int32_t style);
  // The selection: both sets, their cells' texts cleared, copied, cut and pasted.
  bool HasSelection() const;
  void ClearSelection(TableSet& set);
  void MergeExtending();
  void ClearSelectedTexts();
  // Every cell of the extending set, then of the selected set, lines the borders it shares
  // with selected neighbours.
  void SetLineOnSelection(const CColor* color, int32_t style, int32_t width);
  // What a context-menu press selects: the corner box the whole table; a row header that row
  // (with Shift from the current cell's), a body point that cell, unless already selected.
  void SelectAt(UINT flags, POINT point);
  void Copy();
  void Cut();
  void Paste();
  // The cells of a table block (either version) and the fields of a "Csv" text put at their
  // offsets from the current cell; cells off the grid are skipped. Each target joins the
  // selected set.
  void PasteTableBlock(const uint8_t* bytes, size_t size);
  void PasteCsv(std::string_view text);
  // The current cell's column and row (1-based, 0 without one) in the status pane 2 of the
  // document.
  void UpdateStatus();
  HWND Editor() const { return editor_; }
  bool EditorActive() const { return editor_active_ != 0; }
  bool TextMode() const { return text_mode_ != 0; }

  CRow* FirstRow() const { return static_cast<CRow*>(rows_.Head()); }
  CColumn* FirstColumn() const { return static_cast<CColumn*>(columns_.Head()); }
  CTList& Rows() { return rows_; }
  CTList& Columns() { return columns_; }
  int32_t ColumnCount() const { return column_count_; }
  int32_t RowCount() const { return row_count_; }
  void SetCounts(int32_t columns, int32_t rows) { column_count_ = columns, row_count_ = rows; }
  TableSet& Selected() { return selected_; }
  TableSet& Extending() { return extending_; }
  CCell* CurrentCell() const { return current_; }
  void SetCurrent(CCell* cell) { current_ = cell; }
  // A part leaving the grid stops being the current cell or the anchor.
  void Forget(const C_T* part) {
    if (current_ == part) current_ = nullptr;
    if (anchor_ == part) anchor_ = nullptr;
  }
  bool InEditMode() const { return edit_mode_ != 0; }
  const view::CMapper* EditMapper() const { return mapper_; }
  // The header bands' depth above and width beside the grid: 25 and 45 window pixels in edit
  // mode, else 25400 and 50800 units.
  int32_t BandDepth(const view::CMapper* mapper) const;
  int32_t BandWidth(const view::CMapper* mapper) const;
  int32_t GridFlag() const { return grid_; }
  void SetGridFlag(int32_t on) { grid_ = on; }
  // The style of an index in the document's store, the default's for 0; null for none.
  CTextStyle* StyleOf(int32_t index);
  // The pixel height of a text line of the style on the mapper's screen (0 without style).
  int32_t GetLineHeight(CTextStyle* style, const view::CMapper* mapper);
  // A font for a cell's text: the style's at its line height times 103 / 91, on a device whose
  // kind word asks for it (a printer's) in the style's face name; the system font (not to be
  // deleted) without style.
  HFONT CreateCellFont(CTextStyle* style, const view::CMapper* mapper, int32_t kind_word);
  int32_t DefaultTextStyle() const { return default_style_; }
  void SetDefaultTextStyle(int32_t index) { default_style_ = index; }

 protected:
  // The cells' fills, the columns, the rows with their cells; `grid_lines` the thin lines
  // between them.
  void DrawGrid(HDC dc, const view::CMapper* mapper, const view::ShapeContext* context, bool grid_lines);
  // The cell joins a set (leaving the other one) as part of the selection.
  void Join(TableSet& set, CCell* cell);
  // Mouse mode 6: every row with its cells and every column in the selected set.
  void SelectWholeTable();
  // The column (row) under the point with its zone, or null.
  CColumn* ColumnAt(POINT point, int32_t* zone) const;
  CRow* RowAt(POINT point, int32_t* zone) const;
  CCell* CellAt(CRow* row, POINT point, int32_t* zone) const;
  int32_t ColumnZone(const CColumn* column, POINT point) const;
  int32_t RowZone(const CRow* row, POINT point) const;
  int32_t CellZone(const CCell* cell, POINT point) const;
  // The extending set becomes the columns (rows) from `from` to `to` with their cells, or the
  // cells of the rectangle from `from` to `to`.
  void ExtendColumns(CColumn* from, CColumn* to);
  void ExtendRows(CRow* from, CRow* to);
  void ExtendCells(CCell* from, CCell* to);
  // A press with Shift on the anchor does nothing (false); otherwise the earlier ranges are
  // cleared or, with Ctrl, kept in the selected set.
  bool StartRange(UINT flags, C_T* part);
  // The resize guide of a row (mouse mode 1) or column (mode 2) through the point, a dotted XOR
  // line on the view's device context: drawn again at the same point it is gone.
  void DrawResizeGuide(POINT at);
  // The editor's whole text.
  std::string EditorText();
  void ReplaceEditorText(const std::string& text);
  // The editor's whole text in the style's format, the caret at its end.
  void FormatEditorText(int32_t style);
  // The current cell (the first one when there is none).
  CCell* Current();
  struct ChromePens;
  // The edit mode's white table area and raised header bands, a column's and a row's label and
  // edges, and the highlight of both sets with the current cell's focus frame.
  void DrawBands(HDC dc, const view::CMapper* mapper, const view::ShapeContext* context, const ChromePens& pens);
  void DrawColumnHeader(HDC dc, const view::CMapper* mapper, const CColumn& column, const ChromePens& pens);
  void DrawRowHeader(HDC dc, const view::CMapper* mapper, const CRow& row, const ChromePens& pens);
  void DrawSelection(HDC dc, const view::CMapper* mapper);
  void DrawCell(HDC dc, const view::CMapper* mapper, const view::ShapeContext* context, CCell* cell);
  void DrawCellText(HDC dc, const view::CMapper* mapper, const view::ShapeContext* context, CCell* cell);
  // The table hears of the end of the document's load (0xC000FFFF without the memory for it);
  // ending it takes the table out of the document's chain.
  int32_t AwaitLoadCompletion();
  void EndAwaitingLoad();
  // Deletes every row with its cells and every column.
  void DeleteGrid();
  // The index at `index` replaced by an unnamed stored copy, after `change`, of the document's
  // current text style or of the indexed style (a default style for none); 0 stands for the
  // table's default, whose use is kept.
  template <typename Change>
  void Restyle(int32_t* index, bool from_current, Change change);
  // `style` added to the document's store, measured on the screen when asked; its index, 0 when
  // it could not be added.
  uint32_t AddToStore(CTextStyle* style, bool measure);
  // An unnamed copy of the document's current text style, measured, as the default style.
  void MakeDefaultStyle();
  // The default style's use given back to the document's store.
  void ReleaseDefaultStyle();
  // Every cell's text style index that is not 0.
  template <typename Visit>
  void ForEachCellStyle(Visit visit);

  int32_t edit_mode_ = 0;
  const view::CMapper* mapper_ = nullptr;
  view::CMapper* notifying_mapper_ = nullptr;
  view::CMapperNotify* mapper_notify_ = nullptr;
  HMODULE rich_edit_ = nullptr;
  HWND editor_ = nullptr;
  HWND view_window_ = nullptr;
  HDC view_dc_ = nullptr;
  int32_t editor_active_ = 0;
  int32_t text_mode_ = 0;
  int32_t mouse_mode_ = 0;
  C_T* anchor_ = nullptr;
  POINT drag_start_{};
  POINT guide_at_{};

 private:
  CTList rows_{kListLinks};
  CTList columns_{kListLinks};
  int32_t column_count_ = 0;
  int32_t row_count_ = 0;
  CCell* current_ = nullptr;
  int32_t grid_ = 1;
  int32_t default_style_ = 0;
  std::unique_ptr<CFontTab> old_default_font_;
  CSaveLoadNotify* load_notify_ = nullptr;
  RECT last_drawing_{};
  TableSet selected_{kSelectedLinks};
  TableSet extending_{kExtendingLinks};
};

}  // namespace vexport
