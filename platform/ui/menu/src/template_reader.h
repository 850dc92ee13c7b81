// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the little-endian words, double words and UTF-16 strings of a resource template.
// Every read is checked against the template's size; a read past it fails the reader, which
// then stays failed and answers zeros.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/win/text.h"
#include "platform/win/types.h"

namespace kp::ui {

class TemplateReader {
 public:
  explicit TemplateReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  size_t offset() const { return at_; }

  BYTE Byte() {
    if (!Fits(1)) return 0;
    return std::to_integer<BYTE>(bytes_[at_++]);
  }

  WORD Word() {
    if (!Fits(2)) return 0;
    const WORD value =
        static_cast<WORD>(std::to_integer<WORD>(bytes_[at_]) | std::to_integer<WORD>(bytes_[at_ + 1]) << 8);
    at_ += 2;
    return value;
  }

  DWORD Dword() {
    const DWORD low = Word();
    return low | static_cast<DWORD>(Word()) << 16;
  }

  // A terminated UTF-16 string, as wide text.
  std::wstring String() {
    std::u16string units;
    for (WORD unit = Word(); ok_ && unit != 0; unit = Word()) units.push_back(static_cast<char16_t>(unit));
    return Utf16ToWide(units);
  }

  void Skip(size_t count) {
    if (Fits(count)) at_ += count;
  }

  // Moves to the next multiple of 4 counted from the start of the template (or to its end).
  void AlignToDword() { at_ = std::min(at_ + (4 - at_ % 4) % 4, bytes_.size()); }

 private:
  bool Fits(size_t count) {
    ok_ = ok_ && bytes_.size() - at_ >= count;
    return ok_;
  }

  std::span<const std::byte> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace kp::ui
