// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing resource templates (menus, accelerators, dialogs, raw data) in their
// Windows binary layout: little-endian words and double words, terminated UTF-16 strings,
// names that are either 0xFFFF and an ordinal or a string, and DWORD alignment counted from
// the start of the template. Header-only and free of the platform library, like
// resource_format.h, so that the resource compiler can use it too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/src/resource_format.h"

namespace kp::resfile {

inline constexpr uint16_t kOrdinalMark = 0xFFFF;

// A name field of a template: an ordinal, or a string (an empty one means no name).
struct NameOrOrdinal {
  std::optional<uint16_t> ordinal;
  std::u16string text;
};

// Reads a template forward. Every read is checked against the template's size; a read past it
// fails the reader, which then stays failed and answers zeros.
class TemplateReader {
 public:
  explicit TemplateReader(Bytes bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  size_t offset() const { return at_; }

  uint8_t Byte() {
    if (!Fits(1)) return 0;
    return std::to_integer<uint8_t>(bytes_[at_++]);
  }

  uint16_t Word() {
    if (!Fits(2)) return 0;
    const uint16_t value = ReadU16(bytes_, at_);
    at_ += 2;
    return value;
  }

  uint32_t Dword() {
    const uint32_t low = Word();
    return low | static_cast<uint32_t>(Word()) << 16;
  }

  std::u16string String() { return StringFrom(Word()); }

  NameOrOrdinal Name() {
    const uint16_t first = Word();
    if (first == kOrdinalMark) return {Word(), {}};
    return {std::nullopt, StringFrom(first)};
  }

  // The next `count` bytes as they are; nothing when they run past the end.
  Bytes Raw(size_t count) {
    if (!Fits(count)) return {};
    const Bytes raw = bytes_.subspan(at_, count);
    at_ += count;
    return raw;
  }

  void Skip(size_t count) { Raw(count); }

  // Moves to the next multiple of 4 counted from the start of the template (or to its end).
  void AlignToDword() { at_ = std::min(at_ + (4 - at_ % 4) % 4, bytes_.size()); }

 private:
  bool Fits(size_t count) {
    ok_ = ok_ && bytes_.size() - at_ >= count;
    return ok_;
  }

  // A terminated string whose first unit has been read already.
  std::u16string StringFrom(uint16_t first) {
    std::u16string units;
    for (uint16_t unit = first; ok_ && unit != 0; unit = Word()) units.push_back(static_cast<char16_t>(unit));
    return units;
  }

  Bytes bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Builds a template from its start.
class TemplateWriter {
 public:
  void Byte(uint8_t value) { bytes_.push_back(static_cast<std::byte>(value)); }
  void Word(uint16_t value) { AppendU16(bytes_, value); }
  void Dword(uint32_t value) { AppendU32(bytes_, value); }

  void String(std::u16string_view text) {
    for (char16_t unit : text) Word(static_cast<uint16_t>(unit));
    Word(0);
  }

  void Name(const NameOrOrdinal& name) {
    if (!name.ordinal) return String(name.text);
    Word(kOrdinalMark);
    Word(*name.ordinal);
  }

  void Append(Bytes more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }

  void AlignToDword() {
    while (bytes_.size() % 4 != 0) Byte(0);
  }

  size_t Size() const { return bytes_.size(); }
  // Overwrites the word written at `offset` (a length known only later).
  void PatchWord(size_t offset, uint16_t value) {
    bytes_[offset] = static_cast<std::byte>(value & 0xFF);
    bytes_[offset + 1] = static_cast<std::byte>(value >> 8);
  }

  std::vector<std::byte> Take() { return std::move(bytes_); }

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace kp::resfile
