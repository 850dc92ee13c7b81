// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as the pack's tests hand them on (UTF-8 bytes, wide names), a data object offering one
// medium, and one offering a dropped file list as the desktop's uri lists give it.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/drag_drop.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace vexport::test {

// A path's bytes, UTF-8 whatever the locale, and its name as wide text.
inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string bytes = path.u8string();
  return std::string(bytes.begin(), bytes.end());
}
inline std::wstring Wide(const std::filesystem::path& path) { return kp::Utf8ToWide(Utf8(path)); }

// A data object offering the medium in the format; the object takes the medium over, which is
// released when it cannot. Null when the data object could not be made or take the medium.
inline IDataObject* OfferedData(FORMATETC format, STGMEDIUM medium) {
  IDataObject* data = nullptr;
  if (Kda::CreateDataObject(&data) != S_OK || data == nullptr) {
    ReleaseStgMedium(&medium);
    return nullptr;
  }
  if (data->SetData(&format, &medium, TRUE) != S_OK) {
    ReleaseStgMedium(&medium);
    data->Release();
    return nullptr;
  }
  return data;
}

// A CF_HDROP list of the names, narrow (UTF-8) as the desktop's uri lists give them; null when
// the data object could not be made or take the list.
inline IDataObject* DroppedFiles(const std::vector<std::filesystem::path>& files) {
  std::string list;
  for (const std::filesystem::path& file : files) list += Utf8(file) + '\0';
  list += '\0';
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  *drop = DROPFILES{sizeof(DROPFILES), {0, 0}, FALSE, FALSE};
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(block);
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  return OfferedData(FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, medium);
}

}  // namespace vexport::test
