// SPDX-License-Identifier: GPL-3.0-or-later
// A character range of a paragraph text as a Rich Text Format document for other programs:
// a font table and a colour table of the styles the range uses, then the characters in runs
// of equal style with a paragraph break after every paragraph end.
#pragma once

#include <cstdint>
#include <string>

namespace vexport {

class CParText;

class CRtfWriter {
 public:
  // 1 when the range from a to b (either order, not empty) of a text with a style store was
  // written; else 0 and nothing is kept.
  int32_t Build(CParText& text, int32_t a, int32_t b);
  // The bytes of the document with its terminating zero; 0 before a build.
  size_t GetLength() const { return built_ ? rtf_.size() + 1 : 0; }
  const std::string& Text() const { return rtf_; }
  void Reset();

 private:
  std::string rtf_;
  int32_t built_ = 0;
};

}  // namespace vexport
