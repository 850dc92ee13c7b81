// SPDX-License-Identifier: GPL-3.0-or-later
// Which metadata source is read first and which ones are written: 1 names the EXIF block, 2
// the IPTC record and 4 the XMP packet; 7 is all three. The functions are declared with the
// other item functions in kim_info.h.
#pragma once

#include "kba/kim_info.h"

constexpr int kInfoSourceExif = 1;
constexpr int kInfoSourceIptc = 2;
constexpr int kInfoSourceXmp = 4;
constexpr int kInfoAllSources = kInfoSourceExif | kInfoSourceIptc | kInfoSourceXmp;
