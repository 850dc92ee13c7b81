// SPDX-License-Identifier: GPL-3.0-or-later
// The decoders of the encodings that PDF streams carry before image data: ASCII base-85, LZW,
// Flate and the PNG and TIFF predictors. Every decoder resumes at any byte of input and output.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <vector>

// One decoder's view of one buffer: the bytes from cursor to end are still to be decoded (input)
// or may be written (output).
struct PDFFilterWindow {
  uint8_t* start = nullptr;
  uint8_t* cursor = nullptr;
  uint8_t* end = nullptr;
};

// Status values of Decode.
constexpr int kPDFFilterNeedInput = 0;
constexpr int kPDFFilterOutputFull = 1;
constexpr int kPDFFilterNothingToDo = 2;
constexpr int kPDFFilterEndOfData = 666;
constexpr int kPDFFilterMalformed = -2;

class CPDFFilterDecoder {
 public:
  virtual ~CPDFFilterDecoder() = default;
  // `final`: the input window holds the last bytes of the stream.
  virtual int Decode(PDFFilterWindow& input, PDFFilterWindow& output, bool final) = 0;
};

class CPDFFilterDecoder_A85 : public CPDFFilterDecoder {
 public:
  int Decode(PDFFilterWindow& input, PDFFilterWindow& output, bool final) override;

 private:
  int Flush(PDFFilterWindow& output);
  int digits_ = 0;
  uint32_t value_ = 0;
};

class CPDFFilterDecoder_LZW : public CPDFFilterDecoder {
 public:
  explicit CPDFFilterDecoder_LZW(int earlyChange);
  int Decode(PDFFilterWindow& input, PDFFilterWindow& output, bool final) override;

 private:
  struct Entry {
    uint8_t last;
    uint8_t length;   // 255: 255 or more
    uint16_t prefix;  // 257: none
  };
  void Reset();
  bool WritePending(PDFFilterWindow& output);
  int DecodeCode(int code);

  std::array<Entry, 4097> table_{};
  int nextFree_ = 258, width_ = 9, previous_ = -1, earlyChange_;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
  bool ended_ = false;
  // The string of the last code, written out as the output makes room for it.
  std::array<uint8_t, 4097> pending_{};
  int pendingLength_ = 0, pendingWritten_ = 0;
};

class CPDFFilterDecoder_ZIP : public CPDFFilterDecoder {
 public:
  CPDFFilterDecoder_ZIP();
  ~CPDFFilterDecoder_ZIP() override;
  int Decode(PDFFilterWindow& input, PDFFilterWindow& output, bool final) override;

 private:
  z_stream stream_{};
  bool open_ = false;
};

class CPDFFilterDecoder_Predictor : public CPDFFilterDecoder {
 public:
  // Rows longer than this are not predicted: such a stream passes unchanged.
  static constexpr int64_t kMaxRowLength = 1 << 24;
  CPDFFilterDecoder_Predictor(int predictor, int columns, int colors, int bitsPerComponent);
  int Decode(PDFFilterWindow& input, PDFFilterWindow& output, bool final) override;

 private:
  uint8_t DecodeByte(uint8_t raw) const;
  bool png_, tiff_;
  int colors_;
  size_t rowLength_ = 0;
  std::vector<uint8_t> row_, previous_;
  size_t received_ = 0;
  bool expectType_;
  int rowType_ = 0;
};
