// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/image_list.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/core/src/bitmap_pixels.h"
#include "platform/ui/cursor.h"
#include "platform/win/errors.h"

namespace {

using Pixels = std::vector<uint32_t>;  // 0xAARRGGBB, not premultiplied; alpha 0 is clear

// A list keeps its images as plain pixel arrays of cx * cy entries, top row first, and makes GDI
// bitmaps only when a caller wants one. Bitmaps come in through Pieces and Cut, icons through
// IconPixels, and both end in the same pixel form with transparency already folded into the alpha
// byte. Drawing goes out through Styled and BlendPixels. The exported functions find the list
// through Locked, so they work on it with the global lock held.
struct ImageList {
  int cx = 0, cy = 0;
  UINT flags = 0;
  COLORREF background = CLR_NONE;
  std::vector<Pixels> images;
  // The image each overlay index (1 to 15) names, -1 for none.
  std::array<int, 15> overlays = [] {
    std::array<int, 15> none{};
    none.fill(-1);
    return none;
  }();
  // The bitmaps ImageList_GetImageInfo lends out; they belong to the list.
  HBITMAP info_image = nullptr;
  HBITMAP info_mask = nullptr;

  ~ImageList() {
    if (info_image) DeleteObject(info_image);
    if (info_mask) DeleteObject(info_mask);
  }
  bool Masked() const { return (flags & ILC_MASK) != 0; }
  // The mask keeps the colour depth field and drops ILC_MASK and the higher flags. The field is
  // compared as a whole because the depths are not single bits: ILC_COLORDDB fills all of it and
  // must not pass for ILC_COLOR32.
  bool KeepsAlpha() const { return (flags & 0xFE) == ILC_COLOR32; }
  bool Valid(int i) const { return i >= 0 && i < static_cast<int>(images.size()); }
};

// Lists are serial numbers above a base, never reused, so a destroyed list names nothing.
struct Lists {
  // One lock serves the table and the contents of the lists in it. It is recursive, so a thread
  // that already holds it can enter another image list function without blocking itself.
  std::recursive_mutex lock;
  std::map<uintptr_t, std::unique_ptr<ImageList>> open;
  uintptr_t next = 1;
};

Lists& AllLists() {
  static Lists* const lists = new Lists;  // never destroyed: used until exit
  return *lists;
}

// A handle is this base plus 8 times the serial number, so the first list, serial 1, is 0x50008.
// Handles are not pointers and must not be dereferenced.
constexpr uintptr_t kHandleBase = 0x50000;

// The list a handle names, with the lock held while the object lives.
class Locked {
 public:
  explicit Locked(HIMAGELIST handle) : guard_(AllLists().lock) {
    const auto value = reinterpret_cast<uintptr_t>(handle);
    // A value at or below the base is turned away before the subtraction, which would wrap around
    // for an unsigned number. The pointer found stays good while the lock is held, since
    // ImageList_Destroy takes the same lock.
    const auto found = value > kHandleBase ? AllLists().open.find((value - kHandleBase) / 8) : AllLists().open.end();
    list_ = found == AllLists().open.end() ? nullptr : found->second.get();
    if (!list_) SetLastError(ERROR_INVALID_HANDLE);
  }
  // Null for an unknown handle, so callers test the object before they use this or get().
  ImageList* operator->() const { return list_; }
  explicit operator bool() const { return list_ != nullptr; }
  ImageList& get() const { return *list_; }

