// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/menu_pictures.h"

#include <kba/image_scaling.h>
#include <kba/kim_fills.h>
#include <kba/kim_loading.h>

#include "klu/utils/path_helpers.h"
#include "kmo/engine/caption_drawing.h"
#include "kmo/engine/project_record.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"

namespace {

// Paints the disc menu as two 24-bit images, the visible menu and the mask of its highlight
// frames. Both start at the size reduced by the overscan, are filled with one colour and drawn on,
// then go through CentredOn when that size differs from the full one. The slideshow rectangles
// read here are relative to the reduced image, so they have to be scaled by the same overscan
// beforehand, as UpdateMenuRects does.
constexpr COLORREF kSubpictureKey = RGB(255, 0, 255);
constexpr COLORREF kKeyReplacement = RGB(254, 0, 254);
constexpr int kSubpictureWidth = 720;
constexpr int kHighlightPen = 3;
constexpr int kMenuPictureFit = 1;

struct OwnedImage {
  HIMAGE image;
  ~OwnedImage() { KIMDeleteImage(image); }
};

// The frame made smaller by the overscan, in the given full width.
int Overscanned(int size, double overscan) { return static_cast<int>(size * overscan); }

// The picture shown for the slideshow in the menu: its own menu picture when that file exists,
// else its first picture; empty when it has neither.
std::wstring MenuPictureOf(const SKmoSlideshow& slideshow) {
  if (FileExists(slideshow.cMenuImageFileName.c_str())) return slideshow.cMenuImageFileName;
  return slideshow.images.empty() ? std::wstring() : slideshow.images.front().cImageFileName;
}

void DrawEntries(SKmoProject& project, HIMAGE menu, BOOL preview) {
  for (int i = 0; i < project.iSlideshowCount && i < kKmoSlideshowSlots; ++i) {
    const SKmoSlideshow& slideshow = project.slideshows[static_cast<size_t>(i)];
    const std::wstring picture = MenuPictureOf(slideshow);
    // MenuPictureOf returns a slideshow's first picture without looking for its file, so a missing
    // one is caught here and gets the chessboard.
    if (FileExists(picture.c_str())) {
      DrawPicture(project, menu, &slideshow.rcMenuImage, picture, preview, kMenuPictureFit, TRUE);
    } else {
      FillChessboardRect(menu, &slideshow.rcMenuImage);
    }
    DrawOutlinedText(menu, &slideshow.rcMenuText, slideshow.cName.c_str(), slideshow.menuTextParams, TRUE, FALSE, 0, 0,
                     1.0);
  }
}

}  // namespace

BOOL DrawPicture(SKmoProject& project, HIMAGE target, const RECT* rect, const std::wstring& path, BOOL preview,
                 int fit_code, BOOL shadow) {
  OwnedImage loaded{preview ? project.GetPreview(path) : KIMLoadImageW(nullptr, path.c_str(), nullptr, 0, 0)};
  if (loaded.image == 0) return FALSE;
  OwnedImage converted{KIMbpp(loaded.image) != 24 ? KimMakeTrueColor(loaded.image, -1) : 0};
  const HIMAGE picture = converted.image != 0 ? converted.image : loaded.image;
  // Another depth at this point means that the conversion gave no image and the loaded one was
  // kept.
  if (KIMbpp(picture) != 24) return FALSE;
  return DrawPictureInRect(target, rect, picture, fit_code, 0, shadow && project.bMenuShadow, project.shadow) != 0;
}

HIMAGE RenderMenuPicture(SKmoProject& project, BOOL preview) {
  if (project.iFrameWidth <= 0 || project.iFrameHeight <= 0) return 0;
  // Truncated, not rounded, as in UpdateMenuRects, so that picture and rectangles agree: 576 lines
  // at an overscan of 0.9 give 518.
  const int width = Overscanned(project.iFrameWidth, project.dOverscan);
  const int height = Overscanned(project.iFrameHeight, project.dOverscan);
  const HIMAGE menu = KIMCreateImageFast(width, height, 24, 0, nullptr);
  if (menu == 0) return 0;
  KIMFillImageByRGBColor(menu, project.clMenuBGColor);
  // A background that cannot be drawn does not fail the menu: the result is dropped and the plain
  // colour stays.
  if (project.bUseMenuBGFile && !project.cMenuBGFileName.empty()) {
    DrawPicture(project, menu, nullptr, project.cMenuBGFileName, preview, project.eMenuBGFitMode, FALSE);
  }
  DrawOutlinedText(menu, &project.rcMenuTitle, project.cMenuTitle.c_str(), project.menuTitleParams, TRUE, FALSE, 0, 0,
                   1.0);
  DrawEntries(project, menu, preview);
  if (width == project.iFrameWidth && height == project.iFrameHeight) return menu;
  return CentredOn(menu, project.iFrameWidth, project.iFrameHeight, project.clMenuBGColor);
}

HIMAGE RenderHighlightMask(const SKmoProject& project) {
  if (project.iFrameWidth <= 0 || project.iFrameHeight <= 0) return 0;
  // The mask is built on the subpicture's width, not the frame's, to match the separate horizontal
  // scale that UpdateMenuRects gives the highlight rectangles.
  const int width = Overscanned(kSubpictureWidth, project.dOverscan);
  const int height = Overscanned(project.iFrameHeight, project.dOverscan);
  const HIMAGE mask = KIMCreateImageFast(width, height, 24, 0, nullptr);
  if (mask == 0) return 0;
  KIMFillImageByRGBColor(mask, kSubpictureKey);
  {
    // The block ends the DC's life before the mask is returned or handed to CentredOn.
    kp::gdi::BitmapDC dc(KIMGetBitmap(mask));
    // A frame in the key colour could not be told from the fill around it.
    const COLORREF colour = project.clMenuSelColor == kSubpictureKey ? kKeyReplacement : project.clMenuSelColor;
    const HPEN pen = CreatePen(PS_SOLID, kHighlightPen, colour);
    if (dc.Get() != nullptr && pen != nullptr) {
      const HGDIOBJ old_pen = SelectObject(dc.Get(), pen);
      const HGDIOBJ old_brush = SelectObject(dc.Get(), GetStockObject(NULL_BRUSH));
      // Highlight rectangles include their right and bottom edges.
      for (int i = 0; i < project.iSlideshowCount && i < kKmoSlideshowSlots; ++i) {
        const RECT& r = project.slideshows[static_cast<size_t>(i)].rcMenuHighlight;
        // GDI's Rectangle stops one short of the right and bottom it is given, hence the added 1:
        // for a right edge of 679 it gets 680.
        Rectangle(dc.Get(), r.left, r.top, r.right + 1, r.bottom + 1);
      }
      // The old objects go back first, since a pen should not be deleted while a DC still has it
      // selected.
      SelectObject(dc.Get(), old_brush);
      SelectObject(dc.Get(), old_pen);
    }
    if (pen != nullptr) DeleteObject(pen);
  }
  if (width == kSubpictureWidth && height == project.iFrameHeight) return mask;
  return CentredOn(mask, kSubpictureWidth, project.iFrameHeight, kSubpictureKey);
}
