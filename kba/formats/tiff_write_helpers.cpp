// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/tiff_write_helpers.h"

#include <algorithm>
#include <ctime>
#include <atomic>
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

#include "kba/formats/tiff_stream.h"
#include "kba/formats/tiff_writer.h"
#include "kba/kba_error.h"
#include "kba/kim_formats.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_io.h"

namespace {

constexpr uint16_t kExifTagColorSpace = 0xA001;
constexpr uint16_t kExifTagPixelXDimension = 0xA002;
constexpr uint16_t kExifTagPixelYDimension = 0xA003;
constexpr uint16_t kExifTagComponentsConfiguration = 0x9101;
constexpr uint16_t kExifColourUncalibrated = 0xFFFF;
constexpr uint32_t kTiffHeaderBytes = 8;
constexpr uint32_t kDirectoryEntryBytes = 12;

// libtiff knows 34665 and 34853 as one-value pointers and keeps its own definitions, so the
// pre-built sub-directories are written under these unused neighbours, which sort at the same
// place, and get their real tags after the file is closed.
constexpr uint32_t kExifPlaceholderTag = kTiffTagExif - 1;
constexpr uint32_t kGpsPlaceholderTag = kTiffTagGps - 1;
const TIFFFieldInfo kPlaceholderFields[] = {
    {kExifPlaceholderTag, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("ExifTagPlaceholder")},
    {kGpsPlaceholderTag, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("GPSTagPlaceholder")},
};

// The extender found when ours was installed; it stays for the life of the process. A handle
// opened on another thread while ours is being installed may miss it for one directory.
std::atomic<TIFFExtendProc> g_previous_extender{nullptr};

// The private definitions without 513 and 514: libtiff's old-style JPEG codec defines those two
// itself when a directory uses it, and a definition merged before it would take their place and
// break that codec. Elsewhere they are read as anonymous fields, as before any writer opened.
const std::vector<TIFFFieldInfo>& ExtenderFields() {
  static const std::vector<TIFFFieldInfo> fields = [] {
    std::vector<TIFFFieldInfo> kept;
    std::copy_if(std::begin(kTiffPrivateFields), std::end(kTiffPrivateFields), std::back_inserter(kept),
                 [](const TIFFFieldInfo& field) {
                   return field.field_tag != kTiffTagJpgStream && field.field_tag != kTiffTagJpgByteCount;
                 });
    return kept;
  }();
  return fields;
}

}  // namespace

void KimTIFFTagExtender(TIFF* handle) {
  const std::vector<TIFFFieldInfo>& fields = ExtenderFields();
  TIFFMergeFieldInfo(handle, fields.data(), static_cast<uint32_t>(fields.size()));
  if (const TIFFExtendProc previous = g_previous_extender.load()) previous(handle);
}

TIFF* KimTIFFOpenForWriting(tagSTREAMCB* stream, const char* mode) {
  static std::once_flag installed;
  std::call_once(installed, [] { g_previous_extender = TIFFSetTagExtender(&KimTIFFTagExtender); });
  return KimTIFFStreamOpen(stream, mode);
}

void KimTIFFClose(TIFF* handle) {
  if (handle) TIFFClose(handle);
}

int32_t TiffRewriteFirstDirectory(tagSTREAMCB* stream, const std::function<void(BYTE*, bool)>& change) {
  BYTE header[kTiffHeaderBytes];
  if (stream->seek(stream, 0, SEEK_SET) != 0 || stream->read(stream, header, 8) != 8) return kKbaReadError;
  const bool big = header[0] == 'M';
  const uint32_t directory = ExifGet32(header + 4, big);
  BYTE count_bytes[2];
  if (directory > INT32_MAX || stream->seek(stream, static_cast<int32_t>(directory), SEEK_SET) != 0 ||
      stream->read(stream, count_bytes, 2) != 2) {
    return kKbaReadError;
  }
  std::vector<BYTE> entries(ExifGet16(count_bytes, big) * size_t{kDirectoryEntryBytes});
  const auto length = static_cast<int32_t>(entries.size());
  if (stream->read(stream, entries.data(), length) != length) return kKbaReadError;
  for (size_t at = 0; at < entries.size(); at += kDirectoryEntryBytes) change(&entries[at], big);
  if (stream->seek(stream, static_cast<int32_t>(directory + 2), SEEK_SET) != 0 ||
      stream->write(stream, entries.data(), length) != length) {
    return kKbaWriteError;
  }
  return kKbaOk;
}

namespace {

void SetSubDirectory(TIFF* tiff, uint32_t tag, const std::vector<BYTE>& bytes) {
  TIFFSetField(tiff, tag, static_cast<uint32_t>(bytes.size()), bytes.data());
}

// Gives the placeholder entries of the first directory their real tags.
int32_t RestoreSubDirectoryTags(tagSTREAMCB* stream) {
  return TiffRewriteFirstDirectory(stream, [](BYTE* entry, bool big) {
    const uint16_t tag = ExifGet16(entry, big);
    if (tag == kExifPlaceholderTag) ExifPut16(entry, static_cast<uint16_t>(kTiffTagExif), big);
    if (tag == kGpsPlaceholderTag) ExifPut16(entry, static_cast<uint16_t>(kTiffTagGps), big);
  });
}

}  // namespace

int32_t TiffPatchExifSubDirectories(tagSTREAMCB* stream, TiffExifTrees& trees) {
  if (!trees.exif && !trees.gps) return kKbaOk;
  const int32_t restored = RestoreSubDirectoryTags(stream);
  if (restored != kKbaOk) return restored;
  if (stream->seek(stream, 0, SEEK_SET) != 0) return kKbaWriteError;
  return KimTiffPatchExifPointers(stream, 0, trees.exif.get(), trees.gps.get());
}

void TiffSetExifSubDirectories(TIFF* tiff, const CExifData& exif, TiffExifTrees& trees) {
  TIFFMergeFieldInfo(tiff, kPlaceholderFields, std::size(kPlaceholderFields));
  std::vector<BYTE> bytes;
  if (exif.HasExifIFD() && (trees.exif = exif.SerializeExifIFD(bytes, 0))) {
    SetSubDirectory(tiff, kExifPlaceholderTag, bytes);
  }
  bytes.clear();
  if (exif.HasGPSIFD() && (trees.gps = exif.SerializeGPSIFD(bytes, 0))) {
    SetSubDirectory(tiff, kGpsPlaceholderTag, bytes);
  }
}

void TiffSetDateTime(TIFF* handle) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  TIFFSetField(handle, TIFFTAG_DATETIME, TiffDateTimeText(local).c_str());
}

void TiffPrepareExif(CExifData& exif, uint32_t width, uint32_t height, bool compressed, bool components) {
  if (ExifEntry* orientation = exif.GetEntry(kExifTagOrientation)) orientation->SetNumber(kExifTypeShort, 1);
  if (compressed) {
    exif.SetEntry(ExifEntry(kExifTagPixelXDimension, kExifTypeLong, 1, &width));
    exif.SetEntry(ExifEntry(kExifTagPixelYDimension, kExifTypeLong, 1, &height));
  }
  if (!exif.HasTag(kExifTagColorSpace)) {
    exif.SetEntry(ExifEntry(kExifTagColorSpace, kExifTypeShort, 1, &kExifColourUncalibrated));
  }
  static constexpr BYTE kComponents[4] = {4, 5, 6, 0};
  if (components && compressed && !exif.HasTag(kExifTagComponentsConfiguration)) {
    exif.SetEntry(ExifEntry(kExifTagComponentsConfiguration, kExifTypeUndefined, 4, kComponents));
  }
}
