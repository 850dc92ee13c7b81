// SPDX-License-Identifier: GPL-3.0-or-later
// The file behind a linked bitmap style (at its path, else by its name in the base folder) and
// its pixels read as the style keeps them.
#include "kba/vector/styles/linked_bitmap.h"

#include <atomic>

#include "kba/kim/older_loader.h"
#include "kba/kim_depth.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_transparency.h"
#include "platform/win/text.h"

namespace {

// Finds the file of a linked bitmap, reads it and brings its pixels into the form a style keeps.
// Loading tries the linked path first and then the same file name in the base folder; what was
// loaded passes through PreparedBitmapImage. KeptLinkedImage holds on to its last result, and one
// byte count shared by all its objects limits what they keep together.
constexpr uint32_t kFolderRoom = 260;
// The memory that the images kept for drawings that come again may take, and what they take.
constexpr uint64_t kKeptBudget = uint64_t{128} << 20;
// The sum of bytes_ over all objects that hold an image. It is atomic because each object locks
// just its own mutex.
std::atomic<uint64_t> g_kept_bytes{0};

// The loaded image as a bitmap style keeps it, the loaded one given back.
HIMAGE PreparedInstead(HIMAGE loaded) {
  if (!loaded) return 0;
  const HIMAGE prepared = PreparedBitmapImage(loaded);
  KIMDeleteImage(loaded);
  return prepared;
}

}  // namespace

HIMAGE PreparedBitmapImage(HIMAGE image) {
  if (!image) return 0;
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
  if (!header) return 0;
  const WORD bits = header->biBitCount;
  // Images of 1, 4, 8 or 24 bits are shared; those of 16 or 32 bits are converted below.
  if (bits != 16 && bits <= 24) return KIMCreateImageFrom(image, 1);
  const HIMAGE converted = KIMColorConvert(image, 24, 0, 0, 0, nullptr, nullptr);
  if (converted && KIMIsImageTransparent(image)) {
    if (const HIMAGE mask = KIMGetImageTransparentImageEx(image)) KIMSetImageTransparentEx(converted, KIMCreateImageFrom(mask, 0));
  }
  return converted;
}

std::wstring LinkedFileInBaseFolder(IOrvStyleManager* manager, const char* path) {
  // One character more than the room passed on, and zeroed, so the text ends even if all the room
  // is filled.
  wchar_t folder[kFolderRoom + 1] = {};
  if (!manager || !path || FAILED(manager->GetBaseFolder(folder, kFolderRoom))) return {};
  std::wstring joined(folder);
  if (joined.empty()) return {};
  if (joined.back() != L'/') joined.push_back(L'/');
  const std::string linked(path);
  // Both kinds of slash count: "C:\pics\logo.bmp" with the base folder "/docs" gives
  // "/docs/logo.bmp".
  const size_t slash = linked.find_last_of("/\\");
  return joined + kp::Utf8ToWide(linked.substr(slash == std::string::npos ? 0 : slash + 1));
}

bool FindLinkedBitmapFile(IOrvStyleManager* manager, const char* path, LinkedBitmapFile* file) {
  if (!path || !*path || !file) return false;
  for (const std::wstring& candidate : {kp::Utf8ToWide(path), LinkedFileInBaseFolder(manager, path)}) {
    tagKimFileInfo info{};
    if (candidate.empty() || !KIMGetInfoFileW(candidate.c_str(), &info)) continue;
    *file = LinkedBitmapFile{candidate, info.width, info.height, static_cast<int>(info.bits_per_pixel), info.format_id};
    return true;
  }
  return false;
}

HIMAGE LoadLinkedBitmap(IOrvStyleManager* manager, const char* path) {
  if (!path || !*path) return 0;
  HIMAGE loaded = KIMLoadImageA(nullptr, path, nullptr, 0, 0);
  if (!loaded) {
    const std::wstring joined = LinkedFileInBaseFolder(manager, path);
    if (!joined.empty()) loaded = KIMLoadImageW(nullptr, joined.c_str(), nullptr, 0, 0);
  }
  return PreparedInstead(loaded);
}

HIMAGE LoadLinkedBitmapAtLeast(const std::wstring& path, SIZE wanted) {
  return PreparedInstead(KimLoadImageAtLeastW(path.c_str(), wanted));
}

HIMAGE KeptLinkedImage::Read(const std::wstring& file, SIZE wanted) {
  const std::filesystem::path at(kp::WideToUtf8(file));
  // Time and size are taken before the file is read: if it changes meanwhile, the older values are
  // kept and the next call reads it again.
  std::error_code time_error, size_error;
  const auto time = std::filesystem::last_write_time(at, time_error);
  const uintmax_t size = std::filesystem::file_size(at, size_error);
  const std::lock_guard lock(mutex_);
  if (image_ && file == file_ && time == time_ && size == size_ && wanted.cx == wanted_.cx && wanted.cy == wanted_.cy)
    return KIMCreateImageFrom(image_, 1);
  const HIMAGE image = LoadLinkedBitmapAtLeast(file, wanted);
  // The old image goes first, so its bytes are free again when the new one is measured against the
  // budget.
  Drop();
  if (!image || time_error || size_error) return image;
  const uint64_t bytes = static_cast<uint64_t>(KIMGetScanBytes(image)) * KIMHeight(image);
  // The bytes are reserved first and given back if they do not fit, so two threads cannot both
  // claim the same room. Three images of 36,000,000 bytes fit into the 134,217,728; a fourth is
  // returned but not kept.
  if (g_kept_bytes.fetch_add(bytes) + bytes > kKeptBudget) {
    g_kept_bytes -= bytes;
    return image;
  }
  file_ = file, time_ = time, size_ = size, wanted_ = wanted;
  image_ = KIMCreateImageFrom(image, 1);
  bytes_ = bytes;
  return image;
}

// Calling it again does nothing. Read calls it with the mutex held.
void KeptLinkedImage::Drop() {
  if (!image_) return;
  KIMDeleteImage(image_);
  image_ = 0;
  g_kept_bytes -= bytes_;
  bytes_ = 0;
}
