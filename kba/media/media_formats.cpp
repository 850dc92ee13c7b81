// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/media_formats.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cwctype>
#include <new>
#include <string>
#include <string_view>

#include "kba/kim_formats.h"
#include "kba/media/media_loader.h"
#include "kba/media/runtime_bindings.h"
#include "kba/media/util.h"
#include "kba/vector_formats.h"
#include "platform/win/files.h"

namespace {

constexpr size_t kTableSize = 256;
constexpr size_t kExtensionLength = 12;
constexpr int32_t kEmptyFilterBytes = 512;
constexpr int32_t kFilterGrowth = 256;

struct FormatEntry {
  wchar_t extension[kExtensionLength];
  DWORD kind;
};

std::array<FormatEntry, kTableSize> g_table{};
int g_count = 0;

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

void Add(const std::wstring& extension, DWORD kind) {
  if (g_count >= static_cast<int>(kTableSize) || extension.empty()) return;
  FormatEntry& entry = g_table[static_cast<size_t>(g_count++)];
  entry = FormatEntry{};
  const std::wstring upper = Upper(extension.substr(0, kExtensionLength - 1));
  std::wmemcpy(entry.extension, upper.data(), upper.size());
  entry.kind = kind;
}

// Keeps the first of equal extensions, with the source flags of every one of them.
void MergeDuplicates() {
  for (int i = 1; i < g_count;) {
    const auto earlier = std::find_if(g_table.begin(), g_table.begin() + i, [&](const FormatEntry& e) {
      return std::wcscmp(e.extension, g_table[static_cast<size_t>(i)].extension) == 0;
    });
    if (earlier == g_table.begin() + i) {
      ++i;
      continue;
    }
    earlier->kind |= g_table[static_cast<size_t>(i)].kind & ~0xFFu;
    std::move(g_table.begin() + i + 1, g_table.begin() + g_count, g_table.begin() + i);
    --g_count;
  }
}

KdaExtFilter* NewFilter(int32_t capacity) {
  const int32_t size = static_cast<int32_t>(sizeof(KdaExtFilter)) + capacity * static_cast<int32_t>(sizeof(wchar_t));
  auto* block = new (std::nothrow) BYTE[static_cast<size_t>(size)]();
  if (!block) return nullptr;
  auto* filter = reinterpret_cast<KdaExtFilter*>(block);
  filter->size = size;
  filter->capacity = capacity;
  filter->text = reinterpret_cast<wchar_t*>(block + sizeof(KdaExtFilter));
  return filter;
}

int32_t EmptyCapacity() {
  return (kEmptyFilterBytes - static_cast<int32_t>(sizeof(KdaExtFilter))) / static_cast<int32_t>(sizeof(wchar_t));
}

}  // namespace

void KdaFormatAddDocumentExtensions(const wchar_t* list) {
  std::wstring element;
  for (const wchar_t* c = list; c && *c; ++c) {
    if (*c == L'*' || *c == L'.') continue;
    if (*c != L';') {
      if (element.size() < kExtensionLength - 1) element += *c;
      continue;
    }
    if (Upper(element) != L"KVS") Add(element, KDA_FORMAT_FROM_VECTOR_ENGINE | KDA_FORMAT_DOCUMENT);
    element.clear();
  }
}

void KdaFormatBuildTable() {
  g_table = {};
  g_count = 0;
  for (const wchar_t* animation : {L"FLI", L"FLC"}) Add(animation, KDA_FORMAT_FROM_LISTS | KDA_FORMAT_MOTION);
  // Video and audio play through FFmpeg's libraries, which the suite is built with.
  for (const wchar_t* video : {L"AVI", L"QT", L"MOV", L"MPG", L"MPEG", L"MPE", L"M1V", L"ASF", L"WMV", L"MP4"}) {
    Add(video, KDA_FORMAT_FROM_MEDIA_FRAMEWORK | KDA_FORMAT_MOTION);
  }
  for (const wchar_t* audio :
       {L"WAV", L"MPA", L"MP2", L"MP3", L"AU", L"AIF", L"AIFF", L"SND", L"WMA", L"MID", L"MIDI", L"RMI"}) {
    Add(audio, KDA_FORMAT_FROM_MEDIA_FRAMEWORK | KDA_FORMAT_AUDIO);
  }
  for (int i = 0; i < KIMCountImportFormats(); ++i) {
    KimFormatEnumRecord record{};
    if (KIMEnumerateImportFormatsW(i, &record) && record.extension[0]) {
      Add(record.extension + 1, KDA_FORMAT_FROM_LISTS | KDA_FORMAT_RASTER);
    }
  }
  KdaFormatAddDocumentExtensions(KdaGetVectorExtensions());
  for (int i = 0; i < KVLCountImportFormats(); ++i) {
    KimFormatEnumRecord record{};
    if (KVLEnumerateImportFormatsW(i, &record) && record.extension[0]) {
      Add(record.extension + 1, KDA_FORMAT_FROM_LISTS | KDA_FORMAT_DOCUMENT);
    }
  }
  MergeDuplicates();
}

bool KdaFormatNameIsStar(const wchar_t* path) {
  const wchar_t* slash = KdaUtilFindLastSlash(path);
  const wchar_t* name = slash ? slash + 1 : path;
  const wchar_t* dot = KdaUtilFindExtension(path);
  return std::wstring_view(name, dot ? static_cast<size_t>(dot - name) : std::wcslen(name)) == L"*";
}

