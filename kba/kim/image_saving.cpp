// SPDX-License-Identifier: GPL-3.0-or-later
// The save entry points: into a stream through the format's stream writer, and into a file
// through the stream writer or, failing that, the format's row-by-row writer, with the
// earlier file kept as a backup until the new one is in place. A file save of an image
// without pixels writes only metadata: the XMP side-car of a camera RAW file, or the file's
// own image data copied with the image's metadata.
#include <cstdio>
#include <functional>
#include <new>
#include <string>

#include <unistd.h>

#include "kba/change_journal.h"
#include "kba/kba_error.h"
#include "kba/kim/file_replacement.h"
#include "kba/kim/image_object.h"
#include "kba/kim/older_saving.h"
#include "kba/kim/xmp_record_access.h"
#include "kba/kim_depth.h"
#include "kba/kim_formats.h"
#include "kba/kim_info_files.h"
#include "kba/kim_info_support.h"
#include "kba/kim_saving.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/metadata/image_pixels.h"
#include "kba/metadata/side_files.h"
#include "kba/runtime/last_error.h"
#include "platform/win/clock.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kTakeStoredSettings = 0x1;
constexpr UINT kInterlaced = 0x80;
constexpr UINT kTiffSignatureArea = 0x1000;
constexpr UINT kGreyModeA = 1;
constexpr UINT kGreyModeB = 2;
constexpr UINT kTiffColourVariant1 = 5;
constexpr UINT kOlderTiffColourVariant1 = 0x40;
constexpr UINT kLargestTiffCompression = 20;
constexpr UINT kUnwritableTiffCompression = 19;
constexpr UINT kChromaFull = 3;
constexpr size_t kLongestNarrowPath = 260;
constexpr UINT kOlderTiffBilevel = 8;
constexpr UINT kOlderTiffColourA = 16;
constexpr UINT kOlderTiffColourB = 64;

bool IsStreamWritable(UINT format_id) {
  switch (format_id) {
    case kKimFormatPCX: case kKimFormatTIFF: case kKimFormatBMP: case kKimFormatICO: case kKimFormatJPEG:
    case kKimFormatPNG: case kKimFormatHDP: case kKimFormatJXR: return true;
    default: return false;
  }
}

bool IsValidQuality(double quality) { return quality > 0 && quality <= 100; }

// Settings of a save: the image's stored ones without a record, or when the record asks for
// them and they name a format; otherwise the caller's record.
tagKbaFormatInfo EffectiveSettings(HIMAGE image, const tagKbaFormatInfo* given) {
  tagKbaFormatInfo settings{};
  settings.compression = KIM_COMPRESSION_NONE;
  settings.quality = KimGetDefaultJpegQuality();
  if (given && !(given->flags & kTakeStoredSettings)) return *given;
  tagKbaFormatInfo stored = settings;
  KbaGetFormatInfo(image, stored);
  if (!given || stored.format_id != 0) return stored;
  return *given;
}

// The settings as the writers take them: qualities and compression codes they cannot use
// are replaced by defaults.
tagKbaFormatInfo WriterSettings(tagKbaFormatInfo settings) {
  const bool jpeg_quality = settings.format_id == kKimFormatJPEG || settings.format_id == kKimFormatHDP ||
                            settings.format_id == kKimFormatJXR;
  if (settings.format_id == kKimFormatTIFF) {
    if (settings.compression < 1 || settings.compression > kLargestTiffCompression ||
        settings.compression == kUnwritableTiffCompression) {
      settings.compression = KIM_COMPRESSION_NONE;
    }
    const bool jpeg_compression =
        settings.compression == KIM_COMPRESSION_OLD_JPEG || settings.compression == KIM_COMPRESSION_JPEG;
    if (jpeg_compression && !IsValidQuality(settings.quality)) settings.quality = KimGetDefaultJpegQuality();
    settings.flags &= kTiffSignatureArea;
  }
  if (jpeg_quality && !IsValidQuality(settings.quality)) settings.quality = KimGetDefaultJpegQuality();
  return settings;
}

