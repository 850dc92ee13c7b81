// SPDX-License-Identifier: GPL-3.0-or-later
// Backing up, restoring and removing the metadata segments of JPEG files, and the EXIF
// segment's place.
#include "kba/kim_jpeg_markers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "kba/change_journal.h"
#include "kba/formats/jxr_container_rewriter.h"
#include "kba/formats/png_xmp.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_info_files.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/file_bytes.h"
#include "kba/metadata/guarded_call.h"
#include "kba/metadata/file_metadata.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/jpeg_segments.h"
#include "kba/metadata/memory_stream.h"
#include "kba/metadata/metadata_flush.h"
#include "kba/metadata/side_files.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/runtime/dialogs_library.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

constexpr BYTE kBackupEnd[] = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr BYTE kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";  // with its zero byte
constexpr size_t kExifHeaderSize = 6;                              // "Exif" and two zero bytes
constexpr int kDialogConfirmed = 1;

using RemoveDialog = int (*)(const char* file_name, tagJpegMarkerEntry* entries, int count);
using RestoreDialog = int (*)(const char* file_name, tagJpegMarkerEntry* entries, int count, int* option);

bool IsBackupFormat(UINT format) {
  static constexpr UINT kFormats[] = {kKimFormatTIFF, kKimFormatPNG, kKimFormatRAW, kKimFormatDNG, kKimFormatCRW,
                                      kKimFormatRAF,  kKimFormatHDP, 250,           260,           290};
  return std::find(std::begin(kFormats), std::end(kFormats), format) != std::end(kFormats);
}

