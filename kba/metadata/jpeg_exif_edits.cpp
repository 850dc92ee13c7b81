// SPDX-License-Identifier: GPL-3.0-or-later
// Changing the EXIF block of image files: the orientation, the block and its preview, the
// file times from the capture time, and saving an image's metadata into files.
#include "kba/kim_jpeg_exif.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "kba/change_journal.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/kba_error.h"
#include "kba/kim/image_object.h"
#include "kba/kim_info.h"
#include "kba/kim_info_files.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/file_bytes.h"
#include "kba/metadata/guarded_call.h"
#include "kba/metadata/file_metadata.h"
#include "kba/metadata/jpeg_segments.h"
#include "kba/metadata/memory_stream.h"
#include "kba/metadata/metadata_flush.h"
#include "kba/runtime/last_error.h"
#include "platform/win/clock.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_ops.h"

namespace {

constexpr BYTE kMarkerStartOfScan = 0xDA;
constexpr BYTE kMarkerEndOfImage = 0xD9;
constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 240;
constexpr int kThumbnailBox = 160;
constexpr uint32_t kItemDateTime = 13;
constexpr uint16_t kTagColorSpace = 0xA001;
constexpr uint16_t kTagPixelWidth = 0xA002;
constexpr uint16_t kTagPixelHeight = 0xA003;
constexpr uint16_t kTagComponents = 0x9101;
constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";


// Where in an EXIF segment's data the orientation value of the first directory stands (a
// SHORT with count 1), or 0.
size_t OrientationOffset(const std::vector<BYTE>& data) {
  const size_t tiff = kJpegExifDataOffset;
  if (data.size() < tiff + 8 || std::memcmp(data.data(), "Exif\0\0", 6) != 0) return 0;
  const bool big = data[tiff] == 'M';
  const uint32_t directory = ExifGet32(&data[tiff + 4], big);
  if (directory > data.size() - tiff - 2) return 0;
  const size_t entries = tiff + directory + 2;
  const uint16_t count = ExifGet16(&data[tiff + directory], big);
  for (size_t i = 0; i < count && entries + (i + 1) * 12 <= data.size(); ++i) {
    const BYTE* entry = &data[entries + i * 12];
    if (ExifGet16(entry, big) == kExifTagOrientation && ExifGet16(entry + 2, big) == kExifTypeShort &&
        ExifGet32(entry + 4, big) == 1)
      return entries + i * 12 + 8;
  }
  return 0;
}

// Where the orientation digit of an XMP segment's packet stands, or 0.
size_t XmpOrientationOffset(const std::vector<BYTE>& data) {
  if (data.size() < sizeof kXmpSignature || std::memcmp(data.data(), kXmpSignature, sizeof kXmpSignature) != 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  for (const std::string_view form : {std::string_view("tiff:Orientation=\""), std::string_view("<tiff:Orientation>")}) {
    const size_t at = text.find(form);
    const size_t digit = at + form.size();
    if (at != std::string_view::npos && digit + 1 < text.size() && text[digit] >= '1' && text[digit] <= '8' &&
        (text[digit + 1] == '"' || text[digit + 1] == '<'))
      return digit;
  }
  return 0;
}

int32_t SetOrientation(CodecStream& stream, int value) {
  BYTE start[2];
  stream.Read(start, 2);
  if (start[0] != 0xFF || start[1] != 0xD8) return kKbaWrongFormat;
  int32_t result = kKbaFailed;
  for (;;) {
    BYTE marker[2];
    stream.Read(marker, 2);
    if (marker[0] != 0xFF) return kKbaWrongFormat;
    while (marker[1] == 0xFF) stream.Read(&marker[1], 1);
    if (marker[1] == kMarkerStartOfScan || marker[1] == kMarkerEndOfImage) return result;
    BYTE length_bytes[2];
    stream.Read(length_bytes, 2);
    const uint16_t length = static_cast<uint16_t>(length_bytes[0] << 8 | length_bytes[1]);
    if (length < 2) return kKbaWrongFormat;
    const int64_t data_start = stream.Tell();
    if (marker[1] == 0xE1) {
      std::vector<BYTE> data(length - 2u);
      stream.Read(data.data(), static_cast<int64_t>(data.size()));
      if (const size_t at = OrientationOffset(data)) {
        const bool big = data[kJpegExifDataOffset] == 'M';
        const BYTE bytes[2] = {static_cast<BYTE>(big ? 0 : value), static_cast<BYTE>(big ? value : 0)};
        stream.SeekTo(data_start + static_cast<int64_t>(at));
        stream.Write(bytes, 2);
        result = kKbaOk;
      } else if (const size_t digit = XmpOrientationOffset(data)) {
        const char text = static_cast<char>('0' + value);
        stream.SeekTo(data_start + static_cast<int64_t>(digit));
        stream.Write(&text, 1);
      }
    }
    stream.SeekTo(data_start + length - 2);
  }
}

// The file's bytes changed by an edit of a stream over them, written through the safe
// replacement when the edit succeeded.
template <typename Edit>
int EditInMemory(const wchar_t* path, Edit edit) {
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(path, bytes)) return kKbaCannotOpen;
  tagSTREAMCB stream{};
  if (bytes.empty() || !KimOpenMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()), &stream, 0))
    return kKbaNoImageData;
  const int result = edit(&stream);
  KimCloseMemoryStream(&stream);
  if (result != kKbaOk) return result;
  return ReplaceWholeFile(path, bytes) ? kKbaOk : kKbaWriteError;
}