extern "C" KBA_API int KdaFormatGetCount() { return g_count; }

extern "C" KBA_API const wchar_t* KdaFormatGetInfoW(int index, DWORD* kind) {
  if (index < 0 || index >= g_count) return nullptr;
  if (kind) *kind = g_table[static_cast<size_t>(index)].kind;
  return g_table[static_cast<size_t>(index)].extension;
}

extern "C" KBA_API KdaExtFilter* KdaFormatCreateExtFilter() { return NewFilter(EmptyCapacity()); }

extern "C" KBA_API KdaExtFilter* KdaFormatCreateExtFilterFrom(const wchar_t* text) {
  if (!text || !text[0]) return KdaFormatCreateExtFilter();
  const size_t length = std::wcslen(text);
  KdaExtFilter* filter = NewFilter(static_cast<int32_t>(length + 1));
  if (filter) std::wmemcpy(filter->text, text, length + 1);
  return filter;
}

extern "C" KBA_API KdaExtFilter* KdaFormatAddExtensionW(KdaExtFilter* filter, const wchar_t* ext) {
  if (!filter || !ext) return nullptr;
  const size_t used = std::wcslen(filter->text);
  const size_t added = std::wcslen(ext);
  const auto needed = static_cast<int32_t>(used + added + 4);
  if (filter->capacity < needed) {
    int32_t capacity = filter->capacity;
    while (capacity < needed) capacity += kFilterGrowth;
    KdaExtFilter* grown = NewFilter(capacity);
    if (!grown) return nullptr;
    std::wmemcpy(grown->text, filter->text, used + 1);
    KdaFormatDeleteExtFilter(filter);
    filter = grown;
  }
  std::wstring element = L"*." + std::wstring(ext) + L";";
  for (wchar_t& c : element) c = static_cast<wchar_t>(std::towlower(c));
  std::wmemcpy(filter->text + used, element.c_str(), element.size() + 1);
  return filter;
}

extern "C" KBA_API KdaExtFilter* KdaFormatDuplicateExtFilter(const KdaExtFilter* filter) {
  if (!filter) return nullptr;
  KdaExtFilter* copy = NewFilter(filter->capacity);
  if (copy) std::wmemcpy(copy->text, filter->text, static_cast<size_t>(filter->capacity));
  return copy;
}

extern "C" KBA_API const wchar_t* KdaFormatGetExtString(const KdaExtFilter* filter) {
  return filter && filter->text[0] ? filter->text : nullptr;
}

extern "C" KBA_API void KdaFormatDeleteExtFilter(KdaExtFilter* filter) { delete[] reinterpret_cast<BYTE*>(filter); }

extern "C" KBA_API int KdaGetImageTypeExW(const wchar_t* path, BOOL checkFile, DWORD* attributes, BOOL examineFrames,
                                          DWORD* capabilities) {
  DWORD ignored = 0;
  DWORD& can = capabilities ? *capabilities : ignored;
  can = 0;
  bool isFolder = false;
  if (!path || !path[0] || (checkFile && !KdaPathIsFile(path, attributes, &isFolder))) return KDA_MEDIA_NONE;
  if (const UINT format = KIMGetFormatFileNDAW(path) & 0xFFFF; format != 0) {
    can = KDA_CAN_OPEN | KDA_CAN_PREVIEW;
    if (format != kKimFormatGIF) return KDA_MEDIA_RASTER;
    if (!examineFrames) return KDA_MEDIA_GIF_UNEXAMINED;
    tagKimFileInfo info{};
    return KIMGetInfoFileOffsetW(path, 0, &info) && info.page_count > 1 ? KDA_MEDIA_ANIMATED_GIF : KDA_MEDIA_RASTER;
  }
  switch (KdaClassifyMediaFileW(path)) {
    case KdaMediaClass::kAnimation:
      can = KDA_CAN_OPEN | KDA_CAN_PREVIEW;
      return KDA_MEDIA_FLIC;
    case KdaMediaClass::kVideo:
      can = KDA_CAN_OPEN | KDA_CAN_PREVIEW;
      return KDA_MEDIA_VIDEO;
    case KdaMediaClass::kAudio:
      can = KDA_CAN_OPEN;
      return KDA_MEDIA_AUDIO;
    default:
      break;
  }
  if (KVLGetFormatFileNDAW(path) == 0) return KDA_MEDIA_NONE;
  can = KDA_CAN_PREVIEW;
  return KDA_MEDIA_DOCUMENT;
}

extern "C" KBA_API int KdaGetImageTypeW(const wchar_t* path) { return KdaGetImageTypeExW(path, TRUE, nullptr, TRUE, nullptr); }

bool KdaFormatIsAnimation(const wchar_t* path) {
  return KdaGetImageTypeExW(path, FALSE, nullptr, FALSE, nullptr) == KDA_MEDIA_FLIC;
}

bool KdaFormatIsRaster(const wchar_t* path) {
  if (!path || std::wcslen(path) <= 2) return false;
  const UINT id = KIMGetFormatFileNDAW(path) & 0xFFFF;
  return id >= 1 && id <= 999;
}

bool KdaFormatIsDocument(const wchar_t* path) {
  if (!path || std::wcslen(path) <= 2) return false;
  const UINT id = KVLGetFormatFileNDAW(path);
  return id >= 1001 && id <= 1999;
}