// Pushes what the C library still buffers to the disk; false when that fails, so a write
// that only fails when flushed is not taken for a success.
bool FlushStream(tagSTREAMCB& stream) {
  if ((stream.kind & kKimStreamKindMask) != kKimStreamFile) return true;
  auto* file = static_cast<FILE*>(stream.handle);
  return std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
}

// Writes the image into a new file at `path` through KimSaveImageToStream.
bool WriteFileThroughStream(const wchar_t* path, HIMAGE image, const tagKbaFormatInfo* settings,
                            KimProgressCallback progress, void* user) {
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(path, L"w+b", 0, &stream, 0)) {
    KbaSetLastError(kKbaCannotOpen);
    return false;
  }
  bool written = KimSaveImageToStream(&stream, image, settings, nullptr, progress, user) != 0;
  int32_t result = KbaGetLastError();
  if (written && !FlushStream(stream)) {
    result = kKbaWriteError;
    written = false;
  }
  KimCloseFileStream(&stream, 0);
  KbaSetLastError(result);  // the writer's result, not the close's
  return written;
}

// The older option word of a record's settings.
UINT OlderOption(const tagKbaFormatInfo& settings) {
  UINT option = KbaGetCompressionOld(settings.compression);
  if (settings.format_id == kKimFormatGIF && (settings.flags & kInterlaced)) option |= kInterlaced;
  return option;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The side-car save: the image's XMP record goes to "<name>.xmp" and the image file keeps its
// content. 1 also when there is no record to write; 0 with a write error when the side-car
// cannot be written, and the image file is then left as it was.
int SaveSideFile(const wchar_t* path, HIMAGE image) {
  const int result = KimWriteSideFileMetadata(image, path);
  if (result != kKbaOk) KbaSetLastError(result);
  return result == kKbaOk ? 1 : 0;
}

// The metadata-only save of any other format: the file's own image data, copied from the
// file as it is into `written`, with the image's metadata.
bool CopyWithMetadata(const wchar_t* source_path, const wchar_t* written, HIMAGE image, UINT format_id,
                      KimProgressCallback progress, void* user) {
  tagSTREAMCB source{};
  if (!KimOpenFileStream(source_path, L"rb", 0, &source, 0)) {
    KbaSetLastError(kKbaCannotOpen);
    return false;
  }
  tagSTREAMCB target{};
  if (!KimOpenFileStream(written, L"w+b", 0, &target, 0)) {
    KimCloseFileStream(&source, 0);
    KbaSetLastError(kKbaCannotOpen);
    return false;
  }
  int32_t result = KimStreamCopyWithInfo(&source, &target, image, format_id, nullptr, progress, user);
  if (result >= 0 && !FlushStream(target)) result = kKbaWriteError;
  KimCloseFileStream(&target, 0);
  KimCloseFileStream(&source, 0);
  KbaSetLastError(result);
  return result >= 0;
}

// After a file save: a DNG saved while its side-car is not used loses the side-car, which
// would otherwise be read in place of the new metadata; a side-car that stays is reported
// with the file.
void SettleSideFile(const wchar_t* path, UINT format_id) {
  const std::wstring side_file = KimXmpSideFilePath(path);
  if (!Exists(side_file)) return;
  if (format_id == kKimFormatDNG && !KimGetUseForDNGSidecarXMP()) {
    SetFileAttributesW(side_file.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileW(side_file.c_str())) KluJournalNotifyRemoveFileOrFolder(side_file.c_str(), 0, nullptr);
    return;
  }
  KluJournalNotifyChangeOrAddFileOrFolder(side_file.c_str(), 0, nullptr);
}

// The record of the older call's option word and quality, for the stream writers.
tagKbaFormatInfo SettingsFromOlderWords(WORD format_id, UINT option, WORD quality) {
  tagKbaFormatInfo settings{};
  settings.format_id = format_id;
  settings.compression = KIM_COMPRESSION_NONE;
  settings.quality = quality;
  switch (format_id) {
    case kKimFormatJPEG: settings.mode = option == 1 ? kGreyModeA : 0; break;
    case kKimFormatPNG:
      settings.flags = option & kInterlaced;
      settings.quality = quality >= 1 && quality <= 9 ? quality : 0;
      break;
    case kKimFormatTIFF: settings.mode = (option & kOlderTiffColourVariant1) ? kTiffColourVariant1 : 0; break;
    case kKimFormatHDP: case kKimFormatJXR: settings.chroma_subsampling = kChromaFull; break;
    default: break;
  }
  if (settings.quality == 0 && format_id != kKimFormatPNG) settings.quality = KimGetDefaultJpegQuality();
  return settings;
}

// Hands (done, total) of a writer to the older call's progress function.
int ForwardProgress(int done, int total, void* user) {
  const auto progress = reinterpret_cast<KimSaveProgressProc>(user);
  if (progress) progress(done, total);
  return 1;
}

// One write of KIMSaveImageW: the stream writer for the formats that have one, the
// row-by-row writer for the rest.
bool WriteOlderCall(const wchar_t* path, HIMAGE image, WORD format_id, UINT option, WORD quality,
                    KimSaveProgressProc progress) {
  if (!IsStreamWritable(format_id)) return KimSaveThroughOlderWriter(image, path, format_id, option, quality) == 0;
  const tagKbaFormatInfo settings = SettingsFromOlderWords(format_id, option, quality);
  return WriteFileThroughStream(path, image, &settings, &ForwardProgress, reinterpret_cast<void*>(progress));
}

// The new file of KimSaveImageToFileW: the stream writer first, then the older writer with
// the effective settings. Stores the settings that made the file in the image.
bool WriteImageFile(const wchar_t* path, HIMAGE image, const tagKbaFormatInfo* settings, KimProgressCallback progress,
                    void* user) {
  if (WriteFileThroughStream(path, image, settings, progress, user)) {
    if (settings) KbaSetFormatInfo(image, *settings);
    return true;
  }
  const tagKbaFormatInfo effective = EffectiveSettings(image, settings);
  if (effective.format_id == 0) return false;
  bool failed = false;
  const KimImageRef converted(KimConvertForFormat(image, static_cast<int32_t>(effective.format_id), &failed));
  if (failed) return false;
  const HIMAGE written = converted ? converted.Get() : image;
  const WORD code = KimSaveThroughOlderWriter(written, path, static_cast<int32_t>(effective.format_id),
                                              OlderOption(effective), static_cast<WORD>(effective.quality));
  if (code != KIM_OLD_OK) return false;
  KbaSetFormatInfo(image, effective);
  KbaSetLastError(kKbaOk);
  return true;
}

bool ReplaceFile(const wchar_t* path, const std::function<bool(const wchar_t*)>& write) {
  const KimReplaceResult result = KimReplaceFileContent(path, write);
  if (result == KimReplaceResult::kCannotOpen) KbaSetLastError(kKbaCannotOpen);
  return result == KimReplaceResult::kReplaced;
}

// The depth to which KIMSaveImageEx brings an image for a format, or 0 for none.
int32_t ExportDepth(WORD format_id, UINT option, int32_t bits) {
  switch (format_id) {
    case kKimFormatGIF: case kKimFormatWPG: return bits > 8 ? 8 : 0;
    case kKimFormatTIFF:
      if (option == kOlderTiffBilevel) return 1;
      return option == kOlderTiffColourA || option == kOlderTiffColourB ? 24 : 0;
    case kKimFormatJPEG: return 24;
    case kKimFormatTGA: return bits == 4 ? 8 : 0;
    default: return 0;
  }
}

// A copy of the image at the depth: an optimised palette for palette depths above 1 bit,
// else the plain depth conversion.
HIMAGE ExportCopy(HIMAGE image, int32_t depth) {
  if (depth > 1 && depth <= 8) {
    KimImageRef fresh(KIMCreateImageFast(KIMWidth(image), KIMHeight(image), static_cast<WORD>(depth), 1, nullptr));
    if (fresh && KIMFineColorConvert(fresh.Get(), image, 0, 1 << depth, 1, 0, nullptr, 0)) return fresh.Detach();
  }
  return KimReduceDepth(image, depth);
}

}  // namespace

