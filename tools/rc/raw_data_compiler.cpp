// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/raw_data_compiler.h"

#include "platform/win/src/resource_template.h"

namespace rc {

namespace {

using kp::resfile::TemplateWriter;

bool HasLongSuffix(const Token& token) {
  return token.kind == TokenKind::kNumber && (token.text.back() == 'L' || token.text.back() == 'l');
}

// Whether the number about to be read is a DWORD: its literal (after a sign) ends in L.
bool IsLongNumber(const ScriptReader& reader) {
  const bool signed_literal = IsPunctuator(reader.Peek(), "-") || IsPunctuator(reader.Peek(), "~");
  return HasLongSuffix(reader.Peek(signed_literal ? 1 : 0));
}

void AppendUtf8(TemplateWriter& out, const std::u16string& units) {
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t code = units[i];
    const bool pair =
        code >= 0xD800 && code < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
    if (pair) code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
    if (code < 0x80) {
      out.Byte(static_cast<uint8_t>(code));
      continue;
    }
    const int extra = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    static constexpr uint8_t kLead[] = {0, 0xC0, 0xE0, 0xF0};
    out.Byte(static_cast<uint8_t>(kLead[extra] | (code >> (6 * extra))));
    for (int shift = 6 * (extra - 1); shift >= 0; shift -= 6)
      out.Byte(static_cast<uint8_t>(0x80 | ((code >> shift) & 0x3F)));
  }
}

void ReadItem(ScriptReader& reader, TemplateWriter& out) {
  if (reader.PeekString()) {
    const bool wide = reader.Peek().wide;
    const std::u16string text = reader.String("data");
    if (!wide) return AppendUtf8(out, text);
    for (char16_t unit : text) out.Word(static_cast<uint16_t>(unit));
    return;
  }
  if (IsLongNumber(reader))
    out.Dword(reader.Dword("data value"));
  else
    out.Word(reader.Word("data value"));
}

}  // namespace

std::vector<std::byte> CompileRawData(ScriptReader& reader, const SourcePlace& start, const std::string& block) {
  reader.Begin();
  TemplateWriter out;
  while (!reader.TakeBlockEnd(start, block)) {
    ReadItem(reader, out);
    reader.TakePunctuator(",");
  }
  return out.Take();
}

}  // namespace rc
