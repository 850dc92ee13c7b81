// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/drag_image.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "kba/compositing.h"
#include "kba/drag_drop.h"
#include "kba/folder_api.h"
#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "kba/kim_effects.h"
#include "kba/media/clipboard_formats.h"
#include "kba/media/media_loader.h"
#include "kba/paths.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/shell/file_info.h"
#include "platform/ui/image_list.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"

namespace {

constexpr int kFileImageSize = 128;
constexpr int kBoxSize = kFileImageSize - 22;
constexpr int kMostFilesDrawn = 4;
constexpr int kCascadeStep = 3;
constexpr int kFrameMargin = 3;
constexpr int kMostKeywords = 8;
constexpr COLORREF kFrameColor = RGB(192, 192, 192);
constexpr COLORREF kBadgeColor = RGB(0, 0, 176);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A 24-bit image whose pixels GDI draws on: a bottom-up DIB section the image owns.
class Surface {
 public:
  Surface(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    section_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    image_ = section_ ? KIMCreateImageAttach(section_) : 0;
    if (!image_ && section_) DeleteObject(section_);
  }
  ~Surface() { KIMDeleteImage(image_); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  explicit operator bool() const { return image_ != 0; }
  HIMAGE Image() const { return image_; }
  HBITMAP Section() const { return section_; }

 private:
  HBITMAP section_ = nullptr;
  HIMAGE image_ = 0;
};

COLORREF HighlightOf(COLORREF highlight) {
  return highlight == CLR_INVALID ? static_cast<COLORREF>(GetSysColor(COLOR_HIGHLIGHT)) : highlight;
}

// Draws a rectangle with the pen colour on the brush colour (or a rounded one).
void Shape(HDC dc, const RECT& rect, COLORREF pen, COLORREF brush, int corner) {
  const HPEN pen_object = CreatePen(PS_SOLID, 1, pen);
  const HBRUSH brush_object = CreateSolidBrush(brush);
  const HGDIOBJ old_pen = SelectObject(dc, pen_object);
  const HGDIOBJ old_brush = SelectObject(dc, brush_object);
  if (corner > 0) {
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
  } else {
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  }
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen_object);
  DeleteObject(brush_object);
}

// The shapes drawn into the alpha image, kept as white on black and joined at the end.
void JoinMask(HIMAGE alpha, const Surface& mask) {
  const int width = KIMWidth(alpha);
  const int height = KIMHeight(alpha);
  BYTE* alpha_bits = KIMGetBits(alpha);
  const BYTE* mask_bits = KIMGetBits(mask.Image());
  const int alpha_stride = KIMGetScanBytes(alpha);
  const int mask_stride = KIMGetScanBytes(mask.Image());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE& value = alpha_bits[y * alpha_stride + x];
      value = std::max(value, mask_bits[y * mask_stride + 3 * x]);
    }
  }
}

// The file's preview within the box, or 0.
HIMAGE PreviewOf(tagKdaContext* context, const std::wstring& file, int box) {
  wchar_t path[MAX_PATH] = {};
  file.copy(path, MAX_PATH - 1);
  Kba::PathResolveToFinalPath(path, MAX_PATH, 1, nullptr, nullptr);
  const HIMAGE preview = KdaLoadFilePreviewW(context, box, box, path, nullptr, nullptr);
  return preview ? KbaNormalizePreviewSize(preview, box, box, 1) : 0;
}

// Writes the record from the two images (the bitmap joins them).
bool Finish(HIMAGE color, HIMAGE alpha, SIZE size, POINT offset, SHDRAGIMAGE* image) {
  const HBITMAP bitmap = KbaMakeDragBitmap(color, alpha);
  if (!bitmap) return false;
  *image = SHDRAGIMAGE{size, offset, bitmap, CLR_INVALID};
  return true;
}

RECT TextRect(HDC dc, const std::wstring& text) {
  RECT rect{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_NOPREFIX);
  return rect;
}