 private:
  std::lock_guard<std::recursive_mutex> guard_;
  ImageList* list_ = nullptr;
};

// What makes a pixel of a bitmap piece clear.
struct Transparency {
  const Pixels* mask = nullptr;  // the mask bitmap's pixels, same width as the image
  std::optional<COLORREF> key;   // the mask colour of AddMasked
};

// A COLORREF holds red in its low byte while a pixel holds blue there: RGB(255, 128, 0) is
// 0x000080FF and becomes 0x00FF8000. The alpha byte is left 0, so the result is for comparing or
// mixing colours, not for storing as a visible pixel.
uint32_t ColorRefToPixel(COLORREF color) {
  return (static_cast<uint32_t>(GetRValue(color)) << 16) | (static_cast<uint32_t>(GetGValue(color)) << 8) |
         GetBValue(color);
}

// The pieces of a bitmap, cx wide from the left, in the list's rules of transparency.
std::vector<Pixels> Cut(const ImageList& list, const kp::ui::BitmapPixels& image, const Transparency& clear) {
  // All three must hold before the bitmap's own alpha counts. When it does, the mask and the key
  // colour are not looked at.
  const bool alpha = list.KeepsAlpha() && image.bits == 32 && kp::ui::HasAlpha(image.pixels);
  // At least one piece comes back, which ImageList_Replace relies on. With cx 16, a bitmap 50 wide
  // gives 3 pieces and its last 2 columns are dropped; one 10 wide gives a single piece.
  const int count = std::max(1, image.width / list.cx);
  std::vector<Pixels> pieces(static_cast<size_t>(count), Pixels(static_cast<size_t>(list.cx) * list.cy, 0));
  const int rows = std::min(list.cy, image.height);
  for (int n = 0; n < count; ++n) {
    const int left = n * list.cx;
    // A bitmap narrower than one image fills only its own columns; the rest of the piece stays 0,
    // clear. The same goes for rows below a short bitmap.
    const int width = std::clamp(image.width - left, 0, list.cx);
    for (int y = 0; y < rows; ++y) {
      const size_t row = static_cast<size_t>(y) * image.width + left;
      uint32_t* const to = pieces[static_cast<size_t>(n)].data() + static_cast<size_t>(y) * list.cx;
      // Pixels with their own alpha are taken as they are, a row at a time.
      if (alpha) {
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(row), width, to);
        continue;
      }
      for (int x = 0; x < width; ++x) {
        const uint32_t pixel = image.pixels[row + x];
        bool transparent = false;
        // A mask pixel of any colour but black makes the image pixel clear. The mask has the
        // image's width, so the same row offset serves both.
        if (list.Masked() && clear.mask) transparent = ((*clear.mask)[row + x] & 0xFFFFFF) != 0;
        if (list.Masked() && clear.key) transparent = (pixel & 0xFFFFFF) == ColorRefToPixel(*clear.key);
        // A clear pixel is stored as 0 and loses its colour, so ILD_IMAGE later shows it black.
        // Other pixels become fully opaque, as the top byte of a bitmap without alpha means
        // nothing.
        to[x] = transparent ? 0 : (pixel | 0xFF000000u);
      }
    }
  }
  return pieces;
}

std::optional<std::vector<Pixels>> Pieces(const ImageList& list, HBITMAP bitmap, HBITMAP mask_bitmap,
                                          std::optional<COLORREF> key) {
  const auto image = kp::ui::ReadBitmapPixels(bitmap);
  if (!image) return std::nullopt;
  std::optional<kp::ui::BitmapPixels> mask;
  if (mask_bitmap) {
    mask = kp::ui::ReadBitmapPixels(mask_bitmap);
    // The mask must cover each pixel that Cut will look up: equal width for the shared offset, and
    // at least as many rows. A taller mask is accepted and its extra rows are ignored.
    if (!mask || mask->width != image->width || mask->height < image->height) return std::nullopt;
  }
  return Cut(list, *image, Transparency{mask ? &mask->pixels : nullptr, key});
}

int Append(HIMAGELIST handle, HBITMAP bitmap, HBITMAP mask, std::optional<COLORREF> key) {
  const Locked list(handle);
  if (!list) return -1;
  // The bitmap is cut up before the list is touched, so a failure leaves the list as it was. A
  // wide bitmap can add several images; the answer is the index of the first.
  auto pieces = Pieces(list.get(), bitmap, mask, key);
  if (!pieces) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const int first = static_cast<int>(list->images.size());
  for (Pixels& piece : *pieces) list->images.push_back(std::move(piece));
  return first;
}

