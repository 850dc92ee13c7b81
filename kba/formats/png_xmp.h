// SPDX-License-Identifier: GPL-3.0-or-later
// The XMP packet of a PNG file: the keyword of its text chunk, and the image's packet as the
// writer and the XMP chunk rewriter store it.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>

#include "kba/kim.h"

struct tagSTREAMCB;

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

// Copies the PNG file at the source's position to the destination without its EXIF chunks
// ("eXIf", and the text chunks "Raw profile type exif" and "Raw profile type APP1" in which
// image tools keep EXIF), every other chunk byte for byte; `removed` gets the number of chunks
// left out. 0, or kKbaBadArgument, kKbaWrongFormat, kKbaReadError or kKbaWriteError.
int32_t PngRemoveExifChunks(tagSTREAMCB* source, tagSTREAMCB* destination, int* removed);
