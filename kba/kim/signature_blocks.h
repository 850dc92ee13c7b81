// SPDX-License-Identifier: GPL-3.0-or-later
// Where a signature lives inside image files. JPEG: one APP14 segment "Kelvo\0", two zero
// bytes and the signature, placed after the leading APPn/COM segments (markers FF E0 and up)
// and before the first lower marker; the signed bytes are the file without that segment.
// TIFF: the reserved area of the suite's preview block (field 50776 of the first directory,
// entry 3), holding a little-endian 32-bit length and the signature; the signed bytes are the
// file with the area zeroed. All functions work on whole files in memory and never read
// outside them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/types.h"

// The JPEG file with its signature segment (if any) dropped and, when `signature` is given, a
// new one placed; nullopt when the bytes are no JPEG file or a segment runs past the end.
std::optional<std::vector<BYTE>> KimJpegWithSignature(const std::vector<BYTE>& file, const std::vector<BYTE>* signature);

// The signature that a JPEG file carries; empty when it has none or is no JPEG file.
std::vector<BYTE> KimJpegSignature(const std::vector<BYTE>& file);

// The place of the TIFF signature area in the file.
struct KimTiffSignatureArea {
  uint32_t offset = 0;
  uint32_t length = 0;
};

// The signature area of a TIFF file ("II" or "MM"), or nullopt when it has none.
std::optional<KimTiffSignatureArea> KimFindTiffSignatureArea(const std::vector<BYTE>& file);

// The signature that a TIFF area holds; empty when none.
std::vector<BYTE> KimTiffSignature(const std::vector<BYTE>& file, const KimTiffSignatureArea& area);

// The tags of each directory of a TIFF file in chain order (at most 1024 directories); empty
// when the header is not a TIFF header.
std::vector<std::vector<uint16_t>> KimTiffDirectoryTags(const std::vector<BYTE>& file);
