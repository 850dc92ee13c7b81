// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/options/options_record.h"

#include <algorithm>

#include "platform/win/text.h"

CKluCoordinator::CKluCoordinator()
    : strGPSLink(L"maps.example.org/maps?q={CAM_LATITUDE#F:D},{CAM_LONGITUDE#F:D}&t=h&om=1&ll={CAM_LATITUDE#F:D},"
                 L"{CAM_LONGITUDE#F:D}&spn=0.05,0.05"),
      strBrowseStatusBarString(L"{NAME#S:\".\"}{EXT#S:\" - \"}{ET#S}{F#P:\"F\"#S}{ISO#P:\"ISO \"#S}{FL#P:\"f=\"#S}"),
      strInfoString(L"{TC#F:S}\r\n{W#S:\"x\"}{H#S:\"x\"}{BPP}\r\n{ET#S}{F#P:\"F\"#S}{ISO#P:\"ISO \"#S}"),
      strToolTipString(L"{NAME#P#S:\".\"}{EXT}\r\n{FS#P}\r\n{TC#P}"),
      strTilesFormatString(
          L"{ET#S}{F#P:\"F\"#S}{ISO#P:\"ISO \"#S}{W#S:\"x\"}{H#S:\"x\"}{BPP#S}{FS}\r\n<b>{T#P#DO:ONLYIFVALID}</b>{T}\r\n"
          L"<b>{K#P#DO:ONLYIFVALID}</b>{K}\r\n<b>{D#P#DO:ONLYIFVALID}</b><alb>{D}</alb>") {}

void CKluCoordinator::SetFormatNames(const std::vector<std::wstring>& names) {
  formats.clear();
  for (const std::wstring& name : names) formats.emplace_back(name, 1);
  formatsBuilt = true;
}

int CKluCoordinator::GetFormatEnabled(const wchar_t* name) const {
  if (!formatsBuilt) return -1;
  const auto found = std::find_if(formats.begin(), formats.end(), [name](const auto& f) { return name && f.first == name; });
  return found == formats.end() ? 0 : found->second;
}

int CKluCoordinator::SetFormatEnabled(const wchar_t* name, int value) {
  const auto found = std::find_if(formats.begin(), formats.end(), [name](const auto& f) { return name && f.first == name; });
  if (found == formats.end()) return 0;
  OnChange(found->second, value, OC_FORMATS);
  return 1;
}

void CKluCoordinator::SetThumbSize(int width, int height) {
  width = std::clamp(width, 48, 320);
  height = std::clamp(height, 48, 320);
  if (width != nSizeX || height != nSizeY) ChangeMask |= OC_FOLDER_PREVIEWS | OC_THUMB_REBUILD;
  nSizeX = width;
  nSizeY = height;
}

void CKluCoordinator::SetCachePathEx(const wchar_t* value) {
  const std::wstring path = value ? value : L"";
  if (lstrcmpiW(path.c_str(), strCachePathEx.c_str()) != 0) ChangeMask |= OC_CACHE;
  strCachePathEx = path;
}

void CKluCoordinator::SetCacheSize(int value) { OnChange(nCacheSize, std::clamp(value, 1000, 250000), OC_CACHE_SIZE); }

void CKluCoordinator::SetCacheFormat(int format, int compression) {
  if (format != 0 && format != 90) return;
  if (format != nCacheFormat || compression != nCacheCompression) ChangeMask |= OC_CACHE_FORMAT;
  nCacheFormat = format;
  nCacheCompression = compression;
}
