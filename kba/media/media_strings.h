// SPDX-License-Identifier: GPL-3.0-or-later
// The texts the media layer loads from the support library's resource module at start: the
// two words with which links are named and the display name of the catalogue archive's flat
// folder.
#pragma once

enum class KdaMediaText { kLinkWordFirst, kLinkWordSecond, kArchiveFlatFolder };

void KdaLoadMediaStrings();
void KdaFreeMediaStrings();
// The text, or null outside KdaInit ... KdaDone.
const wchar_t* KdaMediaString(KdaMediaText text);
