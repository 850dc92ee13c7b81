// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/web_download_names.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "klu/net/web_url.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// The names of a URL path: split at "/" and "\", without empty names and "."; ".." drops the
// name before it and is never kept itself.
std::vector<std::wstring> PathNames(const std::wstring& path) {
  // The loop runs while start <= size, so the piece after the last separator is read too: for
  // "a/b" start goes 0, 2, 4 and ends past size 3. A trailing slash adds only an empty name, so
  // "/a/b/" still ends in "b".
  std::vector<std::wstring> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(L"/\\", start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring name = path.substr(start, end - start);
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != L".") {
      names.push_back(SanitizeFileName(name));
    }
    start = end + 1;
  }
  return names;
}

// A folder name made of outside text: usable as it is unless it would be empty, "." or "..".
bool UsableFolderName(const std::wstring& name) { return !name.empty() && name != L"." && name != L".."; }

// The length test comes first because the subtraction inside substr would wrap for a text shorter
// than the ending. An empty ending matches every text.
bool EndsWithIgnoringCase(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && kp::ToLowerSimple(text.substr(text.size() - end.size())) == kp::ToLowerSimple(end);
}

// Whether the path (which exists) is the folder or lies below it once links are followed.
bool LiesBelow(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  const fs::path base = fs::canonical(folder, error);
  if (error) return false;
  // The comparison is by whole names: below /t, /t/a gives "a", /t itself gives "." and passes,
  // while /x gives "../x" and fails.
  const fs::path relative = real.lexically_relative(base);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

// Replaces character by character, so the length stays: "a:b?.jpg" becomes "a_b_.jpg". The names
// "." and ".." come back unchanged, so callers must deal with them.
std::wstring SanitizeFileName(const std::wstring& name) {
  std::wstring clean = name;
  for (wchar_t& c : clean) {
    if (std::wstring_view(L"\\/<>|?*:\"").find(c) != std::wstring_view::npos) c = L'_';
  }
  return clean;
}

std::wstring MakeTargetFileName(const std::wstring& targetFolder, const std::wstring& url, int scheme,
                                const std::wstring& extension) {
  SUrlParts parts;
  if (targetFolder.empty() || !ParseUrl(url, parts)) return {};
  std::vector<std::wstring> path = PathNames(parts.path);
  const std::wstring object = path.empty() ? std::wstring() : path.back();
  if (!path.empty()) path.pop_back();
  const std::wstring server = SanitizeFileName(parts.host);

  std::vector<std::wstring> folders;
  std::wstring name = object;
  if (scheme == kNameByServer || scheme == kNameByServerAndPath) folders.push_back(server);
  if (scheme == kNameByServerAndPath) folders.insert(folders.end(), path.begin(), path.end());
  if (scheme == kNameByServer) {
    std::wstring joined;
    for (const std::wstring& folder : path) joined += folder + L"_";
    name = joined + object;
  }
  // Drops an extension the object already has, so "a.JPG" becomes "a.jpg" and not "a.JPG.jpg".
  if (EndsWithIgnoringCase(name, extension)) name.resize(name.size() - extension.size());

  const fs::path target(kp::WideToUtf8(targetFolder));
  fs::path folder = target;
  for (const std::wstring& each : folders) {
    if (UsableFolderName(each)) folder /= kp::WideToUtf8(each);
  }
  std::error_code error;
  // The folders must exist before LiesBelow runs, since fs::canonical fails on a missing path.
  fs::create_directories(folder, error);
  if (error || !LiesBelow(folder, target)) return {};
  const std::string stem = kp::WideToUtf8(name), ending = kp::WideToUtf8(extension);
  fs::path candidate = folder / (stem + ending);
  // symlink_status does not follow links, so a dangling link also counts as a taken name. The file
  // itself is not created here.
  for (int number = 1; fs::exists(fs::symlink_status(candidate)); ++number) {
    candidate = folder / (stem + " (" + std::to_string(number) + ")" + ending);
  }
  return kp::Utf8ToWide(candidate.string());
}