// The icon's pixels at the list's size (nearest pixel).
std::optional<Pixels> IconPixels(const ImageList& list, HICON icon) {
  kp::ui::CursorImage image;
  if (!kp::ui::GetCursorImage(icon, &image) || image.pixels.empty()) return std::nullopt;
  Pixels scaled(static_cast<size_t>(list.cx) * list.cy);
  for (int y = 0; y < list.cy; ++y) {
    for (int x = 0; x < list.cx; ++x) {
      // The division rounds down, so the source index stays below the icon's size. From 32 to 16
      // pixels, row 5 takes source row 10; from 16 to 32, rows 4 and 5 both take row 2.
      scaled[static_cast<size_t>(y) * list.cx + x] =
          image.pixels[static_cast<size_t>(y * image.height / list.cy) * image.width + x * image.width / list.cx];
    }
  }
  return scaled;
}

uint32_t Mix(uint32_t pixel, uint32_t toward, int parts_of_four) {
  const auto channel = [&](int shift) {
    const uint32_t a = (pixel >> shift) & 0xFF, b = (toward >> shift) & 0xFF;
    // A weighted mean in quarters: 0x40 toward 0xC0 with 2 parts gives (64 * 2 + 192 * 2) / 4 =
    // 0x80, with 1 part 0x60. The pixel's own alpha is kept, so a clear pixel stays clear.
    return ((a * (4 - parts_of_four) + b * parts_of_four) / 4) << shift;
  };
  return (pixel & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// The pixels of an image drawn in a style.
Pixels Styled(const Pixels& image, UINT style, COLORREF foreground) {
  Pixels out = image;
  // The mask as a picture, black where the image shows and white where it is clear, all of it
  // opaque. It is tested before ILD_IMAGE and so wins when both are set.
  if (style & ILD_MASK) {
    for (uint32_t& p : out) p = (p >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
    return out;
  }
  if (style & ILD_IMAGE) {
    for (uint32_t& p : out) p |= 0xFF000000u;
    return out;
  }
  // ILD_SELECTED is another name for ILD_BLEND50, so a selected image is drawn half way to the
  // highlight colour when no foreground is given.
  const int parts = (style & ILD_BLEND50) ? 2 : (style & ILD_BLEND25) ? 1 : 0;
  if (parts) {
    const uint32_t toward = ColorRefToPixel(foreground == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : foreground);
    for (uint32_t& p : out) p = Mix(p, toward, parts);
  }
  return out;
}

}  // namespace

extern "C" KPLATFORM_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int /*cGrow*/) {
  if (cx < 1 || cy < 1 || cInitial < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto list = std::make_unique<ImageList>();
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  // The initial count is room to grow and no more: the list starts with no images. The cap keeps a
  // huge count from asking for memory up front.
  list->images.reserve(static_cast<size_t>(std::min(cInitial, 4096)));
  Lists& lists = AllLists();
  const std::lock_guard guard(lists.lock);
  const uintptr_t serial = lists.next++;
  lists.open[serial] = std::move(list);
  return reinterpret_cast<HIMAGELIST>(kHandleBase + serial * 8);
}

extern "C" KPLATFORM_API BOOL ImageList_Destroy(HIMAGELIST himl) {
  Lists& lists = AllLists();
  const std::lock_guard guard(lists.lock);
  const auto value = reinterpret_cast<uintptr_t>(himl);
  // Erasing the entry destroys the list and, with it, the bitmaps ImageList_GetImageInfo lent out.
  if (value <= kHandleBase || !lists.open.erase((value - kHandleBase) / 8)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

extern "C" KPLATFORM_API int ImageList_GetImageCount(HIMAGELIST himl) {
  const Locked list(himl);
  return list ? static_cast<int>(list->images.size()) : 0;
}

extern "C" KPLATFORM_API BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount) {
  const Locked list(himl);
  if (!list) return FALSE;
  // Growing adds fully clear images of the present size, to be filled with ImageList_Replace or
  // ImageList_ReplaceIcon; shrinking drops images from the end.
  list->images.resize(uNewCount, Pixels(static_cast<size_t>(list->cx) * list->cy, 0));
  return TRUE;
}

extern "C" KPLATFORM_API BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  const Locked list(himl);
  if (!list || !cx || !cy) return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

extern "C" KPLATFORM_API BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy) {
  const Locked list(himl);
  if (!list || cx < 1 || cy < 1) return FALSE;
  list->cx = cx;
  list->cy = cy;
  // The stored pixel arrays fit the old size only, so they go; callers must add their images
  // again, even when the size given is the present one.
  list->images.clear();
  return TRUE;
}

extern "C" KPLATFORM_API int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  return Append(himl, hbmImage, hbmMask, std::nullopt);
}

extern "C" KPLATFORM_API int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  return Append(himl, hbmImage, nullptr, crMask);
}

