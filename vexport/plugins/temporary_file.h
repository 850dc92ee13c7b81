// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary file of the pack, made exclusively in the temporary folder ($TMPDIR, else /tmp)
// under the prefix "ksav" and removed when its owner goes, whatever became of the work.
#pragma once

#include <string>

namespace vexport {

class TemporaryFile {
 public:
  TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  // Empty when no file could be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vexport
