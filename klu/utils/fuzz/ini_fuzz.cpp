// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary file contents to the code-page INI readers: values, key and section lists
// with buffer sizes around the cutting rules, in UTF-8 and a single-byte code page.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "klu/utils/ini_registry.h"
#include "platform/win/text.h"

namespace {

constexpr DWORD kSizes[] = {1, 2, 3, 7, 64, 4096};
constexpr UINT kCodePages[] = {65001, 1252};

std::string IniPath() {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/kelvo-ini-fuzz-" + std::to_string(getpid()) + ".ini";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = IniPath();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::wstring wide_path = kp::Utf8ToWide(path);
  const wchar_t* file = wide_path.c_str();
  std::vector<wchar_t> out(4096);
  for (const UINT codePage : kCodePages) {
    for (const DWORD length : kSizes) {
      IniGetString(nullptr, nullptr, L"d", out.data(), length, file, codePage);
      IniGetString(L"General", nullptr, L"d", out.data(), length, file, codePage);
      IniGetString(L"General", L"Name", L"default", out.data(), length, file, codePage);
      IniGetStringW(L"General", L"Name", L"default", out.data(), length, file);
      std::fill(out.begin(), out.end(), L'\0');
      IniGetSectionNames(out.data(), length, file, codePage);
    }
  }
  unlink(path.c_str());
  return 0;
}
