// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/table_tool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "kba/table_geometry.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/tools/table_tool_geometry.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"

namespace {

// Edits a table object through a private byte copy of its transport record, which is loaded when
// the tool attaches and sent back by CommitRecord. The frame, the row and column counts and the
// table block are read in place from that copy, so pointers to them die when the record is
// replaced. Three mark arrays are sized to the same table and have to be rebuilt with it. Hit
// tests lay a header band along the frame and translate a view point into a cell, a header or a
// border. The copy holds its own uses of the styles it names, added after loading and released
// before the bytes are dropped.
constexpr uint32_t kCellCursor = 1700, kColumnBorderCursor = 1696, kRowBorderCursor = 1704;
// The tool-panel item of the table's property page, and its value for tables.
constexpr uint32_t kPropertyPageItem = 3;
constexpr intptr_t kTablePropertyPage = 4;
constexpr uint32_t kFrameAt = 44;
// Measured in view coordinates, since the hit test transforms the band before it compares.
constexpr int kBorderTolerance = 4;
// The record's type word and the table block's own address and array pointers: they tell how
// and where a record was made, not what table it holds.
constexpr uint32_t kTypeAt = 4, kBlockAddressAt = kTableBlockAt + 4, kBlockArraysAt = kTableBlockAt + 20;

// The length is not checked here: the record has to reach at least 36 bytes past kTableBlockAt,
// where the last cleared field ends.
void ClearPlaceFields(std::vector<uint8_t>& record) {
  std::memset(record.data() + kTypeAt, 0, 4);
  std::memset(record.data() + kBlockAddressAt, 0, 8);
  std::memset(record.data() + kBlockArraysAt, 0, 16);
}

}  // namespace

CTableShapeTool::CTableShapeTool()
    : cell_cursor_(KvdToolCursor(kCellCursor)),
      column_border_cursor_(KvdToolCursor(kColumnBorderCursor)),
      row_border_cursor_(KvdToolCursor(kRowBorderCursor)) {
  flags_ |= kWantsDoubleClicks;
}

CTableShapeTool::~CTableShapeTool() {
  ReleaseHeldCells();
  FreeTableRecord();
}

// The cast settles which base supplies the IUnknown pointer, and a failed allocation stays null
// through it.
IUnknown* KvdConstructTableShapeTool(int) { return static_cast<IOrvTool*>(new (std::nothrow) CTableShapeTool); }

// Null until a record long enough for the fixed part of the block is loaded. The pointer goes into
// record_, so do not keep it across InstallRecord, LoadTableRecord or FreeTableRecord.
tagTABLEDATA_RT* CTableShapeTool::Table() const {
  if (record_.size() < kTableBlockAt + sizeof(tagTABLEDATA_RT)) return nullptr;
  return reinterpret_cast<tagTABLEDATA_RT*>(const_cast<uint8_t*>(record_.data()) + kTableBlockAt);
}

const tagTABLEDATA_RT* CTableShapeTool::Block() const { return Table(); }

const POINT* CTableShapeTool::Frame() const {
  return record_.empty() ? nullptr : reinterpret_cast<const POINT*>(record_.data() + kFrameAt);
}

// Unlike Frame, this does not test for an empty record; call it only while one is loaded.
POINT* CTableShapeTool::Corners() { return reinterpret_cast<POINT*>(record_.data() + kFrameAt); }

// Zero without a table, so loops over rows or columns then do nothing.
uint32_t CTableShapeTool::Rows() const { return Table() ? Table()->rows : 0; }
uint32_t CTableShapeTool::Columns() const { return Table() ? Table()->cols : 0; }

// Cells are stored row by row: with 3 columns, row 2 and column 1 are at 2 * 3 + 1 = 7. The
// indices are not checked here; IsMarked does that before it calls. The 64-bit product keeps large
// counts from wrapping.
CTableShapeTool::MarkPair CTableShapeTool::CellMark(uint32_t row, uint32_t column) const {
  return cell_marks_[uint64_t{row} * Columns() + column];
}

// The caller owns the returned reference and has to release it; null means no document or no
// manager.
IOrvStyleManager* CTableShapeTool::Styles() const {
  IOrvStyleManager* styles = nullptr;
  if (!document_ || FAILED(document_->GetStyleManager(&styles))) return nullptr;
  return styles;
}

