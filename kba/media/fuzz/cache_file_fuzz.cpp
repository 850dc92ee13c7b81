// SPDX-License-Identifier: GPL-3.0-or-later
// Opens arbitrary bytes as a disk-cache file (header, hash table, node records, chains) and
// runs every driver operation on it: whatever the file holds, the driver answers without
// reading or writing outside its buffers, and what it stores afterwards reads back.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kba/kim.h"
#include "kba/media/cache_driver.h"
#include "kba/media/fuzz/fuzz_folder.h"
#include "platform/win/text.h"

namespace {

std::wstring CachePath() {
  static const FuzzScratchFolder folder("kelvo_cache_fuzz");
  static const std::string path = folder.Path() + "/data.kelvo-rawdata-cache";
  return kp::Utf8ToWide(path);
}

CCacheNodeDisk Key(const wchar_t* path) {
  const FILETIME time{3, 7};  // the key of the corpus files
  return CCacheNodeDisk(path, &time, 3, false, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring path = CachePath();
  FILE* file = std::fopen(kp::WideToUtf8(path).c_str(), "wb");
  FuzzCheck(file != nullptr);
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  CCacheDriverDisk driver;
  if (!driver.OpenCacheFile(path.c_str(), CCacheNodeDisk())) return 0;
  for (const wchar_t* name : {L"/a.jpg", L"/b.jpg", L"/photos/c.jpg"}) {
    const CCacheNodeDisk key = Key(name);
    CCacheDataImage image(0, 75);
    CCacheDataExif exif;
    CCacheDataBase* objects[] = {&image, &exif};
    driver.ReadNode(&key, objects, 2);
    bool exists = false;
    driver.QueryNode(&key, &exists, nullptr, nullptr);
  }
  int32_t capacity = 0, used = 0;
  driver.GetCounts(&capacity, &used);
  driver.RemoveKind(kCacheKindExif);

  const CCacheNodeDisk key = Key(L"/fresh.jpg");
  CCacheDataImage image(0, 75);
  image.SetImage(KIMCreateImage(4, 3, 24));
  CCacheDataBase* objects[] = {&image};
  if (driver.WriteNode(&key, objects, 1) == S_OK) {
    CCacheDataImage back(0, 75);
    CCacheDataBase* read[] = {&back};
    FuzzCheck(driver.ReadNode(&key, read, 1) == S_OK && back.HasData());
  }
  driver.Compact(true);
  driver.CloseCacheFile();
  return 0;
}
