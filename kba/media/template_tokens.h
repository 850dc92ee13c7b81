// SPDX-License-Identifier: GPL-3.0-or-later
// Resolving and evaluating one template token with the options every keyword has.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kba/media/template_engine.h"

namespace Kda::templates {

// Evaluates the token text (without braces) into the buffer and returns its length; a
// removable separator within the output is reported at *separatorAt (else npos).
size_t ResolveToken(EvaluationState& state, const std::wstring& token, wchar_t* output, size_t capacity,
                    size_t* separatorAt);

// The first entry of the call's table named `keyword` (without regard to case), or null.
ReplaceKeywordTable* FindEntry(EvaluationState& state, std::wstring_view keyword);

// Escapes the text for the output mode, within `limit` characters: a replacement that does
// not fit is dropped with its character.
std::wstring EscapeForMode(std::wstring_view text, uint32_t mode, size_t limit);

// The text between a prompt and its value (a string resource, loaded once).
const std::wstring& PromptSeparator();

// The part of the text that the substring option's range names.
std::wstring Substring(std::wstring_view text, std::wstring_view range);

}  // namespace Kda::templates
