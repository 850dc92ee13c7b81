// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a saved filter tree, then writes the tree and reads it back: what was
// read must be written and read again with the same filters.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kba/imageops/filters/filter_tree.h"

namespace {

std::string TempPath(const char* stem) {
  return std::string("/tmp/kelvo_filter_tree_fuzz_") + std::to_string(getpid()) + "_" + stem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = TempPath("in"), output = TempPath("out");
  FILE* file = std::fopen(input.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  KPIFilterTree tree, again;
  KPIReadFilterTree(&tree, input.c_str());
  if (KPIWriteFilterTree(&tree, output.c_str()) == S_OK) {
    if (KPIReadFilterTree(&again, output.c_str()) != S_OK) std::abort();
    int first = 0, second = 0;
    KPIMenuFilterCount(&tree, &first);
    KPIMenuFilterCount(&again, &second);
    if (first != second) std::abort();
  }
  std::remove(input.c_str());
  std::remove(output.c_str());
  return 0;
}
