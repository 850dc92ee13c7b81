// SPDX-License-Identifier: GPL-3.0-or-later
// The wanted sizes at which the JPEG benchmarks decode their 6000 x 4000 photo, in the
// benchmark's own process and in its decoding child.
#pragma once

// A preview: the photo is more than 8 times larger, so it decodes at 1/8.
constexpr int kPreviewWidth = 700;
constexpr int kPreviewHeight = 450;
// A half-size view: between twice and four times smaller, so it decodes at 1/2.
constexpr int kHalfWidth = 2400;
constexpr int kHalfHeight = 1600;
