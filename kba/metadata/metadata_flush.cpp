// SPDX-License-Identifier: GPL-3.0-or-later
// Writing an image's metadata into its file: the format is told from the file's first bytes,
// and the rewrite goes through the safe file replacement. The metadata of a camera RAW image
// goes into its XMP side file instead.
#include <cstring>
#include <functional>

#include "kba/formats/jxr_container_rewriter.h"
#include "kba/kba_error.h"
#include "kba/kim/file_access_scopes.h"
#include "kba/kim/file_replacement.h"
#include "kba/kim/image_object.h"
#include "kba/kim/xmp_record_access.h"
#include "kba/kim_formats.h"
#include "kba/kim_info_files.h"
#include "kba/kim_info_support.h"
#include "kba/kim_png.h"
#include "kba/kim_streams.h"
#include "kba/metadata/metadata_flush.h"
#include "kba/metadata/side_files.h"
#include "kba/runtime/last_error.h"

namespace {

enum class FileKind { kUnknown, kJpeg, kTiff, kPng, kHdPhoto };

FileKind KindOf(const BYTE* head) {
  static constexpr BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (head[0] == 0xFF && head[1] == 0xD8) return FileKind::kJpeg;
  if (std::memcmp(head, kPngSignature, sizeof kPngSignature) == 0) return FileKind::kPng;
  // HD Photo and JPEG XR files share TIFF's byte order mark, with their own magic byte.
  if (head[0] == 'I' && head[1] == 'I' && head[2] == 0xBC) return FileKind::kHdPhoto;
  if (head[0] == head[1] && (head[0] == 'I' || head[0] == 'M')) return FileKind::kTiff;
  return FileKind::kUnknown;
}

// The kind of the file at the path from its first bytes; kKbaCannotOpen when it cannot be read.
int SniffFile(const wchar_t* path, FileKind& kind) {
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(path, L"rb", 0, &stream, 1)) return kKbaCannotOpen;
  BYTE head[8] = {};
  const bool read = stream.read(&stream, head, sizeof head) == sizeof head;
  KimCloseFileStream(&stream, 1);
  kind = read ? KindOf(head) : FileKind::kUnknown;
  return kKbaOk;
}

// Runs the rewrite from the file at `path` into the new file at `temporary`.
int RewriteInto(const wchar_t* path, const wchar_t* temporary, const StreamRewrite& rewrite) {
  tagSTREAMCB source{};
  if (!KimOpenFileStream(path, L"rb", 0, &source, 1)) return kKbaCannotOpen;
  KimFileStreamScope close_source(&source);
  tagSTREAMCB destination{};
  if (!KimOpenFileStream(temporary, L"wb", 0, &destination, 1)) return kKbaCannotOpen;
  KimFileStreamScope close_destination(&destination);
  return rewrite(&source, &destination);
}


// Copies the file of the kind from the source to the destination with the image's metadata.
int RewriteStream(FileKind kind, HIMAGE image, tagSTREAMCB* source, tagSTREAMCB* destination) {
  if (kind == FileKind::kPng) return PngReplaceXMPChunk(source, destination, image);
  if (kind == FileKind::kHdPhoto) return KimHDPReplaceMetadata(source, destination, image);
  KimImageLock object(image, kKimLockRead);
  if (!object) return kKbaBadArgument;
  const MetadataRecords records{object->exif_data, object->iptc_data, object->xmp_data};
  if (kind == FileKind::kJpeg) return FlushJpegMetadata(source, destination, records);
  if (kind == FileKind::kTiff) return FlushTiffMetadata(source, destination, records);
  return kKbaUnsupported;
}

// The format of the file being rewritten, else the image's: the file's bytes are what a
// flush changes, so a camera RAW file is never taken for a TIFF file, whatever image (a
// metadata edit, another file's picture) brings the metadata.
UINT FormatOf(HIMAGE image, const wchar_t* path) {
  if (const UINT file_format = KimGetFileFormatW(path, 0); file_format != 0) return file_format;
  KimImageLock object(image, kKimLockRead);
  return object ? object->format.format_id : 0;
}

int Flush(HIMAGE image, const wchar_t* path) {
  if (!image || !path || !KimIsLiveImage(image)) return kKbaBadArgument;
  const UINT format = FormatOf(image, path);
  // A camera RAW file keeps its bytes: its XMP packet goes into its side file, where it is read from.
  if (KimWritesXMPSideFileOnly(format)) return KimWriteSideFileMetadata(image, path);
  // Other camera RAW files are never rewritten; only DNG files keep to TIFF's layout.
  if (IsDigitalCameraRaw(format) && format != kKimFormatDNG) return kKbaUnsupported;
  FileKind kind = FileKind::kUnknown;
  if (const int result = SniffFile(path, kind); result != kKbaOk) return result;
  if (kind == FileKind::kUnknown) return kKbaUnsupported;
  // A PNG file holds only the XMP packet of the records.
  if (kind == FileKind::kPng && !KimGetImageXMPData(image)) return kKbaOk;
  return KimRewriteFileContent(path, [kind, image](tagSTREAMCB* source, tagSTREAMCB* destination) {
    return RewriteStream(kind, image, source, destination);
  });
}

FileKind KindOfFormat(UINT format_id) {
  switch (format_id) {
    case kKimFormatJPEG: return FileKind::kJpeg;
    case kKimFormatTIFF:
    case kKimFormatDNG: return FileKind::kTiff;
    case kKimFormatPNG: return FileKind::kPng;
    case kKimFormatHDP:
    case kKimFormatJXR: return FileKind::kHdPhoto;
    default: return FileKind::kUnknown;
  }
}

}  // namespace

int KimRewriteFileContent(const wchar_t* path, const StreamRewrite& rewrite) {
  int result = kKbaWriteError;
  const KimReplaceResult replaced = KimReplaceFileContent(path, [&](const wchar_t* temporary) {
    result = RewriteInto(path, temporary, rewrite);
    return result == kKbaOk;
  });
  if (replaced == KimReplaceResult::kReplaced) return kKbaOk;
  if (replaced == KimReplaceResult::kCannotOpen) return kKbaCannotOpen;
  return result != kKbaOk ? result : kKbaWriteError;
}

int KimStreamCopyWithInfo(tagSTREAMCB* input, tagSTREAMCB* output, HIMAGE image, UINT format_id, HWND,
                          KimProgressCallback, void*) {
  const bool known = KindOfFormat(format_id) != FileKind::kUnknown;
  int result = known ? kKbaBadArgument : kKbaFailed;
  if (known && input && output && KimIsLiveImage(image))
    result = RewriteStream(KindOfFormat(format_id), image, input, output);
  KbaSetLastError(result);
  return result;
}

int KimInfoFlushW(HIMAGE image, const wchar_t* path) {
  const int result = Flush(image, path);
  KbaSetLastError(result);
  return result == kKbaOk ? 1 : 0;
}
