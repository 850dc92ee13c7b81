// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/capture/desktop_image.h"

#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/ui/cursor.h"
#include "platform/ui/screen_pixels.h"

namespace {

// Copies the screen into 24-bit images and paints the mouse cursor into them. CopyDesktopToImage
// reads 32-bit pixels into a buffer and has PixelsToImage repack them. DrawCursorIntoImage works
// on the finished image and needs the desktop rectangle and the captured area to turn the
// pointer's screen position into a place in the image.
constexpr int kCursorSizeWithoutColours = 32;

// The cursor's width and height: its colour bitmap's size, 32 by 32 without one.
SIZE CursorSize(const ICONINFO& info) {
  BITMAP bitmap{};
  if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap)) return {bitmap.bmWidth, bitmap.bmHeight};
  return {kCursorSizeWithoutColours, kCursorSizeWithoutColours};
}

}  // namespace

HIMAGE CopyDesktopToImage(const RECT& desktop) {
  const int width = desktop.right - desktop.left, height = desktop.bottom - desktop.top;
  if (width <= 0 || height <= 0) return 0;
  // Multiplied as size_t, so large desktops do not overflow int.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (!kp::ui::ReadScreenPixels(desktop, pixels.data())) return 0;
  return PixelsToImage(pixels.data(), width, height);
}

HIMAGE PixelsToImage(const uint32_t* pixels, int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  if (!image) return 0;
  BYTE* const bits = KIMGetBits(image);
  // A stored row can be longer than width * 3 bytes, so rows are found by this length.
  const int stride = KIMGetScanBytes(image);
  for (int y = 0; y < height; ++y) {
    // Rows of the image run bottom-up, those of the screen top-down.
    BYTE* to = bits + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(stride);
    const uint32_t* from = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x, to += 3) {
      // Bytes go in as blue, green, red: 0x00112233 is stored as 33 22 11.
      to[0] = static_cast<BYTE>(from[x]);
      to[1] = static_cast<BYTE>(from[x] >> 8);
      to[2] = static_cast<BYTE>(from[x] >> 16);
    }
  }
  return image;
}

void DrawCursorIntoImage(HIMAGE image, const RECT& desktop, const RECT& area) {
  POINT pointer{};
  const HCURSOR cursor = ::GetCursor();
  if (!image || !cursor || !::GetCursorPos(&pointer)) return;
  // From screen to desktop image: with desktop.left = -1920 a pointer at -1820 becomes 100. An
  // area starting at 40 then puts the hot spot at 60.
  pointer.x -= desktop.left;
  pointer.y -= desktop.top;
  if (pointer.x < area.left || pointer.x > area.right || pointer.y < area.top || pointer.y > area.bottom) return;
  ICONINFO info{};
  if (!::GetIconInfo(cursor, &info)) return;
  // GetIconInfo makes bitmaps that the caller must delete; the size is read from them before that.
  const SIZE size = CursorSize(info);
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  const HDC dc = ::CreateCompatibleDC(nullptr);
  // The image's bitmap is selected out again before the context goes, so the image can be used
  // elsewhere afterwards.
  const HGDIOBJ previous = ::SelectObject(dc, KIMGetBitmap(image));
  ::DrawIconEx(dc, pointer.x - static_cast<int>(info.xHotspot) - area.left,
               pointer.y - static_cast<int>(info.yHotspot) - area.top, cursor, size.cx, size.cy, 0, nullptr, DI_NORMAL);
  ::SelectObject(dc, previous);
  ::DeleteDC(dc);
}
