// SPDX-License-Identifier: GPL-3.0-or-later
// Copying, cutting and pasting blocks of table cells. A copy goes out in two forms at once: as
// plain text on the system clipboard (cells separated by TAB, rows ended by CR LF) and as a
// block of cells held by the tool with every cell style and the border pens around it. Paste
// prefers the held block; without one it fills the cells from the clipboard's text, starting
// at the current cell.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "kba/orv_document.h"
#include "kba/style_transport.h"
#include "kba/text_data.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/tools/base_create_tool.h"
#include "kba/vector/tools/table_tool.h"
#include "kba/vector_clipboard.h"
#include "platform/com/bstr.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

// Moves cells between the tool's record, the held block and the clipboard. CopyCells fills the
// block and the text in one walk over the range, and PasteCells picks the source and writes from
// the current cell on, never enlarging the table. Each style id in the block has a use of its own,
// which ReleaseHeldCells gives back. Cut and paste change only the tool's record here; writing it
// to the object is left to the caller.
constexpr uint32_t kPasteItem = 41;

// Both ends belong to the range, so rows 2 to 4 make 3 rows and a single cell makes 1 by 1.
struct BlockRange {
  uint32_t row0, row1, column0, column1;
  uint32_t Rows() const { return row1 - row0 + 1; }
  uint32_t Columns() const { return column1 - column0 + 1; }
};

FORMATETC TextFormat(CLIPFORMAT format = CF_TEXT) {
  return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// The data object's plain text: wide text where it offers that (other programs' text reaches
// the clipboard so), else its narrow text in the thread's code page. False without either.
bool ReadText(IDataObject* data, std::wstring* text) {
  FORMATETC wide = TextFormat(CF_UNICODETEXT), narrow = TextFormat();
  STGMEDIUM medium{};
  const bool is_wide = data->GetData(&wide, &medium) == S_OK;
  // The narrow format is requested only after the wide one failed, so the medium is filled once
  // and released once.
  if (!is_wide && data->GetData(&narrow, &medium) != S_OK) return false;
  const size_t bytes = GlobalSize(medium.hGlobal);
  if (const void* locked = GlobalLock(medium.hGlobal)) {
    if (is_wide) {
      const auto* chars = static_cast<const wchar_t*>(locked);
      text->assign(chars, std::wcslen(chars) < bytes / sizeof(wchar_t) ? std::wcslen(chars) : bytes / sizeof(wchar_t));
    } else {
      const auto* chars = static_cast<const char*>(locked);
      // The block's size limits the search, so narrow text without a terminator ends with the
      // block.
      const int length = static_cast<int>(strnlen(chars, bytes));
      // With an explicit length the terminator is not counted, so the string gets exactly the
      // text's characters.
      text->resize(static_cast<size_t>(MultiByteToWideChar(CP_THREAD_ACP, 0, chars, length, nullptr, 0)));
      MultiByteToWideChar(CP_THREAD_ACP, 0, chars, length, text->data(), static_cast<int>(text->size()));
    }
    GlobalUnlock(medium.hGlobal);
  }
  ReleaseStgMedium(&medium);
  return true;
}

}  // namespace

// "a TAB b CR LF CR LF c" gives three rows: {a, b}, {empty} and {c}. An empty line is thus a row
// with one empty cell, while a TAB at the very end of the text adds no cell after it.
std::vector<std::vector<std::wstring>> CTableShapeTool::SplitPastedText(const std::wstring& text) {
  std::vector<std::vector<std::wstring>> rows;
  std::vector<std::wstring> row;
  std::wstring token;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t ch = text[i];
    if (ch == L'\t') {
      row.push_back(token);
      token.clear();
    } else if (ch == L'\r' || ch == L'\n') {
      // CR LF, CR and LF each end a row.
      if (ch == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      row.push_back(token);
      rows.push_back(row);
      row.clear();
      token.clear();
    } else {
      token.push_back(ch);
    }
  }
  // A pending token is stored only when it holds something.
  if (!token.empty()) row.push_back(token);
  if (!row.empty()) rows.push_back(row);
  return rows;
}

void CTableShapeTool::ReleaseHeldCells() {
  if (!held_) return;
  // The ids are read from the block, so their uses must be given back before it is freed.
  VisitTableStyles(held_, [this](uint32_t& id) { UseStyle(id, false); });
  tableFree(held_);
  held_ = nullptr;
}

