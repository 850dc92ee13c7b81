// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/system_image_list.h"

#include <cstdint>
#include <mutex>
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

// One icon of side `size` as 0xAARRGGBB pixels, rows from the top.
using Icon = std::vector<uint32_t>;

void Box(Icon& icon, int size, int left, int top, int right, int bottom, uint32_t fill, uint32_t edge) {
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const bool border = x == left || y == top || x == right - 1 || y == bottom - 1;
      icon[static_cast<size_t>(y) * size + x] = border ? edge : fill;
    }
  }
}

// A sheet with its top right corner folded.
Icon FileIcon(int size) {
  Icon icon(static_cast<size_t>(size) * size, kClear);
  const int left = size * 3 / 16, right = size - size * 3 / 16, top = size / 16, bottom = size - size / 16;
  Box(icon, size, left, top, right, bottom, kPage, kPageEdge);
  const int fold = size / 4;
  for (int y = top; y < top + fold; ++y) {
    for (int x = right - fold + (y - top); x < right; ++x) {
      icon[static_cast<size_t>(y) * size + x] = x == right - fold + (y - top) ? kPageEdge : kClear;
    }
  }
  return icon;
}

// A folder with a tab; the open one is lighter.
Icon FolderIcon(int size, bool open) {
  Icon icon(static_cast<size_t>(size) * size, kClear);
  const int left = size / 16, right = size - size / 16, top = size * 3 / 16, bottom = size - size * 2 / 16;
  const uint32_t fill = open ? kFolderOpen : kFolder;
  Box(icon, size, left, top, left + (right - left) * 2 / 5, top + size / 8 + 1, fill, kFolderEdge);
  Box(icon, size, left, top + size / 8, right, bottom, fill, kFolderEdge);
  return icon;
}

HBITMAP Strip(const std::vector<Icon>& icons, int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size * static_cast<LONG>(icons.size());
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  auto* pixels = static_cast<uint32_t*>(bits);
  const size_t stride = static_cast<size_t>(size) * icons.size();
  for (size_t i = 0; i < icons.size(); ++i) {
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) pixels[y * stride + i * size + x] = icons[i][static_cast<size_t>(y) * size + x];
    }
  }
  return bitmap;
}

HIMAGELIST MakeList(int size) {
  std::vector<Icon> icons(kSlots, FileIcon(size));
  icons[KP_ICON_FOLDER] = FolderIcon(size, false);
  icons[KP_ICON_FOLDER_OPEN] = FolderIcon(size, true);
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, kSlots, 4);
  HBITMAP strip = list ? Strip(icons, size) : nullptr;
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

}  // namespace

HRESULT SHGetImageList(int which, REFIID iid, void** list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  if (!IsEqualIID(iid, IID_IImageList)) return E_NOINTERFACE;
  const int size = SizeOf(which);
  if (size == 0) return E_INVALIDARG;
  static std::mutex lock;
  static HIMAGELIST lists[SHIL_JUMBO + 1] = {};
  const std::lock_guard hold(lock);
  if (!lists[which]) lists[which] = MakeList(size);
  *list = lists[which];
  return *list ? S_OK : E_OUTOFMEMORY;
}
