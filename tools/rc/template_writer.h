// SPDX-License-Identifier: GPL-3.0-or-later
// Builds resource templates in their Windows binary layout: little-endian words and double
// words, terminated UTF-16 strings, names that are either an ordinal or a string, and DWORD
// alignment counted from the start of the template.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/src/resource_format.h"

namespace rc {

// A name field of a template: absent, an ordinal, or a string.
struct NameOrOrdinal {
  std::optional<uint16_t> ordinal;
  std::u16string text;
};

class TemplateWriter {
 public:
  void Byte(uint8_t value) { bytes_.push_back(static_cast<std::byte>(value)); }
  void Word(uint16_t value) { kp::resfile::AppendU16(bytes_, value); }
  void Dword(uint32_t value) { kp::resfile::AppendU32(bytes_, value); }

  void String(const std::u16string& text) {
    for (char16_t unit : text) Word(static_cast<uint16_t>(unit));
    Word(0);
  }

  // 0xFFFF and the ordinal, or the string (an empty one is the single word 0: no name).
  void Name(const NameOrOrdinal& name) {
    if (name.ordinal) {
      Word(0xFFFF);
      Word(*name.ordinal);
    } else {
      String(name.text);
    }
  }

  void Bytes(const std::vector<std::byte>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }

  void AlignToDword() {
    while (bytes_.size() % 4 != 0) Byte(0);
  }

  std::vector<std::byte> Take() { return std::move(bytes_); }

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace rc
