// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern library: a match of a regular expression (PCRE2 syntax, Unicode) against a text
// gives the matched text, and a search of 8-bit text (letter case aside) gives every match in
// turn. Each match is bounded in steps and nesting, so a pattern that would backtrack without
// end gives no match instead of hanging its caller.
#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <memory>
#include <new>
#include <string>

#include "kba/pattern_api.h"

static_assert(sizeof(wchar_t) == sizeof(PCRE2_UCHAR32));

namespace {

constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 10'000;

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct DataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct ContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

struct Result {
  std::wstring text;
};

PCRE2_SPTR Units(const wchar_t* text) { return reinterpret_cast<PCRE2_SPTR>(text); }

// The first match of the pattern in the text; null for no match, a bad pattern or a match
// that passed the limits.
void* Match(const wchar_t* text, const wchar_t* pattern) {
  if (!text || !pattern) return nullptr;
  int error = 0;
  PCRE2_SIZE offset = 0;
  const std::unique_ptr<pcre2_code, CodeFree> code(
      pcre2_compile(Units(pattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr));
  if (!code) return nullptr;
  const std::unique_ptr<pcre2_match_context, ContextFree> context(pcre2_match_context_create(nullptr));
  const std::unique_ptr<pcre2_match_data, DataFree> data(pcre2_match_data_create_from_pattern(code.get(), nullptr));
  if (!context || !data) return nullptr;
  pcre2_set_match_limit(context.get(), kMatchLimit);
  pcre2_set_depth_limit(context.get(), kDepthLimit);
  if (pcre2_match(code.get(), Units(text), PCRE2_ZERO_TERMINATED, 0, 0, data.get(), context.get()) < 0) return nullptr;
  const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(data.get());
  if (bounds[1] < bounds[0]) return nullptr;  // \K can put the end before the start
  return new (std::nothrow) Result{std::wstring(text + bounds[0], bounds[1] - bounds[0])};
}

const wchar_t* ResultText(void* result) { return result ? static_cast<Result*>(result)->text.c_str() : nullptr; }

void FreeResult(void* result) { delete static_cast<Result*>(result); }

// The matches of one search. The 8-bit text is searched as one code unit per byte (no byte
// sequence is ever refused as bad UTF-8), so every result is bytes of the text.
struct Matches {
  std::unique_ptr<pcre2_code, CodeFree> code;
  std::unique_ptr<pcre2_match_context, ContextFree> context;
  std::unique_ptr<pcre2_match_data, DataFree> data;
  std::u32string text;
  PCRE2_SIZE offset = 0;
  bool done = false;
  std::string result;
};

std::u32string Widened(const char* bytes) {
  std::u32string wide;
  for (; *bytes; ++bytes) wide += static_cast<char32_t>(static_cast<unsigned char>(*bytes));
  return wide;
}

void* Search(const char* text, const char* pattern) {
  if (!text || !pattern) return nullptr;
  const std::u32string units = Widened(pattern);
  int error = 0;
  PCRE2_SIZE at = 0;
  auto matches = std::unique_ptr<Matches>(new (std::nothrow) Matches);
  if (!matches) return nullptr;
  matches->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(units.c_str()), units.size(), PCRE2_CASELESS,
                                    &error, &at, nullptr));
  if (!matches->code) return nullptr;
  // Compiled to machine code where the library can: a page is searched by many patterns.
  pcre2_jit_compile(matches->code.get(), PCRE2_JIT_COMPLETE);
  matches->context.reset(pcre2_match_context_create(nullptr));
  matches->data.reset(pcre2_match_data_create_from_pattern(matches->code.get(), nullptr));
  if (!matches->context || !matches->data) return nullptr;
  pcre2_set_match_limit(matches->context.get(), kMatchLimit);
  pcre2_set_depth_limit(matches->context.get(), kDepthLimit);
  matches->text = Widened(text);
  return matches.release();
}

void Rewind(void* handle) {
  if (!handle) return;
  auto* matches = static_cast<Matches*>(handle);
  matches->offset = 0;
  matches->done = false;
}

// A match that passes the limits ends the search: what follows is not searched.
const char* Next(void* handle) {
  if (!handle) return nullptr;
  auto* matches = static_cast<Matches*>(handle);
  if (matches->done || matches->offset > matches->text.size()) return nullptr;
  const int found = pcre2_match(matches->code.get(), reinterpret_cast<PCRE2_SPTR>(matches->text.data()),
                                matches->text.size(), matches->offset, 0, matches->data.get(), matches->context.get());
  const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(matches->data.get());
  if (found < 0 || bounds[1] < bounds[0] || bounds[1] < matches->offset) {
    matches->done = true;
    return nullptr;
  }
  // An empty match moves on by one unit, so that the search always ends.
  matches->offset = bounds[1] > bounds[0] ? bounds[1] : bounds[1] + 1;
  uint32_t groups = 0;
  pcre2_pattern_info(matches->code.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
  const PCRE2_SIZE start = groups > 0 ? bounds[2] : bounds[0], end = groups > 0 ? bounds[3] : bounds[1];
  matches->result.clear();
  if (found > (groups > 0 ? 1 : 0) && start != PCRE2_UNSET && end >= start) {
    for (PCRE2_SIZE i = start; i < end; ++i) matches->result += static_cast<char>(matches->text[i]);
  }
  return matches->result.c_str();
}

void Release(void* handle) { delete static_cast<Matches*>(handle); }

}  // namespace

extern "C" __attribute__((visibility("default"))) int RxGetApi1(KdaPatternApi* table) {
  if (!table) return 0;
  *table = KdaPatternApi{};
  table->match = Match;
  table->resultText = ResultText;
  table->freeResult = FreeResult;
  table->search = Search;
  table->rewind = Rewind;
  table->next = Next;
  table->release = Release;
  return 1;
}
