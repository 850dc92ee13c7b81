// SPDX-License-Identifier: GPL-3.0-or-later
// The video and sound lists. Their files play through FFmpeg's libraries, which the suite is
// built with, so every entry is offered and every extension id stands.
#include "kba/multimedia_formats.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <span>
#include <string>

#include "kba/media/media_formats.h"
#include "kba/media/preview_files.h"
#include "kba/media/util.h"
#include "kba/strings.h"
#include "platform/win/text.h"

namespace {

struct MediaFormat {
  const wchar_t* extension;
  UINT id;
  UINT descriptionText;
};

constexpr std::array<MediaFormat, 11> kVideo = {{
    {L".avi", 2010, 1519}, {L".fli", 2020, 1760}, {L".flc", 2030, 1759}, {L".mpg", 2040, 1799},
    {L".mpeg", 2050, 1798}, {L".m1v", 2060, 1783}, {L".mpa", 2070, 1796}, {L".mpe", 2080, 1797},
    {L".enc", 2090, 1583}, {L".mov", 2100, 1794}, {L".qt", 2110, 1827},
}};

constexpr std::array<MediaFormat, 9> kSound = {{
    {L".wav", 3010, 2093}, {L".mid", 3020, 1793}, {L".rmi", 3030, 1830}, {L".au", 3040, 1517}, {L".snd", 3050, 1847},
    {L".aif", 3060, 1493}, {L".aifc", 3070, 1491}, {L".aiff", 3080, 1492}, {L".mp2", 3090, 1795},
}};

constexpr UINT kIdAvi = 2010;
constexpr UINT kIdWave = 3010;
constexpr UINT kIdMidi = 3020;
constexpr size_t kStartBytes = 12;

void Fill(const MediaFormat& format, KimFormatEnumRecordA* record) {
  KimFormatEnumRecord wide{};
  std::wcsncpy(wide.extension, format.extension, 15);
  wide.format_id = format.id;
  Kba::LoadStringExW(nullptr, format.descriptionText, wide.name, 76);
  KdaFormatRecordToNarrow(wide, record);
}

BOOL Enumerate(std::span<const MediaFormat> table, int index, KimFormatEnumRecordA* record) {
  const auto position = static_cast<WORD>(index);
  if (!record || position >= table.size()) return FALSE;
  Fill(table[position], record);
  return TRUE;
}

// The id of the extension's last row in the table; 0 when none.
UINT IdByExtension(std::span<const MediaFormat> table, const std::wstring& extension) {
  UINT id = 0;
  for (const MediaFormat& format : table) {
    if (extension == format.extension) id = format.id;
  }
  return id;
}

bool ReadStart(const char* path, uint8_t (&start)[kStartBytes]) {
  const PreviewFile file = OpenPreviewFile(path);
  return file && std::fread(start, 1, kStartBytes, file.get()) == kStartBytes;
}

bool Holds(const uint8_t* bytes, const char* text) { return std::memcmp(bytes, text, std::strlen(text)) == 0; }

UINT VideoId(const char* path, const std::wstring& extension) {
  uint8_t start[kStartBytes];
  if (!ReadStart(path, start)) return 0;
  if (Holds(start, "RIFF") && Holds(start + 8, "AVI")) return kIdAvi;
  if (Holds(start, "ABC")) return 0;
  return IdByExtension(kVideo, extension);
}

UINT SoundId(const char* path, const std::wstring& extension) {
  uint8_t start[kStartBytes];
  if (!ReadStart(path, start)) return 0;
  if (Holds(start, "RIFF") && Holds(start + 8, "WAVE")) return kIdWave;
  static constexpr uint8_t kMidiHeader[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0};
  if (std::memcmp(start, kMidiHeader, sizeof kMidiHeader) == 0) return kIdMidi;
  return IdByExtension(kSound, extension);
}

}  // namespace

extern "C" KBA_API WORD KNLACountImportFormats() { return static_cast<WORD>(kVideo.size()); }
extern "C" KBA_API WORD KNLACountExportFormats() { return KNLACountImportFormats(); }
extern "C" KBA_API WORD KNLSCountImportFormats() { return static_cast<WORD>(kSound.size()); }
extern "C" KBA_API WORD KNLSCountExportFormats() { return KNLSCountImportFormats(); }

extern "C" KBA_API BOOL KNLAEnumerateImportFormats(int index, KimFormatEnumRecordA* record) {
  return Enumerate(kVideo, index, record);
}

extern "C" KBA_API BOOL KNLAEnumerateExportFormats(int index, KimFormatEnumRecordA* record) {
  return Enumerate(kVideo, index, record);
}

extern "C" KBA_API BOOL KNLSEnumerateImportFormats(int index, KimFormatEnumRecordA* record) {
  return Enumerate(kSound, index, record);
}

extern "C" KBA_API BOOL KNLSEnumerateExportFormats(int index, KimFormatEnumRecordA* record) {
  return Enumerate(kSound, index, record);
}

extern "C" KBA_API BOOL KNLGetFormatName(UINT id, KimFormatEnumRecordA* record) {
  if (!record) return FALSE;
  const std::span<const MediaFormat> table = id >= 2001 && id <= 2999   ? std::span<const MediaFormat>(kVideo)
                                             : id >= 3001 && id <= 3999 ? std::span<const MediaFormat>(kSound)
                                                                        : std::span<const MediaFormat>();
  for (const MediaFormat& format : table) {
    if (format.id != id) continue;
    Fill(format, record);
    return TRUE;
  }
  return FALSE;
}

extern "C" KBA_API UINT KNLGetFormatFile(const char* path) {
  if (!path) return 0;
  const std::wstring wide = kp::Utf8ToWide(path);
  if (KdaFormatNameIsStar(wide.c_str())) return 0;
  const wchar_t* dot = KdaUtilFindExtension(wide.c_str());
  std::wstring extension = dot ? dot : L"";
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  const UINT video = VideoId(path, extension);
  return video ? video : SoundId(path, extension);
}
