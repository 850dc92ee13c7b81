// SPDX-License-Identifier: GPL-3.0-or-later
// The XMP packet of a PNG file: the keyword of its text chunk, and the image's packet as the
// writer and the XMP chunk rewriter store it.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>

#include "kba/kim.h"

constexpr char kPngXmpKeyword[] = "XML:com.adobe.xmp";
// Characters of the keyword, without its terminator.
constexpr uint32_t kPngXmpKeywordLength = sizeof kPngXmpKeyword - 1;
// The longest serialised packet that is written.
constexpr uint32_t kPngXmpLimit = 65502;

// Brings the image's metadata up to date before it is written.
void PngRefreshImageMetadata(HIMAGE image);

// The image's XMP packet, parsed (a TIFF orientation in it becomes 1) and serialised; empty
// when the image has none, or when the packet is longer than kPngXmpLimit or cannot be
// serialised.
std::string PngImageXmpPacket(HIMAGE image);

// The uncompressed iTXt entry for png_set_text over `packet` (which must outlive it), with
// empty language tag and translated keyword.
png_text PngXmpText(const std::string& packet);
