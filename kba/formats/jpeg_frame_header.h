// SPDX-License-Identifier: GPL-3.0-or-later
// The frame header of a JPEG file: its picture size and largest sampling factors, read from
// the markers without decoding anything.
#pragma once

#include <optional>
#include <string>

struct KimJpegFrame {
  int width = 0;
  int height = 0;
  int max_h_sampling = 1;
  int max_v_sampling = 1;

  // Whether the picture holds a whole number of blocks (8 pixels times the largest sampling
  // factor) in both directions, so that every lossless turn keeps all of it.
  bool WholeBlocks() const { return width % (8 * max_h_sampling) == 0 && height % (8 * max_v_sampling) == 0; }
};

// The frame header of the JPEG file at the UTF-8 path; empty when the file cannot be read, is
// not a JPEG file or has no frame header before its first scan.
std::optional<KimJpegFrame> KimReadJpegFrame(const std::string& path);
