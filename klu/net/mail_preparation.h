// SPDX-License-Identifier: GPL-3.0-or-later
// What the send-by-e-mail run computes before it touches a picture: the reduced size of a
// picture in the box, the estimate of the space the run needs, free names in the run's folder
// and in the archive, and the ZIP archive of the prepared files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

struct MailOptions {
  BOOL resize = FALSE;
  BOOL convertToJpeg = FALSE;
  BOOL zip = FALSE;
  int boxWidth = 800;
  int boxHeight = 800;
};

// The size of a w x h picture reduced into the box keeping its proportions; the size itself
// when it fits.
struct ReducedSize {
  int width = 0;
  int height = 0;
};
ReducedSize ReduceIntoBox(int width, int height, int boxWidth, int boxHeight);

// One file of the estimate: its size, whether it is a picture, its format id.
struct MailFileFacts {
  uint64_t size = 0;
  bool picture = false;
  UINT format = 0;
};
// The bytes the run may need in its folder for the files.
uint64_t EstimateMailBytes(const std::vector<MailFileFacts>& files, const MailOptions& options);

// The name itself, or "stem (n).ext" with the smallest n, when `taken` says it is taken.
template <typename Taken>
std::wstring FreeName(const std::wstring& name, Taken taken) {
  if (!taken(name)) return name;
  const size_t dot = name.rfind(L'.');
  const std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
  const std::wstring ending = stem.size() == name.size() ? std::wstring() : name.substr(dot);
  for (int n = 1;; ++n) {
    const std::wstring candidate = stem + L" (" + std::to_wstring(n) + L")" + ending;
    if (!taken(candidate)) return candidate;
  }
}

// The archive's file name: the name typed with ".zip" appended unless it ends so (letter case
// aside).
std::wstring MailArchiveName(const std::wstring& typed);

// One entry of the archive: the file, and its comment (empty: none).
struct MailArchiveEntry {
  std::wstring path;
  std::string comment;
};
// Writes the archive (deflate at the level: 0 fastest, 1 normal, 2 best) with each file under
// a name of its own and the archive's comment: TRUE when every file went in.
BOOL WriteMailArchive(const std::wstring& archive, const std::vector<MailArchiveEntry>& entries, int levelIndex,
                      const std::string& comment);
