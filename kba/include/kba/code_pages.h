// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's code pages and GDI character sets: the ANSI code page of the user's
// locale, the character set of a code page and the code page of a character set, and the
// code a narrow (possibly double-byte) character takes in GDI's narrow glyph calls.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// The ANSI code page of the user's default locale; 1252 when the locale cannot be read.
extern "C" KBA_API UINT KvdGetUserDefaultACP();
// The character set of a code page; the user default set for a code page without one, and
// DEFAULT_CHARSET (1) when that has none either.
extern "C" KBA_API UINT KvdGetCharsetFromACP(UINT code_page);
// The code page of a character set (its low byte): 0 for the symbol set, the user default
// code page for a set without one.
extern "C" KBA_API UINT KvdGetACPFromCharset(UINT charset);
// The character set of the user default code page.
extern "C" KBA_API BYTE KvdGetUserDefaultCharSet();
// The ANSI code page of the keyboard's language; 1252 when it cannot be read.
extern "C" KBA_API UINT KvdGetKeyboardACP();
// The character set of the keyboard's code page.
extern "C" KBA_API BYTE KvdGetKeyboardCharSet();
// Activates the installed keyboard layout of a language: the answer of the activation, null
// when no layout has that language (the desktop's keyboard is the user's to switch, so the
// activation itself answers null here).
extern "C" KBA_API void* KvdActivateKeyboard(LANGID language);
// The character set and code page that Unicode text is mapped to narrow text with, by the
// vector editor's setting (dialog data item 49): 1 the setting of the engine's host document
// (the keyboard's when there is none, or it has no command group), 2 the user default, any
// other mode the keyboard's.
extern "C" KBA_API BYTE KvdGetCurrentUnicodeMappingCharSet();
extern "C" KBA_API UINT KvdGetCurrentUnicodeMappingACP();
// A code below 256 as it is; otherwise the two lowest bytes swapped into one 16-bit code,
// so that a double-byte character stored lead byte first becomes lead byte high, trail low.
extern "C" KBA_API UINT KvdMultiByteCharCode(UINT code);
