// SPDX-License-Identifier: GPL-3.0-or-later
// The converted-file cache: the temporary DNG made for each source photo, in the order added.
// The cache owns those files: a replaced one and, when the cache ends, all of them are deleted.
// Paths compare as the file system compares them, letter case included. Not locked: its owner
// guards it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kdrk {

// Bytes the caller may still write on the volume of a folder; the largest value when unknown.
using FreeSpaceProbe = uint64_t (*)(const std::wstring& folder);
uint64_t FreeSpaceOf(const std::wstring& folder);

// Below this much free space on a source's volume, the cache keeps only its newest file.
constexpr uint64_t kLowSpaceBytes = uint64_t{1} << 30;

struct tagConvertedFiles {
  explicit tagConvertedFiles(FreeSpaceProbe probe = FreeSpaceOf) : free_space(probe) {}
  ~tagConvertedFiles();
  tagConvertedFiles(const tagConvertedFiles&) = delete;
  tagConvertedFiles& operator=(const tagConvertedFiles&) = delete;

  // The DNG of the source, or empty.
  std::wstring Lookup(const std::wstring& source) const;
  // Remembers the DNG of the source; an earlier, other DNG of it is deleted. With little space
  // on the source's volume only this entry stays: the others go with their files.
  void Add(const std::wstring& source, const std::wstring& dng_path);

  struct Entry {
    std::wstring source, dng_path;
  };
  std::vector<Entry> entries;
  FreeSpaceProbe free_space;
};

}  // namespace kdrk