uint32_t CTableShapeTool::Modifiers() const {
  uint32_t state = 0;
  if (host_) host_->GetInputState(&state);
  return state;
}

void CTableShapeTool::UseStyle(uint32_t id, bool add) const {
  if (id == kNoStyle) return;
  if (IOrvStyleManager* styles = Styles()) {
    if (add) {
      styles->AddUse(id);
    } else {
      styles->ReleaseUse(id);
    }
    styles->Release();
  }
}

void CTableShapeTool::SetStyleRef(uint32_t& slot, uint32_t id) const {
  // Storing the same id again must not touch the counts: the old use is released before the new
  // one is added, so a style with a single use could otherwise be lost in between.
  if (slot == id) return;
  UseStyle(slot, false);
  slot = id;
  UseStyle(id, true);
}

// The styles are released first because their ids are read from the block, which is gone after the
// clear. The mark arrays go as well, so they never describe a table that is no longer held.
void CTableShapeTool::FreeTableRecord() {
  if (IOrvStyleManager* styles = Table() ? Styles() : nullptr) {
    tableReleaseStyles(styles, Table());
    styles->Release();
  }
  record_.clear();
  row_marks_.clear();
  column_marks_.clear();
  cell_marks_.clear();
}

void CTableShapeTool::AllocMarkArrays() {
  row_marks_.assign(Rows(), MarkPair{});
  column_marks_.assign(Columns(), MarkPair{});
  cell_marks_.assign(uint64_t{Rows()} * Columns(), MarkPair{});
}

void CTableShapeTool::ResetMarks(int32_t value) {
  for (auto* marks : {&row_marks_, &column_marks_, &cell_marks_}) {
    for (MarkPair& pair : *marks) pair = MarkPair{value, value};
  }
}

// Indices are signed because -1 is used for no row or column; such an index, or one past the end,
// counts as not marked. The corner stands for the whole table and ignores both indices.
bool CTableShapeTool::IsMarked(int32_t row, int32_t column, uint32_t code) const {
  const auto in = [](int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; };
  switch (code) {
    case kTableHitCell:
      return in(row, Rows()) && in(column, Columns()) && CellMark(row, column).Selected();
    case kTableHitCorner: return whole_table_ != 0;
    case kTableHitRowHeader: return in(row, row_marks_.size()) && row_marks_[row].Selected();
    case kTableHitColumnHeader: return in(column, column_marks_.size()) && column_marks_[column].Selected();
    default: return false;
  }
}

// Looks at the `kept` half of each pair and ignores `marked`, so the current cell's mark alone
// does not make this false.
bool CTableShapeTool::HasNoKeptMarks() const {
  for (const auto* marks : {&row_marks_, &column_marks_, &cell_marks_}) {
    for (const MarkPair& pair : *marks) {
      if (pair.kept) return false;
    }
  }
  return true;
}

// Takes over the bytes but adds no style uses. The caller has to add them, as LoadTableRecord
// does, because FreeTableRecord will later release one set.
void CTableShapeTool::InstallRecord(std::vector<uint8_t> record) {
  FreeTableRecord();
  record_ = std::move(record);
  AllocMarkArrays();
  whole_table_ = 0;
  // A fresh table starts with its first cell marked; a table without cells has nothing to mark.
  if (!cell_marks_.empty()) cell_marks_[0].marked = 1;
}

// The old copy is dropped before the new one is fetched, so a failure leaves the tool with no
// table, and Rows and Columns then give 0.
HRESULT CTableShapeTool::LoadTableRecord() {
  EndCellEdit();
  FreeTableRecord();
  if (!object_) return E_UNEXPECTED;
  uint32_t size = 0;
  HRESULT result = object_->GetRecordSize(kRecordTable, &size, 0);
  if (FAILED(result)) return result;
  std::vector<uint8_t> record;
  // Table needs at least this much; a shorter record is refused before it is packed.
  if (size < kTableBlockAt + sizeof(tagTABLEDATA_RT)) return E_FAIL;
  record.assign(size, 0);
  result = object_->PackRecord(kRecordTable, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0);
  if (FAILED(result)) return result;
  InstallRecord(std::move(record));
  if (IOrvStyleManager* styles = Styles()) {
    tableAddRefStyles(styles, Table());
    styles->Release();
  }
  return S_OK;
}

