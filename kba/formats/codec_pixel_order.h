// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel order of three-byte pixels: red, green, blue as files store them and blue, green, red
// as the bitmap core stores them, turned into each other by exchanging each pixel's first and
// third byte.
#pragma once

#include <cstdint>

// Exchanges the first and third byte of `pixels` three-byte pixels from `source` into
// `target`; the two are the same row or do not overlap. Vectors on the host's widest target.
void KimSwapFirstAndThird(const uint8_t* source, uint8_t* target, int64_t pixels);
// The same one pixel at a time: the reference the vector form is checked against.
void KimSwapFirstAndThirdScalar(const uint8_t* source, uint8_t* target, int64_t pixels);
