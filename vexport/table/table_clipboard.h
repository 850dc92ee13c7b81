// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard forms of table cells. The private table block ("OrvaneTable") is written in
// its second version: the word 0xFFFFFFFE, a 32-bit count, then per cell a 32-bit column and
// row offset from the current cell, the text length and the text with its NUL; a count of 0
// followed by one record is the editor's selected text. The first version (a count byte, then
// records of an offset byte at 0 and 4, a length byte at 8 and the text from byte 12 to its
// NUL) is read as well. Every record is read only inside the block. "Csv" text is split into
// lines and semicolon-separated fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexport {

struct TableClipCell {
  int32_t dx = 0;
  int32_t dy = 0;
  std::string text;
};

// The cells, or with `editor_text` the editor's text alone.
std::vector<uint8_t> WriteTableBlock(const std::vector<TableClipCell>& cells);
std::vector<uint8_t> WriteEditorBlock(const std::string& editor_text);
// The cell records of a block of either version (none for an editor block).
std::vector<TableClipCell> ReadTableBlock(const uint8_t* bytes, size_t size);
// The editor text of a block of either version (the text of its first record).
std::string ReadEditorText(const uint8_t* bytes, size_t size);
// The fields of a "Csv" text, each with its field and line number as dx and dy; an empty field
// is a single blank.
std::vector<TableClipCell> ReadCsv(std::string_view text);

}  // namespace vexport
