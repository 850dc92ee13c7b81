// SPDX-License-Identifier: GPL-3.0-or-later
// What a table's grid is made of: columns left to right, rows top to bottom, each row owning
// one cell per column. Every cell is linked to its four neighbours; a cell owns its right and
// its bottom border, the first column's left borders are the rows' left lines and the top row's
// top borders are the columns' top lines. Each part can sit in its list and in both selection
// sets at once through three pairs of links. Rows and columns carry their labels (the 1-based
// row number, the column's letters), and all three kinds have their stream records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/text.h"
#include "platform/win/types.h"
#include "vexport/model/color.h"

namespace vexport {

class CDataManager;
class CStream;
class CTable;
class CColumn;
class CRow;
class CCell;

// The three pairs of links of a part: its place in its own list, in the selected set and in
// the extending set.
enum TableLinks : int { kListLinks = 0, kSelectedLinks = 1, kExtendingLinks = 2 };

// The base of columns, rows and cells.
class C_T {
 public:
  C_T() = default;
  C_T(const C_T&) = delete;
  C_T& operator=(const C_T&) = delete;
  virtual ~C_T() = default;
  virtual void SetFrameDrawn(int32_t drawn) { frame_drawn = drawn; }

  int32_t selected = 0;
  int32_t extending = 0;
  int32_t hidden = 0;
  int32_t frame_drawn = 0;
  // 0-based position in its list (a cell: its column's).
  int32_t index = 0;
  // A cell's text, a row's or a column's label.
  std::optional<std::string> text;
  C_T* next[3] = {};
  C_T* previous[3] = {};
  // A column's or a row's header band.
  RECT rect{};
  int32_t rect_valid = 0;
};

// A list of parts through one pair of links; it does not own them.
class CTList {
 public:
  explicit CTList(TableLinks links) : links_(links) {}
  C_T* Head() const { return head_; }
  C_T* Tail() const { return tail_; }
  bool Empty() const { return head_ == nullptr; }
  void Append(C_T* item) { InsertAfter(tail_, item); }
  // After `after`, or first for null.
  void InsertAfter(C_T* after, C_T* item);
  void Remove(C_T* item);
  C_T* Next(const C_T* item) const { return item->next[links_]; }
  TableLinks Links() const { return links_; }

 private:
  TableLinks links_;
  C_T* head_ = nullptr;
  C_T* tail_ = nullptr;
};

// One set of the selection: its cells, rows and columns.
struct TableSet {
  explicit TableSet(TableLinks links) : cells(links), rows(links), columns(links) {}
  CTList cells, rows, columns;
  // Takes the part out of the list of its kind when it is in this set.
  void Leave(C_T* part, CTList& list);
  int32_t C_T::*Flag() const { return cells.Links() == kSelectedLinks ? &C_T::selected : &C_T::extending; }
};

// A border or line: style 0 none, else pen style + 1; the colour owned.
struct TableLine {
  int32_t style = 0;
  std::unique_ptr<CColor> color;
  int32_t width = 0;
  // All three zero or none removes the line (0); the line as it stands (its own colour object)
  // answers 0; otherwise the values are stored (the colour copied) and 1 answered.
  int32_t Set(int32_t new_style, const CColor* new_color, int32_t new_width);
  // 1 when the line had a style; it is removed.
  int32_t Clear();
  int32_t Save(CStream* stream) const;
  int32_t Load(CStream* stream, CObjBase* parent);
};

// The inline font of the older stream generation.
struct CFontTab {
  std::unique_ptr<CColor> color;
  LOGFONTA font{};
  int32_t size = 0;
  int32_t Load(CStream* stream, CObjBase* parent);
};

class CColumn : public C_T {
 public:
  int32_t SetTopLine(int32_t style, const CColor* color, int32_t width) { return top_line.Set(style, color, width); }
  void Place(int32_t position, const RECT& band, CTable* owner, int32_t column_width);
  // The label of the 0-based position; past 1200 the big-table warning comes first.
  void SetLabel(int32_t position);
  // Right = left + width, the rest from the band.
  void SetBounds(const RECT& band);
  // One new cell per row, linked on all four sides; the column's first cell is the top one.
  void AddCells();
  // 0 for the only column; else the column and its cells leave the grid, both selection sets
  // and the list, and are deleted (the first column's position and label pass to the next).
  int32_t Remove();
  int32_t Save(CStream* stream) const;
  int32_t Load(CStream* stream, CObjBase* parent);

