// SPDX-License-Identifier: GPL-3.0-or-later
// Drives one decoder over arbitrary bytes in pieces and output windows whose sizes come from the
// input, as the streaming chain does, and traps when a decoder moves a cursor outside its window.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "klu/acquire/pdf/pdf_filter_decoders.h"

inline void DriveDecoder(CPDFFilterDecoder& decoder, const uint8_t* data, size_t size) {
  if (size < 2) return;
  const size_t piece = data[0] % 64 + 1, room = data[1] % 200 + 1;
  std::vector<uint8_t> input(data + 2, data + size), output(room);
  size_t at = 0, window = piece, written = 0;
  // A decoder that keeps bytes back for the next call gets a wider window, as the chain's
  // buffer fills behind its unread bytes; at the end of the input a call that moves nothing ends.
  while (written < (4u << 20)) {
    const size_t end = std::min(input.size(), at + window);
    PDFFilterWindow in{input.data(), input.data() + at, input.data() + end};
    PDFFilterWindow out{output.data(), output.data(), output.data() + room};
    decoder.Decode(in, out, end == input.size());
    if (in.cursor < input.data() + at || in.cursor > in.end) __builtin_trap();
    if (out.cursor < out.start || out.cursor > out.end) __builtin_trap();
    const bool moved = in.cursor != input.data() + at || out.cursor != out.start;
    written += static_cast<size_t>(out.cursor - out.start);
    at = static_cast<size_t>(in.cursor - input.data());
    if (!moved && end == input.size()) break;
    window = moved ? piece : window + piece;
  }
}
