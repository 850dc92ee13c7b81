// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/template_controls.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <optional>

#include "kba/media/template_options.h"
#include "kba/media/template_tokens.h"
#include "platform/win/text.h"

namespace Kda::templates {

namespace {

constexpr size_t kConditionTextLimit = 259;
constexpr size_t kConditionBuffer = 520;
constexpr size_t kCounterTextLimit = 259;
constexpr size_t kCounterBuffer = 260;
constexpr size_t kCounterFormatLimit = 258;
constexpr uint32_t kSearchTokensItem = 177;

void SetMode(EvaluationState& state, uint32_t kind, bool safe) {
  state.mode = (state.mode & ~(kModeKindMask | kModeHtmlSafe)) | kind | (safe ? uint32_t{kModeHtmlSafe} : 0u);
}

template <uint32_t Kind, bool Safe>
size_t FormatValue(const wchar_t*, wchar_t*, size_t, ReplaceKeywordTable& entry, ValueModeFormating) {
  SetMode(StateOf(entry), Kind, Safe);
  return 0;
}

void ApplyFormatOption(EvaluationState& state, std::wstring_view option) {
  const auto is = [option](std::wstring_view name) { return kp::EqualsNoCase(option, name); };
  const auto setBit = [&state](uint32_t bit, bool on) { state.mode = on ? state.mode | bit : state.mode & ~bit; };
  if (is(L"MODE_TEXT")) state.mode &= ~kModeKindMask;
  else if (is(L"MODE_HTML")) state.mode = (state.mode & ~kModeKindMask) | kModeHtml;
  else if (is(L"MODE_XHTML")) state.mode = (state.mode & ~kModeKindMask) | kModeXhtml;
  else if (is(L"HTMLSAFE+") || is(L"HTMLSAFE-")) setBit(kModeHtmlSafe, option.back() == L'+');
  else if (is(L"JAVASCRIPT+") || is(L"JAVASCRIPT-")) setBit(kModeJavaScript, option.back() == L'+');
  else if (is(L"MODE_IGNOREOUTERTEXT+") || is(L"MODE_IGNOREOUTERTEXT-"))
    setBit(kModeIgnoreOuterText, option.back() == L'+');
  else if (is(L"EXEC_PUSH")) state.savedModes.push_back(state.mode);
  else if (is(L"EXEC_POP") && !state.savedModes.empty()) {
    state.mode = state.savedModes.back();
    state.savedModes.pop_back();
  }
}

size_t FormatOptionsValue(const wchar_t* token, wchar_t*, size_t, ReplaceKeywordTable& entry, ValueModeFormating) {
  const std::wstring_view text(token);
  for (size_t hash = text.find(L'#'); hash != std::wstring_view::npos;) {
    const size_t next = text.find(L'#', hash + 1);
    ApplyFormatOption(StateOf(entry), text.substr(hash + 1, next == std::wstring_view::npos ? next : next - hash - 1));
    hash = next;
  }
  return 0;
}

size_t DisableReplaceValue(const wchar_t*, wchar_t*, size_t, ReplaceKeywordTable& entry, ValueModeFormating) {
  ++StateOf(entry).replacementOff;
  return 0;
}

size_t EnableReplaceValue(const wchar_t*, wchar_t*, size_t, ReplaceKeywordTable& entry, ValueModeFormating) {
  int& off = StateOf(entry).replacementOff;
  if (off > 0) --off;
  return 0;
}

// The condition "C:" "left"==|!= "right", both sides evaluated as nested templates.
bool ConditionHolds(EvaluationState& state, std::wstring_view token) {
  const size_t at = FindOption(token, L"C:");
  if (at == std::wstring_view::npos) return false;
  size_t end = 0;
  const std::optional<std::wstring> left = QuotedText(token, at, QuoteRule::Backslash, kConditionTextLimit, &end);
  if (!left || token.size() - end < 2) return false;
  const std::wstring_view op = token.substr(end, 2);
  if (op != L"==" && op != L"!=") return false;
  const std::optional<std::wstring> right = QuotedText(token, end + 2, QuoteRule::Backslash, kConditionTextLimit);
  if (!right) return false;
  const bool equal = kp::EqualsNoCase(ScanNested(state, *left, kConditionBuffer),
                                      ScanNested(state, *right, kConditionBuffer));
  return op == L"==" ? equal : !equal;
}

size_t IfValue(const wchar_t* token, wchar_t*, size_t, ReplaceKeywordTable& entry, ValueModeFormating) {
  EvaluationState& state = StateOf(entry);
  const bool holds = ConditionHolds(state, token);
  state.conditions.push_back(!holds);
  return 0;
}

size_t ElseIfValue(const wchar_t* token, wchar_t*, size_t, ReplaceKeywordTable& entry, ValueModeFormating) {
  EvaluationState& state = StateOf(entry);
  if (!state.conditions.empty()) state.conditions.pop_back();
  const bool holds = ConditionHolds(state, token);
  state.conditions.push_back(!holds);
  return 0;
}

size_t ElseValue(const wchar_t*, wchar_t*, size_t, ReplaceKeywordTable& entry, ValueModeFormating) {
  EvaluationState& state = StateOf(entry);
  if (!state.conditions.empty()) state.conditions.back() = !state.conditions.back();
  return 0;
}

size_t EndIfValue(const wchar_t*, wchar_t*, size_t, ReplaceKeywordTable& entry, ValueModeFormating) {
  EvaluationState& state = StateOf(entry);
  if (!state.conditions.empty()) state.conditions.pop_back();
  return 0;
}

size_t LiteralValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                    ValueModeFormating) {
  if (StateOf(entry).Suppressed()) return 0;
  const std::optional<std::wstring> text = QuotedOption(token, L"T:", QuoteRule::Backslash, capacity);
  return text ? CopyBounded(*text, output, capacity) : 0;
}

// The integer a counter's text stands for: white space, a sign and decimal digits; 0 for none.
long long CounterNumber(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  const bool negative = i < text.size() && text[i] == L'-';
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) ++i;
  long long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = std::min<long long>(value * 10 + (text[i] - L'0'), INT_MAX);
  }
  return negative ? -value : value;
}

