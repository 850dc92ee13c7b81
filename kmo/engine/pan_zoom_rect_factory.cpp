// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/pan_zoom_rect_factory.h"

#include "platform/win/random.h"

namespace {

// Works out, from the sizes of a picture and a frame, a working image, the picture centred in it
// and a frame-shaped crop of that picture. Fit has to run first: it stores these as pixel
// rectangles, and the other methods only read them. GetPreset and GetCropRect turn them into
// fractions of the working image, and GetMotion pairs such fractions as the begin and end of a
// movement.
constexpr RelativeRect kWhole{0, 0, 1, 1};

int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }

// The fraction comes off each side, so 0.025 leaves 95 percent of the width and height around the
// same centre.
RelativeRect Shrunk(const RelativeRect& rect, double fraction) {
  const double dx = fraction * (rect.right - rect.left);
  const double dy = fraction * (rect.bottom - rect.top);
  return {rect.left + dx, rect.top + dy, rect.right - dx, rect.bottom - dy};
}

}  // namespace

HRESULT CSlideshowPanAndZoomRectFactory::Fit(int picture_width, int picture_height, int frame_width,
                                             int frame_height, BOOL exclusive_corners, double minimum,
                                             double preferred, double maximum) {
  // A picture of no known size (none loaded, a size never read) is fitted as one of the frame's
  // size, so that its shape is never 0 / 0.
  if (picture_width <= 0 || picture_height <= 0) {
    picture_width = frame_width;
    picture_height = frame_height;
  }
  m_nPictureWidth = picture_width;
  m_nPictureHeight = picture_height;
  m_nFrameWidth = frame_width;
  m_nFrameHeight = frame_height;
  m_bExclusiveCorners = exclusive_corners;
  const int k = InclusiveStep();
  m_rcSource = {0, 0, picture_width - k, picture_height - k};

  const double frame_shape = static_cast<double>(frame_width) / frame_height;
  const double picture_shape = static_cast<double>(picture_width) / picture_height;
  m_nWorkingWidth = RoundHalfUp(frame_width * preferred);
  m_nWorkingHeight = RoundHalfUp(frame_height * preferred);
  if (picture_shape > frame_shape) {
    // Wider than the frame: the width decides, the picture keeps its own when it is near.
    if (RoundHalfUp(frame_width * minimum) < picture_width && picture_width < RoundHalfUp(frame_width * maximum)) {
      m_nWorkingWidth = picture_width;
      m_nWorkingHeight = RoundHalfUp(picture_width / frame_shape);
    }
    // With exclusive corners, a 1000 x 500 picture, a 720 x 576 frame and limits of 0.5 and 2,
    // 1000 lies between 360 and 1440, so the working image is 1000 x 800. The picture takes 1000 x
    // 500 of it and the crop 625 x 500, the frame's shape at the picture's full height.
    const double y = m_nWorkingWidth / picture_shape;
    m_rcPicture = {0, 0, m_nWorkingWidth - k, RoundHalfUp(y) - k};
    m_rcCrop = {0, 0, RoundHalfUp(y * frame_shape) - k, RoundHalfUp(y) - k};
  } else {
    // The mirrored case: the height decides and the crop takes the picture's full width. A picture
    // of exactly the frame's shape comes here too.
    if (RoundHalfUp(frame_height * minimum) < picture_height &&
        picture_height < RoundHalfUp(frame_height * maximum)) {
      m_nWorkingWidth = RoundHalfUp(picture_height * frame_shape);
      m_nWorkingHeight = picture_height;
    }
    const double x = m_nWorkingHeight * picture_shape;
    m_rcPicture = {0, 0, RoundHalfUp(x) - k, m_nWorkingHeight - k};
    m_rcCrop = {0, 0, RoundHalfUp(x) - k, RoundHalfUp(x / frame_shape) - k};
  }
  // Right and bottom hold the size less k, so taking k off again leaves the true free space. In
  // the example above dy is 150, and the picture's top and bottom become 150 and 650.
  const int dx = (m_nWorkingWidth - m_rcPicture.right - k) / 2;
  const int dy = (m_nWorkingHeight - m_rcPicture.bottom - k) / 2;
  m_rcPicture = {m_rcPicture.left + dx, m_rcPicture.top + dy, m_rcPicture.right + dx, m_rcPicture.bottom + dy};
  return S_OK;
}