// Asks the object for a fresh record and compares it byte by byte with a copy of the tool's own,
// leaving record_ unchanged. A failed call or a different size counts as a difference.
bool CTableShapeTool::ObjectHoldsCopy() const {
  uint32_t size = 0;
  if (!object_ || FAILED(object_->GetRecordSize(kRecordTable, &size, 0)) || size != record_.size()) return false;
  std::vector<uint8_t> held(size, 0);
  if (FAILED(object_->PackRecord(kRecordTable, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(held.data()), 0))) {
    return false;
  }
  std::vector<uint8_t> copy = record_;
  for (std::vector<uint8_t>* record : {&held, &copy}) ClearPlaceFields(*record);
  return held == copy;
}

void CTableShapeTool::ReloadAfterOutsideChange() {
  // The table changed under the tool (an undo, a redo): writing the old copy back later would
  // take the change back again.
  const int32_t row = current_row_, column = current_column_;
  // The marks are erased while the old geometry is still loaded, since they were drawn with it.
  EraseMarks();
  if (SUCCEEDED(LoadTableRecord())) {
    // The current cell is kept where it still exists: if row 4 was current and 3 rows remain, row
    // 2 becomes current.
    current_row_ = std::min<int32_t>(row, static_cast<int32_t>(Rows()) - 1);
    current_column_ = std::min<int32_t>(column, static_cast<int32_t>(Columns()) - 1);
    extension_row_ = extension_column_ = -1;
    // Loading marked the first cell; that mark is cleared so that just the current cell has one.
    ResetMarks(0);
    Cell(current_row_, current_column_).marked = 1;
  }
  DrawMarksAgain();
}

HRESULT CTableShapeTool::OnAttach(HWND mainframe) {
  HRESULT result = CShapeTool::OnAttach(mainframe);
  if (FAILED(result)) return result;
  // The record goes back to the object itself, which records the undo data.
  object_from_selection_ = false;
  // The band is painted opaquely: the host repaints a view instead of erasing the marks.
  if (host_) host_->LockFeedback(1);
  // A failure here leaves the feedback lock on; OnFinalRelease takes it off again.
  result = LoadTableRecord();
  if (FAILED(result)) return result;
  ToolPanel().Pass(kPropertyPageItem, kTablePropertyPage);
  return S_OK;
}

void CTableShapeTool::OnFinalRelease() {
  EndCellEdit();
  if (host_) host_->LockFeedback(0);
  CShapeTool::OnFinalRelease();
}

// As the callers use them, point 0 is the table's own first corner, with 1 and 5 at the far ends
// of its column and row edges. Points 6 and 2 are the outer ends of the column band, 7 and 4 those
// of the row band, and 3 is the outermost corner.
void CTableShapeTool::BandPoints(IOrvMapper* mapper, POINT (&band)[8]) const {
  GetMainPoint(band, mapper, Frame());
}

void CTableShapeTool::BandCell(IOrvMapper* mapper, uint32_t code, int32_t index, POINT (&out)[4]) const {
  POINT band[8];
  BandPoints(mapper, band);
  if (code == kTableHitCorner) {
    out[0] = band[3], out[1] = band[6], out[2] = band[0], out[3] = band[7];
    return;
  }
  const bool rows = code == kTableHitRowHeader;
  const TableBandAxis axis = rows ? TableRowAxis(Table()) : TableColumnAxis(Table());
  // Start and end are fractions of the band's length: 0.25 and 0.5 cut out its second quarter.
  // Interpolating between corner points keeps this right for a rotated frame.
  const double s0 = axis.Start(static_cast<uint32_t>(index)), s1 = axis.End(static_cast<uint32_t>(index));
  const POINT outer0 = rows ? band[7] : band[6], outer1 = rows ? band[4] : band[2];
  const POINT inner1 = rows ? band[5] : band[1];
  if (rows) {
    // Outer top, inner top, inner bottom, outer bottom.
    out[0] = TableLerp(outer0, outer1, s0), out[1] = TableLerp(band[0], inner1, s0);
    out[2] = TableLerp(band[0], inner1, s1), out[3] = TableLerp(outer0, outer1, s1);
  } else {
    // Outer left, outer right, inner right, inner left.
    out[0] = TableLerp(outer0, outer1, s0), out[1] = TableLerp(outer0, outer1, s1);
    out[2] = TableLerp(band[0], inner1, s1), out[3] = TableLerp(band[0], inner1, s0);
  }
}

