// SPDX-License-Identifier: GPL-3.0-or-later
// Building and taking apart RIFF WAVE bytes in the sound tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/wave_format.h"

namespace kbadlgs_test {

inline std::string Le32(uint32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(value >> (8 * i));
  return out;
}

inline std::string Le16(uint16_t value) { return std::string{static_cast<char>(value), static_cast<char>(value >> 8)}; }

// A chunk: id, the given length field (the body's size unless told), the body and a pad byte
// when the body is odd.
inline std::string Chunk(std::string_view id, std::string_view body, int64_t length = -1) {
  return std::string(id) + Le32(static_cast<uint32_t>(length < 0 ? body.size() : length)) + std::string(body) +
         std::string(body.size() & 1, '\0');
}

// The 16 bytes of a PCM "fmt " body.
inline std::string PcmFormat(int channels, int rate, int bits) {
  const int block = channels * bits / 8;
  return Le16(WAVE_FORMAT_PCM) + Le16(channels) + Le32(rate) + Le32(rate * block) + Le16(block) + Le16(bits);
}

// "RIFF", a length of everything after it and "WAVE", then the chunks.
inline std::string RiffWave(std::string_view chunks) {
  return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + std::string(chunks);
}

// The body of the first chunk of an id in a RIFF file; npos offset (empty) when absent.
struct FoundChunk {
  size_t offset = std::string::npos;  // of the chunk header
  std::string body;
};
inline FoundChunk FindChunk(const std::string& file, std::string_view id) {
  for (size_t at = 12; at + 8 <= file.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(file.data() + at + 4);
    const size_t length = p[0] | p[1] << 8 | p[2] << 16 | static_cast<size_t>(p[3]) << 24;
    if (std::string_view(file).substr(at, 4) == id) return {at, file.substr(at + 8, length)};
    at += 8 + length + (length & 1);
  }
  return {};
}

}  // namespace kbadlgs_test
