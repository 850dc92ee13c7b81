// SPDX-License-Identifier: GPL-3.0-or-later
// The table as a drawing object: its class code, its stored form after the corners, its bounds
// and the transformations it takes.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"
#include "vexport/table/table.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Registers the table's class code with a creator that gives null when memory runs out, and
// implements what the table does as a drawing object. Storing and loading run the base part first
// and then the grid, in one fixed field order. Moving, scaling and setting corners also go through
// the base, after which the bands are laid out again or FitGrid shares the size change among
// columns and rows. FitGrid has the last word on the corners, so they match the grid and not
// exactly the rectangle asked for.
const bool kRegistered = RegisterObjectClass(kTypeTable, []() -> CObjBase* { return new (std::nothrow) CTable(); });

// Whether the records of so many columns and rows can be in the bytes left: a column record
// takes 8 bytes at least, a row record 12 and 4 per cell.
bool GridFits(int32_t columns, int32_t rows, uint32_t left) {
  if (columns < 1 || rows < 1) return false;
  // 3 columns and 2 rows need at least 24 + 2 * (12 + 12) = 72 bytes.
  const uint64_t least = 8ull * static_cast<uint64_t>(columns) +
                         static_cast<uint64_t>(rows) * (12ull + 4ull * static_cast<uint64_t>(columns));
  return least <= left;
}

}  // namespace

int32_t CTable::Save(CStream* stream, SaveContext* context) {
  if (const int32_t result = CKWObject4P::Save(stream, context)) return result;
  return SaveGrid(stream);
}

int32_t CTable::SaveGrid(CStream* stream) {
  if (columns_.Empty() || rows_.Empty()) {
    stream->WriteInt(0);
    return stream->WriteFailed() ? kErrLoadFailed : 0;
  }
  // LoadGrid reads these fields in the same order, so a change here needs the same change there.
  // The leading 1 tells a grid from the single 0 written for an empty table.
  stream->WriteInt(1).WriteInt(column_count_).WriteInt(row_count_).WriteInt(grid_).WriteInt(default_style_);
  for (C_T* part = columns_.Head(); part != nullptr; part = part->next[kListLinks])
    if (const int32_t error = static_cast<CColumn*>(part)->Save(stream); error < 0) return error;
  for (C_T* part = rows_.Head(); part != nullptr; part = part->next[kListLinks])
    if (const int32_t error = static_cast<CRow*>(part)->Save(stream); error < 0) return error;
  return stream->WriteFailed() ? kErrLoadFailed : 0;
}

int32_t CTable::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CKWObject4P::Load(stream, context)) return result;
  return LoadGrid(stream, context != nullptr ? context->version : GetVersion());
}

int32_t CTable::LoadGrid(CStream* stream, uint32_t generation) {
  int32_t has_grid = 0, columns = 0, rows = 0;
  stream->ReadInt(has_grid);
  if (has_grid == 0) return 0;
  stream->ReadInt(columns).ReadInt(rows);
  // Checked before Create, so damaged counts can't make it build a huge grid.
  if (!GridFits(columns, rows, stream->BytesLeft())) return kErrLoadFailed;
  Create(columns, rows, 0, 0, 0, 1);
  stream->ReadInt(grid_);
  if (generation != 0) {
    stream->ReadInt(default_style_);
  } else {
    // Generation 0 holds a font where later ones hold a style index. It is kept until the document
    // has loaded, when ResolveOldFonts turns it into a style and sets default_style_.
    old_default_font_ = std::make_unique<CFontTab>();
    if (const int32_t error = old_default_font_->Load(stream, this); error < 0) return error;
    if (const int32_t error = AwaitLoadCompletion(); error != 0) return error;
  }
  for (C_T* part = columns_.Head(); part != nullptr; part = part->next[kListLinks])
    if (const int32_t error = static_cast<CColumn*>(part)->Load(stream, this); error < 0) return error;
  for (C_T* part = rows_.Head(); part != nullptr; part = part->next[kListLinks])
    if (const int32_t error = static_cast<CRow*>(part)->Load(stream, this, generation); error < 0) return error;
  return 0;
}

void CTable::ComputeBounds() {
  // Computed bounds already include the line margins, so a repeat call must not add them again.
  if (!IsValid() || BoundsComputed()) return;
  CKWObject4P::ComputeBounds();
  // Each side grows by its widest outer line, at least 1: column top lines of 0, 50 and 20 move
  // the top up by 50.
  int32_t top = 1, left = 1, right = 1, bottom = 1;
  for (C_T* part = columns_.Head(); part != nullptr; part = part->next[kListLinks])
    top = std::max(top, static_cast<CColumn*>(part)->top_line.width);
  for (C_T* part = rows_.Head(); part != nullptr; part = part->next[kListLinks]) {
    auto* row = static_cast<CRow*>(part);
    left = std::max(left, row->left_line.width);
    if (CCell* last = static_cast<CCell*>(row->cells.Tail())) right = std::max(right, last->right.width);
  }
  if (CRow* last_row = static_cast<CRow*>(rows_.Tail()))
    for (CCell* cell = last_row->FirstCell(); cell != nullptr; cell = cell->Right())
      bottom = std::max(bottom, cell->bottom.width);
  Bounds().left -= left;
  Bounds().top -= top;
  Bounds().right += right;
  Bounds().bottom += bottom;
}

int32_t CTable::HitTest(POINT point, const view::CMapper*, uint32_t) {
  ComputeBounds();
  const tagBOUNDRECT& b = Bounds();
  return b.valid != 0 && point.x >= b.left && point.x <= b.right && point.y >= b.top && point.y <= b.bottom ? 1 : 0;
}

