// SPDX-License-Identifier: GPL-3.0-or-later
// GIF's variable-width LZW: the sub-block reader the decoder draws its bytes from, the
// decoder that turns an image's data into rows of one byte per pixel, and the encoder that
// writes rows back as data sub-blocks.
#pragma once

#include <cstdint>
#include <functional>

#include "kba/kim_streams.h"
#include "platform/win/types.h"

class CodecStream;

// Status of the decoder and the encoder.
constexpr WORD kGifLzwDone = 0;
constexpr WORD kGifLzwBadData = 2;
constexpr WORD kGifLzwNoMemory = 4;
constexpr WORD kGifLzwStopped = 8;

// Largest number of pixels that one byte of LZW data can stand for: a code of at least 3
// bits gives at most 4096 pixels. Readers use it to refuse frames that no data could fill.
constexpr int64_t kGifMaxPixelsPerDataByte = 4096 * 8 / 3 + 1;

// Reads a sequence of data sub-blocks one sub-block at a time, never past the stream's end.
class GifSubBlockReader {
 public:
  explicit GifSubBlockReader(tagSTREAMCB& stream) : stream_(stream) {}

  // The next data byte; false at the zero-length sub-block that ends the sequence or when the
  // stream ends.
  bool NextByte(uint8_t& byte);
  // The rest of the current sub-block, else the next whole one; false at the terminator or
  // when the stream ends.
  bool NextSubBlock(const uint8_t*& data, int& length);
  // Passes over the rest of the sequence up to and including its terminator; false when the
  // stream ended first.
  bool SkipToTerminator();
  // True once the terminator was read.
  bool terminated() const { return terminated_; }
  // True once the stream ended inside the sequence.
  bool ended() const { return ended_; }

 private:
  bool LoadSubBlock();

  tagSTREAMCB& stream_;
  uint8_t buffer_[256] = {};
  int length_ = 0;
  int position_ = 0;
  bool terminated_ = false;
  bool ended_ = false;
};

// Receives one decoded row of `width` pixels, one byte each, and its index counted from the
// top; answers false to stop decoding.
using GifRowReceiver = std::function<bool(const uint8_t* pixels, int32_t row_from_top)>;

// Interlaced row order: passes starting at rows 0, 4, 2 and 1 with steps 8, 8, 4 and 2.
// The row shown at position `index` of the stored order for an image of `height` rows.
int32_t GifInterlacedRow(int32_t index, int32_t height);

// Decodes one image's data with minimum code size `code_size` (2 to 8) into rows of `width`
// pixels; rows at or beyond `height` are dropped. Answers kGifLzwDone at the end code (the
// reader then stands after the sub-block that held it), kGifLzwBadData for a bad code size,
// a code past the table or data that end before the end code, kGifLzwNoMemory, or
// kGifLzwStopped when the receiver asked to stop.
WORD GifDecodeLZW(GifSubBlockReader& source, int code_size, int32_t width, int32_t height, bool interlaced,
                  const GifRowReceiver& receiver);

// Fills one row of `width` pixels, one byte each, for its index counted from the top; answers
// false to stop encoding.
using GifRowProvider = std::function<bool(uint8_t* pixels, int32_t row_from_top)>;

// Writes the code size byte, the data sub-blocks and their terminator for an image whose rows
// the provider fills, in interlaced order when asked. `code_size` is 2 to 8 and every pixel
// below 2^code_size. Answers kGifLzwDone or kGifLzwStopped; raises the stream's write error.
WORD GifEncodeLZW(CodecStream& target, int code_size, int32_t width, int32_t height, bool interlaced,
                  const GifRowProvider& provider);
