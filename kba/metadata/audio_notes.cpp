// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_audio_notes.h"

#include <algorithm>
#include <memory>
#include <string>

#include "kba/kim_metadata.h"
#include "kba/kim_streams.h"
#include "kba/media/util.h"
#include "kba/metadata/exif_data.h"
#include "platform/win/text.h"

namespace {

constexpr uint16_t kExifTagRelatedSoundFile = 0xA004;

enum class AudioSource { FileName, JpegExif, TiffExif };

AudioSource SourceOf(const wchar_t* path) {
  if (KdaUtilIsJpegExtension(path)) return AudioSource::JpegExif;
  const wchar_t* extension = KdaUtilFindExtension(path);
  if (!extension) return AudioSource::FileName;
  for (const wchar_t* tiff : {L".tif", L".tiff"}) {
    if (kp::CompareNoCase(extension, tiff) == 0) return AudioSource::TiffExif;
  }
  return AudioSource::FileName;
}

std::wstring FolderOf(const wchar_t* path) {
  const wchar_t* slash = KdaUtilFindLastSlash(path);
  return slash ? std::wstring(path, slash + 1) : std::wstring();
}

std::wstring WithWavExtension(const wchar_t* path) {
  const wchar_t* extension = KdaUtilFindExtension(path);
  return (extension ? std::wstring(path, extension) : std::wstring(path)) + L".wav";
}

// The EXIF block of a JPEG or TIFF file, or null when the file holds none; false when the
// file cannot be read as such.
bool ReadExif(const wchar_t* path, AudioSource source, std::unique_ptr<CExifData>& exif) {
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(path, L"rb", 0, &stream, 1)) return false;
  CExifData* block = nullptr;
  int has_thumbnail = 0;
  const int result =
      source == AudioSource::JpegExif ? KimReadJpegExif(&stream, &block, &has_thumbnail) : ExifLoadFromStream(&stream, &block);
  KimCloseFileStream(&stream, 1);
  exif.reset(block);
  return result == 0;
}

// The sound file that the EXIF block names: an ASCII name up to its first zero byte.
std::wstring RelatedSoundFile(const CExifData* exif) {
  const ExifEntry* entry = exif ? exif->FindExifTag(kExifTagRelatedSoundFile) : nullptr;
  if (!entry || entry->type != kExifTypeAscii) return {};
  const auto end = std::find(entry->data.begin(), entry->data.end(), BYTE{0});
  return kp::Utf8ToWide(std::string(entry->data.begin(), end));
}

}  // namespace

BOOL KimGetAssociatedAudioNameW(const wchar_t* imagePath, wchar_t* audioPath, UINT length) try {
  if (!imagePath || !audioPath || length == 0) return FALSE;
  audioPath[0] = L'\0';
  std::wstring audio;
  const AudioSource source = SourceOf(imagePath);
  if (source == AudioSource::FileName) {
    audio = WithWavExtension(imagePath);
  } else {
    std::unique_ptr<CExifData> exif;
    if (!ReadExif(imagePath, source, exif)) return FALSE;
    const std::wstring name = RelatedSoundFile(exif.get());
    if (!name.empty()) audio = FolderOf(imagePath) + name;
  }
  const size_t copied = std::min<size_t>(audio.size(), length - 1);
  std::copy_n(audio.begin(), copied, audioPath);
  audioPath[copied] = L'\0';
  return TRUE;
} catch (...) {
  return FALSE;
}
