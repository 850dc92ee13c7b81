// SPDX-License-Identifier: GPL-3.0-or-later
// What the GIF readers share besides the LZW decoder: the file header, the colour tables and
// the extension blocks, which they gather into a CGifData collector.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "kba/formats/codec_contract.h"
#include "kba/formats/gif_data.h"
#include "kba/kim_streams.h"

constexpr uint8_t kGifImageIntroducer = 0x2C;
constexpr uint8_t kGifExtensionIntroducer = 0x21;
constexpr uint8_t kGifTrailer = 0x3B;
// A byte that some files carry where a block should start; it is passed over.
constexpr uint8_t kGifFillByte = 0xFF;

constexpr uint8_t kGifLocalTableFlag = 0x80;
constexpr uint8_t kGifInterlacedFlag = 0x40;

// The 13 bytes at the start of the file.
struct GifHeader {
  uint8_t version[6] = {};  // "GIF87a", "GIF89a" or any other version
  uint16_t screenWidth = 0;
  uint16_t screenHeight = 0;
  uint8_t packed = 0;
  uint8_t backgroundIndex = 0;

  bool hasGlobalTable() const { return (packed & 0x80) != 0; }
  int bitsPerPixel() const { return (packed & 7) + 1; }
};

// The 9 bytes after an image introducer.
struct GifDescriptor {
  uint16_t left = 0;
  uint16_t top = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t packed = 0;

  bool hasLocalTable() const { return (packed & kGifLocalTableFlag) != 0; }
  bool interlaced() const { return (packed & kGifInterlacedFlag) != 0; }
  int bitsPerPixel() const { return (packed & 7) + 1; }
};

// Reads the header at the stream's position; false for a short read or a signature other
// than "GIF".
bool GifReadHeader(tagSTREAMCB& stream, GifHeader& header);
// Reads a descriptor; raises kKbaReadError when the stream ends first.
GifDescriptor GifReadDescriptor(tagSTREAMCB& stream);

// A palette of 256 entries; a new one has entry 0 black, entry 1 white and the rest black.
struct GifPalette {
  KimPaletteEntry entries[256];
  GifPalette();
};
// Reads a colour table of 2^bits entries into `palette` and fills the entries after it with
// entry 0; raises kKbaReadError when the stream ends first.
void GifReadColourTable(tagSTREAMCB& stream, int bits, GifPalette& palette);
// Passes over a colour table of 2^bits entries.
void GifSkipColourTable(tagSTREAMCB& stream, int bits);

// How the comment and title blocks reach the collector.
enum class GifTextMode {
  kSkip,     // not read
  kJoin,     // comments joined by an empty line, titles joined directly
  kReplace,  // the last block of each kind wins
};

struct GifExtensionOptions {
  GifTextMode texts = GifTextMode::kSkip;
  // The suite's application blocks other than the looping block.
  bool suiteBlocks = false;
  // A suite block with a record of the wrong size or arrays cut short raises kKbaReadError;
  // otherwise such a block is passed over.
  bool strict = true;
};

// Reads the extension after its introducer into the collector: graphic control values,
// loop count, and as the options say comments, titles and the suite's blocks. Raises
// kKbaReadError for a short label, graphic control block or application length byte.
void GifReadExtension(tagSTREAMCB& stream, CGifData& collector, const GifExtensionOptions& options);

// Passes over data sub-blocks up to their terminator; false when the stream ended first.
bool GifSkipSubBlocks(tagSTREAMCB& stream);

// Gives `target` copies of the suite's block records that `source` holds.
void GifCopySuiteBlocks(const CGifData& source, CGifData& target);
// Drops what the collector gathered for one frame: its comment, the title and the block
// records; timing, disposal and transparency stay for the frames after it.
void GifDropFrameTexts(CGifData& collector);

// Packs a row of one byte per pixel for a depth: 1 bit most significant bit first, 2 to 4
// bits two pixels a byte, high nibble first, over a row first filled with the background
// byte, else one byte per pixel. `target` holds the packed row.
void GifPackRow(const uint8_t* pixels, int32_t width, int bits, uint8_t background, uint8_t* target);

// A stream over an open file for the forms by path; closing it leaves the file open.
class GifFileStream {
 public:
  explicit GifFileStream(FILE* file) : stream_{} { KimAttachFileStream(file, &stream_, nullptr); }
  ~GifFileStream() { KimCloseFileStream(&stream_, 1); }
  GifFileStream(const GifFileStream&) = delete;
  GifFileStream& operator=(const GifFileStream&) = delete;
  tagSTREAMCB& get() { return stream_; }

 private:
  tagSTREAMCB stream_;
};
