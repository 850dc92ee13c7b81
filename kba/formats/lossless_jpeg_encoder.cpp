// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/lossless_jpeg_encoder.h"

#include <algorithm>
#include <array>

namespace {

// Difference categories 0 to 16 and a reserved symbol that keeps every real code from being
// all one bits.
constexpr int kCategories = 17;
constexpr int kSymbols = kCategories + 1;
constexpr int kLongestCode = 16;

// Marker codes.
constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kSof3 = 0xC3;
constexpr uint8_t kDht = 0xC4;
constexpr uint8_t kSos = 0xDA;

// The prediction difference as the standard takes it: modulo 2^16, in -32767..32768.
int Difference(int sample, int prediction) {
  int difference = (sample - prediction) & 0xFFFF;
  if (difference > 0x8000) difference -= 0x10000;
  return difference;
}

int Category(int difference) {
  int magnitude = difference < 0 ? -difference : difference;
  int bits = 0;
  while (magnitude > 0) {
    ++bits;
    magnitude >>= 1;
  }
  return bits;
}

// Visits every difference of the image in coding order.
template <typename Visit>
void ForEachDifference(const uint16_t* samples, int columns, int rows, int components, int precision, Visit visit) {
  const int row_length = columns * components;
  for (int y = 0; y < rows; ++y) {
    const uint16_t* row = samples + static_cast<size_t>(y) * row_length;
    for (int i = 0; i < row_length; ++i) {
      int prediction;
      if (i >= components) prediction = row[i - components];
      else if (y > 0) prediction = row[i - row_length];
      else prediction = 1 << (precision - 1);
      visit(Difference(row[i], prediction));
    }
  }
}

// The Huffman table of the counts: code lengths by the procedure of the standard's annex K,
// limited to 16 bits.
struct HuffmanTable {
  std::array<uint8_t, kLongestCode> lengthCounts{};  // codes of length 1 to 16
  std::vector<uint8_t> symbols;                     // by increasing code length
  std::array<uint16_t, kCategories> codes{};
  std::array<uint8_t, kCategories> sizes{};
};

HuffmanTable MakeTable(std::array<int64_t, kSymbols> frequency) {
  std::array<int, kSymbols> size{};
  std::array<int, kSymbols> others{};
  others.fill(-1);
  frequency[kCategories] = 1;  // the reserved symbol
  for (;;) {
    // The two least frequent live entries, the second-least being v2.
    int v1 = -1;
    int v2 = -1;
    for (int i = 0; i < kSymbols; ++i) {
      if (frequency[i] == 0) continue;
      if (v1 < 0 || frequency[i] <= frequency[v1]) {
        v2 = v1;
        v1 = i;
      } else if (v2 < 0 || frequency[i] <= frequency[v2]) {
        v2 = i;
      }
    }
    if (v2 < 0) break;
    frequency[v1] += frequency[v2];
    frequency[v2] = 0;
    for (++size[v1]; others[v1] >= 0; ++size[v1]) v1 = others[v1];
    others[v1] = v2;
    for (++size[v2]; others[v2] >= 0; ++size[v2]) v2 = others[v2];
  }
  std::array<int, 2 * kSymbols> bits{};
  for (int i = 0; i < kSymbols; ++i) {
    if (size[i] > 0) ++bits[size[i]];
  }
  // Codes longer than 16 bits move up the tree.
  for (int i = 2 * kSymbols - 1; i > kLongestCode; --i) {
    while (bits[i] > 0) {
      int j = i - 2;
      while (bits[j] == 0) --j;
      bits[i] -= 2;
      ++bits[i - 1];
      bits[j + 1] += 2;
      --bits[j];
    }
  }
  // The reserved symbol takes one of the longest codes.
  int longest = kLongestCode;
  while (bits[longest] == 0) --longest;
  --bits[longest];

  HuffmanTable table;
  for (int length = 1; length <= kLongestCode; ++length) {
    table.lengthCounts[length - 1] = static_cast<uint8_t>(bits[length]);
  }
  // The real symbols by increasing size (the reserved one has no code), then codes in that order.
  std::vector<std::pair<int, int>> order;
  for (int i = 0; i < kCategories; ++i) {
    if (size[i] > 0) order.emplace_back(size[i], i);
  }
  std::stable_sort(order.begin(), order.end());
  int at = 0;
  uint16_t code = 0;
  for (int length = 1; length <= kLongestCode; ++length) {
    for (int n = 0; n < bits[length]; ++n, ++at) {
      const int symbol = order[at].second;
      table.symbols.push_back(static_cast<uint8_t>(symbol));
      table.codes[symbol] = code++;
      table.sizes[symbol] = static_cast<uint8_t>(length);
    }
    code <<= 1;
  }
  return table;
}

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      byte_ = static_cast<uint8_t>(byte_ << 1 | (value >> i & 1));
      if (++filled_ == 8) Flush();
    }
  }

  // Pads the last byte with one bits.
  void Finish() {
    while (filled_ != 0) Put(1, 1);
  }

 private:
  void Flush() {
    out_.push_back(byte_);
    if (byte_ == 0xFF) out_.push_back(0);  // a data byte 0xFF is followed by a stuffed zero
    byte_ = 0;
    filled_ = 0;
  }

  std::vector<uint8_t>& out_;
  uint8_t byte_ = 0;
  int filled_ = 0;
};

