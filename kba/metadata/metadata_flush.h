// SPDX-License-Identifier: GPL-3.0-or-later
// Writing an image's metadata records into an existing file without touching its image data:
// a JPEG file gets new EXIF, XMP and Photoshop segments with every other byte copied as it
// was; a TIFF file keeps every byte and gets a new first directory (with the changed values
// and sub-directories) appended, to which its header then points.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win/types.h"

struct tagSTREAMCB;
class CExifData;
class PhotoInfo;
struct KimXMPData;

// The records whose content goes into a file. A null record leaves the file's block of that
// kind as it was.
struct MetadataRecords {
  const CExifData* exif = nullptr;
  const PhotoInfo* iptc = nullptr;
  const KimXMPData* xmp = nullptr;
};

// The marker and data of a JPEG segment.
struct MetadataSegment {
  BYTE marker = 0;
  std::vector<BYTE> data;
};

// The EXIF APP1, Photoshop APP13 (IPTC) and XMP APP1 segments of the records, in that order,
// each only when its record holds something; false when one does not fit a segment.
bool BuildMetadataSegments(const MetadataRecords& records, std::vector<MetadataSegment>& segments);

// Copies the JPEG file at the source's position to the destination with the records' EXIF
// APP1, XMP APP1 and Photoshop APP13 segments in place of the file's (at the place of the
// first of each kind; a new kind goes after the leading JFIF, EXIF and XMP segments), every
// other byte copied as it is. A record that serialises to nothing removes its segment. 0, or
// kKbaWrongFormat (not a JPEG file), kKbaFailed (a record does not fit its segment),
// kKbaReadError, kKbaWriteError or kKbaOutOfMemory.
int FlushJpegMetadata(tagSTREAMCB* source, tagSTREAMCB* destination, const MetadataRecords& records);

// Copies the classic TIFF file that the source holds from its start to the destination and
// appends a new first directory: the values of the EXIF block's first directory, its EXIF and
// GPS sub-directories (maker notes pointing at their original bytes), the IPTC block (tag
// 33723) and the XMP packet (tag 700); entries that did not change keep their original bytes,
// and the tags of the image structure are never changed. The header then points at the new
// directory, which chains to the directories after the old one; a file that already holds the
// records is copied as it is. 0, or kKbaWrongFormat,
// kKbaUnsupported (BigTIFF, or a file of 2 GiB or more), kKbaReadError, kKbaWriteError or
// kKbaOutOfMemory.
int FlushTiffMetadata(tagSTREAMCB* source, tagSTREAMCB* destination, const MetadataRecords& records);

// Rewrites a file: `rewrite` copies it from the source to the destination (a new file beside
// it), which then replaces it through the safe replacement; a failed rewrite leaves the file as
// it was. 0, or the rewrite's KbaError code (kKbaCannotOpen, kKbaWriteError when the
// replacement fails).
using StreamRewrite = std::function<int(tagSTREAMCB* source, tagSTREAMCB* destination)>;
int KimRewriteFileContent(const wchar_t* path, const StreamRewrite& rewrite);
