// SPDX-License-Identifier: GPL-3.0-or-later
// A UTF-16 copy of a UTF-8 envelopes.ini, for readers that take only UTF-16 profile files.
#pragma once

#include <string>

// When the file begins with the UTF-8 byte-order mark: writes its text as UTF-16LE with a
// byte-order mark into a new temporary file (prefix "envelope") and answers 1 with that path in
// `copyPath`. Answers 0 and writes nothing (a file made for the copy is removed again) for any
// other file and on every failure.
int CopyUtf8IniAsUnicode(const std::wstring& path, std::wstring* copyPath);
