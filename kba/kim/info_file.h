// SPDX-License-Identifier: GPL-3.0-or-later
// The one opening of a file that an information call makes. While a KimInfoFileScope lives on
// a thread, every read-only opening of its path on that thread (KimFOpenW with "rb", file
// streams opened for reading) is served from the file it opened: the signature check and the
// format's reader each get a FILE of their own position that reads the same descriptor, so the
// file is opened and its share lock taken once per call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

 private:
  FILE* file_ = nullptr;
  std::wstring path_;
  int64_t size_ = 0;
  KimInfoFileScope* outer_ = nullptr;
};