HRESULT CTableShapeTool::CopyCells(bool cut) {
  if (!Table() || cell_marks_.empty()) return E_UNEXPECTED;
  ReleaseHeldCells();
  // An extension of -1 means the current cell alone. Otherwise the two may come in either order:
  // current 4 with extension 1 gives 1 to 4.
  const auto span = [](int32_t current, int32_t extension) {
    const int32_t far = extension == -1 ? current : extension;
    return std::pair<uint32_t, uint32_t>(std::min(current, far), std::max(current, far));
  };
  const auto [row0, row1] = span(current_row_, extension_row_);
  const auto [column0, column1] = span(current_column_, extension_column_);
  BlockRange range{row0, row1, column0, column1};
  // A selection made in a header reaches the table's last column or row; only the far end is
  // moved, the start stays as computed above.
  if (drag_code_ == kTableHitRowHeader) range.column1 = Columns() - 1;
  if (drag_code_ == kTableHitColumnHeader) range.row1 = Rows() - 1;
  held_ = tableAlloc(range.Rows(), range.Columns());
  if (!held_) return E_OUTOFMEMORY;
  const tagTABLEDATA_RT* table = Table();
  // The text grows as it goes, so no cell, empty or not, can overrun it.
  std::wstring text;
  // Pairs each id put into the block with the use that ReleaseHeldCells gives back.
  const auto held_id = [this](uint32_t id) {
    UseStyle(id, true);
    return id;
  };
  for (uint32_t j = range.row0, i = 0; j <= range.row1; ++j, ++i) {
    // The left border belongs to the neighbour: a range from column 3 reads the right pen of
    // column 2, and one from column 0 reads the row's pen. The block keeps it as its own row's
    // pen.
    const uint32_t left = range.column0 > 0 ? TableCell(table, j, range.column0 - 1).right : TableRow(table, j).pen;
    TableRow(held_, i) = {0, held_id(left), 1.0f};
    for (uint32_t k = range.column0, m = 0; k <= range.column1; ++k, ++m) {
      // The borders above the range are needed once, so only its first row collects them.
      if (i == 0) {
        const uint32_t top = range.row0 > 0 ? TableCell(table, range.row0 - 1, k).bottom : TableColumn(table, k).pen;
        TableColumn(held_, m) = {1, held_id(top), 1.0f};
      }
      tagTABLECELL_RT& source = TableCell(table, j, k);
      tagTABLECELL_RT& held = TableCell(held_, i, m);
      held = {source.flags, held_id(source.fill), kNoStyle, held_id(source.right), held_id(source.bottom)};
      if (source.text != kNoStyle) {
        if (BSTR plain = textExtractPlainTextFromHSTYLE(document_, source.text, 1)) {
          text += plain;
          SysFreeString(plain);
        }
        // The block takes its use before the cut below drops the record's, so the style is never
        // without one in between.
        held.text = held_id(source.text);
        // A cut removes only the text; fill, borders and flags stay in the table.
        if (cut) {
          UseStyle(source.text, false);
          source.text = kNoStyle;
        }
      }
      // TAB stands between cells only: three columns give two.
      if (k < range.column1) text.push_back(L'\t');
    }
    text += L"\r\n";
  }
  // Set before the clipboard is touched, so it holds the text even when a later step fails.
  copied_text_ = text;
  IDataObject* data = nullptr;
  HRESULT result = KvdCreateDataObject(&data);
  if (FAILED(result)) return result;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
  // The conversion gets an explicit length and writes no terminator, hence the extra byte: "a TAB
  // b CR LF" needs 5 + 1.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(bytes) + 1);
  if (!block) {
    data->Release();
    return E_OUTOFMEMORY;
  }
  auto* narrow = static_cast<char*>(GlobalLock(block));
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), narrow, bytes, nullptr, nullptr);
  narrow[bytes] = '\0';
  GlobalUnlock(block);
  FORMATETC format = TextFormat();
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  // TRUE hands the memory block to the data object when the call succeeds; after a failure it is
  // still owned here and must be freed.
  result = data->SetData(&format, &medium, TRUE);
  if (FAILED(result)) {
    GlobalFree(block);
  } else {
    result = OleSetClipboard(data);
  }
  data->Release();
  return FAILED(result) ? result : S_OK;
}

