// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/xml/xml_text.h"

#include <algorithm>
#include <array>

#include "kba/xml_document.h"

namespace kba::xml {
namespace {

constexpr size_t npos = std::wstring_view::npos;

struct Entity {
  wchar_t character;
  std::wstring_view escaped;
};

// Escaping applies the rows from the top, unescaping from the bottom, so the ampersand is
// escaped first and unescaped last.
constexpr std::array<Entity, 5> kEntities{{
    {L'&', L"&amp;"},
    {L'"', L"&quot;"},
    {L'\'', L"&apos;"},
    {L'<', L"&lt;"},
    {L'>', L"&gt;"},
}};

// One left-to-right replace-all; the search goes on after the replacement, so what one
// replacement produced is never matched again by the same row.
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to) {
  std::wstring result;
  result.reserve(text.size());
  size_t at = 0;
  for (size_t found = text.find(from); found != npos; found = text.find(from, at)) {
    result.append(text.substr(at, found - at)).append(to);
    at = found + from.size();
  }
  result.append(text.substr(at));
  return result;
}

// The kind of a token that starts with '<' at `start`, and the text that ends it.
unsigned MarkupKind(std::wstring_view text, size_t start, std::wstring_view* end_marker) {
  const wchar_t first = start + 1 < text.size() ? text[start + 1] : L'\0';
  const wchar_t second = start + 2 < text.size() ? text[start + 2] : L'\0';
  *end_marker = L">";
  if (first == L'?') {
    *end_marker = L"?>";
    return CEDOMW::kProcessingInstruction;
  }
  if (first == L'!' && second == L'-') {
    *end_marker = L"-->";
    return CEDOMW::kComment;
  }
  if (first == L'!' && second == L'[') {
    *end_marker = L"]]>";
    return CEDOMW::kCData;
  }
  if (first == L'!') return CEDOMW::kDocumentType;
  if (first == L'/') return kEndTag;
  return kStartTag;
}

}  // namespace

bool IsXmlSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool Tokenizer::Next(Token& token) {
  if (cursor_ >= text_.size()) return false;
  token = Token{};
  token.start = static_cast<int>(cursor_);
  size_t end = npos;
  size_t after_space = cursor_;
  while (after_space < text_.size() && IsXmlSpace(text_[after_space])) ++after_space;
  if (after_space > cursor_ && after_space < text_.size() && text_[after_space] == L'<') {
    token.kind = CEDOMW::kWhitespace;
    end = after_space;
  } else if (text_[cursor_] == L'<') {
    std::wstring_view marker;
    token.kind = MarkupKind(text_, cursor_, &marker);
    // A '<' or "<!" at the very end of the text has nothing after it to say what it is.
    const bool cut_short = cursor_ + 1 >= text_.size() || (text_[cursor_ + 1] == L'!' && cursor_ + 2 >= text_.size());
    const size_t found = cut_short ? npos : text_.find(marker, cursor_);
    if (found != npos) {
      end = found + marker.size();
      if (token.kind == kStartTag && text_[found - 1] == L'/') token.kind = CEDOMW::kElement;
    }
  } else {
    token.kind = CEDOMW::kText;
    end = text_.find(L'<', cursor_);
  }
  token.complete = end != npos;
  token.end = static_cast<int>(token.complete ? end : text_.size());
  cursor_ = token.end;
  last_ = token;
  return true;
}

std::wstring Escape(std::wstring_view text) {
  std::wstring result(text);
  for (const Entity& entity : kEntities) result = ReplaceAll(result, std::wstring_view(&entity.character, 1), entity.escaped);
  return result;
}

std::wstring Unescape(std::wstring_view text) {
  std::wstring result(text);
  for (auto entity = kEntities.rbegin(); entity != kEntities.rend(); ++entity) {
    result = ReplaceAll(result, entity->escaped, std::wstring_view(&entity->character, 1));
  }
  return result;
}

std::wstring_view Slice(std::wstring_view text, int from, int to) {
  const int length = static_cast<int>(text.size());
  from = std::clamp(from, 0, length);
  to = std::clamp(to, from, length);
  return text.substr(from, to - from);
}

size_t FindNameEnd(std::wstring_view text, size_t from) {
  for (size_t at = from; at < text.size(); ++at) {
    if (IsXmlSpace(text[at]) || text[at] == L'/' || text[at] == L'>') return at;
  }
  return npos;
}

}  // namespace kba::xml
