// SPDX-License-Identifier: GPL-3.0-or-later
// The control keywords of text templates: output modes, replacement off and on, conditions,
// literal texts, counters, includes and search marks.
#pragma once

#include "kba/media/template_engine.h"

namespace Kda::templates {

// Appends the control keywords to the call's table, in their lookup order.
void AddControlKeywords(EvaluationState& state);

// The include keywords' value functions (template_includes.cpp).
size_t IncludeValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                    ValueModeFormating mode);
size_t FixedIncludeValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                         ValueModeFormating mode);
// Empties the process-wide cache of included files.
void ClearIncludeCache();

}  // namespace Kda::templates