void Append(std::vector<BYTE>& out, std::span<const BYTE> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

std::vector<BYTE> JpegBackup(const JpegFile& file) {
  std::vector<BYTE> backup;
  for (const JpegFileSegment& segment : file.head.segments)
    if (IsMetadataMarker(segment.marker)) Append(backup, segment.Whole(file.bytes));
  Append(backup, kBackupEnd);
  return backup;
}

// The segments built from the metadata of a file of another format.
bool MetadataBackup(const wchar_t* path, std::vector<BYTE>& backup) {
  const KimImageRef image(LoadMetadata(path));
  KimImageLock object(image.Get(), kKimLockRead);
  if (!object) return false;
  std::vector<MetadataSegment> segments;
  if (!BuildMetadataSegments({object->exif_data, object->iptc_data, object->xmp_data}, segments)) return false;
  for (const MetadataSegment& segment : segments) {
    const std::optional<std::vector<BYTE>> whole = MakeJpegSegment(segment.marker, segment.data);
    if (!whole) return false;
    Append(backup, *whole);
  }
  if (!segments.empty()) Append(backup, kBackupEnd);
  return true;
}

bool BackupContent(const wchar_t* photo, std::vector<BYTE>& backup) {
  const UINT format = KimGetFileFormatW(photo, 0);
  if (format == kKimFormatJPEG) {
    JpegFile file;
    if (!ReadJpegFile(photo, file)) return false;
    backup = JpegBackup(file);
    return true;
  }
  return IsBackupFormat(format) && MetadataBackup(photo, backup);
}

// The identifier of a segment: its first data bytes up to a zero byte, at most 31.
std::string IdentifierOf(std::span<const BYTE> data) {
  const auto end = std::find(data.begin(), data.begin() + static_cast<ptrdiff_t>(std::min<size_t>(data.size(), 31)),
                             BYTE{0});
  return std::string(data.begin(), end);
}

tagJpegMarkerEntry EntryOf(const JpegFileSegment& segment, const std::vector<BYTE>& file) {
  tagJpegMarkerEntry entry{};
  entry.code = static_cast<uint16_t>(0xFF00 | segment.marker);
  entry.length = static_cast<uint32_t>(segment.Data(file).size());
  entry.offset = static_cast<uint32_t>(segment.start);
  const std::string identifier = IdentifierOf(segment.Data(file));
  std::memcpy(entry.identifier, identifier.c_str(), identifier.size() + 1);
  return entry;
}

bool SameKind(const tagJpegMarkerEntry& a, const tagJpegMarkerEntry& b) {
  return a.code == b.code && std::strcmp(a.identifier, b.identifier) == 0;
}

// The metadata segments up to the first other segment.
std::vector<JpegFileSegment> LeadingSegments(const JpegHead& head) {
  std::vector<JpegFileSegment> leading;
  for (const JpegFileSegment& segment : head.segments) {
    if (!IsMetadataMarker(segment.marker)) break;
    leading.push_back(segment);
  }
  return leading;
}

std::string NarrowName(const wchar_t* path) { return kp::WideToUtf8(path); }

template <typename Dialog>
Dialog DialogOf(void* tagKbaDlgsInterface::*entry) {
  tagKbaDlgsInterface record;
  if (!KbaGetDlgsInterface(KbaGetDlgsLibrary(), record)) return nullptr;
  return reinterpret_cast<Dialog>(record.*entry);
}

// The photo with every backed-up segment in place of its own metadata segments.
bool RestoreAll(const wchar_t* photo, const JpegFile& file, const std::vector<BYTE>& backup,
                const std::vector<JpegFileSegment>& saved) {
  std::vector<std::span<const BYTE>> segments;
  for (const JpegFileSegment& segment : saved) segments.push_back(segment.Whole(backup));
  for (const JpegFileSegment& segment : file.head.segments)
    if (!IsMetadataMarker(segment.marker)) segments.push_back(segment.Whole(file.bytes));
  return ReplaceJpegFile(photo, file, segments);
}

int32_t StateOf(const tagJpegMarkerEntry& saved, std::span<const BYTE> data, const JpegFile& file) {
  int32_t state = kJpegMarkerMissing;
  for (const JpegFileSegment& segment : file.head.segments) {
    if (!IsMetadataMarker(segment.marker) || !SameKind(EntryOf(segment, file.bytes), saved)) continue;
    const std::span<const BYTE> own = segment.Data(file.bytes);
    if (std::equal(own.begin(), own.end(), data.begin(), data.end())) return kJpegMarkerSame;
    state = kJpegMarkerChanged;
  }
  return state;
}

// The chosen backed-up segments take the place of the photo's first segment of their kind
// (whose other segments of that kind go); the others are added after the leading metadata
// segments.
bool RestoreChosen(const wchar_t* photo, const JpegFile& file, const std::vector<BYTE>& backup,
                   const std::vector<JpegFileSegment>& saved) {
  const auto dialog = DialogOf<RestoreDialog>(&tagKbaDlgsInterface::restore_jpeg_markers_dialog);
  if (!dialog) return false;
  std::vector<tagJpegMarkerEntry> entries;
  for (const JpegFileSegment& segment : saved) {
    tagJpegMarkerEntry entry = EntryOf(segment, backup);
    entry.state = StateOf(entry, segment.Data(backup), file);
    entry.checked = entry.state != kJpegMarkerSame;
    entries.push_back(entry);
  }
  int option = 0;
  if (dialog(NarrowName(photo).c_str(), entries.data(), static_cast<int>(entries.size()), &option) != kDialogConfirmed)
    return false;
  std::vector<std::span<const BYTE>> segments;
  std::vector<bool> placed(entries.size(), false);
  const size_t leading = LeadingSegments(file.head).size();
  for (size_t i = 0; i <= file.head.segments.size(); ++i) {
    if (i == leading) {
      for (size_t e = 0; e < entries.size(); ++e)
        if (entries[e].checked && entries[e].state == kJpegMarkerMissing) segments.push_back(saved[e].Whole(backup));
    }
    if (i == file.head.segments.size()) break;
    const JpegFileSegment& own = file.head.segments[i];
    const tagJpegMarkerEntry own_entry = EntryOf(own, file.bytes);
    const auto chosen = std::find_if(entries.begin(), entries.end(), [&](const tagJpegMarkerEntry& entry) {
      return entry.checked && entry.state != kJpegMarkerMissing && SameKind(entry, own_entry);
    });
    if (!IsMetadataMarker(own.marker) || chosen == entries.end()) {
      segments.push_back(own.Whole(file.bytes));
      continue;
    }
    const size_t index = static_cast<size_t>(chosen - entries.begin());
    if (!placed[index]) segments.push_back(saved[index].Whole(backup));
    placed[index] = true;
  }
  return ReplaceJpegFile(photo, file, segments);
}

// Puts the EXIF and IPTC blocks of the backup into a file of another format and the XMP
// packet into its side file.
bool RestoreIntoMetadata(const wchar_t* photo, const std::vector<BYTE>& backup,
                         const std::vector<JpegFileSegment>& saved) {
  const KimImageRef image(LoadMetadata(photo));
  const std::vector<BYTE>* xmp_packet = nullptr;
  std::vector<BYTE> packet;
  {
    KimImageLock object(image.Get(), kKimLockWrite);
    if (!object) return false;
    for (const JpegFileSegment& segment : saved) {
      const std::span<const BYTE> data = segment.Data(backup);
      if (IsExifSegment(segment, backup)) {
        MemoryStreamScope stream(data.data() + kExifHeaderSize, static_cast<uint32_t>(data.size() - kExifHeaderSize));
        CExifData* exif = nullptr;
        if (!stream || ExifLoadFromStream(stream.stream(), &exif) != 0) return false;
        delete object->exif_data;
        object->exif_data = exif;
      } else if (segment.marker == 0xED) {
        std::unique_ptr<PhotoInfo> iptc = KimIPTCFromPhotoshopSegment(data.data(), static_cast<uint32_t>(data.size()));
        if (!iptc) return false;
        delete object->iptc_data;
        object->iptc_data = iptc.release();
      } else if (segment.marker == 0xE1 && data.size() >= sizeof kXmpSignature &&
                 std::equal(std::begin(kXmpSignature), std::end(kXmpSignature), data.begin())) {
        packet.assign(data.begin() + sizeof kXmpSignature, data.end());
        xmp_packet = &packet;
      }
    }
    // The records go into the file; the file's own XMP packet stays as it was.
    delete object->xmp_data;
    object->xmp_data = nullptr;
  }
  if (!KimInfoFlushW(image.Get(), photo)) return false;
  return !xmp_packet || ReplaceWholeFile(KimXmpSideFilePath(photo).c_str(), *xmp_packet);
}

bool Restore(const wchar_t* photo, const wchar_t* backup_path, int all) {
  std::vector<BYTE> backup;
  if (!ReadWholeFile(backup_path, backup)) return false;
  const std::optional<std::vector<JpegFileSegment>> saved = ReadMarkerBackup(backup);
  if (!saved) return false;
  const UINT format = KimGetFileFormatW(photo, 0);
  if (format != kKimFormatJPEG) return IsBackupFormat(format) && RestoreIntoMetadata(photo, backup, *saved);
  JpegFile file;
  if (!ReadJpegFile(photo, file)) return false;
  return all ? RestoreAll(photo, file, backup, *saved) : RestoreChosen(photo, file, backup, *saved);
}

// Removes the segments of the chosen kinds from one file; a file without them stays as it is.
bool RemoveChosen(const wchar_t* path, const std::vector<tagJpegMarkerEntry>& chosen) {
  JpegFile file;
  if (!ReadJpegFile(path, file)) return false;
  std::vector<std::span<const BYTE>> segments;
  for (const JpegFileSegment& segment : file.head.segments) {
    const tagJpegMarkerEntry entry = EntryOf(segment, file.bytes);
    const bool remove = IsMetadataMarker(segment.marker) &&
                        std::any_of(chosen.begin(), chosen.end(), [&](const auto& c) { return SameKind(c, entry); });
    if (!remove) segments.push_back(segment.Whole(file.bytes));
  }
  return segments.size() == file.head.segments.size() || ReplaceJpegFile(path, file, segments);
}

std::vector<std::wstring> SplitPaths(const wchar_t* paths, int count) {
  std::vector<std::wstring> list;
  for (const wchar_t* at = paths; *at && static_cast<int>(list.size()) < count; at += list.back().size() + 1)
    list.emplace_back(at);
  return list;
}

// `failed`, when given, holds one entry per listed file: 1 for a file that could not be rewritten.
bool Remove(const wchar_t* paths, int count, KimProgressCallback progress, void* data, int* failed) {
  const std::vector<std::wstring> files = SplitPaths(paths, count);
  JpegFile first;
  if (files.empty() || !ReadJpegFile(files.front().c_str(), first)) return false;
  const auto dialog = DialogOf<RemoveDialog>(&tagKbaDlgsInterface::remove_jpeg_markers_dialog);
  if (!dialog) return false;
  std::vector<tagJpegMarkerEntry> entries;
  for (const JpegFileSegment& segment : LeadingSegments(first.head)) entries.push_back(EntryOf(segment, first.bytes));
  if (dialog(NarrowName(files.front().c_str()).c_str(), entries.data(), static_cast<int>(entries.size())) !=
      kDialogConfirmed)
    return false;
  std::erase_if(entries, [](const tagJpegMarkerEntry& entry) { return !entry.checked; });
  bool all_done = true;
  for (size_t i = 0; i < files.size(); ++i) {
    const bool done = RemoveChosen(files[i].c_str(), entries);
    if (failed) failed[i] = done ? 0 : 1;
    all_done = done && all_done;
    if (progress && progress(static_cast<int>(i + 1), static_cast<int>(files.size()), data) < 0) break;
  }
  return all_done;
}

bool FixExifPosition(const wchar_t* path) {
  JpegFile file;
  if (!ReadJpegFile(path, file)) return false;
  const auto& segments = file.head.segments;
  const auto exif = std::find_if(segments.begin(), segments.end(),
                                 [&](const JpegFileSegment& segment) { return IsExifSegment(segment, file.bytes); });
  const size_t expected = !segments.empty() && IsJfifSegment(segments.front(), file.bytes) ? 1 : 0;
  if (exif == segments.end() || static_cast<size_t>(exif - segments.begin()) == expected) return true;
  std::vector<std::span<const BYTE>> order;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i == expected) order.push_back(exif->Whole(file.bytes));
    if (segments.begin() + static_cast<ptrdiff_t>(i) != exif) order.push_back(segments[i].Whole(file.bytes));
  }
  return ReplaceJpegFile(path, file, order);
}

