// SPDX-License-Identifier: GPL-3.0-or-later
// Image lists: adding from bitmaps, masks, mask colours and icons; drawing styles.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/image_list.h"

namespace {

// A 32-bit top-down DIB section of 0xAARRGGBB pixels.
HBITMAP Bitmap32(int width, int height, const std::vector<uint32_t>& pixels) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
  return bitmap;
}

// A grey canvas that an image is drawn on, read back pixel by pixel.
class Canvas {
 public:
  Canvas() : dc_(CreateCompatibleDC(nullptr)), bitmap_(Bitmap32(8, 2, std::vector<uint32_t>(16, 0x808080))) {
    SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y = 0) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
};

// Two 2x1 images in one strip: red | magenta (the mask colour), and green | blue.
HBITMAP Strip() { return Bitmap32(4, 1, {0xFF0000, 0xFF00FF, 0x00FF00, 0x0000FF}); }

TEST(ImageLists, BitmapsAreCutIntoImagesWithTheirMaskColourClear) {
  const HIMAGELIST list = ImageList_Create(2, 1, ILC_COLOR24 | ILC_MASK, 1, 1);
  ASSERT_NE(list, nullptr);
  const HBITMAP strip = Strip();
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_Add(list, strip, nullptr), 2);
  EXPECT_EQ(ImageList_GetImageCount(list), 4);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 2);
  EXPECT_EQ(cy, 1);

  Canvas canvas;
  ASSERT_TRUE(ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_NORMAL));
  EXPECT_EQ(canvas.At(0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(1), RGB(128, 128, 128)) << "the mask colour shows what is below";
  ASSERT_TRUE(ImageList_Draw(list, 2, canvas.dc(), 4, 0, ILD_NORMAL));
  EXPECT_EQ(canvas.At(5), RGB(255, 0, 255)) << "added without a mask colour: opaque";

  EXPECT_TRUE(ImageList_Remove(list, 0));
  EXPECT_EQ(ImageList_GetImageCount(list), 3);
  EXPECT_FALSE(ImageList_Remove(list, 3));
  EXPECT_FALSE(ImageList_Draw(list, 3, canvas.dc(), 0, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_RemoveAll(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  DeleteObject(strip);
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR32, 1, 1), nullptr);
}

struct StyleCase {
  UINT style;
  COLORREF background;  // the list's background colour
  COLORREF foreground;
  COLORREF opaque;       // what the opaque red pixel becomes
  COLORREF transparent;  // what the clear pixel becomes
};

TEST(ImageLists, DrawStylesBlendMaskAndFill) {
  const StyleCase cases[] = {
      {ILD_NORMAL, CLR_NONE, CLR_DEFAULT, RGB(255, 0, 0), RGB(128, 128, 128)},
      {ILD_NORMAL, RGB(0, 0, 255), CLR_DEFAULT, RGB(255, 0, 0), RGB(0, 0, 255)},
      {ILD_TRANSPARENT, RGB(0, 0, 255), CLR_DEFAULT, RGB(255, 0, 0), RGB(128, 128, 128)},
      {ILD_BLEND50, CLR_NONE, RGB(0, 0, 255), RGB(127, 0, 127), RGB(128, 128, 128)},
      {ILD_BLEND25, CLR_NONE, RGB(0, 0, 0), RGB(191, 0, 0), RGB(128, 128, 128)},
      {ILD_MASK, CLR_NONE, CLR_DEFAULT, RGB(0, 0, 0), RGB(255, 255, 255)},
      // The mask colour's pixels are black in the image itself.
      {ILD_IMAGE, CLR_NONE, CLR_DEFAULT, RGB(255, 0, 0), RGB(0, 0, 0)},
  };
  const HBITMAP strip = Strip();
  for (const StyleCase& c : cases) {
    const HIMAGELIST list = ImageList_Create(2, 1, ILC_COLOR32 | ILC_MASK, 1, 1);
    ImageList_AddMasked(list, strip, RGB(255, 0, 255));
    ImageList_SetBkColor(list, c.background);
    Canvas canvas;
    ASSERT_TRUE(ImageList_DrawEx(list, 0, canvas.dc(), 0, 0, 0, 0, CLR_DEFAULT, c.foreground, c.style));
    EXPECT_EQ(canvas.At(0), c.opaque) << c.style;
    EXPECT_EQ(canvas.At(1), c.transparent) << c.style;
    EXPECT_EQ(canvas.At(2), RGB(128, 128, 128)) << c.style;
    ImageList_Destroy(list);
  }
  DeleteObject(strip);
}

TEST(ImageLists, AlphaIconsAndCountsRoundTrip) {
  const HIMAGELIST list = ImageList_Create(2, 1, ILC_COLOR32, 0, 4);
  // A 32-bit bitmap with alpha keeps it: half-transparent white over grey.
  const HBITMAP alpha = Bitmap32(2, 1, {0x80FFFFFFu, 0xFF000000u});
  ASSERT_EQ(ImageList_Add(list, alpha, nullptr), 0);
  Canvas canvas;
  ASSERT_TRUE(ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_NORMAL));
  EXPECT_NEAR(GetRValue(canvas.At(0)), 192, 1);
  EXPECT_EQ(canvas.At(1), RGB(0, 0, 0));
  // Through an icon and back: the same pixels.
  const HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(ImageList_AddIcon(list, icon), 1);
  Canvas again;
  ASSERT_TRUE(ImageList_Draw(list, 1, again.dc(), 0, 0, ILD_NORMAL));
  EXPECT_EQ(again.At(0), canvas.At(0));
  EXPECT_EQ(ImageList_ReplaceIcon(list, 5, icon), -1);
  DestroyIcon(icon);
  // Cropping draws only part of an image.
  Canvas cropped;
  ASSERT_TRUE(ImageList_DrawEx(list, 0, cropped.dc(), 0, 0, 1, 1, CLR_NONE, CLR_NONE, ILD_NORMAL));
  EXPECT_EQ(cropped.At(1), RGB(128, 128, 128));
  // Growing the count adds clear images; the strip lent out holds every image.
  ASSERT_TRUE(ImageList_SetImageCount(list, 3));
  IMAGEINFO info{};
  ASSERT_TRUE(ImageList_GetImageInfo(list, 2, &info));
  EXPECT_EQ(info.rcImage.left, 4);
  BITMAP shape{};
  GetObjectW(info.hbmImage, sizeof shape, &shape);
  EXPECT_EQ(shape.bmWidth, 6);
  ImageList_Destroy(list);
  DeleteObject(alpha);
}

}  // namespace