void CTableShapeTool::PasteHeldCells() {
  tagTABLEDATA_RT* table = Table();
  for (uint32_t j = 0; j < held_->rows; ++j) {
    const uint32_t i = current_row_ + j;
    // What reaches past the table is dropped: a block of 3 rows pasted at row 4 of 5 writes only
    // its first row.
    if (i >= Rows()) break;
    // Writes the left border to the place CopyCells reads it from, so a cell left of the pasted
    // area changes its right pen.
    uint32_t& left = current_column_ > 0 ? TableCell(table, i, current_column_ - 1).right : TableRow(table, i).pen;
    SetStyleRef(left, TableRow(held_, j).pen);
    for (uint32_t m = 0; m < held_->cols; ++m) {
      const uint32_t l = current_column_ + m;
      if (l >= Columns()) break;
      if (j == 0) {
        uint32_t& top = current_row_ > 0 ? TableCell(table, current_row_ - 1, l).bottom : TableColumn(table, l).pen;
        SetStyleRef(top, TableColumn(held_, m).pen);
      }
      const tagTABLECELL_RT& held = TableCell(held_, j, m);
      tagTABLECELL_RT& cell = TableCell(table, i, l);
      SetStyleRef(cell.fill, held.fill);
      SetStyleRef(cell.bottom, held.bottom);
      SetStyleRef(cell.right, held.right);
      // A held cell without text also replaces the target's text, leaving that cell empty.
      SetStyleRef(cell.text, held.text);
      cell.flags = held.flags;
    }
  }
}

void CTableShapeTool::PasteText(const std::wstring& text) {
  int32_t empty = -1;
  const DocumentChannel session(document_);
  if (FAILED(session.Result())) return;
  styleTransportEmptyTextFromUI(&empty, document_, session.Channel(), 0);
  int32_t font = -1, paragraph = -1;
  styleTransportFontFromUI(&font, document_, session.Channel(), 0);
  // The paragraph style is built on the font's id, so the font has to be made first.
  styleTransportParagrapFromUI(&paragraph, document_, session.Channel(), 0, static_cast<uint32_t>(font));
  const std::vector<std::vector<std::wstring>> rows = SplitPastedText(text);
  for (size_t r = 0; r < rows.size(); ++r) {
    // The sum is formed in 64 bits, so a very long text cannot wrap round to a row inside the
    // table.
    const uint64_t row = uint64_t(current_row_) + r;
    if (row >= Rows()) break;
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const uint64_t column = uint64_t(current_column_) + c;
      if (column >= Columns()) break;
      uint32_t& slot = TableCell(Table(), static_cast<uint32_t>(row), static_cast<uint32_t>(column)).text;
      // An empty piece overwrites the cell with the shared empty text; cells beyond the end of a
      // short row keep theirs.
      int32_t id = empty;
      if (!rows[r][c].empty()) {
        id = -1;
        styleTransportText(&id, document_, session.Channel(), 0, rows[r][c].c_str(), static_cast<uint32_t>(paragraph));
      }
      // When no style could be made the cell keeps its old text.
      if (id == -1) continue;
      // A style made in the session holds no use of its own; the cell's is its first.
      SetStyleRef(slot, static_cast<uint32_t>(id));
    }
  }
}

HRESULT CTableShapeTool::PasteCells(bool test) {
  IDataObject* data = nullptr;
  HRESULT result = OleGetClipboard(&data);
  if (FAILED(result) || !data) return FAILED(result) ? result : E_FAIL;
  // The test only asks which formats are on offer and changes nothing, so it can serve to enable
  // the command.
  if (test) {
    FORMATETC wide = TextFormat(CF_UNICODETEXT), narrow = TextFormat();
    const bool possible = held_ || data->QueryGetData(&narrow) == S_OK || data->QueryGetData(&wide) == S_OK;
    data->Release();
    return possible ? S_OK : S_FALSE;
  }
  if (!Table()) {
    data->Release();
    return E_UNEXPECTED;
  }
  // While a block is held the clipboard's text is not read at all.
  if (held_) {
    PasteHeldCells();
    data->Release();
    return S_OK;
  }
  std::wstring text;
  const bool read = ReadText(data, &text);
  data->Release();
  if (!read) return DV_E_FORMATETC;
  PasteText(text);
  return S_OK;
}

void CTableShapeTool::UpdatePasteCommand() {
  if (!active_view_) return;
  CommandGroup::OfView(active_view_).SetBits(kPasteItem, kUIStateEnabled, PasteCells(true) == S_OK, true);
}

void CTableShapeTool::OnRangeEvent(IOrvTool*, uint32_t code, void*) {
  // Only a change that left the object's table other than the tool's copy is reloaded: the
  // reload ends a cell edit and the selection.
  if (code == kEventObjectChanged && !applying_ && Table() && !ObjectHoldsCopy()) ReloadAfterOutsideChange();
  if (code != kEventClipboardChanged) return;
  // Without an active view the held block is dropped, so the next paste reads the clipboard's
  // text. With one it stays and goes on taking precedence; only the command's state is refreshed.
  if (active_view_) {
    UpdatePasteCommand();
  } else {
    ReleaseHeldCells();
  }
}
