// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the user interface packed as PNG files into zip archives beside the program
// ("icons.ksi", "kluimgs.dat"), read one item at a time and decoded in memory.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

class CResourceZip {
 public:
  CResourceZip() = default;
  ~CResourceZip() { Close(); }
  CResourceZip(const CResourceZip&) = delete;
  CResourceZip& operator=(const CResourceZip&) = delete;

  // Opens the archive of that name in the running program's folder.
  BOOL Open(const wchar_t* name);
  void Close();
  // The uncompressed size of an item, -1 when the archive is not open or lacks it.
  int GetItemSize(const wchar_t* name);
  // Reads up to `size` bytes of an item; 0 on any failure, a damaged item included.
  int ReadItem(const wchar_t* name, void* buffer, int size);
  // The decoded picture of an item (freed with KIMDeleteImage), 0 on any failure.
  HIMAGE LoadImage(const wchar_t* name, UINT flags);

 private:
  void* zip_ = nullptr;  // the unzip handle
  BOOL open_ = FALSE;
};

// Decodes an image of a known format from a memory block; 0 for no block or a failure.
HIMAGE LoadImageFromMemory(const void* data, int size, UINT format, UINT flags);
