// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's font services on the installed faces: the character sets a face offers
// and the one to use for it, a font that always has a usable face, the decoding of
// PostScript and script-word face names, and the substitution of missing faces while a
// document is read (each missing face always replaced the same way, the replacements
// reported to the host at the end). Font records are narrow: face names are UTF-8.
#pragma once

#include "kba/export.h"
#include "platform/gdi/text.h"
#include "platform/win/types.h"

// The display name and the short name of a character set (its low byte), UTF-8 texts of the
// library's; null for a set without a name.
extern "C" KBA_API const char* KvdTranslateCharSetToString(UINT charset);
extern "C" KBA_API const char* KvdTranslateCharSetToShortcut(UINT charset);
// A new array of the distinct character sets of the record's face, in enumeration order (at
// most 256), with their count; null and 0 when the face is not installed. Freed with
// KvdFreeEnumeratedCharSets, which accepts null.
extern "C" KBA_API BYTE* KvdEnumCharSetsInFont(const LOGFONTA* font, int* count);
extern "C" KBA_API void KvdFreeEnumeratedCharSets(BYTE* charsets);
// The wanted set when the face offers it, else the Western set when it offers that, else the
// symbol set when it offers that, else the Western set.
extern "C" KBA_API BYTE KvdValidateCharsetForFont(const LOGFONTA* font, BYTE charset);
// A font of the face's first TrueType style (or of the default GUI font's face when the face
// has none) with the caller's size, angles, weight and decorations.
extern "C" KBA_API HFONT KvdCreateFontSafe(int height, int width, int escapement, int orientation, int weight,
                                           BYTE italic, BYTE underline, BYTE strike_out, const char* face);
extern "C" KBA_API BOOL KvdDeleteFontSafe(HFONT font);
// A PostScript name (Arial-BoldMT, TimesNewRomanPS-Italic, Arial-BoldMT.WinCyrillic) as face,
// weight, italic flag and character set; 0 for a null argument.
extern "C" KBA_API int KvdDecodePostsciptFontName(const char* name, LOGFONTA* font);
// A face name ending in a script word ("Arial CE") that is not installed as it stands cut to
// the face with the script's character set; 1 when it was, else 0 with the record unchanged.
extern "C" KBA_API int KvdDecodeWin16FontName(LOGFONTA* font);

// Substitution, from its beginning (which empties the list of replacements) to its end (which
// reports the replacements to the host and forgets them).
extern "C" KBA_API int KvdBeginFontSubstitution();
extern "C" KBA_API int KvdIsFontSubstitutionEnabled();
// While substitution is active, a record whose face is missing in its character set takes the
// face (and set) that replaced the same request before, or else the best installed face; 1
// when the record was changed.
extern "C" KBA_API int KvdSubstituteFont(LOGFONTA* font);
extern "C" KBA_API void KvdEndFontSubstitution();
