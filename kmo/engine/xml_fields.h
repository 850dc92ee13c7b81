// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of the slideshow maker's XML files (the project file and the menu templates):
// numbers read as the files write them, whatever the locale, the nine attributes of a text
// setting, and the walk to a child element by its name.
#pragma once

#include <string>

#include "klu/utils/markup.h"
#include "kmo/engine/text_params.h"
#include "platform/win/types.h"

// The current element's attribute as a decimal integer: leading blanks and a sign, then digits
// up to the first other character, clamped to the int range; 0 when missing or not a number.
int XmlInt(const CMarkup& document, const wchar_t* name);
// The same as a decimal number with a full stop as the decimal point; 0.0 when missing.
double XmlDouble(const CMarkup& document, const wchar_t* name);
// The nine text attributes of the current element.
void ReadTextParams(const CMarkup& document, SKmoTextParams& params);
void WriteTextParams(CMarkup& document, const SKmoTextParams& params);

// Makes the current element's first child of the name (searched from its first child, so that
// siblings may stand in any order) the current element; false when it has none.
bool IntoChild(CMarkup& document, const wchar_t* name);
// The same with the current element's next child of the name after the one left last.
bool IntoNextChild(CMarkup& document, const wchar_t* name);
// The current element's child of the name as text settings; false, leaving them as they are,
// without such a child.
bool ReadChildTextParams(CMarkup& document, const wchar_t* name, SKmoTextParams& params);

// Attribute texts of numbers: signed decimal integers, and decimals with a full stop under any
// locale.
std::wstring XmlText(int value);
std::wstring XmlText(double value, int decimals);