int KimSaveImageToStream(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo* settings, HWND,
                         KimProgressCallback progress, void* user) {
  try {
    if (!stream || !image) {
      KbaSetLastError(kKbaBadArgument);
      return 0;
    }
    const KimImageLock object(image, kKimLockRead);
    if (!object) {
      KbaSetLastError(kKbaBadArgument);
      return 0;
    }
    const tagKbaFormatInfo effective = WriterSettings(EffectiveSettings(image, settings));
    if (effective.format_id == 0) return 0;
    const KimCodecEntries* entries = KimFindCodecEntries(static_cast<int32_t>(effective.format_id));
    if (!IsStreamWritable(effective.format_id) || (entries && !entries->write)) {
      KbaSetLastError(kKbaBadArgument);
      return 0;
    }
    if (!entries) {
      KbaSetLastError(kKbaUnsupported);
      return 0;
    }
    const int32_t result = entries->write(stream, image, &effective, progress, user);
    KbaSetLastError(result);
    return result >= 0 ? 1 : 0;
  } catch (...) {
    KbaSetLastError(kKbaOutOfMemory);
    return 0;
  }
}

int KimSaveImageToFileW(const wchar_t* path, HIMAGE image, const tagKbaFormatInfo* settings, HWND,
                        KimProgressCallback progress, void* user) {
  try {
    if (!path || !KimIsLiveImage(image)) {
      KbaSetLastError(kKbaBadArgument);
      return 0;
    }
    const UINT format_id = settings ? settings->format_id : EffectiveSettings(image, nullptr).format_id;
    if (format_id == 0) return 0;
    const bool pixels = KimHasImageBits(image) != 0;
    if (!pixels && KimWritesXMPSideFileOnly(format_id)) return SaveSideFile(path, image);
    const bool saved = ReplaceFile(path, [&](const wchar_t* written) {
      if (!pixels) return CopyWithMetadata(path, written, image, format_id, progress, user);
      return WriteImageFile(written, image, settings, progress, user);
    });
    if (!saved) return 0;
    SettleSideFile(path, format_id);
    return 1;
  } catch (...) {
    KbaSetLastError(kKbaOutOfMemory);
    return 0;
  }
}

