// SPDX-License-Identifier: GPL-3.0-or-later
// Animation frames: drawing one frame at its place on a device, and composing frames onto a
// canvas image with the disposal of the frame drawn before (restore to the background, or to
// the canvas as it was before that frame).
#include <algorithm>
#include <cstdlib>

#include "kba/formats/gif_data.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kim/image_drawing_support.h"
#include "kba/kim/image_object.h"
#include "kba/kim_drawing.h"
#include "kba/kim_pages.h"
#include "platform/gdi/blit.h"

namespace {

constexpr uint32_t kDisposeToBackground = 2;
constexpr uint32_t kDisposeToPrevious = 3;

// Frame `index` of the animation (frame 0 is the animation itself; an index past the end
// gives the last frame, below 0 the first); 0 when a frame on the way is not a live image.
HIMAGE WalkToFrame(HIMAGE animation, int index) {
  HIMAGE frame = animation;
  for (int step = 0; step < index; ++step) {
    const KimImageLock object(frame, kKimLockRead);
    if (!object) return 0;
    if (!object->next_frame) break;
    frame = object->next_frame;
  }
  return KimIsLiveImage(frame) ? frame : 0;
}

// The frame's mask for drawing: its colour-key mask (built from the keys and kept on the frame
// when missing) or its transparency image; a new reference or 0.
HIMAGE FrameMask(HIMAGE frame) { return KIMGetImageTransparentImage(frame); }

int Truncated(float value) { return static_cast<int>(value); }

// Where the frame goes inside the area: at its offsets, scaled from the logical screen to the
// area when the screen size is known; the frame itself is copied unscaled.
void PlaceFrame(RECT& area, const CGifData& data, int width, int height) {
  const int dx = data.frame_left;
  const int dy = data.frame_top;
  if (data.screen_width == 0 || data.screen_height == 0) {
    area.left += dx;
    area.top += dy;
    area.right = area.left + width;
    area.bottom = area.top + height;
    return;
  }
  const float sx = static_cast<float>(area.right - area.left) / static_cast<float>(data.screen_width);
  const float sy = static_cast<float>(area.bottom - area.top) / static_cast<float>(data.screen_height);
  const float rx = dx >= 0 ? 0.5f : -0.5f;
  const float ry = dy >= 0 ? 0.5f : -0.5f;
  area.left += Truncated(static_cast<float>(dx) * sx + rx);
  area.top += Truncated(static_cast<float>(dy) * sy + ry);
  area.right = area.left + Truncated(static_cast<float>(width) * sx + rx);
  area.bottom = area.top + Truncated(static_cast<float>(height) * sy + ry);
}

// The rectangle with right and bottom included, as crops and fills take it.
RECT Inclusive(const RECT& rect) { return RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1}; }

void ReplacePatch(CGifData& owner, HIMAGE patch) {
  KIMDeleteImage(owner.background);
  owner.background = patch;
}

// Undoes the frame drawn last: the saved canvas comes back, or its rectangle gets the
// background image's pixels or the background colour.
void DisposeLastFrame(HIMAGE canvas, const CGifData& owner, COLORREF background, HIMAGE background_image) {
  const RECT& last = owner.drawn_rect;
  if (owner.disposal_state == kDisposeToPrevious && owner.background) {
    KIMRenderImageTo(canvas, owner.background, 0, last.left, last.top);
    return;
  }
  if (owner.disposal_state != kDisposeToBackground) return;
  RECT part = Inclusive(last);
  if (!background_image) {
    KimFillImageRect(canvas, background, part);
    return;
  }
  const KimImageRef crop(KimCropImage(background_image, part));
  if (crop) KIMRenderImageTo(canvas, crop.Get(), 0, last.left, last.top);
}

void DrawFrame(HIMAGE canvas, HIMAGE frame, const RECT& area) {
  const KimImageRef mask(FrameMask(frame));
  KIMRenderImageTo(canvas, frame, mask.Get(), area.left, area.top);
}

