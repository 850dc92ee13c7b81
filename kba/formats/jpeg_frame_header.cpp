// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/jpeg_frame_header.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace {

// The start-of-frame markers: C0 to CF but the Huffman (C4), JPG (C8) and arithmetic
// conditioning (CC) markers.
bool IsFrameMarker(int marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsStandalone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

std::optional<KimJpegFrame> ParseFrame(std::istream& in, int length) {
  std::array<unsigned char, 6> fixed{};
  if (length < 8 || !in.read(reinterpret_cast<char*>(fixed.data()), fixed.size())) return std::nullopt;
  KimJpegFrame frame;
  frame.height = fixed[1] << 8 | fixed[2];
  frame.width = fixed[3] << 8 | fixed[4];
  const int components = fixed[5];
  if (length < 8 + 3 * components || components == 0) return std::nullopt;
  for (int i = 0; i < components; ++i) {
    std::array<unsigned char, 3> component{};
    if (!in.read(reinterpret_cast<char*>(component.data()), component.size())) return std::nullopt;
    frame.max_h_sampling = std::max(frame.max_h_sampling, component[1] >> 4);
    frame.max_v_sampling = std::max(frame.max_v_sampling, component[1] & 0x0F);
  }
  if (frame.width == 0 || frame.height == 0 || frame.max_h_sampling > 4 || frame.max_v_sampling > 4) {
    return std::nullopt;
  }
  return frame;
}

}  // namespace

std::optional<KimJpegFrame> KimReadJpegFrame(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (in.get() != 0xFF || in.get() != 0xD8) return std::nullopt;
  while (in) {
    if (in.get() != 0xFF) return std::nullopt;
    int marker = in.get();
    while (marker == 0xFF) marker = in.get();
    if (!in || marker == 0xD9 || marker == 0xDA) return std::nullopt;
    if (IsStandalone(marker)) continue;
    const int high = in.get(), low = in.get();
    if (!in) return std::nullopt;
    const int length = high << 8 | low;
    if (length < 2) return std::nullopt;
    if (IsFrameMarker(marker)) return ParseFrame(in, length);
    in.seekg(length - 2, std::ios::cur);
  }
  return std::nullopt;
}
