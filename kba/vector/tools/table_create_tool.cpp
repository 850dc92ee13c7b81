// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/table_create_tool.h"

#include <cstdlib>

#include "kba/style_transport.h"
#include "kba/table_data.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/tools/command_group.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/transport_records.h"

namespace {

// Commands of the dialog-data group: the click flag and the dialog's result, the size, the
// rows and the columns.
enum : uint32_t {
  kTableDialog = 21,
  kTableWidth = 22,
  kTableHeight = 23,
  kTableRows = 24,
  kTableColumns = 25,
};
constexpr uint32_t kTableToolNumber = 8;
constexpr uint32_t kTableCursor = 1695;
constexpr uint32_t kTableRecordType = kRecordHasStyleData | kRecordTable;
constexpr uint32_t kDataAt = 76;

}  // namespace

CTableCreateTool::CTableCreateTool() {
  one_shot_ = 1;
  reset_current_tool_ = 1;
  tool_number_ = kTableToolNumber;
  cursor_ = LibraryCursor(kTableCursor);
}

// The host's dialog is driven by command values: the sizes go first, then the flag, 1 for a click
// or 0 for a drag, and the dialog's answer is read back from that same command.
HRESULT CTableCreateTool::Finish(IOrvMapper* mapper, POINT start, POINT end) {
  ClearRulerEnd();
  const bool click = PointsNearInView(start, end, mapper, kClickPixels) != 0;
  const CommandGroup dialog = CommandGroup::DialogData();
  dialog.Pass(kTableWidth, click ? 0 : std::abs(end.x - start.x));
  dialog.Pass(kTableHeight, click ? 0 : std::abs(end.y - start.y));
  dialog.Pass(kTableDialog, click ? 1 : 0);
  // Without an answer the query falls back to 0, which counts as cancelled: no table is made and
  // the call still succeeds.
  if (dialog.Query<int32_t>(kTableDialog, 0) != 1) {
    keep_once_ = 1;
    return S_OK;
  }
  // The corners run around the frame from the press point: a drag from (10, 10) to (110, 60) gives
  // (10, 10), (110, 10), (110, 60), (10, 60).
  POINT corners[4] = {start, {end.x, start.y}, end, {start.x, end.y}};
  if (click) {
    // After a click the size comes from the dialog and is added to the press point: (100, 100)
    // with 300 by 200 puts the far corner at (400, 300).
    const int32_t width = dialog.Query<int32_t>(kTableWidth), height = dialog.Query<int32_t>(kTableHeight);
    const POINT far{start.x + width, start.y + height};
    corners[1] = {far.x, start.y};
    corners[2] = far;
    corners[3] = {start.x, far.y};
  }
  const auto rows = dialog.Query<uint32_t>(kTableRows), columns = dialog.Query<uint32_t>(kTableColumns);
  const HRESULT made = CreateTable(corners, rows, columns);
  edit_after_create_ = 1;
  return made;
}

HRESULT CTableCreateTool::CreateTable(const POINT (&corners)[4], uint32_t rows, uint32_t columns) {
  // A size of 0 refuses the row and column counts before a channel is opened.
  const uint32_t size = tableSizeOfTableData(rows, columns);
  if (size == 0) return E_INVALIDARG;
  int32_t cell_text = -1;
  HRESULT result = S_OK;
  {
    const DocumentChannel session(document_);
    if (FAILED(session.Result())) return session.Result();
    result = SendPosition(session, 0);
    if (FAILED(result)) return result;
    // One use of the cells' text style stays with the tool until the table holds its own.
    styleTransportEmptyTextFromUI(&cell_text, document_, session.Channel(), 0);
    ObjectRecord record(kTableRecordType, 40 + size, 2);
    PutFrame(record, corners);
    const uint32_t kinds[] = {kCurrentFillQuery, kCurrentPenQuery};
    const uint32_t roles[] = {1, 2};
    QueryCurrentStyles(session.Core(), session.Channel(), record.Header(), kinds, roles, 2);
    const uint32_t pen = record.Style(1);
    auto* table = reinterpret_cast<tagTABLEDATA_RT*>(record.At(kDataAt));
    tableAlloc_Init(table, rows, columns);
    // Rows come first, then columns: 2 rows and 3 columns fill entries 0 and 1 with kind 0 and
    // entries 2 to 4 with kind 1. The pen is the second style queried above.
    for (uint32_t i = 0; i < rows + columns; ++i) table->entries[i] = {i < rows ? 0u : 1u, pen, 1.0f};
    for (uint32_t i = 0; i < rows * columns; ++i) {
      table->cells[i] = {16, kNoStyle, static_cast<uint32_t>(cell_text), pen, pen};
    }
    // The undo step is open while the record is sent and closes before the channel does, since
    // locals are destroyed in reverse order.
    const UndoStepScope step(document_, kUndoNewTable);
    result = session.Send(record.Header(), kSendNewObject);
  }
  // Reached whether or not the send succeeded, so the use taken above is given back on both paths.
  // The earlier returns leave before it is taken.
  ReleaseStyleUse(static_cast<uint32_t>(cell_text));
  if (SUCCEEDED(result)) RedrawNewObject();
  return result;
}
