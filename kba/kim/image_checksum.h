// SPDX-License-Identifier: GPL-3.0-or-later
// The content checksum of an image: a quick fingerprint of its pixel rows and colour table,
// cached in the image object until a pixel change clears it.
#pragma once

#include <cstdint>

#include "kba/kim.h"

struct tagKimImage;

// Computes the checksum of a live image under its lock, stores it in the image's checksum
// field and answers it; 0 for an invalid handle. A checksum of 0 reads as "not computed".
int32_t KimComputeImageChecksum(HIMAGE image);

// True when the two images hold the same bytes in everything the checksum covers (the
// stored row words and the colour-table entries); callers hold both images locked.
bool KimSameChecksumContent(const tagKimImage& first, const tagKimImage& second);