extern "C" KPLATFORM_API BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask) {
  const Locked list(himl);
  if (!list || !list->Valid(i)) return FALSE;
  auto pieces = Pieces(list.get(), hbmImage, hbmMask, std::nullopt);
  if (!pieces) return FALSE;
  // Only the first piece of a wide bitmap is used.
  list->images[static_cast<size_t>(i)] = std::move(pieces->front());
  return TRUE;
}

extern "C" KPLATFORM_API int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
  const Locked list(himl);
  if (!list || (i != -1 && !list->Valid(i))) return -1;
  auto pixels = IconPixels(list.get(), hicon);
  if (!pixels) return -1;
  // An index of -1 appends the icon; the answer is then its new index.
  if (i == -1) {
    list->images.push_back(std::move(*pixels));
    return static_cast<int>(list->images.size()) - 1;
  }
  list->images[static_cast<size_t>(i)] = std::move(*pixels);
  return i;
}

extern "C" KPLATFORM_API BOOL ImageList_Remove(HIMAGELIST himl, int i) {
  const Locked list(himl);
  if (!list || (i != -1 && !list->Valid(i))) return FALSE;
  if (i == -1) {
    list->images.clear();
  } else {
    list->images.erase(list->images.begin() + i);
  }
  return TRUE;
}

extern "C" KPLATFORM_API HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT /*flags*/) {
  const Locked list(himl);
  if (!list || !list->Valid(i)) return nullptr;
  const Pixels& image = list->images[static_cast<size_t>(i)];
  Pixels mask(image.size());
  // An icon's mask is white where the screen shows through and black where the icon covers it.
  std::transform(image.begin(), image.end(), mask.begin(), [](uint32_t p) { return (p >> 24) ? 0u : 0xFFFFFFu; });
  const HBITMAP color = kp::ui::MakeBitmap32(list->cx, list->cy, image.data());
  const HBITMAP mask_bitmap = kp::ui::MakeBitmap32(list->cx, list->cy, mask.data());
  ICONINFO info{TRUE, 0, 0, mask_bitmap, color};
  const HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they are freed here whether or not it succeeded.
  // The icon belongs to the caller.
  DeleteObject(color);
  DeleteObject(mask_bitmap);
  return icon;
}

extern "C" KPLATFORM_API COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
  const Locked list(himl);
  if (!list) return CLR_NONE;
  return std::exchange(list->background, clrBk);
}

extern "C" KPLATFORM_API COLORREF ImageList_GetBkColor(HIMAGELIST himl) {
  const Locked list(himl);
  return list ? list->background : CLR_NONE;
}