  int32_t width = 0;
  TableLine top_line;
  CTable* table = nullptr;
  CCell* first_cell = nullptr;
};

class CRow : public C_T {
 public:
  CRow();
  ~CRow() override;
  // Its own flag and every cell's.
  void SetFrameDrawn(int32_t drawn) override;
  int32_t SetLeftLine(int32_t style, const CColor* color, int32_t width) { return left_line.Set(style, color, width); }
  // Also makes one cell per column, linked up to the row above's cells (or, for row 0, the
  // columns' first cells).
  void Place(int32_t position, const RECT& band, CTable* owner, int32_t row_height, CRow* above);
  void SetLabel(int32_t position);
  void SetBounds(const RECT& band);
  // Links the cells of the row below to this row's.
  void LinkBelow();
  // As for a column; each cell first leaves its column's up and down links.
  int32_t Remove();
  // `generation` 0: the older stream, whose cells carry inline fonts.
  int32_t Save(CStream* stream) const;
  int32_t Load(CStream* stream, CObjBase* parent, uint32_t generation);
  CCell* FirstCell() const;
  // The cell of the 0-based column, or null.
  CCell* CellAt(int32_t column) const;

  CTList cells{kListLinks};
  TableLine left_line;
  CTable* table = nullptr;
  int32_t height = 0;
};

class CCell : public C_T {
 public:

  int32_t SetRightBorder(int32_t style, const CColor* color, int32_t width) { return right.Set(style, color, width); }
  int32_t SetBottomBorder(int32_t style, const CColor* color, int32_t width) { return bottom.Set(style, color, width); }
  int32_t SetLeftBorder(int32_t style, const CColor* color, int32_t width) { return LeftOwner().Set(style, color, width); }
  int32_t SetTopBorder(int32_t style, const CColor* color, int32_t width) { return TopOwner().Set(style, color, width); }
  int32_t GetLeftBorderStyle() { return LeftOwner().style; }
  int32_t GetLeftBorderWidth() { return LeftOwner().width; }
  CColor* GetLeftBorderColor() { return LeftOwner().color.get(); }
  int32_t GetTopBorderStyle() { return TopOwner().style; }
  int32_t GetTopBorderWidth() { return TopOwner().width; }
  CColor* GetTopBorderColor() { return TopOwner().color.get(); }
  int32_t ClearRightBorder() { return right.Clear(); }
  // 1 when the border had a colour.
  int32_t ClearBottomBorder();
  int32_t ClearLeftBorder() { return LeftOwner().Clear(); }
  int32_t ClearTopBorder() { return TopOwner().Clear(); }
  // The four borders whose neighbour on that side is in a selection set.
  void SetBorderAround(int32_t style, const CColor* color, int32_t width);
  void SetFill(const CColor& color);
  int32_t ClearFill();
  void SetText(const char* value);
  // Releases the old index in the store, takes the new one (adding a reference when asked).
  void SetTextStyle(int32_t style, CDataManager* store, bool add_reference);
  // The table's font, size or colour change on this cell's style; an active editor takes the
  // new format.
  void SetCellFont();
  void SetCellSize(float size);
  void SetCellColor(const CColor& colour);
  // Borders on all four sides and the text go; fill, alignments and style stay.
  void Clear();
  bool HasContent() const;
  // Left and right from the column's band, top and bottom from the row's.
  RECT GetRect() const;
  // The cell leaves its column's up and down links and is cleared.
  void Unlink();
  CCell* Right() const { return static_cast<CCell*>(next[kListLinks]); }
  CCell* Left() const { return static_cast<CCell*>(previous[kListLinks]); }
  int32_t Save(CStream* stream) const;
  int32_t Load(CStream* stream, CObjBase* parent, uint32_t generation);

  TableLine right, bottom;
  std::unique_ptr<CColor> fill;
  // 0 left, 2 right, 6 centre.
  int32_t horizontal = 0;
  // 0 top, 6 middle, 8 bottom.
  int32_t vertical = 0;
  std::unique_ptr<CFontTab> old_font;
  int32_t text_style = 0;
  CRow* row = nullptr;
  CColumn* column = nullptr;
  CCell* up = nullptr;
  CCell* down = nullptr;

 private:
  TableLine& LeftOwner();
  TableLine& TopOwner();
};

// The column letters of a 1-based number: bijective base 23 over A to W.
std::string ColumnLabel(int32_t number);

}  // namespace vexport
