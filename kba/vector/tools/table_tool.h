// SPDX-License-Identifier: GPL-3.0-or-later
// The table tool: edits one table object in place. It keeps a private copy of the table's
// record and a selection of cells, rows and columns (a pair of marks each: kept from an earlier
// gesture held with Ctrl, and marked by the current one), draws a header band of row numbers and
// column letters around the table, and changes the copy through selection gestures, border
// drags, the size and insert dialogs, formatting commands, in-place cell editing and the
// clipboard; each user action writes the whole record back in one undo step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kba/table_data.h"
#include "kba/vector/tools/shape_tool.h"

// Hit codes of the table and its header band.
enum : uint32_t {
  kTableHitNone = 0,
  kTableHitCell = 256,
  kTableHitCorner = 512,
  kTableHitRowHeader = 1024,
  kTableHitColumnHeader = 2048,
  kTableHitRowBorder = 4096,
  kTableHitColumnBorder = 8192,
};
// How the next mark update draws.
enum : uint32_t {
  kTableRedrawNone = 0,
  kTableRedrawStart = 0x10000,
  kTableRedrawRange = 0x20000,
};
// Undo step names (string ids of the library) of the table tool.
enum : uint32_t {
  kUndoTableRowsColumns = 2381,
  kUndoTableAlignBottom = 2382,
  kUndoTableSizes = 2383,
  kUndoTableAlignCentre = 2384,
  kUndoTableColumnWidth = 2385,
  kUndoTableStyle = 2397,
  kUndoTableRowHeight = 2398,
  kUndoTableAlignTop = 2399,
  kUndoTablePaste = 2400,
  kUndoTableCut = 2401,
  kUndoTableClear = 2402,
  kUndoTableCellText = 2404,
};

// The letters of a column's header cell: "A" to "W", then two letters to "VW" (column 528);
// from column 529 on the same scheme with as many letters as it takes, so every column gets a
// label of its own.
std::wstring KvdTableColumnLabel(uint32_t column);

class CTableCellEditTool;

class CTableShapeTool : public CShapeTool {
 public:
  // A row's, column's or cell's marks.
  struct MarkPair {
    int32_t kept = 0;
    int32_t marked = 0;
    bool Selected() const { return kept || marked; }
  };
  struct HitResult {
    uint32_t code = kTableHitNone;
    int32_t row = -1;
    int32_t column = -1;
  };

  CTableShapeTool();

  // What the tests and the window programs read.
  const std::vector<uint8_t>& Record() const { return record_; }
  const tagTABLEDATA_RT* Block() const;
  const POINT* Frame() const;
  int32_t CurrentRow() const { return current_row_; }
  int32_t CurrentColumn() const { return current_column_; }
  int32_t ExtensionRow() const { return extension_row_; }
  int32_t ExtensionColumn() const { return extension_column_; }
  bool WholeTable() const { return whole_table_ != 0; }
  bool Editing() const { return cell_editor_ != nullptr; }
  int32_t EditedTextStyle() const { return edited_text_; }
  MarkPair RowMark(uint32_t row) const { return row_marks_[row]; }
  MarkPair ColumnMark(uint32_t column) const { return column_marks_[column]; }
  MarkPair CellMark(uint32_t row, uint32_t column) const;

  // The hit test at a view point through the mapper: S_OK, or S_FALSE without a record.
  HRESULT HitTestTable(IOrvMapper* mapper, POINT at, HitResult* hit) const;
  // The plain text the last copy put on the clipboard (UTF-16).
  const std::wstring& CopiedText() const { return copied_text_; }
  // The clipboard's text split into rows and cells: TAB ends a cell, and CR LF, CR or LF each
  // end a row; nothing follows a text that ends with a row's end.
  static std::vector<std::vector<std::wstring>> SplitPastedText(const std::wstring& text);

 protected:
  ~CTableShapeTool() override;

