// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers over profile bytes that the colour layer shares.
#pragma once

#include <string>

#include "kba/kim_icm.h"

// The size to use for a profile: the given one, or the header's when it is 0 or less.
int KimICMEffectiveSize(const BYTE* profile, int size);
// A platform handle over the profile's bytes, or null.
HPROFILE KimICMOpenProfile(const BYTE* profile, int size);
// Whether two profiles are present with equal sizes and equal bytes.
bool KimICMSameProfile(const BYTE* a, int a_size, const BYTE* b, int b_size);
// A new[] copy of a profile (size 0: the header's), or null.
BYTE* KimICMCopyProfile(const BYTE* profile, int size);
// A new[] copy of a text of the support library's resource module, or null when it is empty.
wchar_t* KimICMResourceText(UINT id);
// Whether the bytes start like an XML (WCS) profile.
bool KimICMIsXmlProfile(const BYTE* data, size_t size);