// Relative rectangles end one past the last pixel, so an inclusive right edge counts one more:
// the whole working image is (0, 0, 1, 1) in either corner convention.
RelativeRect CSlideshowPanAndZoomRectFactory::RectToRelative(const RECT& pixels) const {
  const double w = m_nWorkingWidth;
  const double h = m_nWorkingHeight;
  const int k = InclusiveStep();
  return {pixels.left / w, pixels.top / h, (pixels.right + k) / w, (pixels.bottom + k) / h};
}

// No inclusive step is taken off, so right and bottom come out one past the last pixel in both
// corner conventions.
RelativeRect CSlideshowPanAndZoomRectFactory::RelativeToPixels(const RelativeRect& relative) const {
  const double w = m_nWorkingWidth;
  const double h = m_nWorkingHeight;
  return {w * relative.left, h * relative.top, w * relative.right, h * relative.bottom};
}

RelativeRect CSlideshowPanAndZoomRectFactory::GetCropRect(int alignment) const {
  const int k = InclusiveStep();
  const int dx = m_nWorkingWidth - (m_rcCrop.right - m_rcCrop.left) - k;
  const int dy = m_nWorkingHeight - (m_rcCrop.bottom - m_rcCrop.top) - k;
  // Along the axis that the picture fills, the crop moves from one end to the other; along
  // the other it stays centred.
  auto offset = [alignment](int free_space, bool picture_fills_axis) {
    if (alignment == 0 || !picture_fills_axis) return free_space / 2;
    return alignment < 0 ? 0 : free_space;
  };
  // A picture edge at 0 is the sign that the picture fills that axis. In the example in Fit 375
  // columns are free, so the crop starts at column 0, 187 or 375 and stays at row 150.
  const int ox = offset(dx, m_rcPicture.left == 0);
  const int oy = offset(dy, m_rcPicture.top == 0);
  return RectToRelative({m_rcCrop.left + ox, m_rcCrop.top + oy, m_rcCrop.right + ox, m_rcCrop.bottom + oy});
}

RelativeRect CSlideshowPanAndZoomRectFactory::GetPreset(int fit_code) const {
  if (fit_code == 4) return RectToRelative(m_rcPicture);
  if (fit_code == 11) return GetCropRect(0);
  return kWhole;
}

PanAndZoomMotion CSlideshowPanAndZoomRectFactory::GetMotion(int fit_code, int motion_code) const {
  const RelativeRect base = GetPreset(fit_code);
  switch (motion_code) {
    case 0:
      return {base, base};
    case 1: {
      if (fit_code == 4) return {kWhole, kWhole};
      // The low bit of a random number picks the direction. Fit code 1 zooms between the whole
      // image and the centred crop; the codes left after it pan from one end to the other.
      const bool odd = (Random15() & 1) != 0;
      if (fit_code == 1) return odd ? PanAndZoomMotion{kWhole, GetCropRect(0)} : PanAndZoomMotion{GetCropRect(0), kWhole};
      return odd ? PanAndZoomMotion{GetCropRect(-1), GetCropRect(1)} : PanAndZoomMotion{GetCropRect(1), GetCropRect(-1)};
    }
    case 2:
      return {base, Shrunk(base, 0.025)};
    case 3:
      return {base, Shrunk(base, 0.05)};
    case 4:
      return {Shrunk(base, 0.025), base};
    case 5:
      return {Shrunk(base, 0.05), base};
    case 6:
      return {GetCropRect(-1), GetCropRect(1)};
    case 7:
      return {GetCropRect(1), GetCropRect(-1)};
    default:
      return {kWhole, kWhole};
  }
}