bool RemoveJpegExif(const wchar_t* path) {
  JpegFile file;
  if (!ReadJpegFile(path, file)) return false;
  std::vector<std::span<const BYTE>> segments;
  for (const JpegFileSegment& segment : file.head.segments)
    if (!IsExifSegment(segment, file.bytes)) segments.push_back(segment.Whole(file.bytes));
  return segments.size() == file.head.segments.size() || ReplaceJpegFile(path, file, segments);
}

// The tags of a TIFF file's first directory that EXIF adds: the descriptive texts and times
// of the camera, author and software, the Windows texts, the print settings and the EXIF and
// GPS sub-directories. Tags that describe the image (its layout, resolution, orientation,
// colours, pages) are the image's own and stay.
constexpr uint16_t kTiffExifTags[] = {270, 271, 272, 305, 306, 315, 316, 18246, 18249, 33432, 34665, 34853,
                                      0x9C9B, 0x9C9C, 0x9C9D, 0x9C9E, 0x9C9F, 50341};

// Removes those tags through the TIFF flush; the IPTC and XMP records stay as the file holds
// them, and every other byte of the file stays where it is.
bool RemoveTiffExif(const wchar_t* path) {
  const KimImageRef image(LoadMetadata(path));
  {
    KimImageLock object(image.Get(), kKimLockWrite);
    if (!object) return false;
    if (!object->exif_data) return true;
    for (const uint16_t tag : kTiffExifTags) object->exif_data->RemoveMainTag(tag);
    delete object->iptc_data;
    object->iptc_data = nullptr;
    delete object->xmp_data;
    object->xmp_data = nullptr;
  }
  return KimInfoFlushW(image.Get(), path) != 0;
}