// The JPEG file with the EXIF block in place of its own.
bool WriteExif(const wchar_t* path, const CExifData& exif) {
  JpegFile file;
  if (!ReadJpegFile(path, file)) return false;
  MemoryStreamScope source(file.bytes.data(), static_cast<uint32_t>(file.bytes.size()));
  MemoryStreamScope target;
  if (!source || !target) return false;
  MetadataRecords records;
  records.exif = &exif;
  if (FlushJpegMetadata(source.stream(), target.stream(), records) != kKbaOk) return false;
  return ReplaceWholeFile(path, KimMemoryStreamBytes(target.stream()));
}

UINT FormatOf(const wchar_t* path, UINT format_id) { return format_id ? format_id : KimGetFileFormatW(path, 0); }

// The EXIF block of the file's metadata with the orientation set, written into the file.
bool RewriteOrientation(const wchar_t* path, int orientation) {
  const KimImageRef image(LoadMetadata(path));
  {
    KimImageLock object(image.Get(), kKimLockWrite);
    if (!object) return false;
    if (!object->exif_data) object->exif_data = new CExifData();
    const uint16_t value = static_cast<uint16_t>(orientation);
    if (!object->exif_data->SetEntry(ExifEntry(kExifTagOrientation, kExifTypeShort, 1, &value))) return false;
  }
  return KimInfoFlushW(image.Get(), path) != 0;
}

bool SetFileOrientation(const wchar_t* path, int orientation, UINT format_id) {
  if (orientation < 1 || orientation > 8) return false;
  const UINT format = FormatOf(path, format_id);
  if (format == kKimFormatJPEG) {
    const int patched = EditInMemory(path, [orientation](tagSTREAMCB* stream) {
      return KimStreamSetJpegOrientation(stream, orientation);
    });
    if (patched == kKbaOk) return true;
    if (patched != kKbaFailed) return false;
  } else if (format != kKimFormatTIFF) {
    return false;
  }
  return RewriteOrientation(path, orientation);
}

// The image's picture with its metadata, for a new preview.
HIMAGE LoadPicture(const wchar_t* path) {
  return KimLoadImageFromFileW(path, 0, 0, KIMLOAD_PIXELS | KIMLOAD_METADATA, nullptr, nullptr, nullptr);
}

void SetLong(CVirtualIFD& directory, uint16_t tag, uint32_t value) {
  directory.Set(ExifEntry(tag, kExifTypeLong, 1, &value));
}

bool UpdateJpegPreview(const wchar_t* path, int mode) {
  const KimImageRef image(mode == 0 ? LoadPicture(path) : LoadMetadata(path));
  KimImageLock object(image.Get(), kKimLockRead);
  if (!object) return false;
  CExifData exif = object->exif_data ? *object->exif_data : CExifData();
  if (mode == 1) {
    exif.main().next.reset();
    return WriteExif(path, exif);
  }
  // An uncalibrated colour space where the block names none (this also makes the EXIF
  // sub-directory of a block without one).
  if (!exif.FindExifTag(kTagColorSpace)) {
    const uint16_t uncalibrated = 0xFFFF;
    if (!exif.SetEntry(ExifEntry(kTagColorSpace, kExifTypeShort, 1, &uncalibrated))) return false;
  }
  CVirtualIFD& sub = *exif.main().Sub(kExifTagExifIFD);
  static constexpr BYTE kComponents[4] = {1, 2, 3, 0};
  sub.Set(ExifEntry(kTagComponents, kExifTypeUndefined, 4, kComponents));
  SetLong(sub, kTagPixelWidth, static_cast<uint32_t>(KIMWidth(image.Get())));
  SetLong(sub, kTagPixelHeight, static_cast<uint32_t>(KIMHeight(image.Get())));
  return ExifSetPreview(exif, image.Get(), kPreviewWidth, kPreviewHeight) && WriteExif(path, exif);
}

bool UpdatePreview(const wchar_t* path, int mode) {
  const UINT format = KimGetFileFormatW(path, 0);
  if (format == kKimFormatJPEG) return UpdateJpegPreview(path, mode);
  if (format != kKimFormatTIFF || mode != 0) return true;
  const KimImageRef image(LoadPicture(path));
  return image && KimSaveImageToFileW(path, image.Get(), nullptr, nullptr, nullptr, nullptr);
}