// The number of files on a rounded dark blue badge in the image's centre.
void DrawCount(HDC color, HDC mask, size_t count) {
  const std::wstring text = std::to_wstring(count);
  const HGDIOBJ old_font = SelectObject(color, GetStockObject(DEFAULT_GUI_FONT));
  RECT rect = TextRect(color, text);
  OffsetRect(&rect, (kFileImageSize - rect.right) / 2, (kFileImageSize - rect.bottom) / 2);
  const RECT badge{rect.left - 3, rect.top - 1, rect.right + 4, rect.bottom + 2};
  Shape(color, badge, kWhite, kBadgeColor, 5);
  Shape(mask, badge, kWhite, kWhite, 5);
  SetBkMode(color, TRANSPARENT);
  SetTextColor(color, kWhite);
  DrawTextW(color, text.c_str(), static_cast<int>(text.size()), &rect, DT_CENTER | DT_NOPREFIX);
  SelectObject(color, old_font);
}

// Draws the file's system icon (of the large list, else the medium one) centred at the
// centre, with its shape into the mask; false when there is none.
bool DrawSystemIcon(HDC color, HDC mask, const std::wstring& file, int centre) {
  SHFILEINFOW info{};
  if (!SHGetFileInfoW(file.c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX) || info.iIcon < 0) return false;
  HIMAGELIST list = KdaFolderGetLargeImageList();
  if (!list) list = KdaFolderGetMediumImageList();
  int width = 0, height = 0;
  if (!list || !ImageList_GetIconSize(list, &width, &height)) return false;
  const int x = centre - width / 2;
  const int y = centre - height / 2;
  if (!ImageList_Draw(list, info.iIcon, color, x, y, ILD_TRANSPARENT)) return false;
  // The icon's mask is black where it shows: turned white, it joins the shapes drawn so far.
  Surface shape(width, height);
  if (!shape) return true;
  const kp::gdi::BitmapDC shape_dc(shape.Section());
  ImageList_Draw(list, info.iIcon, shape_dc.Get(), 0, 0, ILD_MASK);
  PatBlt(shape_dc.Get(), 0, 0, width, height, DSTINVERT);
  BitBlt(mask, x, y, width, height, shape_dc.Get(), 0, 0, SRCPAINT);
  return true;
}

// The names of a wide file list (terminated names ended by an empty one).
std::vector<std::wstring> NamesOf(const wchar_t* list) {
  std::vector<std::wstring> names;
  for (const wchar_t* name = list; *name; name += std::wcslen(name) + 1) names.emplace_back(name);
  return names;
}

