// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the maker note that Canon cameras write into the EXIF block: a TIFF directory
// without a header of its own, in the block's byte order, whose value offsets count from the
// block's TIFF header. Every entry is checked against the note's bytes: an entry whose type is
// unknown or whose value lies outside the note is left out. A note that another program moved
// inside the block, leaving its offsets as they were, is read where it stands now.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/win/types.h"

class CExifData;
class KimMakerNoteList;

// The entries of a Canon maker note: `note` holds its `size` bytes, which stood at
// `note_offset` from the TIFF header. An empty list when no entry is readable; null when memory
// fails.
std::unique_ptr<KimMakerNoteList> KimParseCanonMakerNote(const BYTE* note, size_t size, uint32_t note_offset,
                                                         bool big_endian);

// The maker-note list of an EXIF block whose camera maker is Canon, or null when the block has
// no such note (another maker, no note, or a note that does not remember where it stood).
std::unique_ptr<KimMakerNoteList> KimReadMakerNotes(const CExifData& exif);
