// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading the table's clipboard blocks and its "Csv" text.
#include "vexport/table/table_clipboard.h"

#include <cstring>

namespace vexport {
namespace {

constexpr uint32_t kSecondVersion = 0xFFFFFFFEu;

void PutWord(std::vector<uint8_t>& block, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  block.insert(block.end(), bytes, bytes + 4);
}

uint32_t WordAt(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void PutRecord(std::vector<uint8_t>& block, const TableClipCell& cell) {
  PutWord(block, static_cast<uint32_t>(cell.dx));
  PutWord(block, static_cast<uint32_t>(cell.dy));
  PutWord(block, static_cast<uint32_t>(cell.text.size()));
  block.insert(block.end(), cell.text.begin(), cell.text.end());
  block.push_back(0);
}

bool IsSecondVersion(const uint8_t* bytes, size_t size) { return size >= 8 && WordAt(bytes) == kSecondVersion; }

// A record of the second version at `at`: false when it does not lie whole in the block.
bool ReadSecondRecord(const uint8_t* bytes, size_t size, size_t* at, TableClipCell* cell) {
  if (size - *at < 12) return false;
  const uint32_t length = WordAt(bytes + *at + 8);
  if (length >= size - *at - 12) return false;
  const char* text = reinterpret_cast<const char*>(bytes + *at + 12);
  if (text[length] != '\0') return false;
  cell->dx = static_cast<int32_t>(WordAt(bytes + *at));
  cell->dy = static_cast<int32_t>(WordAt(bytes + *at + 4));
  cell->text.assign(text, std::strlen(text));
  *at += 12 + static_cast<size_t>(length) + 1;
  return true;
}

// A record of the first version at `at`: its text runs from byte 12 to a NUL inside the block.
bool ReadFirstRecord(const uint8_t* bytes, size_t size, size_t* at, TableClipCell* cell) {
  if (size - *at < 12) return false;
  const auto* text = bytes + *at + 12;
  const auto* nul = static_cast<const uint8_t*>(std::memchr(text, 0, size - *at - 12));
  if (nul == nullptr) return false;
  cell->dx = static_cast<int8_t>(bytes[*at]);
  cell->dy = static_cast<int8_t>(bytes[*at + 4]);
  cell->text.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(nul - text));
  *at = static_cast<size_t>(nul - bytes) + 1;
  return true;
}

}  // namespace

std::vector<uint8_t> WriteTableBlock(const std::vector<TableClipCell>& cells) {
  std::vector<uint8_t> block;
  PutWord(block, kSecondVersion);
  PutWord(block, static_cast<uint32_t>(cells.size()));
  for (const TableClipCell& cell : cells) PutRecord(block, cell);
  return block;
}

std::vector<uint8_t> WriteEditorBlock(const std::string& editor_text) {
  std::vector<uint8_t> block;
  PutWord(block, kSecondVersion);
  PutWord(block, 0);
  PutRecord(block, {0, 0, editor_text});
  return block;
}

std::vector<TableClipCell> ReadTableBlock(const uint8_t* bytes, size_t size) {
  std::vector<TableClipCell> cells;
  if (bytes == nullptr || size < 4) return cells;
  const bool second = IsSecondVersion(bytes, size);
  // The first version's count is its first byte read as signed.
  const int64_t count = second ? static_cast<int64_t>(WordAt(bytes + 4)) : static_cast<int64_t>(static_cast<int8_t>(bytes[0]));
  size_t at = second ? 8 : 4;
  for (int64_t i = 0; i < count; ++i) {
    TableClipCell cell;
    if (!(second ? ReadSecondRecord(bytes, size, &at, &cell) : ReadFirstRecord(bytes, size, &at, &cell))) break;
    cells.push_back(std::move(cell));
  }
  return cells;
}

std::string ReadEditorText(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size < 4) return {};
  const bool second = IsSecondVersion(bytes, size);
  size_t at = second ? 8 : 0;
  TableClipCell cell;
  if (!(second ? ReadSecondRecord(bytes, size, &at, &cell) : ReadFirstRecord(bytes, size, &at, &cell))) return {};
  return cell.text;
}

std::vector<TableClipCell> ReadCsv(std::string_view text) {
  std::vector<TableClipCell> fields;
  if (text.empty()) return fields;
  // Lines: the line feeds before the last character, and one; fields a line: the semicolons
  // shared out over the lines.
  size_t lines = 1, semicolons = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && i + 1 < text.size()) ++lines;
    if (text[i] == ';') ++semicolons;
  }
  const size_t per_line = (semicolons + lines) / lines;
  size_t at = 0;
  for (size_t j = 0; j < lines; ++j) {
    for (size_t k = 0; k < per_line; ++k) {
      const bool last = k + 1 == per_line;
      const size_t from = std::min(at, text.size());
      size_t end = last ? text.find_first_of("\r\n", from) : text.find(';', from);
      if (end == std::string_view::npos) end = text.size();
      std::string field(text.substr(from, end - from));
      if (field.empty()) field = " ";
      fields.push_back({static_cast<int32_t>(k), static_cast<int32_t>(j), std::move(field)});
      // The separator, and at a line's end the line feed after the carriage return.
      at = end + (last ? 2 : 1);
    }
  }
  return fields;
}

}  // namespace vexport
