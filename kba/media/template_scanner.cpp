// SPDX-License-Identifier: GPL-3.0-or-later
// The template scanner: copies the text between tokens and evaluates the tokens.
#include <cwctype>

#include "kba/media/template_engine.h"
#include "kba/media/template_tokens.h"

namespace Kda::templates {

namespace {

constexpr size_t kNone = std::wstring_view::npos;

// The output of one scan with its removable separator.
class ScanOutput {
 public:
  ScanOutput(wchar_t* output, size_t capacity) : output_(output), capacity_(capacity) {}

  bool Full() const { return length_ + 1 >= capacity_; }
  // Outer text: written only where allowed; writing it makes a pending separator permanent.
  void WriteOuter(wchar_t c, bool allowed) {
    if (!allowed) return;
    if (!Full()) output_[length_++] = c;
    pending_ = kNone;
  }
  void RemovePendingSeparator() {
    if (pending_ != kNone) length_ = pending_;
    pending_ = kNone;
  }
  wchar_t* Rest() { return output_ + length_; }
  size_t RestCapacity() const { return capacity_ - length_; }
  // A token's output was written at Rest(): it becomes part of the text; a separator at
  // `separatorAt` within it is the new pending one.
  void TakeToken(size_t length, size_t separatorAt) {
    if (length == 0) return;
    pending_ = separatorAt == kNone ? kNone : length_ + separatorAt;
    length_ += length;
  }
  size_t Finish() {
    RemovePendingSeparator();
    output_[length_] = L'\0';
    return length_;
  }

 private:
  wchar_t* output_;
  size_t capacity_;
  size_t length_ = 0;
  size_t pending_ = kNone;
};

enum class ScanMode { Plain, Brace, Token };

bool StartsToken(wchar_t c) { return std::iswalpha(c) || c == L'_' || c == L'?'; }

}  // namespace

size_t CopyBounded(std::wstring_view text, wchar_t* output, size_t capacity) {
  if (capacity == 0) return 0;
  const size_t length = std::min(text.size(), capacity - 1);
  text.copy(output, length);
  output[length] = L'\0';
  return length;
}

size_t ScanText(EvaluationState& state, std::wstring_view text, wchar_t* output, size_t capacity) {
  if (capacity == 0) return 0;
  ScanOutput out(output, capacity);
  const auto outerAllowed = [&state] { return !state.Suppressed() && (state.mode & kModeIgnoreOuterText) == 0; };
  ScanMode mode = ScanMode::Plain;
  std::wstring token;
  bool quoted = false;
  const auto abandonToken = [&] {
    out.WriteOuter(L'{', outerAllowed());
    for (wchar_t t : token) out.WriteOuter(t, outerAllowed());
    mode = ScanMode::Plain;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (mode == ScanMode::Plain) {
      if (c == L'{') {
        mode = ScanMode::Brace;
        continue;
      }
      if (c == L'\n' || c == L'\r') out.RemovePendingSeparator();
      out.WriteOuter(c, outerAllowed());
    } else if (mode == ScanMode::Brace) {
      mode = ScanMode::Plain;
      if (c == L'{') {
        out.WriteOuter(L'{', outerAllowed());
      } else if (StartsToken(c)) {
        token.assign(1, c);
        quoted = false;
        mode = ScanMode::Token;
      } else {
        out.WriteOuter(L'{', outerAllowed());
        out.WriteOuter(c, outerAllowed());
      }
    } else if (quoted) {
      if (token.size() >= kMaxTokenLength) {
        abandonToken();
        --i;
        continue;
      }
      token.push_back(c);
      if (c != L'"') continue;
      if (i + 1 >= text.size() || text[i + 1] != L'"') {
        quoted = false;
        continue;
      }
      // Two double quotes stay in the token and do not end the quoted part.
      if (token.size() >= kMaxTokenLength) {
        abandonToken();
        continue;
      }
      token.push_back(text[++i]);
    } else if (c == L'}') {
      mode = ScanMode::Plain;
      if (out.Full()) continue;
      const bool suppressed = state.Suppressed();
      size_t separatorAt = kNone;
      const size_t length = ResolveToken(state, token, out.Rest(), out.RestCapacity(), &separatorAt);
      if (!suppressed) out.TakeToken(length, separatorAt);
    } else if (c == L'{' || token.size() >= kMaxTokenLength) {
      abandonToken();
      --i;
    } else {
      token.push_back(c);
      quoted = c == L'"';
    }
  }
  return out.Finish();
}

size_t ScanNested(EvaluationState& state, std::wstring_view text, wchar_t* output, size_t capacity) {
  if (capacity == 0) return 0;
  if (state.depth >= kMaxNesting) {
    output[0] = L'\0';
    return 0;
  }
  const uint32_t outerMode = state.mode;
  const size_t conditions = state.conditions.size();
  const size_t savedModes = state.savedModes.size();
  ++state.depth;
  state.conditions.push_back(false);
  state.savedModes.push_back(outerMode);
  state.mode &= ~kModeIgnoreOuterText;
  const size_t length = ScanText(state, text, output, capacity);
  --state.depth;
  state.mode = outerMode;
  state.conditions.resize(conditions);
  if (state.savedModes.size() > savedModes) state.savedModes.resize(savedModes);
  return length;
}

std::wstring ScanNested(EvaluationState& state, std::wstring_view text, size_t capacity) {
  std::wstring result(capacity, L'\0');
  result.resize(ScanNested(state, text, result.data(), capacity));
  return result;
}

}  // namespace Kda::templates
