// SPDX-License-Identifier: GPL-3.0-or-later
// Taking apart and shaping the file names of an import.
#pragma once

#include <string>

// The name after the last "/", and the folder up to and including it.
std::wstring ImportNameOf(const std::wstring& path);
std::wstring ImportFolderOf(const std::wstring& path);
// The name without its extension, and the extension with its dot (none for ".profile").
std::wstring ImportStemOf(const std::wstring& name);
std::wstring ImportExtensionOf(const std::wstring& name);
// The text in lower (1) or upper (2) case, else as it is.
std::wstring ImportNameWithCase(std::wstring text, int nameCase);
// Whether two names are equal, ignoring case.
bool ImportSameName(const std::wstring& a, const std::wstring& b);
// A typed folder made full: trimmed, dots folded, no closing separator; empty when it is none.
std::wstring ImportNormalizedFolder(const std::wstring& text);
