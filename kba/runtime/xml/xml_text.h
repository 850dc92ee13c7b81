// SPDX-License-Identifier: GPL-3.0-or-later
// The text side of the XML document: reading one token at a time, escaping and unescaping,
// and the small searches that the document's reads and edits make in its text.
#pragma once

#include <string>
#include <string_view>

namespace kba::xml {

// Token kinds that exist only while the text is parsed.
inline constexpr unsigned kStartTag = 4096;
inline constexpr unsigned kEndTag = 4097;

struct Token {
  unsigned kind = 0;
  int start = 0;
  int end = 0;  // one past the token; the end of the text when the token is incomplete
  bool complete = false;
};

// Reads the text one token after another from offset 0.
class Tokenizer {
 public:
  explicit Tokenizer(std::wstring_view text) : text_(text) {}
  // False when the cursor is at the end; the last token stays as it was.
  bool Next(Token& token);
  const Token& Last() const { return last_; }

 private:
  std::wstring_view text_;
  size_t cursor_ = 0;
  Token last_;
};

bool IsXmlSpace(wchar_t c);

std::wstring Escape(std::wstring_view text);
std::wstring Unescape(std::wstring_view text);

// The part [from, to) of the text, both clamped to the text.
std::wstring_view Slice(std::wstring_view text, int from, int to);

// Offset of the first character at or after `from` that is whitespace, '/' or '>'; npos when none.
size_t FindNameEnd(std::wstring_view text, size_t from);

// The place of one attribute in a tag: its name [name_start, name_end) and the offsets of the
// opening and closing quotes of its value.
struct AttributePlace {
  int name_start = 0;
  int name_end = 0;
  int open_quote = 0;
  int close_quote = 0;
};

// Scans the attributes of the tag that starts at `start`; `visit` answers true to stop the
// scan at that attribute. Returns the offset at which a new attribute is inserted (before
// "/>", "?>" or '>'), or -1 when the tag has no closing '>'.
template <typename Visit>
int ScanAttributes(std::wstring_view text, int start, Visit&& visit) {
  if (start < 0 || static_cast<size_t>(start) >= text.size()) return -1;
  size_t region_end = text.find(L'>', start);
  if (region_end == std::wstring_view::npos) return -1;
  if (region_end > static_cast<size_t>(start) && (text[region_end - 1] == L'/' || text[region_end - 1] == L'?')) {
    --region_end;
  }
  const int insert_at = static_cast<int>(region_end);
  // The run of '<' and '/' and the name after it.
  size_t at = start;
  while (at < region_end && (text[at] == L'<' || text[at] == L'/')) ++at;
  at = FindNameEnd(text, at);
  if (at == std::wstring_view::npos || at >= region_end) return insert_at;
  while (true) {
    while (at < region_end && IsXmlSpace(text[at])) ++at;
    if (at >= region_end) return insert_at;
    const size_t name_start = at;
    size_t name_end = name_start;
    while (name_end < region_end && !IsXmlSpace(text[name_end]) && text[name_end] != L'=') ++name_end;
    if (name_end >= region_end) return insert_at;
    const size_t open = text.find_first_of(L"\"'", name_end);
    if (open == std::wstring_view::npos || open >= region_end) return insert_at;
    const size_t close = text.find(text[open], open + 1);
    if (close == std::wstring_view::npos || close >= region_end) return insert_at;
    const AttributePlace place{static_cast<int>(name_start), static_cast<int>(name_end), static_cast<int>(open),
                               static_cast<int>(close)};
    if (visit(place)) return insert_at;
    at = close + 1;
  }
}

}  // namespace kba::xml