bool SetTimesFromExif(const wchar_t* path) {
  const KimImageRef image(LoadMetadata(path));
  if (!image) return true;
  InfoItemDetails details{};
  details.id = kItemDateTime;
  if (!KimInfoGetDataValue(image.Get(), nullptr, &details)) return true;
  FILETIME time{};
  if (!LocalFileTimeToFileTime(&details.value.time, &time)) return false;
  const HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const BOOL set = SetFileTime(file, &time, nullptr, &time);
  CloseHandle(file);
  if (set) KluJournalNotifyChangeOrAddFileOrFolder(path, 0, nullptr);
  return set != 0;
}

// The special-data blocks of the image that go back into a JPEG file, as whole segments.
std::vector<std::vector<BYTE>> SpecialSegments(HIMAGE image) {
  std::vector<std::vector<BYTE>> segments;
  if (KimGetSpecialDataFormat(image) != kKimFormatJPEG) return segments;
  for (uint32_t at = KimGetSpecialDataPosFirst(image); at; at = KimGetSpecialDataPosNext(image, at)) {
    KimSpecialDataRecord block{};
    if (!KimGetSpecialDataAt(image, at, &block) || !IsMetadataMarker(static_cast<BYTE>(block.marker))) continue;
    if (auto whole = MakeJpegSegment(static_cast<BYTE>(block.marker), {block.data, block.length}))
      segments.push_back(std::move(*whole));
  }
  return segments;
}

// Segments that the image's records or the picture stand for, which stay in the file.
bool KeptSegment(const JpegFileSegment& segment, const std::vector<BYTE>& file) {
  if (!IsMetadataMarker(segment.marker) || segment.marker == 0xFE) return !IsMetadataMarker(segment.marker);
  const std::span<const BYTE> data = segment.Data(file);
  const JpegSegment view{segment.marker, data.data(), static_cast<uint32_t>(data.size())};
  const JpegSegmentKind kind = ClassifyJpegSegment(view);
  return kind != JpegSegmentKind::kOther && kind != JpegSegmentKind::kFlashPix && kind != JpegSegmentKind::kOwnMarker;
}

bool WriteSpecialData(const wchar_t* path, HIMAGE image) {
  if (KimGetFileFormatW(path, 0) == kKimFormatJPEG && KimGetSpecialDataFormat(image) == kKimFormatJPEG) {
    JpegFile file;
    if (!ReadJpegFile(path, file)) return false;
    const std::vector<std::vector<BYTE>> special = SpecialSegments(image);
    std::vector<std::span<const BYTE>> segments;
    bool placed = false;
    for (const JpegFileSegment& segment : file.head.segments) {
      if (!placed && !IsMetadataMarker(segment.marker)) {
        segments.insert(segments.end(), special.begin(), special.end());
        placed = true;
      }
      if (KeptSegment(segment, file.bytes)) segments.push_back(segment.Whole(file.bytes));
    }
    if (!placed) segments.insert(segments.end(), special.begin(), special.end());
    if (!ReplaceJpegFile(path, file, segments)) return false;
  }
  return KimInfoFlushW(image, path) != 0;
}

}  // namespace

int KimStreamSetJpegOrientation(tagSTREAMCB* stream, int value) {
  const int result = KimRunStreamCodec([&]() -> int32_t {
    if (!stream || value < 1 || value > 8) return kKbaBadArgument;
    CodecStream codec(*stream);
    StreamPositionGuard guard(codec);
    return SetOrientation(codec, value);
  });
  return result;
}

int KimSetImageOrientation(const wchar_t* path, int orientation, UINT format_id) {
  return GuardedCall([&] { return path && SetFileOrientation(path, orientation, format_id); });
}

int KbaExifJPGUpdateDataW(const wchar_t* path, const CExifData* exif, HIMAGE preview, int) {
  return GuardedCall([&] {
    if (!path || !exif) return false;
    CExifData copy(*exif);
    if (preview && !ExifSetPreview(copy, preview, kThumbnailBox, kThumbnailBox)) return false;
    return WriteExif(path, copy);
  });
}

int KimUpdateExifPreviewW(const wchar_t* path, int mode) {
  return GuardedCall([&] { return path && (mode == 0 || mode == 1) && UpdatePreview(path, mode); });
}

int KimSetFileTimeAsInExifW(const wchar_t* path) {
  return GuardedCall([&] { return path && SetTimesFromExif(path); });
}

void KimDisableExifPreviewSave(HIMAGE image, int on) {
  KimImageLock object(image, kKimLockWrite);
  if (object && object->exif_data) object->exif_data->SetNoThumbnail(on != 0);
}

int KimSaveImageWithExifW(HWND parent, const wchar_t* path, HIMAGE image, const tagKbaFormatInfo* settings) {
  return GuardedCall([&] { return path && KimSaveImageToFileW(path, image, settings, parent, nullptr, nullptr); });
}

int KimWriteSpecialDataFile(const wchar_t* path, const wchar_t*, HIMAGE image, HWND, void*, void*) {
  return GuardedCall([&] { return path && KimIsLiveImage(image) && WriteSpecialData(path, image); });
}
