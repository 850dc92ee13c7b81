// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main application and the RAW converter, two programs, meet on disk: a folder of the
// user's own in the private runtime folder that nobody else may enter, holding the hand-off
// files and the developed images handed back, each image named after the converter's window in
// hexadecimal with a note beside it. Both programs name the files through these functions.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "kba/debug_log.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace raw_converter {

// A folder of this user's alone: a real folder (not a link), owned by the user, closed to others.
inline bool IsPrivateFolder(const std::string& path) {
  struct stat info{};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

// The folder, ending in "/", made with mode 0700 when missing; empty when it cannot be made or
// is not the user's alone.
inline std::wstring FilesFolder() {
  const std::optional<std::string> runtime = kp::PrivateRuntimeFolder();
  if (!runtime) return {};
  const std::string folder = *runtime + "/raw-converter";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (!IsPrivateFolder(folder)) {
    Kba::DebugLogPrintFW(Kba::DltGeneral, L"The RAW converter's folder is refused: not this user's alone");
    return {};
  }
  return kp::Utf8ToWide(folder + "/");
}

inline std::wstring HexName(const std::wstring& folder, uint64_t window, const wchar_t* extension) {
  wchar_t name[32] = {};
  std::swprintf(name, std::size(name), L"%llx%ls", static_cast<unsigned long long>(window), extension);
  return folder + name;
}

// The developed image ("<hex>.tif") and its note ("<hex>.nfo") of a converter window.
inline std::wstring ImagePath(const std::wstring& folder, uint64_t window) { return HexName(folder, window, L".tif"); }
inline std::wstring NotePath(const std::wstring& folder, uint64_t window) { return HexName(folder, window, L".nfo"); }

}  // namespace raw_converter