// A counter's own format: "%", flags, digits and a point, then "i".
bool IsCounterFormat(const std::wstring& format) {
  if (format.size() < 2 || format.front() != L'%' || format.back() != L'i') return false;
  for (size_t i = 1; i + 1 < format.size(); ++i) {
    if (!std::wcschr(L"-+ #0123456789.", format[i])) return false;
  }
  return true;
}

size_t CounterValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                    ValueModeFormating) {
  std::wstring& stored = *reinterpret_cast<std::wstring*>(entry.data2);
  const std::wstring_view text(token);
  const auto step = [&stored](long long by) {
    stored = std::to_wstring(static_cast<int>(std::clamp<long long>(CounterNumber(stored) + by, INT_MIN, INT_MAX)));
  };
  if (FindOption(text, L"CMD:\"++\"") != std::wstring_view::npos) step(1);
  if (FindOption(text, L"CMD:\"--\"") != std::wstring_view::npos) step(-1);
  entry.value = stored.c_str();
  const std::optional<std::wstring> format = QuotedOption(text, L"F:", QuoteRule::Backslash, kCounterFormatLimit);
  if (format && IsCounterFormat(*format)) {
    std::array<wchar_t, kCounterBuffer> formatted{};
    const int length = std::swprintf(formatted.data(), formatted.size(), format->c_str(),
                                     static_cast<int>(CounterNumber(stored)));
    if (length > 0) return CopyBounded(formatted.data(), output, capacity);
  }
  return CopyBounded(stored, output, capacity);
}

size_t DefineValue(const wchar_t* token, wchar_t*, size_t, ReplaceKeywordTable& entry, ValueModeFormating) {
  EvaluationState& state = StateOf(entry);
  if (state.Suppressed()) return 0;
  const std::optional<std::wstring> name = QuotedOption(token, L"N:", QuoteRule::Backslash, kCounterTextLimit);
  const std::optional<std::wstring> value = QuotedOption(token, L"V:", QuoteRule::Backslash, kCounterTextLimit);
  if (!name || name->empty() || !value || state.table.empty()) return 0;
  std::wstring evaluated = ScanNested(state, *value, kCounterBuffer);
  if (evaluated.empty()) return 0;
  auto& stored = state.texts.emplace_back(std::move(evaluated));
  ReplaceKeywordTable counter{};
  counter.keyword = state.Keep(*name);
  counter.anyCase = 1;
  counter.value = stored.c_str();
  counter.valueFunction = CounterValue;
  counter.data = reinterpret_cast<uintptr_t>(&state);
  counter.data2 = reinterpret_cast<uintptr_t>(&stored);
  state.table.push_back(counter);
  return 0;
}

// The item's search hits (item 177), read once per call.
void LoadSearchTokens(EvaluationState& state) {
  state.searchTokensLoaded = true;
  InfoItemDetails details{};
  details.id = kSearchTokensItem;
  if (FAILED(state.item->GetDetailValue(nullptr, &details)) || details.size < sizeof(wchar_t)) return;
  std::wstring list(details.size / sizeof(wchar_t) + 2, L'\0');
  details.size = static_cast<uint32_t>((list.size() - 2) * sizeof(wchar_t));
  if (FAILED(state.item->GetDetailValue(list.data(), &details))) return;
  state.searchTokens = std::move(list);
}