void ComposeFrame(HIMAGE canvas, RECT& area, HIMAGE frame, int frame_index, COLORREF background,
                  HIMAGE background_image) {
  const KimImageLock object(frame, kKimLockRead);
  if (!object || !object->gif_data || !object->header) return;
  const uint32_t disposal = object->gif_data->disposal;
  PlaceFrame(area, *object->gif_data, object->header->biWidth, std::abs(object->header->biHeight));
  const KimImageLock first(object->first_frame, kKimLockWrite);
  CGifData* owner = first ? first->gif_data : nullptr;
  if (owner) {
    if (frame_index == 0 && owner->disposal_state == kDisposeToPrevious) {
      owner->disposal_state = kDisposeToBackground;
      ReplacePatch(*owner, 0);
    }
    DisposeLastFrame(canvas, *owner, background, background_image);
    if (disposal == kDisposeToPrevious) {
      RECT part = Inclusive(area);
      ReplacePatch(*owner, KimCropImage(canvas, part));
    }
  }
  if (frame_index >= 0) DrawFrame(canvas, frame, area);
  if (!owner) return;
  owner->disposal_state = disposal;
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  owner->drawn_rect = area;
  if (disposal == kDisposeToPrevious && frame_index != 0) return;
  if (disposal == kDisposeToPrevious) owner->disposal_state = kDisposeToBackground;
  ReplacePatch(*owner, 0);
}

// Offsets of the frame within the animation, from its frame record.
POINT FrameOffset(HIMAGE frame) {
  const KimImageLock object(frame, kKimLockRead);
  if (!object || !object->gif_data) return POINT{0, 0};
  return POINT{object->gif_data->frame_left, object->gif_data->frame_top};
}

// The animation's logical screen size from its animation record; 0 by 0 without one.
SIZE ScreenSize(HIMAGE animation) {
  const KimImageLock object(animation, kKimLockRead);
  if (!object || !object->gif_data) return SIZE{0, 0};
  return SIZE{static_cast<LONG>(object->gif_data->screen_width), static_cast<LONG>(object->gif_data->screen_height)};
}

bool HasFrameRecord(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  return object && object->gif_data;
}

}  // namespace

WORD KIMBitBltFrame(HDC dc, RECT* position, HIMAGE animation, int frame_index, RECT* visible, WORD mode, DWORD rop,
                    int ignored) {
  if (!position || !HasFrameRecord(animation)) return 0;
  try {
    const HIMAGE frame = WalkToFrame(animation, frame_index);
    if (!frame) return 0;
    const POINT offset = FrameOffset(frame);
    position->left += offset.x;
    position->top += offset.y;
    position->right = position->left + KIMWidth(frame);
    position->bottom = position->top + KIMHeight(frame);
    // The frame is drawn opaque; its colour-key mask is made now and kept for the callers that
    // draw the transparency themselves.
    KIMDeleteImage(FrameMask(frame));
    return KIMBitBlt(dc, position, frame, visible, mode, rop, ignored);
  } catch (...) {
    return 0;
  }
}

int KIMStretchBltFrame(HIMAGE canvas, RECT* area, HIMAGE animation, int frame_index, RECT*, WORD, DWORD, int,
                       COLORREF background, HIMAGE background_image) {
  if (!canvas || !animation || !area) return 0;
  try {
    const HIMAGE frame = WalkToFrame(animation, frame_index);
    if (frame) ComposeFrame(canvas, *area, frame, frame_index, background, background_image);
  } catch (...) {
  }
  return 0;
}

int KIMRenderFrames(HIMAGE animation, HIMAGE destination, int x, int y, int first, int last, COLORREF background,
                    HIMAGE background_image, BOOL final) {
  if (!animation || !destination) return 0;
  try {
    last = std::clamp(last, 0, std::max(KIMGetImageFramesNum(animation) - 1, 0));
    first = std::min(std::max(first, 0), last);
    const SIZE screen = ScreenSize(animation);
    const RECT target{x, y, x + screen.cx, y + screen.cy};
    // Each call moves its rectangle to the frame's place, so every call starts from the target.
    const auto compose = [&](int index) {
      RECT area = target;
      RECT source = target;
      KIMStretchBltFrame(destination, &area, animation, index, &source, 1, SRCCOPY, 0, background, background_image);
    };
    for (int index = first; index <= last; ++index) compose(index);
    // Carries out the disposal of the frame drawn last without drawing another.
    if (!final) compose(-1);
  } catch (...) {
  }
  return 1;
}
