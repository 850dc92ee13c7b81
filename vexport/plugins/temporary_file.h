// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary file of the pack, made exclusively (mkstemp) in a folder, by default the temporary
// folder ($TMPDIR, else /tmp) under the prefix "ksav", and removed when its owner goes unless it
// was kept.
#pragma once

#include <string>

namespace vexport {

class TemporaryFile {
 public:
  TemporaryFile() : TemporaryFile(TemporaryFolder(), "ksav") {}
  TemporaryFile(const std::string& folder, const std::string& prefix);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  // Empty when no file could be made.
  const std::string& Path() const { return path_; }
  // Hands the file over to the caller: it is no longer removed.
  std::string Keep();

  // $TMPDIR, else /tmp.
  static std::string TemporaryFolder();

 private:
  std::string path_;
};

}  // namespace vexport
