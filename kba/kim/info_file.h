// SPDX-License-Identifier: GPL-3.0-or-later
// The one opening of a file that an information call makes. While a KimInfoFileScope lives on
// a thread, every read-only opening of its path on that thread (KimFOpenW with "rb", file
// streams opened for reading) is served from the file it opened: the signature check and the
// format's reader each get a FILE of their own position that reads the same descriptor, so the
// file is opened and its share lock taken once per call. The file's first block is read once
// and kept, as both read it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class KimInfoFileScope {
 public:
  // Opens the path for reading as KimFOpenW does; a file that does not open leaves every
  // opening to its own way, which then fails as before.
  explicit KimInfoFileScope(const wchar_t* path);
  ~KimInfoFileScope();
  KimInfoFileScope(const KimInfoFileScope&) = delete;
  KimInfoFileScope& operator=(const KimInfoFileScope&) = delete;

  // Whether a scope of this thread holds that path.
  static bool Holds(const wchar_t* path);
  // A new FILE at the start of the held file when a scope of this thread holds that path,
  // else null.
  static FILE* Reopen(const wchar_t* path);

  // Reads up to `count` bytes at `position` of the held file, as pread does.
  ssize_t Read(char* buffer, size_t count, int64_t position);
  int64_t Size() const { return size_; }

 private:
  // The first block, read on the first read that reaches into it; false when that read failed.
  bool LoadHead();

  FILE* file_ = nullptr;
  std::wstring path_;
  int64_t size_ = 0;
  std::vector<char> head_;
  bool head_loaded_ = false;
  KimInfoFileScope* outer_ = nullptr;
};
