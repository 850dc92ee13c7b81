// SPDX-License-Identifier: GPL-3.0-or-later
// The geometry of pan and zoom: how large an item's working image is for a picture and a
// frame, where the picture lies in it, and the begin and end rectangles of a picture's motion
// as fractions of the working image.
#pragma once

#include "kmo/engine/slideshow_rect.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

using RelativeRect = CSlideshowRect<double>;

// The two rectangles of a motion.
struct PanAndZoomMotion {
  RelativeRect begin;
  RelativeRect end;
};

class CSlideshowPanAndZoomRectFactory {
 public:
  virtual ~CSlideshowPanAndZoomRectFactory() = default;

  // Sizes the working image (the frame size times the preferred factor, or the picture's own
  // size along its long side when that lies between the minimum and the maximum factor) and
  // places the picture centred in it; exclusive_corners says whether right and bottom are
  // one past the last pixel. S_OK.
  HRESULT Fit(int picture_width, int picture_height, int frame_width, int frame_height, BOOL exclusive_corners,
              double minimum, double preferred, double maximum);

  RelativeRect RectToRelative(const RECT& pixels) const;
  // Not rounded.
  RelativeRect RelativeToPixels(const RelativeRect& relative) const;
  // The frame-shaped crop of the picture at the start (negative), centre (0) or end
  // (positive) of the axis along which the picture leaves room.
  RelativeRect GetCropRect(int alignment) const;
  // The rectangle a fit code starts from: 4 the picture, 11 the centred crop, else the whole.
  RelativeRect GetPreset(int fit_code) const;
  // Motion codes 0 to 7; any other is still on the whole working image.
  PanAndZoomMotion GetMotion(int fit_code, int motion_code) const;

  int m_nPictureWidth = 0;
  int m_nPictureHeight = 0;
  int m_nFrameWidth = 0;
  int m_nFrameHeight = 0;
  int m_nWorkingWidth = 0;
  int m_nWorkingHeight = 0;
  RECT m_rcSource{};
  RECT m_rcPicture{};
  RECT m_rcCrop{};
  int m_bExclusiveCorners = 0;

 private:
  // 1 when right and bottom are the last pixel, 0 when they are one past it.
  int InclusiveStep() const { return m_bExclusiveCorners ? 0 : 1; }
};
