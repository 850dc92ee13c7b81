// SPDX-License-Identifier: GPL-3.0-or-later
// A UTF-16 copy of an envelopes.ini in UTF-8 with the byte-order mark or in a Windows code page.
#pragma once

#include <string>

// When the file begins with the UTF-8 byte-order mark, or is a file of the user's Windows code
// page (neither UTF-16 nor valid UTF-8, which the profile reader takes as they are): writes its
// text as UTF-16LE with a byte-order mark into a new temporary file (prefix "envelope") and
// answers true with that path in `copyPath`; the caller reads the copy instead of the file and
// deletes it. Answers false and
// writes nothing (a file made for the copy is removed again) for any other file and on every
// failure: the caller then reads the file itself.
bool ConvertEnvelopeIni(const std::wstring& path, std::wstring* copyPath);
