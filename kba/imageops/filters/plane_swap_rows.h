// SPDX-License-Identifier: GPL-3.0-or-later
// Whole pixels of three samples copied with the first and third sample swapped (blue, green,
// red to red, green, blue and back), also only where a mask selects them, and one sample of
// each pixel taken out, a vector at a time on the processor's widest unit (the exchange of
// three-byte pixels by shuffles of 16 bytes on every unit).
#pragma once

#include <cstddef>
#include <cstdint>

// `pixels` pixels of three bytes.
void SwapOuterSamples8(const uint8_t* from, uint8_t* to, size_t pixels);
// The same into the pixels whose mask byte (one a pixel) is not 0; the others keep theirs.
void SwapOuterSamples8UnderMask(const uint8_t* from, uint8_t* to, const uint8_t* mask, size_t pixels);
// `pixels` pixels of three 16-bit samples.
void SwapOuterSamples16(const uint8_t* from, uint8_t* to, size_t pixels);
// Sample `sample` (0 to 2) of `pixels` pixels of three bytes, one byte each.
void TakeSample8(const uint8_t* from, uint8_t* to, size_t pixels, int sample);
