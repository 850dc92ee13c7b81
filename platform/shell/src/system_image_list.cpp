// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/system_image_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"
#include "platform/shell/file_info.h"

namespace {

constexpr int kSlots = KP_ICON_FOLDER_OPEN + 1;
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kPage = 0xFFFFFFFF;
constexpr uint32_t kPageEdge = 0xFF7A7A7A;
constexpr uint32_t kFolder = 0xFFE3B94F;
constexpr uint32_t kFolderOpen = 0xFFF3D88C;
constexpr uint32_t kFolderEdge = 0xFF9A7420;

// One icon's square of side `size` in a strip of icons: 0xAARRGGBB pixels, rows from the top.
struct Icon {
  uint32_t* pixels;  // the icon's top left pixel
  size_t stride;     // pixels from one row of the strip to the next
  int size;

  uint32_t& At(int x, int y) const { return pixels[static_cast<size_t>(y) * stride + x]; }
};

void Box(const Icon& icon, int left, int top, int right, int bottom, uint32_t fill, uint32_t edge) {
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const bool border = x == left || y == top || x == right - 1 || y == bottom - 1;
      icon.At(x, y) = border ? edge : fill;
    }
  }
}

// A sheet with its top right corner folded, drawn on a clear square.
void DrawFile(const Icon& icon) {
  const int size = icon.size;
  const int left = size * 3 / 16, right = size - size * 3 / 16, top = size / 16, bottom = size - size / 16;
  Box(icon, left, top, right, bottom, kPage, kPageEdge);
  const int fold = size / 4;
  for (int y = top; y < top + fold; ++y) {
    for (int x = right - fold + (y - top); x < right; ++x) {
      icon.At(x, y) = x == right - fold + (y - top) ? kPageEdge : kClear;
    }
  }
}

// A folder with a tab, drawn on a clear square; the open one is lighter.
void DrawFolder(const Icon& icon, bool open) {
  const int size = icon.size;
  const int left = size / 16, right = size - size / 16, top = size * 3 / 16, bottom = size - size * 2 / 16;
  const uint32_t fill = open ? kFolderOpen : kFolder;
  Box(icon, left, top, left + (right - left) * 2 / 5, top + size / 8 + 1, fill, kFolderEdge);
  Box(icon, left, top + size / 8, right, bottom, fill, kFolderEdge);
}

// The list's icons side by side in one bitmap, drawn straight into its pixels.
HBITMAP Strip(int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size * kSlots;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  auto* pixels = static_cast<uint32_t*>(bits);
  const size_t stride = static_cast<size_t>(size) * kSlots;
  std::fill_n(pixels, stride * size, kClear);
  for (int slot = 0; slot < kSlots; ++slot) {
    const Icon icon{pixels + static_cast<size_t>(slot) * size, stride, size};
    if (slot == KP_ICON_FOLDER || slot == KP_ICON_FOLDER_OPEN) {
      DrawFolder(icon, slot == KP_ICON_FOLDER_OPEN);
    } else {
      DrawFile(icon);
    }
  }
  return bitmap;
}

HIMAGELIST MakeList(int size) {
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, kSlots, 4);
  HBITMAP strip = list ? Strip(size) : nullptr;
  const bool added = strip && ImageList_Add(list, strip, nullptr) == 0;
  if (strip) DeleteObject(strip);
  if (!added && list) {
    ImageList_Destroy(list);
    list = nullptr;
  }
  return list;
}

int SizeOf(int which) {
  switch (which) {
    case SHIL_LARGE:
      return 32;
    case SHIL_SMALL:
      return 16;
    case SHIL_EXTRALARGE:
      return 48;
    case SHIL_JUMBO:
      return 256;
    default:
      return 0;
  }
}

// The process's list of one size, made under the lock on first use: a caller that asks while
// another thread makes it waits for that list.
HIMAGELIST KeptList(int which, int size) {
  static std::mutex lock;
  static HIMAGELIST lists[SHIL_JUMBO + 1] = {};
  const std::lock_guard hold(lock);
  if (!lists[which]) lists[which] = MakeList(size);
  return lists[which];
}

}  // namespace

HRESULT SHGetImageList(int which, REFIID iid, void** list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  if (!IsEqualIID(iid, IID_IImageList)) return E_NOINTERFACE;
  const int size = SizeOf(which);
  if (size == 0) return E_INVALIDARG;
  *list = KeptList(which, size);
  return *list ? S_OK : E_OUTOFMEMORY;
}

namespace kp::shell {

void MakeSystemImageListAhead(int which) {
  const int size = SizeOf(which);
  if (size == 0) return;
  std::thread([which, size] { KeptList(which, size); }).detach();
}

}  // namespace kp::shell
