// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector_formats.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "kba/media/media_formats.h"
#include "kba/media/preview_files.h"
#include "kba/media/util.h"
#include "kba/strings.h"
#include "platform/win/text.h"

namespace {

struct VectorFormat {
  const wchar_t* extension;
  UINT id;
  UINT descriptionText;
  UINT shellText;
  bool previewOnly;
};

constexpr std::array<VectorFormat, 21> kFormats = {{
    {L".wmf", 1010, 2124, 2222, false}, {L".emf", 1020, 1582, 2223, false}, {L".kbr", 1030, 2127, 2224, false},
    {L".kvd", 1040, 2171, 2225, false}, {L".kvd", 1041, 2170, 2225, false}, {L".kwg", 1050, 2169, 2226, false},
    {L".cdr", 1060, 1539, 2227, true},  {L".dxf", 1070, 1581, 2228, true},  {L".plt", 1080, 1815, 2229, true},
    {L".hgl", 1081, 1769, 2230, true},  {L".eps", 1090, 1584, 2231, true},  {L".ai", 1100, 1494, 2232, true},
    {L".pdf", 1110, 1813, 2233, true},  {L".dwg", 1120, 1580, 2234, true},  {L".cmx", 1130, 1547, 2235, true},
    {L".kvp", 1042, 2192, 2236, false}, {L".drw", 1140, 2471, 2477, true},  {L".dsf", 1150, 2474, 2478, true},
    {L".ps", 1160, 2476, 2479, true},   {L".cgm", 1170, 2475, 2481, true},  {L".xar", 1061, 1866, 2524, true},
}};

// The lists without the outside import filters, whose presence is not tested for.
constexpr std::array<UINT, 13> kImportIds = {1010, 1020, 1030, 1040, 1050, 1041, 1042,
                                             1060, 1061, 1130, 1090, 1100, 1110};
constexpr std::array<UINT, 2> kExportIds = {1010, 1020};

constexpr UINT kIdMetafile = 1010;
constexpr UINT kIdOlderDrawing = 1030;
constexpr UINT kIdDocument = 1040;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kMetafileHeader = 22;
constexpr uint16_t kOlderDrawingKey = 666;
constexpr uint32_t kStreamMagic = 0xD4015ADD;
constexpr uint32_t kByteOrderWord = 0x12345678;
constexpr size_t kStreamHeader = 92;

const VectorFormat* FormatOf(UINT id) {
  for (const VectorFormat& format : kFormats) {
    if (format.id == id) return &format;
  }
  return nullptr;
}

template <size_t N>
BOOL CopyEntry(const std::array<UINT, N>& list, int index, KimFormatEnumRecord* record) {
  // The entry is the index's low word, so the bound is checked on what is used.
  const size_t entry = static_cast<WORD>(index);
  if (!record || index < 0 || entry >= list.size()) return FALSE;
  const VectorFormat* format = FormatOf(list[entry]);
  *record = KimFormatEnumRecord{};
  std::wcsncpy(record->extension, format->extension, 15);
  record->format_id = format->id;
  Kba::LoadStringExW(nullptr, format->descriptionText, record->name, 76);
  return TRUE;
}

template <size_t N>
BOOL CopyEntryNarrow(const std::array<UINT, N>& list, int index, KimFormatEnumRecordA* record) {
  KimFormatEnumRecord wide{};
  if (!record || !CopyEntry(list, index, &wide)) return FALSE;
  KdaFormatRecordToNarrow(wide, record);
  return TRUE;
}

// The id of the extension's last row; 0 without an extension.
UINT IdByExtension(const wchar_t* dot) {
  if (!dot) return 0;
  std::wstring extension = dot;
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  UINT id = 0;
  for (const VectorFormat& format : kFormats) {
    if (extension == format.extension) id = format.id;
  }
  return id;
}

// The id by the name's extension; a name whose part before the extension is "*" (a wildcard
// such as "*.cdr") gives 0.
UINT IdByName(const wchar_t* path) {
  if (!path || KdaFormatNameIsStar(path)) return 0;
  return IdByExtension(KdaUtilFindExtension(path));
}

uint16_t Le16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// The id the file's first bytes prove: a metafile, an older drawing or a bare vector
// document stream; 0 when none.
UINT IdByContent(const char* path) {
  const PreviewFile file = OpenPreviewFile(path);
  uint8_t start[kStreamHeader] = {};
  const size_t read = file ? std::fread(start, 1, sizeof start, file.get()) : 0;
  if (read >= kMetafileHeader &&
      (ReadLe32(start) == kPlaceableKey || (Le16(start) == 1 && Le16(start + 4) == 0x0300))) {
    return kIdMetafile;
  }
  if (read >= 4 && Le16(start) == kOlderDrawingKey && Le16(start + 2) >= 1 && Le16(start + 2) <= 5) {
    return kIdOlderDrawing;
  }
  if (read == kStreamHeader && ReadLe32(start + 4) == kStreamMagic && ReadLe32(start + 8) == kByteOrderWord &&
      ReadLe32(start + 12) < 2) {
    return kIdDocument;
  }
  return 0;
}

}  // namespace

