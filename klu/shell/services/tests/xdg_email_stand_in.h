// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in xdg-email for the tests of the mail: put into a folder of the search path, it
// records its arguments NUL-separated in "record" beside it, copies the file after --attach to
// "attached" and exits with the code in "exit" (0 without that file).
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace xdg_email_stand_in {

inline void Install(const std::filesystem::path& folder) {
  std::ofstream(folder / "xdg-email") << "#!/bin/sh\n"
                                         "here=$(dirname \"$0\")\n"
                                         ": > \"$here/record\"\n"
                                         "previous=\n"
                                         "for a in \"$@\"; do\n"
                                         "  printf '%s\\0' \"$a\" >> \"$here/record\"\n"
                                         "  if [ \"$previous\" = --attach ]; then cp \"$a\" \"$here/attached\"; fi\n"
                                         "  previous=\"$a\"\n"
                                         "done\n"
                                         "exit $(cat \"$here/exit\" 2>/dev/null || echo 0)\n";
  chmod((folder / "xdg-email").c_str(), 0755);
}

inline void ExitWith(const std::filesystem::path& folder, int code) { std::ofstream(folder / "exit") << code << "\n"; }

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// The arguments of the last run.
inline std::vector<std::string> Recorded(const std::filesystem::path& folder) {
  const std::string record = ReadAll(folder / "record");
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = record.find('\0', start)) != std::string::npos; start = end + 1) {
    parts.push_back(record.substr(start, end - start));
  }
  return parts;
}

}  // namespace xdg_email_stand_in
