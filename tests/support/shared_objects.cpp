// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/shared_objects.h"

#include <link.h>

#include <filesystem>

namespace kelvo::test {

// Walks the loaded objects with dl_iterate_phdr, comparing names without their folders; the
// callback keeps its result behind the data pointer and returns 0 so that the walk goes on.
bool SharedObjectMapped(const std::string& file_name) {
  struct Search {
    const std::string& file_name;
    bool found = false;
  } search{file_name};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* search = static_cast<Search*>(data);
        search->found = search->found || std::filesystem::path(info->dlpi_name).filename() == search->file_name;
        return 0;
      },
      &search);
  return search.found;
}

}  // namespace kelvo::test