void KdaFormatRecordToNarrow(const KimFormatEnumRecord& wide, KimFormatEnumRecordA* narrow) {
  *narrow = KimFormatEnumRecordA{};
  KdaUtilStrCopyN(narrow->extension, kp::WideToUtf8(wide.extension).c_str(), sizeof narrow->extension);
  narrow->format_id = wide.format_id;
  KdaUtilStrCopyN(narrow->name, kp::WideToUtf8(wide.name).c_str(), sizeof narrow->name);
}

extern "C" KBA_API WORD KVLCountImportFormats() { return static_cast<WORD>(kImportIds.size()); }

extern "C" KBA_API WORD KVLCountExportFormats() { return static_cast<WORD>(kExportIds.size()); }

extern "C" KBA_API BOOL KVLEnumerateImportFormatsW(int index, KimFormatEnumRecord* record) {
  return CopyEntry(kImportIds, index, record);
}

extern "C" KBA_API BOOL KVLEnumerateExportFormatsW(int index, KimFormatEnumRecord* record) {
  return CopyEntry(kExportIds, index, record);
}

extern "C" KBA_API BOOL KVLEnumerateImportFormats(int index, KimFormatEnumRecordA* record) {
  return CopyEntryNarrow(kImportIds, index, record);
}

extern "C" KBA_API BOOL KVLEnumerateExportFormats(int index, KimFormatEnumRecordA* record) {
  return CopyEntryNarrow(kExportIds, index, record);
}

extern "C" KBA_API UINT KVLGetFormatFileNDAW(const wchar_t* path) { return IdByName(path); }

extern "C" KBA_API UINT KVLGetFormatFileNDA(const char* path) {
  return path ? IdByName(kp::Utf8ToWide(path).c_str()) : 0;
}

extern "C" KBA_API UINT KVLGetFormatFileExt(const char* path) {
  if (!path || std::strcmp(path, "*") == 0) return 0;
  const std::wstring wide = kp::Utf8ToWide(path);
  return IdByExtension(KdaUtilFindExtension(wide.c_str()));
}

extern "C" KBA_API UINT KVLGetFormatFile(const char* path) {
  if (!path) return 0;
  const UINT byContent = IdByContent(path);
  return byContent ? byContent : KVLGetFormatFileNDA(path);
}

extern "C" KBA_API BOOL KVLGetFormatNameForShell(UINT id, char* buffer, int length) {
  if (buffer && length > 0) std::memset(buffer, 0, static_cast<size_t>(length));
  const VectorFormat* format = id >= 1001 && id <= 1999 ? FormatOf(id) : nullptr;
  if (!format || !buffer || length <= 0) return FALSE;
  std::wstring text;
  Kba::LoadStringExW(nullptr, format->shellText, text);
  KdaUtilStrCopyN(buffer, kp::WideToUtf8(text).c_str(), static_cast<size_t>(length));
  return TRUE;
}

extern "C" KBA_API BOOL KVLIsPreviewOnlyFormat(UINT id) {
  const VectorFormat* format = FormatOf(id);
  return format && format->previewOnly ? TRUE : FALSE;
}
