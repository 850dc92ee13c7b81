// SPDX-License-Identifier: GPL-3.0-or-later
// The new file name of a batch output from a rename template.
//
// Templates: text outside braces is copied (a "}" there is dropped); a group in braces holds
// one-letter tokens: N the old name, E the old extension (each optionally followed by a
// range a-b of 1-based characters), C the counter, D day, M month, m minute, H hour, S second,
// Y or R year, A the artist and T the description of the picture, and X+ ... {X-} a block
// expanded by the text-template engine for the source file. Letters are case-insensitive but
// M and m. A name template beginning with "*" is a text-template engine template as a whole,
// with the keywords E, COUNTER, YEAR, MONTH, DAY, HOUR, MINUTE and SECOND added.
#pragma once

#include "kba/kim.h"
#include "kba/kim_batch_steps.h"
#include "platform/win/types.h"

struct IKdaItem;


// The two expansions into `output` (room for `size` characters and the terminator's).
void KimRenameExpandTemplate(IKdaItem* item, HIMAGE picture, wchar_t* output, size_t size,
                             const wchar_t* text, const wchar_t* old_name, const wchar_t* old_extension,
                             const SYSTEMTIME& date, int counter, int counter_width);
void KimRenameExpandItemTemplate(IKdaItem* item, HIMAGE picture, wchar_t* output, size_t size,
                                 const wchar_t* text, const wchar_t* old_name, const wchar_t* old_extension,
                                 const SYSTEMTIME& date, int counter, int counter_width);
// Each of \ / : * ? " < > | becomes "_"; null does nothing.
void KimReplaceInvalidFileNameChars(wchar_t* text);
