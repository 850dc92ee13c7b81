// SPDX-License-Identifier: GPL-3.0-or-later
// Copying a table's selection to the clipboard in its own block, and pasting that block,
// "Csv" text or plain text back: into the cells at their offsets from the current cell, or
// into an active editor.
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/ui/richedit.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "vexport/table/table.h"
#include "vexport/table/table_clipboard.h"

namespace vexport {
namespace {

// Moves cell texts between the table and the clipboard, with positions stored as offsets from the
// current cell. Copy writes either the editor's selected text or the selected cells under the
// table's own format. Paste takes the richest format on offer, copies its bytes out, closes the
// clipboard and only then changes the editor or the cells. Cells that receive a paste also join
// the selection.
UINT TableFormat() { return RegisterClipboardFormatW(L"OrvaneTable"); }
UINT CsvFormat() { return RegisterClipboardFormatW(L"Csv"); }

// The clipboard's data of a format as bytes.
std::vector<uint8_t> ClipboardBytes(UINT format) {
  HANDLE data = GetClipboardData(format);
  if (data == nullptr) return {};
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(data));
  if (bytes == nullptr) return {};
  // The handle belongs to the clipboard, so the bytes are copied while it is open. GlobalSize may
  // exceed the size first asked for, which is why TextOf cuts at the NUL.
  std::vector<uint8_t> copy(bytes, bytes + GlobalSize(data));
  GlobalUnlock(data);
  return copy;
}

// A text up to its NUL, never past the block.
std::string TextOf(const std::vector<uint8_t>& bytes) {
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  return std::string(begin, strnlen(begin, bytes.size()));
}

void SetClipboardBytes(UINT format, const std::vector<uint8_t>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) return;
  if (void* place = GlobalLock(block)) {
    std::memcpy(place, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  // After a successful call the system owns the block and it must not be freed here; only a
  // refused block is still ours.
  if (SetClipboardData(format, block) == nullptr) GlobalFree(block);
}

}  // namespace

void CTable::Copy() {
  if (!HasSelection() || !OpenClipboard(view_window_)) return;
  EmptyClipboard();
  if (editor_active_ != 0) {
    const LRESULT length = SendMessageA(editor_, WM_GETTEXTLENGTH, 0, 0);
    // EM_GETSELTEXT takes no buffer size, so the room is taken from the length of the whole text,
    // with zeroed spare bytes behind it.
    std::vector<char> selected(static_cast<size_t>(length) + 5, '\0');
    SendMessageA(editor_, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(selected.data()));
    SetClipboardBytes(TableFormat(), WriteEditorBlock(selected.data()));
    CloseClipboard();
    return;
  }
  MergeExtending();
  CCell* current = Current();
  std::vector<TableClipCell> cells;
  for (C_T* part = selected_.cells.Head(); part != nullptr; part = selected_.cells.Next(part)) {
    auto* cell = static_cast<CCell*>(part);
    // With the current cell at column 2, row 3, a cell at column 1, row 5 is stored as (-1, 2). A
    // cell without text is stored with an empty one.
    cells.push_back({cell->index - current->index, cell->row->index - current->row->index, cell->text.value_or("")});
  }
  SetClipboardBytes(TableFormat(), WriteTableBlock(cells));
  CloseClipboard();
}

void CTable::Cut() {
  Copy();
  ClearSelectedTexts();
}

void CTable::PasteTableBlock(const uint8_t* bytes, size_t size) {
  if (Current() == nullptr) return;
  for (const TableClipCell& cell : ReadTableBlock(bytes, size)) {
    CCell* target = FindRelativeCell(cell.dx, cell.dy);
    if (target == nullptr) continue;
    // An empty text leaves the target's own text alone, though the cell still joins the selection.
    // PasteCsv differs: there an empty field overwrites the text.
    if (!cell.text.empty()) target->SetText(cell.text.c_str());
    Join(selected_, target);
  }
}

void CTable::PasteCsv(std::string_view text) {
  if (Current() == nullptr) return;
  for (const TableClipCell& field : ReadCsv(text)) {
    CCell* target = FindRelativeCell(field.dx, field.dy);
    if (target == nullptr) continue;
    Join(selected_, target);
    target->SetText(field.text.c_str());
  }
}

void CTable::Paste() {
  const UINT table = TableFormat(), csv = CsvFormat();
  if (!IsClipboardFormatAvailable(table) && !IsClipboardFormatAvailable(csv) && !IsClipboardFormatAvailable(CF_TEXT))
    return;
  if (!OpenClipboard(view_window_)) return;
  const UINT format = IsClipboardFormatAvailable(table) ? table : IsClipboardFormatAvailable(csv) ? csv : CF_TEXT;
  const std::vector<uint8_t> bytes = ClipboardBytes(format);
  CloseClipboard();
  if (format != csv && editor_active_ != 0) {
    const std::string pasted = format == table ? ReadEditorText(bytes.data(), bytes.size()) : TextOf(bytes);
    if (pasted.empty()) return;
    const std::string kept = EditorText();
    Current()->SetText(kept.c_str());
    ReplaceEditorText(kept + pasted);
    // The pasted text goes behind what was there and is then selected: with "ab" kept and "cde"
    // pasted, the range is 2 to 5.
    CHARRANGE added{static_cast<LONG>(kept.size()), static_cast<LONG>(kept.size() + pasted.size())};
    SendMessageA(editor_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&added));
    return;
  }
  if (format == table) return PasteTableBlock(bytes.data(), bytes.size());
  if (format == csv) {
    // CSV goes into cells even while an editor is active, so the editor is committed before the
    // cells get their new texts.
    CommitEditor(current_);
    return PasteCsv(TextOf(bytes));
  }
  const std::string text = TextOf(bytes);
  if (text.empty() || Current() == nullptr) return;
  Current()->SetText(text.c_str());
  Join(selected_, Current());
}

}  // namespace vexport
