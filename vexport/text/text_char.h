// SPDX-License-Identifier: GPL-3.0-or-later
// The records of paragraph text: one character with its measured metrics and style, one
// paragraph with its styles and first character (both of fixed layout, as they are stored and
// copied whole), and the character store, the text's characters in order behind a read/write
// lock.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <vector>

namespace vexport {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kTab = 9;
constexpr uint8_t kPilcrow = 0xB6;
constexpr uint8_t kNoBreakSpace = 0xA0;
constexpr uint8_t kMiddleDot = 0xB7;

struct TextChar {
  uint8_t character = 0;  // narrow code; a carriage return ends a paragraph
  uint8_t unused[3] = {};
  int32_t advance = 0;     // document units
  int32_t height = 0;      // the style's cell height, also the caret's
  int32_t a_width = 0;     // left bearing
  int32_t c_width = 0;     // right bearing
  int32_t descent = 0;     // zero or negative
  int32_t word_start = 0;  // 1 where the line layout found a word starting
  int32_t style = 0;       // 1-based index in the document's text-style store
};
static_assert(sizeof(TextChar) == 32);

struct TextPara {
  int32_t paragraph_style = 1;
  int32_t second_style = 1;
  int32_t first_char = 0;
};
static_assert(sizeof(TextPara) == 12);

inline bool IsBlank(uint8_t c) { return c == ' ' || c == kTab; }
// No record at all counts as a blank.
inline bool IsBlankChar(const TextChar* c) { return c == nullptr || IsBlank(c->character); }
inline bool IsParagraphEnd(const TextChar* c) { return c != nullptr && c->character == kCarriageReturn; }

// Positions are 0-based indices in text order. Walks take the read lock, changes the write lock.
class TextCharStore {
 public:
  int32_t Count() const { return static_cast<int32_t>(chars_.size()); }
  bool Has(int32_t position) const { return position >= 0 && position < Count(); }
  TextChar& At(int32_t position) { return chars_[static_cast<size_t>(position)]; }
  const TextChar& At(int32_t position) const { return chars_[static_cast<size_t>(position)]; }
  TextChar* Find(int32_t position) { return Has(position) ? &At(position) : nullptr; }
  const TextChar* Find(int32_t position) const { return Has(position) ? &At(position) : nullptr; }
  // Inserts before `position` (clamped to the end).
  void Insert(int32_t position, const TextChar& record);
  void Erase(int32_t position) { chars_.erase(chars_.begin() + position); }
  void Clear() { chars_.clear(); }
  std::shared_mutex& Lock() const { return lock_; }

 private:
  std::vector<TextChar> chars_;
  mutable std::shared_mutex lock_;
};

}  // namespace vexport
