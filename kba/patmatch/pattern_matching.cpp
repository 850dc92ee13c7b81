// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern library: a match of a regular expression (PCRE2 syntax, Unicode) against a text
// gives the matched text. Each match is bounded in steps and nesting, so a pattern that would
// backtrack without end gives no match instead of hanging its caller.
#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <memory>
#include <new>
#include <string>

#include "kba/media/pattern_library.h"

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

}  // namespace

extern "C" __attribute__((visibility("default"))) int RxGetApi1(KdaPatternApi* table) {
  if (!table) return 0;
  *table = KdaPatternApi{};
  table->match = Match;
  table->resultText = ResultText;
  table->freeResult = FreeResult;
  return 1;
}
