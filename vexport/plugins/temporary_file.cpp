// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/temporary_file.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vexport {

TemporaryFile::TemporaryFile(const std::string& folder, const std::string& prefix) {
  const std::string pattern = folder + "/" + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int file = mkstemp(name.data());
  if (file < 0) return;
  close(file);
  path_ = name.data();
}

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) unlink(path_.c_str());
}

std::string TemporaryFile::Keep() {
  std::string kept;
  kept.swap(path_);
  return kept;
}

std::string TemporaryFile::TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

}  // namespace vexport
