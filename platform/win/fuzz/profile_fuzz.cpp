// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary file contents to the private-profile reader: a fixed set of queries with
// buffer sizes around the cutting rules, then every section and key that the lists report.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/profile.h"
#include "platform/win/text.h"

namespace {

constexpr DWORD kSizes[] = {0, 1, 2, 3, 7, 64};
constexpr size_t kMaxFollowed = 16;  // sections, and keys per section, queried one by one

std::string ProfilePath() {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/kelvo-profile-fuzz-" + std::to_string(getpid()) +
         ".ini";
}

// The names of a list as returned: each terminated, within the returned length.
std::vector<std::wstring> SplitList(const std::vector<wchar_t>& buffer, DWORD length) {
  std::vector<std::wstring> names;
  std::wstring current;
  for (DWORD i = 0; i < length; ++i) {
    if (buffer[i] != L'\0') {
      current.push_back(buffer[i]);
      continue;
    }
    names.push_back(current);
    current.clear();
  }
  return names;
}

std::vector<std::wstring> List(const wchar_t* section, const wchar_t* file) {
  std::vector<wchar_t> buffer(1 << 16);
  const DWORD length =
      GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), static_cast<DWORD>(buffer.size()), file);
  return SplitList(buffer, length);
}

void QueryWithEachSize(const wchar_t* section, const wchar_t* key, const wchar_t* file) {
  wchar_t buffer[64];
  for (DWORD size : kSizes) GetPrivateProfileStringW(section, key, L"default  ", buffer, size, file);
  GetPrivateProfileIntW(section, key, 17, file);
}

void QueryNarrow(const char* file) {
  char buffer[64];
  for (DWORD size : kSizes) {
    GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer, size, file);
    GetPrivateProfileStringA("General", nullptr, "d", buffer, size, file);
    GetPrivateProfileStringA("General", "Name", "d", buffer, size, file);
  }
  GetPrivateProfileIntA("General", "Count", 3, file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = ProfilePath();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::wstring wide_path = kp::Utf8ToWide(path);
  const wchar_t* file = wide_path.c_str();

  QueryWithEachSize(nullptr, nullptr, file);
  QueryWithEachSize(L"General", nullptr, file);
  QueryWithEachSize(L"General", L"Name", file);
  QueryWithEachSize(L"", L"", file);
  QueryWithEachSize(L"[", L"=", file);
  QueryNarrow(path.c_str());

  const std::vector<std::wstring> sections = List(nullptr, file);
  for (size_t s = 0; s < sections.size() && s < kMaxFollowed; ++s) {
    const std::vector<std::wstring> keys = List(sections[s].c_str(), file);
    for (size_t k = 0; k < keys.size() && k < kMaxFollowed; ++k) {
      QueryWithEachSize(sections[s].c_str(), keys[k].c_str(), file);
    }
  }
  unlink(path.c_str());
  return 0;
}