extern "C" KPLATFORM_API BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo) {
  const Locked list(himl);
  if (!list || !list->Valid(i) || !pImageInfo) return FALSE;
  // One strip of every image side by side, as the list's own bitmaps are laid out.
  const int count = static_cast<int>(list->images.size());
  Pixels strip(static_cast<size_t>(list->cx) * count * list->cy), mask(strip.size());
  for (int n = 0; n < count; ++n) {
    for (int y = 0; y < list->cy; ++y) {
      for (int x = 0; x < list->cx; ++x) {
        const uint32_t p = list->images[static_cast<size_t>(n)][static_cast<size_t>(y) * list->cx + x];
        // A row of the strip is count images wide. With three images of width 16, pixel x 2, y 1
        // of image 1 lands at 1 * 48 + 16 + 2 = 66.
        const size_t at = static_cast<size_t>(y) * list->cx * count + n * list->cx + x;
        strip[at] = p;
        mask[at] = (p >> 24) ? 0u : 0xFFFFFFu;
      }
    }
  }
  // The strip is a snapshot made anew at each call, so the handles of the call before die here.
  // Callers must not delete them or keep them past the next call or the list's end.
  if (list->info_image) DeleteObject(list->info_image);
  if (list->info_mask) DeleteObject(list->info_mask);
  list->info_image = kp::ui::MakeBitmap32(list->cx * count, list->cy, strip.data());
  list->info_mask = kp::ui::MakeBitmap32(list->cx * count, list->cy, mask.data());
  *pImageInfo = IMAGEINFO{list->info_image, list->info_mask, 0, 0, {i * list->cx, 0, (i + 1) * list->cx, list->cy}};
  return TRUE;
}

extern "C" KPLATFORM_API BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy,
                                               COLORREF rgbBk, COLORREF rgbFg, UINT fStyle) {
  const Locked list(himl);
  if (!list || !list->Valid(i) || !hdcDst) return FALSE;
  // A size of 0 or less means the whole image, and a larger one is cut to the image: the drawing
  // can be cropped but not stretched.
  const int width = dx > 0 ? std::min(dx, list->cx) : list->cx;
  const int height = dy > 0 ? std::min(dy, list->cy) : list->cy;
  const COLORREF background = rgbBk == CLR_DEFAULT ? list->background : rgbBk;
  // A list with neither a mask nor alpha has no clear pixels to honour, and the two special styles
  // want each pixel painted.
  const bool opaque = (!list->Masked() && !list->KeepsAlpha()) || (fStyle & (ILD_MASK | ILD_IMAGE));
  const auto styled = [&](int index) {
    Pixels pixels = Styled(list->images[static_cast<size_t>(index)], fStyle, rgbFg);
    if (opaque) {
      for (uint32_t& p : pixels) p |= 0xFF000000u;
    }
    return pixels;
  };
  // The background matters only where pixels can be clear. CLR_NONE and ILD_TRANSPARENT both leave
  // what the device context already shows.
  if (!opaque && background != CLR_NONE && !(fStyle & ILD_TRANSPARENT)) {
    const HBRUSH brush = CreateSolidBrush(background);
    const RECT area{x, y, x + width, y + height};
    FillRect(hdcDst, &area, brush);
    DeleteObject(brush);
  }
  const RECT to{x, y, x + width, y + height};
  // The row length passed is the image's full cx even when the drawn width is smaller, as the
  // pixels are not repacked for a crop.
  if (!kp::ui::BlendPixels(hdcDst, to, styled(i).data(), width, height, list->cx)) return FALSE;
  const UINT overlay = (fStyle & ILD_OVERLAYMASK) >> 8;
  // The overlay number is four bits, 0 to 15, so number - 1 stays inside the array:
  // INDEXTOOVERLAYMASK(1) is 0x100 and reads entry 0. The image it names is checked again here,
  // because images may have been removed since it was set.
  if (overlay == 0 || !list->Valid(list->overlays[overlay - 1])) return TRUE;
  return kp::ui::BlendPixels(hdcDst, to, styled(list->overlays[overlay - 1]).data(), width, height, list->cx) ? TRUE : FALSE;
}

extern "C" KPLATFORM_API BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay) {
  const Locked list(himl);
  if (!list || !list->Valid(iImage) || iOverlay < 1 || iOverlay > static_cast<int>(list->overlays.size())) return FALSE;
  list->overlays[static_cast<size_t>(iOverlay - 1)] = iImage;
  return TRUE;
}

extern "C" KPLATFORM_API BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
  return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}
