// SPDX-License-Identifier: GPL-3.0-or-later
// The LZW encoder and decoder: round trips at every code size (with table resets), and
// damaged data that must end decoding cleanly.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kba/formats/tests/gif_test_support.h"

namespace {

struct Decoded {
  WORD status = 0;
  std::vector<uint8_t> pixels;  // rows from the top; 0xEE where no row came
  std::vector<int32_t> order;   // rows in the order they came
  bool terminated = false;
};

Decoded Decode(const std::string& data, int width, int height, bool interlaced) {
  MemoryStream stream(data);
  uint8_t code_size = 0;
  stream.stream()->read(stream.stream(), &code_size, 1);
  GifSubBlockReader blocks(*stream.stream());
  Decoded decoded;
  decoded.pixels.assign(static_cast<size_t>(width * height), 0xEE);
  decoded.status = GifDecodeLZW(blocks, code_size, width, height, interlaced, [&](const uint8_t* row, int32_t y) {
    std::copy_n(row, width, decoded.pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    decoded.order.push_back(y);
    return true;
  });
  uint8_t next = 0xAA;
  decoded.terminated = stream.stream()->read(stream.stream(), &next, 1) == 1 && next == 0;
  return decoded;
}

TEST(GifLzw, RoundTripsEveryCodeSizeAndRowOrder) {
  std::mt19937 random(7);
  for (int code_size = 2; code_size <= 8; ++code_size) {
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE(code_size * 10 + interlaced);
      // Enough noise to fill the code table several times, then long runs.
      const int width = 173;
      const int height = 151;
      std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
      for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>(i < pixels.size() / 2 ? random() % (1u << code_size) : (i / 997) % 3);
      }
      const Decoded decoded = Decode(GifImageData(code_size, width, height, pixels, interlaced), width, height,
                                     interlaced);
      EXPECT_EQ(decoded.status, kGifLzwDone);
      EXPECT_TRUE(decoded.terminated);  // the decoder stopped right after the end code's sub-block
      EXPECT_EQ(decoded.pixels, pixels);
    }
  }
}

TEST(GifLzw, InterlacedPassesSkipRowsBeyondTheImage) {
  EXPECT_EQ(GifInterlacedRow(0, 3), 0);
  EXPECT_EQ(GifInterlacedRow(1, 3), 2);
  EXPECT_EQ(GifInterlacedRow(2, 3), 1);
  const std::vector<int32_t> expected = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(GifInterlacedRow(i, 10), expected[static_cast<size_t>(i)]);
}

// Codes of the given widths packed least significant bit first into one sub-block.
std::string Codes(int code_size, const std::vector<std::pair<int, int>>& codes, bool terminate = true) {
  std::string data;
  uint32_t bits = 0;
  int count = 0;
  for (const auto& [code, width] : codes) {
    bits |= static_cast<uint32_t>(code) << count;
    count += width;
    while (count >= 8) {
      data += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  }
  if (count > 0) data += static_cast<char>(bits);
  std::string out(1, static_cast<char>(code_size));
  out += static_cast<char>(data.size()) + data;
  if (terminate) out += '\0';
  return out;
}

TEST(GifLzw, DamagedDataEndsCleanlyKeepingDecodedRows) {
  struct Case {
    const char* name;
    std::string data;
    WORD status;
    std::vector<uint8_t> pixels;
  };
  const uint8_t none = 0xEE;
  const std::vector<Case> cases = {
      {"first code not a clear code", Codes(2, {{1, 3}, {2, 3}, {5, 3}}), kGifLzwDone, {1, 2, none, none}},
      {"code past the table", Codes(2, {{4, 3}, {1, 3}, {7, 3}}), kGifLzwBadData, {1, none, none, none}},
      {"next code without a previous one", Codes(2, {{4, 3}, {6, 3}}), kGifLzwBadData, {none, none, none, none}},
      // The last four bits of padding read as one more code (a pixel 0) before the terminator.
      {"terminator before the end code", Codes(2, {{4, 3}, {1, 3}, {1, 3}, {3, 3}}), kGifLzwBadData, {1, 1, 3, 0}},
      {"stream ends inside the data", Codes(2, {{4, 3}, {2, 3}, {2, 3}}, false).substr(0, 2), kGifLzwBadData,
       {none, none, none, none}},
      {"code size too small", Codes(1, {{2, 2}, {3, 2}}), kGifLzwBadData, {none, none, none, none}},
      {"code size too large", Codes(9, {{512, 10}, {513, 10}}), kGifLzwBadData, {none, none, none, none}},
      {"more pixels than the image", Codes(2, {{1, 3}, {1, 3}, {1, 3}, {1, 4}, {1, 4}, {5, 4}}), kGifLzwDone,
       {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded decoded = Decode(c.data, 2, 2, false);
    EXPECT_EQ(decoded.status, c.status);
    // Rows come whole: a half-filled row is not handed out.
    std::vector<uint8_t> expected = c.pixels;
    for (size_t row = 0; row < 2; ++row) {
      if (expected[row * 2 + 1] == none) expected[row * 2] = none;
    }
    EXPECT_EQ(decoded.pixels, expected);
  }
}

}  // namespace
