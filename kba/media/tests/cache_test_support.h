// SPDX-License-Identifier: GPL-3.0-or-later
// Small thumbnails and keys for the disk-cache tests and their writer program.
#pragma once

#include <string>

#include "kba/kim.h"
#include "kba/media/cache_data.h"
#include "kba/media/cache_driver.h"
#include "kba/media/cache_node.h"
#include "platform/win/text.h"

namespace kba_cache_test {

inline std::wstring CachedPath(const std::string& name, int index) {
  return kp::Utf8ToWide("/" + name + "/" + std::to_string(index) + ".jpg");
}

// The key of a file of the path whose size and time are both the seed.
inline CCacheNodeDisk Key(const std::wstring& path, uint64_t seed = 1) {
  const FILETIME time{static_cast<DWORD>(seed), 7};
  return CCacheNodeDisk(path.c_str(), &time, seed, false, false);
}

// A 16x12 24-bit thumbnail whose first pixel's blue byte holds the mark.
inline HIMAGE Thumbnail(int mark) {
  const HIMAGE image = KIMCreateImage(16, 12, 24);
  if (image) KIMGetBits(image)[0] = static_cast<BYTE>(mark);
  return image;
}

// Stores a raw thumbnail marked with `mark` under the key of the path.
inline HRESULT PutThumbnail(CCacheDriverDisk& driver, const std::wstring& path, int mark, uint64_t seed = 1) {
  CCacheDataImage data(0, 75);
  data.SetImage(Thumbnail(mark));
  const CCacheNodeDisk key = Key(path, seed);
  CCacheDataBase* objects[] = {&data};
  return driver.WriteNode(&key, objects, 1);
}

// The mark of the thumbnail stored under the path, -1 when none is found.
inline int GetThumbnailMark(CCacheDriverDisk& driver, const std::wstring& path, uint64_t seed = 1) {
  CCacheDataImage data(0, 75);
  const CCacheNodeDisk key = Key(path, seed);
  CCacheDataBase* objects[] = {&data};
  if (driver.ReadNode(&key, objects, 1) != S_OK || !data.HasData()) return -1;
  const HIMAGE image = data.TakeImage();
  const int mark = KIMGetBits(image)[0];
  KIMDeleteImage(image);
  return mark;
}

}  // namespace kba_cache_test
