// SPDX-License-Identifier: GPL-3.0-or-later
// Image packs: ".dat" files beside the program that hold up to 100 complete image files of
// any raster format behind a 476-byte header: the magic "KDAT", 64 free bytes, the version
// 200, the number of images and a table of 100 byte offsets from the file's start, all
// little-endian. No length is stored: each image ends where its own format says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/kim.h"

constexpr size_t kImagePackHeaderSize = 476;
constexpr int kImagePackMaxImages = 100;
constexpr uint32_t kImagePackVersion = 200;

// The offset of image `index` from a header of `size` bytes of a file of `fileSize` bytes.
// False unless the header is whole (exactly 476 bytes), starts with "KDAT", has version 200,
// 0 <= index < n and index < 100, and the offset lies inside the file.
bool ReadImagePackOffset(const uint8_t* header, size_t size, uint64_t fileSize, int index, uint32_t* offset);

// Decodes image `index` of the pack file at `path`, the format recognised from the bytes at
// its offset; 0 when the file cannot be read, its header is refused or the image does not
// decode. The image is freed with KIMDeleteImage.
HIMAGE LoadImageFromPack(const wchar_t* path, int index);