// Takes `at` in view coordinates. S_FALSE means there is no table; a point outside the table and
// its bands still gives S_OK, with the code left at its initial value.
HRESULT CTableShapeTool::HitTestTable(IOrvMapper* mapper, POINT at, HitResult* hit) const {
  *hit = HitResult{};
  if (!Table()) return S_FALSE;
  POINT band[8], view[8];
  BandPoints(mapper, band);
  POINT far = Frame()[2];
  mapper->TransformPoints(band, view, 8, nullptr, nullptr, 0);
  mapper->TransformPoints(&far, &far, 1, nullptr, nullptr, 0);
  const TableBandAxis rows = TableRowAxis(Table()), columns = TableColumnAxis(Table());
  // The corner has to be tested first, because both band areas tested below include it.
  if (IsInside4P(view[3], view[6], view[0], view[7], at)) {
    hit->code = kTableHitCorner;
    return S_OK;
  }
  // Walks one band from its start. Border i is the end of cell i, so the band's starting edge is
  // not a border. If no cell matches, the index keeps its initial value while the code still names
  // the header.
  const auto band_walk = [&](const TableBandAxis& axis, POINT outer0, POINT outer1, POINT inner0, POINT inner1,
                             uint32_t border_code, uint32_t inside_code, int32_t* index) {
    hit->code = inside_code;
    POINT a0 = outer0, b0 = inner0;
    for (uint32_t i = 0; i < axis.count; ++i) {
      const double s = axis.End(i);
      const POINT a1 = TableLerp(outer0, outer1, s), b1 = TableLerp(inner0, inner1, s);
      const POINT line[2] = {a1, b1};
      // The border is tested before the cell, so a point just short of or just past the line hits
      // the border and not the header on either side.
      if (mrIsOnPolyLine(line, 2, at, kBorderTolerance)) {
        hit->code = border_code;
        *index = static_cast<int32_t>(i);
        return;
      }
      if (IsInside4P(a0, b0, b1, a1, at)) {
        *index = static_cast<int32_t>(i);
        return;
      }
      a0 = a1;
      b0 = b1;
    }
  };
  if (IsInside4P(view[3], view[4], view[5], view[6], at)) {
    band_walk(rows, view[7], view[4], view[0], view[5], kTableHitRowBorder, kTableHitRowHeader, &hit->row);
    return S_OK;
  }
  if (IsInside4P(view[1], view[2], view[3], view[7], at)) {
    band_walk(columns, view[6], view[2], view[0], view[1], kTableHitColumnBorder, kTableHitColumnHeader,
              &hit->column);
    return S_OK;
  }
  // This area spans the bands and the cells together; the bands are already ruled out, so a point
  // inside it belongs to the cells.
  if (!IsInside4P(view[3], view[2], far, view[4], at)) return S_OK;
  hit->code = kTableHitCell;
  POINT l0 = view[0], r0 = view[1];
  for (uint32_t r = 0; r < rows.count; ++r) {
    // Each row is a strip between points on the table's left and right edges. The columns are then
    // cut from that strip, so the search needs no upright rectangle.
    const POINT l1 = TableLerp(view[0], view[5], rows.End(r)), r1 = TableLerp(view[1], far, rows.End(r));
    if (IsInside4P(l0, r0, r1, l1, at)) {
      hit->row = static_cast<int32_t>(r);
      POINT u0 = l0, d0 = l1;
      for (uint32_t c = 0; c < columns.count; ++c) {
        const POINT u1 = TableLerp(l0, r0, columns.End(c)), d1 = TableLerp(l1, r1, columns.End(c));
        if (IsInside4P(u0, u1, d1, d0, at)) {
          hit->column = static_cast<int32_t>(c);
          break;
        }
        u0 = u1;
        d0 = d1;
      }
      break;
    }
    l0 = l1;
    r0 = r1;
  }
  return S_OK;
}

