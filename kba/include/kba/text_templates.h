// SPDX-License-Identifier: GPL-3.0-or-later
// Text templates: texts with tokens in braces ({NAME}, {CAM_LATITUDE#F:D}) filled with the
// information of one item as plain text, HTML or XHTML. Besides the item's keywords and the
// caller's own, control keywords switch the output mode, suppress parts under conditions,
// define counters, include files and mark search hits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kba/export.h"
#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "platform/win/clock.h"
#include "platform/win/types.h"

struct tagKdaContext;

namespace Kda {

// The value text a token asks for.
enum ValueModeFormating : int {
  ValueModeNormal = 0,
  ValueModeShort = 1,
  ValueModeParsing = 2,
};

struct ReplaceKeywordTable;

// Computes a keyword's value: the token text without braces, the output and its capacity in
// characters (it writes at most capacity - 1 and a terminator), the entry and the value mode.
// Returns the characters written; 0 means no value.
using ReplaceValueFunction = size_t (*)(const wchar_t* token, wchar_t* output, size_t capacity,
                                        ReplaceKeywordTable& entry, ValueModeFormating mode);

// One keyword of a call.
struct ReplaceKeywordTable {
  uint32_t reserved;
  const wchar_t* keyword;        // compared without regard to case
  int32_t ownsKeyword;           // the engine frees the keyword with the entry
  int32_t anyCase;               // recognised whatever the call's case rule says
  int32_t activeWhenDisabled;    // evaluated while replacement is turned off
  const wchar_t* value;          // normal value text
  const wchar_t* valueShort;     // value text of the SHORT mode; null: value
  const wchar_t* valueParsing;   // value text of the PARSING mode; null: value
  const wchar_t* prompt;         // display name, used by the prefix option
  ReplaceValueFunction valueFunction;  // when set, the value texts are not used
  uintptr_t data;
  uintptr_t data2;
};

// Values (prefixes and separators with them) written as parts of a web address: letters, digits
// and "-._~" as they stand, an escape already there ('%' and two hex digits) kept, every other
// byte of the UTF-8 form percent-escaped. The template's own text is written as it stands.
constexpr unsigned long kReplaceWebAddressValues = 4;

// Evaluates count texts against the item (or none): output i receives text i, at most
// capacity i - 1 characters and a terminator. caseRule 0 matches keywords in any case, above
// 0 only tokens that begin with an upper-case letter, below 0 with a lower-case one. The
// caller's table comes before the item's keywords. Flags bit 0 asks metadata with the request
// flag 0x800, bit 1 keeps keywords without value, bit 2 (kReplaceWebAddressValues) writes
// values for a web address (below). The prologue is evaluated first for its effects only.
// Returns 1.
KBA_API int ReplaceExifInStringsW(IKdaItem* item, int count, const wchar_t* const* sources,
                                  wchar_t* const* outputs, const size_t* capacities, int caseRule,
                                  ReplaceKeywordTable* table, int tableLength, unsigned long flags,
                                  const wchar_t* prologue);
// The same for the item of a path (null: no item), made with creation flags 5. The context
// must belong to the calling thread when a path is given. 0 with every output empty when the
// item cannot be made.
KBA_API int ReplaceExifInStringsW(tagKdaContext* context, IKluPath* path, int count,
                                  const wchar_t* const* sources, wchar_t* const* outputs,
                                  const size_t* capacities, int caseRule, ReplaceKeywordTable* table,
                                  int tableLength, unsigned long flags, const wchar_t* prologue);
// The same for a file-system path string (null: no item).
KBA_API int ReplaceExifInStringsW(tagKdaContext* context, const wchar_t* path, int count,
                                  const wchar_t* const* sources, wchar_t* const* outputs,
                                  const size_t* capacities, int caseRule, ReplaceKeywordTable* table,
                                  int tableLength, unsigned long flags, const wchar_t* prologue);

// Wraps every whole-word occurrence of each token (a list of texts ended by an empty one) in
// the marks, in place within the capacity.
KBA_API void DoHighliteTokens(wchar_t* text, size_t capacity, const wchar_t* tokens, const wchar_t* markBegin,
                              const wchar_t* markEnd);

// The date value function for callers' tables: data points to a SYSTEMTIME.
KBA_API size_t TimeDateReplaceTagValueW(const wchar_t* token, wchar_t* output, size_t capacity,
                                        ReplaceKeywordTable& entry, ValueModeFormating mode);

// A string resource of the module (null: the support library's resources) in a new[] buffer
// for the caller to delete[]; null when it is empty or missing.
KBA_API wchar_t* ReplaceLoadPropmtW(HMODULE module, unsigned id);

// One keyword that user interfaces offer: its name, its display name (may be empty) and
// whether its values are dates.
struct KeywordTableNode {
  const wchar_t* keyword;
  std::wstring prompt;
  int32_t isDate;
};

// Appends the keywords that user interfaces offer, in their order; returns 1.
KBA_API int GetKeywordsList(std::vector<KeywordTableNode>& list);
KBA_API void FreeKeywordsList(std::vector<KeywordTableNode>& list);

}  // namespace Kda
