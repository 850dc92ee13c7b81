// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures offered on the clipboard or in a drop: the editor's own three blocks (a 38-byte
// header with the size and pixel format, the pixel rows and an optional alpha channel), a file
// list, a device-independent bitmap and a bitmap handle. Any program of the desktop may offer
// these, so every size they state is checked against the block actually handed over, in
// 64-bit arithmetic, and against the largest side the editor makes, before anything is
// allocated for the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kba/kim.h"
#include "platform/win/types.h"

struct IDataObject;

namespace editor_clipboard {

// The header block's length; a shorter block is no header.
constexpr size_t kHeaderSize = 38;
// The largest width or height taken, the editor's own limit for a new image.
constexpr uint32_t kMaxSide = 32000;

// What the header block states.
struct BlockHeader {
  int32_t x = 0;  // the copied rectangle's place in its source image
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;
  int bytesPerChannel = 0;
  uint64_t imageSize = 0;
  uint64_t alphaSize = 0;
};

// The header's fields, read little-endian; false for a block shorter than the header.
bool ReadBlockHeader(const uint8_t* block, size_t size, BlockHeader* header);

// Whether the header describes a picture the editor takes: 1 (grey) or 3 (blue, green, red)
// channels of 1 or 2 bytes, both sides between 1 and kMaxSide, and pixel rows that fit an
// image of the bitmap core.
bool IsTakenFormat(const BlockHeader& header);

// Rows top to bottom without padding: width x channels x bytes per channel x height, and the
// alpha channel's width x bytes per channel x height. Zero for a format that is not taken.
uint64_t PixelBlockSize(const BlockHeader& header);
uint64_t AlphaBlockSize(const BlockHeader& header);

// The picture of the editor's blocks: null when the format is not taken, when the header's
// pixel size is not the rows' size, or when the pixel block holds fewer bytes. When the
// header's alpha size is the alpha channel's size, the alpha block becomes the picture's
// transparency, and an alpha block that is missing or short drops the whole picture; any
// other alpha size means no transparency.
HIMAGE ImageFromEditorBlocks(const uint8_t* header, size_t headerSize, const uint8_t* pixels, size_t pixelsSize,
                             const uint8_t* alpha, size_t alphaSize);

// The editor's blocks of a rectangle of a picture (8 or 16 bits a channel, grey or colour):
// the header stating the rectangle's place and size, the rows top to bottom without padding,
// and, when an alpha picture of the same depth and size is given, its rows. False for a
// picture of another depth or a rectangle outside it.
struct EditorBlocks {
  std::vector<uint8_t> header, pixels, alpha;
};
bool MakeEditorBlocks(HIMAGE image, HIMAGE alpha, const RECT& rect, EditorBlocks* blocks);

// Whether a packed bitmap (header, colour table, rows) holds every byte its header implies:
// a 40-byte or longer header inside the block, 1 plane, sides between 1 and kMaxSide, an
// uncompressed or bit-field depth the bitmap core reads, and the full padded rows after the
// colour table.
bool IsWholeDib(const uint8_t* block, size_t size);
// The picture of a packed bitmap that IsWholeDib accepts, else null.
HIMAGE ImageFromDib(const uint8_t* block, size_t size);

// Whether the data object offers the editor's own header block.
bool OffersEditorBlocks(IDataObject* data);
// Whether the data object offers a picture the editor takes: the editor's header, a packed
// bitmap or a bitmap handle.
bool OffersPicture(IDataObject* data);
// The picture of the first source that gives one: the editor's blocks, the first file of a
// file list whose extension names a known format, a packed bitmap, a bitmap handle. Null when
// none does.
HIMAGE ImageFromDataObject(IDataObject* data);

}  // namespace editor_clipboard