// Gives 1 for a point before the cell, 2 for one beyond it and 0 for one inside, measured along
// the band alone; the distance across the band does not matter.
int CTableShapeTool::SideOfBandCell(int32_t index, uint32_t code, POINT point, IOrvMapper* mapper) const {
  POINT band[8];
  BandPoints(mapper, band);
  const bool rows = code == kTableHitRowHeader;
  const TableBandAxis axis = rows ? TableRowAxis(Table()) : TableColumnAxis(Table());
  const POINT outer0 = rows ? band[7] : band[6], outer1 = rows ? band[4] : band[2];
  const POINT inner0 = band[0], inner1 = rows ? band[5] : band[1];
  const double s0 = axis.Start(static_cast<uint32_t>(index)), s1 = axis.End(static_cast<uint32_t>(index));
  const POINT step{outer1.x - outer0.x, outer1.y - outer0.y};
  // Each boundary's side toward the axis's end is the side of its own point moved along the axis.
  const auto beyond = [&](double s) {
    const POINT a = TableLerp(outer0, outer1, s), b = TableLerp(inner0, inner1, s);
    // Multiplying by the side of a point known to lie ahead makes the sign independent of the
    // frame's orientation: positive is toward the band's end, also for a mirrored table. A point
    // exactly on a boundary gives 0 and counts as inside.
    const double ahead = DetectSide(a, b, POINT{a.x + step.x, a.y + step.y});
    const double side = DetectSide(a, b, point);
    return ahead * side;
  };
  if (beyond(s0) < 0) return 1;
  if (beyond(s1) > 0) return 2;
  return 0;
}

// Clamps to the band: with 3 rows, a point before the first gives 0 and one beyond the last gives
// 2. On a shared boundary the lower index wins. `index` comes back only when the table has no rows
// or columns.
int32_t CTableShapeTool::BandIndexAtPoint(IOrvMapper* mapper, POINT point, uint32_t code, int32_t index) const {
  const uint32_t count = code == kTableHitRowHeader ? Rows() : Columns();
  for (uint32_t i = 0; i < count; ++i) {
    const int side = SideOfBandCell(static_cast<int32_t>(i), code, point, mapper);
    if (side == 0 || (side == 1 && i == 0)) return static_cast<int32_t>(i);
  }
  return count ? static_cast<int32_t>(count - 1) : index;
}

HRESULT CTableShapeTool::OnMouseMove(IOrvView* view, POINT at) {
  if (!ShowsObjectPage(view)) return S_FALSE;
  // Full redraw is off just for the base class's move and the selection update, and has to be on
  // again before any return below.
  full_redraw_ = false;
  HRESULT result = CShapeTool::OnMouseMove(view, at);
  OnMouseMoveSelection(view);
  full_redraw_ = true;
  // During a drag the cursor follows what the drag began on, not what the pointer passes over, so
  // no hit test is made.
  uint32_t code = drag_code_;
  if (!dragging_) {
    IOrvMapper* mapper = nullptr;
    if (FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return result;
    HitResult hit;
    result = HitTestTable(mapper, at, &hit);
    mapper->Release();
    code = hit.code;
    if (result != S_OK) return result;
  }
  switch (code) {
    case kTableHitNone: cursor_override_ = nullptr; break;
    case kTableHitRowBorder: cursor_override_ = row_border_cursor_; break;
    case kTableHitColumnBorder: cursor_override_ = column_border_cursor_; break;
    default: cursor_override_ = cell_cursor_;
  }
  return result;
}

void CTableShapeTool::TrackDrag(POINT* point) {
  IOrvMapper* mapper = nullptr;
  uint32_t page = 0;
  if (!active_view_ || FAILED(active_view_->GetDefaultMapper(&mapper)) || !mapper) return;
  active_view_->GetCurrentPage(&page);
  POINT snapped = *point;
  // The point changes only if snapping succeeds; otherwise the drag goes on with the raw position.
  if (SUCCEEDED(document_->SnapPoint(mapper, page, point, &snapped, nullptr, 0))) *point = snapped;
  mapper->Release();
}

HRESULT CTableShapeTool::CommitRecord() {
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record_.data());
  return record_.empty() ? E_UNEXPECTED : ApplyPacket(header, true);
}

// The step is a local that outlives the call to CommitRecord, so the change it sends falls under
// the given undo name.
HRESULT CTableShapeTool::CommitStep(uint32_t name) {
  const UndoStepScope step(document_, name);
  return CommitRecord();
}
