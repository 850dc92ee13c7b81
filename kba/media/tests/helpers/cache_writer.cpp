// SPDX-License-Identifier: GPL-3.0-or-later
// Writes thumbnails into a disk-cache file: "cache_writer <cache file> <name> <count>
// [capacity]" opens or creates the file (capacity 1000 by default) and stores, for i from 0
// to count - 1, a 16x12 thumbnail whose first pixel holds i under the path "/<name>/<i>.jpg".
// With "compact" as the name it only forces a compaction, with "drop-thumbnails" it only
// removes every thumbnail.
#include <cstdlib>
#include <string>

#include "kba/media/cache_driver.h"
#include "kba/media/tests/cache_test_support.h"
#include "platform/win/text.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::wstring path = kp::Utf8ToWide(argv[1]);
  const std::string name = argv[2];
  const int count = std::atoi(argv[3]);
  const auto capacity = static_cast<uint32_t>(argc > 4 ? std::atoi(argv[4]) : 1000);
  CCacheDriverDisk driver;
  if (!driver.CreateCacheFile(path.c_str(), false, capacity, CCacheNodeDisk())) return 3;
  if (name == "compact") return driver.Compact(true) == S_OK ? 0 : 4;
  if (name == "drop-thumbnails") return driver.RemoveKind(kCacheKindImage) == S_OK ? 0 : 4;
  for (int i = 0; i < count; ++i) {
    if (kba_cache_test::PutThumbnail(driver, kba_cache_test::CachedPath(name, i), i) != S_OK) return 5;
  }
  return 0;
}