// A PNG file loses its EXIF chunks, every other chunk staying byte for byte; a file without
// them is not rewritten.
bool RemovePngExif(const wchar_t* path) {
  int32_t scanned = kKbaFailed;
  int removed = 0;
  const int result = KimRewriteFileContent(path, [&](tagSTREAMCB* source, tagSTREAMCB* destination) {
    scanned = PngRemoveExifChunks(source, destination, &removed);
    return scanned == kKbaOk && removed == 0 ? kKbaFailed : scanned;
  });
  return result == kKbaOk || (scanned == kKbaOk && removed == 0);
}

// The namespaces whose properties repeat EXIF tags.
constexpr const char* kExifNamespaces[] = {"http://ns.adobe.com/exif/1.0/", "http://ns.adobe.com/exif/1.0/aux/",
                                           "http://ns.adobe.com/tiff/1.0/", "http://cipa.jp/exif/1.0/"};

// Removes the EXIF properties from the image's ".xmp" side file; a side file without them,
// or none, stays as it is.
bool RemoveSideFileExif(const wchar_t* path) {
  const std::wstring side_path = KimXmpSideFilePath(path);
  if (GetFileAttributesW(side_path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(side_path.c_str(), bytes)) return false;
  const std::unique_ptr<KimXMPData> xmp = KimXMPData::Create(bytes.data(), static_cast<int32_t>(bytes.size()));
  if (!xmp) return false;
  bool removed = false;
  for (const char* ns : kExifNamespaces) removed = xmp->RemoveNamespace(ns) || removed;
  if (!removed) return true;
  std::vector<BYTE> packet;
  return xmp->SerializeSideFile(packet) && ReplaceWholeFile(side_path.c_str(), packet);
}

// An HD Photo or JPEG XR file loses its EXIF directory, Make and Model, the entries of its
// first directory that EXIF adds (those of TIFF files) and the EXIF properties of its XMP
// packet; its image data, profile and other properties stay.
bool RemoveHdPhotoExif(const wchar_t* path) {
  const KimImageRef image(LoadMetadata(path));
  {
    KimImageLock object(image.Get(), kKimLockWrite);
    if (!object) return false;
    delete object->exif_data;
    object->exif_data = nullptr;
    if (object->xmp_data) {
      for (const char* ns : kExifNamespaces) object->xmp_data->RemoveNamespace(ns);
    }
  }
  return KimRewriteFileContent(path, [&image](tagSTREAMCB* source, tagSTREAMCB* destination) {
           return KimHDPReplaceMetadata(source, destination, image.Get(), kTiffExifTags);
         }) == kKbaOk;
}

// Camera RAW files (DNG included) are never rewritten: their metadata lives in the side file,
// where the library reads it from; without side files they are refused.
bool RemoveExif(const wchar_t* path) {
  const UINT format = KimGetFileFormatW(path, 0);
  if (IsDigitalCameraRaw(format)) {
    const bool side_file = KimGetReadFromAdobeXMP() && (format != kKimFormatDNG || KimGetUseForDNGSidecarXMP());
    return side_file && RemoveSideFileExif(path);
  }
  // A side file beside other files is not theirs (the library reads none for them): it may
  // belong to a camera RAW file of the same name, so it is left alone.
  if (format == kKimFormatJPEG) return RemoveJpegExif(path);
  if (format == kKimFormatTIFF) return RemoveTiffExif(path);
  if (format == kKimFormatPNG) return RemovePngExif(path);
  if (format == kKimFormatHDP || format == kKimFormatJXR) return RemoveHdPhotoExif(path);
  return false;
}

}  // namespace

