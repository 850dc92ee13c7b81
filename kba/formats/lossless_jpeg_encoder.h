// SPDX-License-Identifier: GPL-3.0-or-later
// A lossless JPEG encoder (the process of the JPEG standard's annex H): predictor 1, one
// Huffman table made for the data, any number of interleaved components of up to 16 bits.
// DNG files store their raw tiles this way.
#pragma once

#include <cstdint>
#include <vector>

// Encodes `rows` rows of `columns` pixels of `components` interleaved samples each (so a row
// holds columns x components values) with the sample precision `precision` (2 to 16 bits;
// every sample must fit it). Each sample is predicted from the one before it of the same
// component (the one above at the start of a row, half the range for the very first). Answers
// the whole stream from SOI to EOI; empty for arguments out of range.
std::vector<uint8_t> EncodeLosslessJpeg(const uint16_t* samples, int columns, int rows, int components,
                                        int precision);
