// SPDX-License-Identifier: GPL-3.0-or-later
// The user-interface language of the page engine's language module (the support library's,
// loaded while the engine runs), as the extension of its file name ("KBARes.cz" gives ".cz").
#pragma once

#include <string>

#include "kba/export.h"

// The extension with its dot; null while the engine does not run or the loaded one is the
// single-language module ("KBARes.res"), which names no language. The text stays valid until
// the next call on any thread.
extern "C" KBA_API const wchar_t* KvdGetResourceLngExtW();
extern "C" KBA_API const char* KvdGetResourceLngExt();

// The language extension of a module file's path by the same rule; empty for none.
KBA_API std::string ResourceLanguageOfModulePath(const std::string& path);