  HRESULT OnAttach(HWND mainframe) override;
  void OnFinalRelease() override;
  HRESULT OnMouseMove(IOrvView* view, POINT at) override;
  HRESULT OnLButtonDown(IOrvView* view, POINT at) override;
  HRESULT OnRButtonDown(IOrvView* view, POINT at) override;
  HRESULT OnLButtonDblClk(IOrvView* view, POINT at) override;
  void OnViewActivate(IOrvView* view) override;
  void OnViewDeactivate(IOrvView* view) override;
  void OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) override;
  HRESULT OnKeyDown(uint32_t key) override;
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  void OnCancelTransient() override;
  void OnEvent14() override;
  void OnRangeEvent(IOrvTool* sender, uint32_t code, void* record) override;
  void OnSelectionChanged(int32_t) override {}
  HRESULT BeginMarks(HDC dc) override;
  void EndMarks(HDC dc) override;
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;
  void StartDrag(POINT* point) override { TrackDrag(point); }
  void TrackDrag(POINT* point) override;
  void EndDrag(POINT* point) override { TrackDrag(point); }
  void DragEnded(POINT, HRESULT) override {}

 private:
  tagTABLEDATA_RT* Table() const;
  POINT* Corners();
  IOrvStyleManager* Styles() const;
  uint32_t Rows() const;
  uint32_t Columns() const;
  MarkPair& Cell(uint32_t row, uint32_t column) { return cell_marks_[uint64_t{row} * Columns() + column]; }
  uint32_t Modifiers() const;
  void UseStyle(uint32_t id, bool add) const;
  // Replaces a style index of the record: the old loses its use, the new gets one.
  void SetStyleRef(uint32_t& slot, uint32_t id) const;

  // State and hit testing.
  HRESULT LoadTableRecord();
  void FreeTableRecord();
  // Whether the object holds the table of the tool's copy: a change the tool did not make may
  // be another object's, or give the table what it held already.
  bool ObjectHoldsCopy() const;
  void ReloadAfterOutsideChange();
  // Takes a newly built record in place of the tool's and sets up new marks with cell (0, 0).
  void InstallRecord(std::vector<uint8_t> record);
  void AllocMarkArrays();
  void ResetMarks(int32_t value);
  bool IsMarked(int32_t row, int32_t column, uint32_t code) const;
  bool HasNoKeptMarks() const;
  // 1 before the band cell's near boundary, 2 beyond its far one, 0 inside (document units).
  int SideOfBandCell(int32_t index, uint32_t code, POINT point, IOrvMapper* mapper) const;
  int32_t BandIndexAtPoint(IOrvMapper* mapper, POINT point, uint32_t code, int32_t index) const;
  // The band's eight points in document units.
  void BandPoints(IOrvMapper* mapper, POINT (&band)[8]) const;
  // The quadrilateral of a row's or a column's header cell, or of the corner square.
  void BandCell(IOrvMapper* mapper, uint32_t code, int32_t index, POINT (&out)[4]) const;
  // The record written back to the object, with a redraw, inside an undo step named `name`.
  HRESULT CommitStep(uint32_t name);
  HRESULT CommitRecord();

  // Selection.
  // A selection drag's pointer moved: the far corner follows it.
  HRESULT OnMouseMoveSelection(IOrvView* view);
  HRESULT FinishSelection();
  void UpdateEditCommands();
  void UpdateMarks(HDC dc, IOrvMapper* mapper, int32_t row, int32_t column);
  // Sets (and with a context draws) the members of the gesture's first members or its range.
  void MarkFirstMembers(HDC dc, IOrvMapper* mapper);
  void MarkRange(HDC dc, IOrvMapper* mapper, int32_t row, int32_t column, bool full);
  void SetMember(MarkPair& pair, bool marked, HDC dc, IOrvMapper* mapper, uint32_t code, int32_t row,
                 int32_t column);
  void ClearAllMembers(HDC dc, IOrvMapper* mapper);
  void MoveCurrentCell(bool extend, int32_t row, int32_t column);
  HRESULT NavigationKey(uint32_t key);
  void SelectAll();
  // A member's mark in exclusive-or: the current cell and the cell last drawn as current are
  // framed, the others filled, so that drawing a member again takes its mark off.
  void DrawMember(HDC dc, IOrvMapper* mapper, uint32_t code, int32_t row, int32_t column) const;
  bool FramedCell(int32_t row, int32_t column) const;
  void EraseMarks();
  void DrawMarksAgain();

  // Painting.
  void PaintBand(IOrvView* view, IOrvMapper* mapper, HDC dc, const POINT (&band)[8]);
  void PaintSelection(IOrvMapper* mapper, HDC dc);
  void PaintLabel(IOrvView* view, HDC dc, const POINT (&cell)[4], uint32_t font, uint32_t paragraph,
                  const std::wstring& label, int quadrant);

  // Row heights and column widths.
  void DrawBorderLine(HDC dc, IOrvMapper* mapper, POINT current) const;
  HRESULT FinishBorderDrag(IOrvMapper* mapper, POINT end);
  HRESULT SizeDialog();
  void SetRowAndColumnSize(int32_t width, int32_t height);

  // Structure.
  HRESULT InsertDialog();
  HRESULT InsertRowsColumns(uint32_t rows, uint32_t columns, uint32_t row_position, uint32_t column_position);
  HRESULT DeleteRowsColumns();
  void ShrinkFrameForDeletion(const std::vector<bool>& removed_rows, const std::vector<bool>& removed_columns);

  // Commands and formatting.
  HRESULT DocumentCommand(uint32_t command);
  HRESULT ViewCommand(uint32_t command);
  HRESULT SetCellVerticalAlignment(uint32_t code);
  void UpdateAlignmentCommands();
  void UpdateDeleteCommand();
  void SetCellFill(uint32_t style);
  void SetCellBorders(uint32_t style);
  void SetBorderSide(uint32_t style, uint32_t side);
  void SetInnerBorders(uint32_t style);
  HRESULT SetTextFillAndPen(uint32_t pen, bool set_pen, uint32_t fill, bool set_fill);
  HRESULT ApplyTextAttribute(uint32_t command);
  HRESULT ClearCellTexts();
  // Runs `change` on a private copy of each selected cell's text style; the cell takes the
  // finished copy. 1 when no selected cell has a text.
  template <typename Change>
  HRESULT EditSelectedTexts(Change change);

  // Cell editing.
  HRESULT BeginCellEdit(bool caret_at_end, uint32_t move);
  void EndCellEdit();
  // The edited text into the current cell: true when the cell took a text it did not hold.
  bool StoreEditedText(bool ask);
  HRESULT EditingKey(uint32_t key);
  // The pen width of a pen style, 0 for none.
  int32_t PenWidth(uint32_t style);

  // Clipboard.
  HRESULT CopyCells(bool cut);
  HRESULT PasteCells(bool test);
  void ReleaseHeldCells();
  void UpdatePasteCommand();
  void PasteHeldCells();
  void PasteText(const std::wstring& text);

  std::vector<uint8_t> record_;
  // While a cell is edited: the cell's text editor (counted) and its place in the host.
  CTableCellEditTool* cell_editor_ = nullptr;
  tagORVTOOLPOSITION* edit_slot_ = nullptr;
  int32_t edited_text_ = -1;
  HCURSOR cell_cursor_ = nullptr;
  HCURSOR column_border_cursor_ = nullptr;
  HCURSOR row_border_cursor_ = nullptr;
  HGDIOBJ saved_pen_ = nullptr;
  HGDIOBJ saved_brush_ = nullptr;
  HPEN drag_pen_ = nullptr;
  int saved_mix_ = 0;
  int32_t drag_row_ = -1;
  int32_t drag_column_ = -1;
  uint32_t drag_code_ = 0;
  std::vector<MarkPair> row_marks_;
  std::vector<MarkPair> column_marks_;
  std::vector<MarkPair> cell_marks_;
  tagTABLEDATA_RT* held_ = nullptr;
  int32_t whole_table_ = 0;
  int32_t extension_column_ = -1;
  int32_t extension_row_ = -1;
  int32_t current_column_ = 0;
  int32_t current_row_ = 0;
  // The cell last drawn with the current cell's frame: its frame is on the screen until the
  // next update takes it off.
  int32_t drawn_column_ = 0;
  int32_t drawn_row_ = 0;
  int32_t extend_ = 0;
  int32_t add_ = 0;
  uint32_t redraw_mode_ = kTableRedrawNone;
  // 0 while the base's own move handling or the tool's own show draws the marks.
  bool full_redraw_ = true;
  std::wstring copied_text_;
};

// The constructor for the engine's class table.
IUnknown* KvdConstructTableShapeTool(int kind);