void Put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void PutMarker(std::vector<uint8_t>& out, uint8_t marker) {
  out.push_back(0xFF);
  out.push_back(marker);
}

void PutHeaders(std::vector<uint8_t>& out, const HuffmanTable& table, int columns, int rows, int components,
                int precision) {
  PutMarker(out, kSoi);
  PutMarker(out, kSof3);
  Put16(out, 8 + 3 * components);
  out.push_back(static_cast<uint8_t>(precision));
  Put16(out, rows);
  Put16(out, columns);
  out.push_back(static_cast<uint8_t>(components));
  for (int c = 0; c < components; ++c) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0x11);  // no subsampling
    out.push_back(0);     // no quantisation in lossless coding
  }
  PutMarker(out, kDht);
  Put16(out, 2 + 1 + kLongestCode + static_cast<int>(table.symbols.size()));
  out.push_back(0);  // DC class, table 0
  out.insert(out.end(), table.lengthCounts.begin(), table.lengthCounts.end());
  out.insert(out.end(), table.symbols.begin(), table.symbols.end());
  PutMarker(out, kSos);
  Put16(out, 6 + 2 * components);
  out.push_back(static_cast<uint8_t>(components));
  for (int c = 0; c < components; ++c) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);  // every component uses table 0
  }
  out.push_back(1);  // predictor 1
  out.push_back(0);
  out.push_back(0);  // no point transform
}

}  // namespace

std::vector<uint8_t> EncodeLosslessJpeg(const uint16_t* samples, int columns, int rows, int components,
                                        int precision) {
  if (!samples || columns <= 0 || rows <= 0 || columns > 0xFFFF || rows > 0xFFFF || components < 1 ||
      components > 4 || precision < 2 || precision > 16) {
    return {};
  }
  std::array<int64_t, kSymbols> frequency{};
  ForEachDifference(samples, columns, rows, components, precision,
                    [&](int difference) { ++frequency[Category(difference)]; });
  const HuffmanTable table = MakeTable(frequency);
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(columns) * rows * components + 256);
  PutHeaders(out, table, columns, rows, components, precision);
  BitWriter writer(out);
  ForEachDifference(samples, columns, rows, components, precision, [&](int difference) {
    const int category = Category(difference);
    writer.Put(table.codes[category], table.sizes[category]);
    // Category 16 (a difference of 32768) has no extra bits.
    if (category == 0 || category == 16) return;
    const int bits = difference < 0 ? difference - 1 : difference;
    writer.Put(static_cast<uint32_t>(bits) & ((1u << category) - 1), category);
  });
  writer.Finish();
  PutMarker(out, kEoi);
  return out;
}
