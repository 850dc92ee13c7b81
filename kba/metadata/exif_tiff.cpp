// SPDX-License-Identifier: GPL-3.0-or-later
// The EXIF block in TIFF files that libtiff writes: the first-directory fields, and the EXIF
// and GPS sub-directories put in place after the file is closed.
#include <tiffio.h>

#include <algorithm>
#include <set>
#include <string>

#include "kba/kba_error.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"

namespace {

// Bytes of a directory entry and of the count before the entries.
constexpr uint32_t kEntrySize = 12;
// A directory chain longer than this is taken as damaged.
constexpr int kMaxDirectories = 65536;

std::string AsciiValue(const ExifEntry& entry) {
  const auto* text = reinterpret_cast<const char*>(entry.data.data());
  return std::string(text, std::find(text, text + entry.data.size(), '\0'));
}

double RationalValue(const ExifEntry& entry) {
  const uint32_t denominator = entry.Number(1);
  if (entry.data.size() < 8) return 0.0;
  uint32_t numerator = entry.Number(0);
  return denominator ? static_cast<double>(numerator) / denominator : 0.0;
}

int ReadAt(tagSTREAMCB* stream, uint32_t at, BYTE* bytes, int32_t count) {
  if (at > INT32_MAX || stream->seek(stream, static_cast<int32_t>(at), 0) != 0) return kKbaReadError;
  return stream->read(stream, bytes, count) == count ? kKbaOk : kKbaReadError;
}

int WriteAt(tagSTREAMCB* stream, uint32_t at, const BYTE* bytes, int32_t count) {
  if (at > INT32_MAX || stream->seek(stream, static_cast<int32_t>(at), 0) != 0) return kKbaWriteError;
  return stream->write(stream, bytes, count) == count ? kKbaOk : kKbaWriteError;
}

// Puts a pre-built sub-directory in place of the BYTE array entry at `entry_at`: the entry
// becomes a LONG pointer to the array's place and the tree is written there.
int PatchEntry(tagSTREAMCB* stream, uint32_t start, uint32_t entry_at, BYTE* raw, CVirtualIFD& tree, bool big) {
  const uint32_t count = ExifGet32(raw + 4, big);
  const uint32_t offset = ExifGet32(raw + 8, big);
  tree.SetByteOrder(big);
  std::vector<BYTE> bytes;
  if (count <= 4 || !tree.Serialize(bytes, offset) || bytes.size() > count) return kKbaWrongFormat;
  ExifPut16(raw + 2, kExifTypeLong, big);
  ExifPut32(raw + 4, 1, big);
  const int result = WriteAt(stream, start + entry_at, raw, kEntrySize);
  if (result != kKbaOk) return result;
  return WriteAt(stream, start + offset, bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace

void KimExifWriteTiffTags(tiff* handle, const CExifData* exif) {
  if (!handle || !exif) return;
  for (const uint16_t tag : {270, 271, 272, 305, 306, 315, 33432}) {
    const ExifEntry* entry = exif->FindMainTag(tag);
    if (entry && entry->type == kExifTypeAscii) TIFFSetField(handle, tag, AsciiValue(*entry).c_str());
  }
  for (const uint16_t tag : {kExifTagXResolution, kExifTagYResolution}) {
    const ExifEntry* entry = exif->FindMainTag(tag);
    if (entry && entry->type == kExifTypeRational) TIFFSetField(handle, tag, static_cast<float>(RationalValue(*entry)));
  }
  for (const uint16_t tag : {kExifTagResolutionUnit, kExifTagOrientation}) {
    const ExifEntry* entry = exif->FindMainTag(tag);
    if (entry && entry->type == kExifTypeShort) TIFFSetField(handle, tag, static_cast<uint16_t>(entry->Number()));
  }
}

int KimTiffPatchExifPointers(tagSTREAMCB* stream, uint32_t start, CVirtualIFD* exif, CVirtualIFD* gps) {
  if (!stream) return kKbaBadArgument;
  BYTE header[8];
  int result = ReadAt(stream, start, header, 8);
  if (result != kKbaOk) return result;
  if (header[0] != header[1] || (header[0] != 'I' && header[0] != 'M')) return kKbaWrongFormat;
  const bool big = header[0] == 'M';
  if (ExifGet16(header + 2, big) != 42) return kKbaWrongFormat;
  std::set<uint32_t> visited;
  for (uint32_t directory = ExifGet32(header + 4, big); directory != 0 && (exif || gps);) {
    if (!visited.insert(directory).second || visited.size() > kMaxDirectories) return kKbaWrongFormat;
    BYTE count_bytes[2];
    if ((result = ReadAt(stream, start + directory, count_bytes, 2)) != kKbaOk) return result;
    const uint32_t count = ExifGet16(count_bytes, big);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t entry_at = directory + 2 + i * kEntrySize;
      BYTE raw[kEntrySize];
      if ((result = ReadAt(stream, start + entry_at, raw, kEntrySize)) != kKbaOk) return result;
      const uint16_t tag = ExifGet16(raw, big);
      CVirtualIFD** tree = tag == kExifTagExifIFD ? &exif : tag == kExifTagGPSIFD ? &gps : nullptr;
      if (!tree || !*tree) continue;
      if ((result = PatchEntry(stream, start, entry_at, raw, **tree, big)) != kKbaOk) return result;
      *tree = nullptr;
    }
    BYTE next[4];
    if ((result = ReadAt(stream, start + directory + 2 + count * kEntrySize, next, 4)) != kKbaOk) return result;
    directory = ExifGet32(next, big);
  }
  return kKbaOk;
}
