// SPDX-License-Identifier: GPL-3.0-or-later
// The file behind a linked bitmap style, found where the style's loading looks for it: at the
// linked path, else by its file name in the style manager's base folder, and its pixels read on
// demand as the style keeps them, the last read kept for the drawings that come again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "kba/kim.h"
#include "kba/styles.h"

// The copy a bitmap style keeps of an image: 16-bit and deeper than 24-bit images become 24-bit
// ones that keep the source's transparency image; others are shared. 0 for none.
HIMAGE PreparedBitmapImage(HIMAGE image);

// The linked path's file name in the manager's base folder; empty without a manager or a base
// folder.
std::wstring LinkedFileInBaseFolder(IOrvStyleManager* manager, const char* path);

// A linked file that the bitmap core can read, the size and depth of its image and its format.
struct LinkedBitmapFile {
  std::wstring path;
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  UINT format_id = 0;
};

// The readable file behind the linked path; false when neither place holds one.
bool FindLinkedBitmapFile(IOrvStyleManager* manager, const char* path, LinkedBitmapFile* file);

// The whole image of the linked file (at its path, else in the manager's base folder) as a bitmap
// style keeps it; the caller owns it. 0 when neither place gives one.
HIMAGE LoadLinkedBitmap(IOrvStyleManager* manager, const char* path);

// The image of the file with at least `wanted` pixels (0 by 0: whole), as a bitmap style keeps
// it; the caller owns it.
HIMAGE LoadLinkedBitmapAtLeast(const std::wstring& path, SIZE wanted);

// The image a linked bitmap style last read of its file, kept for drawings that come again (a
// view's redraws, a printer's bands): given again while the file keeps its time and size and the
// same pixels are wanted of it. All styles' kept images together stay within a budget of memory:
// an image that would pass it is not kept.
class KeptLinkedImage {
 public:
  KeptLinkedImage() = default;
  KeptLinkedImage(const KeptLinkedImage&) = delete;
  KeptLinkedImage& operator=(const KeptLinkedImage&) = delete;
  ~KeptLinkedImage() { Drop(); }
  // LoadLinkedBitmapAtLeast(file, wanted), or the image kept of it; the caller owns a reference
  // to it and must not change its pixels.
  HIMAGE Read(const std::wstring& file, SIZE wanted);

 private:
  void Drop();

  std::mutex mutex_;
  std::wstring file_;
  std::filesystem::file_time_type time_{};
  uintmax_t size_ = 0;
  SIZE wanted_{};
  HIMAGE image_ = 0;
  uint64_t bytes_ = 0;
};
