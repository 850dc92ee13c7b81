// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/converted_files.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <limits>

#include "kba/kim_files.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

// Maps source photos to their converted DNG files through a plain list searched from the front,
// and deletes a file when its entry is replaced, dropped or destroyed. Add checks free space only
// after the new entry is stored.
void DeleteDng(const std::wstring& path) {
  if (!path.empty()) KDeleteFileW(path.c_str(), 1);
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  if (slash == std::wstring::npos) return L".";
  return slash == 0 ? L"/" : path.substr(0, slash);
}

}  // namespace

uint64_t FreeSpaceOf(const std::wstring& folder) {
  struct statvfs volume {};
  // A failed query counts as plenty of space, so it never empties the cache.
  if (statvfs(kp::WideToUtf8(folder).c_str(), &volume) != 0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
}

tagConvertedFiles::~tagConvertedFiles() {
  for (const Entry& entry : entries) DeleteDng(entry.dng_path);
}

std::wstring tagConvertedFiles::Lookup(const std::wstring& source) const {
  for (const Entry& entry : entries) {
    if (entry.source == source) return entry.dng_path;
  }
  return {};
}

void tagConvertedFiles::Add(const std::wstring& source, const std::wstring& dng_path) {
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.source == source; });
  // Adding the same DNG path again changes nothing; deleting here would destroy the file just
  // handed in.
  if (found == entries.end()) {
    entries.push_back(Entry{source, dng_path});
  } else if (found->dng_path != dng_path) {
    DeleteDng(found->dng_path);
    found->dng_path = dng_path;
  }
  if (!free_space || free_space(FolderOf(source)) >= kLowSpaceBytes) return;
  // The files go first, while the entries still hold their paths.
  for (const Entry& entry : entries) {
    if (entry.source != source) DeleteDng(entry.dng_path);
  }
  std::erase_if(entries, [&](const Entry& e) { return e.source != source; });
}

}  // namespace kdrk
