// SPDX-License-Identifier: GPL-3.0-or-later
// The legacy encoding of IPTC texts, those of records without the UTF-8 marker: the code page
// of the primary IPTC encoding option (KimInfoSetPrimaryIPTCEncoding), or with the option at 0
// (or naming a code page this system cannot convert) Windows-1252, whose printable characters
// extend Latin-1 in the range 0x80 to 0x9F. The five bytes that Windows-1252 leaves undefined
// there stand for the C1 control of the same value, so every byte string decodes and encodes
// back unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

std::wstring IptcDecodeLegacy(const BYTE* bytes, size_t count);
// The legacy bytes of a text; false when a character has no legacy byte.
bool IptcEncodeLegacy(std::wstring_view text, std::vector<BYTE>& bytes);
