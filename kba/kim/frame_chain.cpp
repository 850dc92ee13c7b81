// SPDX-License-Identifier: GPL-3.0-or-later
// The frame chain of an animation: frame 0 is the image a caller holds, each frame links the
// next one through its next-frame link (holding one reference) and points back at frame 0.
#include "kba/formats/gif_data.h"
#include "kba/kim/image_object.h"
#include "kba/kim_pages.h"

namespace {

// The frame's next link; 0 for an invalid frame.
HIMAGE NextFrame(HIMAGE frame) {
  KimImageLock object(frame, kKimLockRead);
  return object ? object->next_frame : 0;
}

// The frame `index` steps after `frame`, or 0 when the chain ends earlier.
HIMAGE FrameAt(HIMAGE frame, int index) {
  for (; frame && index > 0; --index) frame = NextFrame(frame);
  return KimIsLiveImage(frame) ? frame : 0;
}

// The last frame of the chain.
HIMAGE LastFrame(HIMAGE frame) {
  for (HIMAGE next = NextFrame(frame); KimIsLiveImage(next); next = NextFrame(next)) frame = next;
  return frame;
}

bool InChain(HIMAGE first, HIMAGE frame) {
  for (HIMAGE link = first; KimIsLiveImage(link); link = NextFrame(link)) {
    if (link == frame) return true;
  }
  return false;
}

struct ScreenSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

ScreenSize ReadScreenSize(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  if (!object || !object->gif_data) return {};
  return {object->gif_data->screen_width, object->gif_data->screen_height};
}

// Points every frame at frame 0 and gives each GIF data record the screen size.
void MarkChain(HIMAGE first, ScreenSize screen) {
  for (HIMAGE frame = first; frame;) {
    KimImageLock object(frame, kKimLockWrite);
    if (!object) return;
    object->first_frame = first;
    if (object->gif_data) {
      object->gif_data->screen_width = screen.width;
      object->gif_data->screen_height = screen.height;
    }
    frame = object->next_frame;
  }
}

}  // namespace

int KIMGetImageFramesNum(HIMAGE animation) {
  int count = 0;
  for (HIMAGE frame = animation; KimIsLiveImage(frame); frame = NextFrame(frame)) ++count;
  return count;
}

HIMAGE KIMGetImageFramesImage(HIMAGE animation, int index) { return FrameAt(animation, index & 0xFFFF); }

int KIMGetImageFramesDelay(HIMAGE animation, uint32_t* delays, int capacity) {
  if (!delays) return 0;
  int filled = 0;
  for (HIMAGE frame = animation; frame && filled < capacity; ++filled) {
    KimImageLock object(frame, kKimLockRead);
    if (!object || !object->gif_data) break;
    delays[filled] = object->gif_data->frame_delay;
    frame = object->next_frame;
  }
  return filled;
}

int KIMGetImagesRepeatCycle(HIMAGE animation) {
  if (!animation) return -1;
  KimAnimateInfo info{};
  info.loop_count = -1;
  KIMGetAnimateInfo(animation, &info);
  delete[] info.comment;
  return info.loop_count & 0xFFFF;
}

int KIMWidthFrameScreenReal(HIMAGE image) { return static_cast<int>(ReadScreenSize(image).width); }

int KIMHeightFrameScreenReal(HIMAGE image) { return static_cast<int>(ReadScreenSize(image).height); }

int KIMAddImageFrame(HIMAGE animation, HIMAGE frame, int position) {
  if (!animation || !frame || !KimIsLiveImage(animation) || !KimIsLiveImage(frame)) return 0;
  // A frame already in the chain would close it into a ring.
  if (InChain(animation, frame)) return 0;
  const ScreenSize screen = ReadScreenSize(animation);
  HIMAGE after = 0;
  if (position != 0) {
    after = position > 0 ? FrameAt(animation, position - 1) : 0;
    if (!after) after = LastFrame(animation);
  }
  {
    KimImageLock added(frame, kKimLockWrite);
    // A frame with a chain of its own would lose it (and its reference) to the new link.
    if (!added || added->next_frame) return 0;
    if (!after) {
      added->next_frame = animation;
    } else {
      KimImageLock previous(after, kKimLockWrite);
      if (!previous) return 0;
      added->next_frame = previous->next_frame;
      previous->next_frame = frame;
    }
  }
  MarkChain(after ? animation : frame, screen);
  return 1;
}
