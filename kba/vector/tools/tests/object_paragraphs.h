// SPDX-License-Identifier: GPL-3.0-or-later
// The paragraphs of a text object's text style, read from the object's packed record, for the
// programs that check what was typed into a text frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kba/orv_document.h"
#include "kba/styles.h"
#include "kba/text_data.h"
#include "kba/vector/styles/text_data_chars.h"
#include "kba/vector/tools/text_base_shape_tool.h"

namespace kelvo::test {

using Paragraphs = std::vector<std::wstring>;

// Each paragraph without the mark that ends it; empty when the record names no text style.
inline Paragraphs ObjectParagraphs(IOrvDocument* document, const std::vector<uint8_t>& record) {
  Paragraphs paragraphs;
  const int32_t id = KvdRecordStyleOfKind(record, kTextStyleKind);
  IOrvStyleManager* styles = nullptr;
  if (id < 0 || document->GetStyleManager(&styles) != S_OK) return paragraphs;
  IOrvStyle* style = nullptr;
  void* data = nullptr;
  if (styles->GetStyle(static_cast<uint32_t>(id), reinterpret_cast<void**>(&style), IID_IOrvStyle) == S_OK) {
    if (style->GetData(&data) == S_OK && data) {
      const auto* text = static_cast<const tagTEXTDATA_RT*>(data);
      for (uint32_t p = 0; p < text->paragraphs; ++p) {
        std::wstring line;
        for (uint32_t r = 0; r < text->table[p].runs; ++r) {
          KvdAppendUtf16(line, text->table[p].first_run[r].chars, text->table[p].first_run[r].count);
        }
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        paragraphs.push_back(line);
      }
    }
    style->Release();
  }
  styles->Release();
  return paragraphs;
}

}  // namespace kelvo::test
