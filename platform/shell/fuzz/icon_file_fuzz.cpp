// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as an icon file to ExtractIconExW: the count it answers must be the
// number of icons it then extracts in both sizes, and each icon it gives must be whole.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gdi/objects.h"
#include "platform/shell/folder_icons.h"
#include "platform/ui/cursor.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/icon_file_fuzz_" + std::to_string(getpid()) + ".ico";
  }();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  const std::wstring name = kp::Utf8ToWide(path);
  const UINT count = ExtractIconExW(name.c_str(), -1, nullptr, nullptr, 0);
  HICON large[2] = {}, small[2] = {};
  const UINT extracted = ExtractIconExW(name.c_str(), 0, large, small, 2);
  if (extracted > count) std::abort();
  for (UINT i = 0; i < extracted; ++i) {
    for (HICON icon : {large[i], small[i]}) {
      ICONINFO info{};
      if (!icon || !GetIconInfo(icon, &info)) std::abort();
      DeleteObject(info.hbmColor);
      DeleteObject(info.hbmMask);
      DestroyIcon(icon);
    }
  }
  std::remove(path.c_str());
  return 0;
}
