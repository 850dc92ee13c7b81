// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation state of one template call and the scanner that fills texts with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "kba/text_templates.h"

namespace Kda::templates {

// Nested evaluations (conditions, counter values, included files) deeper than this yield
// nothing, so a template that includes itself ends.
constexpr int kMaxNesting = 16;
// The longest token text; one more character abandons the token.
constexpr size_t kMaxTokenLength = 1023;

// The output mode word.
enum : uint32_t {
  kModeKindMask = 0x0F,
  kModeText = 0,
  kModeHtml = 1,
  kModeXhtml = 2,
  kModeHtmlSafe = 0x10,
  kModeJavaScript = 0x20,
  kModeIgnoreOuterText = 0x40,
  kModeWebAddress = 0x80,  // values percent-encoded, whatever the kind
};

struct EvaluationState {
  int depth = 0;
  uint32_t mode = 0;
  std::vector<uint32_t> savedModes;
  int replacementOff = 0;
  IKdaItem* item = nullptr;  // held by the call
  unsigned long flags = 0;
  // The caller's entries, then the built ones, then counters (a deque: entries keep their
  // place while counters are appended during an evaluation).
  std::deque<ReplaceKeywordTable> table;
  // Texts the built and counter entries point to.
  std::deque<std::wstring> texts;
  int caseRule = 0;
  std::vector<bool> conditions;  // true: suppressed
  bool searchTokensLoaded = false;
  std::wstring searchTokens;  // texts each ended by a zero, then an empty one
  std::wstring markBegin;
  std::wstring markEnd;
  SYSTEMTIME itemDate{};
  SYSTEMTIME modified{};

  bool Suppressed() const { return !conditions.empty() && conditions.back(); }
  bool MarksActive() const {
    return !markBegin.empty() && !markEnd.empty() && !searchTokens.empty() && searchTokens[0] != L'\0';
  }
  // A text owned by the call; the pointer stays valid until the call ends.
  const wchar_t* Keep(std::wstring text) { return texts.emplace_back(std::move(text)).c_str(); }
};

// The state that a control keyword's entry points to.
inline EvaluationState& StateOf(const ReplaceKeywordTable& entry) {
  return *reinterpret_cast<EvaluationState*>(entry.data);
}

// Scans a text with the state into the buffer (at most capacity - 1 characters and a
// terminator); returns the length written.
size_t ScanText(EvaluationState& state, std::wstring_view text, wchar_t* output, size_t capacity);
// A nested evaluation: the same, inside its own condition level with outer text written; past
// the nesting limit it yields nothing.
size_t ScanNested(EvaluationState& state, std::wstring_view text, wchar_t* output, size_t capacity);
std::wstring ScanNested(EvaluationState& state, std::wstring_view text, size_t capacity);

// Copies at most capacity - 1 characters of the text and a terminator; returns the length.
size_t CopyBounded(std::wstring_view text, wchar_t* output, size_t capacity);

// Control keywords whose output is template text: it is written as it stands, unescaped.
bool WritesTemplateText(const ReplaceKeywordTable& entry);

}  // namespace Kda::templates
