// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the library's XML files into a document.
#pragma once

#include "klu/utils/markup.h"

// Replaces the document by the file's text (UTF-16LE after the mark FF FE, else UTF-8) and
// parses it: the parse's result, or false when the path is null or empty or the file cannot
// be read or holds no text.
bool LoadMarkupFile(CMarkup& document, const wchar_t* path);