WORD KIMSaveImageW(HIMAGE image, const wchar_t* path, WORD format_id, UINT option, WORD quality,
                   KimSaveProgressProc progress) {
  try {
    if (!image || !path || !KIMGetBits(image)) return 0;
    bool failed = false;
    const KimImageRef converted(KimConvertForFormat(image, format_id, &failed));
    if (failed) return 0;
    const HIMAGE written = converted ? converted.Get() : image;
    return ReplaceFile(path, [&](const wchar_t* target) {
      return WriteOlderCall(target, written, format_id, option, quality, progress);
    }) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

WORD KIMSaveImageA(HIMAGE image, const char* path, WORD format_id, UINT option, WORD quality,
                   KimSaveProgressProc progress) {
  try {
    if (!path) return 0;
    std::wstring wide = kp::Utf8ToWide(path);
    if (wide.size() >= kLongestNarrowPath) wide.resize(kLongestNarrowPath - 1);
    return KIMSaveImageW(image, wide.c_str(), format_id, option, quality, progress);
  } catch (...) {
    return 0;
  }
}

WORD KIMSaveImageEx(HIMAGE image, const char* path, WORD format_id, UINT option, WORD quality,
                    KimSaveProgressProc progress) {
  try {
    const int32_t depth = ExportDepth(format_id, option, KIMbpp(image));
    if (depth == 0 || depth == KIMbpp(image)) return KIMSaveImageA(image, path, format_id, option, quality, progress);
    const KimImageRef copy(ExportCopy(image, depth));
    return copy ? KIMSaveImageA(copy.Get(), path, format_id, option, quality, progress) : 0;
  } catch (...) {
    return 0;
  }
}
