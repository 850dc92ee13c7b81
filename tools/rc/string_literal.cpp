// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/string_literal.h"

#include <string_view>

namespace rc {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendCodePoint(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
    return;
  }
  code -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

// Decodes one UTF-8 character at `pos`; advances past it. Throws on malformed UTF-8.
char32_t DecodeUtf8(std::string_view text, size_t& pos, const Token& literal) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t code = lead & (0x3F >> extra);
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  bool valid = extra > 0 && lead < 0xF5;
  const int length = extra;
  for (; valid && extra > 0; --extra) {
    if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
      valid = false;
      break;
    }
    code = (code << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  }
  valid = valid && code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  if (!valid) throw SourceError(literal.place, "string is not valid UTF-8");
  return code;
}

// Reads up to `limit` digits of `base` at `pos`; advances past them.
char32_t ReadDigits(std::string_view text, size_t& pos, int base, size_t limit) {
  char32_t value = 0;
  for (size_t count = 0; count < limit && pos < text.size(); ++count) {
    const int digit = HexValue(text[pos]);
    if (digit < 0 || digit >= base) break;
    value = value * base + digit;
    ++pos;
  }
  return value;
}

// Decodes the escape after a backslash at `pos` - 1; false when RC keeps it as written.
bool DecodeEscape(std::string_view text, size_t& pos, const Token& literal, std::u16string& out) {
  const char c = pos < text.size() ? text[pos] : '\0';
  switch (c) {
    case 'n': out.push_back(u'\n'); break;
    case 't': out.push_back(u'\t'); break;
    case 'r': out.push_back(u'\r'); break;
    case 'a': out.push_back(u'\b'); break;
    case '\\': out.push_back(u'\\'); break;
    case '"': out.push_back(u'"'); break;
    case 'x':
    case 'X': {
      const size_t start = ++pos;
      const char32_t value = ReadDigits(text, pos, 16, literal.wide ? 4 : 2);
      if (pos == start) throw SourceError(literal.place, "\\x needs hex digits");
      out.push_back(static_cast<char16_t>(value));
      return true;
    }
    default:
      if (c < '0' || c > '7') return false;
      const char32_t value = ReadDigits(text, pos, 8, 3);
      if (!literal.wide && value > 0xFF) throw SourceError(literal.place, "octal escape out of range");
      out.push_back(static_cast<char16_t>(value));
      return true;
  }
  ++pos;
  return true;
}

}  // namespace

std::u16string DecodeStringLiteral(const Token& literal) {
  const std::string_view text = literal.text;
  std::u16string out;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '"') {  // the lexer only lets quotes in as pairs
      out.push_back(u'"');
      pos += 2;
    } else if (text[pos] == '\\') {
      ++pos;
      if (!DecodeEscape(text, pos, literal, out)) out.push_back(u'\\');
    } else {
      AppendCodePoint(out, DecodeUtf8(text, pos, literal));
    }
  }
  return out;
}

}  // namespace rc
