// SPDX-License-Identifier: GPL-3.0-or-later
// The filter host's command line: one argument per value, "name:value", as the editor writes
// them. The name ends at the first colon, so a value keeps any further colons; names are
// compared exactly; an argument without a colon or with an unknown name is skipped, and a
// name given twice keeps its last value. Numbers read as C's atoi reads them (leading blanks,
// a sign, digits up to the first other character; no digits give 0), held to 32 bits.
#pragma once

#include <cstdint>
#include <string>

struct HostArguments {
  std::string pluginPath, srcPath, destPath, maskPath;
  int32_t maskrectLeft = -1, maskrectTop = -1, maskrectRight = -1, maskrectBottom = -1;
  int32_t mainHwnd = 0, progressHwnd = 0;
};

HostArguments ParseHostArguments(int argc, const char* const* argv);
