// SPDX-License-Identifier: GPL-3.0-or-later
// Copying the metadata records of one image onto another.
#pragma once

#include "kba/kim.h"

// Replaces the target's EXIF data, IPTC record, XMP data, maker-note list and cache data
// source by copies of the source's (a record the source lacks is removed), then rebuilds the
// target's metadata container. Nonzero when every copy succeeded; 0 for invalid images or the
// same image twice.
int KimTransferMetadata(HIMAGE source, HIMAGE target);
