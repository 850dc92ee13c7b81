// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a folder's user sort order file to its reader: every name it
// gives fits a path component's buffer and holds no line end.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_folder.h"
#include "kba/media/sort_file.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = FuzzFolder("sort_file") + "/_@KdaSortData.kda";
  FILE* stream = std::fopen(file.c_str(), "wb");
  FuzzCheck(stream != nullptr);
  FuzzCheck(std::fwrite(data, 1, size, stream) == size);
  std::fclose(stream);
  std::vector<std::wstring> names;
  if (KdaReadSortFile(kp::Utf8ToWide(file), &names)) {
    for (const std::wstring& name : names) {
      FuzzCheck(name.size() < MAX_PATH && name.find(L'\n') == std::wstring::npos);
    }
  } else {
    FuzzCheck(names.empty());
  }
  return 0;
}