int KbaJPGMarkerBackupW(const wchar_t* photo, const wchar_t* backup) {
  return GuardedCall([&] {
    std::vector<BYTE> content;
    if (!photo || !backup || !BackupContent(photo, content)) return false;
    SetFileAttributesW(backup, FILE_ATTRIBUTE_NORMAL);
    if (!ReplaceWholeFile(backup, content)) return false;
    SetFileAttributesW(backup, FILE_ATTRIBUTE_HIDDEN);
    return true;
  });
}

int KbaJPGMarkerRestoreW(const wchar_t* photo, const wchar_t* backup, int all) {
  return GuardedCall([&] { return photo && backup && Restore(photo, backup, all); });
}

int KbaJPGMarkerRemoveW(const wchar_t* paths, int count, KimProgressCallback progress, void* data) {
  return KbaJPGMarkerRemoveCheckedW(paths, count, progress, data, nullptr);
}

int KbaJPGMarkerRemoveCheckedW(const wchar_t* paths, int count, KimProgressCallback progress, void* data,
                               int* failed) {
  if (failed && count > 0) std::fill_n(failed, count, 0);
  return GuardedCall([&] { return paths && count > 0 && Remove(paths, count, progress, data, failed); });
}

int KbaExifJPGMarkerPositionFixW(const wchar_t* path) {
  return GuardedCall([&] { return path && FixExifPosition(path); });
}

int KbaExifRemoveW(const wchar_t* path) {
  return GuardedCall([&] { return path && RemoveExif(path); });
}
