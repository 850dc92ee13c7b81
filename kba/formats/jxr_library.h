// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge to jxrlib's bitstream decoder and encoder, which code the JPEG XR image data of
// HD Photo and JPEG XR files. The codecs parse and write the container themselves; this
// bridge reads a codestream through a codec stream at a given position into rows of a
// requested layout, and encodes rows into a codestream in memory. It is the only place that
// includes jxrlib's headers, whose short type and macro names would clash with ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CodecStream;

// The colour formats of the codestream and of the rows (jxrlib's numbering).
enum class JxrColour : int {
  kGrey = 0,
  kYuv420 = 1,
  kYuv422 = 2,
  kYuv444 = 3,
  kCmyk = 4,
  kChannels = 6,
  kRgb = 7,
  kRgbe = 8,
};

// The sample classes (jxrlib's numbering): 1 bit, 8, 16, 16 signed fixed point, 16 half,
// 32, 32 signed fixed point, 32 float, packed 5-5-5, packed 10-10-10, packed 5-6-5.
enum class JxrDepth : int {
  kBilevel = 0,
  k8 = 1,
  k16 = 2,
  k16Fixed = 3,
  k16Half = 4,
  k32 = 5,
  k32Fixed = 6,
  k32Float = 7,
  k555 = 8,
  k101010 = 9,
  k565 = 10,
};

// What the image header of a codestream says.
struct JxrCodestreamInfo {
  int64_t width = 0;
  int64_t height = 0;
  JxrColour colour = JxrColour::kGrey;  // the coded colour format
  int channels = 0;                     // coded channels without an alpha plane
  bool alphaPlane = false;              // an alpha plane is coded inside this codestream
};

// The layout of decoded or encoded rows.
struct JxrRowLayout {
  JxrColour colour = JxrColour::kRgb;
  JxrDepth depth = JxrDepth::k8;
  int bitsPerPixel = 24;
  bool rgbOrder = false;  // red first; else blue first (8-bit colour rows)
  bool withAlpha = false; // the alpha plane is decoded into, or encoded from, the last channel
};

// Decoded rows, top row first, `stride` bytes apart, in the memory file the decoder program
// wrote them into (see JxrDecodeRows).
struct JxrUnmap {
  size_t length = 0;
  void operator()(uint8_t* bytes) const;
};

struct JxrRows {
  std::unique_ptr<uint8_t[], JxrUnmap> bytes;
  int64_t width = 0;
  int64_t height = 0;
  int64_t stride = 0;

  // Maps `length` zeroed bytes (page-aligned).
  void Allocate(int64_t length);
  // Maps the first `length` bytes of the file; false when it cannot.
  bool Map(int fd, int64_t length);
  const uint8_t* Row(int64_t y) const { return bytes.get() + y * stride; }
};

// Reads the image header of the codestream that starts at `offset`; false when it is none.
bool JxrReadCodestreamInfo(CodecStream& stream, int64_t offset, JxrCodestreamInfo& info);

// The size of the buffer that JxrDecodeRows fills for an output of width x height pixels.
int64_t JxrRowBufferBytes(int64_t width, int64_t height, int bits_per_pixel);

// The answer of a decoding whose program did not end within the time limit and was stopped.
constexpr int kJxrDecodeTimedOut = -1000;

// Decodes the codestream at `offset` into rows of `layout`; with `quarter` the decoder's
// quarter-size output ((width + 3) / 4 x (height + 3) / 4). Answers 0 or jxrlib's negative
// code. `check_size` sees the output size and bytes first and may raise to refuse them.
// jxrlib faults on some damaged codestreams and allocates freely, so it decodes in the decoder
// program (jxrdecode, beside the module that holds this code), started anew for each
// codestream: the codestream goes to it in a memory file, and the rows come back in another
// whose size it cannot change. A program that fails or faults makes the decoding fail
// (WMP_errFail); one still running after the time limit (a minute) is killed, and the
// decoding answers kJxrDecodeTimedOut.
int JxrDecodeRows(CodecStream& stream, int64_t offset, const JxrRowLayout& layout, bool quarter, JxrRows& rows,
                  const std::function<void(int64_t width, int64_t height, int64_t bytes)>& check_size);

// For tests: the decoder program to start instead of the one beside the module, and the time
// limit in milliseconds instead of a minute (each unchanged when empty or 0). Set before any
// decoding.
void JxrSetDecoderForTests(const std::string& program, int64_t time_limit_ms);

// Decodes the codestream at `offset`, which must be of width x height pixels, into an image's
// bottom-up rows (`bits` is the bottom row, first in memory; rows `stride` bytes apart), as
// JxrDecodeRows does; jxrlib writes only the image's own pixels. Answers 0 or jxrlib's
// negative code.
int JxrDecodeIntoImage(CodecStream& stream, int64_t offset, const JxrRowLayout& layout, int64_t width, int64_t height,
                       uint8_t* bits, int64_t stride);

// How the encoder codes an image.
struct JxrEncodeSettings {
  int64_t width = 0;
  int64_t height = 0;
  JxrRowLayout rows;              // the rows handed over
  JxrColour coded = JxrColour::kYuv444;  // grey, 4:2:0, 4:2:2 or 4:4:4
  int quantisation = 1;           // 1 lossless, else one uniform index for all bands
  bool frequencyOrder = false;    // frequency-ordered bitstream with an index table
  bool wideArithmetic = false;    // 32-bit internal words, for 16-bit samples
};

// Fills `count` rows from `first_row` (counted from the top) into the buffer, `stride` bytes
// apart; answers false to stop the encoding.
using JxrRowSource = std::function<bool(int64_t first_row, int64_t count, uint8_t* rows, int64_t stride)>;

// Encodes rows in groups of 16 into a codestream. Answers 0, -6 when the source stopped, or
// jxrlib's negative code.
int JxrEncodeRows(const JxrEncodeSettings& settings, const JxrRowSource& source, std::vector<uint8_t>& codestream);
