// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/cache_store_path.h"

#include <string_view>

#include "kba/media_util.h"
#include "kba/paths.h"
#include "kba/registry.h"
#include "platform/win/module.h"
#include "platform/win/profile.h"

namespace {

constexpr int kForcedLength = 260;
constexpr int kPathCapacity = 260;

bool Exists(const std::wstring& path) { return KdaUtilPathExistsW(path.c_str()) != FALSE; }

}  // namespace

std::wstring ThumbnailCacheStorePath(const std::wstring& cacheFolder) {
  if (cacheFolder.empty()) return {};
  std::wstring path = cacheFolder;
  if (path.back() != L'/') path += L'/';
  path += L"KLUCache.dat";
  const std::wstring program = kp::ProgramDirectory();
  const std::wstring ini = program + L"klu.ini";
  wchar_t forced[kForcedLength] = {};
  GetPrivateProfileStringW(L"General", L"ForceThumbnailCachePath", L"", forced, kForcedLength, ini.c_str());
  if (!forced[0]) return path;
  if (Exists(forced)) return forced;
  if (const std::wstring beside = program + forced; forced[0] != L'/' && Exists(beside)) return beside;
  return path;
}

std::wstring ResolveThumbnailCachePath() {
  wchar_t folder[kPathCapacity] = {};
  wchar_t* stored = KbaLoadRegStringW(L"Preferences\\Cache", L"CachePathEx", L"", 0);
  if (stored) std::wstring_view(stored).copy(folder, kPathCapacity - 1);
  KbaFreeLoadedStringW(stored);
  Kba::PathResolvePathUsingEnv(folder, kPathCapacity);
  std::wstring path = ThumbnailCacheStorePath(folder);
  if (path.size() >= kPathCapacity) path.resize(kPathCapacity - 1);
  return path;
}