int32_t CTable::IsBigEnough(const view::CMapper* mapper) {
  const POINT* c = Corners();
  POINT pixels[2] = {};
  const POINT diagonal[2] = {c[0], c[2]};
  mapper->DBtoVWArray(diagonal, 2, pixels, 0, 0, 0, 0);
  // Both directions must be small: a diagonal of 4 by 4 pixels is too small, one of 5 by 2 is not.
  const bool tiny_on_screen = std::abs(pixels[0].x - pixels[1].x) <= 4 && std::abs(pixels[0].y - pixels[1].y) <= 4;
  // Compares the ends of the top edge alone, so a level table 10 units wide is refused however
  // tall it is.
  const bool tiny_edge = std::abs(c[0].x - c[1].x) <= 10 && std::abs(c[0].y - c[1].y) <= 10;
  return !tiny_on_screen && !tiny_edge && !columns_.Empty() ? 1 : 0;
}

void CTable::Select(int32_t on, tagSELECTINFO* selection) {
  CKWObject4P::Select(on, selection);
  if (on != 0 && selection != nullptr) ++selection->shapes.tables;
}

void CTable::Move(POINT offset, const UndoLocation* where) {
  CKWObject4P::Move(offset, where);
  // The bands hold rectangles in document coordinates, which have to follow the moved corners.
  LayoutBands(mapper_);
}

void CTable::Scale(const RECT& from, const RECT& to, const UndoLocation* where) {
  CKWObject4P::Scale(from, to, where);
  FitGrid(from, to);
}

// Takes corners 0 and 2 as an upright rectangle. An unchanged width and height make it a move,
// which leaves column and row sizes alone; anything else is a scale.
void CTable::SetCorners(const POINT corners[4], const UndoLocation* where) {
  if (columns_.Empty() || rows_.Empty()) return CKWObject4P::SetCorners(corners, where);
  const POINT* old = Corners();
  const RECT from{old[0].x, old[0].y, old[2].x, old[2].y};
  const RECT to{corners[0].x, corners[0].y, corners[2].x, corners[2].y};
  if (to.right - to.left == from.right - from.left && to.bottom - to.top == from.bottom - from.top) {
    Move({to.left - from.left, to.top - from.top}, where);
  } else {
    Scale(from, to, where);
  }
}

namespace {

// A mirrored rectangle would give a negative size: left 300 and right 100 become 100 and 300, a
// width of 200.
RECT Normalised(const RECT& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

}  // namespace

void CTable::EditMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                         CNode* page) {
  // Read before the base handles the release, which may end the drag.
  const bool transformed = IsDragging();
  CKWObject4P::EditMouseUp(keys, point, window, mapper, document, page);
  if (!transformed || columns_.Empty() || rows_.Empty()) return;
  const POINT* c = Corners();
  // The grid is upright, so turned corners are replaced by the box around them: (0,10), (10,0),
  // (20,10) and (10,20) give 0 to 20 both ways.
  const RECT box{std::min({c[0].x, c[1].x, c[2].x, c[3].x}), std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                 std::max({c[0].x, c[1].x, c[2].x, c[3].x}), std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
  const POINT corners[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  // The base has already changed the corners but not the column and row sizes. The old size is
  // therefore taken from the grid itself, and the table's own SetCorners, which compares corners,
  // is not used.
  CKWObject4P::SetCorners(corners, nullptr);
  FitGrid(GetGridRect(), box);
}

RECT CTable::GetGridRect() {
  LayoutBands(mapper_);
  const CColumn* first = FirstColumn();
  const CRow* top = FirstRow();
  if (first == nullptr || top == nullptr) return {Corners()[0].x, Corners()[0].y, Corners()[2].x, Corners()[2].y};
  return {first->rect.left, top->rect.top, GetRightEdge(), GetBottomEdge()};
}

// Gives each column and row an equal share in whole units and drops the remainder: 3 columns
// growing from 9000 to 10000 get 333 each, 9999 in total. A difference smaller than the count
// changes nothing.
void CTable::FitGrid(const RECT& from, const RECT& to) {
  if (column_count_ < 1 || row_count_ < 1) return;
  const RECT old_rect = Normalised(from), new_rect = Normalised(to);
  const int32_t dw = ((new_rect.right - new_rect.left) - (old_rect.right - old_rect.left)) / column_count_;
  const int32_t dh = ((new_rect.bottom - new_rect.top) - (old_rect.bottom - old_rect.top)) / row_count_;
  for (C_T* part = columns_.Head(); dw != 0 && part != nullptr; part = part->next[kListLinks]) {
    auto* column = static_cast<CColumn*>(part);
    // A column that would shrink to the minimum or below is hidden and keeps its width, while a
    // row stops at its minimum height.
    if (column->width + dw <= kMinColumnWidth) {
      column->hidden = 1;
    } else {
      column->width += dw;
    }
  }
  for (C_T* part = rows_.Head(); dh != 0 && part != nullptr; part = part->next[kListLinks]) {
    auto* row = static_cast<CRow*>(part);
    row->height = std::max(row->height + dh, kMinRowHeight);
  }
  LayoutBands(mapper_);
  POINT corners[4] = {Corners()[0], Corners()[1], Corners()[2], Corners()[3]};
  corners[1].x = corners[2].x = GetRightEdge();
  corners[2].y = corners[3].y = GetBottomEdge();
  // The table's own SetCorners could lead through Scale back into this method.
  CKWObject4P::SetCorners(corners, nullptr);
  InvalidateBounds();
}

}  // namespace vexport
