// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide colour-management settings and the cached profiles of their roles.
#pragma once

#include <string>

#include "kba/kim_icm.h"

enum class KimICMRole { kWorking, kMonitor, kPrinter, kCmykIn, kCmykOut, kScanner, kCamera };

// The role's profile, loaded on first use and kept by the library until the role's path is
// set again or the settings are released (a buffer replaced meanwhile stays alive until then,
// so a conversion on another thread never reads freed bytes). Null and 0 when none.
BYTE* KimICMRoleProfile(KimICMRole role, int& size);

// The path of the Lab identity file (empty when none) and its replacement.
std::wstring KimICMLabIdentityFile();
void KimICMSetLabIdentityFile(const std::wstring& path);

// The colour folder, as the platform names it.
std::wstring KimICMColorFolder();
