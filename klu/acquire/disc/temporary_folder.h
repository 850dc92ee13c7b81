// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of the program's own in the temporary folder, made under a fresh unique name and
// removed with everything in it when it goes, links removed and never followed.
#pragma once

#include <string>

class CTemporaryFolder {
 public:
  // A new folder named prefix + six unique characters; empty when none could be made.
  explicit CTemporaryFolder(const wchar_t* prefix);
  ~CTemporaryFolder();
  CTemporaryFolder(const CTemporaryFolder&) = delete;
  CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

  bool IsMade() const { return !path_.empty(); }
  // The folder's path without a trailing separator; empty when none was made.
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
};