size_t HighlightValue(const wchar_t* token, wchar_t*, size_t capacity, ReplaceKeywordTable& entry,
                      ValueModeFormating) {
  EvaluationState& state = StateOf(entry);
  state.markBegin = QuotedOption(token, L"BEGIN:", QuoteRule::UpToQuote, capacity).value_or(std::wstring());
  state.markEnd = QuotedOption(token, L"END:", QuoteRule::UpToQuote, capacity).value_or(std::wstring());
  if (!state.markBegin.empty() && !state.markEnd.empty() && state.item && !state.searchTokensLoaded) {
    LoadSearchTokens(state);
  }
  return 0;
}

struct ControlKeyword {
  const wchar_t* name;
  ReplaceValueFunction function;
  bool anyCase;
  bool activeWhenDisabled;
};

constexpr std::array<ControlKeyword, 17> kControlKeywords{{
    {L"_FORMAT_TEXT", FormatValue<kModeText, false>, true, false},
    {L"_FORMAT_HTML", FormatValue<kModeHtml, false>, true, false},
    {L"_FORMAT_XHTML", FormatValue<kModeXhtml, false>, true, false},
    {L"_FORMAT_SAFE_HTML", FormatValue<kModeHtml, true>, true, false},
    {L"_FORMAT_SAFE_XHTML", FormatValue<kModeXhtml, true>, true, false},
    {L"_FORMAT", FormatOptionsValue, true, false},
    {L"_DISABLE_REPLACE", DisableReplaceValue, true, true},
    {L"_ENABLE_REPLACE", EnableReplaceValue, true, true},
    {L"_INCLUDE", IncludeValue, false, false},
    {L"_IRTL", FixedIncludeValue, false, false},
    {L"_HIGHLITE_FOUND_TOKENS", HighlightValue, false, false},
    {L"_IF", IfValue, true, false},
    {L"_ELSE", ElseValue, true, false},
    {L"_ELSEIF", ElseIfValue, true, false},
    {L"_ENDIF", EndIfValue, true, false},
    {L"_E", LiteralValue, true, false},
    {L"_D", DefineValue, true, false},
}};

bool SameCharacterNoCase(wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); }

bool IsWordCharacter(const std::wstring& text, size_t at) { return at < text.size() && std::iswalnum(text[at]); }

// The text with every whole-word occurrence of one token wrapped in the marks.
std::wstring MarkToken(const std::wstring& text, std::wstring_view token, std::wstring_view begin,
                       std::wstring_view end) {
  std::wstring result;
  size_t copied = 0;
  size_t previousEnd = std::wstring::npos;
  for (size_t at = 0; at + token.size() <= text.size(); ++at) {
    if (!std::equal(token.begin(), token.end(), text.begin() + at, SameCharacterNoCase)) continue;
    const size_t after = at + token.size();
    const bool startsWord = at == 0 || !IsWordCharacter(text, at - 1) || at == previousEnd;
    previousEnd = after;
    if (at < copied || !startsWord || IsWordCharacter(text, after)) continue;
    result.append(text, copied, at - copied).append(begin).append(text, at, token.size()).append(end);
    copied = after;
    at = after - 1;
  }
  return result.append(text, copied);
}

}  // namespace

bool WritesTemplateText(const ReplaceKeywordTable& entry) {
  return entry.valueFunction == IncludeValue || entry.valueFunction == FixedIncludeValue ||
         entry.valueFunction == LiteralValue;
}

void AddControlKeywords(EvaluationState& state) {
  for (const ControlKeyword& control : kControlKeywords) {
    ReplaceKeywordTable entry{};
    entry.keyword = control.name;
    entry.anyCase = control.anyCase;
    entry.activeWhenDisabled = control.activeWhenDisabled;
    entry.valueFunction = control.function;
    entry.data = reinterpret_cast<uintptr_t>(&state);
    state.table.push_back(entry);
  }
}

}  // namespace Kda::templates

namespace Kda {

void DoHighliteTokens(wchar_t* text, size_t capacity, const wchar_t* tokens, const wchar_t* markBegin,
                      const wchar_t* markEnd) {
  if (capacity == 0 || !text || !tokens || !markBegin || !markEnd || !tokens[0] || !markBegin[0] || !markEnd[0]) {
    return;
  }
  std::wstring result(text, wcsnlen(text, capacity));
  for (const wchar_t* token = tokens; *token; token += std::wcslen(token) + 1) {
    result = templates::MarkToken(result, token, markBegin, markEnd);
  }
  templates::CopyBounded(result, text, capacity);
}

}  // namespace Kda
