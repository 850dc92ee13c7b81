// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector_formats.h"

#include <array>
#include <cwchar>
#include <cwctype>
#include <string>

#include "kba/media/util.h"
#include "kba/strings.h"

namespace {

struct VectorFormat {
  const wchar_t* extension;
  UINT id;
  UINT descriptionText;
  bool previewOnly;
};

constexpr std::array<VectorFormat, 21> kFormats = {{
    {L".wmf", 1010, 2124, false}, {L".emf", 1020, 1582, false}, {L".kbr", 1030, 2127, false},
    {L".kvd", 1040, 2171, false}, {L".kvd", 1041, 2170, false}, {L".kwg", 1050, 2169, false},
    {L".cdr", 1060, 1539, true},  {L".dxf", 1070, 1581, true},  {L".plt", 1080, 1815, true},
    {L".hgl", 1081, 1769, true},  {L".eps", 1090, 1584, true},  {L".ai", 1100, 1494, true},
    {L".pdf", 1110, 1813, true},  {L".dwg", 1120, 1580, true},  {L".cmx", 1130, 1547, true},
    {L".kvp", 1042, 2192, false}, {L".drw", 1140, 2471, true},  {L".dsf", 1150, 2474, true},
    {L".ps", 1160, 2476, true},   {L".cgm", 1170, 2475, true},  {L".xar", 1061, 1866, true},
}};

// The import list without the outside import filters, whose presence is not tested for.
constexpr std::array<UINT, 13> kImportIds = {1010, 1020, 1030, 1040, 1050, 1041, 1042, 1060, 1061, 1130, 1090, 1100, 1110};

const VectorFormat* FormatOf(UINT id) {
  for (const VectorFormat& format : kFormats) {
    if (format.id == id) return &format;
  }
  return nullptr;
}

}  // namespace

extern "C" KBA_API WORD KVLCountImportFormats() { return static_cast<WORD>(kImportIds.size()); }

extern "C" KBA_API BOOL KVLEnumerateImportFormatsW(int index, KimFormatEnumRecord* record) {
  if (!record || index < 0 || static_cast<size_t>(index) >= kImportIds.size()) return FALSE;
  const VectorFormat* format = FormatOf(kImportIds[static_cast<size_t>(index)]);
  *record = KimFormatEnumRecord{};
  std::wcsncpy(record->extension, format->extension, 15);
  record->format_id = format->id;
  Kba::LoadStringExW(nullptr, format->descriptionText, record->name, 76);
  return TRUE;
}

extern "C" KBA_API UINT KVLGetFormatFileNDAW(const wchar_t* path) {
  if (!path) return 0;
  const wchar_t* slash = KdaUtilFindLastSlash(path);
  if (std::wcscmp(slash ? slash + 1 : path, L"*") == 0) return 0;
  const wchar_t* dot = KdaUtilFindExtension(path);
  if (!dot) return 0;
  std::wstring extension = dot;
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  UINT id = 0;
  for (const VectorFormat& format : kFormats) {
    if (extension == format.extension) id = format.id;
  }
  return id;
}

extern "C" KBA_API BOOL KVLIsPreviewOnlyFormat(UINT id) {
  const VectorFormat* format = FormatOf(id);
  return format && format->previewOnly ? TRUE : FALSE;
}
