// SPDX-License-Identifier: GPL-3.0-or-later
// Rewriting the metadata of an HD Photo or JPEG XR file without decoding its image: the
// container is read into records (directories, their data, the EXIF directory as a tree and
// the coded image bytes), an operation changes the first directory, and the container is
// written anew with fresh offsets. The callers write into a temporary file and replace the
// file only after success.
#pragma once

#include <cstdint>
#include <span>

#include "kba/kim.h"

struct tagSTREAMCB;

// Puts the image's XMP packet, EXIF data, Make and Model into the container; without an image
// removes them and the padding. The entries of the first directory with a tag of `dropped` go
// as well. Answers 0 or a KbaError (also as the thread's error code).
int32_t KimHDPReplaceMetadata(tagSTREAMCB* input, tagSTREAMCB* output, HIMAGE image,
                              std::span<const uint16_t> dropped = {});
// Embeds the profile (its size from its header), or removes the embedded one when `profile`
// is null; with `keep` an embedded profile stays as it is.
int32_t KimHDPSetICCProfile(tagSTREAMCB* input, tagSTREAMCB* output, const BYTE* profile, bool keep);
// Lossless rotations and flips of HD Photo files are not offered: always kKbaUnsupported, so the
// lossless transform of the bitmap core fails for them instead of decoding and coding again.
int32_t KimTransformHDPLossless(tagSTREAMCB* input, tagSTREAMCB* output, int transform);
