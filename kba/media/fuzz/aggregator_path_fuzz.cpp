// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the aggregator path's reader (which re-creates the paths it holds, aggregators and searches included); a path that loads must write and load back the same.

#include <cstdint>

#include "fuzz_streams.h"
#include "kba/media/aggregator_path.h"
#include "kba/media/folder_classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The classes that path data names, registered as the media layer's start registers them.
  static const bool started = [] {
    FuzzFolder("aggregator_path");
    KdaRegisterFolderClasses(true);
    return true;
  }();
  FuzzCheck(started);
  FuzzCheckNewObjects(KluConstructAggregatorPath, data, size);
  return 0;
}
