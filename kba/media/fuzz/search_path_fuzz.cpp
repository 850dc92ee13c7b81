// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the search-result path's reader; a path that loads must write and load back the same.

#include <cstdint>

#include "fuzz_streams.h"
#include "kba/media/folder_classes.h"
#include "kba/media/search_result_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The classes that path data names, registered as the media layer's start registers them.
  static const bool started = [] {
    FuzzFolder("search_path");
    KdaRegisterFolderClasses(true);
    return true;
  }();
  FuzzCheck(started);
  FuzzCheckNewObjects(KluConstructSearchResultPath, data, size);
  return 0;
}
