// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/temporary_file.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vexport {

TemporaryFile::TemporaryFile() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/ksavXXXXXX";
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

}  // namespace vexport
