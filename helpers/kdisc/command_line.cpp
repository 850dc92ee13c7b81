// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/command_line.h"

#include <strings.h>

namespace {

// Looks for the project path and takes the first argument that matches: "/FileList:a.txt" loses
// its switch mark, matches the 9 characters of the prefix in any case and gives "a.txt".
constexpr char kProjectPrefix[] = "filelist:";
constexpr size_t kPrefixLength = sizeof kProjectPrefix - 1;

}  // namespace

std::string ProjectPathFromArguments(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    const size_t start = !argument.empty() && (argument[0] == '/' || argument[0] == '-') ? 1 : 0;
    if (argument.size() - start >= kPrefixLength &&
        strncasecmp(argument.c_str() + start, kProjectPrefix, kPrefixLength) == 0) {
      return argument.substr(start + kPrefixLength);
    }
  }
  return {};
}