// The global block of a format in the data object, as bytes.
std::vector<BYTE> BlockOf(IDataObject* data, UINT format) {
  FORMATETC etc{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  std::vector<BYTE> bytes;
  if (data->GetData(&etc, &medium) != S_OK) return bytes;
  if (medium.tymed == TYMED_HGLOBAL) {
    if (const auto* memory = static_cast<const BYTE*>(GlobalLock(medium.hGlobal))) {
      bytes.assign(memory, memory + GlobalSize(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
    }
  }
  ReleaseStgMedium(&medium);
  return bytes;
}

}  // namespace

bool KdaMakeFileDragImage(tagKdaContext* context, const std::vector<std::wstring>& files, COLORREF highlight,
                          SHDRAGIMAGE* image) {
  *image = SHDRAGIMAGE{};
  Surface color(kFileImageSize, kFileImageSize);
  Surface mask(kFileImageSize, kFileImageSize);
  const HIMAGE alpha = KIMCreateImage(kFileImageSize, kFileImageSize, 8);
  if (!color || !mask || !alpha) {
    KIMDeleteImage(alpha);
    return false;
  }
  Kba::GenerateSelector(color.Image(), alpha, HighlightOf(highlight));
  KimInitAlphaPalette(alpha);
  {
    const kp::gdi::BitmapDC color_dc(color.Section());
    const kp::gdi::BitmapDC mask_dc(mask.Section());
    const int shown = static_cast<int>(std::min<size_t>(files.size(), kMostFilesDrawn));
    int centre = (kFileImageSize - kCascadeStep * shown + kCascadeStep) / 2;
    int drawn = 0;
    for (size_t i = 0; i < files.size() && drawn < kMostFilesDrawn; ++i) {
      const HIMAGE preview = PreviewOf(context, files[i], kBoxSize - 2 * kFrameMargin);
      if (!preview) {
        if (DrawSystemIcon(color_dc.Get(), mask_dc.Get(), files[i], centre)) {
          centre += kCascadeStep;
          ++drawn;
        }
        continue;
      }
      const int width = KIMWidth(preview);
      const int height = KIMHeight(preview);
      RECT fitted{centre - width / 2, centre - height / 2, 0, 0};
      fitted.right = fitted.left + width;
      fitted.bottom = fitted.top + height;
      const RECT frame{fitted.left - kFrameMargin, fitted.top - kFrameMargin, fitted.right + kFrameMargin,
                       fitted.bottom + kFrameMargin};
      Shape(color_dc.Get(), frame, kFrameColor, kWhite, 0);
      Shape(mask_dc.Get(), frame, kWhite, kWhite, 0);
      KIMStretchBlt(color_dc.Get(), &fitted, preview, nullptr, 1, SRCCOPY, 0);
      KIMDeleteImage(preview);
      centre += kCascadeStep;
      ++drawn;
    }
    if (files.size() > 1) DrawCount(color_dc.Get(), mask_dc.Get(), files.size());
  }
  JoinMask(alpha, mask);
  const bool made = Finish(color.Image(), alpha, {kFileImageSize, kFileImageSize}, {64, 123}, image);
  KIMDeleteImage(alpha);
  return made;
}

bool KdaMakeTextDragImage(const std::vector<std::wstring>& keywords, COLORREF highlight, SHDRAGIMAGE* image) {
  *image = SHDRAGIMAGE{};
  std::wstring text;
  for (size_t i = 0; i < keywords.size() && i < kMostKeywords; ++i) text += (i ? L"\r\n" : L"") + keywords[i];
  if (keywords.size() > kMostKeywords) text += L"\r\n...";
  Surface measure(1, 1);
  RECT size{};
  {
    const kp::gdi::BitmapDC dc(measure.Section());
    const HGDIOBJ old_font = SelectObject(dc.Get(), GetStockObject(DEFAULT_GUI_FONT));
    size = TextRect(dc.Get(), text);
    SelectObject(dc.Get(), old_font);
  }
  const int width = size.right + 10;
  const int height = size.bottom + 10;
  Surface color(width, height);
  const HIMAGE alpha = KIMCreateImage(width, height, 8);
  if (!color || !alpha) {
    KIMDeleteImage(alpha);
    return false;
  }
  {
    const kp::gdi::BitmapDC dc(color.Section());
    const RECT all{0, 0, width, height};
    Shape(dc.Get(), all, kWhite, kWhite, 0);
  }
  Kba::GenerateGradientSlelectorToImageForAlphaBlending(alpha);
  Kba::InplaceAlphaCompositeColor(color.Image(), 0, 0, width, height, HighlightOf(highlight), alpha, 0, 0, 1.0f);
  {
    const kp::gdi::BitmapDC dc(color.Section());
    const HGDIOBJ old_font = SelectObject(dc.Get(), GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc.Get(), TRANSPARENT);
    SetTextColor(dc.Get(), RGB(0, 0, 0));
    RECT rect{5, 5, size.right + 5, size.bottom + 5};
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &rect, DT_CENTER | DT_NOPREFIX);
    SelectObject(dc.Get(), old_font);
  }
  Kba::GenerateGradientSlelectorToImageAlpha(alpha);
  const bool made = Finish(color.Image(), alpha, {width, height}, {width / 2, height - 5}, image);
  KIMDeleteImage(alpha);
  return made;
}

bool KdaMakeDragImage(tagKdaContext* context, IDataObject* data, COLORREF highlight, SHDRAGIMAGE* image) {
  *image = SHDRAGIMAGE{};
  if (const std::vector<BYTE> drop = BlockOf(data, CF_HDROP); !drop.empty()) {
    const std::unique_ptr<DROPFILES[]> wide(
        Kda::DuplicateDROPFILESInUnicode(reinterpret_cast<const DROPFILES*>(drop.data()), drop.size()));
    if (!wide) return false;
    const auto* list = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(wide.get()) + wide[0].pFiles);
    return KdaMakeFileDragImage(context, NamesOf(list), highlight, image);
  }
  if (const std::vector<BYTE> keywords = BlockOf(data, KdaFormats().keywords); !keywords.empty()) {
    std::wstring list(keywords.size() / sizeof(wchar_t) + 2, L'\0');
    std::memcpy(list.data(), keywords.data(), keywords.size() / sizeof(wchar_t) * sizeof(wchar_t));
    return KdaMakeTextDragImage(NamesOf(list.c_str()), highlight, image);
  }
  return false;
}
