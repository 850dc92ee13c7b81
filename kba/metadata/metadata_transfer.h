// SPDX-License-Identifier: GPL-3.0-or-later
// Copying the metadata records of one image onto another.
#pragma once

#include "kba/kim.h"

// Replaces the target's EXIF data, IPTC record, XMP data (with its side-file record), maker-note
// list and cache data source by copies of the source's (a record the source lacks is removed),
// then rebuilds the target's metadata container over the new records: what the container
// holds of the target itself (size, path, settings) stays, the values restored from the disk
// cache come from the source's container. Nonzero when every copy succeeded; 0 for invalid
// images or the same image twice.
int KimTransferMetadata(HIMAGE source, HIMAGE target);
