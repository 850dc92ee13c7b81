// SPDX-License-Identifier: GPL-3.0-or-later
// One token: the lookup of its keyword, its value and the options every keyword has (value
// mode, DO, DV, prefix, case, separator, regular expression, substring), escaped for the
// output mode.
#include "kba/media/template_tokens.h"

#include <array>
#include <cwctype>
#include <algorithm>
#include <cstring>
#include <optional>

#include "kba/media/pattern_library.h"
#include "kba/media/template_options.h"
#include "kba/res/resource_ids.h"
#include "kba/strings.h"
#include "platform/win/text.h"

namespace Kda::templates {

namespace {

constexpr size_t kNone = std::wstring_view::npos;
constexpr size_t kPromptSeparatorLimit = 31;
constexpr size_t kOptionTextLimit = 1023;

bool IsUpperAscii(wchar_t c) { return c >= L'A' && c <= L'Z'; }
bool IsLowerAscii(wchar_t c) { return c >= L'a' && c <= L'z'; }

size_t CopyLiterally(const std::wstring& token, wchar_t* output, size_t capacity) {
  if (token.size() + 3 > capacity) return 0;
  return CopyBounded(L"{" + token + L"}", output, capacity);
}

ValueModeFormating ValueModeOf(std::wstring_view token) {
  static constexpr std::array<std::pair<std::wstring_view, ValueModeFormating>, 3> kModes{{
      {L"VALUEMODE:NORMAL", ValueModeNormal},
      {L"VALUEMODE:SHORT", ValueModeShort},
      {L"VALUEMODE:PARSING", ValueModeParsing},
  }};
  ValueModeFormating mode = ValueModeNormal;
  size_t first = kNone;
  for (const auto& [form, value] : kModes) {
    const size_t at = FindOption(token, form);
    if (at < first) {
      first = at;
      mode = value;
    }
  }
  return mode;
}

std::wstring Prefix(std::wstring_view token, const ReplaceKeywordTable* entry) {
  const size_t at = FindOption(token, L"P");
  if (at == kNone) return {};
  if (at < token.size() && token[at] == L':') {
    return QuotedText(token, at + 1, QuoteRule::Doubled, kOptionTextLimit).value_or(std::wstring());
  }
  if (!entry || !entry->prompt || !entry->prompt[0]) return {};
  std::wstring prompt = entry->prompt;
  const bool promptOnly = at < token.size() && std::towupper(token[at]) == L'X';
  return promptOnly ? prompt : prompt + PromptSeparator();
}

std::wstring DefaultValue(std::wstring_view token) {
  const size_t at = FindOption(token, L"DV");
  if (at == kNone) return {};
  if (at >= token.size() || token[at] != L':') return L"?";
  return QuotedText(token, at + 1, QuoteRule::UpToQuote, kOptionTextLimit).value_or(std::wstring());
}

struct Separator {
  std::wstring text;
  bool fixed = false;
};

Separator SeparatorOf(std::wstring_view token) {
  size_t at = FindOption(token, L"S");
  if (at == kNone) return {};
  Separator separator;
  if (at < token.size() && std::towupper(token[at]) == L'F') {
    separator.fixed = true;
    ++at;
  }
  if (at < token.size() && token[at] == L':') {
    separator.text = QuotedText(token, at + 1, QuoteRule::UpToQuote, kOptionTextLimit).value_or(std::wstring());
  } else {
    separator.text = L", ";
  }
  return separator;
}

void ConvertCase(std::wstring_view token, std::wstring& value) {
  const size_t at = FindOption(token, L"C:");
  if (at == kNone || at >= token.size()) return;
  switch (std::towupper(token[at])) {
    case L'U':
      value = kp::ToUpperSimple(value);
      break;
    case L'L':
      value = kp::ToLowerSimple(value);
      break;
    case L'C': {
      bool wordStart = true;
      for (wchar_t& c : value) {
        const bool letter = std::iswalpha(c);
        if (letter) c = wordStart ? std::towupper(c) : std::towlower(c);
        wordStart = !letter;
      }
      break;
    }
    default:
      break;
  }
}

bool IsMarkedKeyword(const wchar_t* keyword) {
  static constexpr std::array<std::wstring_view, 4> kMarked{L"A", L"T", L"K", L"D"};
  for (std::wstring_view marked : kMarked) {
    if (kp::EqualsNoCase(keyword, marked)) return true;
  }
  return false;
}

const wchar_t* ValueText(const ReplaceKeywordTable& entry, ValueModeFormating mode) {
  if (mode == ValueModeShort && entry.valueShort) return entry.valueShort;
  if (mode == ValueModeParsing && entry.valueParsing) return entry.valueParsing;
  return entry.value;
}

// The token's value within `limit` characters, before case conversion and escaping.
std::wstring ComputeValue(EvaluationState& state, const std::wstring& token, ReplaceKeywordTable* entry,
                          ValueModeFormating mode, size_t limit) {
  std::wstring buffer(limit + 1, L'\0');
  if (entry && entry->valueFunction) {
    const size_t written = entry->valueFunction(token.c_str(), buffer.data(), buffer.size(), *entry, mode);
    buffer.resize(std::min({written, limit, std::wcslen(buffer.c_str())}));
    return buffer;
  }
  const wchar_t* text = entry ? ValueText(*entry, mode) : nullptr;
  if (!text || !text[0]) return DefaultValue(token).substr(0, limit);
  CopyBounded(text, buffer.data(), buffer.size());
  if (state.MarksActive() && IsMarkedKeyword(entry->keyword)) {
    DoHighliteTokens(buffer.data(), buffer.size(), state.searchTokens.c_str(), state.markBegin.c_str(),
                     state.markEnd.c_str());
  }
  buffer.resize(std::wcslen(buffer.c_str()));
  return buffer;
}

std::wstring ApplyPattern(std::wstring_view token, const std::wstring& text) {
  const size_t at = FindOption(token, L"REGEX:");
  if (at == kNone) return text;
  const std::optional<std::wstring> pattern = QuotedText(token, at, QuoteRule::DoubledKept, kOptionTextLimit);
  if (!pattern || pattern->empty()) return text;
  const KdaPatternApi* api = KdaGetPatternApi();
  if (!api) return text;
  void* result = api->match(text.c_str(), pattern->c_str());
  if (!result) return {};
  const wchar_t* matched = api->resultText(result);
  std::wstring replaced = matched ? matched : L"";
  api->freeResult(result);
  return replaced;
}

std::wstring ApplySubstring(std::wstring_view token, const std::wstring& text) {
  const size_t at = FindOption(token, L"L:");
  if (at == kNone) return text;
  const std::optional<std::wstring> range = QuotedText(token, at, QuoteRule::UpToQuote, kOptionTextLimit);
  return range ? Substring(text, *range) : text;
}

void AppendEscaped(std::wstring& out, wchar_t c, uint32_t mode, size_t limit) {
  const uint32_t kind = mode & kModeKindMask;
  const bool safe = (mode & kModeHtmlSafe) != 0;
  const bool script = (mode & kModeJavaScript) != 0;
  std::wstring replacement(1, c);
  switch (c) {
    case L'\n':
      replacement = kind == kModeHtml ? L"<br>" : L"<br />";
      if (safe && script) replacement = kind == kModeHtml ? L"&lt;br&gt;" : L"&lt;br /&gt;";
      break;
    case L'\r':
      return;
    case L'"':
    case L'\'':
    case L'\\':
      if (script) replacement = std::wstring(L"\\") + c;
      break;
    case L'&':
      if (safe) replacement = script ? L"&amp;amp;" : L"&amp;";
      else if (script) replacement = L"\\&";
      break;
    case L'<':
    case L'>': {
      const std::wstring entity = c == L'<' ? L"lt;" : L"gt;";
      if (safe) replacement = (script ? L"&amp;" : L"&") + entity;
      break;
    }
    default:
      break;
  }
  if (out.size() + replacement.size() <= limit) out += replacement;
}

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f'); }

// The text as part of a web address: letters, digits and "-._~" as they stand, an escape that is
// already there ('%' and two hex digits, as the address forms write) kept, every other byte of
// its UTF-8 form escaped. A character whose escapes do not all fit is dropped.
std::wstring PercentEncoded(std::wstring_view text, size_t limit) {
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    const bool kept = (c < 0x80 && std::iswalnum(c)) || c == L'-' || c == L'.' || c == L'_' || c == L'~' ||
                      (c == L'%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]));
    std::wstring piece(1, c);
    if (!kept) {
      piece.clear();
      for (unsigned char byte : kp::WideToUtf8(std::wstring_view(&text[i], 1))) {
        piece += L'%';
        piece += kHex[byte >> 4];
        piece += kHex[byte & 0x0F];
      }
    }
    if (out.size() + piece.size() > limit) break;
    out += piece;
  }
  return out;
}

// The token with its entry (or none): prefix, value, separator and the options over them.
size_t EvaluateToken(EvaluationState& state, const std::wstring& token, ReplaceKeywordTable* entry, wchar_t* output,
                     size_t capacity, size_t* separatorAt) {
  const size_t limit = capacity - 1;
  const size_t doAt = FindOption(token, L"DO");
  const bool writeValue = doAt == kNone;
  const bool onlyIfValid = !writeValue && StartsWithNoCase(token, doAt, L":ONLYIFVALID");
  std::wstring value;
  if (writeValue || onlyIfValid) {
    value = ComputeValue(state, token, entry, ValueModeOf(token), limit);
    if (value.empty()) return 0;
  }
  if (!writeValue) value.clear();
  ConvertCase(token, value);
  const bool templateText = entry && WritesTemplateText(*entry);
  const auto escape = [&](const std::wstring& text, size_t room) {
    return templateText ? text.substr(0, room) : EscapeForMode(text, state.mode, room);
  };
  std::wstring written = escape(Prefix(token, entry) + value, limit);
  const Separator separator = SeparatorOf(token);
  const std::wstring separatorText = escape(separator.text, limit - written.size());
  size_t separatorStart = separator.fixed || separatorText.empty() ? kNone : written.size();
  written += separatorText;
  std::wstring final = ApplySubstring(token, ApplyPattern(token, written));
  // A separator that the pattern or the range changed is no longer removable.
  if (final != written) separatorStart = kNone;
  const size_t length = CopyBounded(final, output, capacity);
  *separatorAt = separatorStart < length ? separatorStart : kNone;
  return length;
}

}  // namespace

const std::wstring& PromptSeparator() {
  static const std::wstring separator = [] {
    std::wstring text;
    Kba::LoadStringExW(nullptr, IDS_TEMPLATE_PROMPT_SEPARATOR, text);
    return text.substr(0, kPromptSeparatorLimit);
  }();
  return separator;
}

ReplaceKeywordTable* FindEntry(EvaluationState& state, std::wstring_view keyword) {
  for (ReplaceKeywordTable& entry : state.table) {
    if (entry.keyword && kp::EqualsNoCase(entry.keyword, keyword)) return &entry;
  }
  return nullptr;
}

std::wstring EscapeForMode(std::wstring_view text, uint32_t mode, size_t limit) {
  if (mode & kModeWebAddress) return PercentEncoded(text, limit);
  const uint32_t kind = mode & kModeKindMask;
  if (kind != kModeHtml && kind != kModeXhtml) return std::wstring(text.substr(0, limit));
  std::wstring out;
  for (wchar_t c : text) AppendEscaped(out, c, mode, limit);
  return out;
}

std::wstring Substring(std::wstring_view text, std::wstring_view range) {
  if (text.empty()) return {};
  const size_t dash = range.find(L'-');
  const auto number = [](std::wstring_view digits, size_t fallback) -> std::optional<size_t> {
    if (digits.empty()) return fallback;
    size_t value = 0;
    for (wchar_t c : digits) {
      if (c < L'0' || c > L'9') return std::nullopt;
      value = std::min<size_t>(value * 10 + (c - L'0'), 1u << 30);
    }
    return value;
  };
  const std::optional<size_t> start = number(range.substr(0, dash), 1);
  const std::optional<size_t> end =
      dash == kNone ? start : number(range.substr(dash + 1), text.size());
  if (!start || !end) return {};
  const size_t first = std::max<size_t>(*start, 1);
  const size_t last = std::min(*end, text.size());
  if (first > text.size() || last < first) return {};
  return std::wstring(text.substr(first - 1, last - first + 1));
}

size_t ResolveToken(EvaluationState& state, const std::wstring& token, wchar_t* output, size_t capacity,
                    size_t* separatorAt) {
  *separatorAt = kNone;
  if (capacity == 0) return 0;
  ReplaceKeywordTable* entry = FindEntry(state, std::wstring_view(token).substr(0, token.find(L'#')));
  const bool upper = IsUpperAscii(token[0]);
  const bool lower = IsLowerAscii(token[0]);
  if (entry) {
    const bool active = state.replacementOff <= 0 || entry->activeWhenDisabled;
    const bool caseAllows =
        entry->anyCase || state.caseRule == 0 || (state.caseRule > 0 && upper) || (state.caseRule < 0 && lower);
    if (active && caseAllows) return EvaluateToken(state, token, entry, output, capacity, separatorAt);
    return CopyLiterally(token, output, capacity);
  }
  const bool otherCase = (state.caseRule > 0 && lower) || (state.caseRule < 0 && upper);
  if (state.replacementOff > 0 || otherCase) return CopyLiterally(token, output, capacity);
  return EvaluateToken(state, token, nullptr, output, capacity, separatorAt);
}

}  // namespace Kda::templates
