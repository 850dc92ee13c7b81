// SPDX-License-Identifier: GPL-3.0-or-later
// Internals of the file transforms (kba/kim_file_transforms.h) that tests reach.
#pragma once

// Named steps at which tests make a transform die (KELVO_CRASH_AT, see crash_points.h).
inline constexpr char kKimStepTransformWritten[] = "transform-written";     // result in the work file
inline constexpr char kKimStepTransformBackedUp[] = "transform-backed-up";  // destination copied aside
inline constexpr char kKimStepTransformReplaced[] = "transform-replaced";   // result renamed over it
